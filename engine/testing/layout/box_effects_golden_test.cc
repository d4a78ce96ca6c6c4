// What the box painter draws of a box's effects (opacity, transforms, filters, rounded corners,
// shadows, clip paths and outlines), compared pixel for pixel with PNG goldens in
// tests/engine/paint/ (the fixed test font draws every glyph as a full square), and how hit
// tests and client rectangles follow transforms. A mismatch writes the picture that was drawn
// beside the test binary (paint-actual/NAME.png); KILN_REBASELINE=1 rewrites the goldens.

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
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

// A translucent box that paints only its colour and its outer shadow (its opacity drawn into
// them) looks as it does composited as a group, which it is when it holds anything (here an
// empty span): alike but for a few levels where its rounded edge meets its shadow. Two shadows
// that overlap each other are composited as a group whatever the box holds.
TEST_F(BoxEffectsPaintTest, ATranslucentBoxOfColourAndShadowsLooksAsItsGroupWould) {
  const struct {
    const char* style;
    uint32_t over_yellow;  // the box at three quarters over the yellow under it
  } cases[] = {
      {"background:#3366cc", 0x668099},
      {"background:#3366cc;border-radius:8px;box-shadow:4px 4px 0 rgba(0,0,0,0.4)", 0x668099},
      {"background:rgba(200,40,40,0.8);box-shadow:0 0 6px 3px #30a030, -3px 2px 0 #000", 0xDE6A18},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.style);
    const std::string box =
        std::string("<div style='margin:12px;width:60px;height:24px;opacity:0.75;") + c.style +
        "'>";
    const std::string under =
        "<div style='position:absolute;left:0;top:0;width:40px;height:60px;"
        "background:#ffcc00'></div>";
    const gfx2d::Bitmap folded = PaintPage(std::string(kPage) + under + box + "</div>", 100, 60);
    const gfx2d::Bitmap grouped =
        PaintPage(std::string(kPage) + under + box + "<span></span></div>", 100, 60);
    auto worst_channel = [](uint32_t a, uint32_t b) {
      int worst = 0;
      for (int shift : {0, 8, 16}) {
        worst = std::max(worst, std::abs(static_cast<int>((a >> shift) & 0xFF) -
                                         static_cast<int>((b >> shift) & 0xFF)));
      }
      return worst;
    };
    int worst = 0;
    for (int32_t y = 0; y < 60; ++y) {
      for (int32_t x = 0; x < 100; ++x) {
        worst = std::max(worst, worst_channel(folded.GetColor(x, y), grouped.GetColor(x, y)));
      }
    }
    EXPECT_LE(worst, 8);
    EXPECT_LE(worst_channel(folded.GetColor(30, 20), c.over_yellow), 2);
  }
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

// The mask properties by their plain names: a gradient fading the box out, a tiled dot sized,
// placed and repeated, a gradient masking by its luminance, and the mask box image cut into nine
// parts. Each paints as the same page given the older prefixed names does.
TEST_F(BoxEffectsPaintTest, MaskImagesCutTheBoxByTheirSizePositionRepeatAndMode) {
  const std::string style =
      "<style>div{width:50px;height:20px;margin:4px;padding:2px;background:#3060c0;"
      "border:2px solid #c03030;color:#fff}</style>";
  const struct {
    const char* plain;
    const char* prefixed;
  } boxes[] = {
      {"mask-image:linear-gradient(to right,#000,transparent)",
       "-webkit-mask-image:linear-gradient(to right,#000,transparent)"},
      {"mask-image:radial-gradient(#000 50%,transparent 51%);mask-size:12px 12px;"
       "mask-position:3px 50%;mask-repeat:repeat-x",
       "-webkit-mask-image:radial-gradient(#000 50%,transparent 51%);-webkit-mask-size:12px 12px;"
       "-webkit-mask-position:3px 50%;-webkit-mask-repeat:repeat-x"},
      {"mask-image:linear-gradient(#fff,#000);mask-mode:luminance",
       "-webkit-mask-image:linear-gradient(#fff,#000);mask-source-type:luminance"},
      {"mask-image:linear-gradient(#000,#000);mask-origin:content-box;mask-clip:content-box;"
       "mask-size:50% 100%;mask-repeat:no-repeat;mask-position:right",
       "-webkit-mask-image:linear-gradient(#000,#000);-webkit-mask-origin:content-box;"
       "-webkit-mask-clip:content-box;-webkit-mask-size:50% 100%;-webkit-mask-repeat:no-repeat;"
       "-webkit-mask-position:right"},
      {"-webkit-mask-box-image:linear-gradient(#000,rgba(0,0,0,.2)) 6",
       "-webkit-mask-box-image:linear-gradient(#000,rgba(0,0,0,.2)) 6"},
  };
  std::string plain = std::string(kPage) + style;
  std::string prefixed = plain;
  for (const auto& box : boxes) {
    plain += std::string("<div style='") + box.plain + "'>xx</div>";
    prefixed += std::string("<div style='") + box.prefixed + "'>xx</div>";
  }
  const gfx2d::Bitmap painted = PaintPage(plain, 70, 170);
  ExpectMatchesGolden("mask_images", painted);
  const gfx2d::Bitmap older = PaintPage(prefixed, 70, 170);
  int64_t differing = 0;
  for (int32_t y = 0; y < painted.height(); ++y) {
    for (int32_t x = 0; x < painted.width(); ++x) {
      differing += painted.GetColor(x, y) != older.GetColor(x, y);
    }
  }
  EXPECT_EQ(differing, 0);
  // The half-wide mask at the right of the fourth box's content box (x 12..62, y 104..124)
  // shows the background there and nothing of the left half, its text or the border.
  EXPECT_EQ(painted.GetColor(50, 114), 0xFF3060C0u);
  EXPECT_EQ(painted.GetColor(20, 114), 0xFFFFFFFFu);
  EXPECT_EQ(painted.GetColor(9, 114), 0xFFFFFFFFu);
  // The luminance mask keeps the top border of the third box (y 68..96) nearly whole and lets
  // the page's white through at its bottom.
  const uint32_t top = painted.GetColor(50, 69);
  const uint32_t bottom = painted.GetColor(50, 95);
  EXPECT_GT((top >> 16) & 0xFF, 0xB0u);
  EXPECT_LT((top >> 8) & 0xFF, 0x50u);
  EXPECT_GT(bottom & 0xFF, 0xF0u);
  EXPECT_GT((bottom >> 8) & 0xFF, 0xF0u);
}

// Two overlapping mask squares met by each plain operator, given through the mask shorthand
// or the mask-composite property: add keeps both, subtract the top square outside the bottom
// one, intersect their overlap, exclude both but the overlap. Each paints as the prefixed
// operator it stands for; match-source masks an image by its alpha.
TEST_F(BoxEffectsPaintTest, PlainMaskOperatorsAndTheMaskShorthandMeetLayersAsTheyShould) {
  const std::string style =
      "<style>div{width:30px;height:30px;margin:4px;background:#0a0}</style>";
  const std::string squares = "linear-gradient(#000,#000) 0 0/20px 20px no-repeat";
  const std::string under = "linear-gradient(#000,#000) 10px 10px/20px 20px no-repeat";
  const std::string prefixed_layers =
      "-webkit-mask-image:linear-gradient(#000,#000),linear-gradient(#000,#000);"
      "-webkit-mask-repeat:no-repeat;-webkit-mask-size:20px 20px;"
      "-webkit-mask-position:0 0,10px 10px;";
  const struct {
    const char* plain;
    const char* prefixed;
    bool top_alone;  // (5, 5): the top square outside the bottom one
    bool overlap;    // (15, 15)
    bool under_alone;  // (25, 25): the bottom square outside the top one
  } boxes[] = {
      {"add", "source-over", true, true, true},
      {"subtract", "source-out", true, false, false},
      {"intersect", "source-in", false, true, false},
      {"exclude", "xor", true, false, true},
  };
  std::string plain = std::string(kPage) + style;
  std::string prefixed = plain;
  for (const auto& box : boxes) {
    plain += "<div style='mask:" + squares + " " + box.plain + "," + under + "'></div>";
    prefixed += "<div style='" + prefixed_layers + "-webkit-mask-composite:" + box.prefixed +
                "'></div>";
  }
  // The longhand given alone, and the modes: the image's alpha by match-source (as auto), its
  // luminance through the shorthand.
  plain += "<div style='mask:" + squares + "," + under + ";mask-composite:intersect'></div>";
  prefixed += "<div style='" + prefixed_layers + "-webkit-mask-composite:source-in'></div>";
  plain += "<div style='mask:linear-gradient(to right,#fff,#000) match-source'></div>"
           "<div style='mask:linear-gradient(to right,#fff,#000) luminance'></div>";
  prefixed += "<div style='-webkit-mask-image:linear-gradient(to right,#fff,#000)'></div>"
              "<div style='-webkit-mask-image:linear-gradient(to right,#fff,#000);"
              "mask-source-type:luminance'></div>";
  const gfx2d::Bitmap painted = PaintPage(plain, 40, 250);
  ExpectMatchesGolden("plain_mask_operators", painted);
  const gfx2d::Bitmap older = PaintPage(prefixed, 40, 250);
  int64_t differing = 0;
  for (int32_t y = 0; y < painted.height(); ++y) {
    for (int32_t x = 0; x < painted.width(); ++x) {
      differing += painted.GetColor(x, y) != older.GetColor(x, y);
    }
  }
  EXPECT_EQ(differing, 0);
  constexpr uint32_t kGreen = 0xFF00AA00u;
  constexpr uint32_t kWhite = 0xFFFFFFFFu;
  for (size_t i = 0; i < std::size(boxes); ++i) {
    SCOPED_TRACE(boxes[i].plain);
    // Each box starts 8 px in, 4 px down and 34 px below the one before it (their margins collapse).
    const int32_t top = 4 + 34 * static_cast<int32_t>(i);
    EXPECT_EQ(painted.GetColor(8 + 5, top + 5), boxes[i].top_alone ? kGreen : kWhite);
    EXPECT_EQ(painted.GetColor(8 + 15, top + 15), boxes[i].overlap ? kGreen : kWhite);
    EXPECT_EQ(painted.GetColor(8 + 25, top + 25), boxes[i].under_alone ? kGreen : kWhite);
  }
  // The alpha mask shows the whole box; the luminance one fades it out to the right.
  EXPECT_EQ(painted.GetColor(8 + 28, 4 + 34 * 5 + 15), kGreen);
  EXPECT_GT((painted.GetColor(8 + 28, 4 + 34 * 6 + 15) >> 16) & 0xFF, 0xE0u);
  EXPECT_LT((painted.GetColor(8 + 1, 4 + 34 * 6 + 15) >> 16) & 0xFF, 0x20u);
}

// Decoration lines in each style, propagated from the boxes that give them to the text inside
// them in the giver's colour: a block's dotted red underline reaches its inline descendants
// (the span adds its own green wavy overline) but not an inline block, a float or a positioned
// box inside it; double, dashed and wavy lines keep their patterns. The glyphs are transparent
// so the lines show whole.
TEST_F(BoxEffectsPaintTest, DecorationLinesTakeTheirStyleAndReachInlineDescendants) {
  const gfx2d::Bitmap painted = PaintPage(
      std::string(kPage) +
          "<style>div{font-size:20px;line-height:30px;margin:0 0 6px;color:transparent}"
          "span{color:transparent}</style>"
          "<div style='text-decoration:underline dotted #c00000'>aa <span style='"
          "text-decoration:overline wavy #00a000'>bb</span> <span style='display:inline-block'>"
          "cc</span></div>"
          "<div style='text-decoration:line-through double #c00000'>dd</div>"
          "<div style='text-decoration:underline dashed #c00000'>eeee</div>"
          "<div style='text-decoration:underline wavy #c00000'>ffff</div>"
          "<div style='text-decoration:underline #c00000'>g<span style='float:right'>h</span>"
          "<span style='position:absolute'>i</span></div>",
      220, 200);
  ExpectMatchesGolden("decoration_styles_and_propagation", painted);
  // Reddish or greenish pixels (the wave is smoothed) in the columns [x0, x1) of the rows
  // [y0, y1).
  enum Hue { kRed, kGreen };
  const auto count = [&](int32_t x0, int32_t x1, int32_t y0, int32_t y1, Hue hue) {
    int32_t found = 0;
    for (int32_t y = y0; y < y1; ++y) {
      for (int32_t x = x0; x < x1; ++x) {
        const uint32_t c = painted.GetColor(x, y);
        const uint32_t r = (c >> 16) & 0xFF, g = (c >> 8) & 0xFF, b = c & 0xFF;
        found += hue == kRed ? r > 0x80 && g < 0x60 && b < 0x60 : g > 0x80 && r < 0x60 && b < 0x60;
      }
    }
    return found;
  };
  // Glyphs are 20 px squares from x 4: "aa " then "bb" (64..104), " ", the inline block (124..).
  EXPECT_GT(count(64, 104, 0, 30, kRed), 0);
  EXPECT_GT(count(64, 104, 0, 30, kGreen), 0);
  EXPECT_EQ(count(4, 60, 0, 30, kGreen), 0);
  EXPECT_EQ(count(124, 164, 0, 30, kRed), 0);
  // Dotted: gaps between the dots of the first line's underline.
  EXPECT_LT(count(4, 60, 0, 30, kRed), 40);
  // The float at the right and the positioned box after "g" are not underlined.
  EXPECT_GT(count(4, 24, 144, 174, kRed), 0);
  EXPECT_EQ(count(24, 220, 144, 174, kRed), 0);
}

// A box that preserves 3D lets its children share its space: a child turned back by as much as
// its parent is turned shows flat and whole, where a flattening parent squeezes it twice; and
// children are painted farthest first, so the nearer red box covers the blue one after it in
// the tree, unless their parent flattens them.
TEST_F(BoxEffectsPaintTest, ChildrenOfABoxThatPreserves3DShareItsSpaceAndPaintByDepth) {
  const std::string page =
      std::string(kPage) +
      "<style>.p{width:60px;height:20px;margin:0 0 8px 10px;transform:rotateY(60deg)}"
      ".c{height:20px;background:#3060c0;transform:rotateY(-60deg)}"
      ".d{position:relative;width:60px;height:30px;margin:0 0 8px 10px}"
      ".d div{position:absolute;left:10px;top:0;width:30px;height:30px}</style>"
      "<div class=p style='transform-style:preserve-3d'><div class=c></div></div>"
      "<div class=p><div class=c></div></div>"
      "<div class=d style='transform-style:preserve-3d'>"
      "<div style='background:#c03030;transform:translateZ(10px)'></div>"
      "<div style='background:#3060c0;left:20px;transform:translateZ(-10px)'></div></div>"
      "<div class=d><div style='background:#c03030;transform:translateZ(10px)'></div>"
      "<div style='background:#3060c0;left:20px;transform:translateZ(-10px)'></div></div>";
  const gfx2d::Bitmap painted = PaintPage(page, 90, 130);
  ExpectMatchesGolden("preserve_3d_shared_space", painted);
  // The width each row's blue shows at its middle.
  const auto blue_width = [&](int32_t y) {
    int32_t width = 0;
    for (int32_t x = 0; x < painted.width(); ++x) width += painted.GetColor(x, y) == 0xFF3060C0u;
    return width;
  };
  // Shared: the child's turns cancel, and it covers its parent's laid-out 60 px (x 14..74).
  EXPECT_EQ(blue_width(14), 60);
  EXPECT_EQ(painted.GetColor(15, 14), 0xFF3060C0u);
  // Flattened: squeezed by its parent's turn and its own, a quarter as wide.
  EXPECT_NEAR(blue_width(14 + 28), 15, 1);
  // Where the boxes overlap (x 34..54), the nearer red covers the blue in the shared space, and
  // the later blue covers the red in the flattened one.
  EXPECT_EQ(painted.GetColor(45, 56 + 15), 0xFFC03030u);
  EXPECT_EQ(painted.GetColor(45, 56 + 38 + 15), 0xFF3060C0u);
}

// The translate, rotate and scale properties move the box as their transform functions do,
// given in a style attribute or a sheet, and the box takes hits where it shows.
TEST_F(BoxEffectsPaintTest, IndividualTransformPropertiesPlaceTheBox) {
  ExpectPage("individual_transform_properties",
             std::string(kPage) +
                 "<style>div{width:30px;height:16px;margin:10px;background:#c03030}"
                 " .s{scale:1.5 0.5}</style>"
                 "<div id=t style='translate:30px 4px'></div>"
                 "<div id=r style='rotate:45deg'></div>"
                 "<div id=s class=s></div>"
                 "<div id=a style='translate:10px;rotate:90deg;scale:0.5'></div>",
             100, 150);
  EXPECT_EQ(Run("getComputedStyle(t).translate + '|' + getComputedStyle(r).rotate + '|' + "
                "getComputedStyle(s).scale"),
            "30px 4px|45deg|1.5 0.5");
  // The moved box shows beyond where it was laid out and is gone from its first place.
  EXPECT_EQ(Run("document.elementFromPoint(65, 20).id"), "t");
  EXPECT_EQ(Run("document.elementFromPoint(16, 16).id"), "");
  EXPECT_EQ(Run("t.style.translate = 'none'; document.elementFromPoint(16, 16).id"), "t");
}

// An isolated box composites what it holds as one group: a child that blends meets only what
// the group painted (here nothing, so it shows its own colour), while a child of a box that
// does not isolate blends with the yellow band under both.
TEST_F(BoxEffectsPaintTest, IsolatedGroupsKeepTheBlendsInsideThem) {
  const gfx2d::Bitmap painted = PaintPage(
      std::string(kPage) +
          "<style>.band{position:absolute;left:0;top:0;width:100px;height:60px;"
          "background:#ffff00}"
          " .g{margin:4px;height:22px} .c{width:30px;height:22px;background:#00ffff;"
          "mix-blend-mode:multiply;display:inline-block;margin-right:4px}</style>"
          "<div class=band></div>"
          "<div class=g style='position:relative'><span class=c></span>"
          "<span class=c style='mix-blend-mode:difference'></span></div>"
          "<div class=g style='position:relative;isolation:isolate;margin-top:-4px'>"
          "<span class=c></span><span class=c style='mix-blend-mode:difference'></span></div>",
      100, 60);
  ExpectMatchesGolden("isolation_and_blend_modes", painted);
  // Not isolated: cyan times yellow is green, and their difference is magenta.
  EXPECT_EQ(painted.GetColor(10, 10), 0xFF00FF00u);
  EXPECT_EQ(painted.GetColor(44, 10), 0xFFFF00FFu);
  // Isolated: the children meet the group's own transparent pixels and stay cyan.
  EXPECT_EQ(painted.GetColor(10, 40) & 0xFFFFFF, 0x00FFFFu);
}

// A parent's perspective shows its turned child foreshortened, nearer edge larger, about the
// parent's perspective origin; a box turned to show its back draws its back unless its style
// hides it, and a hidden back takes no hits.
TEST_F(BoxEffectsPaintTest, PerspectiveForeshortensAndHiddenBackFacesDrawNothing) {
  ExpectPage("foreshortened_boxes_and_hidden_back_faces",
             std::string(kPage) +
                 "<style>.p{perspective:60px;margin:6px;width:60px;height:30px;"
                 "background:#eee} .p div{width:40px;height:30px;margin-left:10px;"
                 "background:linear-gradient(to right,#c03030,#3060c0)}</style>"
                 "<div class=p><div style='transform:rotateY(50deg)'></div></div>"
                 "<div class=p style='perspective-origin:0 0'><div "
                 "style='transform:rotateX(40deg)'></div></div>"
                 "<div class=p><div id=back style='transform:rotateY(180deg)'></div></div>"
                 "<div class=p><div id=hidden style='transform:rotateY(180deg);"
                 "backface-visibility:hidden'></div></div>"
                 "<div class=p><div id=mirror style='transform:scaleX(-1);"
                 "backface-visibility:hidden'></div></div>",
             80, 190);
  EXPECT_EQ(Run("document.elementFromPoint(30, 90).id"), "back");
  EXPECT_EQ(Run("document.elementFromPoint(30, 126).id"), "");
  // Mirrored in the plane, a box still faces the viewer.
  EXPECT_EQ(Run("document.elementFromPoint(30, 162).id"), "mirror");
}

// A backdrop filter filters what was painted behind the box within its border box, inside its
// rounded corners, under the box's own background, and at the box's opacity; a url() filter
// names no filter element the document knows, so its box paints unfiltered.
TEST_F(BoxEffectsPaintTest, BackdropFiltersFilterWhatLiesBehindTheBox) {
  const gfx2d::Bitmap painted = PaintPage(
      std::string(kPage) +
          "<style>.back{position:relative;width:120px;height:30px;margin-bottom:4px;"
          "background:linear-gradient(to right,#f00 50%,#00f 50%)} .f{position:absolute;"
          "left:10px;top:5px;width:100px;height:20px;border-radius:10px}</style>"
          "<div class=back><div class=f style='backdrop-filter:grayscale(1)'></div></div>"
          "<div class=back><div class=f style='backdrop-filter:blur(4px) brightness(1.5);"
          "background:rgba(255,255,255,0.3)'></div></div>"
          "<div class=back><div class=f style='backdrop-filter:invert(1);opacity:0.5;"
          "transform:rotate(10deg)'></div></div>"
          "<div class=back><div class=f style='backdrop-filter:url(#none)'></div>"
          "<div class=f style='top:10px;height:10px;filter:url(#none);background:#0a0'></div>"
          "</div>",
      130, 140);
  ExpectMatchesGolden("backdrop_filters", painted);
  // Red and blue turn grey inside the box; its rounded corner and what lies beyond the box keep
  // their colour.
  const uint32_t grey_red = painted.GetColor(40, 19);
  EXPECT_EQ((grey_red >> 16) & 0xFF, grey_red & 0xFF);
  EXPECT_EQ((grey_red >> 8) & 0xFF, grey_red & 0xFF);
  EXPECT_EQ(painted.GetColor(15, 10), 0xFFFF0000u);
  EXPECT_EQ(painted.GetColor(8, 19), 0xFFFF0000u);
  // The url() filters leave what they cover as it is.
  EXPECT_EQ(painted.GetColor(30, 111), 0xFFFF0000u);
  EXPECT_EQ(painted.GetColor(30, 119), 0xFF00AA00u);
}

// A filter list that names a filter element the document does not have is ignored whole: the
// box keeps its colour, as it does with no filter, where the same list without the reference
// greys it.
TEST_F(BoxEffectsPaintTest, AFilterListNamingAMissingFilterElementIsIgnoredWhole) {
  const struct {
    const char* filter;
    bool grey;
  } cases[] = {
      {"grayscale(1)", true},
      {"grayscale(1) url(#missing)", false},
      {"url(#missing) grayscale(1) blur(2px)", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.filter);
    const gfx2d::Bitmap painted =
        PaintPage(std::string(kPage) + "<div style='width:40px;height:20px;background:#c03030;"
                                       "filter:" + c.filter + "'></div>",
                  60, 40);
    const uint32_t middle = painted.GetColor(24, 14);
    EXPECT_EQ(middle != 0xFFC03030u, c.grey);
    EXPECT_EQ(((middle >> 16) & 0xFF) == (middle & 0xFF), c.grey);
  }
}

// A span broken across lines rounds and shadows its strip: the corners and the start and end of
// its shadow show on the first and last pieces, cut straight at the break; a span that clones
// its decorations rounds and shadows every piece whole.
TEST_F(BoxEffectsPaintTest, InlineBoxesRoundAndShadowEachPieceOfTheirStrip) {
  ExpectPage("inline_box_corners_and_shadows",
             std::string(kPage) +
                 "<style>div{width:64px;margin:6px 8px 14px;line-height:20px} span{padding:2px 4px;"
                 "background:#e0e8ff;border:2px solid #3060c0;border-radius:8px;"
                 "box-shadow:3px 3px 2px rgba(0,0,0,0.5), inset 0 0 0 2px #c03030}</style>"
                 "<div>a <span>bb cc dd</span></div>"
                 "<div>a <span style='box-decoration-break:clone'>bb cc dd</span></div>",
             90, 150);
}

// A change of one of the paint effects repaints the box it is on (with its text) and lays
// nothing out again: the other boxes of the page ask for no repaint, just as for a change of the
// box's background colour.
TEST_F(BoxEffectsPaintTest, ChangingAnEffectRepaintsOnlyItsBoxWithoutALayout) {
  // How many nodes each change repaints: the box and its text; a decoration also restyles the
  // text it reaches, which repaints its line.
  const struct {
    const char* change;
    int32_t repainted;
  } changes[] = {
      {"backgroundColor = '#000'", 2},
      {"opacity = '0.5'", 2},
      {"transform = 'rotate(30deg)'", 2},
      {"filter = 'blur(2px)'", 2},
      {"borderRadius = '8px'", 2},
      {"boxShadow = '3px 3px 2px #000'", 2},
      {"clipPath = 'circle(40%)'", 2},
      {"maskImage = 'linear-gradient(#000, transparent)'", 2},
      {"maskComposite = 'exclude'", 2},
      {"outline = '2px dotted #000'", 2},
      {"textDecoration = 'underline wavy #c00000'", 3},
      {"mixBlendMode = 'multiply'", 2},
      {"isolation = 'isolate'", 2},
      {"backfaceVisibility = 'hidden'", 2},
  };
  const std::string page = std::string(kPage) +
                           "<div style='width:40px;height:20px;background:#3060c0'>a</div>"
                           "<div id=b style='width:40px;height:20px;background:#c03030'>b</div>"
                           "<div style='width:40px;height:20px;background:#30a030'>c</div>";
  for (const auto& c : changes) {
    SCOPED_TRACE(c.change);
    PaintPage(page, 60, 80);
    const int32_t layouts = view_->layout_count();
    Run(std::string("document.getElementById('b').style.") + c.change);
    frame_->document()->SetLifecycleState(kLifecycleUpdatePending);
    view_->RunFullLifecycle();
    EXPECT_EQ(view_->layout_count(), layouts);
    EXPECT_EQ(view_->last_paint_invalidation().repainted, c.repainted);
  }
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
      {"filter:blur(100000px) drop-shadow(1e9px 1e9px 1e9px #000)", false},
      {"filter:drop-shadow(-1e9px 0 1e9px #000) blur(100000px) drop-shadow(0 1e9px 0 #000)",
       false},
      {"box-shadow:0 0 0 1000000000px #c03030", true},
      {"box-shadow:0 0 100000px 10px #c03030, inset 0 0 1e9px 1e9px #000", false},
      {"text-shadow:1e9px 1e9px 1e9px #000", false},
      {"transform:scale(0)", false},
      {"transform:matrix(1e30,0,0,1e30,0,0)", false},
      {"transform:matrix3d(1,0,0,0,0,1,0,0,0,0,1,0,0,0,0,0)", false},
      {"transform:translate(1e38px)", false},
      {"border-radius:1e30px", false},
      {"outline:2px solid #000;outline-offset:-1e9px", false},
      {"mask-image:linear-gradient(#000,transparent);mask-size:1e9px 1e9px", false},
      {"mask-image:radial-gradient(#000,transparent);mask-size:0.001px 0.001px", false},
      {"mask-image:linear-gradient(#000,#000);mask-position:1e9px -1e9px;mask-repeat:no-repeat",
       false},
      {"-webkit-mask-box-image:linear-gradient(#000,#000) 1e9 / 1e9px / 1e9px", false},
      {"transform:rotateY(80deg);backface-visibility:hidden", false},
      {"translate:1e30px 1e30px", false},
      {"rotate:1e30deg;scale:1e30", false},
      {"backdrop-filter:blur(100000px)", false},
      {"backdrop-filter:drop-shadow(1e9px 1e9px 1e9px #000)", false},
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

TEST_F(BoxEffectsPaintTest, DeeplyNestedGroupsPaintWithoutCrashing) {
  for (const char* group : {"opacity:0.99", "isolation:isolate", "mix-blend-mode:multiply",
                            "perspective:10px;transform:rotateX(1deg)",
                            "transform-style:preserve-3d;transform:rotateY(1deg)"}) {
    SCOPED_TRACE(group);
    std::string html = std::string(kPage) + "<style>div{" + group + "}</style>";
    constexpr int kDepth = 10000;
    for (int i = 0; i < kDepth; ++i) html += "<div>";
    html += "xx";
    const auto start = std::chrono::steady_clock::now();
    const gfx2d::Bitmap painted = PaintPage(html, 40, 20);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(60));
    // The outer groups are painted: the canvas shows under them.
    EXPECT_EQ(painted.GetColor(39, 19), 0xFFFFFFFFu);
  }
}

}  // namespace
}  // namespace engine
