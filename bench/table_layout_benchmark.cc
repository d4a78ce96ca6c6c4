// Layout of a table of text: 250 and 1,000 rows of 10 cells, each cell a few words. Each
// iteration builds and styles a fresh document outside the timing, then times the layout of its
// tree in an 800 x 600 viewport; the two sizes show how the time grows with the rows. Beside it,
// litehtml renders the same markup with the same default sheet at the same width through a
// container with the test font's metrics (every character one em wide), its render step timed
// alone. Items are cells; the layout's heap allocations per cell are counted beside the time.
//
// Relayout after one cell's text changes: the 1,000-row table is laid out once, then each
// iteration changes the text of one cell (a different one each time) and lays the page out
// again; the time, against the full layout's, shows what the table spares. Each change moves the
// narrowest width of its column, so the columns share the table's width out again and every
// cell lays out again at its new width; the cells keep their styles and their shaped text.

#include <benchmark/benchmark.h>
#include <litehtml/litehtml.h>
#include <string.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "base/process/memory_exhaustion.h"
#include "bench/layout_bench_side.h"
#include "bench/test_font_layout_container.h"
#include "engine/dom/nodes/character_data.h"
#include "engine/heap/gc_collection.h"
#include "engine/layout/layout_view.h"

namespace {

constexpr int kColumns = 10;

std::string DefaultSheetText() {
  std::ifstream file(std::string(KILN_BENCH_SOURCE_DIR) +
                     "/../app/startup/resources/html_default_style.css");
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

std::string CellText(int row, int column) {
  return "cell " + std::to_string(row) + " " + std::to_string(column);
}

// A document of one table of `rows` rows, attached to a new frame; `texts` takes the cells' text
// nodes when given.
engine::Document* BuildDocument(LayoutBenchSide& side, int rows,
                                std::vector<engine::Text*>* texts = nullptr) {
  engine::TestFrame* frame = side.frames.NewFrame("bench");
  engine::Document* document = frame->document;
  document->Initialize();
  engine::BindingErrorState errors;
  engine::Element* html = AddElement(document, document, "html", nullptr, &errors);
  AddElement(document, html, "head", nullptr, &errors);
  engine::Element* body = AddElement(document, html, "body", nullptr, &errors);
  engine::Element* table = AddElement(document, body, "table", nullptr, &errors);
  engine::Element* tbody = AddElement(document, table, "tbody", nullptr, &errors);
  for (int r = 0; r < rows; ++r) {
    engine::Element* tr = AddElement(document, tbody, "tr", nullptr, &errors);
    for (int c = 0; c < kColumns; ++c) {
      engine::Element* td = AddElement(document, tr, "td", nullptr, &errors);
      engine::Text* text = document->CreateTextNode(engine::StyleText(CellText(r, c)));
      td->AppendChild(text, &errors);
      if (texts != nullptr) texts->push_back(text);
    }
  }
  return document;
}

void LayOut(engine::Document* document) {
  auto* view = static_cast<engine::LayoutView*>(document->layout_view());
  view->SetViewportSize(800, 600);
  const int32_t lifecycle = document->lifecycle_state();
  document->SetLifecycleState(engine::kLifecycleLayoutRunning);
  view->Layout();
  document->SetLifecycleState(lifecycle);
}

// The table's box, when the document laid out as a table of `rows` rows.
bool LaidOutAsTable(engine::Document* document) {
  auto* view = static_cast<engine::LayoutView*>(document->layout_view());
  for (engine::LayoutNode* node = view; node != nullptr; node = node->NextInPreOrder()) {
    if (node->IsOfKind(engine::kLayoutKindTable)) {
      return static_cast<engine::BoxLayoutNode*>(node)->FrameRect().height() >
             engine::SubpixelLength::FromInt(0);
    }
  }
  return false;
}

void BM_TableLayout(benchmark::State& state) {
  LayoutBenchSide& side = TheLayoutBenchSide();
  if (!side.fonts_installed) {
    state.SkipWithError("the test font configuration could not be read");
    return;
  }
  const int rows = static_cast<int>(state.range(0));
  uint64_t allocations = 0;
  for (auto _ : state) {
    state.PauseTiming();
    engine::Document* document = BuildDocument(side, rows);
    document->RunStyleUpdate();
    const uint64_t allocations_before = base::ThreadAllocationCountForTesting();
    state.ResumeTiming();
    LayOut(document);
    state.PauseTiming();
    allocations += base::ThreadAllocationCountForTesting() - allocations_before;
    if (!LaidOutAsTable(document)) {
      state.SkipWithError("the document did not lay out as a table");
      break;
    }
    side.LetGo(document);
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * rows * kColumns);
  // The heap blocks the layout asks for, per cell: a figure that does not move with the load on
  // the machine.
  if (state.iterations() > 0) {
    state.counters["allocations_per_cell"] =
        static_cast<double>(allocations) /
        static_cast<double>(state.iterations() * rows * kColumns);
  }
}

void BM_TableRelayoutAfterOneCellChange(benchmark::State& state) {
  LayoutBenchSide& side = TheLayoutBenchSide();
  if (!side.fonts_installed) {
    state.SkipWithError("the test font configuration could not be read");
    return;
  }
  const int rows = static_cast<int>(state.range(0));
  std::vector<engine::Text*> texts;
  engine::Document* document = BuildDocument(side, rows, &texts);
  document->RunStyleUpdate();
  LayOut(document);
  int64_t changes = 0;
  for (auto _ : state) {
    engine::Text* text = texts[static_cast<size_t>(changes * 7919) % texts.size()];
    text->SetData(engine::StyleText(changes % 2 == 0 ? "changed" : "cell again"));
    document->RunStyleUpdate();
    LayOut(document);
    ++changes;
  }
  if (!LaidOutAsTable(document)) state.SkipWithError("the document did not lay out as a table");
  state.SetItemsProcessed(changes);
  side.LetGo(document);
}

std::string Markup(int rows) {
  std::string markup = "<html><head></head><body><table><tbody>";
  for (int r = 0; r < rows; ++r) {
    markup += "<tr>";
    for (int c = 0; c < kColumns; ++c) markup += "<td>" + CellText(r, c) + "</td>";
    markup += "</tr>";
  }
  return markup + "</tbody></table></body></html>";
}

using bench::TestFontContainer;

// litehtml's render step alone at 800 px: each document is parsed and styled outside the timing.
void BM_LitehtmlTableRender(benchmark::State& state) {
  const int rows = static_cast<int>(state.range(0));
  const std::string markup = Markup(rows);
  TestFontContainer container;
  litehtml::context context;
  const std::string master = DefaultSheetText();
  context.load_master_stylesheet(master.c_str());
  for (auto _ : state) {
    state.PauseTiming();
    litehtml::document::ptr document =
        litehtml::document::createFromUTF8(markup.c_str(), &container, &context);
    state.ResumeTiming();
    const int width = document->render(800);
    if (width <= 0 || document->height() <= 0) {
      state.SkipWithError("litehtml laid out nothing");
      break;
    }
    benchmark::DoNotOptimize(width);
    state.PauseTiming();
    document.reset();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * rows * kColumns);
}

BENCHMARK(BM_TableLayout)->Arg(250)->Arg(1000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LitehtmlTableRender)->Arg(250)->Arg(1000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TableRelayoutAfterOneCellChange)->Arg(1000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
