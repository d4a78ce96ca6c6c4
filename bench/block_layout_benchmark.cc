// Style and layout of a document of block boxes with short text: 1,000 and 10,000 `div`s, each
// with a few words, some with margins, padding or borders from an author sheet. Each iteration
// builds a fresh document (outside the timing), then times its style update and the layout of
// its tree in an 800 x 600 viewport (and, apart, the layout alone). Items are boxes; the time per
// 1,000 boxes follows from the items-per-second counter.

#include <benchmark/benchmark.h>

#include <fstream>
#include <optional>
#include <sstream>
#include <string>

#include "base/tasks/task_runner_handle.h"
#include "base/tasks/test/manual_clock_task_runner.h"
#include "engine/css/default_style_sheets.h"
#include "engine/css/resolver/style_resolution_engine.h"
#include "engine/css/style_dom_hooks.h"
#include "engine/css/style_engine_state.h"
#include "engine/css/test/style_dump.h"
#include "engine/dom/document.h"
#include "engine/dom/dom_names.h"
#include "engine/dom/test/dom_test_support.h"
#include "engine/heap/gc_collection.h"
#include "engine/html/html_element_classes.h"
#include "engine/html/html_style_element.h"
#include "engine/layout/layout_dom_hooks.h"
#include "engine/layout/layout_view.h"
#include "runtime_base/heap/gc_thread_data.h"

namespace {

std::string DefaultSheetText() {
  std::ifstream file(std::string(KILN_BENCH_SOURCE_DIR) +
                     "/../app/startup/resources/html_default_style.css");
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

constexpr const char* kAuthorSheet =
    ".m { margin: 4px 10px } .p { padding: 3px; border: 1px solid } .w { width: 50% }";

// The engine heap, the style and layout hooks and a frame layer of recording frames.
struct Side {
  Side() : frames(&log) {
    runtime_base::SetUpEngineHeap();
    engine::InstallHtmlElementClasses();
    engine::InstallStyleDomHooks();
    engine::DefaultStyleSheets::Get().Load(DefaultSheetText());
    engine::SetSheetOwnerQuery(&engine::StyleElement::SheetOfOwner);
    engine::InstallStyleResolutionEngineHooks();
    services.emplace(engine::DomServices{.style = engine::GetStyleDomHooks(),
                                         .layout = engine::GetLayoutDomHooks(),
                                         .frame = &frames,
                                         .html = engine::GetHtmlElementFactoryHooks()});
    handle.Install(runner);
  }

  engine::DomLog log;
  engine::TestFrameHooks frames;
  std::optional<engine::ScopedDomServices> services;
  base::RefPtr<base::ManualClockTaskRunner> runner =
      base::MakeRefCounted<base::ManualClockTaskRunner>();
  base::TaskRunnerHandle handle;
};

engine::Element* Add(engine::Document* document, engine::Node* parent, const char* tag,
                     const char* class_name, engine::BindingErrorState* errors) {
  engine::Element* element =
      document->CreateElement(engine::QualifiedNameRef::Adopt(engine::HtmlTagName(tag)).get());
  if (class_name != nullptr) {
    element->SetAttributeByName(engine::StyleText("class"), engine::StyleText(class_name), errors);
  }
  parent->AppendChild(element, errors);
  return element;
}

// A document of `count` divs with short text, attached to a new frame.
engine::Document* BuildDocument(Side& side, int count) {
  engine::TestFrame* frame = side.frames.NewFrame("bench");
  engine::Document* document = frame->document;
  document->Initialize();
  engine::BindingErrorState errors;
  engine::Element* html = Add(document, document, "html", nullptr, &errors);
  engine::Element* head = Add(document, html, "head", nullptr, &errors);
  engine::Element* style = Add(document, head, "style", nullptr, &errors);
  style->AppendChild(document->CreateTextNode(engine::StyleText(kAuthorSheet)), &errors);
  engine::Element* body = Add(document, html, "body", nullptr, &errors);
  static const char* const kClasses[] = {nullptr, "m", "p", "m p", "w"};
  for (int i = 0; i < count; ++i) {
    engine::Element* div = Add(document, body, "div", kClasses[i % 5], &errors);
    div->AppendChild(document->CreateTextNode(engine::StyleText("box " + std::to_string(i))),
                     &errors);
  }
  return document;
}

// Times the style update and layout, or (with `style_timed` false) the layout alone.
void StyleAndLayout(benchmark::State& state, bool style_timed) {
  static Side side;
  const int count = static_cast<int>(state.range(0));
  for (auto _ : state) {
    state.PauseTiming();
    engine::Document* document = BuildDocument(side, count);
    if (style_timed) state.ResumeTiming();
    document->RunStyleUpdate();
    if (!style_timed) state.ResumeTiming();
    auto* view = static_cast<engine::LayoutView*>(document->layout_view());
    view->SetViewportSize(800, 600);
    int32_t lifecycle = document->lifecycle_state();
    document->SetLifecycleState(engine::kLifecycleLayoutRunning);
    view->Layout();
    document->SetLifecycleState(lifecycle);
    // The body's box sits inside its 8 px margin once the default sheet applies.
    if (view->FirstChild() == nullptr || view->FirstChild()->FirstChild() == nullptr ||
        static_cast<engine::BoxLayoutNode*>(view->FirstChild()->FirstChild())->FrameRect().x() !=
            engine::SubpixelLength::FromInt(8)) {
      state.SkipWithError("the document did not lay out with the default sheet");
      break;
    }
    state.PauseTiming();
    document->TearDown();
    side.frames.Clear();
    engine::CollectGarbageNow();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * count);
}

void BM_StyleAndBlockLayout(benchmark::State& state) { StyleAndLayout(state, true); }
void BM_BlockLayoutAlone(benchmark::State& state) { StyleAndLayout(state, false); }

BENCHMARK(BM_StyleAndBlockLayout)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BlockLayoutAlone)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
