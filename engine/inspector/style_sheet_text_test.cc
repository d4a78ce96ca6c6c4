#include "engine/inspector/style_sheet_text.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/css/properties/test/style_dump.h"
#include "engine/heap/ref_string_utf8.h"
#include "engine/inspector/rule_correspondence.h"

namespace engine {
namespace {

TEST(StyleSheetTextTest, CommentDirectives) {
  struct Case {
    const char* text;
    const char* value;
  } cases[] = {
      {"a{}\n/*# sourceURL=app.css */", "app.css"},
      {"a{}/*@ sourceURL=app.css*/", "app.css"},
      {"a{}/*#\tsourceURL= app.css */", "app.css"},
      {"a{}/*#sourceURL=app.css */", ""},
      {"a{}/*# sourceURL =app.css */", ""},
      // The last directive wins; one that does not count leaves the search going.
      {"/*# sourceURL=a.css */ /*# sourceURL=b.css */", "b.css"},
      {"/*# sourceURL=a.css */ x sourceURL=b.css */", "a.css"},
      // Forbidden characters empty the value; a line feed ends it.
      {"/*# sourceURL=a\"b.css */", ""},
      {"/*# sourceURL=a b.css */", ""},
      {"/*# sourceURL=a.css\nb */", "a.css"},
      // No closing "*/".
      {"/*# sourceURL=a.css", ""},
      // A name at the very start, or in the first four characters, ends the search there.
      {"sourceURL=a.css */", ""},
      {"/*# sourceURL", ""},
      {"", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(RefStringToUtf8(ExtractCommentDirectiveValue(StyleText(c.text), kSourceUrlDirective)),
              c.value);
  }
  EXPECT_EQ(RefStringToUtf8(ExtractCommentDirectiveValue(StyleText("/*# sourceMappingURL=a.map */"),
                                                         kSourceMapDirective)),
            "a.map");
}

TEST(StyleSheetTextTest, LinesAndColumns) {
  LineEndTable lines(StyleText("ab\n\ncde"));
  EXPECT_EQ(lines.ends(), (std::vector<uint32_t>{2, 3, 7}));
  uint32_t offset = 99;
  EXPECT_TRUE(lines.OffsetOfLineColumn(0, 2, &offset));  // the end of a line is a position
  EXPECT_EQ(offset, 2u);
  EXPECT_FALSE(lines.OffsetOfLineColumn(0, 3, &offset));
  EXPECT_TRUE(lines.OffsetOfLineColumn(1, 0, &offset));
  EXPECT_EQ(offset, 3u);
  EXPECT_FALSE(lines.OffsetOfLineColumn(1, 1, &offset));
  EXPECT_TRUE(lines.OffsetOfLineColumn(2, 3, &offset));
  EXPECT_EQ(offset, 7u);
  EXPECT_FALSE(lines.OffsetOfLineColumn(3, 0, &offset));
  struct {
    uint32_t offset, line, column;
  } positions[] = {{0, 0, 0}, {2, 0, 2}, {3, 1, 0}, {4, 2, 0}, {7, 2, 3}};
  for (const auto& p : positions) {
    uint32_t line = 99, column = 99;
    lines.LineColumnOfOffset(p.offset, &line, &column);
    EXPECT_EQ(line, p.line) << p.offset;
    EXPECT_EQ(column, p.column) << p.offset;
  }
}

// Only a line feed ends a line: the carriage return of a CR LF pair is the last character of its
// line, so positions and offsets still map one to one.
TEST(StyleSheetTextTest, CarriageReturnsBelongToTheirLine) {
  LineEndTable lines(StyleText("a{}\r\nb{}\r\n"));
  EXPECT_EQ(lines.ends(), (std::vector<uint32_t>{4, 9, 10}));
  uint32_t offset = 99;
  EXPECT_TRUE(lines.OffsetOfLineColumn(0, 4, &offset));
  EXPECT_EQ(offset, 4u);
  EXPECT_FALSE(lines.OffsetOfLineColumn(0, 5, &offset));
  EXPECT_TRUE(lines.OffsetOfLineColumn(1, 1, &offset));
  EXPECT_EQ(offset, 6u);
  EXPECT_TRUE(lines.OffsetOfLineColumn(2, 0, &offset));
  EXPECT_EQ(offset, 10u);
  uint32_t line = 99, column = 99;
  lines.LineColumnOfOffset(8, &line, &column);
  EXPECT_EQ(line, 1u);
  EXPECT_EQ(column, 3u);
}

std::vector<RefString> Texts(std::initializer_list<const char*> texts) {
  std::vector<RefString> out;
  for (const char* text : texts) out.push_back(StyleText(text));
  return out;
}

std::string Pairs(const RuleIndexMaps& maps, uint32_t live_count) {
  std::string out;
  for (uint32_t i = 0; i < live_count; ++i) {
    auto it = maps.live_to_parsed.find(i);
    out += it == maps.live_to_parsed.end() ? "-" : std::to_string(it->second);
    out += " ";
  }
  return out;
}

TEST(RuleCorrespondenceTest, AlignsLiveAndParsedRules) {
  struct Case {
    std::vector<RefString> live, parsed;
    const char* pairs;
  } cases[] = {
      {Texts({"a", "b", "c"}), Texts({"a", "b", "c"}), "0 1 2 "},
      // A rule a script inserted has no partner; the others keep theirs.
      {Texts({"a", "x", "b", "c"}), Texts({"a", "b", "c"}), "0 - 1 2 "},
      // Equal texts pair in order.
      {Texts({"d", "a", "d"}), Texts({"d", "d"}), "0 - 1 "},
      {Texts({"p", "d", "q", "d", "r"}), Texts({"s", "d", "t", "d", "u"}), "- 1 - 3 - "},
      {Texts({}), Texts({"a"}), ""},
  };
  for (const Case& c : cases) {
    RuleIndexMaps maps;
    AlignRuleTexts(c.live, c.parsed, &maps);
    EXPECT_EQ(Pairs(maps, static_cast<uint32_t>(c.live.size())), c.pairs);
    for (const auto& [live, parsed] : maps.live_to_parsed)
      EXPECT_EQ(maps.parsed_to_live[parsed], live);
  }
}

TEST(RuleCorrespondenceTest, LargeMiddlePartsPairOnlyUniqueTexts) {
  // 2102 x 2102 cells exceed the cap: unique texts pair, the repeated "d" does not.
  std::vector<RefString> live = Texts({"x", "d"});
  std::vector<RefString> parsed = Texts({"y", "d"});
  for (int i = 0; i < 2098; ++i) {
    live.push_back(StyleText("r" + std::to_string(i)));
    parsed.push_back(StyleText("r" + std::to_string(i)));
  }
  for (auto* side : {&live, &parsed}) side->push_back(StyleText("d"));
  live.push_back(StyleText("z"));
  parsed.push_back(StyleText("w"));
  ASSERT_GT(uint64_t{live.size()} * parsed.size(), kMaxAlignmentCells);
  RuleIndexMaps maps;
  AlignRuleTexts(live, parsed, &maps);
  EXPECT_EQ(maps.live_to_parsed.size(), 2098u);
  EXPECT_EQ(maps.live_to_parsed.count(1), 0u);
  EXPECT_EQ(maps.live_to_parsed[2], 2u);
  EXPECT_EQ(maps.live_to_parsed[2099], 2099u);
}

}  // namespace
}  // namespace engine
