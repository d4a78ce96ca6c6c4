/*
 * Checks which calls a StyleSourceObserver gets while a sheet or a declaration list is parsed.
 * ObserveSheet parses a text with a RecordingObserver attached, which adds one line to its log for
 * each call; the tests compare the whole log, so the order of the calls counts as much as their
 * offsets. Offsets count from the start of the text, and ranges are cut from the observer's own
 * copy, so the observer and the parser must be given the same text.
 */
#include <stdint.h>

#include <string>

#include "engine/css/parser/style_parser_context.h"
#include "engine/css/properties/test/style_dump.h"
#include "engine/css/rules/parsed_style_sheet.h"
#include "engine/css/rules/style_sheet_parser.h"
#include "gtest/gtest.h"

namespace engine {
namespace {

// Writes every call as one line; ranges as the text they cover.
class RecordingObserver : public StyleSourceObserver {
 public:
  explicit RecordingObserver(const std::string& text) : text_(text) {}
  void OnRuleHeaderStart(uint32_t type, uint32_t offset) override {
    Line("header " + std::to_string(type) + " " + std::to_string(offset));
  }
  void OnRuleHeaderEnd(uint32_t offset) override { Line("header-end " + std::to_string(offset)); }
  void OnSelector(uint32_t start, uint32_t end) override {
    Line("selector [" + Cut(start, end) + "]");
  }
  void OnRuleBodyStart(uint32_t offset) override { Line("body " + std::to_string(offset)); }
  void OnRuleBodyEnd(uint32_t offset) override { Line("body-end " + std::to_string(offset)); }
  void OnDeclaration(uint32_t start, uint32_t end, bool important, bool parsed) override {
    Line("declaration [" + Cut(start, end) + "]" + (important ? " important" : "") +
         (parsed ? "" : " unparsed"));
  }
  void OnComment(uint32_t start, uint32_t end) override {
    Line("comment [" + Cut(start, end) + "]");
  }

  std::string log;

 private:
  void Line(const std::string& line) { log += line + "\n"; }
  // The range is half-open while substr takes a length: start 10 and end 20 cut "color: red" from
  // the first test's sheet.
  std::string Cut(uint32_t start, uint32_t end) const { return text_.substr(start, end - start); }
  std::string text_;
};

std::string ObserveSheet(const std::string& text) {
  const StyleParserContext* context = StyleParserContext::Create(kStandardParserMode, 0, nullptr);
  ParsedStyleSheet* sheet = ParsedStyleSheet::Create(nullptr, RefString(), context);
  RecordingObserver observer(text);
  ParseStyleSheetTextForInspection(StyleText(text), *context, sheet, &observer);
  return observer.log;
}

TEST(StyleSourceObserverTest, DeclarationsAndTheCommentsBetweenThem) {
  EXPECT_EQ(ObserveSheet("/*a*/ p { color: red; /*b*/ width: /*c*/ 1px !important; bogus: 1; "
                         "color: nonsense; junk; /*d*/ }"),
            "header 1 6\n"
            "selector [p ]\n"
            "header-end 8\n"
            "body 8\n"
            "declaration [color: red]\n"
            "comment [/*b*/]\n"
            "declaration [width: /*c*/ 1px !important] important\n"
            "declaration [bogus: 1] unparsed\n"
            "declaration [color: nonsense] unparsed\n"
            "comment [/*d*/]\n"
            "body-end 96\n");
}

TEST(StyleSourceObserverTest, SelectorsKeepTheSpaceBeforeTheirComma) {
  EXPECT_EQ(ObserveSheet("a , :any(b, c),d{}"),
            "header 1 0\n"
            "selector [a ]\n"
            "selector [:any(b, c)]\n"
            "selector [d]\n"
            "header-end 16\n"
            "body 16\n"
            "body-end 17\n");
}

// A header starts after the at-keyword and its space: "@media " fills offsets 0 to 6, so its
// header is at 7.
TEST(StyleSourceObserverTest, GroupingAndDescriptorRules) {
  // Media bodies wrap their rules' calls; font-face reports its whole (empty) body before any
  // declaration; keyframes report the brace and the block end before their keyframes.
  EXPECT_EQ(ObserveSheet("@media print { a{} } @font-face { src: x } @keyframes k { to {} }"),
            "header 3 7\n"
            "header-end 13\n"
            "body 13\n"
            "header 1 15\n"
            "selector [a]\n"
            "header-end 16\n"
            "body 16\n"
            "body-end 17\n"
            "body-end 19\n"
            "header 4 32\n"
            "header-end 32\n"
            "body 32\n"
            "body-end 32\n"
            "header 6 54\n"
            "header-end 56\n"
            "body 56\n"
            "body-end 64\n"
            "header 7 58\n"
            "header-end 61\n"
            "body 61\n"
            "body-end 62\n");
}

// A bare declaration list still gets the calls of one rule, without a selector. With no braces to
// point at, the body ends at the text's length, 12 + 6 + 5 = 23. The trailing width has no colon
// and gets no declaration call.
TEST(StyleSourceObserverTest, StyleAttributeDeclarations) {
  const std::string text = "color: red; /*x*/ width";
  const StyleParserContext* context = StyleParserContext::Create(kStandardParserMode, 0, nullptr);
  RecordingObserver observer(text);
  ParseDeclarationListForInspection(StyleText(text), *context, &observer);
  EXPECT_EQ(observer.log,
            "header 1 0\n"
            "header-end 1\n"
            "body 0\n"
            "declaration [color: red]\n"
            "comment [/*x*/]\n"
            "body-end 23\n");
}

}  // namespace
}  // namespace engine
