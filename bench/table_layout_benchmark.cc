// Layout of a table of text: 250 and 1,000 rows of 10 cells, each cell a few words. Each
// iteration builds and styles a fresh document outside the timing, then times the layout of its
// tree in an 800 x 600 viewport; the two sizes show how the time grows with the rows. Beside it,
// litehtml renders the same markup with the same default sheet at the same width through a
// container with the test font's metrics (every character one em wide), its render step timed
// alone. Items are cells.
//
// Relayout after one cell's text changes: the 1,000-row table is laid out once, then each
// iteration changes the text of one cell (a different one each time) and lays the page out
// again; the time, against the full layout's, shows what the table spares (the cells that did
// not change keep their layout and their widths).

#include <benchmark/benchmark.h>
#include <litehtml/litehtml.h>
#include <string.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "bench/layout_bench_side.h"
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
  for (auto _ : state) {
    state.PauseTiming();
    engine::Document* document = BuildDocument(side, rows);
    document->RunStyleUpdate();
    state.ResumeTiming();
    LayOut(document);
    state.PauseTiming();
    if (!LaidOutAsTable(document)) {
      state.SkipWithError("the document did not lay out as a table");
      break;
    }
    document->TearDown();
    side.frames.Clear();
    engine::CollectGarbageNow();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * rows * kColumns);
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
  document->TearDown();
  side.frames.Clear();
  engine::CollectGarbageNow();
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

// The least container litehtml needs to lay out: the test font's metrics, nothing drawn or
// loaded, an 800 x 600 screen.
class TestFontContainer final : public litehtml::document_container {
 public:
  litehtml::uint_ptr create_font(const litehtml::tchar_t*, int size, int, litehtml::font_style,
                                 unsigned int, litehtml::font_metrics* fm) override {
    if (fm != nullptr) {
      fm->ascent = size * 4 / 5;
      fm->descent = size - fm->ascent;
      fm->height = size;
      fm->x_height = size;
    }
    return static_cast<litehtml::uint_ptr>(size);
  }
  void delete_font(litehtml::uint_ptr) override {}
  int text_width(const litehtml::tchar_t* text, litehtml::uint_ptr font) override {
    return static_cast<int>(strlen(text) * font);
  }
  void draw_text(litehtml::uint_ptr, const litehtml::tchar_t*, litehtml::uint_ptr,
                 litehtml::web_color, const litehtml::position&) override {}
  int pt_to_px(int pt) const override { return pt * 96 / 72; }
  int get_default_font_size() const override { return 16; }
  const litehtml::tchar_t* get_default_font_name() const override { return "sans-serif"; }
  void draw_list_marker(litehtml::uint_ptr, const litehtml::list_marker&) override {}
  void load_image(const litehtml::tchar_t*, const litehtml::tchar_t*, bool) override {}
  void get_image_size(const litehtml::tchar_t*, const litehtml::tchar_t*,
                      litehtml::size& sz) override {
    sz.width = 0;
    sz.height = 0;
  }
  void draw_background(litehtml::uint_ptr, const litehtml::background_paint&) override {}
  void draw_borders(litehtml::uint_ptr, const litehtml::borders&, const litehtml::position&,
                    bool) override {}
  void set_caption(const litehtml::tchar_t*) override {}
  void set_base_url(const litehtml::tchar_t*) override {}
  void link(const std::shared_ptr<litehtml::document>&, const litehtml::element::ptr&) override {}
  void on_anchor_click(const litehtml::tchar_t*, const litehtml::element::ptr&) override {}
  void set_cursor(const litehtml::tchar_t*) override {}
  void transform_text(litehtml::tstring&, litehtml::text_transform) override {}
  void import_css(litehtml::tstring&, const litehtml::tstring&, litehtml::tstring&) override {}
  void set_clip(const litehtml::position&, const litehtml::border_radiuses&, bool, bool) override {}
  void del_clip() override {}
  void get_client_rect(litehtml::position& client) const override {
    client.x = 0;
    client.y = 0;
    client.width = 800;
    client.height = 600;
  }
  std::shared_ptr<litehtml::element> create_element(
      const litehtml::tchar_t*, const litehtml::string_map&,
      const std::shared_ptr<litehtml::document>&) override {
    return nullptr;
  }
  void get_media_features(litehtml::media_features& media) const override {
    media.type = litehtml::media_type_screen;
    media.width = 800;
    media.height = 600;
    media.device_width = 800;
    media.device_height = 600;
    media.color = 8;
    media.resolution = 96;
  }
  void get_language(litehtml::tstring& language, litehtml::tstring& culture) const override {
    language = "en";
    culture = "";
  }
};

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
