/*
 * Checks the style computations in two ways. The pure helpers get literal inputs, with the
 * string-list hash compared against a separately written form of the same arithmetic. The backdrop
 * and shorthand computations need a real document, so their tests commit a small page first.
 * BackdropTest lays out each page through Show, then has Behind collect the colours over the
 * target's own bounding box and return them with the opaque flag.
 */
#include "engine/inspector/style_computations.h"

#include <gtest/gtest.h>
#include <stdint.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/css/cssom/rule_wrapper.h"
#include "engine/css/cssom/style_sheet.h"
#include "engine/css/cssom/style_sheet_list.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/element.h"
#include "engine/frame/in_process_frame.h"
#include "engine/frame/page/test/engine_page_test_fixture.h"
#include "engine/heap/ref_string_utf8.h"
#include "engine/heap/test/test_strings.h"
#include "engine/inspector/node_tree_bindings.h"

namespace engine {
namespace {

// The fourth case holds near misses: a capital letter, a leading colon, a trailing space and a
// missing hyphen each have to match nothing. The 31 in the next one is all five bits together, 1 +
// 2 + 4 + 8 + 16.
TEST(StyleComputationsTest, PseudoClassNamesAreMatchedExactly) {
  struct Case {
    std::vector<std::string> names;
    ForcedPseudoClassFlags flags;
  } cases[] = {
      {{}, 0},
      {{"hover"}, kForcedHover},
      {{"nonesuch", "focus"}, kForcedFocus},
      {{"Hover", ":hover", "focus ", "focuswithin"}, 0},
      {{"active", "visited", "focus-within", "hover", "focus"}, 31},
      {{"hover", "hover"}, kForcedHover},
  };
  for (const Case& c : cases) {
    auto names = std::make_unique<std::vector<RefString>>();
    for (const std::string& name : c.names) names->push_back(FromUtf8(name));
    EXPECT_EQ(ParsePseudoClassNames(std::move(names)), c.flags) << c.names.size();
  }
  EXPECT_EQ(ParsePseudoClassNames(nullptr), 0u);
}

// Plain numbers are used on both sides, so renumbering either the kinds or the flags shows up
// here. Kind 20 lies between mapped kinds and still has to give 0.
TEST(StyleComputationsTest, ForcedFlagsOfThePseudoClassKinds) {
  EXPECT_EQ(ForcedFlagOfPseudoKind(19), 1u);
  EXPECT_EQ(ForcedFlagOfPseudoKind(21), 2u);
  EXPECT_EQ(ForcedFlagOfPseudoKind(23), 4u);
  EXPECT_EQ(ForcedFlagOfPseudoKind(15), 8u);
  EXPECT_EQ(ForcedFlagOfPseudoKind(22), 16u);
  EXPECT_EQ(ForcedFlagOfPseudoKind(20), 0u);
}

// An independent form of the 64-to-32-bit integer mix and the per-string fold.
uint32_t ReferenceWangHash(uint64_t key) {
  // Every step wraps modulo 2^64, and only the low 32 bits of the final value are returned.
  key += ~(key << 32);
  key ^= (key >> 22);
  key += ~(key << 13);
  key ^= (key >> 8);
  key += (key << 3);
  key ^= (key >> 15);
  key += ~(key << 27);
  key ^= (key >> 31);
  return static_cast<uint32_t>(key);
}

TEST(StyleComputationsTest, StringListHashFoldsEachStoredHash) {
  std::vector<RefString> list = {FromUtf8("red"), FromUtf8("10px"), FromUtf8("")};
  uint32_t expected = ReferenceWangHash(list.size());
  for (const RefString& text : list) {
    const uint64_t s = runtime_base::RecordHash(text.record());
    // The 128-bit product is cut to its low 64 bits on the next step, which equals the wrapping
    // 64-bit multiplication in StringListHash. The subtraction then wraps in the same way.
    const unsigned __int128 product =
        static_cast<unsigned __int128>(expected) * 0x476ad3e5f09409f7ull;
    const uint64_t low = static_cast<uint64_t>(product) - s * 0x979dc38a03e94deull;
    expected = static_cast<uint32_t>(low >> 32);
  }
  EXPECT_EQ(StringListHash(list), expected);
  // With no texts to fold, the hash is just the mixed length.
  EXPECT_EQ(StringListHash({}), ReferenceWangHash(0));
  // Order matters to the hash; equality is position by position.
  std::vector<RefString> swapped = {FromUtf8("10px"), FromUtf8("red"), FromUtf8("")};
  EXPECT_NE(StringListHash(list), StringListHash(swapped));
  EXPECT_TRUE(StringListEqual(list, {FromUtf8("red"), FromUtf8("10px"), FromUtf8("")}));
  EXPECT_FALSE(StringListEqual(list, swapped));
  EXPECT_FALSE(StringListEqual(list, {FromUtf8("red"), FromUtf8("10px")}));
}

TEST(StyleComputationsTest, CentreHalvesRoundTowardZero) {
  using runtime_base::SubpixelLength;
  using runtime_base::SubpixelRect;
  // Negative and odd raw values tell truncation from flooring. Horizontally 10 + 1 = 11;
  // vertically -5 + -1 = -6, where flooring -1.5 would have given -7.
  SubpixelRect rect{{SubpixelLength::FromRaw(10), SubpixelLength::FromRaw(-5)},
                    {SubpixelLength::FromRaw(3), SubpixelLength::FromRaw(-3)}};
  runtime_base::SubpixelPair centre = LayoutRectCenter(rect);
  EXPECT_EQ(centre.first.Raw(), 11);
  EXPECT_EQ(centre.second.Raw(), -6);
  auto protocol = MakeProtocolRect(1.5f, 2, 3, 4.25f);
  // 1.5 and 4.25 are exact in binary floating point, so plain equality holds.
  EXPECT_EQ(protocol->x, 1.5);
  EXPECT_EQ(protocol->height, 4.25);
}

TEST(StyleComputationsTest, GradientStopsOverTheColoursBelow) {
  const uint32_t half_red = 0x80FF0000;
  const uint32_t blue = 0xFF0000FF;
  std::vector<uint32_t> stops = {half_red, 0xFFFFFFFF};
  // Over one opaque colour: one colour per stop, each blended over it.
  std::vector<uint32_t> colours = {blue};
  bool has_colour = false;
  // Starts true, standing for the opaque blue below; the half-transparent stop must not turn it
  // off.
  bool found = true;
  AddGradientStopColors(stops, &colours, &has_colour, &found);
  EXPECT_EQ(colours, (std::vector<uint32_t>{BlendColorOver(half_red, blue), 0xFFFFFFFF}));
  EXPECT_TRUE(has_colour);
  // Over two colours: nothing can be told.
  colours = {blue, 0xFF00FF00};
  has_colour = false;
  // Reset to false to show that the two-colour case leaves the flag alone and does not recompute
  // it from the stops.
  found = false;
  AddGradientStopColors(stops, &colours, &has_colour, &found);
  EXPECT_TRUE(colours.empty());
  EXPECT_FALSE(found);
  // Into nothing: the stops themselves; found only when every stop is opaque.
  colours.clear();
  // `found` is still false here, so the stops decide it, and the half-transparent red keeps it
  // false.
  AddGradientStopColors(stops, &colours, &has_colour, &found);
  EXPECT_EQ(colours, stops);
  EXPECT_FALSE(found);
  colours.clear();
  // The flag has to enter as false for this check to mean anything, because a true one is never
  // recomputed. Two opaque stops then turn it on.
  AddGradientStopColors({blue, 0xFFFFFFFF}, &colours, &has_colour, &found);
  EXPECT_TRUE(found);
}

TEST(StyleComputationsTest, SourceOverBlending) {
  // The first two lines take the shortcuts for alpha 255 and 0. The third goes through the full
  // formula and fixes the rounding: red 128 and blue 127.
  EXPECT_EQ(BlendColorOver(0xFF102030, 0xFFFFFFFF), 0xFF102030u);
  EXPECT_EQ(BlendColorOver(0x00102030, 0xFFFFFFFF), 0xFFFFFFFFu);
  EXPECT_EQ(BlendColorOver(0x80FF0000, 0xFF0000FF), 0xFF80007Fu);
  // Over transparency the colour keeps its own alpha.
  EXPECT_EQ(BlendColorOver(0x80FF0000, 0x00000000), 0x80FF0000u);
}

class BackdropTest : public EnginePageTest {
 protected:
  // The zero margin puts the first box at the page's origin, so the sizes in a case alone decide
  // what covers the target. Style and layout are updated before returning, since Behind reads
  // boxes straight away.
  void Show(const std::string& body) {
    Commit("<!doctype html><body style='margin:0; font:10px/10px monospace'>" + body);
    frame_ = MainInProcessFrame();
    frame_->document()->UpdateStyleAndLayoutForNode(frame_->document()->documentElement());
  }
  Element* ById(const char* id) { return frame_->document()->GetElementById(InternedString(id)); }
  // The colours behind the element's box, and whether they are opaque.
  std::pair<std::vector<uint32_t>, bool> Behind(const char* id) {
    std::vector<uint32_t> colours;
    Element* element = ById(id);
    bool found = CollectBackdropColors(element->AbsoluteBoundingBox(), *frame_->document(),
                                       element, &colours);
    return {colours, found};
  }

  // Null until Show has run; ById and Behind dereference it, so Show has to come first.
  InProcessFrame* frame_ = nullptr;
};

TEST_F(BackdropTest, ColoursBehindAnElement) {
  // The target has no background of its own, so it adds no colour even though the walk includes
  // it.
  const std::string kTarget = "<div id=t style='width:20px; height:10px'></div>";
  // Each case names the colours expected behind the 20 by 10 target and whether an opaque one was
  // found. Where an absolutely positioned sibling is involved, the target is positioned too, so
  // that it paints above that sibling; otherwise the walk would stop at the target before reaching
  // it.
  struct Case {
    const char* what;
    std::string body;
    std::vector<uint32_t> colours;
    bool found;
  } cases[] = {
      {"a half-transparent box over an opaque page",
       "<div style='background:#0000ff; width:100px; height:100px'>"
       "<div style='background:rgba(255,0,0,0.5); width:80px; height:80px'>" + kTarget +
           "</div></div>",
       {BlendColorOver(0x80FF0000, 0xFF0000FF)},
       true},
      {"a half-transparent colour alone",
       "<div style='background:rgba(255,0,0,0.5); width:80px; height:80px'>" + kTarget +
           "</div>",
       {0x80FF0000},
       false},
      {"an image between the backdrop and the element",
       "<div style='background:#0000ff; width:100px; height:100px; position:relative'>"
       "<img style='position:absolute; left:0; top:0; width:50px; height:50px'>"
       "<div id=t style='position:relative; width:20px; height:10px'></div></div>",
       {},
       false},
      {"a coloured box below that covers only part of the element",
       "<div style='background:#0000ff; width:100px; height:100px; position:relative'>"
       "<div style='position:absolute; left:0; top:0; width:10px; height:10px;"
       " background:#00ff00'></div>"
       "<div id=t style='position:relative; width:20px; height:10px'></div></div>",
       {},
       false},
      {"a gradient over one opaque colour",
       "<div style='background:#0000ff; width:100px; height:100px'>"
       "<div style='background-image:linear-gradient(rgba(255,0,0,0.5), #ffffff); width:80px;"
       " height:80px'>" + kTarget + "</div></div>",
       {BlendColorOver(0x80FF0000, 0xFF0000FF), 0xFFFFFFFF},
       true},
      {"a gradient over two colours",
       "<div style='background-image:linear-gradient(#ff0000, #ffffff); width:100px;"
       " height:100px'><div style='background-image:linear-gradient(rgba(0,0,255,0.5), #000);"
       " width:80px; height:80px'>" + kTarget + "</div></div>",
       {},
       true},
  };
  // In the partial-cover case the green box is 10 wide and the target 20, so the blue already
  // collected is thrown away as well. In the last case the lower gradient leaves two opaque
  // colours and sets the flag; the upper one empties the list but leaves the flag true.
  for (const Case& c : cases) {
    Show(c.body);
    auto [colours, found] = Behind("t");
    EXPECT_EQ(colours, c.colours) << c.what;
    EXPECT_EQ(found, c.found) << c.what;
  }
}

TEST_F(EnginePageTest, ShorthandValueAfterOneLonghandChanges) {
  Commit("<p>x</p>");
  Document& document = *MainInProcessFrame()->document();
  // The value sets top and bottom to 1px and the sides to 2px. With the top at 5px, three values
  // are needed, and the left is omitted because it equals the right.
  EXPECT_EQ(RefStringToUtf8(
                ComputeShorthandValueAfterChange(document, FromUtf8("margin"), FromUtf8("1px 2px"),
                                                 FromUtf8("margin-top"), FromUtf8("5px"))),
            "5px 2px 1px");
  // A value that does not parse changes nothing.
  EXPECT_EQ(
      RefStringToUtf8(ComputeShorthandValueAfterChange(
          document, FromUtf8("margin"), FromUtf8("1px"), FromUtf8("margin-top"), FromUtf8("}{"))),
      "1px");
}

}  // namespace
}  // namespace engine
