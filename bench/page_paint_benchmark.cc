// Painting a laid-out page into pixels: a document of 1,000 `div`s, each with a background colour,
// some with borders, each with a few words of text, styled and laid out once at 800 px wide in
// the test font. Our side walks the layout tree into a display list and plays it onto a raster
// canvas over a bitmap as tall as the page; Cairo, used directly, draws the same rectangles
// (backgrounds and border sides) and the same glyph runs (glyph ids and positions taken from the
// same layout, outside the timing) into an image surface of the same size. The walk alone is
// timed apart. Items are boxes. A second pair of rows paints a page of 500 form controls that the
// native theme draws beside a page of 500 boxes with borders and a word of text (items: controls,
// boxes).
//
// A third pair paints a page of 200 boxes with rounded corners, an outer shadow and an opacity
// below 1 (each a translucent group), beside Cairo drawing the same: per box a group clipped to
// the box and its shadow, the shadow's rounded rectangle outside the box, the box's rounded
// rectangle, the group painted at the box's opacity (items: boxes).
//
// Beside them, the page sample's time to its first frame: kiln runs bench/apps/page_first_frame,
// which opens the sample's window on the headless desktop and navigates it to the sample's page;
// the figure is the time from the navigation's start to the page's first frame shown in the
// window, as the application measures it (one process per iteration; start-up and quitting are
// not counted). Its counters split the figure where the main side hears of the page: from the
// navigation's start to the commit sent to the page ("to_commit_ms"), on to the page's load
// finished ("to_load_finished_ms": the page process's engine and script runtime start, the
// document's context and parse) and from there to the frame shown ("finish_to_frame_ms": style,
// layout, paint, the frame's delivery and the window's paint).
//
//   build/page_paint_benchmark --benchmark_repetitions=5

#include <benchmark/benchmark.h>
#include <cairo-ft.h>
#include <cairo.h>
#include <fcntl.h>
#include <ft2build.h>
#include <spawn.h>
#include <stdlib.h>
#include <string.h>
#include <sys/wait.h>
#include <unistd.h>
#include FT_FREETYPE_H

#include <array>
#include <cmath>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "base/tasks/task_runner_handle.h"
#include "base/tasks/test/manual_clock_task_runner.h"
#include "bench/page_resource_packs.h"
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
#include "engine/frame/control_paint_state.h"
#include "engine/html/elements/html_element_classes.h"
#include "engine/html/elements/html_style_element.h"
#include "engine/layout/block_container_box.h"
#include "engine/layout/layout_dom_hooks.h"
#include "engine/layout/layout_view.h"
#include "gfx2d/bitmap.h"
#include "gfx2d/raster_canvas.h"
#include "runtime_base/heap/gc_thread_data.h"
#include "runtime_base/layout/box_tree_painter.h"
#include "runtime_base/layout/test/test_font_families.h"

extern char** environ;

namespace {

constexpr int kBoxes = 1000;
constexpr int kControls = 500;
constexpr int kWidth = 800;
constexpr int kEffectBoxes = 200;
// The boxes of the effects page, and the numbers Cairo draws them with.
constexpr const char* kEffectBoxStyle =
    "width: 160px; height: 24px; margin: 8px 20px; background-color: #3366cc; "
    "border-radius: 8px; box-shadow: 4px 4px 0 rgba(0, 0, 0, 0.4); opacity: 0.75";
constexpr double kEffectRadius = 8;
constexpr double kEffectShadowOffset = 4;
constexpr double kEffectOpacity = 0.75;

constexpr const char* kAuthorSheet =
    "div { background-color: #dde4f0; color: #202020 } .b { border: 2px solid #3366cc }"
    " .m { margin: 4px 10px; background-color: #f0e0d0 } .p { padding: 3px }";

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

// What Cairo draws: filled rectangles with their colours, then glyph runs with theirs.
struct CairoScene {
  struct Fill {
    double x, y, w, h;
    uint32_t argb;
  };
  struct Run {
    std::vector<cairo_glyph_t> glyphs;
    double size;
    uint32_t argb;
  };
  std::vector<Fill> fills;
  std::vector<Run> runs;
  std::string font_path;
};

void SetSource(cairo_t* cr, uint32_t argb) {
  cairo_set_source_rgba(cr, ((argb >> 16) & 255) / 255.0, ((argb >> 8) & 255) / 255.0,
                        (argb & 255) / 255.0, (argb >> 24) / 255.0);
}

// The laid-out page, made once: the engine heap, the hooks, the document and its layout.
struct Page {
  Page() : frames(&log) {
    runtime_base::SetUpEngineHeap();
    engine::InstallMutationObserverDomHooks();
    engine::InstallCustomElementDomHooks();
    engine::InstallHtmlElementClasses();
    engine::InstallStyleDomHooks();
    LoadPageResourcePacks();
    engine::DefaultStyleSheets::Get();
    engine::SetSheetOwnerQuery(&engine::StyleElement::SheetOfOwner);
    engine::InstallStyleResolutionEngineHooks();
    services.emplace(engine::DomServices{.style = engine::GetStyleDomHooks(),
                                         .layout = engine::GetLayoutDomHooks(),
                                         .frame = &frames,
                                         .html = engine::GetHtmlElementFactoryHooks()});
    handle.Install(runner);
    if (!fonts.Install()) return;
    engine::Document* document = frames.NewFrame("bench")->document;
    document->Initialize();
    engine::BindingErrorState errors;
    engine::Element* html = Add(document, document, "html", nullptr, &errors);
    engine::Element* head = Add(document, html, "head", nullptr, &errors);
    engine::Element* style = Add(document, head, "style", nullptr, &errors);
    style->AppendChild(document->CreateTextNode(engine::StyleText(kAuthorSheet)), &errors);
    engine::Element* body = Add(document, html, "body", nullptr, &errors);
    static const char* const kClasses[] = {nullptr, "b", "m", "b p", "m p"};
    for (int i = 0; i < kBoxes; ++i) {
      engine::Element* div = Add(document, body, "div", kClasses[i % 5], &errors);
      div->AppendChild(
          document->CreateTextNode(engine::StyleText("box number " + std::to_string(i))), &errors);
    }
    document->RunStyleUpdate();
    view = static_cast<engine::LayoutView*>(document->layout_view());
    view->SetViewportSize(kWidth, 600);
    const int32_t lifecycle = document->lifecycle_state();
    document->SetLifecycleState(engine::kLifecycleLayoutRunning);
    view->Layout();
    document->SetLifecycleState(lifecycle);
    engine::LayoutNode* root = view->FirstChild();
    roots.root_box = root;
    roots.body_box = root != nullptr ? root->LastChild() : nullptr;
    height = root != nullptr
                 ? static_cast<engine::BoxLayoutNode*>(root)->FrameRect().height().Round()
                 : 0;
    BuildCairoScene();
    ready = height > 0 && !scene.runs.empty();
    BuildFormPages();
  }

  // A laid-out document of `kControls` items in rows of five, each either a form control the
  // theme draws (`controls`) or a box with a border and a word of text.
  struct FormPage {
    engine::LayoutView* view = nullptr;
    runtime_base::CanvasRoots roots;
    int32_t height = 0;
  };
  // With `effects`, `kEffectBoxes` boxes with rounded corners, a shadow and an opacity in place
  // of the form's items.
  FormPage BuildFormPage(const char* name, bool controls, bool effects = false) {
    FormPage out;
    engine::Document* document = frames.NewFrame(name)->document;
    document->Initialize();
    engine::BindingErrorState errors;
    // Note: the boxes take their style from their attribute: a style element would leave its
    // load task queued past the page's life.
    engine::Element* html = Add(document, document, "html", nullptr, &errors);
    engine::Element* body = Add(document, html, "body", nullptr, &errors);
    static const char* const kTypes[] = {"text", "checkbox", "radio", "submit", "text"};
    for (int i = 0; effects && i < kEffectBoxes; ++i) {
      engine::Element* box = Add(document, body, "div", nullptr, &errors);
      box->SetAttributeByName(engine::StyleText("style"), engine::StyleText(kEffectBoxStyle),
                              &errors);
    }
    for (int i = 0; !effects && i < kControls; ++i) {
      if (controls) {
        engine::Element* input = Add(document, body, "input", nullptr, &errors);
        input->SetAttributeByName(engine::StyleText("type"), engine::StyleText(kTypes[i % 5]),
                                  &errors);
        if (i % 5 == 0) {
          input->SetAttributeByName(engine::StyleText("value"),
                                    engine::StyleText("field " + std::to_string(i)), &errors);
        }
        if (i % 5 == 4) {
          input->SetAttributeByName(engine::StyleText("placeholder"),
                                    engine::StyleText("placeholder"), &errors);
        }
      } else {
        engine::Element* box = Add(document, body, "span", nullptr, &errors);
        box->SetAttributeByName(engine::StyleText("style"),
                                engine::StyleText("display: inline-block; width: 140px; border: "
                                                  "2px solid #888; padding: 1px 2px; "
                                                  "background-color: white"),
                                &errors);
        box->AppendChild(document->CreateTextNode(engine::StyleText("box " + std::to_string(i))),
                         &errors);
      }
      if (i % 5 == 4) Add(document, body, "br", nullptr, &errors);
    }
    document->RunStyleUpdate();
    out.view = static_cast<engine::LayoutView*>(document->layout_view());
    out.view->SetViewportSize(kWidth, 600);
    const int32_t lifecycle = document->lifecycle_state();
    document->SetLifecycleState(engine::kLifecycleLayoutRunning);
    out.view->Layout();
    document->SetLifecycleState(lifecycle);
    engine::LayoutNode* root = out.view->FirstChild();
    out.roots.root_box = root;
    out.roots.body_box = root != nullptr ? root->LastChild() : nullptr;
    out.height = root != nullptr
                     ? static_cast<engine::BoxLayoutNode*>(root)->FrameRect().height().Round()
                     : 0;
    return out;
  }
  void BuildFormPages() {
    form_boxes = BuildFormPage("boxes", false);
    form_controls = BuildFormPage("controls", true);
    effects = BuildFormPage("effects", false, true);
  }
  FormPage form_boxes;
  FormPage form_controls;
  FormPage effects;

  // The same rectangles and glyphs the painter draws, gathered from the layout.
  void BuildCairoScene() {
    scene.fills.push_back({0, 0, double(kWidth), double(height), runtime_base::kWhiteColor});
    struct Pending {
      const runtime_base::LayoutNodeBase* node;
      double x, y;
    };
    std::vector<Pending> stack{{view, 0, 0}};
    while (!stack.empty()) {
      Pending p = stack.back();
      stack.pop_back();
      double x = p.x, y = p.y;
      if (const runtime_base::LayoutBoxGeometry* g = p.node->box_geometry()) {
        if (p.node != view) {
          x += g->frame_rect.x().ToFloat();
          y += g->frame_rect.y().ToFloat();
        }
        const double w = g->frame_rect.width().ToFloat(), h = g->frame_rect.height().ToFloat();
        const runtime_base::ComputedStyle* style = p.node->style();
        if (style != nullptr && p.node != view && p.node != roots.root_box &&
            p.node != roots.body_box) {
          const uint32_t bg = style->layers().color.Resolve(style->font().color);
          if ((bg >> 24) != 0) scene.fills.push_back({x, y, w, h, bg});
          const runtime_base::EdgeRecord* e = style->box().edges.edges;
          const double l = e[runtime_base::kLeftSide].UsedWidth();
          const double r = e[runtime_base::kRightSide].UsedWidth();
          const double t = e[runtime_base::kTopSide].UsedWidth();
          const double b = e[runtime_base::kBottomSide].UsedWidth();
          auto color = [&](int side) {
            return e[side].IsCurrentColor() ? style->font().color : e[side].color;
          };
          if (t > 0) scene.fills.push_back({x, y, w, t, color(runtime_base::kTopSide)});
          if (b > 0) scene.fills.push_back({x, y + h - b, w, b, color(runtime_base::kBottomSide)});
          if (l > 0)
            scene.fills.push_back({x, y + t, l, h - t - b, color(runtime_base::kLeftSide)});
          if (r > 0) {
            scene.fills.push_back(
                {x + w - r, y + t, r, h - t - b, color(runtime_base::kRightSide)});
          }
        }
        if (const runtime_base::LineBoxSequence* lines = p.node->line_boxes()) {
          for (const runtime_base::RootLineBox& line : lines->lines()) {
            for (const runtime_base::TextBox& box : line.text_boxes) {
              if (box.font == nullptr) continue;
              scene.font_path = box.font->face().path();
              CairoScene::Run run;
              run.size = box.font->description().size;
              run.argb = box.node->style()->font().color;
              double pen = x + box.rect.x().ToFloat();
              for (const runtime_base::ShapedGlyph& glyph : box.glyphs) {
                run.glyphs.push_back({glyph.glyph, pen + glyph.x_offset / 64.0,
                                      y + box.baseline.ToFloat() + glyph.y_offset / 64.0});
                pen += glyph.x_advance / 64.0;
              }
              scene.runs.push_back(std::move(run));
            }
          }
        }
      }
      for (const runtime_base::LayoutNodeBase* c = p.node->last_child(); c != nullptr;
           c = c->previous_sibling()) {
        stack.push_back({c, x, y});
      }
    }
  }

  engine::DomLog log;
  engine::TestFrameHooks frames;
  std::optional<engine::ScopedDomServices> services;
  base::RefPtr<base::ManualClockTaskRunner> runner =
      base::MakeRefCounted<base::ManualClockTaskRunner>();
  base::TaskRunnerHandle handle;
  runtime_base::TestFontFamilies fonts;
  engine::LayoutView* view = nullptr;
  runtime_base::CanvasRoots roots;
  int32_t height = 0;
  CairoScene scene;
  bool ready = false;
};

Page& ThePage() {
  static Page page;
  return page;
}

// Our side: the paint walk into a display list, then the list played onto a raster canvas.
void BM_PaintAndRasterPage(benchmark::State& state) {
  Page& page = ThePage();
  if (!page.ready) {
    state.SkipWithError("the page did not lay out in the test font");
    return;
  }
  gfx2d::Bitmap bitmap;
  if (!bitmap.Allocate(gfx2d::ImageInfo::MakeN32Premul(kWidth, page.height))) {
    state.SkipWithError("no bitmap");
    return;
  }
  bool banded = false;
  for (auto _ : state) {
    auto list = base::MakeRefCounted<gfx2d::DisplayList>();
    runtime_base::PaintLayoutTree(page.view, page.roots, {0, 0, kWidth, page.height}, list.get());
    list->Finalize();
    gfx2d::RasterCanvas canvas(&bitmap);
    list->Play(&canvas, nullptr);
    benchmark::DoNotOptimize(bitmap.GetRow32(0)[0]);
    banded = list->plays_in_bands();
  }
  // 1 when the list played in bands of rows (the page is far taller than the caches hold).
  state.counters["in_bands"] = banded ? 1 : 0;
  state.SetItemsProcessed(state.iterations() * kBoxes);
}
BENCHMARK(BM_PaintAndRasterPage)->Unit(benchmark::kMillisecond);

// The walk alone (recording the list, no pixels), to show how the time above divides.
void BM_PaintWalkOnly(benchmark::State& state) {
  Page& page = ThePage();
  if (!page.ready) {
    state.SkipWithError("the page did not lay out in the test font");
    return;
  }
  for (auto _ : state) {
    auto list = base::MakeRefCounted<gfx2d::DisplayList>();
    runtime_base::PaintLayoutTree(page.view, page.roots, {0, 0, kWidth, page.height}, list.get());
    list->Finalize();
    benchmark::DoNotOptimize(list->op_count());
  }
  state.SetItemsProcessed(state.iterations() * kBoxes);
}
BENCHMARK(BM_PaintWalkOnly)->Unit(benchmark::kMillisecond);

// A page of 500 form controls the theme draws (text fields with values or placeholders, check
// boxes, radio buttons and buttons) beside a page of 500 boxes with borders and text: the paint
// walk and the raster play of each (argument 1: the controls).
void BM_PaintFormPage(benchmark::State& state) {
  Page& page = ThePage();
  const Page::FormPage& form = state.range(0) != 0 ? page.form_controls : page.form_boxes;
  if (!page.ready || form.height <= 0) {
    state.SkipWithError("the page did not lay out in the test font");
    return;
  }
  gfx2d::Bitmap bitmap;
  if (!bitmap.Allocate(gfx2d::ImageInfo::MakeN32Premul(kWidth, form.height))) {
    state.SkipWithError("no bitmap");
    return;
  }
  engine::InstallControlPaintState();
  for (auto _ : state) {
    auto list = base::MakeRefCounted<gfx2d::DisplayList>();
    runtime_base::PaintLayoutTree(form.view, form.roots, {0, 0, kWidth, form.height}, list.get());
    list->Finalize();
    gfx2d::RasterCanvas canvas(&bitmap);
    list->Play(&canvas, nullptr);
    benchmark::DoNotOptimize(bitmap.GetRow32(0)[0]);
  }
  state.SetItemsProcessed(state.iterations() * kControls);
}
BENCHMARK(BM_PaintFormPage)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// Cairo used directly: the same fills and glyph runs into an image surface of the same size.
void BM_CairoDrawsTheSameScene(benchmark::State& state) {
  Page& page = ThePage();
  if (!page.ready) {
    state.SkipWithError("the page did not lay out in the test font");
    return;
  }
  FT_Library library;
  FT_Face face;
  if (FT_Init_FreeType(&library) != 0 ||
      FT_New_Face(library, page.scene.font_path.c_str(), 0, &face) != 0) {
    state.SkipWithError("the test font does not load");
    return;
  }
  cairo_font_face_t* font_face = cairo_ft_font_face_create_for_ft_face(face, 0);
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kWidth, page.height);
  for (auto _ : state) {
    cairo_t* cr = cairo_create(surface);
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
    for (const CairoScene::Fill& fill : page.scene.fills) {
      SetSource(cr, fill.argb);
      cairo_rectangle(cr, fill.x, fill.y, fill.w, fill.h);
      cairo_fill(cr);
    }
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_DEFAULT);
    cairo_set_font_face(cr, font_face);
    for (const CairoScene::Run& run : page.scene.runs) {
      SetSource(cr, run.argb);
      cairo_set_font_size(cr, run.size);
      cairo_show_glyphs(cr, run.glyphs.data(), static_cast<int>(run.glyphs.size()));
    }
    cairo_destroy(cr);
    cairo_surface_flush(surface);
    benchmark::DoNotOptimize(cairo_image_surface_get_data(surface)[0]);
  }
  state.SetItemsProcessed(state.iterations() * kBoxes);
  cairo_surface_destroy(surface);
  cairo_font_face_destroy(font_face);
  FT_Done_Face(face);
  FT_Done_FreeType(library);
}
BENCHMARK(BM_CairoDrawsTheSameScene)->Unit(benchmark::kMillisecond);

// The effects page: the paint walk and the raster play.
void BM_PaintEffectsPage(benchmark::State& state) {
  Page& page = ThePage();
  const Page::FormPage& effects = page.effects;
  if (!page.ready || effects.height <= 0) {
    state.SkipWithError("the page did not lay out in the test font");
    return;
  }
  gfx2d::Bitmap bitmap;
  if (!bitmap.Allocate(gfx2d::ImageInfo::MakeN32Premul(kWidth, effects.height))) {
    state.SkipWithError("no bitmap");
    return;
  }
  for (auto _ : state) {
    auto list = base::MakeRefCounted<gfx2d::DisplayList>();
    runtime_base::PaintLayoutTree(effects.view, effects.roots, {0, 0, kWidth, effects.height},
                                  list.get());
    list->Finalize();
    gfx2d::RasterCanvas canvas(&bitmap);
    list->Play(&canvas, nullptr);
    benchmark::DoNotOptimize(bitmap.GetRow32(0)[0]);
  }
  state.SetItemsProcessed(state.iterations() * kEffectBoxes);
}
BENCHMARK(BM_PaintEffectsPage)->Unit(benchmark::kMillisecond);

void CairoRoundedRectangle(cairo_t* cr, double x, double y, double w, double h, double r) {
  cairo_new_sub_path(cr);
  cairo_arc(cr, x + w - r, y + r, r, -M_PI / 2, 0);
  cairo_arc(cr, x + w - r, y + h - r, r, 0, M_PI / 2);
  cairo_arc(cr, x + r, y + h - r, r, M_PI / 2, M_PI);
  cairo_arc(cr, x + r, y + r, r, M_PI, 3 * M_PI / 2);
  cairo_close_path(cr);
}

// Cairo used directly on the effects page's boxes, placed as the layout placed them.
void BM_CairoDrawsTheEffectsScene(benchmark::State& state) {
  Page& page = ThePage();
  const Page::FormPage& effects = page.effects;
  if (!page.ready || effects.height <= 0) {
    state.SkipWithError("the page did not lay out in the test font");
    return;
  }
  // The boxes' border boxes, from the layout (the body's children).
  std::vector<std::array<double, 4>> boxes;
  const runtime_base::LayoutNodeBase* body = effects.roots.body_box;
  const runtime_base::LayoutBoxGeometry* body_geometry =
      body != nullptr ? body->box_geometry() : nullptr;
  for (const runtime_base::LayoutNodeBase* c = body != nullptr ? body->first_child() : nullptr;
       c != nullptr && body_geometry != nullptr; c = c->next_sibling()) {
    const runtime_base::LayoutBoxGeometry* g = c->box_geometry();
    if (g == nullptr) continue;
    boxes.push_back({body_geometry->frame_rect.x().ToFloat() + g->frame_rect.x().ToFloat(),
                     body_geometry->frame_rect.y().ToFloat() + g->frame_rect.y().ToFloat(),
                     g->frame_rect.width().ToFloat(), g->frame_rect.height().ToFloat()});
  }
  cairo_surface_t* surface =
      cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kWidth, effects.height);
  for (auto _ : state) {
    cairo_t* cr = cairo_create(surface);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    for (const auto& [x, y, w, h] : boxes) {
      const double s = kEffectShadowOffset;
      cairo_save(cr);
      cairo_rectangle(cr, x, y, w + s, h + s);
      cairo_clip(cr);
      cairo_push_group(cr);
      // The shadow outside the box, then the box.
      cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
      cairo_rectangle(cr, x, y, w + s, h + s);
      CairoRoundedRectangle(cr, x, y, w, h, kEffectRadius);
      cairo_clip(cr);
      cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
      CairoRoundedRectangle(cr, x + s, y + s, w, h, kEffectRadius);
      cairo_set_source_rgba(cr, 0, 0, 0, 0.4);
      cairo_fill(cr);
      cairo_reset_clip(cr);
      cairo_rectangle(cr, x, y, w + s, h + s);
      cairo_clip(cr);
      CairoRoundedRectangle(cr, x, y, w, h, kEffectRadius);
      SetSource(cr, 0xFF3366CCu);
      cairo_fill(cr);
      cairo_pop_group_to_source(cr);
      cairo_paint_with_alpha(cr, kEffectOpacity);
      cairo_restore(cr);
    }
    cairo_destroy(cr);
    cairo_surface_flush(surface);
    benchmark::DoNotOptimize(cairo_image_surface_get_data(surface)[0]);
  }
  state.SetItemsProcessed(state.iterations() * kEffectBoxes);
  cairo_surface_destroy(surface);
}
BENCHMARK(BM_CairoDrawsTheEffectsScene)->Unit(benchmark::kMillisecond);

#if defined(KILN_EXECUTABLE)
// The milliseconds the first-frame application logged: to the frame shown, to the commit and to
// the load's finish, each from the navigation's start.
struct FirstFrameTimes {
  double shown = -1;
  double committed = -1;
  double finished = -1;
};

// Runs the first-frame application once and answers the times it logged; `shown` is negative
// when it did not run to its end or logged nothing.
FirstFrameTimes RunFirstFrameOnce(const std::string& log) {
  unlink(log.c_str());
  const std::string app = std::string(KILN_BENCH_APPS_DIR) + "/page_first_frame";
  const std::string log_entry = "KILN_BENCH_READY_LOG=" + log;
  std::vector<char*> argv = {const_cast<char*>(KILN_EXECUTABLE), const_cast<char*>(app.c_str()),
                             nullptr};
  std::vector<char*> envp = {const_cast<char*>(log_entry.c_str())};
  for (char** entry = environ; *entry != nullptr; ++entry) {
    // Neither a bundle of extra certificates to load nor the script-runtime mode.
    if (strncmp(*entry, "NODE_EXTRA_CA_CERTS=", 20) == 0) continue;
    if (strncmp(*entry, "KILN_RUN_AS_SCRIPT=", 19) == 0) continue;
    envp.push_back(*entry);
  }
  envp.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  pid_t child = 0;
  const int spawned =
      posix_spawn(&child, KILN_EXECUTABLE, &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) return {};
  int status = 0;
  if (waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    return {};
  }
  std::ifstream file(log);
  FirstFrameTimes times;
  if (!(file >> times.shown)) return {};
  if (!(file >> times.committed >> times.finished)) times.committed = times.finished = -1;
  return times;
}

// The page sample's navigation to its first frame shown, on the headless desktop.
void BM_SampleNavigationToFirstFrameShown(benchmark::State& state) {
  const std::string log = "/tmp/kiln-page-first-frame-" + std::to_string(getpid()) + ".log";
  double committed = 0, finished = 0, total = 0;
  int64_t split = 0;
  for (auto _ : state) {
    const FirstFrameTimes times = RunFirstFrameOnce(log);
    if (times.shown < 0) {
      state.SkipWithError("kiln did not show the sample page's first frame");
      break;
    }
    state.SetIterationTime(times.shown / 1000.0);
    if (times.committed < 0 || times.finished < 0) continue;
    committed += times.committed;
    finished += times.finished;
    total += times.shown;
    ++split;
  }
  unlink(log.c_str());
  if (split == 0) return;
  const double n = static_cast<double>(split);
  state.counters["to_commit_ms"] = committed / n;
  state.counters["to_load_finished_ms"] = finished / n;
  state.counters["finish_to_frame_ms"] = (total - finished) / n;
}
BENCHMARK(BM_SampleNavigationToFirstFrameShown)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->MinTime(1.0);
#endif

}  // namespace

BENCHMARK_MAIN();
