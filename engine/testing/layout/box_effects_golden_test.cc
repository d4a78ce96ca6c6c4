// What the box painter draws of a box's effects (opacity, transforms, filters, rounded corners,
// shadows, clip paths and outlines), compared pixel for pixel with PNG goldens in
// tests/engine/paint/ (the fixed test font draws every glyph as a full square), and how hit
// tests and client rectangles follow transforms. A mismatch writes the picture that was drawn
// beside the test binary (paint-actual/NAME.png); KILN_REBASELINE=1 rewrites the goldens.

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/element.h"
#include "engine/frame/frame_paint_controller.h"
#include "engine/layout/box_layout_node.h"
#include "engine/testing/rendered_frame_fixture.h"
#include "gfx2d/bitmap.h"
#include "gfx2d/display_list.h"
#include "gfx2d/png_codec.h"
#include "gfx2d/raster_canvas.h"

namespace engine {
namespace {

std::string ExecutableFolder() {
  char executable[4096];
  const ssize_t length = readlink("/proc/self/exe", executable, sizeof(executable) - 1);
  const std::string exe = length > 0 ? std::string(executable, static_cast<size_t>(length)) : ".";
  return exe.substr(0, exe.rfind('/'));
}

std::string GoldenFolder() {
  const std::string here = __FILE__;
  const std::string suffix = "engine/testing/layout/box_effects_golden_test.cc";
  std::string root = here.substr(0, here.size() - suffix.size());
  if (root.empty() || root[0] != '/') {
    // A relative source path: the tree is the parent of the build folder holding the binary.
    const std::string build = ExecutableFolder();
    root = build.substr(0, build.rfind('/') + 1);
  }
  return root + "tests/engine/paint/";
}

bool WritePng(const gfx2d::Bitmap& bitmap, const std::string& path) {
  std::vector<uint8_t> bytes;
  if (!gfx2d::EncodePng(bitmap, &bytes)) return false;
  std::ofstream file(path, std::ios::binary);
  file.write(reinterpret_cast<const char*>(bytes.data()),
             static_cast<std::streamsize>(bytes.size()));
  return file.good();
}

void ExpectMatchesGolden(const std::string& name, const gfx2d::Bitmap& actual) {
  const std::string path = GoldenFolder() + name + ".png";
  if (std::getenv("KILN_REBASELINE") != nullptr) {
    ASSERT_TRUE(WritePng(actual, path)) << path;
    return;
  }
  std::ifstream file(path, std::ios::binary);
  ASSERT_TRUE(file.good()) << "no golden at " << path;
  const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(file)),
                                   std::istreambuf_iterator<char>());
  gfx2d::Bitmap expected;
  ASSERT_TRUE(gfx2d::DecodePng(bytes.data(), bytes.size(), &expected)) << path;
  int64_t differing = -1;
  if (expected.width() == actual.width() && expected.height() == actual.height()) {
    differing = 0;
    for (int32_t y = 0; y < actual.height(); ++y) {
      for (int32_t x = 0; x < actual.width(); ++x) {
        differing += expected.GetRow32(y)[x] != actual.GetRow32(y)[x];
      }
    }
  }
  if (differing != 0) {
    const std::string folder = ExecutableFolder() + "/paint-actual";
    (void)system(("mkdir -p '" + folder + "'").c_str());
    WritePng(actual, folder + "/" + name + ".png");
    ADD_FAILURE() << name << ": "
                  << (differing < 0 ? std::string("the size differs")
                                    : "pixels differ: " + std::to_string(differing))
                  << "; drawn into " << folder << "/" << name << ".png";
  }
}

class BoxEffectsPaintTest : public RenderedFrameTest {
 protected:
  // Shows `html` in a view of `width` x `height` and paints it.
  gfx2d::Bitmap PaintPage(const std::string& html, int32_t width, int32_t height) {
    ShowPage(html);
    view_->Resize({width, height});
    frame_->document()->SetLifecycleState(kLifecycleUpdatePending);
    view_->RunFullLifecycle();
    base::RefPtr<gfx2d::DisplayList> list = PaintViewDocument(*view_);
    gfx2d::Bitmap bitmap;
    EXPECT_TRUE(bitmap.Allocate(gfx2d::ImageInfo::MakeN32Premul(width, height)));
    if (list == nullptr) {
      ADD_FAILURE() << "nothing painted";
      return bitmap;
    }
    gfx2d::RasterCanvas canvas(&bitmap);
    canvas.Clear(0xFF00FF00);  // a colour no golden shows: whatever the list leaves shows
    list->Play(&canvas, nullptr);
    return bitmap;
  }
  void ExpectPage(const std::string& name, const std::string& html, int32_t width, int32_t height) {
    ExpectMatchesGolden(name, PaintPage(html, width, height));
  }
};

constexpr char kPage[] =
    "<!doctype html><style>body{margin:4px;font-size:10px;color:#223344}</style>";

TEST_F(BoxEffectsPaintTest, ATranslucentBoxShowsTheTextUnderIt) {
  // The box and its child are composited once at half opacity: where the child covers the box
  // the child's colour shows at half, not the two blended twice.
  const gfx2d::Bitmap painted =
      PaintPage(std::string(kPage) +
                    "<div>xxxx xxxx xxxx xxxx</div>"
                    "<div style='position:absolute;left:4px;top:4px;width:60px;height:24px;"
                    "background:#0000ff;opacity:0.5'>"
                    "<div style='width:30px;height:24px;background:#ff0000'></div></div>",
                100, 40);
  // The blue box over the page's white at half; the red child over the text at half, as if the
  // box's blue were not under it at all.
  const uint32_t box = painted.GetColor(50, 10);
  EXPECT_NEAR(static_cast<int>((box >> 16) & 0xFF), 0x80, 1);
  EXPECT_EQ(box & 0xFF, 0xFFu);
  const uint32_t child = painted.GetColor(10, 10);
  EXPECT_NEAR(static_cast<int>((child >> 16) & 0xFF), (0xFF + 0x22) / 2, 1);
  EXPECT_NEAR(static_cast<int>((child >> 8) & 0xFF), 0x33 / 2, 1);
  EXPECT_NEAR(static_cast<int>(child & 0xFF), 0x44 / 2, 1);
  ExpectMatchesGolden("opacity_group_over_text", painted);
}

TEST_F(BoxEffectsPaintTest, ARotatedBoxPaintsTurnedAndTakesHitsWhereItShows) {
  ExpectPage("transform_rotated_box",
             std::string(kPage) +
                 "<div id=r style='margin:30px 40px;width:80px;height:40px;background:#3060c0;"
                 "transform:rotate(30deg)'>xxxx</div>",
             160, 100);
  // The box's border box is 44..124 x 30..70; turned 30 degrees about its centre (84, 50), its
  // top-left corner rises to about (59, 13), above where the box was laid out, and the place of
  // that corner as laid out, (45, 31), is left bare.
  EXPECT_EQ(Run("document.elementFromPoint(60, 17).id"), "r");
  EXPECT_EQ(Run("document.elementFromPoint(45, 31).id"), "");
  EXPECT_EQ(Run("document.elementFromPoint(84, 50).id"), "r");
  // The client rectangle bounds the turned corners: 80 cos 30 + 40 sin 30 wide, 80 sin 30 +
  // 40 cos 30 tall, about the same centre.
  EXPECT_EQ(Run("var b = r.getBoundingClientRect(); [Math.round(b.left), Math.round(b.top), "
                "Math.round(b.width), Math.round(b.height)].join()"),
            "39,13,89,75");
  // Turned back and turned again by a script, with no layout between: the box takes hits
  // where it shows now, above the body it was laid out in.
  EXPECT_EQ(Run("r.style.transform = 'none'; document.elementFromPoint(60, 17).id"), "");
  EXPECT_EQ(Run("r.style.transform = 'rotate(30deg)'; document.elementFromPoint(60, 17).id"), "r");
  // Moved by its transform alone, the box carries the page's ink overflow with it.
  Run("r.style.transform = 'translate(0, -70px)'; document.body.id = 'b'");
  view_->RunFullLifecycle();
  Element* body = frame_->document()->GetElementById(InternedString("b"));
  ASSERT_NE(body, nullptr);
  auto* body_box = static_cast<BoxLayoutNode*>(body->GetLayoutBox());
  ASSERT_NE(body_box, nullptr);
  EXPECT_EQ(body_box->InkOverflowRect().y().Round(), -70);
}

TEST_F(BoxEffectsPaintTest, TransformsOfEveryKindPlaceTheBox) {
  // A move and a scale, a skew, a matrix, a flattened 3D rotation with its back
  // still drawn, and a transform origin in the corner.
  ExpectPage("transform_kinds",
             std::string(kPage) +
                 "<style>div{width:30px;height:20px;margin:12px;background:#c03030}</style>"
                 "<div style='transform:translate(20px,4px) scale(1.5)'></div>"
                 "<div style='transform:skewX(30deg)'></div>"
                 "<div style='transform:matrix(1,0.3,0,1,10,0)'></div>"
                 "<div style='transform:rotateY(60deg)'></div>"
                 "<div style='transform:rotate(45deg);transform-origin:0 0'></div>",
             120, 240);
}

TEST_F(BoxEffectsPaintTest, RoundedCornersClipTheBackgroundBordersAndClippedChildren) {
  ExpectPage("rounded_box_with_clipped_child",
             std::string(kPage) +
                 "<div id=rb style='width:80px;height:50px;border:4px solid #223388;"
                 "border-radius:20px;background:#e0e8ff;overflow:hidden'>"
                 "<div id=child style='height:25px;background:#c03030'></div></div>"
                 "<div style='margin-top:4px;width:60px;height:30px;background:#30a030;"
                 "border-radius:50%/10px'></div>"
                 "<div style='margin-top:4px;width:60px;height:20px;border:3px dashed #888;"
                 "border-radius:0 12px 4px 20px'></div>",
             100, 140);
  // The corners the radii round off take no hits, and the child shows only inside the rounded
  // box within the borders.
  EXPECT_EQ(Run("document.elementFromPoint(5, 5).id"), "");
  EXPECT_EQ(Run("document.elementFromPoint(12, 12).id"), "rb");
  EXPECT_EQ(Run("document.elementFromPoint(48, 14).id"), "child");
}

TEST_F(BoxEffectsPaintTest, ACardHasAnOuterAndAnInsetShadow) {
  ExpectPage("card_outer_and_inset_shadows",
             std::string(kPage) +
                 "<div style='margin:16px;width:80px;height:40px;background:#ffffff;"
                 "border-radius:6px;box-shadow:3px 4px 8px rgba(0,0,0,0.5), "
                 "inset 0 0 6px 2px #3060c0'>xx</div>"
                 "<div style='margin:16px;width:80px;height:20px;background:#eeeeee;"
                 "box-shadow:0 0 0 4px #c03030, -6px -6px 0 #30a030'></div>",
             140, 130);
}

TEST_F(BoxEffectsPaintTest, TextShadowsLieUnderTheirText) {
  ExpectPage("text_shadows",
             std::string(kPage) +
                 "<div style='font-size:20px;color:#223388;"
                 "text-shadow:3px 3px #c03030, -2px 4px 3px #30a030'>xy</div>",
             80, 40);
}

TEST_F(BoxEffectsPaintTest, FiltersBlurAndRecolourWhatTheBoxPaints) {
  ExpectPage("filtered_images",
             std::string(kPage) +
                 "<style>div{display:inline-block;width:40px;height:40px;margin:8px;"
                 "background:linear-gradient(to right,#f00,#ff0,#00f)}</style>"
                 "<div style='filter:blur(3px)'></div>"
                 "<div style='filter:grayscale(1)'></div>"
                 "<div style='filter:sepia(1) hue-rotate(90deg)'></div>"
                 "<div style='filter:invert(1) brightness(0.8)'></div>"
                 "<div style='filter:drop-shadow(4px 4px 2px #000)'></div>",
             200, 130);
}

TEST_F(BoxEffectsPaintTest, ACircleClipPathCutsAnImage) {
  ExpectPage("clip_path_circle_image",
             std::string(kPage) +
                 "<div style='width:60px;height:60px;clip-path:circle(40%);"
                 "background:conic-gradient(#f00,#ff0,#0a0,#00f,#f00)'></div>",
             70, 70);
}

TEST_F(BoxEffectsPaintTest, DottedAndDoubleOutlinesSitOutsideTheirOffset) {
  ExpectPage("outline_styles",
             std::string(kPage) +
                 "<style>div{width:50px;height:14px;margin:14px;background:#eee}</style>"
                 "<div style='outline:3px dotted #c03030'></div>"
                 "<div style='outline:6px double #3060c0;outline-offset:3px'></div>"
                 "<div style='outline:2px solid #30a030;outline-offset:-6px'></div>",
             100, 140);
}

// Values no page should give paint in bounded time and draw nothing where the result is not
// finite; the page around them still paints.
TEST_F(BoxEffectsPaintTest, HostileEffectValuesPaintBoundedAndLeaveThePageDrawn) {
  // Whether the effect, held at its bound, still reaches over the whole view.
  struct Case {
    const char* style;
    bool covers_view;
  };
  const Case cases[] = {
      {"filter:blur(100000px)", false},
      {"box-shadow:0 0 0 1000000000px #c03030", true},
      {"box-shadow:0 0 100000px 10px #c03030, inset 0 0 1e9px 1e9px #000", false},
      {"text-shadow:1e9px 1e9px 1e9px #000", false},
      {"transform:scale(0)", false},
      {"transform:matrix(1e30,0,0,1e30,0,0)", false},
      {"transform:matrix3d(1,0,0,0,0,1,0,0,0,0,1,0,0,0,0,0)", false},
      {"transform:translate(1e38px)", false},
      {"border-radius:1e30px", false},
      {"outline:2px solid #000;outline-offset:-1e9px", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.style);
    const auto start = std::chrono::steady_clock::now();
    const gfx2d::Bitmap painted = PaintPage(
        std::string(kPage) + "<div style='width:40px;height:20px;background:#3060c0;" + c.style +
            "'>xx</div><div style='width:20px;height:10px;background:#000'></div>",
        80, 60);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));
    // The page is painted: the canvas's white shows somewhere at the right, unless the effect
    // covers it.
    bool white = false;
    for (int32_t y = 0; y < 60 && !white; ++y) white = painted.GetColor(78, y) == 0xFFFFFFFFu;
    EXPECT_EQ(white, !c.covers_view);
  }
}

TEST_F(BoxEffectsPaintTest, DeeplyNestedTranslucentGroupsPaintWithoutCrashing) {
  std::string html = std::string(kPage) + "<style>div{opacity:0.99}</style>";
  constexpr int kDepth = 10000;
  for (int i = 0; i < kDepth; ++i) html += "<div>";
  html += "xx";
  const gfx2d::Bitmap painted = PaintPage(html, 40, 20);
  // The outer groups are painted: the canvas shows under them.
  EXPECT_EQ(painted.GetColor(39, 19), 0xFFFFFFFFu);
}

}  // namespace
}  // namespace engine
