#include "engine/html/elements/image_candidate.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "engine/dom/nodes/test/dom_test_support.h"
#include "engine/heap/ref_string_utf8.h"

namespace engine {
namespace {

RefString NullableText(const char* text) {
  RefString out;
  if (text != nullptr) MakeRefStringFromUtf8(&out, text, strlen(text));
  return out;
}

RefString Text16(const char* text) {
  std::u16string units;
  for (const char* p = text; *p != '\0'; ++p) units.push_back(static_cast<char16_t>(*p));
  return MakeRefString16(units.data(), static_cast<uint32_t>(units.size()));
}

// The candidates as "url density width" texts, densities as parsed (-1: none).
std::string Describe(const std::vector<SrcsetCandidate>& candidates) {
  std::string out;
  for (const SrcsetCandidate& c : candidates) {
    if (!out.empty()) out += " | ";
    char numbers[64];
    snprintf(numbers, sizeof(numbers), " %g %d", c.density, c.width);
    out += RefStringToUtf8(c.Url()) + numbers;
  }
  return out;
}

TEST(SrcsetParseTest, CandidatesAndRefusedDescriptors) {
  const struct {
    const char* srcset;
    const char* candidates;
  } cases[] = {
      {"a.png 1x, b.png 2x", "a.png 1 -1 | b.png 2 -1"},
      {"a.png 100w, b.png 200w", "a.png -1 100 | b.png -1 200"},
      {"  a.png  ,b.png", "a.png -1 -1 | b.png -1 -1"},
      {"a.png,, b.png", "a.png -1 -1 | b.png -1 -1"},
      {",,,", ""},
      {"", ""},
      // Density after density, height without width, a plus sign: refused.
      {"a.png 1x 2x", ""},
      {"a.png 10h", ""},
      {"a.png 100w 10h", "a.png -1 100"},
      {"a.png +1x", ""},
      {"a.png 0x", "a.png 0 -1"},
      {"a.png -1x", ""},
      {"a.png 1e999x", ""},
      {"a.png .5x, b.png 1.5e0x", "a.png 0.5 -1 | b.png 1.5 -1"},
      // A parenthesised part is one token ending in ')'.
      {"a.png (1x 2x) 3x", ""},
      {"a.png 0w, b.png 1.5w, c.png 99999999999w, d.png 7w", "d.png -1 7"},
      {"a.png 2x 100w", ""},
      {"a.png 100w 2x", ""},
      {"a.png 10q, b.png", "b.png -1 -1"},
      // The comma that ends a descriptor list, with and without a space before it.
      {"a.png 2x,b.png 3x", "a.png 2 -1 | b.png 3 -1"},
      {"a.png 2x ,b.png 3x", "a.png 2 -1 | b.png 3 -1"},
      {"data:image/png;base64,AA== 2x", "data:image/png;base64,AA== 2 -1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.srcset);
    std::vector<SrcsetCandidate> eight;
    ParseSrcsetAttribute(NullableText(c.srcset), &eight, nullptr);
    EXPECT_EQ(Describe(eight), c.candidates);
    std::vector<SrcsetCandidate> sixteen;
    RefString wide = Text16(c.srcset);
    if (!wide.IsEmpty()) {
      ASSERT_FALSE(wide.Is8Bit());
    }
    ParseSrcsetAttribute(wide, &sixteen, nullptr);
    EXPECT_EQ(Describe(sixteen), c.candidates);
  }
}

std::string Pick(float ratio, float size, const char* src, const char* srcset,
                 Document* document = nullptr) {
  SrcsetCandidate chosen =
      BestFitImageFromAttributes(ratio, size, NullableText(src), NullableText(srcset), document);
  return RefStringToUtf8(chosen.Url());
}

TEST(SrcsetPickTest, DensitiesWidthsAndTheSrcAttribute) {
  const struct {
    float ratio, size;
    const char* src;
    const char* srcset;
    const char* chosen;
  } cases[] = {
      // The geometric mean of 1 and 2 is about 1.414.
      {1.5f, 800, "", "a.png 1x, b.png 2x", "b.png"},
      {1.4f, 800, "", "a.png 1x, b.png 2x", "a.png"},
      {2.5f, 800, "", "a.png 1x, b.png 2x", "b.png"},
      {0.5f, 800, "", "a.png 1x, b.png 2x", "a.png"},
      // At or below the threshold any ratio above the lower density takes the higher one.
      {0.6f, 800, "", "a.png 0.5x, b.png 2x", "b.png"},
      {0.5f, 800, "", "a.png 0.5x, b.png 2x", "a.png"},
      // Widths over the source size: 100w and 200w at 100 are densities 1 and 2.
      {1, 100, "", "a.png 100w, b.png 200w", "a.png"},
      {2, 100, "", "a.png 100w, b.png 200w", "b.png"},
      {1, 200, "", "a.png 100w, b.png 200w", "b.png"},
      // src is a 1x candidate beside densities, and never wins beside widths.
      {1, 800, "s.png", "b.png 2x", "s.png"},
      {2, 800, "s.png", "b.png 2x", "b.png"},
      {1, 800, "s.png", "b.png 800w", "b.png"},
      {1, 400, "s.png", "b.png 100w", "b.png"},
      // Equal densities: the first one stays.
      {1, 800, "", "a.png,, b.png", "a.png"},
      {1, 800, "s.png", "a.png", "a.png"},
      // No srcset attribute, or nothing valid in it.
      {2, 800, "s.png", nullptr, "s.png"},
      {2, 800, "s.png", "a.png 1x 2x", "s.png"},
      {2, 800, "", "a.png 1x 2x", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.srcset ? c.srcset : "(none)") + " at " + std::to_string(c.ratio));
    EXPECT_EQ(Pick(c.ratio, c.size, c.src, c.srcset), c.chosen);
  }
  // The URL of a given candidate against src, without the cache.
  std::vector<SrcsetCandidate> candidates;
  ParseSrcsetAttribute(NullableText("b.png 2x"), &candidates, nullptr);
  EXPECT_EQ(RefStringToUtf8(BestFitImageUrl(2, 800, NullableText("s.png"), candidates[0])),
            "b.png");
  EXPECT_EQ(RefStringToUtf8(BestFitImageUrl(1, 800, NullableText("s.png"), candidates[0])),
            "s.png");
  EXPECT_EQ(RefStringToUtf8(BestFitImageUrl(1, 800, NullableText("s.png"), SrcsetCandidate())),
            "s.png");
}

std::set<std::string>* g_cached = nullptr;

class SrcsetCacheTest : public DomTest {
 protected:
  void SetUp() override {
    DomTest::SetUp();
    document()->SetUrl("https://a.example/page.html");
    g_cached = &cached_;
    SetImageMemoryCacheQuery(
        [](Document&, const std::string& url) { return g_cached->count(url) != 0; });
  }
  void TearDown() override {
    SetImageMemoryCacheQuery(nullptr);
    g_cached = nullptr;
    DomTest::TearDown();
  }
  std::set<std::string> cached_;
};

TEST_F(SrcsetCacheTest, ACachedHigherDensityWins) {
  const char* srcset = "a.png 1x, b.png 2x, c.png 3x";
  EXPECT_EQ(Pick(2, 800, "", srcset, document()), "b.png");
  cached_.insert(document()->ResolveUrl(NullableText("c.png")).text());
  ASSERT_EQ(*cached_.begin(), "https://a.example/c.png");
  EXPECT_EQ(Pick(2, 800, "", srcset, document()), "c.png");
  // A cached lower density does not replace the choice.
  cached_ = {document()->ResolveUrl(NullableText("a.png")).text()};
  EXPECT_EQ(Pick(2, 800, "", srcset, document()), "b.png");
  // Data URLs need no fetch: they count as cached.
  EXPECT_EQ(Pick(1, 800, "", "a.png 1x, data:image/png;base64,AA== 2x", document()),
            "data:image/png;base64,AA==");
  // Without the document nothing counts as cached.
  EXPECT_EQ(Pick(1, 800, "", "a.png 1x, data:image/png;base64,AA== 2x"), "a.png");
}

}  // namespace
}  // namespace engine
