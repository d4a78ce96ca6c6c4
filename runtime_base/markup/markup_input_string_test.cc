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

// The reader over `text` cut into segments at every '|'; the pieces are 16-bit when `wide`.
MarkupInputString Segments(const std::u16string& text, bool wide) {
  MarkupInputString input;
  size_t start = 0;
  while (start <= text.size()) {
    size_t end = text.find(u'|', start);
    if (end == std::u16string::npos) end = text.size();
    std::u16string piece = text.substr(start, end - start);
    RefStringRecord* record = nullptr;
    if (wide) {
      record = MakeStringRecord16(piece.data(), static_cast<uint32_t>(piece.size()));
    } else {
      std::string narrow(piece.begin(), piece.end());
      record = MakeStringRecord8(reinterpret_cast<const uint8_t*>(narrow.data()),
                                 static_cast<uint32_t>(narrow.size()));
    }
    MarkupInputString segment;
    segment.Init(record);
    if (record->count-- == 1) FreeStringRecord(record);
    input.Append(segment);
    start = end + 1;
  }
  input.Close();
  return input;
}

enum class Runs { kNone, kConsumeRun, kConsumeRunUntil };

// What a reader gives, with the line and column of every character, read by Advance alone or
// with runs (that end at '<') taken by ConsumeRun or ConsumeRunUntil wherever one is offered.
std::string ReadWithPositions(MarkupInputString* input, Runs runs) {
  std::string out;
  auto note = [&](char16_t c) {
    out += static_cast<char>(c);
    out += "@" + std::to_string(input->CurrentLine()) + ":" +
           std::to_string(input->CurrentColumn()) + " ";
  };
  while (!input->IsEmpty()) {
    if (runs != Runs::kNone) {
      uint32_t line = input->CurrentLine();
      uint32_t column = input->CurrentColumn();
      auto take = [&](const auto* units, uint32_t n) {
        // Positions inside a run are replayed from its start.
        for (uint32_t i = 0; i < n; ++i) {
          out += static_cast<char>(units[i]);
          out += "@" + std::to_string(line) + ":" + std::to_string(column) + " ";
          if (units[i] == '\n') {
            ++line;
            column = 0;
          } else {
            ++column;
          }
        }
      };
      uint32_t taken = runs == Runs::kConsumeRun
                           ? input->ConsumeRun([](char16_t c) { return c == '<'; }, take)
                           : input->ConsumeRunUntil<'<'>(take);
      if (taken != 0) continue;
    }
    note(input->CurrentChar());
    input->Advance();
  }
  out +=
      "end@" + std::to_string(input->CurrentLine()) + ":" + std::to_string(input->CurrentColumn());
  return out;
}

TEST(MarkupInputStringTest, RunsReadAsSingleStepsDo) {
  // Runs end at CRs, at segment ends and at the stop character; the characters, their
  // positions and the CR LF rules must come out as stepping one character at a time gives them.
  const char16_t* const kCases[] = {
      u"plain text without stops",
      u"two\nlines\nand <tags> between",
      u"cr\r\nlf pairs\rand lone crs\r",
      u"split|across| segments|\r|\nafter a cr",
      u"\r\n\r\n<<ab<",
      u"a|b|c",
      u"",
      // Longer than the sixteen units searched at once: the stop, a CR and LFs on either side
      // of the block edges.
      u"0123456789abcdef0123456789abcdef<after the stop>",
      u"0123456789abcde\n0123456789abcd\n\nrest of the run, longer again\n",
      u"\n123456789abcdef\n123456789abcde<\n",
      u"0123456789abcdef012<\n\n3456789abcdefghijklmn",
      u"0123456789abcdefghij\r\nklmnopqrstuvwxyz0123456789",
      u"first line\nsecond line\nthird line\nfourth|0123456789abcdef0123\n<",
  };
  for (const char16_t* text : kCases) {
    for (bool wide : {false, true}) {
      SCOPED_TRACE(std::string(text, text + std::char_traits<char16_t>::length(text)) +
                   (wide ? " (16-bit)" : " (8-bit)"));
      MarkupInputString stepped = Segments(text, wide);
      const std::string expected = ReadWithPositions(&stepped, Runs::kNone);
      for (Runs runs : {Runs::kConsumeRun, Runs::kConsumeRunUntil}) {
        MarkupInputString in_runs = Segments(text, wide);
        EXPECT_EQ(ReadWithPositions(&in_runs, runs), expected);
      }
    }
  }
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
