// What the box painter draws of laid-out pages, compared pixel for pixel with PNG goldens in
// tests/engine/paint/ (the fixed test font draws every glyph as a full square). A mismatch writes
// the picture that was drawn beside the test binary (paint-actual/NAME.png); KILN_REBASELINE=1
// rewrites the goldens.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "engine/css/properties/style_tables.h"
#include "engine/css/values/style_image.h"
#include "engine/css/values/style_painter.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/element.h"
#include "engine/frame/frame_paint_controller.h"
#include "engine/heap/gc_allocation.h"
#include "engine/layout/box_layout_node.h"
#include "engine/testing/rendered_frame_fixture.h"
#include "gfx2d/bitmap.h"
#include "gfx2d/display_list.h"
#include "gfx2d/image.h"
#include "gfx2d/png_codec.h"
#include "gfx2d/raster_canvas.h"
#include "runtime_base/layout/box_tree_painter.h"
#include "runtime_base/layout/layout_node_base.h"
#include "runtime_base/style/computed_style.h"
#include "runtime_base/style/style_groups.h"
#include "runtime_base/url/visited_links.h"

namespace engine {
namespace {

// Installs an image fetcher for one test, however it ends (a failed assertion returns early):
// a fetcher left installed would outlive the test that made it.
class ScopedImageFetcher {
 public:
  explicit ScopedImageFetcher(StyleImageFetcher* fetcher) { SetStyleImageFetcher(fetcher); }
  ~ScopedImageFetcher() { SetStyleImageFetcher(nullptr); }
  ScopedImageFetcher(const ScopedImageFetcher&) = delete;
  ScopedImageFetcher& operator=(const ScopedImageFetcher&) = delete;
};

std::string SourceRoot() {
  std::string here = __FILE__;
  const std::string suffix = "engine/testing/layout/box_paint_golden_test.cc";
  std::string root = here.substr(0, here.size() - suffix.size());
  if (!root.empty() && root[0] == '/') return root;
  // A relative source path: the tree is the parent of the build folder holding the binary.
  char executable[4096];
  const ssize_t length = readlink("/proc/self/exe", executable, sizeof(executable) - 1);
  const std::string exe = length > 0 ? std::string(executable, static_cast<size_t>(length)) : "";
  const std::string build = exe.substr(0, exe.rfind('/'));
  return build.substr(0, build.rfind('/') + 1);
}

std::string BuildFolder() {
  char executable[4096];
  const ssize_t length = readlink("/proc/self/exe", executable, sizeof(executable) - 1);
  const std::string exe = length > 0 ? std::string(executable, static_cast<size_t>(length)) : ".";
  return exe.substr(0, exe.rfind('/'));
}

bool WritePaintPng(const gfx2d::Bitmap& bitmap, const std::string& path) {
  std::vector<uint8_t> bytes;
  if (!gfx2d::EncodePng(bitmap, &bytes)) return false;
  std::ofstream file(path, std::ios::binary);
  file.write(reinterpret_cast<const char*>(bytes.data()),
             static_cast<std::streamsize>(bytes.size()));
  return file.good();
}

// Compares `actual` with tests/engine/paint/NAME.png.
void ExpectPaintMatchesGolden(const std::string& name, const gfx2d::Bitmap& actual) {
  const std::string path = SourceRoot() + "tests/engine/paint/" + name + ".png";
  if (std::getenv("KILN_REBASELINE") != nullptr) {
    ASSERT_TRUE(WritePaintPng(actual, path)) << path;
    return;
  }
  std::ifstream file(path, std::ios::binary);
  ASSERT_TRUE(file.good()) << "no golden at " << path;
  const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(file)),
                                   std::istreambuf_iterator<char>());
  gfx2d::Bitmap expected;
  ASSERT_TRUE(gfx2d::DecodePng(bytes.data(), bytes.size(), &expected)) << path;
  int64_t differing = 0;
  if (expected.width() == actual.width() && expected.height() == actual.height()) {
    for (int32_t y = 0; y < actual.height(); ++y) {
      for (int32_t x = 0; x < actual.width(); ++x) {
        differing += expected.GetRow32(y)[x] != actual.GetRow32(y)[x];
      }
    }
  } else {
    differing = -1;
  }
  if (differing != 0) {
    const std::string folder = BuildFolder() + "/paint-actual";
    (void)system(("mkdir -p '" + folder + "'").c_str());
    WritePaintPng(actual, folder + "/" + name + ".png");
    ADD_FAILURE() << name << ": " << (differing < 0 ? "the size differs" : "pixels differ: ")
                  << (differing < 0 ? "" : std::to_string(differing)) << "; drawn into " << folder
                  << "/" << name << ".png";
  }
}

// The rows of `a` and `b` whose pixels differ.
int32_t DifferingRows(const gfx2d::Bitmap& a, const gfx2d::Bitmap& b) {
  int32_t rows = 0;
  for (int32_t y = 0; y < a.height(); ++y) {
    for (int32_t x = 0; x < a.width(); ++x) {
      if (a.GetRow32(y)[x] != b.GetRow32(y)[x]) {
        ++rows;
        break;
      }
    }
  }
  return rows;
}

// A list that may play in bands of rows (as a tall page does) gives in bands of a few rows the
// pixels `whole` holds of playing it whole.
void ExpectSamePixelsInBands(const gfx2d::DisplayList& list, const gfx2d::Bitmap& whole) {
  if (!list.plays_in_bands()) return;
  gfx2d::Bitmap banded;
  ASSERT_TRUE(banded.Allocate(whole.info()));
  gfx2d::RasterCanvas canvas(&banded);
  canvas.Clear(0xFF00FF00);
  list.PlayInBands(&canvas, 3);
  EXPECT_EQ(DifferingRows(banded, whole), 0) << "rows differ when played in bands";
}

gfx2d::Bitmap Raster(const gfx2d::DisplayList& list, int32_t width, int32_t height) {
  gfx2d::Bitmap bitmap;
  EXPECT_TRUE(bitmap.Allocate(gfx2d::ImageInfo::MakeN32Premul(width, height)));
  gfx2d::RasterCanvas canvas(&bitmap);
  canvas.Clear(0xFF00FF00);  // a colour no golden shows: whatever the list leaves shows
  list.Play(&canvas, nullptr);
  ExpectSamePixelsInBands(list, bitmap);
  return bitmap;
}

class BoxPaintGoldenTest : public RenderedFrameTest {
 protected:
  // Shows `html` in a view of `width` x `height`, paints it and compares the picture.
  void ExpectPage(const std::string& name, const std::string& html, int32_t width, int32_t height) {
    ShowPage(html);
    ExpectShownPage(name, width, height);
  }
  // Paints the page shown (after what the test did to it) and compares the picture.
  void ExpectShownPage(const std::string& name, int32_t width, int32_t height) {
    view_->Resize({width, height});
    frame_->document()->SetLifecycleState(kLifecycleUpdatePending);
    view_->RunFullLifecycle();
    base::RefPtr<gfx2d::DisplayList> list = PaintViewDocument(*view_);
    ASSERT_NE(list, nullptr);
    ExpectPaintMatchesGolden(name, Raster(*list, width, height));
  }
};

constexpr char kPaintPage[] =
    "<!doctype html><style>body{margin:4px;font-size:10px;color:#223344}</style>";

TEST_F(BoxPaintGoldenTest, ALineBreakElementSplitsTheLine) {
  ExpectPage("two_lines_split_by_br",
             std::string(kPaintPage) +
                 "<div id=d style='background:#eef'>first <br>  second<br><br>x</div>",
             120, 60);
  // The break ends its line: four lines (one of them empty), each as tall as the text.
  Element* block = frame_->document()->GetElementById(InternedString("d"));
  ASSERT_NE(block, nullptr);
  auto* box = static_cast<BoxLayoutNode*>(block->GetLayoutBox());
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->FrameRect().height().Round(), 40);
  ASSERT_NE(box->line_boxes(), nullptr);
  EXPECT_EQ(box->line_boxes()->lines().size(), 4u);
}

TEST_F(BoxPaintGoldenTest, TemplateContentsAreNotDrawnButClonesOfThemAre) {
  // The template is given a box of its own: it stays empty, its contents being inert; the two
  // clones the script inserts draw below it.
  ExpectPage("template_contents_and_clones",
             std::string(kPaintPage) +
                 "<style>template{display:block;height:14px;border:2px solid #888}"
                 "p{margin:2px;height:10px;width:40px;background:#c33}</style><body>"
                 "<template id=t><p></p><p style='background:#3c3'></p></template>"
                 "<div id=host></div><script>"
                 "host.appendChild(t.content.cloneNode(true));"
                 "host.appendChild(t.content.cloneNode(true));</script>",
             120, 80);
  EXPECT_EQ(Run("host.children.length + ',' + t.children.length"), "4,0");
}

// Flex and grid containers, each drawn as the layout placed its items.
TEST_F(BoxPaintGoldenTest, FlexAndGridContainersPlaceTheirItems) {
  const std::string items =
      std::string(kPaintPage) +
      "<style>.i{background:#c33;border:1px solid #622}.j{background:#3a6}"
      ".k{background:#36c}.card{background:#fff;border:2px solid #889;height:24px}</style>";
  struct Case {
    const char* name;
    const char* body;
  } cases[] = {
      {"flex_wrapping_row_space_between",
       "<div style='display:flex;flex-wrap:wrap;justify-content:space-between;"
       "align-items:center;width:150px;background:#eee;column-gap:4px;grid-row-gap:6px'>"
       "<div class=i style='width:40px;height:10px'></div>"
       "<div class=j style='width:30px;height:24px'></div>"
       "<div class=k style='width:50px;height:16px'></div>"
       "<div class=i style='width:60px;height:20px'></div>"
       "<div class=j style='width:40px;height:8px'></div></div>"},
      {"flex_column_one_growing_item",
       "<div style='display:flex;flex-direction:column;height:90px;width:80px;"
       "background:#eee;padding:4px'><div class=i style='height:14px'></div>"
       "<div class=j style='flex-grow:1;margin:4px 10px'></div>"
       "<div class=k style='height:10px;align-self:flex-end;width:30px'></div></div>"},
      {"grid_named_areas",
       "<div style='display:grid;width:150px;height:100px;grid-gap:4px;"
       "grid-template-columns:40px 1fr;grid-template-rows:16px 1fr 12px;"
       "grid-template-areas:\"header header\" \"sidebar main\" \"footer footer\"'>"
       "<div class=k style='grid-area:main'></div><div class=i style='grid-area:header'></div>"
       "<div class=j style='grid-area:sidebar'></div>"
       "<div class=i style='grid-area:footer;background:#cc3'></div></div>"},
      {"grid_auto_filled_cards",
       "<div style='display:grid;width:150px;grid-gap:6px;padding:2px;background:#dde;"
       "grid-template-columns:repeat(auto-fill,minmax(44px,1fr))'>"
       "<div class=card></div><div class=card></div><div class=card></div>"
       "<div class=card></div><div class=card style='grid-column:span 2'></div></div>"},
      {"legacy_box_packed_and_aligned",
       "<div style='display:-webkit-box;-webkit-box-pack:center;-webkit-box-align:center;"
       "width:150px;height:50px;background:#eee'><div class=i style='width:30px;height:20px'>"
       "</div><div class=j style='width:20px;height:40px'></div></div>"
       "<div style='display:-webkit-box;-webkit-box-orient:vertical;-webkit-box-pack:end;"
       "width:150px;height:40px;background:#ddd'><div class=k style='height:10px'></div>"
       "<div class=i style='height:10px;margin:2px 20px'></div></div>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ExpectPage(c.name, items + c.body, 160, 110);
  }
}

TEST_F(BoxPaintGoldenTest, EachBorderStyleDrawsItsOwnLines) {
  std::string html = kPaintPage;
  html +=
      "<style>div{display:block;height:14px;margin:4px;border:6px #3060c0;"
      "background:#f0f0f0}</style>";
  for (const char* style :
       {"dashed", "double", "dotted", "groove", "ridge", "inset", "outset", "solid"}) {
    html += "<div style='border-style:" + std::string(style) + "'></div>";
  }
  // Mixed styles and colours on one box, and a dashed side shorter than one dash.
  html +=
      "<div style='border-style:dashed double dotted solid;border-color:#c00 #0a0 #00c #888'>"
      "</div><div style='width:8px;border-style:dashed'></div>";
  ExpectPage("border_styles", html, 120, 300);
}

// A field set's border is broken behind its legend and starts at the middle of the legend; its
// background starts with the border. The second field set's border is thicker than its legend,
// which is centred on it; the third's legend is centred along the top.
TEST_F(BoxPaintGoldenTest, AFieldSetsBorderIsBrokenBehindItsLegend) {
  ExpectPage("field_set_legends",
             std::string(kPaintPage) +
                 "<style>fieldset{margin:4px 0;border:2px solid #335;padding:4px 6px;"
                 "background:#eef;width:100px}legend{padding:0 2px;background:#fd8}"
                 "p{margin:0;height:10px;background:#c33}</style>"
                 "<fieldset><legend>ab</legend><p></p></fieldset>"
                 "<fieldset style='border:14px solid #5a5'><legend>cd</legend><p></p></fieldset>"
                 "<fieldset style='border-style:dashed'><legend align=center>efg</legend><p></p>"
                 "</fieldset>",
             160, 160);
}

TEST_F(BoxPaintGoldenTest, AClipPathShowsTheBoxAndWhatItHoldsOnlyInsideItsShape) {
  // A circle, an inset with rounded corners in the content box, and a triangle holding a
  // positioned child and text: each box, its children and its lines show inside the shape only.
  ExpectPage("clip_path_shapes",
             std::string(kPaintPage) +
                 "<style>div.s{width:60px;height:60px;margin:4px;background:#3060c0;"
                 "float:left}</style>"
                 "<div class=s style='clip-path:circle(30px)'>"
                 "<div style='height:20px;background:#c03030'></div></div>"
                 "<div class=s style='padding:8px;border:4px solid #222;"
                 "clip-path:inset(4px round 10px) content-box'></div>"
                 "<div class=s style='position:relative;"
                 "clip-path:polygon(0 0, 100% 0, 0 100%)'>xxxx xxxx xxxx"
                 "<div style='position:absolute;left:20px;top:20px;width:60px;height:60px;"
                 "background:#30a030'></div></div>",
             260, 90);
}

TEST_F(BoxPaintGoldenTest, GeneratedContentDrawsBeforeAndAfterTheParagraph) {
  ExpectPage("generated_content_around_paragraphs",
             std::string(kPaintPage) +
                 "<style>p{margin:2px 0} p::before{content:'> '} "
                 "p.note::after{content:' (' attr(title) ')';color:#c03030}</style>"
                 "<p>one</p><p class=note title=x>two</p>",
             120, 40);
}

// A gradient as generated content is a box of the default object size (300 x 150, here zoomed
// to a fifth) on the line, between the text around it, drawing the gradient in its content box:
// linear, radial, and conic (its sweep starting upwards). A gradient as an element's content
// replaces its children, at the same size.
TEST_F(BoxPaintGoldenTest, AGradientInGeneratedContentDrawsAsABoxOfTheDefaultSize) {
  ExpectPage("generated_content_gradients",
             std::string(kPaintPage) +
                 "<style>p{margin:2px 0;zoom:0.2;font-size:50px}"
                 "p::before{content:'a' linear-gradient(to right,#f00,#00f) 'b'}"
                 "p.r::after{content:radial-gradient(#fff,#0a0);padding:0 20px}"
                 "p.c::before{content:conic-gradient(#f00,#ff0,#00f,#f00)}</style>"
                 "<p>x</p><p class=r>y</p><p class=c>z</p>"
                 "<div style='zoom:0.1;content:linear-gradient(#0a0,#00f)'>hidden</div>",
             170, 160);
}

// The first line paints in its ::first-line colours, over its ::first-line background, and is as
// large as its font; the first letter, standing on it, adds its own colour; the lines after it
// keep the paragraph's own style.
TEST_F(BoxPaintGoldenTest, TheFirstLineAndTheFirstLetterPaintInTheirOwnStyles) {
  ExpectPage("first_line_and_first_letter",
             std::string(kPaintPage) +
                 "<style>p{margin:2px 0;width:100px} p::first-line{font-size:20px;color:#c03030;"
                 "background:#ffe080} p::first-letter{color:#3060c0}"
                 " p span{color:#208020}</style>"
                 "<p>ab <span>cd ef gh</span> ij</p>",
             120, 50);
}

// An outer block's ::first-line style paints the first line of its first paragraph, up to the
// line break; a script's edit of the rule's colour repaints that line in the new colour.
TEST_F(BoxPaintGoldenTest, AnOuterFirstLinePaintsTheFirstParagraphsFirstLineAndFollowsEdits) {
  const std::string page = std::string(kPaintPage) +
                           "<style>div{width:100px} p{margin:0}"
                           " div::first-line{font-size:20px;color:#c03030}</style>"
                           "<div><p>ab cd<br>ef</p><p>gh</p></div>";
  ExpectPage("first_line_of_a_nested_block", page, 120, 50);
  EXPECT_EQ(Run("const rule = document.styleSheets[1].cssRules[2]; rule.style.color = '#3060c0';"
                " rule.cssText"),
            "div::first-line { font-size: 20px; color: rgb(48, 96, 192); }");
  frame_->document()->SetLifecycleState(kLifecycleUpdatePending);
  view_->RunFullLifecycle();
  base::RefPtr<gfx2d::DisplayList> list = PaintViewDocument(*view_);
  ASSERT_NE(list, nullptr);
  ExpectPaintMatchesGolden("first_line_of_a_nested_block_edited", Raster(*list, 120, 50));
}

// Painting the shown page again into a fresh bitmap of `width` x `height`.
gfx2d::Bitmap RepaintView(FrameView& view, Document* document, int32_t width, int32_t height) {
  document->SetLifecycleState(kLifecycleUpdatePending);
  view.RunFullLifecycle();
  base::RefPtr<gfx2d::DisplayList> list = PaintViewDocument(view);
  if (list == nullptr) {
    ADD_FAILURE() << "nothing painted";
    return gfx2d::Bitmap();
  }
  return Raster(*list, width, height);
}

int64_t DifferingPixels(const gfx2d::Bitmap& a, const gfx2d::Bitmap& b) {
  if (a.width() != b.width() || a.height() != b.height()) return -1;
  int64_t differing = 0;
  for (int32_t y = 0; y < a.height(); ++y) {
    for (int32_t x = 0; x < a.width(); ++x) differing += a.GetRow32(y)[x] != b.GetRow32(y)[x];
  }
  return differing;
}

// Text painted once and painted again after an edit draws what a page loaded with the edited
// markup draws: the glyphs a box was painted with are not drawn again where its style, its
// place or its text changed (as painted blobs are kept from one paint to the next).
TEST_F(BoxPaintGoldenTest, TextPaintedAgainAfterAnEditDrawsWhatAFreshPageDraws) {
  struct Case {
    const char* what;
    const char* script;
    const char* edited;  // the div as the edit leaves it
  };
  const Case kCases[] = {
      {"colour", "d.style.color = '#c03030'", "<div id=d style='color:#c03030'>ab cd</div>"},
      {"relative offset", "d.style.position = 'relative'; d.style.left = '7px'",
       "<div id=d style='position:relative;left:7px'>ab cd</div>"},
      {"margin", "d.style.marginTop = '9px'", "<div id=d style='margin-top:9px'>ab cd</div>"},
      {"font size", "d.style.fontSize = '14px'", "<div id=d style='font-size:14px'>ab cd</div>"},
      {"text", "d.firstChild.data = 'ef gh ij'", "<div id=d>ef gh ij</div>"},
      {"preceding text", "d.before('xy ')", "xy <div id=d>ab cd</div>"},
  };
  constexpr int32_t kWidth = 80, kHeight = 40;
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    ShowPage(std::string(kPaintPage) + "<div id=d>ab cd</div>");
    view_->Resize({kWidth, kHeight});
    RepaintView(*view_, frame_->document(), kWidth, kHeight);
    Run(std::string("const d = document.getElementById('d'); ") + c.script);
    const gfx2d::Bitmap repainted = RepaintView(*view_, frame_->document(), kWidth, kHeight);
    ShowPage(std::string(kPaintPage) + c.edited);
    view_->Resize({kWidth, kHeight});
    const gfx2d::Bitmap fresh = RepaintView(*view_, frame_->document(), kWidth, kHeight);
    EXPECT_EQ(DifferingPixels(repainted, fresh), 0);
  }
}

// Image content whose decoded image the test hands over when it "arrives".
class ArrivingContent final : public StyleImageContent {
 public:
  int32_t LoadingState() const override { return image_ != nullptr ? kLoaded : kLoading; }
  base::RefPtr<gfx2d::Image> DecodedImage() const override { return image_; }
  gfx2d::ISize ImageSize() const override {
    return image_ != nullptr ? gfx2d::ISize{image_->width(), image_->height()} : gfx2d::ISize{};
  }
  void Arrive(base::RefPtr<gfx2d::Image> image) { image_ = std::move(image); }

 private:
  base::RefPtr<gfx2d::Image> image_;
};

class OneImageFetcher final : public StyleImageFetcher {
 public:
  StyleImageContent* FetchImage(Document&, const StyleImageRequest& request) override {
    requests.push_back(request.url);
    if (content == nullptr) content = MakeGarbageCollected<ArrivingContent>();
    return content;
  }
  ArrivingContent* content = nullptr;
  std::vector<std::string> requests;
};

TEST_F(BoxPaintGoldenTest, ABackgroundImageNamedByUrlDrawsOnceItArrives) {
  OneImageFetcher fetcher;
  const ScopedImageFetcher installed(&fetcher);
  ShowPage(
      "<!doctype html><style>body{margin:0} div{width:8px;height:4px;"
      "background:url(tile.png) rgb(0,0,255)}</style><div></div>");
  view_->Resize({10, 6});
  frame_->document()->SetLifecycleState(kLifecycleUpdatePending);
  view_->RunFullLifecycle();
  // Resolving the style asked for the image, once.
  ASSERT_EQ(fetcher.requests, std::vector<std::string>{"https://a.example/tile.png"});
  ASSERT_NE(fetcher.content, nullptr);
  base::RefPtr<gfx2d::DisplayList> list = PaintViewDocument(*view_);
  ASSERT_NE(list, nullptr);
  // While it loads the colour shows.
  EXPECT_EQ(Raster(*list, 10, 6).GetColor(1, 1), 0xFF0000FFu);

  // A 2 x 1 tile, red then white, repeats across the box.
  gfx2d::Bitmap tile;
  ASSERT_TRUE(tile.Allocate(gfx2d::ImageInfo::MakeN32Premul(2, 1)));
  tile.GetRow32(0)[0] = 0xFFFF0000;
  tile.GetRow32(0)[1] = 0xFFFFFFFF;
  // Its arrival asks the document for a new frame.
  frame_->document()->SetLifecycleState(kLifecyclePaintClean);
  fetcher.content->Arrive(gfx2d::Image::MakeFromBitmap(tile));
  fetcher.content->NotifyImageChanged();
  EXPECT_EQ(frame_->document()->lifecycle_state(), kLifecycleUpdatePending);
  view_->RunFullLifecycle();
  list = PaintViewDocument(*view_);
  ASSERT_NE(list, nullptr);
  gfx2d::Bitmap painted = Raster(*list, 10, 6);
  EXPECT_EQ(painted.GetColor(0, 0), 0xFFFF0000u);
  EXPECT_EQ(painted.GetColor(1, 0), 0xFFFFFFFFu);
  EXPECT_EQ(painted.GetColor(6, 3), 0xFFFF0000u);
  EXPECT_EQ(painted.GetColor(7, 3), 0xFFFFFFFFu);
  // Outside the box the page's own background (white by default) shows.
  EXPECT_EQ(painted.GetColor(9, 5), 0xFFFFFFFFu);
}

// One 4 x 4 image (a red top-left quarter, a blue bottom-right one, yellow elsewhere) in boxes
// of 24 x 16 with a 2 px grey border, placed, sized and repeated as each box's style says; the
// grey background shows where the image does not.
TEST_F(BoxPaintGoldenTest, BackgroundImagesArePlacedSizedAndRepeatedPerLayer) {
  OneImageFetcher fetcher;
  const ScopedImageFetcher installed(&fetcher);
  struct Box {
    const char* style;
  };
  const Box boxes[] = {
      {"background-repeat:no-repeat;background-position:center"},
      {"background-repeat:repeat-x;background-position:0 100%"},
      {"background-repeat:repeat-y;background-position:right 2px top 0"},
      {"background-position:1px 1px"},
      {"background-repeat:no-repeat;background-size:8px 8px"},
      {"background-repeat:no-repeat;background-size:contain;background-position:50% 0"},
      {"background-repeat:no-repeat;background-size:cover"},
      {"background-size:50% auto"},
      {"background-repeat:space;background-size:5px 5px"},
      {"background-repeat:round;background-size:5px 5px"},
      {"background-repeat:no-repeat;background-position:-2px -2px"},
      {"background-repeat:no-repeat;background-size:0 8px"},
  };
  std::string html =
      "<!doctype html><style>body{margin:0} div{position:absolute;width:24px;height:16px;"
      "border:2px solid #888;background-color:#ddd;background-image:url(t.png)}</style>";
  int32_t index = 0;
  for (const Box& box : boxes) {
    html += "<div style='left:" + std::to_string(2 + (index % 4) * 32) +
            "px;top:" + std::to_string(2 + (index / 4) * 24) + "px;" + box.style + "'></div>";
    ++index;
  }
  ShowPage(html);
  view_->Resize({128, 72});
  frame_->document()->SetLifecycleState(kLifecycleUpdatePending);
  view_->RunFullLifecycle();
  ASSERT_NE(fetcher.content, nullptr);
  gfx2d::Bitmap image;
  ASSERT_TRUE(image.Allocate(gfx2d::ImageInfo::MakeN32Premul(4, 4)));
  for (int32_t y = 0; y < 4; ++y) {
    for (int32_t x = 0; x < 4; ++x) {
      image.GetRow32(y)[x] = x < 2 && y < 2     ? 0xFFFF0000
                             : x >= 2 && y >= 2 ? 0xFF0000FF
                                                : 0xFFFFFF00;
    }
  }
  fetcher.content->Arrive(gfx2d::Image::MakeFromBitmap(image));
  fetcher.content->NotifyImageChanged();
  view_->RunFullLifecycle();
  base::RefPtr<gfx2d::DisplayList> list = PaintViewDocument(*view_);
  ASSERT_NE(list, nullptr);
  ExpectPaintMatchesGolden("background_image_layers", Raster(*list, 128, 72));
}

// One 4 x 4 image (a red top-left quarter, a blue bottom-right one, yellow elsewhere) named by
// content: on ::before it is a box of its size before the text; on an element it replaces the
// element's children, sized as a replaced box (a width scales the height by the ratio), and keeps
// the element's border and padding.
TEST_F(BoxPaintGoldenTest, ContentImagesDrawAsReplacedBoxes) {
  OneImageFetcher fetcher;
  const ScopedImageFetcher installed(&fetcher);
  ShowPage(
      "<!doctype html><style>body{margin:2px;font-size:4px;line-height:12px;color:#223344}"
      "p{margin:0} p::before{content:url(t.png)}"
      "#e{content:url(t.png);border:1px solid #888;padding:1px;background:#ddd}"
      "#w{content:url(t.png);width:12px;display:block}</style>"
      "<p>ab</p><p>x <span id=e>hidden</span> y</p><div id=w>hidden</div>");
  view_->Resize({40, 44});
  frame_->document()->SetLifecycleState(kLifecycleUpdatePending);
  view_->RunFullLifecycle();
  ASSERT_NE(fetcher.content, nullptr);
  gfx2d::Bitmap image;
  ASSERT_TRUE(image.Allocate(gfx2d::ImageInfo::MakeN32Premul(4, 4)));
  for (int32_t y = 0; y < 4; ++y) {
    for (int32_t x = 0; x < 4; ++x) {
      image.GetRow32(y)[x] = x < 2 && y < 2     ? 0xFFFF0000
                             : x >= 2 && y >= 2 ? 0xFF0000FF
                                                : 0xFFFFFF00;
    }
  }
  fetcher.content->Arrive(gfx2d::Image::MakeFromBitmap(image));
  fetcher.content->NotifyImageChanged();
  view_->RunFullLifecycle();
  base::RefPtr<gfx2d::DisplayList> list = PaintViewDocument(*view_);
  ASSERT_NE(list, nullptr);
  ExpectPaintMatchesGolden("content_images", Raster(*list, 40, 44));
}

// A 6 x 6 image cut by slices of 2 into nine 2 x 2 parts (red corners, edges striped green and
// white, a blue and yellow middle) drawn as the border image of boxes with a 4 px border, one
// repeat rule, fill, outset or width per box; the last box's source is a gradient, drawn for its
// border image area. Until the image arrives the borders themselves are drawn.
TEST_F(BoxPaintGoldenTest, BorderImagesDrawNinePartsInPlaceOfTheBorders) {
  OneImageFetcher fetcher;
  const ScopedImageFetcher installed(&fetcher);
  const char* const boxes[] = {
      "border-image-repeat:stretch",
      "border-image-repeat:repeat",
      "border-image-repeat:round",
      "border-image-repeat:space",
      "border-image-slice:2 fill;border-image-repeat:round repeat",
      "border-image-outset:3px",
      "border-image-width:1px 2",
      "border-image:linear-gradient(to right,#c00,#00c) 30% fill",
  };
  std::string html =
      "<!doctype html><style>body{margin:0} div{width:22px;height:12px;margin:6px;"
      "border:4px solid #888;background:#eee;border-image:url(b.png) 2}</style>";
  for (const char* box : boxes) html += "<div style='" + std::string(box) + "'></div>";
  ShowPage(html);
  view_->Resize({44, 216});
  frame_->document()->SetLifecycleState(kLifecycleUpdatePending);
  view_->RunFullLifecycle();
  ASSERT_NE(fetcher.content, nullptr);
  base::RefPtr<gfx2d::DisplayList> list = PaintViewDocument(*view_);
  ASSERT_NE(list, nullptr);
  // While the image loads the first box shows its grey border.
  EXPECT_EQ(Raster(*list, 44, 216).GetColor(7, 7), 0xFF888888u);

  gfx2d::Bitmap image;
  ASSERT_TRUE(image.Allocate(gfx2d::ImageInfo::MakeN32Premul(6, 6)));
  for (int32_t y = 0; y < 6; ++y) {
    for (int32_t x = 0; x < 6; ++x) {
      const bool middle_x = x >= 2 && x < 4;
      const bool middle_y = y >= 2 && y < 4;
      uint32_t color = 0xFFFF0000;  // corners
      if (middle_x && middle_y) {
        color = x == 2 ? 0xFF0000FF : 0xFFFFFF00;
      } else if (middle_x) {
        color = x == 2 ? 0xFF00A000 : 0xFFFFFFFF;
      } else if (middle_y) {
        color = y == 2 ? 0xFF00A000 : 0xFFFFFFFF;
      }
      image.GetRow32(y)[x] = color;
    }
  }
  fetcher.content->Arrive(gfx2d::Image::MakeFromBitmap(image));
  fetcher.content->NotifyImageChanged();
  view_->RunFullLifecycle();
  list = PaintViewDocument(*view_);
  ASSERT_NE(list, nullptr);
  const gfx2d::Bitmap painted = Raster(*list, 44, 216);
  // The first box's top-left corner is the image's, in place of the border's grey.
  EXPECT_EQ(painted.GetColor(7, 7), 0xFFFF0000u);
  ExpectPaintMatchesGolden("border_image_nine_parts", painted);
}

// Border images with sizes out of all proportion paint in bounded time and leave the page's
// other boxes drawn: vast outsets and widths fall back to the borders, tiny tiles over a large
// box are drawn up to a bound and stretched past it.
TEST_F(BoxPaintGoldenTest, BorderImagesOfHostileSizesPaintInBoundedTime) {
  const char* const boxes[] = {
      "border-image-outset:1e9px",
      "border-image-width:1e9px",
      "border-image-slice:1e30 fill",
      "border-image-slice:1 fill;border-image-width:0.01px;border-image-repeat:repeat",
      "border-image-slice:1 fill;border-image-width:0.01px;border-image-repeat:space round",
      "border-image-outset:3 1e-30px 0 2;border-image-width:1e300 auto",
  };
  std::string html =
      "<!doctype html><style>body{margin:0} div{width:300px;height:300px;"
      "border:4px solid #888;border-image:linear-gradient(#c00,#00c) 1}</style>";
  for (const char* box : boxes) html += "<div style='" + std::string(box) + "'></div>";
  html += "<p style='margin:0;width:10px;height:10px;background:#0a0'></p>";
  ShowPage(html);
  view_->Resize({320, 2000});
  frame_->document()->SetLifecycleState(kLifecycleUpdatePending);
  view_->RunFullLifecycle();
  base::RefPtr<gfx2d::DisplayList> list = PaintViewDocument(*view_);
  ASSERT_NE(list, nullptr);
  const gfx2d::Bitmap painted = Raster(*list, 320, 2000);
  EXPECT_EQ(painted.GetColor(5, 6 * 308 + 5), 0xFF00AA00u);
}

// The one address the visited-link query of the next test knows.
uint64_t g_seen_link_hash = 0;
bool IsSeenLink(uint64_t hash) { return hash == g_seen_link_hash; }

// A visited link paints the colours of its :visited rules, while everything script can read
// (computed style, selector queries) is what an unvisited link would show.
TEST_F(BoxPaintGoldenTest, VisitedLinksPaintTheirColoursWithoutTellingScripts) {
  g_seen_link_hash = runtime_base::LinkHashForUrl("https://a.example/", "/seen");
  runtime_base::SetVisitedLinkQuery(&IsSeenLink);
  ShowPage(
      "<!doctype html><style>body{margin:0} a{display:block;width:20px;height:10px}"
      "a:link{background-color:rgb(0,0,255)} a:visited{background-color:rgb(255,0,0)}"
      "a:not(:visited){color:rgb(1,2,3)} :visited span{color:rgb(9,9,9)}</style>"
      "<a id=u href=/other></a><a id=v href=/seen><span id=s>x</span></a>");
  view_->Resize({40, 20});
  frame_->document()->SetLifecycleState(kLifecycleUpdatePending);
  view_->RunFullLifecycle();
  base::RefPtr<gfx2d::DisplayList> list = PaintViewDocument(*view_);
  runtime_base::SetVisitedLinkQuery(nullptr);
  ASSERT_NE(list, nullptr);
  gfx2d::Bitmap painted = Raster(*list, 40, 20);
  EXPECT_EQ(painted.GetColor(18, 2), 0xFF0000FFu);   // the unvisited link
  EXPECT_EQ(painted.GetColor(18, 12), 0xFFFF0000u);  // the visited one
  EXPECT_EQ(Run("[u, v].map((a) => getComputedStyle(a).backgroundColor + ' ' +"
                "  getComputedStyle(a).color).join(', ')"),
            "rgb(0, 0, 255) rgb(1, 2, 3), rgb(0, 0, 255) rgb(1, 2, 3)");
  EXPECT_EQ(Run("[document.querySelectorAll(':visited').length, v.matches(':visited'),"
                " v.matches(':link'), document.querySelectorAll(':not(:visited)').length > 2,"
                " getComputedStyle(s).color].join()"),
            "0,false,true,true,rgb(1, 2, 3)");
}

TEST_F(BoxPaintGoldenTest, LinksAreUnderlinedAndDecorationsReachNestedText) {
  ExpectPage("text_decorations",
             std::string(kPaintPage) +
                 "<style>a{color:#0000ee;text-decoration:underline}</style>"
                 "<div style='line-height:16px'><a href='x'>a link</a> plain</div>"
                 "<div style='line-height:16px;text-decoration:overline;"
                 "text-decoration-color:#c00'>over <span style='text-decoration:line-through;"
                 "color:#080'>struck out</span></div>",
             180, 40);
}

TEST_F(BoxPaintGoldenTest, PositionedBoxesPaintAfterInFlowContentByZIndex) {
  // The first box comes first in the tree but paints over the second (z-index 2); the third,
  // with a negative z-index, paints under the in-flow box it overlaps; an in-flow box's text
  // stays under a positioned box.
  ExpectPage("positioned_z_order",
             std::string(kPaintPage) +
                 "<div style='position:relative;z-index:2;height:20px;width:60px;"
                 "background:#c03030;margin-bottom:-10px'></div>"
                 "<div style='height:20px;width:80px;background:#3030c0;margin-bottom:-10px'>"
                 "text</div>"
                 "<div style='position:relative;z-index:-1;height:20px;width:100px;"
                 "background:#30a030'></div>"
                 "<div style='position:relative;height:12px;width:30px;margin-top:-30px;"
                 "background:#e0c020'></div>",
             120, 60);
}

TEST_F(BoxPaintGoldenTest, AModalDialogPaintsOverEveryBoxCentredInTheView) {
  // A red box with a large z-index covers the top left of the page; the dialog stands inside a
  // small blue box that clips its overflow and paints under the page (z-index -1). Shown
  // modally, the dialog leaves both: it is centred in the view, drawn whole (its border and
  // padding from the default style sheet), over the red box.
  ShowPage(std::string(kPaintPage) +
           "<div style='position:absolute; z-index:50; left:0; top:0; width:100px; height:60px;"
           " background:#c03030'>text</div>"
           "<div style='position:relative; z-index:-1; overflow:hidden; width:20px; height:20px;"
           " background:#3030c0'><dialog id=d style='background:#f0e0a0; color:#205020'>"
           "modal<br>box</dialog></div>");
  EXPECT_EQ(Run("d.showModal(); d.matches(':modal')"), "true");
  ExpectShownPage("modal_dialog_over_every_box", 160, 100);
}

TEST_F(BoxPaintGoldenTest, FloatsAbsoluteBoxesAndClippedChildren) {
  // Text wraps beside a left float and goes on under it; an absolute box sits at its offsets
  // from its relatively positioned container; a child taller and wider than its overflow:hidden
  // parent shows only inside the parent's padding box.
  ExpectPage("float_absolute_clip",
             std::string(kPaintPage) +
                 "<div style='position:relative;width:110px;background:#eee'>"
                 "<div style='float:left;width:30px;height:25px;margin-right:5px;"
                 "background:#3070c0'></div>aa bb cc dd ee ff gg hh"
                 "<div style='position:absolute;left:70px;top:35px;width:20px;height:12px;"
                 "background:#c04040'></div></div>"
                 "<div style='overflow:hidden;width:40px;height:20px;margin-top:6px;"
                 "border:3px solid #444'><div style='width:80px;height:50px;margin-left:10px;"
                 "background:#40a040'>xxxxxx</div></div>",
             130, 80);
}

TEST_F(BoxPaintGoldenTest, TextFlowsAroundTheCircleOfAShapedFloat) {
  // The lines beside a left float start where its circle, grown by 2px, reaches over each
  // line: further in at the top and bottom, over the box's corners; beside the right float's
  // triangle they grow shorter as they go down. The lines' text paints over the floats.
  ExpectPage("float_shape_circle",
             std::string(kPaintPage) +
                 "<div style='width:150px;background:#eee'>"
                 "<div style='float:left;width:50px;height:50px;background:#3070c0;"
                 "shape-outside:circle(50%);shape-margin:2px'></div>"
                 "<div style='float:right;width:40px;height:40px;background:#e0c020;"
                 "shape-outside:polygon(100% 0, 100% 100%, 0 100%)'></div>"
                 "a b c d e f g h i j k l m n o p q r s t u v w x y z a b c d e f</div>",
             170, 80);
}

TEST_F(BoxPaintGoldenTest, AnAbsoluteBoxsClipRectangleClipsItAndWhatItHolds) {
  // The first box shows only the band its clip leaves (10 to 40 down, 0 to 50 across), its text
  // and its positioned child cut with it; the second clips only its left and bottom; the
  // relatively positioned third ignores its clip.
  ExpectPage("css_clip_rectangle",
             std::string(kPaintPage) +
                 "<div style='position:absolute;left:4px;top:4px;width:60px;height:50px;"
                 "background:#3070c0;border:2px solid #202020;clip:rect(10px, 50px, 40px, 0)'>"
                 "xxxxxxxx<div style='position:absolute;left:40px;top:20px;width:30px;"
                 "height:30px;background:#c04040'></div></div>"
                 "<div style='position:absolute;left:80px;top:4px;width:40px;height:40px;"
                 "background:#40a040;clip:rect(auto auto 30px 10px)'></div>"
                 "<div style='position:relative;left:130px;top:0;width:30px;height:30px;"
                 "background:#e0c020;clip:rect(5px, 10px, 10px, 5px)'></div>",
             170, 70);
}

TEST_F(BoxPaintGoldenTest, InlineBoxesOutlinesAndHiddenBoxes) {
  // (The test font's glyphs fill their boxes, so only what lies outside them shows.) An inline
  // box shows its background, padding and border around its text on each line it
  // spans (the start border on its first line, the end one on its last); a hidden box draws
  // nothing of its own while its visible child does; outlines go outside the border box.
  ExpectPage("inline_boxes_outlines_hidden",
             std::string(kPaintPage) +
                 "<div style='width:90px;line-height:20px'>a <span style='background:#fc0;"
                 "padding:3px 2px;border:2px solid #840'>spans two lines</span> b</div>"
                 "<div style='visibility:hidden;background:#f00;height:30px;border:2px solid'>"
                 "hidden <span style='visibility:visible;background:#0c0;padding:2px'>shown</span>"
                 "</div>"
                 "<div style='margin:8px;height:10px;width:40px;background:#ccc;"
                 "outline:3px dashed #06c;outline-offset:2px'></div>",
             120, 120);
}

TEST_F(BoxPaintGoldenTest, InlineBoxEdgesTakeRoomOnTheLine) {
  // A link's padding and left border take room on its line, so the words after it move right
  // and its background and border paint beside its neighbours, not over them; a negative margin
  // pulls the text after it back; a box broken across lines has its start border and padding on
  // its first piece and its end ones on its last; from right to left the start edge is the
  // right one.
  ExpectPage("inline_box_edges",
             std::string(kPaintPage) +
                 "<p style='margin:0 0 4px'>ab <a style='padding:0 20px;border-left:3px solid "
                 "#840;background:#fc0'>link</a> cd</p>"
                 "<p style='margin:0 0 4px'>ab <span style='margin-left:-8px;"
                 "background:#9cf'>xy</span> cd</p>"
                 "<div style='width:70px;margin-bottom:4px'>a <span style='background:#fc0;"
                 "border:solid #840;border-width:0 4px 0 2px;padding:0 6px 0 3px'>bb cc</span>"
                 " d</div>"
                 "<div dir=rtl style='width:130px'><span style='unicode-bidi:bidi-override'>ab "
                 "<span style='background:#fc0;border-right:3px solid #840;padding:0 12px 0 "
                 "4px'>link</span> cd</span></div>",
             200, 100);
}

TEST_F(BoxPaintGoldenTest, InlineBoxesPaintEachPartTheLinesGiveThem) {
  // An empty span whose padding and borders make its line paints them there, before the block
  // below; a span with a larger font than its text paints as tall as its own font; a span whose
  // text bidi reordering splits around a right-to-left neighbour paints two parts, its left
  // border on the left one and its right border on the right one, and nothing between them.
  ExpectPage("inline_box_parts",
             std::string(kPaintPage) +
                 "<div><span style='padding:0 10px;border:2px solid #840;background:#fc0'>"
                 "</span></div>"
                 "<div style='height:6px;background:#ccc;margin-bottom:4px'></div>"
                 "<div style='line-height:normal;margin-bottom:4px'><span style='font-size:30px;"
                 "background:#9cf'><span style='font-size:10px'>x</span></span> y</div>"
                 "<div><span style='background:#fc0;border:solid #840;border-width:0 3px;"
                 "padding:0 4px'>ab <span style='unicode-bidi:bidi-override;direction:rtl'>cd"
                 "</span></span> <span style='unicode-bidi:bidi-override;direction:rtl'>ef"
                 "</span></div>",
             120, 80);
}

TEST_F(BoxPaintGoldenTest, RelativelyPositionedInlineBoxesPaintMoved) {
  // Two inline boxes with the same background and border: the relatively positioned one paints
  // its text and decorations moved by its offset, over the block below, while the words after it
  // and the block below stay where the flow put them. In the second block an inline block inside
  // a relatively positioned box moves with the box's text.
  ExpectPage("relative_inline_boxes",
             std::string(kPaintPage) +
                 "<div style='width:120px;background:#eee'>aa <span style='background:#fc0;"
                 "border:2px solid #840'>bb</span> <span style='position:relative;top:8px;"
                 "left:6px;background:#fc0;border:2px solid #840'>cc</span> dd</div>"
                 "<div style='height:10px;width:60px;background:#ccc'></div>"
                 "<div style='width:120px;margin-top:10px'>ee <span style='position:relative;"
                 "left:-4px;top:-3px;color:#c04040'>ff <span style='display:inline-block;"
                 "width:12px;height:8px;background:#3070c0'></span></span> gg</div>",
             130, 60);
}

TEST_F(BoxPaintGoldenTest, AnInlineBlockSitsOnTheLineBetweenTwoWords) {
  // The box's last line sits on the line's baseline; a box without lines sits on it with its
  // bottom margin edge; a button between words shows its box and text, as wide as its text.
  ExpectPage("inline_block_between_words",
             std::string(kPaintPage) +
                 "<div>before <span id=b style='display:inline-block;width:40px;padding:2px;"
                 "border:2px solid #840;background:#fc0'>in</span> after</div>"
                 "<div>go <span style='display:inline-block;width:12px;height:24px;"
                 "margin:0 3px;background:#09c'></span> up</div>"
                 "<div>press <button id=k>ok</button> now</div>",
             200, 80);
  Element* span = frame_->document()->GetElementById(InternedString("b"));
  ASSERT_NE(span, nullptr);
  auto* box = static_cast<BoxLayoutNode*>(span->GetLayoutBox());
  ASSERT_NE(box, nullptr);
  // After "before " (seven 10 px squares); the line is as tall as the box, whose text's
  // baseline (8 px below its top in the test font, plus border and padding) is the line's.
  EXPECT_EQ(box->FrameRect().x().Round(), 70);
  EXPECT_EQ(box->FrameRect().y().Round(), 0);
  EXPECT_EQ(box->FrameRect().width().Round(), 48);
  EXPECT_EQ(box->FrameRect().height().Round(), 18);
  // The button shrinks to its text: "ok", its padding and its borders.
  Element* button = frame_->document()->GetElementById(InternedString("k"));
  ASSERT_NE(button, nullptr);
  ASSERT_NE(button->GetLayoutBox(), nullptr);
  EXPECT_EQ(static_cast<BoxLayoutNode*>(button->GetLayoutBox())->FrameRect().width().Round(),
            20 + 12 + 4);
}

TEST_F(BoxPaintGoldenTest, GradientBackgroundsFillTheirBoxes) {
  // Each gradient is made for the padding box and repeats under the borders (the gaps of the
  // dashed border show the next tiles); the first layer lies over the second; the colour lies
  // under both.
  ExpectPage("gradient_backgrounds",
             std::string(kPaintPage) +
                 "<style>div{height:30px;width:100px;margin:4px}</style>"
                 "<div style='background-image:linear-gradient(to right, #f00, #00f)'></div>"
                 "<div style='background-image:linear-gradient(45deg, #ff0 25%, #0a0 75%);"
                 "border:4px dashed #000'></div>"
                 "<div style='background-image:radial-gradient(circle, #fff, #c0c 60%, #000)'>"
                 "</div>"
                 "<div style='background-image:conic-gradient(#f00, #ff0, #0f0, #0ff, #00f, "
                 "#f0f, #f00)'></div>"
                 "<div style='background:linear-gradient(to bottom, transparent, #080), "
                 "linear-gradient(to right, #fff, #000) #f80'></div>",
             120, 180);
}

TEST_F(BoxPaintGoldenTest, LayersArePlacedInTheirOriginBoxAndDrawnWithinTheirClipBox) {
  // Boxes of 40 x 20 with a 6 px translucent border and 6 px padding: the colour and a 10 px
  // no-repeat tile at 0 0 follow background-clip and background-origin; gradients tile by
  // their size and repeat, one a quarter of the area repeated, one 50% wide along x only.
  ExpectPage(
      "background_origin_and_clip",
      std::string(kPaintPage) +
          "<style>div{width:40px;height:20px;margin:4px;padding:6px;display:inline-block;"
          "border:6px solid rgba(0,0,0,.25);vertical-align:top}"
          ".t{background:#fc0 linear-gradient(#00f,#00f) no-repeat;background-size:10px 10px}"
          "</style>"
          "<div class=t></div>"
          "<div class=t style='background-origin:border-box'></div>"
          "<div class=t style='background-origin:content-box;background-clip:padding-box'></div>"
          "<div class=t style='background-clip:content-box'></div>"
          "<div style='background:linear-gradient(to right,#f00,#0f0) 0 0/50% 50%'></div>"
          "<div style='background:radial-gradient(#fff,#000) repeat-x 0 50%/50% 10px #08f'>"
          "</div>",
      320, 110);
}

TEST_F(BoxPaintGoldenTest, GradientLayersArePlacedSizedAndRepeatedAsTheirListsSay) {
  // Boxes of 40 x 24 with a 2 px border and 2 px padding over a grey colour. Top row: a 10 x 6
  // gradient tile not repeated, 4 px from the right and bottom edges; the same tile repeated
  // along x on the vertical middle; a gradient sized to contain (the whole padding box, as a
  // gradient has no size of its own) under a 10 px tile placed at the centre.
  // Bottom row: two tiles with one repeat value and one size, both not repeated, each at its own
  // position; three tiles with two positions (the third, blue and the largest, takes the
  // first's again and shows around it); one layer whose clip list is longer than its images: the
  // colour is clipped to the first (the content box), not to the later border box.
  ExpectPage(
      "gradient_layer_lists",
      std::string(kPaintPage) +
          "<style>div{width:40px;height:24px;margin:2px;padding:2px;display:inline-block;"
          "border:2px solid #555;vertical-align:top;background-color:#ccc}"
          "</style>"
          "<div style='background-image:linear-gradient(to right,#f00,#00f);"
          "background-repeat:no-repeat;background-size:10px 6px;"
          "background-position:right 4px bottom 4px'></div>"
          "<div style='background-image:linear-gradient(to right,#f00,#00f);"
          "background-repeat:repeat-x;background-size:10px 6px;background-position:0 50%'></div>"
          "<div style='background-image:linear-gradient(#ff0,#ff0),"
          "linear-gradient(to bottom,#0a0,#00f);background-size:10px 10px,contain;"
          "background-repeat:no-repeat;background-position:center'></div>"
          "<br>"
          "<div style='background-image:linear-gradient(#f00,#f00),linear-gradient(#00f,#00f);"
          "background-repeat:no-repeat;background-size:8px 8px;"
          "background-position:0 0,100% 100%'></div>"
          "<div style='background-image:linear-gradient(#f00,#f00),linear-gradient(#0a0,#0a0),"
          "linear-gradient(#00f,#00f);background-repeat:no-repeat;"
          "background-size:6px 6px,6px 6px,10px 10px;background-position:0 0,12px 4px'></div>"
          "<div style='background:#08f linear-gradient(#fff,#fff) no-repeat center/6px 6px;"
          "background-clip:content-box,border-box'></div>",
      180, 96);
}

TEST_F(BoxPaintGoldenTest, LayersBlendAndMaskLayersCompositeByTheirOperators) {
  // Top row: a red-to-blue gradient over a yellow-to-cyan one, blended normally, multiplied,
  // screened and differenced; each box stands on a grey stripe of its parent that takes no part
  // in the blend. Middle row: two black 20 px squares as mask layers, overlapping by 10 px,
  // composited source-over (the default), xor, source-in and destination-out, so the green box
  // shows where the mask covers it.
  const char* const blends[] = {"normal", "multiply", "screen", "difference"};
  const char* const composites[] = {"source-over", "xor", "source-in", "destination-out"};
  std::string html = std::string(kPaintPage) +
                     "<style>div{width:30px;height:30px;margin:4px;display:inline-block}"
                     ".s{width:auto;height:auto;margin:0;display:block;"
                     "background:linear-gradient(#fff 30%,#888 30%,#888 70%,#fff 70%)}"
                     ".b{background:linear-gradient(to right,#f00,#00f),"
                     "linear-gradient(#ff0,#0ff)}"
                     ".m{background:#0a0;-webkit-mask-image:linear-gradient(#000,#000),"
                     "linear-gradient(#000,#000);-webkit-mask-repeat:no-repeat;"
                     "-webkit-mask-size:20px 20px;-webkit-mask-position:0 0,10px 10px}</style>"
                     "<div class=s>";
  for (const char* blend : blends) {
    html += std::string("<div class=b style='background-blend-mode:") + blend + "'></div>";
  }
  html += "</div><div class=s style='background:none'>";
  for (const char* composite : composites) {
    html += std::string("<div class=m style='-webkit-mask-composite:") + composite + "'></div>";
  }
  html += "</div>";
  // Last row: a white-to-black gradient masking by its alpha (all of the box shows), then by its
  // luminance (the box fades out to the right), then a translucent white masking by its
  // luminance times its alpha.
  html +=
      "<div style='background:#0a0;-webkit-mask-image:linear-gradient(to right,#fff,#000)'></div>"
      "<div style='background:#0a0;-webkit-mask-image:linear-gradient(to right,#fff,#000);"
      "mask-source-type:luminance'></div>"
      "<div style='background:#0a0;-webkit-mask-image:linear-gradient(rgba(255,255,255,.5),"
      "rgba(255,255,255,.5));mask-source-type:luminance'></div>";
  ExpectPage("layer_blend_and_mask_composite", html, 200, 140);
}

TEST_F(BoxPaintGoldenTest, TheCanvasBlendsThePagesLayersWithItsColour) {
  // The root's 20 px red-to-blue tiles multiplied with its yellow: red to black across each.
  ExpectPage("canvas_background_blended",
             "<!doctype html><style>html{background:#ff0 linear-gradient(to right,#f00,#00f) "
             "0 0/20px 20px;background-blend-mode:multiply}</style>",
             40, 40);
}

TEST_F(BoxPaintGoldenTest, BackgroundsClippedToTheTextShowThroughItsGlyphsAlone) {
  // (The test font's glyphs are full squares.) The first box's gradient shows through its own
  // text, through a nested inline box's (under its translucent colour) and through a child
  // block's (within the padding box of a child that clips its overflow: its second line shows
  // nothing), but neither through hidden text nor through a positioned child's, which paints on
  // its own in its own colour. In the second box a colour clipped to the text lies under a layer
  // drawn over the border box. On the last line an inline box's gradient shows through its own
  // text alone.
  ExpectPage(
      "background_clip_text",
      std::string(kPaintPage) +
          "<style>.t{width:110px;margin:4px;line-height:12px;color:transparent;"
          "background:linear-gradient(to right,#f00,#00f);background-clip:text}</style>"
          "<div class=t style='height:64px'>ab <span style='color:rgba(0,0,0,.3)'>cd</span> "
          "<span style='visibility:hidden'>hid</span> ef<div>child</div>"
          "<div style='overflow:hidden;height:12px'>shown<br>cut</div>"
          "<div style='position:absolute;left:80px;top:18px;color:#080'>pos</div></div>"
          "<div class=t style='background:linear-gradient(#ff0,#ff0) no-repeat 0 0/30px 4px,#0a0;"
          "background-clip:border-box,text'>on green</div>"
          "<div style='margin:4px;line-height:12px'>a <span style='padding:0 6px;"
          "background:linear-gradient(to right,#f00,#00f);-webkit-background-clip:text;"
          "color:transparent'>line</span> b</div>",
      130, 110);
}

// Stripes 10 px high in four colours, repeated every 40 px: in boxes of the page (which scrolls)
// and in boxes that clip and scroll their contents, each with one attachment.
TEST_F(BoxPaintGoldenTest, FixedBackgroundsStayInTheViewAndLocalOnesMoveWithTheContents) {
  ShowPage(
      "<!doctype html><style>body{margin:0;height:400px} div{position:absolute;top:5px;"
      "width:30px} .b{background:linear-gradient(#f00 10px,#00f 10px,#00f 20px,#0a0 20px,"
      "#0a0 30px,#fc0 30px) 0 0/100% 40px} .s{height:60px;overflow:hidden}"
      " .s div{position:static;height:200px}</style>"
      // In the page: fixed to the view, and scrolling with the page.
      "<div class=b style='left:5px;height:300px;background-attachment:fixed'></div>"
      "<div class=b style='left:40px;height:300px'></div>"
      // Boxes that scroll: local (with the contents), scroll (with the box), fixed (with the
      // view, whatever scrolls).
      "<div class='b s' id=l style='left:75px;background-attachment:local'><div></div></div>"
      "<div class='b s' style='left:110px'><div></div></div>"
      "<div class='b s' style='left:145px;background-attachment:fixed'><div></div></div>");
  view_->Resize({180, 100});
  frame_->document()->SetLifecycleState(kLifecycleUpdatePending);
  view_->RunFullLifecycle();
  base::RefPtr<gfx2d::DisplayList> list = PaintViewDocument(*view_);
  ASSERT_NE(list, nullptr);
  ExpectPaintMatchesGolden("background_attachment_unscrolled", Raster(*list, 180, 100));
  // The page scrolls by 30, each box's contents by 15.
  EXPECT_EQ(Run("scrollTo(0, 30); const boxes = document.querySelectorAll('.s');"
                "for (let i = 0; i < boxes.length; ++i) boxes[i].scrollTop = 15;"
                "scrollY + ' ' + document.getElementById('l').scrollTop"),
            "30 15");
  view_->RunFullLifecycle();
  list = PaintViewDocument(*view_);
  ASSERT_NE(list, nullptr);
  ExpectPaintMatchesGolden("background_attachment_scrolled", Raster(*list, 180, 100));
}

// The page's background goes to the canvas, its layers placed against the root element's box:
// scrolling moves them with the page, unless they are fixed.
TEST_F(BoxPaintGoldenTest, ThePageBackgroundCoversTheCanvasAndAFixedOneStaysInTheView) {
  for (const char* attachment : {"scroll", "fixed"}) {
    SCOPED_TRACE(attachment);
    ShowPage(std::string("<!doctype html><style>body{margin:6px;height:200px;background:"
                         "linear-gradient(#f00 5px,#00f 5px) 3px 0/10px 10px ") +
             attachment + ",#ccc} div{height:20px;width:20px;background:#0a0}</style><div></div>");
    view_->Resize({40, 40});
    frame_->document()->SetLifecycleState(kLifecycleUpdatePending);
    view_->RunFullLifecycle();
    EXPECT_EQ(Run("scrollTo(0, 3); scrollY"), "3");
    view_->RunFullLifecycle();
    base::RefPtr<gfx2d::DisplayList> list = PaintViewDocument(*view_);
    ASSERT_NE(list, nullptr);
    ExpectPaintMatchesGolden(std::string("canvas_background_") + attachment, Raster(*list, 40, 40));
  }
}

// The root's layers are placed against the root element's content box as its origin says, but
// its clip does not narrow the canvas: the colour and the tiles cover all of it, and the root's
// border draws over them.
TEST_F(BoxPaintGoldenTest, TheRootsBackgroundClipLeavesTheCanvasWhole) {
  ExpectPage("canvas_background_root_clip",
             "<!doctype html><style>html{padding:6px;border:4px solid rgba(0,0,0,.5);"
             "background:#cce linear-gradient(#f00 50%,transparent 50%) 0 0/6px 6px;"
             "background-origin:content-box;background-clip:content-box}"
             "body{margin:0;height:8px}</style>",
             40, 40);
}

// Spans with a 3 px translucent border and 4 px padding broken across two lines paint as one box
// sliced at the break (the test font's glyphs fill their boxes): a colour clipped to the content
// box lies behind the text alone, one clipped to the padding box reaches the padding but not
// the borders, on both pieces; a gradient made for the whole span runs on from the first piece
// into the second, from left to right and, for a right-to-left span, from right to left; a
// border image is drawn around the whole span and cut at the break (its left edge on the first
// piece, its right edge on the second).
TEST_F(BoxPaintGoldenTest, InlineBoxesBrokenAcrossLinesPaintAsOneBoxSlicedAtTheBreaks) {
  ExpectPage(
      "inline_box_slices",
      std::string(kPaintPage) +
          "<style>div{width:70px;margin:4px;line-height:26px} span{padding:4px;"
          "border:3px solid rgba(0,0,0,.3)}</style>"
          "<div>a <span style='background:#fc0;background-clip:content-box'>bb cc dd</span></div>"
          "<div>a <span style='background:#fc0;background-clip:padding-box'>bb cc dd</span></div>"
          "<div>a <span style='background:linear-gradient(to right,#f00,#00f);color:#fff'>bb cc "
          "dd</span></div>"
          "<div dir=rtl>a <span style='background:linear-gradient(to right,#f00,#00f);"
          "color:#fff'>bb cc dd</span></div>"
          "<div>a <span style='border-image:linear-gradient(to right,#0a0,#00f) 3'>bb cc dd"
          "</span></div>",
      90, 290);
}

// With cloned decorations each piece of a broken inline box is a box of its own: its own
// padding on both sides, all four borders, its background (a gradient runs across each piece)
// and its border image drawn around it.
TEST_F(BoxPaintGoldenTest, InlineBoxesThatCloneTheirDecorationsPaintEachPieceWhole) {
  ExpectPage(
      "inline_box_clones",
      std::string(kPaintPage) +
          "<style>div{width:70px;margin:4px;line-height:26px} span{padding:4px;"
          "border:3px solid rgba(0,0,0,.3);box-decoration-break:clone}</style>"
          "<div>a <span style='background:#fc0;background-clip:content-box'>bb cc dd</span></div>"
          "<div>a <span style='background:#fc0;border-radius:6px'>bb cc dd</span></div>"
          "<div>a <span style='background:linear-gradient(to right,#f00,#00f);color:#fff'>bb cc "
          "dd</span></div>"
          "<div dir=rtl>a <span style='background:linear-gradient(to right,#f00,#00f);"
          "color:#fff'>bb cc dd</span></div>"
          "<div>a <span style='border-image:linear-gradient(to right,#0a0,#00f) 3'>bb cc dd"
          "</span></div>",
      90, 290);
}

// A span with a mask shows what it paints on the lines (its background, its text and a nested
// box's) only where the mask covers it; the text around it is whole. A sliced span's mask runs
// through its pieces as its background does; a cloned span's covers each piece anew.
TEST_F(BoxPaintGoldenTest, InlineBoxesWithMasksShowTheirLinesOnlyWhereTheMaskCovers) {
  ExpectPage("inline_box_masks",
             std::string(kPaintPage) +
                 "<style>div{width:70px;margin:4px;line-height:16px} span{padding:2px 4px} "
                 "span.m{background:#fc0;"
                 "-webkit-mask-image:linear-gradient(to right,#000,transparent)}"
                 "span.h{-webkit-mask-image:linear-gradient(#000 50%,transparent 50%);"
                 "background:#3060c0}</style>"
                 "<div>a <span class=m>bbb <b style='background:#c03030'>cc</b></span> d</div>"
                 "<div>a <span class=h>bbb ccc</span> d</div>"
                 "<div>a <span class=m>bb cc dd</span></div>"
                 "<div>a <span class=m style='box-decoration-break:clone'>bb cc dd</span></div>",
             90, 150);
}

// The mask layers take their own sizes, positions, repeats, origins and clips; a mask layer's
// origin starts at the border box (a background layer's at the padding box).
TEST_F(BoxPaintGoldenTest, MaskLayerPropertiesApplyToTheMaskLayers) {
  ShowPage(
      "<!doctype html><div id=m style='-webkit-mask-image:linear-gradient(#000,#000),"
      "linear-gradient(#000,#000);-webkit-mask-size:10px 4px,contain;"
      "-webkit-mask-position:2px 3px,right;-webkit-mask-repeat:no-repeat,round space;"
      "-webkit-mask-origin:content-box,padding-box;-webkit-mask-clip:padding-box,border-box'>"
      "</div>"
      "<div id=i style='-webkit-mask-image:linear-gradient(#000,#000)'></div>");
  const struct {
    const char* element;
    const char* property;
    const char* expected;
  } cases[] = {
      {"m", "webkitMaskSize", "10px 4px, contain"},
      {"m", "webkitMaskPositionX", "2px, 100%"},
      {"m", "webkitMaskPositionY", "3px, 50%"},
      {"m", "webkitMaskRepeat", "no-repeat, round space"},
      {"m", "webkitMaskOrigin", "content-box, padding-box"},
      {"m", "webkitMaskClip", "padding-box, border-box"},
      {"m", "backgroundOrigin", "padding-box"},
      {"m", "backgroundSize", "auto"},
      {"i", "webkitMaskOrigin", "border-box"},
      {"i", "webkitMaskClip", "border-box"},
      {"i", "webkitMaskSize", "auto"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.element) + " " + c.property);
    EXPECT_EQ(Run(std::string("getComputedStyle(document.getElementById('") + c.element + "'))." +
                  c.property),
              c.expected);
  }
}

// A masked box's background, border, text and children (a positioned one among them) show only
// where its mask covers them, scaled by the mask's alpha; the boxes around it are not masked.
// Mask layers are sized, placed, repeated and clipped as background layers are; a mask box
// image is cut into nine parts around the border box, its middle filled.
TEST_F(BoxPaintGoldenTest, MasksShowWhatABoxPaintsOnlyWhereTheirImagesCoverIt) {
  ExpectPage(
      "mask_layers_and_box_images",
      std::string(kPaintPage) +
          "<style>body{background:#ddd} .m{width:60px;height:20px;margin:4px;padding:3px;"
          "background:#fc0;border:3px solid #00f;color:#080;position:relative}"
          " .c{position:absolute;left:40px;top:2px;width:20px;height:10px;background:#f00}"
          "</style>"
          "<div class=m style='-webkit-mask-image:linear-gradient(to right,#000,transparent)'>"
          "text<div class=c></div></div>"
          "<div class=m style='-webkit-mask:radial-gradient(#000 50%,transparent 51%) repeat-x "
          "0 50%/10px 10px'>text</div>"
          "<div class=m style='-webkit-mask-image:linear-gradient(#000,#000);"
          "-webkit-mask-clip:content-box'>text</div>"
          "<div class=m style='-webkit-mask-image:linear-gradient(#000,#000);"
          "-webkit-mask-size:20px 10px;-webkit-mask-repeat:no-repeat;"
          "-webkit-mask-origin:content-box;-webkit-mask-position:100% 0'>text</div>"
          "<div class=m style='-webkit-mask-box-image:linear-gradient(#000,rgba(0,0,0,.25)) 8'>"
          "text</div>"
          "<div class=m style='position:static'>plain</div>",
      90, 250);
}

// A mask named by URL hides its box while the image loads, then shows the box where the image's
// pixels are opaque (half where they are half transparent).
TEST_F(BoxPaintGoldenTest, AMaskImageNamedByUrlShowsItsBoxOnceItArrives) {
  OneImageFetcher fetcher;
  const ScopedImageFetcher installed(&fetcher);
  ShowPage(
      "<!doctype html><style>body{margin:0;background:#fff} div{width:8px;height:4px;"
      "background:#00f;-webkit-mask-image:url(mask.png)}</style><div></div>");
  view_->Resize({10, 6});
  frame_->document()->SetLifecycleState(kLifecycleUpdatePending);
  view_->RunFullLifecycle();
  ASSERT_EQ(fetcher.requests, std::vector<std::string>{"https://a.example/mask.png"});
  ASSERT_NE(fetcher.content, nullptr);
  base::RefPtr<gfx2d::DisplayList> list = PaintViewDocument(*view_);
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(Raster(*list, 10, 6).GetColor(1, 1), 0xFFFFFFFFu);

  // A 2 x 1 tile: opaque, then half transparent (premultiplied).
  gfx2d::Bitmap tile;
  ASSERT_TRUE(tile.Allocate(gfx2d::ImageInfo::MakeN32Premul(2, 1)));
  tile.GetRow32(0)[0] = 0xFF000000;
  tile.GetRow32(0)[1] = 0x80000000;
  frame_->document()->SetLifecycleState(kLifecyclePaintClean);
  fetcher.content->Arrive(gfx2d::Image::MakeFromBitmap(tile));
  fetcher.content->NotifyImageChanged();
  EXPECT_EQ(frame_->document()->lifecycle_state(), kLifecycleUpdatePending);
  view_->RunFullLifecycle();
  list = PaintViewDocument(*view_);
  ASSERT_NE(list, nullptr);
  const gfx2d::Bitmap painted = Raster(*list, 10, 6);
  EXPECT_EQ(painted.GetColor(0, 0), 0xFF0000FFu);
  EXPECT_EQ(painted.GetColor(6, 3), 0xFF0000FFu);
  const uint32_t half = painted.GetColor(1, 0);
  EXPECT_NEAR(static_cast<int>(half & 0xFF), 255, 1);
  EXPECT_NEAR(static_cast<int>((half >> 16) & 0xFF), 127, 2);
  EXPECT_EQ(painted.GetColor(9, 5), 0xFFFFFFFFu);
}

// A fetcher with one content per URL.
class ImagesByUrlFetcher final : public StyleImageFetcher {
 public:
  StyleImageContent* FetchImage(Document&, const StyleImageRequest& request) override {
    ArrivingContent*& content = contents[request.url];
    if (content == nullptr) content = MakeGarbageCollected<ArrivingContent>();
    return content;
  }
  std::map<std::string, ArrivingContent*> contents;
};

// An image of one colour.
base::RefPtr<gfx2d::Image> SolidImage(uint32_t argb, int32_t width, int32_t height) {
  gfx2d::Bitmap bitmap;
  EXPECT_TRUE(bitmap.Allocate(gfx2d::ImageInfo::MakeN32Premul(width, height)));
  for (int32_t y = 0; y < height; ++y) {
    for (int32_t x = 0; x < width; ++x) bitmap.GetRow32(y)[x] = argb;
  }
  return gfx2d::Image::MakeFromBitmap(bitmap);
}

// Cross-fades of two fetched images draw as layers and as border images once both images are
// there: a quarter of the way from red to blue, at the size between theirs (4 x 4 and 8 x 8 at
// the half way give 6 x 6 tiles).
TEST_F(BoxPaintGoldenTest, CrossFadesOfTwoImagesDrawAsLayersAndBorderImages) {
  ImagesByUrlFetcher fetcher;
  const ScopedImageFetcher installed(&fetcher);
  ShowPage(
      "<!doctype html><style>body{margin:0;background:#fff} div{width:12px;height:12px;"
      "margin:2px}</style>"
      "<div id=a style='background:-webkit-cross-fade(url(r.png),url(b.png),25%) no-repeat'>"
      "</div>"
      "<div style='background-image:-webkit-cross-fade(url(r.png),url(b8.png),50%);"
      "background-repeat:no-repeat'></div>"
      "<div style='border:3px solid #000;border-image:-webkit-cross-fade(url(r.png),"
      "url(b.png),75%) 1 fill;width:6px;height:6px'></div>");
  view_->Resize({16, 52});
  frame_->document()->SetLifecycleState(kLifecycleUpdatePending);
  view_->RunFullLifecycle();
  ASSERT_EQ(fetcher.contents.size(), 3u);
  // While the images load nothing of the fades shows; the third box draws its border.
  base::RefPtr<gfx2d::DisplayList> list = PaintViewDocument(*view_);
  ASSERT_NE(list, nullptr);
  gfx2d::Bitmap painted = Raster(*list, 16, 52);
  EXPECT_EQ(painted.GetColor(4, 4), 0xFFFFFFFFu);
  EXPECT_EQ(painted.GetColor(3, 33), 0xFF000000u);

  fetcher.contents["https://a.example/r.png"]->Arrive(SolidImage(0xFFFF0000, 4, 4));
  fetcher.contents["https://a.example/b.png"]->Arrive(SolidImage(0xFF0000FF, 4, 4));
  fetcher.contents["https://a.example/b8.png"]->Arrive(SolidImage(0xFF0000FF, 8, 8));
  for (auto& [url, content] : fetcher.contents) content->NotifyImageChanged();
  view_->RunFullLifecycle();
  list = PaintViewDocument(*view_);
  ASSERT_NE(list, nullptr);
  painted = Raster(*list, 16, 52);
  ExpectPaintMatchesGolden("cross_fade_images", painted);
  const struct {
    const char* what;
    int32_t x, y;
    uint32_t red, blue;
  } cases[] = {
      {"a quarter of the way, in the tile", 3, 3, 191, 64},
      {"outside the 4 x 4 tile", 8, 8, 255, 255},
      {"half way, in the 6 x 6 tile", 7, 21, 128, 128},
      {"three quarters, in the filled middle", 7, 35, 64, 191},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const uint32_t color = painted.GetColor(c.x, c.y);
    EXPECT_NEAR(static_cast<int>((color >> 16) & 0xFF), static_cast<int>(c.red), 2);
    EXPECT_NEAR(static_cast<int>(color & 0xFF), static_cast<int>(c.blue), 2);
  }
}

// A painter of this test: the image it paints for a size is a frame one pixel wide in one
// colour around a middle of another, so its tiles show where they lie; it keeps the sizes asked.
class FramePainter final : public StylePainter {
 public:
  base::RefPtr<gfx2d::Image> Paint(const GeneratedImageClient&, gfx2d::ISize size, int32_t,
                                   const std::vector<TypedStyleValue*>*) override {
    sizes.push_back(std::to_string(size.width) + "x" + std::to_string(size.height));
    gfx2d::Bitmap bitmap;
    if (!bitmap.Allocate(gfx2d::ImageInfo::MakeN32Premul(size.width, size.height))) return nullptr;
    for (int32_t y = 0; y < size.height; ++y) {
      for (int32_t x = 0; x < size.width; ++x) {
        const bool edge = x == 0 || y == 0 || x == size.width - 1 || y == size.height - 1;
        bitmap.GetRow32(y)[x] = edge ? 0xFF0000C0 : 0xFFFFC000;
      }
    }
    return gfx2d::Image::MakeFromBitmap(bitmap);
  }
  std::vector<const PropertySyntax*> InputArgumentSyntaxes() const override { return {}; }
  bool IsReady() const override { return true; }
  std::vector<std::string> sizes;
};

FramePainter* g_frame_painter = nullptr;

StylePainter* MakeFramePainter(const RefString&, Document&, PaintImageObserver*) {
  if (g_frame_painter == nullptr) g_frame_painter = MakeGarbageCollected<FramePainter>();
  return g_frame_painter;
}

// Installs the frame painter's factory for one test and takes it away again however the test
// ends: the painter lives on the collected heap, and one kept past its test's documents could
// be collected while the next test still finds it.
class ScopedFramePainter {
 public:
  ScopedFramePainter() {
    g_frame_painter = nullptr;
    SetStylePainterFactory(&MakeFramePainter);
  }
  ~ScopedFramePainter() {
    SetStylePainterFactory(nullptr);
    g_frame_painter = nullptr;
  }
};

// Painted images draw as background layers (one tile at the layer's size, repeated as the layer
// says; an auto size is the positioning area's) and as border images (painted for the border
// image area, cut into nine parts).
TEST_F(BoxPaintGoldenTest, PaintedImagesDrawAsLayersAndBorderImages) {
  ScopedStyleSwitch images(StyleSwitch::kPaintImages, true);
  ScopedFramePainter painter;
  ExpectPage("painted_images",
             "<!doctype html><style>body{margin:2px;background:#fff} div{width:20px;height:12px;"
             "margin-bottom:2px}</style>"
             "<div style='background:paint(frame)'></div>"
             "<div style='background:paint(frame) 0 0/5px 4px'></div>"
             "<div style='border:3px solid #000;border-image:paint(frame) 1 fill'></div>",
             30, 54);
  ASSERT_NE(g_frame_painter, nullptr);
  // Each paint of the page asks for the same three sizes.
  ASSERT_GE(g_frame_painter->sizes.size(), 3u);
  EXPECT_EQ(
      std::vector<std::string>(g_frame_painter->sizes.end() - 3, g_frame_painter->sizes.end()),
      (std::vector<std::string>{"20x12", "5x4", "26x18"}));
}

TEST_F(BoxPaintGoldenTest, EachCharacterIsDrawnByAFaceThatHasIt) {
  // The test font has Latin letters only: the CJK characters and the emoji fall back, through
  // the style's families, to the system's faces that have them.
  ExpectPage("latin_cjk_emoji",
             std::string(kPaintPage) +
                 "<div id=t style='font-size:20px'>Kiln \xE6\xBC\xA2\xE5\xAD\x97 "
                 "\xF0\x9F\x98\x80 ok</div>",
             280, 40);
  Element* block = frame_->document()->GetElementById(InternedString("t"));
  ASSERT_NE(block, nullptr);
  auto* box = static_cast<BoxLayoutNode*>(block->GetLayoutBox());
  ASSERT_NE(box, nullptr);
  ASSERT_NE(box->line_boxes(), nullptr);
  ASSERT_EQ(box->line_boxes()->lines().size(), 1u);
  const struct {
    const char* what;
    uint32_t code_point;
  } cases[] = {{"Latin", 'K'}, {"CJK", 0x6F22}, {"emoji", 0x1F600}};
  std::vector<std::string> families;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const runtime_base::Font* found = nullptr;
    for (const runtime_base::TextBox& text : box->line_boxes()->lines()[0].text_boxes) {
      if (text.font != nullptr && text.font->HasGlyphFor(c.code_point)) found = text.font.get();
    }
    ASSERT_NE(found, nullptr) << "no box's face has the character";
    families.push_back(found->family());
  }
  EXPECT_EQ(families[0], "Kiln Test Squares");
  EXPECT_NE(families[1], families[0]);
  EXPECT_NE(families[2], families[0]);
}

// Emphasis marks stand over each character of the text (under it when their position says so),
// half the font's size, in their own colour or the text's: each shape filled and open, a string
// mark, and none over the spaces between the words.
TEST_F(BoxPaintGoldenTest, EmphasisMarksStandOverOrUnderEachCharacter) {
  ExpectPage("text_emphasis_marks",
             std::string(kPaintPage) +
                 "<style>div{font-size:16px;line-height:36px;margin:0 4px}</style>"
                 "<div style='-webkit-text-emphasis:filled dot #c00'>ab cd</div>"
                 "<div style='-webkit-text-emphasis-style:open circle'>ab</div>"
                 "<div style='-webkit-text-emphasis:double-circle #06c;"
                 "-webkit-text-emphasis-position:under'>ab <b>c</b></div>"
                 "<div style='-webkit-text-emphasis:open triangle #080'>ab "
                 "<span style='-webkit-text-emphasis:filled sesame #808'>cd</span></div>"
                 "<div style='-webkit-text-emphasis:\"x\" #c60'>ab</div>",
             150, 200);
}

// Down vertical lines the marks stand right of the characters over the text and left of them
// under it, in both vertical modes; a fill alone marks with sesame there.
TEST_F(BoxPaintGoldenTest, EmphasisMarksOnVerticalLinesStandRightOrLeftOfTheText) {
  ExpectPage("text_emphasis_vertical",
             std::string(kPaintPage) +
                 "<style>div{font-size:16px;line-height:36px;width:36px;height:90px;margin:0 4px;"
                 "float:left;background:#f4f4f4}</style>"
                 "<div style='writing-mode:vertical-rl;-webkit-text-emphasis:filled dot #c00'>"
                 "ab cd</div>"
                 "<div style='writing-mode:vertical-rl;-webkit-text-emphasis:filled #06c;"
                 "-webkit-text-emphasis-position:under'>ab</div>"
                 "<div style='writing-mode:vertical-lr;-webkit-text-emphasis:open circle #080'>"
                 "ab cd</div>"
                 "<div style='writing-mode:vertical-lr;-webkit-text-emphasis:filled #808;"
                 "-webkit-text-emphasis-position:under'>ab</div>",
             200, 110);
}

// A gradient that replaces an element's content, or stands in its generated content, is drawn
// again when a colour it takes from the element's style changes, though the gradient value and
// the box's size stay the same.
TEST_F(BoxPaintGoldenTest, AGradientInTheCurrentColourFollowsTheColour) {
  const struct {
    const char* what;
    const char* markup;
  } cases[] = {
      {"replaced content",
       "<div id=d style='width:20px;height:20px;color:#f00;"
       "content:linear-gradient(currentcolor,currentcolor)'></div>"},
      {"generated content",
       "<style>#d::before{content:linear-gradient(currentcolor,currentcolor)}</style>"
       "<div id=d style='color:#f00;font-size:0;zoom:0.1'></div>"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ShowPage("<!doctype html><style>body{margin:0}</style>" + std::string(c.markup));
    view_->Resize({40, 40});
    EXPECT_EQ(RepaintView(*view_, frame_->document(), 40, 40).GetColor(10, 10), 0xFFFF0000u);
    Run("d.style.color = '#0000ff'");
    EXPECT_EQ(RepaintView(*view_, frame_->document(), 40, 40).GetColor(10, 10), 0xFF0000FFu);
  }
}

// Which characters an emphasis mark stands over: letters, digits and symbols take one;
// punctuation (ASCII, general and ideographic) takes none, as spaces take none. Text is 16px
// squares, so character i fills the columns 8 + 16 i to 8 + 16 (i + 1); its mark is the only red
// above the text.
TEST_F(BoxPaintGoldenTest, EmphasisMarksSkipPunctuation) {
  const struct {
    const char16_t* text;
    const char* marked;  // one letter per character: m marked, - not
  } cases[] = {
      {u"ab", "mm"},     {u"a.b,", "m-m-"},           {u"!?()", "----"},
      {u"$+1=", "mmmm"}, {u"a\u2014b\u2026", "m-m-"}, {u"\u3042\u3002\u300C\uFF01", "m---"},
  };
  for (const auto& c : cases) {
    const std::u16string text(c.text);
    std::string markup;
    for (char16_t unit : text) markup += "&#" + std::to_string(unit) + ";";
    SCOPED_TRACE(markup);
    ShowPage(std::string(kPaintPage) +
             "<style>div{font-size:16px;line-height:40px;margin:0 4px;"
             "-webkit-text-emphasis:filled circle #f00}</style><div>" +
             markup + "</div>");
    view_->Resize({120, 50});
    const gfx2d::Bitmap painted = RepaintView(*view_, frame_->document(), 120, 50);
    std::string marked;
    for (size_t i = 0; i < text.size(); ++i) {
      bool red = false;
      for (int32_t y = 4; y < 16 && !red; ++y) {
        for (int32_t x = 8 + 16 * static_cast<int32_t>(i); x < 24 + 16 * static_cast<int32_t>(i);
             ++x) {
          const uint32_t color = painted.GetColor(x, y);
          red = red || (((color >> 16) & 0xFF) > 160 && ((color >> 8) & 0xFF) < 100);
        }
      }
      marked += red ? 'm' : '-';
    }
    EXPECT_EQ(marked, c.marked);
  }
}

// The emphasis style computes to none, a fill alone, a fill and a shape or a string, and is
// inherited; explicitly inherited, an automatic shape is stored as the shape it stands for in
// the parent's writing mode (a dot across horizontal lines, sesame down vertical ones).
TEST_F(BoxPaintGoldenTest, EmphasisStylesComputeAndInherit) {
  ShowPage(
      "<!doctype html><div id=n></div>"
      "<div id=f style='-webkit-text-emphasis-style:open'><p id=fc></p>"
      "<p id=fi style='-webkit-text-emphasis-style:inherit'></p></div>"
      "<div style='writing-mode:vertical-rl;-webkit-text-emphasis-style:filled'>"
      "<p id=vi style='-webkit-text-emphasis-style:inherit'></p></div>"
      "<div id=s style='-webkit-text-emphasis-style:sesame'></div>"
      "<div id=fs style='-webkit-text-emphasis:triangle open #0a0;"
      "-webkit-text-emphasis-position:under'><i id=fsc></i></div>"
      "<div id=t style=\"-webkit-text-emphasis-style:'*'\"></div>"
      "<div style='-webkit-text-emphasis-style:circle'>"
      "<p id=r style='-webkit-text-emphasis-style:none'></p></div>");
  const struct {
    const char* element;
    const char* property;
    const char* expected;
  } cases[] = {
      {"n", "webkitTextEmphasisStyle", "none"},
      {"f", "webkitTextEmphasisStyle", "open"},
      {"fc", "webkitTextEmphasisStyle", "open"},
      {"fi", "webkitTextEmphasisStyle", "open dot"},
      {"vi", "webkitTextEmphasisStyle", "filled sesame"},
      {"s", "webkitTextEmphasisStyle", "filled sesame"},
      {"fs", "webkitTextEmphasisStyle", "open triangle"},
      {"fsc", "webkitTextEmphasisStyle", "open triangle"},
      {"fsc", "webkitTextEmphasisColor", "rgb(0, 170, 0)"},
      {"fsc", "webkitTextEmphasisPosition", "under"},
      {"n", "webkitTextEmphasisPosition", "over"},
      {"t", "webkitTextEmphasisStyle", "\"*\""},
      {"r", "webkitTextEmphasisStyle", "none"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.element) + " " + c.property);
    EXPECT_EQ(Run(std::string("getComputedStyle(document.getElementById('") + c.element + "'))." +
                  c.property),
              c.expected);
  }
}

// A box with a blend mode paints itself and all it holds (a positioned child too) apart, then
// blends that with what lies under it: multiply darkens the yellow under it, difference turns
// white into its complement, screen lightens; a span blends what it paints on its line (here
// its background and text, white, turned into the complement of the gradient under them); the
// boxes around keep source-over.
TEST_F(BoxPaintGoldenTest, BoxesWithABlendModeBlendWithWhatLiesUnderThem) {
  ExpectPage("mix_blend_mode",
             "<!doctype html><style>body{margin:0;background:#fff}"
             "#u{background:linear-gradient(to right,#ff0,#0ff);height:104px;padding:4px}"
             "#u>div{width:60px;height:20px;margin-bottom:6px}</style>"
             "<div id=u>"
             "<div style='background:#f0f;mix-blend-mode:multiply'></div>"
             "<div style='background:#fff;mix-blend-mode:difference;position:relative'>"
             "<div style='position:absolute;left:30px;top:4px;width:20px;height:12px;"
             "background:#00f'></div></div>"
             "<div style='background:#804020;mix-blend-mode:screen;color:#000;font-size:10px'>"
             "ab</div>"
             "<p style='margin:0;font-size:10px;line-height:12px;color:#fff'>a "
             "<span style='mix-blend-mode:difference;background:#fff'>bc</span></p></div>",
             90, 112);
}

// A reflected box paints its reflection beside it, on the side and at the distance its
// reflection names (a percentage of its height), mirrored, with what it holds; a mask image is
// laid over the box before the mirror turns it, so its far edge fades away from the box.
TEST_F(BoxPaintGoldenTest, ReflectionsMirrorTheBoxOnTheirSide) {
  ExpectPage("box_reflections",
             "<!doctype html><style>body{margin:0;background:#fff}"
             "div{width:24px;height:16px;position:absolute;background:#36c;"
             "border-top:4px solid #c00}"
             "b{display:block;width:8px;height:8px;background:#fc0}</style>"
             "<div style='left:4px;top:4px;-webkit-box-reflect:below 2px'><b></b></div>"
             "<div style='left:40px;top:4px;-webkit-box-reflect:right 4px "
             "linear-gradient(to right,transparent,#000)'><b></b></div>"
             "<div style='left:4px;top:70px;-webkit-box-reflect:above 25%'><b></b></div>",
             100, 96);
}

// Reflected boxes nested in one another paint in time that grows with their depth, not
// doubling at each level: the boxes inside a reflection show no reflections of their own.
TEST_F(BoxPaintGoldenTest, NestedReflectionsPaintInBoundedTime) {
  std::string html =
      "<!doctype html><style>body{margin:0} div{-webkit-box-reflect:below 1px;padding:0 1px}"
      "</style>";
  constexpr int kDepth = 300;
  for (int i = 0; i < kDepth; ++i) html += "<div>";
  html += "<p style='margin:0;width:4px;height:4px;background:#0a0'></p>";
  for (int i = 0; i < kDepth; ++i) html += "</div>";
  ShowPage(html);
  view_->Resize({700, 20});
  frame_->document()->SetLifecycleState(kLifecycleUpdatePending);
  view_->RunFullLifecycle();
  base::RefPtr<gfx2d::DisplayList> list = PaintViewDocument(*view_);
  ASSERT_NE(list, nullptr);
  const gfx2d::Bitmap painted = Raster(*list, 700, 20);
  // The innermost box and its reflection one pixel below it.
  EXPECT_EQ(painted.GetColor(kDepth + 1, 1), 0xFF00AA00u);
  EXPECT_EQ(painted.GetColor(kDepth + 1, 6), 0xFF00AA00u);
}

// A span clipped to a shape shows what it paints on the lines (its background, its text and a
// nested box's) only inside the shape; a span broken across lines is clipped as one box placed
// through its pieces, as its background is, a cloned one piece by piece. The text around it is
// whole.
TEST_F(BoxPaintGoldenTest, InlineBoxesWithClipPathsShowTheirLinesOnlyInsideTheShape) {
  ExpectPage("inline_box_clip_paths",
             std::string(kPaintPage) +
                 "<style>div{width:70px;margin:4px;line-height:16px} span{padding:2px 4px;"
                 "background:#fc0;clip-path:ellipse(50% 50%)}</style>"
                 "<div>a <span>bbb <b style='background:#c03030'>cc</b></span> d</div>"
                 "<div>a <span style='clip-path:inset(0 50% 0 0)'>bb cc dd</span></div>"
                 "<div>a <span style='clip-path:inset(0 50% 0 0);box-decoration-break:clone'>"
                 "bb cc dd</span></div>",
             90, 130);
}

// A span's mask box image is cut into nine parts around the strip its pieces make and seen
// through each piece, as a border image is; what the span paints shows only where it covers.
TEST_F(BoxPaintGoldenTest, InlineBoxesWithMaskBoxImagesShowTheirLinesWhereTheImageCovers) {
  ExpectPage("inline_box_mask_box_images",
             std::string(kPaintPage) +
                 "<style>div{width:70px;margin:4px;line-height:16px} span{padding:2px 4px;"
                 "background:#3060c0;border:2px solid #c00;"
                 "-webkit-mask-box-image:linear-gradient(to right,transparent,#000) 30%}</style>"
                 "<div>a <span>bbb cc</span> d</div>"
                 "<div>a <span>bb cc dd</span></div>",
             90, 80);
}

// Cross-fades and painted images in generated content lay out as boxes on the line, as
// gradients do: the painted image at the default object size (here zoomed to a tenth), the
// cross-fade at its images' size once both have arrived, showing their blend.
TEST_F(BoxPaintGoldenTest, CrossFadesAndPaintedImagesInGeneratedContentDrawAsBoxes) {
  ScopedStyleSwitch images(StyleSwitch::kPaintImages, true);
  ScopedFramePainter painter;
  ImagesByUrlFetcher fetcher;
  const ScopedImageFetcher installed(&fetcher);
  ShowPage(std::string(kPaintPage) +
           "<style>p{margin:2px 0;line-height:12px}"
           "p.f::before{content:'a' -webkit-cross-fade(url(r.png),url(b.png),25%) 'b'}"
           "p.p::after{content:paint(frame);zoom:0.1}</style>"
           "<p class=f>x</p><p class=p>y</p>");
  view_->Resize({80, 60});
  frame_->document()->SetLifecycleState(kLifecycleUpdatePending);
  view_->RunFullLifecycle();
  ASSERT_EQ(fetcher.contents.size(), 2u);
  fetcher.contents["https://a.example/r.png"]->Arrive(SolidImage(0xFFFF0000, 8, 8));
  fetcher.contents["https://a.example/b.png"]->Arrive(SolidImage(0xFF0000FF, 8, 8));
  for (auto& [url, content] : fetcher.contents) content->NotifyImageChanged();
  view_->RunFullLifecycle();
  base::RefPtr<gfx2d::DisplayList> list = PaintViewDocument(*view_);
  ASSERT_NE(list, nullptr);
  ExpectPaintMatchesGolden("generated_content_fades_and_paints", Raster(*list, 80, 60));
}

// Viewport units in a gradient of generated content are hundredths of the view: a stop at 10vw
// lies 10 pixels in across a 100 pixel view and follows the view when it is resized. The image
// (300 x 150) is wider than the view, which scrolls it across: the view is tall enough that its
// horizontal bar leaves room for the image without a vertical one.
TEST_F(BoxPaintGoldenTest, GradientsInGeneratedContentResolveViewportUnitsAgainstTheView) {
  ShowPage(
      "<!doctype html><style>body{margin:0} p{margin:0;line-height:0}"
      "p::before{content:linear-gradient(to right,#f00 10vw,#00f 10vw)}</style><p></p>");
  for (int32_t width : {100, 200}) {
    SCOPED_TRACE(width);
    view_->Resize({width, 180});
    frame_->document()->SetLifecycleState(kLifecycleUpdatePending);
    view_->RunFullLifecycle();
    base::RefPtr<gfx2d::DisplayList> list = PaintViewDocument(*view_);
    ASSERT_NE(list, nullptr);
    const gfx2d::Bitmap painted = Raster(*list, width, 180);
    const int32_t edge = width / 10;
    EXPECT_EQ(painted.GetColor(edge - 2, 20), 0xFFFF0000u);
    EXPECT_EQ(painted.GetColor(edge + 2, 20), 0xFF0000FFu);
  }
}

// A replaced box of this test alone: the decoded image it shows.
class TestImageBox final : public runtime_base::LayoutNodeBase {
 public:
  TestImageBox() : LayoutNodeBase(nullptr) { SetFlagA(kIsBox); }
  runtime_base::LayoutBoxGeometry* box_geometry() override { return &geometry_; }
  const gfx2d::Image* replaced_image() const override { return image_.get(); }
  void set_image(base::RefPtr<gfx2d::Image> image) { image_ = std::move(image); }

 private:
  runtime_base::LayoutBoxGeometry geometry_;
  base::RefPtr<gfx2d::Image> image_;
};

TEST(BoxPaintImageGoldenTest, ADecodedImageIsScaledIntoTheContentBox) {
  // A 4 x 2 picture of four colours, written as PNG and decoded again.
  gfx2d::Bitmap source;
  ASSERT_TRUE(source.Allocate(gfx2d::ImageInfo::MakeN32Premul(4, 2)));
  const uint32_t colors[2][4] = {{0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF},
                                 {0xFF000000, 0xFFFFFF00, 0xFF00FFFF, 0xFFFF00FF}};
  for (int32_t y = 0; y < 2; ++y) {
    for (int32_t x = 0; x < 4; ++x) source.GetRow32(y)[x] = colors[y][x];
  }
  std::vector<uint8_t> png;
  ASSERT_TRUE(gfx2d::EncodePng(source, &png));
  gfx2d::Bitmap decoded;
  ASSERT_TRUE(gfx2d::DecodePng(png.data(), png.size(), &decoded));

  runtime_base::ComputedStyle* style = runtime_base::ComputedStyle::Create();
  runtime_base::BoxData* box = style->MutableBox();
  for (int side = 0; side < 4; ++side) {
    box->paddings[side] = runtime_base::Length::Fixed(side == runtime_base::kLeftSide ? 6 : 3);
    box->edges.edges[side].SetWidthUnits(2 * 64);
    box->edges.edges[side].SetLineStyle(runtime_base::kEdgeStyleSolid);
    box->edges.edges[side].SetCurrentColor(false);
    box->edges.edges[side].color = 0xFF404040;
  }
  style->MutableLayers()->color = runtime_base::StyleColor::FromArgb(0xFFDDDDDD);

  TestImageBox root;
  root.box_geometry()->frame_rect = {
      {}, {runtime_base::SubpixelLength::FromInt(100), runtime_base::SubpixelLength::FromInt(50)}};
  TestImageBox image;
  image.SetStyleReference(style);
  runtime_base::ComputedStyle::Release(style);
  image.set_image(gfx2d::Image::MakeFromBitmap(decoded));
  // A 40 x 16 content box (2 px borders, 6 px padding at the left, 3 px elsewhere).
  image.box_geometry()->frame_rect = {
      {runtime_base::SubpixelLength::FromInt(10), runtime_base::SubpixelLength::FromInt(8)},
      {runtime_base::SubpixelLength::FromInt(53), runtime_base::SubpixelLength::FromInt(26)}};
  root.ChildListInsert(&image, nullptr);

  auto list = base::MakeRefCounted<gfx2d::DisplayList>();
  runtime_base::PaintLayoutTree(&root, {}, {0, 0, 100, 50}, list.get());
  list->Finalize();
  ExpectPaintMatchesGolden("image_scaled_into_content_box", Raster(*list, 100, 50));
  root.ChildListRemove(&image);
}

// A menu list draws the option a script chose: the label part shows its text, the options
// themselves draw nothing; the list box beside it draws its options as rows.
// The body's legacy attributes: its bgcolor fills the canvas, its text colours the lines, and
// its margins place them.
TEST_F(BoxPaintGoldenTest, TheBodysLegacyColoursAndMarginsPaintThePage) {
  ExpectPage("body_legacy_colours",
             "<body bgcolor=yellow text=navy marginwidth=12 topmargin=6 style='font-size:10px'>"
             "one two<br>three",
             100, 40);
}

TEST_F(BoxPaintGoldenTest, AMenuListDrawsTheOptionAScriptChose) {
  ShowPage(std::string(kPaintPage) +
           "<select id=s><option value=a>xx<option value=b>xxxx<option value=c>x</select> "
           "<select size=2><option>xxx<option>xx<option>x</select>");
  EXPECT_EQ(Run("s.value = 'b'; [s.selectedIndex, s.selectedOptions[0].value].join()"), "1,b");
  ExpectShownPage("select_menu_list_after_script", 160, 64);
}

// A page far taller than the processor's caches plays in bands of rows by itself, with the
// pixels of playing it whole: backgrounds, borders, margins, padding and text in every box.
TEST_F(BoxPaintGoldenTest, ATallPagePlaysInBandsWithThePixelsOfPlayingWhole) {
  std::string html = std::string(kPaintPage) +
                     "<style>div { background-color: #dde4f0; color: #202020 }"
                     " .b { border: 2px solid #3366cc } .m { margin: 4px 10px; background-color:"
                     " #f0e0d0 } .p { padding: 3px }</style>";
  static const char* const kClasses[] = {"", "b", "m", "b p", "m p"};
  for (int i = 0; i < 400; ++i) {
    html += "<div class='" + std::string(kClasses[i % 5]) + "'>box number " + std::to_string(i) +
            "</div>";
  }
  ShowPage(html);
  constexpr int32_t kWidth = 400, kHeight = 6000;
  view_->Resize({kWidth, kHeight});
  frame_->document()->SetLifecycleState(kLifecycleUpdatePending);
  view_->RunFullLifecycle();
  base::RefPtr<gfx2d::DisplayList> list = PaintViewDocument(*view_);
  ASSERT_NE(list, nullptr);
  ASSERT_TRUE(list->plays_in_bands());
  static_assert(uint64_t{kWidth} * kHeight * 4 > gfx2d::DisplayList::kBandedPlaybackBytes);
  gfx2d::Bitmap banded;
  ASSERT_TRUE(banded.Allocate(gfx2d::ImageInfo::MakeN32Premul(kWidth, kHeight)));
  gfx2d::RasterCanvas canvas(&banded);
  list->Play(&canvas, nullptr);
  gfx2d::Bitmap whole;
  ASSERT_TRUE(whole.Allocate(gfx2d::ImageInfo::MakeN32Premul(kWidth, kHeight)));
  gfx2d::RasterCanvas whole_canvas(&whole);
  list->PlayInBands(&whole_canvas, 0);  // no bands: the list whole
  EXPECT_EQ(DifferingRows(banded, whole), 0);
  // The page reaches the bottom rows: the last boxes are drawn, not only the canvas colour.
  EXPECT_NE(whole.GetRow32(4 + 400 * 10)[20], 0xFFFFFFFFu);
}

// Tables paint the table, its row groups, rows and cells in that order, each box where the grid
// put it: three rows of three cells apart by the table's border spacing, over the table's
// background; a row's background shows under its cells' gaps only inside the row.
TEST_F(BoxPaintGoldenTest, ATableSpacesItsCellsApart) {
  ExpectPage("table_border_spacing",
             std::string(kPaintPage) +
                 "<style>table{border:2px solid #335;border-spacing:6px 4px;background:#dde}"
                 "td{width:20px;height:12px;background:#c63;padding:0}"
                 "tr.m{background:#6a6}td.w{width:36px;background:#36c}</style>"
                 "<table><tr><td><td class=w><td>"
                 "<tr class=m><td><td><td style='height:20px'>"
                 "<tr><td colspan=2 class=w><td></table>",
             120, 80);
}

// A caption above the grid and one below it, as wide as the table; a fixed-layout table takes
// its columns from the first row and shares out the rest evenly, whatever the content; empty
// cells hidden by empty-cells draw nothing.
TEST_F(BoxPaintGoldenTest, CaptionsAndFixedLayoutTables) {
  ExpectPage("table_captions_and_fixed_layout",
             std::string(kPaintPage) +
                 "<style>table{border-spacing:2px;background:#ccd;margin-bottom:4px}"
                 "td{background:#eb5;height:10px;padding:0}"
                 "caption{background:#7ad;height:8px}</style>"
                 "<table><caption></caption><tr><td style='width:30px'><td style='width:50px'>"
                 "</table>"
                 "<table><caption style='caption-side:bottom'></caption>"
                 "<tr><td style='width:40px'><td style='width:20px'></table>"
                 "<table style='table-layout:fixed;width:110px'><tr><td style='width:20px'><td>"
                 "<td><tr><td><div style='width:90px;height:4px;background:#a33'></div><td><td>"
                 "</table>"
                 // Under empty-cells: hide the two empty cells draw nothing.
                 "<table style='empty-cells:hide'><tr><td style='width:20px'>"
                 "<td style='width:20px'><td style='width:20px'>x</table>",
             140, 110);
}

// A table of the collapsing border model under its caption: each border between cells is drawn
// once, the winner of the borders meeting there. The thick blue cell border wins over its row's
// thin red one, the double border over the plain grey ones, and a hidden border leaves none
// where it stands, over the table's own border too; a spanning cell has no line inside it.
TEST_F(BoxPaintGoldenTest, ACollapsedTableDrawsEachResolvedBorderOnce) {
  ExpectPage(
      "table_collapsed_borders",
      std::string(kPaintPage) +
          "<style>table{border-collapse:collapse;border:2px solid #335;background:#dde}"
          "td{width:20px;height:12px;padding:0;border:1px solid #888;background:#eb5}"
          "caption{background:#7ad;height:8px}</style>"
          "<table><caption></caption>"
          "<tr><td><td><td>"
          "<tr style='border:1px solid #c33'><td>"
          "<td style='border:4px solid #36c;background:#fc6'><td style='border-right:hidden'>"
          "<tr><td style='border-top:3px double #a33'><td colspan=2></table>",
      120, 90);
}

// In the separated model rows, row groups and columns draw no borders of their own, whatever
// their style says; their backgrounds still show.
TEST_F(BoxPaintGoldenTest, TablePartsOtherThanCellsDrawNoBordersWhenSeparated) {
  ShowPage(std::string(kPaintPage) +
           "<style>.b{border:3px solid #ff0000}</style>"
           "<table style='border-spacing:0'><colgroup class=b><col class=b></colgroup>"
           "<tbody class=b><tr class=b style='background:#00ff00'>"
           "<td style='width:30px;height:20px;padding:0'></td></tr></tbody></table>");
  view_->Resize({60, 40});
  view_->RunFullLifecycle();
  base::RefPtr<gfx2d::DisplayList> list = PaintViewDocument(*view_);
  ASSERT_NE(list, nullptr);
  const gfx2d::Bitmap bitmap = Raster(*list, 60, 40);
  int red = 0;
  int green = 0;
  for (int32_t y = 0; y < bitmap.height(); ++y) {
    for (int32_t x = 0; x < bitmap.width(); ++x) {
      const uint32_t pixel = bitmap.GetRow32(y)[x] & 0xFFFFFF;
      red += pixel == 0xFF0000 || pixel == 0x0000FF;
      green += pixel == 0x00FF00;
    }
  }
  EXPECT_EQ(red, 0);
  EXPECT_EQ(green, 30 * 20);
}

// Tables in a vertical writing mode: their rows stand side by side and their columns run down
// the page, in the separated model and in the collapsing one, whose 4px blue border wins over
// the thin grey ones around it.
TEST_F(BoxPaintGoldenTest, VerticalTablesTurnTheirGrids) {
  ExpectPage("table_vertical_writing_mode",
             std::string(kPaintPage) +
                 "<style>div{writing-mode:vertical-lr}table{margin-right:6px;"
                 "background:#dde;border:2px solid #335}"
                 "td{width:12px;height:20px;padding:0;background:#eb5}"
                 "table.c{border-collapse:collapse}table.c td{border:1px solid #888}</style>"
                 "<div><table style='border-spacing:4px 2px'><tr><td><td style='height:30px'>"
                 "<tr><td style='background:#36c'><td></table>"
                 "<table class=c><tr><td><td style='border:4px solid #36c'><td>"
                 "<tr><td><td><td style='border-bottom:hidden'></table></div>",
             120, 100);
}

// A block whose lines run down from the right: its first paragraph stands at its right edge
// and the next one left of it, each line's text turned down the page; a float to the line-left
// sits at the top after them, its text too; an absolutely placed box keeps its right and top
// insets; an inline box's background follows its text down the line. Beside it the same flow in
// vertical-lr starts at the left.
TEST_F(BoxPaintGoldenTest, VerticalFlowsStandTheirLinesAcrossTheBlockAxis) {
  ExpectPage("vertical_flow_lines",
             std::string(kPaintPage) +
                 "<style>.v{width:110px;height:90px;position:relative;background:#eee;"
                 "margin-bottom:4px}p{margin:0 0 0 6px;background:#cde}"
                 ".f{float:left;width:24px;height:30px;background:#fc6}"
                 ".a{position:absolute;right:4px;bottom:4px;width:12px;height:18px;"
                 "background:#c33}span{background:#9c6}</style>"
                 "<div class=v style='writing-mode:vertical-rl'><p>one <span>two</span> three "
                 "four</p><p>five</p><div class=f>ab</div><div class=a></div></div>"
                 "<div class=v style='writing-mode:vertical-lr'><p>one <span>two</span> three "
                 "four</p><p>five</p><div class=f>ab</div><div class=a></div></div>",
             130, 200);
}

// Columns of blocks with vertical lines: two balanced columns one below the other, a dashed
// rule across the gap, the paragraphs' lines standing from the right in vertical-rl (above) and
// from the left in vertical-lr (below).
TEST_F(BoxPaintGoldenTest, VerticalFlowColumnsStandOneBelowTheOther) {
  ExpectPage("vertical_flow_columns",
             std::string(kPaintPage) +
                 "<style>.c{height:50px;column-count:2;column-gap:10px;margin-bottom:6px;"
                 "column-rule:2px dashed #c33;background:#eee}"
                 "p{margin:0;background:#cde}</style>"
                 "<div class=c style='writing-mode:vertical-rl'><p>ab</p><p>cd</p>"
                 "<p>ef gh</p><p>ij</p></div>"
                 "<div class=c style='writing-mode:vertical-lr'><p>ab</p><p>cd</p>"
                 "<p>ef gh</p><p>ij</p></div>",
             100, 120);
}

// Two floats side by side, each a block of vertical-rl lines in two columns: each paints its
// background and the text of both its columns in its own place. (The view is wide enough for
// both beside the room its first layout leaves for a scrollbar: narrower, the second float
// goes below the first, the page then needs the scrollbar, and it stays.)
TEST_F(BoxPaintGoldenTest, FloatsOfVerticalColumnsArePaintedSideBySide) {
  ShowPage(std::string(kPaintPage) +
           "<style>body{margin:0}.c{float:left;writing-mode:vertical-rl;height:110px;"
           "width:30px;margin-right:10px;column-count:2;column-gap:10px;background:#0000ff}"
           "p{margin:0;color:#ff0000}</style>"
           "<div class=c><p>ab</p><p>cd</p><p>ef</p><p>gh</p></div>"
           "<div class=c><p>ab</p><p>cd</p><p>ef</p><p>gh</p></div>");
  view_->Resize({100, 120});
  view_->RunFullLifecycle();
  base::RefPtr<gfx2d::DisplayList> list = PaintViewDocument(*view_);
  ASSERT_NE(list, nullptr);
  const gfx2d::Bitmap bitmap = Raster(*list, 100, 120);
  // In each float's 30 x 110 box: its background, and four letters (10px squares) in each of
  // its columns, 50px high one below the other with a 10px gap.
  for (const int left : {0, 40}) {
    SCOPED_TRACE(left);
    int blue = 0;
    int red[2] = {0, 0};
    for (int32_t y = 0; y < 110; ++y) {
      for (int32_t x = left; x < left + 30; ++x) {
        const uint32_t pixel = bitmap.GetRow32(y)[x] & 0xFFFFFF;
        blue += pixel == 0x0000FF;
        if (pixel == 0xFF0000) ++red[y < 55 ? 0 : 1];
      }
    }
    EXPECT_GT(blue, 0);
    EXPECT_EQ(red[0], 4 * 10 * 10);
    EXPECT_EQ(red[1], 4 * 10 * 10);
    // The lines stand from the float's right edge: its left 10px hold no text.
    EXPECT_EQ(bitmap.GetRow32(5)[left + 25] & 0xFFFFFF, 0xFF0000u);
    EXPECT_EQ(bitmap.GetRow32(5)[left + 5] & 0xFFFFFF, 0x0000FFu);
    EXPECT_EQ(bitmap.GetRow32(65)[left + 5] & 0xFFFFFF, 0x0000FFu);
  }
}

// Boxes on vertical lines: an inline block and a canvas take their places down the line among
// the text, as wide across it as they are (the canvas from the baseline towards the line's
// right side, where the turned text's tops face), in vertical-rl from the right and in
// vertical-lr from the left; the second line follows across the block.
TEST_F(BoxPaintGoldenTest, InlineBoxesStandOnVerticalLines) {
  ExpectPage("vertical_flow_inline_boxes",
             std::string(kPaintPage) +
                 "<style>.v{width:60px;height:80px;background:#eee;margin-bottom:4px}"
                 ".i{display:inline-block;background:#fc6;color:#36c}"
                 "canvas{background:#c33}</style>"
                 "<div class=v style='writing-mode:vertical-rl'>ab<span class=i>cd</span>"
                 "<canvas width=8 height=14></canvas>ef gh ij</div>"
                 "<div class=v style='writing-mode:vertical-lr'>ab<span class=i>cd</span>"
                 "<canvas width=8 height=14></canvas>ef gh ij</div>",
             80, 180);
}

// Spans of display table-cell outside any table share one anonymous row: they stand side by
// side, each as tall as the row, and a middle-aligned one centres its content.
TEST_F(BoxPaintGoldenTest, TableCellSpansShareOneRow) {
  ExpectPage("table_cell_display_spans",
             std::string(kPaintPage) +
                 "<style>span.c{display:table-cell;padding:2px;background:#9c6}"
                 "span.t{display:table-cell;height:30px;background:#69c;vertical-align:middle}"
                 "</style><div>"
                 "<span class=c>one</span> <span class=t>two</span> <span class=c>x</span></div>",
             140, 40);
}

// List markers: discs before the items of a list, then numbers from an ordered list's start,
// in decimals and roman numerals, each beside the first line of its item.
TEST_F(BoxPaintGoldenTest, ListItemsShowTheirMarkers) {
  ExpectPage("list_discs_and_numbers",
             std::string(kPaintPage) +
                 "<style>ul,ol{margin:2px 0;padding-left:40px}li{color:#345}</style>"
                 "<ul><li>aa<li>bb</ul>"
                 "<ol start=3><li>cc<li style='color:#c33'>dd</ol>"
                 "<ol start=3 style='list-style-type:upper-roman'><li>ee<li>ff</ol>",
             120, 90);
}

// An inside marker starts its item's line; a right-to-left list hangs its markers on the right.
TEST_F(BoxPaintGoldenTest, InsideAndRightToLeftMarkers) {
  ExpectPage("list_inside_and_rtl_markers",
             std::string(kPaintPage) +
                 "<style>ul,ol{margin:2px 0;width:80px;background:#eee}</style>"
                 "<ul style='list-style-position:inside;padding-left:10px'><li>in<li>side</ul>"
                 "<ol dir=rtl style='padding:0 30px 0 0'><li>aa<li>bb</ol>",
             120, 60);
}

// Boxes of other layouts that scroll their overflow draw their bars: a flex and a grid container
// scrolled down a third, a fixed table's cell scrolled along, and a box inside a block that
// shows it rotated and larger, scrolled down (its bar turned and scaled with it).
TEST_F(BoxPaintGoldenTest, ScrollingFlexGridCellAndTransformedBoxesDrawTheirBars) {
  const std::string html =
      std::string(kPaintPage) +
      "<style>.s{width:60px;height:60px;overflow:auto;background:#eee;border:1px solid #889}"
      ".tall{height:180px;width:30px;flex:none;background:linear-gradient(#c33,#36c)}"
      ".wide{width:200px;height:20px;background:linear-gradient(to right,#3a6,#cc3)}"
      "#flex{display:flex;position:absolute;left:4px;top:4px}"
      "#grid{display:grid;position:absolute;left:74px;top:4px}"
      "table{position:absolute;left:144px;top:4px;table-layout:fixed;width:62px;"
      "border-spacing:0}#cell{overflow:auto;padding:0;border:1px solid #889;background:#eee}"
      "#wrap{position:absolute;left:40px;top:80px;width:60px;height:60px;"
      "transform:rotate(15deg) scale(1.2)}</style>"
      "<div id=flex class=s><div class=tall></div></div>"
      "<div id=grid class=s><div class=tall></div></div>"
      "<table><tr><td id=cell><div class=wide></div></td></tr></table>"
      "<div id=wrap><div id=turned class=s><div class=tall></div></div></div>";
  ShowPage(html);
  EXPECT_EQ(Run("flex.scrollTop = 40; grid.scrollTop = 40; cell.scrollLeft = 60;"
                "turned.scrollTop = 60; [flex.scrollTop, grid.scrollTop, cell.scrollLeft, "
                "turned.scrollTop].join()"),
            "40,40,60,60");
  ExpectShownPage("scrolling_flex_grid_cell_and_transformed_bars", 220, 170);
}

// A details' heading summary starts with its triangle: pointing at the text while closed, down
// at the contents while open, in the summary's colour; a later summary has none, and a closed
// details shows nothing past its heading.
TEST_F(BoxPaintGoldenTest, DisclosureTrianglesShowTheDetailsState) {
  ExpectPage("details_disclosure_triangles",
             std::string(kPaintPage) +
                 "<style>details{margin:4px 0;font-size:20px}summary{color:#a22}</style>"
                 "<details><summary>ab</summary>hidden</details>"
                 "<details open><summary style='color:#22a'>cd</summary>"
                 "<summary>e</summary>f</details>",
             120, 110);
}

// A details without a summary shows "Details" after its triangle, whatever the page's rules for
// summaries and its own generated content say; the triangle turns down once it is open.
TEST_F(BoxPaintGoldenTest, ADetailsWithoutASummaryShowsTheDefaultLabel) {
  ExpectPage("details_default_label",
             std::string(kPaintPage) +
                 "<style>details{margin:4px 0;font-size:12px;color:#a22}"
                 "summary,div{display:none}details::before{content:none}</style>"
                 "<details>hidden</details><details open style='color:#22a'>shown</details>",
             120, 110);
}

}  // namespace
}  // namespace engine
