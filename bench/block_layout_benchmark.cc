// Style and layout of a document of block boxes with short text: 1,000 and 10,000 `div`s, each
// with a few words, some with margins, padding or borders from an author sheet. Each iteration
// builds a fresh document (outside the timing), then times its style update and the layout of
// its tree in an 800 x 600 viewport (and, apart, the layout alone). Beside it, litehtml builds,
// styles and renders the same markup with the same default and author sheets, at the same width,
// through a container with the test font's metrics (every character one em wide, ascent 0.8 em,
// descent 0.2 em), the font our side lays out with; its render step is also timed alone, beside
// our layout alone. Items are boxes; the time per 1,000 boxes follows from the items-per-second
// counter.
//
// Hit testing the laid-out document: one point in the middle of the page and one on its last box,
// tested over and over against the same layout (each box whose ink overflow misses the point is
// passed over with what it holds); litehtml finds the element at the same points of its render.
// Items are hit tests.

#include <benchmark/benchmark.h>
#include <litehtml/litehtml.h>
#include <string.h>

#include <fstream>
#include <optional>
#include <sstream>
#include <string>

#include "base/tasks/task_runner_handle.h"
#include "base/tasks/test/manual_clock_task_runner.h"
#include "bench/layout_bench_side.h"
#include "bench/page_resource_packs.h"
#include "bench/test_font_layout_container.h"
#include "engine/css/properties/test/style_dump.h"
#include "engine/css/resolver/style_resolution_engine.h"
#include "engine/css/rules/default_style_sheets.h"
#include "engine/css/style_dom_hooks.h"
#include "engine/css/style_engine_state.h"
#include "engine/dom/custom/custom_element_dom_hooks.h"
#include "engine/dom/names/dom_names.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/test/dom_test_support.h"
#include "engine/dom/observers/mutation_observer_dom_hooks.h"
#include "engine/heap/gc_collection.h"
#include "engine/html/elements/html_element_classes.h"
#include "engine/html/elements/html_style_element.h"
#include "engine/layout/hit_test_result.h"
#include "engine/layout/layout_dom_hooks.h"
#include "engine/layout/layout_geometry.h"
#include "engine/layout/layout_hit_testing.h"
#include "engine/layout/layout_view.h"
#include "runtime_base/heap/gc_thread_data.h"
#include "runtime_base/layout/test/test_font_families.h"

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

// A document of `count` divs with short text, attached to a new frame.
engine::Document* BuildDocument(LayoutBenchSide& side, int count) {
  engine::TestFrame* frame = side.frames.NewFrame("bench");
  engine::Document* document = frame->document;
  document->Initialize();
  engine::BindingErrorState errors;
  engine::Element* html = AddElement(document, document, "html", nullptr, &errors);
  engine::Element* head = AddElement(document, html, "head", nullptr, &errors);
  engine::Element* style = AddElement(document, head, "style", nullptr, &errors);
  style->AppendChild(document->CreateTextNode(engine::StyleText(kAuthorSheet)), &errors);
  engine::Element* body = AddElement(document, html, "body", nullptr, &errors);
  static const char* const kClasses[] = {nullptr, "m", "p", "m p", "w"};
  for (int i = 0; i < count; ++i) {
    engine::Element* div = AddElement(document, body, "div", kClasses[i % 5], &errors);
    div->AppendChild(document->CreateTextNode(engine::StyleText("box " + std::to_string(i))),
                     &errors);
  }
  return document;
}

// Times the style update and layout, or (with `style_timed` false) the layout alone.
void StyleAndLayout(benchmark::State& state, bool style_timed) {
  LayoutBenchSide& side = TheLayoutBenchSide();
  if (!side.fonts_installed) {
    state.SkipWithError("the test font configuration could not be read");
    return;
  }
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
    side.LetGo(document);
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * count);
}

void BM_StyleAndBlockLayout(benchmark::State& state) { StyleAndLayout(state, true); }
void BM_BlockLayoutAlone(benchmark::State& state) { StyleAndLayout(state, false); }

// The same document as markup, for litehtml.
std::string Markup(int count) {
  static const char* const kClasses[] = {nullptr, "m", "p", "m p", "w"};
  std::string markup = std::string("<html><head><style>") + kAuthorSheet + "</style></head><body>";
  for (int i = 0; i < count; ++i) {
    const char* class_name = kClasses[i % 5];
    markup += class_name != nullptr ? std::string("<div class=\"") + class_name + "\">" : "<div>";
    markup += "box " + std::to_string(i) + "</div>";
  }
  return markup + "</body></html>";
}

using bench::TestFontContainer;

// litehtml's document creation (parse and style) and its render at 800 px, per iteration; the
// markup text is made outside the timing.
// What a litehtml benchmark sets up once: its fonts, its context with the default sheet loaded,
// and the markup of `count` boxes.
struct LitehtmlSide {
  explicit LitehtmlSide(int count) : LitehtmlSide(Markup(count)) {}
  explicit LitehtmlSide(std::string page) : markup(std::move(page)) {
    const std::string master = DefaultSheetText();
    context.load_master_stylesheet(master.c_str());
  }
  litehtml::document::ptr Create() {
    return litehtml::document::createFromUTF8(markup.c_str(), &container, &context);
  }
  TestFontContainer container;
  litehtml::context context;
  const std::string markup;
};

// Renders `document` at 800 px; false (with the benchmark told) when it laid out nothing.
bool RenderLitehtml(benchmark::State& state, litehtml::document::ptr& document) {
  int width = document->render(800);
  if (width <= 0 || document->height() <= 0) {
    state.SkipWithError("litehtml laid out nothing");
    return false;
  }
  benchmark::DoNotOptimize(width);
  return true;
}

void BM_LitehtmlStyleAndRender(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  LitehtmlSide side(count);
  for (auto _ : state) {
    litehtml::document::ptr document = side.Create();
    if (!RenderLitehtml(state, document)) break;
  }
  state.SetItemsProcessed(state.iterations() * count);
}

// litehtml's render step alone at 800 px, beside the layout alone on our side: each document is
// parsed and styled outside the timing, then rendered once.
void BM_LitehtmlRenderAlone(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  LitehtmlSide side(count);
  for (auto _ : state) {
    state.PauseTiming();
    litehtml::document::ptr document = side.Create();
    state.ResumeTiming();
    if (!RenderLitehtml(state, document)) break;
    // The document is released outside the timing, as ours is torn down outside it.
    state.PauseTiming();
    document.reset();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * count);
}

// Relayout of a document already built, styled and laid out: each iteration lays the whole tree
// out again at a width one pixel off the last one (800 and 799 in turn), so every box's width and
// lines are computed anew; nothing is built, torn down or collected between iterations, which
// keeps the timing steady. Beside it, litehtml renders one document again at the same widths.
void BM_BlockRelayout(benchmark::State& state) {
  LayoutBenchSide& side = TheLayoutBenchSide();
  if (!side.fonts_installed) {
    state.SkipWithError("the test font configuration could not be read");
    return;
  }
  const int count = static_cast<int>(state.range(0));
  engine::Document* document = BuildDocument(side, count);
  document->RunStyleUpdate();
  auto* view = static_cast<engine::LayoutView*>(document->layout_view());
  auto lay_out = [&](int width) {
    view->SetViewportSize(width, 600);
    const int32_t lifecycle = document->lifecycle_state();
    document->SetLifecycleState(engine::kLifecycleLayoutRunning);
    view->Layout();
    document->SetLifecycleState(lifecycle);
  };
  lay_out(800);
  int width = 800;
  for (auto _ : state) {
    width = width == 800 ? 799 : 800;
    lay_out(width);
    // The body spans the viewport less its 8 px margins: a layout that did not happen shows.
    auto* body = view->FirstChild() != nullptr ? view->FirstChild()->FirstChild() : nullptr;
    if (body == nullptr || static_cast<engine::BoxLayoutNode*>(body)->FrameRect().width() !=
                               engine::SubpixelLength::FromInt(width - 16)) {
      state.SkipWithError("the document was not laid out again at the new width");
      break;
    }
  }
  state.SetItemsProcessed(state.iterations() * count);
  // Past the timed loop.
  side.LetGo(document);
}

void BM_LitehtmlRerender(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  LitehtmlSide side(count);
  litehtml::document::ptr document = side.Create();
  if (!RenderLitehtml(state, document)) return;
  int width = 800;
  for (auto _ : state) {
    width = width == 800 ? 799 : 800;
    benchmark::DoNotOptimize(document->render(width));
  }
  state.SetItemsProcessed(state.iterations() * count);
}

// The y of the points tested in a page `height` tall: its middle, and just above its end.
int TestedY(int64_t index, int height) { return index % 2 == 0 ? height / 2 : height - 12; }

// Hit tests on the laid-out document; the document is built, styled and laid out once.
void BM_HitTestLaidOutPage(benchmark::State& state) {
  LayoutBenchSide& side = TheLayoutBenchSide();
  if (!side.fonts_installed) {
    state.SkipWithError("the test font configuration could not be read");
    return;
  }
  const int count = static_cast<int>(state.range(0));
  engine::Document* document = BuildDocument(side, count);
  document->RunStyleUpdate();
  auto* view = static_cast<engine::LayoutView*>(document->layout_view());
  view->SetViewportSize(800, 600);
  const int32_t lifecycle = document->lifecycle_state();
  document->SetLifecycleState(engine::kLifecycleLayoutRunning);
  view->Layout();
  document->SetLifecycleState(lifecycle);
  const int height = engine::DocumentContentSize(*view).height().ToInt();
  int64_t tests = 0;
  for (auto _ : state) {
    const runtime_base::SubpixelPair point =
        runtime_base::SubpixelPair::FromInt(20, TestedY(tests, height));
    engine::HitTestResult result(engine::HitTestPoint::FromLayoutPoint(point), 0x2);
    engine::HitTestLayoutView(*view, result);
    // Both points lie on a div: the text node's element or the div itself is hit.
    if (result.inner_node() == nullptr || result.inner_node() == document->documentElement()) {
      state.SkipWithError("the hit test found no box under the point");
      break;
    }
    ++tests;
  }
  state.SetItemsProcessed(tests);
  side.LetGo(document);
}

// litehtml's element at the same points of its render at 800 px.
void BM_LitehtmlElementByPoint(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  LitehtmlSide side(count);
  litehtml::document::ptr document = side.Create();
  document->render(800);
  const int height = document->height();
  int64_t tests = 0;
  for (auto _ : state) {
    const int y = TestedY(tests, height);
    litehtml::element::ptr hit = document->root()->get_element_by_point(20, y, 20, y);
    if (hit == nullptr) {
      state.SkipWithError("litehtml found no element under the point");
      break;
    }
    benchmark::DoNotOptimize(hit);
    ++tests;
  }
  state.SetItemsProcessed(tests);
}

// Flex and grid containers: a wrapping flex row of N items with a few words each, and an
// N x N grid of text cells in `repeat(N, 1fr)` columns, each at two sizes (N and 4N items) so
// that the growth shows. Our side times the style update and layout of a fresh document; the
// relayout row times the next layout after one item's text changed. litehtml renders the same
// flex markup beside it (where it knows no flex layout, its row shows the cost of the same
// markup laid out as blocks).
constexpr const char* kFlexGridSheet =
    ".f { display: flex; flex-wrap: wrap; column-gap: 4px; align-items: center }"
    ".f > div { flex: 1 1 60px; padding: 2px }"
    ".g { display: grid; grid-gap: 2px }";

std::string FlexMarkup(int count) {
  std::string markup = std::string("<html><head><style>") + kFlexGridSheet +
                       "</style></head><body><div class=\"f\">";
  for (int i = 0; i < count; ++i) markup += "<div>item " + std::to_string(i) + "</div>";
  return markup + "</div></body></html>";
}

// A flex row of `count` items, or (`grid`) a grid of `count` cells in sqrt(count) columns.
engine::Document* BuildFlexGridDocument(LayoutBenchSide& side, int count, bool grid,
                                        engine::Element** first_item) {
  engine::TestFrame* frame = side.frames.NewFrame("bench");
  engine::Document* document = frame->document;
  document->Initialize();
  engine::BindingErrorState errors;
  engine::Element* html = AddElement(document, document, "html", nullptr, &errors);
  engine::Element* head = AddElement(document, html, "head", nullptr, &errors);
  engine::Element* style = AddElement(document, head, "style", nullptr, &errors);
  int columns = 1;
  while ((columns + 1) * (columns + 1) <= count) ++columns;
  std::string sheet = kFlexGridSheet;
  if (grid) sheet += ".g { grid-template-columns: repeat(" + std::to_string(columns) + ", 1fr) }";
  style->AppendChild(document->CreateTextNode(engine::StyleText(sheet)), &errors);
  engine::Element* body = AddElement(document, html, "body", nullptr, &errors);
  engine::Element* container = AddElement(document, body, "div", grid ? "g" : "f", &errors);
  for (int i = 0; i < count; ++i) {
    engine::Element* item = AddElement(document, container, "div", nullptr, &errors);
    item->AppendChild(document->CreateTextNode(engine::StyleText("item " + std::to_string(i))),
                      &errors);
    if (i == 0) *first_item = item;
  }
  return document;
}

bool LayOutView(engine::Document* document) {
  auto* view = static_cast<engine::LayoutView*>(document->layout_view());
  if (view == nullptr) return false;
  view->SetViewportSize(800, 600);
  const int32_t lifecycle = document->lifecycle_state();
  document->SetLifecycleState(engine::kLifecycleLayoutRunning);
  view->Layout();
  document->SetLifecycleState(lifecycle);
  return view->FirstChild() != nullptr && !view->NeedsLayout();
}

// Times the style update and layout (`relayout` false), or the layout after one item's text
// changed (`relayout` true), of fresh documents.
void FlexGridLayout(benchmark::State& state, bool grid, bool relayout) {
  LayoutBenchSide& side = TheLayoutBenchSide();
  if (!side.fonts_installed) {
    state.SkipWithError("the test font configuration could not be read");
    return;
  }
  const int count = static_cast<int>(state.range(0));
  for (auto _ : state) {
    state.PauseTiming();
    engine::Element* first = nullptr;
    engine::Document* document = BuildFlexGridDocument(side, count, grid, &first);
    bool laid_out = true;
    if (relayout) {
      document->RunStyleUpdate();
      laid_out = LayOutView(document);
      engine::BindingErrorState errors;
      first->AppendChild(document->CreateTextNode(engine::StyleText(" more words")), &errors);
      document->RunStyleUpdate();
    }
    state.ResumeTiming();
    if (!relayout) document->RunStyleUpdate();
    laid_out = laid_out && LayOutView(document);
    state.PauseTiming();
    side.LetGo(document);
    state.ResumeTiming();
    if (!laid_out) {
      state.SkipWithError("the document did not lay out");
      break;
    }
  }
  state.SetItemsProcessed(state.iterations() * count);
}

void BM_StyleAndFlexRowLayout(benchmark::State& state) { FlexGridLayout(state, false, false); }
void BM_FlexRowRelayoutAfterOneChange(benchmark::State& state) {
  FlexGridLayout(state, false, true);
}
void BM_StyleAndGridLayout(benchmark::State& state) { FlexGridLayout(state, true, false); }
void BM_GridRelayoutAfterOneChange(benchmark::State& state) { FlexGridLayout(state, true, true); }

void BM_LitehtmlFlexRowStyleAndRender(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  LitehtmlSide side(FlexMarkup(count));
  for (auto _ : state) {
    litehtml::document::ptr document = side.Create();
    if (!RenderLitehtml(state, document)) break;
  }
  state.SetItemsProcessed(state.iterations() * count);
}

BENCHMARK(BM_StyleAndBlockLayout)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BlockLayoutAlone)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LitehtmlStyleAndRender)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LitehtmlRenderAlone)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BlockRelayout)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LitehtmlRerender)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HitTestLaidOutPage)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LitehtmlElementByPoint)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_StyleAndFlexRowLayout)->Arg(2500)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FlexRowRelayoutAfterOneChange)->Arg(2500)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LitehtmlFlexRowStyleAndRender)->Arg(2500)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StyleAndGridLayout)->Arg(2500)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GridRelayoutAfterOneChange)->Arg(2500)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
