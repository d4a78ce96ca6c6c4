#include "engine/inspector/style_source_recorder.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/css/properties/test/style_dump.h"
#include "engine/heap/ref_string_utf8.h"

namespace engine {
namespace {

std::string Cut(const std::string& text, SourceOffsetRange range) {
  return text.substr(range.start, range.end - range.start);
}

// Every property of a record as "name=value [text]" with its flags.
std::string Properties(const std::string& text, const RuleSourceRecord& record) {
  std::string out;
  for (const PropertySourceRecord& p : record.properties) {
    out += RefStringToUtf8(p.name) + "=" + RefStringToUtf8(p.value) + " [" + Cut(text, p.range) +
           "]" + (p.important ? " important" : "") + (p.disabled ? " disabled" : "") +
           (p.parsed_ok ? "" : " unparsed") + "\n";
  }
  return out;
}

TEST(StyleSourceRecorderTest, RulesHeadersSelectorsAndProperties) {
  const std::string text = "a , b  \n{ color: red; width: 1px !important }\n@media print { p{} }";
  RuleSourceRecordList list = RecordStyleSheetSource(StyleText(text), nullptr);
  ASSERT_EQ(list.size(), 2u);
  const RuleSourceRecord& rule = *list[0];
  EXPECT_EQ(rule.kind, 1);
  // The header stops at its last non-white character, and so does the last selector.
  EXPECT_EQ(Cut(text, rule.header), "a , b");
  ASSERT_EQ(rule.selectors.size(), 2u);
  EXPECT_EQ(Cut(text, rule.selectors[1]), "b");
  EXPECT_EQ(Cut(text, rule.body), " color: red; width: 1px !important ");
  // A ';' after a declaration belongs to its range, not to its value.
  EXPECT_EQ(Properties(text, rule),
            "color=red [color: red;]\n"
            "width=1px !important [width: 1px !important ] important\n");
  const RuleSourceRecord& media = *list[1];
  EXPECT_EQ(media.kind, 3);
  ASSERT_EQ(media.children.size(), 1u);
  EXPECT_EQ(Cut(text, media.children[0]->header), "p");
  RuleSourceRecordList flat;
  FlattenRuleSourceRecords(list, &flat);
  ASSERT_EQ(flat.size(), 3u);
  EXPECT_EQ(flat[2], media.children[0]);
}

TEST(StyleSourceRecorderTest, CommentsHoldingOneDeclarationAreDisabledProperties) {
  struct Case {
    const char* text;
    const char* properties;
  } cases[] = {
      // One declaration that parses: a disabled property over the whole comment.
      {"color: red; /* width: 1px; */",
       "color=red [color: red;]\nwidth=1px [/* width: 1px; */] "
       "disabled\n"},
      // Two declarations, or other text beside one, are only a comment.
      {"/* width: 1px; height: 2px */", ""},
      {"/* note width: 1px */", ""},
      // One the parser refuses counts only under one of the known prefixes.
      {"/* bogus: 1 */", ""},
      {"/* -ENGINE-thing: 1 */", "-ENGINE-thing=1 [/* -ENGINE-thing: 1 */] disabled\n"},
      // An unclosed comment runs to the end of the text and is ignored.
      {"color: red; /* width: 1px", "color=red [color: red;]\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    RuleSourceRecordList list = RecordDeclarationListSource(StyleText(c.text), nullptr);
    ASSERT_EQ(list.size(), 1u);
    // A declaration list is one style record with the header [0, 1).
    EXPECT_EQ(list[0]->kind, 1);
    EXPECT_EQ(list[0]->header.start, 0u);
    EXPECT_EQ(list[0]->header.end, 1u);
    EXPECT_EQ(Properties(c.text, *list[0]), c.properties);
  }
  // In a sheet too; never in a media rule's own block.
  const std::string sheet = "@media print { /* color: red */ } p { /* color: red */ }";
  RuleSourceRecordList list = RecordStyleSheetSource(StyleText(sheet), nullptr);
  ASSERT_EQ(list.size(), 2u);
  EXPECT_TRUE(list[0]->properties.empty());
  EXPECT_EQ(Properties(sheet, *list[1]), "color=red [/* color: red */] disabled\n");
}

TEST(StyleSourceRecorderTest, HeaderEdgesAndDroppedHeaders) {
  // A one-character header keeps end 1 even when that character is white space.
  RuleSourceRecordList list;
  RefString text = StyleText(" {}");
  StyleSourceRecorder recorder(text, nullptr, &list);
  recorder.OnRuleHeaderStart(1, 0);
  recorder.OnRuleHeaderEnd(1);
  // A header whose body never started is dropped when the next one starts.
  recorder.OnRuleHeaderStart(1, 0);
  recorder.OnRuleHeaderEnd(1);
  recorder.OnRuleBodyStart(1);
  recorder.OnDeclaration(0, 1, false, true);
  recorder.OnRuleBodyEnd(2);
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0]->header.end, 1u);
  EXPECT_EQ(list[0]->body.start, 2u);
  // A property heard with no open record, or inside a grouping rule, is ignored.
  recorder.OnDeclaration(0, 1, false, true);
  recorder.OnRuleHeaderStart(3, 0);
  recorder.OnRuleHeaderEnd(1);
  recorder.OnRuleBodyStart(1);
  recorder.OnDeclaration(0, 1, false, true);
  recorder.OnRuleBodyEnd(2);
  ASSERT_EQ(list.size(), 2u);
  EXPECT_TRUE(list[1]->properties.empty());
}

TEST(StyleSourceRecorderTest, Validators) {
  using Validator = bool (*)(Document*, const RefString&);
  struct Case {
    Validator validator;
    const char* text;
    bool valid;
  } cases[] = {
      {IsValidSelectorText, "div > p.a, b", true},
      {IsValidSelectorText, "a { color: red } b", false},
      {IsValidSelectorText, "a /*", false},
      {IsValidRuleText, "p { color: red }", true},
      {IsValidRuleText, "p { color: red", false},
      {IsValidRuleText, "p {} q {}", false},
      {IsValidDeclarationText, "color: red; width: 1px", true},
      {IsValidDeclarationText, "color: red } p { width: 1px", false},
      {IsValidKeyframeKeyText, "50%", true},
      {IsValidKeyframeKeyText, "from, to", true},
      {IsValidKeyframeKeyText, "50% { } 60%", false},
      {IsValidMediaText, "screen and (min-width: 100px)", true},
      {IsValidMediaText, "print { } @media screen", false},
      // A text that closes the wrapper early, or opens a comment or a string that would swallow
      // the rest of it, is refused by every validator.
      {IsValidSelectorText, "a{}b", false},
      {IsValidSelectorText, "a[title=\"", false},
      {IsValidRuleText, "p {} }x{", false},
      {IsValidRuleText, "p { content: \"", false},
      {IsValidDeclarationText, "}x{", false},
      {IsValidDeclarationText, "color: red /*", false},
      {IsValidDeclarationText, "content: \"", false},
      {IsValidDeclarationText, "color: red \\", false},
      {IsValidDeclarationText, "content: \"a\"; color: red;", true},
      {IsValidKeyframeKeyText, "/*", false},
      {IsValidKeyframeKeyText, "}x{", false},
      {IsValidMediaText, "\"", false},
      {IsValidMediaText, "screen /*", false},
      {IsValidSelectorText, "a\\", false},
      {IsValidRuleText, "p {} \\", false},
      {IsValidKeyframeKeyText, "50%\\", false},
      {IsValidMediaText, "screen\\", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(c.validator(nullptr, StyleText(c.text)), c.valid);
  }
}

}  // namespace
}  // namespace engine
