#include "runtime_base/fonts/font.h"

#include <fstream>
#include <iterator>
#include <memory>
#include <numeric>
#include <string>

#include "gtest/gtest.h"
#include "runtime_base/fonts/font_cache_purge.h"
#include "runtime_base/fonts/test/test_font_configuration.h"
#include "win/desktop/font_service.h"

namespace runtime_base {
namespace {

constexpr const char* kTestFamily = kTestFontFamily;

class FontTest : public TestFontConfigurationTest {};

TEST_F(FontTest, TestFontHasExactMetricsAndAdvances) {
  std::shared_ptr<const Font> font = Font::ForDescription({{kTestFamily}, 10});
  ASSERT_TRUE(font);
  EXPECT_EQ(font->family(), kTestFamily);
  const FontMetrics& m = font->metrics();
  EXPECT_EQ(m.ascent, 8);
  EXPECT_EQ(m.descent, 2);
  EXPECT_EQ(m.line_gap, 0);
  EXPECT_EQ(m.LineSpacing(), 10);
  EXPECT_EQ(m.AscentFor(0), 8);
  EXPECT_EQ(m.AscentFor(1), 5);
  EXPECT_FLOAT_EQ(m.zero_advance, 10);

  // Every character, the space and characters outside the font's map included, advances one em.
  const ShapedRun run = font->Shape(u"aa b\u4e00");
  EXPECT_EQ(run.glyphs.size(), 5u);
  EXPECT_EQ(run.width, 5 * 640);
  EXPECT_EQ(run.character_advances, (std::vector<int32_t>{640, 640, 640, 640, 640}));
  EXPECT_TRUE(font->Shape(u"").glyphs.empty());

  // A surrogate pair is one character: its second unit gets no advance of its own.
  const ShapedRun pair = font->Shape(u"a\U0001F600");
  EXPECT_EQ(pair.width, 2 * 640);
  EXPECT_EQ(pair.character_advances, (std::vector<int32_t>{640, 640, 0}));

  // A fractional size keeps its fraction in 1/64 px.
  std::shared_ptr<const Font> small = Font::ForDescription({{kTestFamily}, 10.5f});
  ASSERT_TRUE(small);
  EXPECT_EQ(small->Shape(u"ab").width, 2 * 672);
}

TEST_F(FontTest, FirstInstalledFamilyGivesTheFaceAndEqualDescriptionsShareIt) {
  EXPECT_FALSE(Font::ForDescription({{"No Such Family Here"}, 12}));
  std::shared_ptr<const Font> font =
      Font::ForDescription({{"No Such Family Here", kTestFamily, "DejaVu Sans"}, 12});
  ASSERT_TRUE(font);
  EXPECT_EQ(font->family(), kTestFamily);
  EXPECT_EQ(font, Font::ForDescription({{"No Such Family Here", kTestFamily, "DejaVu Sans"}, 12}));
  std::shared_ptr<const Font> other_size = Font::ForDescription({{kTestFamily}, 13});
  ASSERT_TRUE(other_size);
  EXPECT_NE(font, other_size);
  EXPECT_EQ(other_size->metrics().LineSpacing(), 13);
}

// Records of fonts nobody holds stay while a purge-prevention token lives; the last token to go
// purges them, and a font still held keeps its record.
TEST_F(FontTest, PurgeWaitsForTheLastTokenAndKeepsHeldFonts) {
  PurgeFontCache();
  std::shared_ptr<const Font> kept = Font::ForDescription({{kTestFamily}, 21});
  ASSERT_TRUE(Font::ForDescription({{kTestFamily}, 22}));  // let go at once
  size_t purged = 99;
  {
    auto outer = std::make_unique<FontCachePurgePreventer>();
    FontCachePurgePreventer inner;
    EXPECT_EQ(FontCachePurgePreventionCount(), 2);
    EXPECT_FALSE(PurgeFontCache(&purged));
    EXPECT_EQ(purged, 99u);
    outer.reset();
    EXPECT_EQ(FontCachePurgePreventionCount(), 1);
  }
  EXPECT_EQ(FontCachePurgePreventionCount(), 0);
  ASSERT_TRUE(PurgeFontCache(&purged));
  EXPECT_EQ(purged, 0u) << "the last token already purged the font let go";
  EXPECT_EQ(kept, Font::ForDescription({{kTestFamily}, 21}));
}

TEST_F(FontTest, LigaturesShapeToOneGlyphWhoseAdvanceTheCharactersShare) {
  std::shared_ptr<const Font> font = Font::ForDescription({{"DejaVu Sans"}, 16});
  ASSERT_TRUE(font) << "fonts-dejavu-core is installed by tools/bootstrap";
  const ShapedRun run = font->Shape(u"office");
  ASSERT_EQ(run.glyphs.size(), 4u);  // o, the ffi ligature, c, e
  EXPECT_EQ(run.glyphs[1].cluster, 1u);
  EXPECT_EQ(run.glyphs[2].cluster, 4u);
  int32_t sum = 0;
  for (const ShapedGlyph& g : run.glyphs) sum += g.x_advance;
  EXPECT_EQ(run.width, sum);
  EXPECT_GT(run.width, 0);
  EXPECT_EQ(std::accumulate(run.character_advances.begin(), run.character_advances.end(), 0),
            run.width);
  // The ligature's three characters share its advance.
  EXPECT_GT(run.character_advances[2], 0);
  EXPECT_EQ(run.character_advances[1] + run.character_advances[2] + run.character_advances[3],
            run.glyphs[1].x_advance);
  const FontMetrics& m = font->metrics();
  EXPECT_GT(m.ascent, 0);
  EXPECT_GT(m.descent, 0);
  EXPECT_GT(m.x_height, 0);
  EXPECT_LT(m.x_height, m.float_ascent);
}

TEST_F(FontTest, AFaceFromFontDataInMemoryShapesAsTheInstalledFileDoes) {
  std::ifstream in("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", std::ios::binary);
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), {});
  ASSERT_FALSE(bytes.empty()) << "fonts-dejavu-core is installed by tools/bootstrap";
  std::shared_ptr<win::FontFace> face = win::FontFace::OpenFromData(std::move(bytes), nullptr);
  ASSERT_TRUE(face);
  std::shared_ptr<const Font> memory = Font::ForFace({{"Body"}, 16}, face);
  std::shared_ptr<const Font> installed = Font::ForDescription({{"DejaVu Sans"}, 16});
  ASSERT_TRUE(memory && installed);
  EXPECT_FALSE(Font::ForFace({{"Body"}, 16}, nullptr));
  // The shaper reads the face's tables: the ffi ligature forms, with the file's advances.
  const ShapedRun from_memory = memory->Shape(u"office");
  const ShapedRun from_file = installed->Shape(u"office");
  ASSERT_EQ(from_memory.glyphs.size(), 4u);
  EXPECT_EQ(from_memory.width, from_file.width);
  EXPECT_EQ(from_memory.character_advances, from_file.character_advances);
  EXPECT_EQ(memory->metrics().LineSpacing(), installed->metrics().LineSpacing());
}

void ExpectSameRun(const ShapedRun& actual, const ShapedRun& expected) {
  EXPECT_EQ(actual.width, expected.width);
  EXPECT_EQ(actual.character_advances, expected.character_advances);
  ASSERT_EQ(actual.glyphs.size(), expected.glyphs.size());
  for (size_t i = 0; i < actual.glyphs.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(actual.glyphs[i].glyph, expected.glyphs[i].glyph);
    EXPECT_EQ(actual.glyphs[i].cluster, expected.glyphs[i].cluster);
    EXPECT_EQ(actual.glyphs[i].x_advance, expected.glyphs[i].x_advance);
    EXPECT_EQ(actual.glyphs[i].x_offset, expected.glyphs[i].x_offset);
    EXPECT_EQ(actual.glyphs[i].y_offset, expected.glyphs[i].y_offset);
  }
}

TEST_F(FontTest, RunsShapedAgainAreTheRunsShapedFirstInTheirOwnDirection) {
  std::shared_ptr<const Font> font = Font::ForDescription({{"DejaVu Sans"}, 16});
  ASSERT_TRUE(font) << "fonts-dejavu-core is installed by tools/bootstrap";
  // Fonts of the same face that have shaped nothing yet give the runs to compare with.
  auto fresh = [&] { return Font::ForFace(font->description(), font->shared_face()); };
  const ShapedRun right_to_left = font->Shape(u"office", true);
  ExpectSameRun(right_to_left, fresh()->Shape(u"office", true));
  // The same text in the other direction is shaped for that direction: its glyphs run the other
  // way.
  const ShapedRun left_to_right = font->Shape(u"office");
  ExpectSameRun(left_to_right, fresh()->Shape(u"office"));
  EXPECT_NE(left_to_right.glyphs.front().cluster, right_to_left.glyphs.front().cluster);
  // A text shaped a second time is kept; the third time is answered from what was kept.
  for (int i = 0; i < 2; ++i) {
    ExpectSameRun(font->Shape(u"office", true), right_to_left);
    ExpectSameRun(font->Shape(u"office"), left_to_right);
  }
  // Past the runs a font keeps (many more texts than that since), and for a text too long to
  // keep, shaping still gives what a fresh font gives.
  for (int i = 0; i < 5000; ++i) {
    std::u16string text = u"run ";
    for (const char digit : std::to_string(i)) text += static_cast<char16_t>(digit);
    (void)font->Shape(text);
    (void)font->Shape(text);
  }
  ExpectSameRun(font->Shape(u"office"), left_to_right);
  const std::u16string long_text(100, u'f');
  ExpectSameRun(font->Shape(long_text), fresh()->Shape(long_text));
}

TEST(FontConfigurationTest, AnUnreadableConfigurationKeepsTheOneInUse) {
  // The configuration in use is loaded first, so what the refused file must keep is in place.
  win::FontMatch before;
  ASSERT_TRUE(win::MatchFont({"DejaVu Sans", 400, false}, &before))
      << "fonts-dejavu-core is installed by tools/bootstrap";
  const uint64_t generation = win::FontConfigurationGeneration();
  // A missing file, and a file that is not a configuration at all.
  for (const char* path : {"/nonexistent/kiln/fonts.conf", "/proc/self/status"}) {
    SCOPED_TRACE(path);
    EXPECT_FALSE(win::UseFontConfigurationFile(path));
    EXPECT_EQ(win::FontConfigurationGeneration(), generation);
    win::FontMatch after;
    ASSERT_TRUE(win::MatchFont({"DejaVu Sans", 400, false}, &after));
    EXPECT_EQ(after.path, before.path);
    EXPECT_TRUE(Font::ForDescription({{"DejaVu Sans"}, 12}));
  }
}

}  // namespace
}  // namespace runtime_base
