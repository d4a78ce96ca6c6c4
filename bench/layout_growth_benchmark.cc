// How layout time grows with the size of three kinds of page, each at N and 4N so that the
// growth shows (linear or N log N work takes at most a little over four times as long at 4N):
//
// - nested fixed boxes: N `position: fixed` divs, each inside the one before, every one placed
//   against the view (some at their static position, the others at given offsets);
// - sibling floats: N floats of mixed sides, widths and heights in one 800 px body, some with
//   clear, alone and with a few words after each (the lines flowing around them);
// - a range over many text nodes: one block of N spans, each with a few words, wrapping over
//   many lines; the range holds the block's contents and its client rectangles are read.
//
// Each iteration builds a fresh document outside the timing. The first two time the style
// update and the layout of the tree in an 800 x 600 viewport (the fixed boxes also the next
// layout after a change); the third lays the document out once and times
// `Range::GetClientRects` alone. Text lays out in the fixed-metric test font.
// Items are boxes (text nodes for the range).
//
// Beside them, the lifecycle update of box scrollbars over a page of N plain boxes and one box
// that scrolls: the update visits the boxes with bars only, so its time stays flat from N to 4N
// (items: boxes on the page).
//
//   build/bench/layout_growth_benchmark --benchmark_repetitions=3

#include <benchmark/benchmark.h>

#include <optional>
#include <string>

#include "base/tasks/task_runner_handle.h"
#include "base/tasks/test/manual_clock_task_runner.h"
#include "bench/layout_bench_side.h"
#include "engine/css/properties/test/style_dump.h"
#include "engine/css/resolver/style_resolution_engine.h"
#include "engine/css/rules/default_style_sheets.h"
#include "engine/css/style_dom_hooks.h"
#include "engine/css/style_engine_state.h"
#include "engine/dom/collections/range.h"
#include "engine/dom/custom/custom_element_dom_hooks.h"
#include "engine/dom/names/dom_names.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/test/dom_test_support.h"
#include "engine/dom/observers/mutation_observer_dom_hooks.h"
#include "engine/frame/box_scrollbars.h"
#include "engine/heap/gc_collection.h"
#include "engine/html/elements/html_element_classes.h"
#include "engine/html/elements/html_style_element.h"
#include "engine/layout/box_layout_node.h"
#include "engine/layout/layout_dom_hooks.h"
#include "engine/layout/layout_view.h"
#include "runtime_base/heap/gc_thread_data.h"
#include "runtime_base/layout/test/test_font_families.h"

namespace {

constexpr const char* kAuthorSheet =
    ".fs { position: fixed; width: 20px; height: 5px }"
    ".fo { position: fixed; left: 3px; top: 2px; width: 20px; height: 5px }"
    ".l { float: left; width: 30px; height: 10px }"
    ".r { float: right; width: 45px; height: 25px }"
    ".t { float: left; width: 20px; height: 40px }"
    ".c { float: right; clear: left; width: 60px; height: 5px }"
    ".s { width: 100px; height: 100px; overflow: auto } .s div { height: 400px }";

void AddText(engine::Document* document, engine::Node* parent, const std::string& text,
             engine::BindingErrorState* errors) {
  parent->AppendChild(document->CreateTextNode(engine::StyleText(text)), errors);
}

// The kinds of page, built into the body of a new frame's document.
enum class Page { kNestedFixed, kSiblingFloats, kFloatsAmongText, kManySpans, kOneScroller };

// Builds the page of `count` boxes; `*block` is the block the spans sit in (kManySpans).
engine::Document* BuildDocument(Page page, int count, engine::Element** block) {
  engine::TestFrame* frame = TheLayoutBenchSide().frames.NewFrame("bench");
  engine::Document* document = frame->document;
  document->Initialize();
  engine::BindingErrorState errors;
  engine::Element* html = AddElement(document, document, "html", nullptr, &errors);
  engine::Element* head = AddElement(document, html, "head", nullptr, &errors);
  engine::Element* style = AddElement(document, head, "style", nullptr, &errors);
  AddText(document, style, kAuthorSheet, &errors);
  engine::Element* body = AddElement(document, html, "body", nullptr, &errors);
  switch (page) {
    case Page::kNestedFixed: {
      engine::Node* parent = body;
      for (int i = 0; i < count; ++i)
        parent = AddElement(document, parent, "div", i % 2 ? "fo" : "fs", &errors);
      break;
    }
    case Page::kSiblingFloats: {
      static const char* const kClasses[] = {"l", "r", "l", "t", "l", "r", "c"};
      for (int i = 0; i < count; ++i) AddElement(document, body, "div", kClasses[i % 7], &errors);
      break;
    }
    case Page::kFloatsAmongText: {
      static const char* const kClasses[] = {"l", "r", "l", "t", "l", "r", "c"};
      for (int i = 0; i < count; ++i) {
        AddElement(document, body, "div", kClasses[i % 7], &errors);
        AddText(document, body, "some words " + std::to_string(i) + " ", &errors);
      }
      break;
    }
    case Page::kManySpans: {
      engine::Element* div = AddElement(document, body, "div", nullptr, &errors);
      for (int i = 0; i < count; ++i) {
        AddText(document, AddElement(document, div, "span", nullptr, &errors),
                "word " + std::to_string(i) + " ", &errors);
      }
      *block = div;
      break;
    }
    case Page::kOneScroller: {
      engine::Element* scroller = AddElement(document, body, "div", "s", &errors);
      AddElement(document, scroller, "div", nullptr, &errors);
      for (int i = 0; i < count; ++i) AddElement(document, body, "div", nullptr, &errors);
      break;
    }
  }
  return document;
}

// Style and layout of the document in an 800 x 600 viewport; false when it did not lay out.
bool StyleAndLayOut(engine::Document* document) {
  document->RunStyleUpdate();
  auto* view = static_cast<engine::LayoutView*>(document->layout_view());
  if (view == nullptr) return false;
  view->SetViewportSize(800, 600);
  const int32_t lifecycle = document->lifecycle_state();
  document->SetLifecycleState(engine::kLifecycleLayoutRunning);
  view->Layout();
  document->SetLifecycleState(lifecycle);
  return view->FirstChild() != nullptr && !view->NeedsLayout();
}

void TearDown(engine::Document* document) { TheLayoutBenchSide().LetGo(document); }

// Times the style update and layout of fresh documents of `page`.
void TimeLayout(benchmark::State& state, Page page) {
  if (!TheLayoutBenchSide().fonts_installed) {
    state.SkipWithError("the test font configuration could not be read");
    return;
  }
  const int count = static_cast<int>(state.range(0));
  for (auto _ : state) {
    state.PauseTiming();
    engine::Element* block = nullptr;
    engine::Document* document = BuildDocument(page, count, &block);
    state.ResumeTiming();
    const bool laid_out = StyleAndLayOut(document);
    state.PauseTiming();
    TearDown(document);
    state.ResumeTiming();
    if (!laid_out) {
      state.SkipWithError("the document did not lay out");
      break;
    }
  }
  state.SetItemsProcessed(state.iterations() * count);
}

void BM_NestedFixedBoxes(benchmark::State& state) { TimeLayout(state, Page::kNestedFixed); }

// Times the next layout of a laid-out page of nested fixed boxes after a block is added at the
// end of its body: the view places every fixed box again, each clean where it was.
void BM_NestedFixedBoxesAfterAChange(benchmark::State& state) {
  if (!TheLayoutBenchSide().fonts_installed) {
    state.SkipWithError("the test font configuration could not be read");
    return;
  }
  const int count = static_cast<int>(state.range(0));
  for (auto _ : state) {
    state.PauseTiming();
    engine::Element* block = nullptr;
    engine::Document* document = BuildDocument(Page::kNestedFixed, count, &block);
    bool laid_out = StyleAndLayOut(document);
    engine::BindingErrorState errors;
    AddElement(document, document->Body(), "div", nullptr, &errors);
    state.ResumeTiming();
    laid_out = laid_out && StyleAndLayOut(document);
    state.PauseTiming();
    TearDown(document);
    state.ResumeTiming();
    if (!laid_out) {
      state.SkipWithError("the document did not lay out");
      break;
    }
  }
  state.SetItemsProcessed(state.iterations() * count);
}
void BM_SiblingFloats(benchmark::State& state) { TimeLayout(state, Page::kSiblingFloats); }
void BM_FloatsAmongText(benchmark::State& state) { TimeLayout(state, Page::kFloatsAmongText); }

// Times the client rectangles of a range over the contents of a block of `count` spans.
void BM_RangeClientRectsOverSpans(benchmark::State& state) {
  if (!TheLayoutBenchSide().fonts_installed) {
    state.SkipWithError("the test font configuration could not be read");
    return;
  }
  const int count = static_cast<int>(state.range(0));
  engine::Element* block = nullptr;
  engine::Document* document = BuildDocument(Page::kManySpans, count, &block);
  if (!StyleAndLayOut(document)) {
    state.SkipWithError("the document did not lay out");
    TearDown(document);
    return;
  }
  engine::Range* range = engine::Range::Create(document);
  range->SelectNodeContents(block);
  for (auto _ : state) {
    const std::vector<engine::FloatRect> rects = range->GetClientRects();
    // Each span gives its box on its line and its text's rectangle there.
    if (rects.size() < static_cast<size_t>(count)) {
      state.SkipWithError("the range gave fewer rectangles than it holds text nodes");
      break;
    }
    benchmark::DoNotOptimize(rects.data());
  }
  state.SetItemsProcessed(state.iterations() * count);
  TearDown(document);
}

// Times the update of the box scrollbars of a laid-out page of `count` boxes, one of them
// scrolling.
void BM_BoxScrollbarsUpdate(benchmark::State& state) {
  if (!TheLayoutBenchSide().fonts_installed) {
    state.SkipWithError("the test font configuration could not be read");
    return;
  }
  engine::InstallBoxScrollbarsHook();
  const int count = static_cast<int>(state.range(0));
  engine::Element* block = nullptr;
  engine::Document* document = BuildDocument(Page::kOneScroller, count, &block);
  if (!StyleAndLayOut(document) || engine::BoxScrollbarSetCount(*document) != 1) {
    state.SkipWithError("the page did not lay out with one scrolling box");
    TearDown(document);
    return;
  }
  for (auto _ : state) engine::UpdateBoxScrollbarsOf(*document);
  state.SetItemsProcessed(state.iterations() * count);
  TearDown(document);
}

BENCHMARK(BM_NestedFixedBoxes)->Arg(1000)->Arg(4000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NestedFixedBoxesAfterAChange)->Arg(1000)->Arg(4000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SiblingFloats)->Arg(5000)->Arg(20000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FloatsAmongText)->Arg(2000)->Arg(8000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RangeClientRectsOverSpans)->Arg(5000)->Arg(20000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BoxScrollbarsUpdate)->Arg(5000)->Arg(20000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
