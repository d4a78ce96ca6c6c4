#include "runtime_base/markup/markup_input_string.h"

#include <string.h>

#include <string>

#include <gtest/gtest.h>

#include "runtime_base/markup/markup_text_tree.h"
#include "runtime_base/strings/string_storage.h"

namespace runtime_base {
namespace {

MarkupInputString Reader(const char* text) {
  MarkupInputString reader;
  RefStringRecord* record = MakeStringRecord8(reinterpret_cast<const uint8_t*>(text),
                                              static_cast<uint32_t>(strlen(text)));
  reader.Init(record);
  if (record->count-- == 1) FreeStringRecord(record);
  return reader;
}

std::string ReadAll(MarkupInputString* input) {
  std::string out;
  while (!input->IsEmpty()) {
    out.push_back(static_cast<char>(input->CurrentChar()));
    input->Advance();
  }
  return out;
}

TEST(MarkupInputStringTest, InitSelectsTheAdvanceRoutineByWidthAndLength) {
  EXPECT_EQ(Reader("ab").fast_path_kind(), kAdvance8BitWithLines);
  EXPECT_EQ(Reader("").fast_path_kind(), kAdvanceEmpty);
  MarkupInputString wide;
  RefStringRecord* record = MakeStringRecord16(u"\u0430\u0431", 2);
  wide.Init(record);
  if (record->count-- == 1) FreeStringRecord(record);
  EXPECT_EQ(wide.fast_path_kind(), kAdvance16Bit);
  EXPECT_TRUE(Reader("").IsEmpty());
}

TEST(MarkupInputStringTest, CarriageReturnsBecomeLineFeedsAcrossSegments) {
  // A CR ending one segment and an LF starting the next are one line break.
  MarkupInputString input = Reader("a\r");
  EXPECT_EQ(ReadAll(&input), "a\n");
  input.Append(Reader("\nb\r\rc\r\n"));
  EXPECT_EQ(ReadAll(&input), "b\n\nc\n");
  EXPECT_EQ(input.CurrentLine(), 4u);
  EXPECT_EQ(input.CurrentColumn(), 0u);
  // Text written at the insertion point comes first and counts no lines.
  MarkupInputString rest = Reader("xy");
  MarkupInputString written = Reader("1\n2");
  written.SetExcludeLineNumbers();
  rest.Prepend(written);
  EXPECT_EQ(ReadAll(&rest), "1\n2xy");
  EXPECT_EQ(rest.CurrentLine(), 0u);
}

TEST(MarkupParseErrorsTest, ErrorsAreCountedWithTheirPositions) {
  MarkupParseRequest request;
  request.text = u"<!DOCTYPE html>\n<p>\n  <a href=x\"y>&bogus;</a>\0";
  request.text.push_back(0);
  MarkupTextTree tree;
  MarkupParseErrors errors;
  ParseMarkup(request, &tree, &errors);
  ASSERT_GE(errors.count(), 2u);
  bool found_quote = false;
  for (const MarkupParseError& error : errors.first()) {
    if (std::string(error.name) == "unexpected-character-in-unquoted-attribute-value") {
      found_quote = true;
      EXPECT_EQ(error.line, 2u);
    }
  }
  EXPECT_TRUE(found_quote);
}

}  // namespace
}  // namespace runtime_base
