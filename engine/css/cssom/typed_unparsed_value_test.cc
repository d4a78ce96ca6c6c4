#include "engine/css/cssom/typed_unparsed_value.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/css/properties/style_ids.h"
#include "engine/css/properties/style_tokenizer.h"
#include "engine/css/properties/test/style_dump.h"
#include "engine/css/values/style_value.h"
#include "engine/css/values/token_sequence.h"

namespace engine {
namespace {

// Segments as text: texts quoted, references as name or name[fallback], joined with "|".
std::string Describe(const UnparsedSegmentList& segments) {
  std::string out;
  for (const UnparsedSegment& segment : segments) {
    if (!out.empty()) out += "|";
    if (segment.kind == UnparsedSegment::kText) {
      out += "\"" + EscapeForDumpText(segment.text) + "\"";
      continue;
    }
    out += EscapeForDumpText(segment.reference->name());
    if (segment.reference->fallback() != nullptr) {
      out += "[" + Describe(segment.reference->fallback()->segments()) + "]";
    }
  }
  return out;
}

std::string SegmentsOf(const char* text) {
  StyleTokenizer tokens(StyleText(text));
  return Describe(ParseUnparsedSegments(tokens.Range()));
}

TEST(TypedUnparsedValueTest, TokensBecomeTextAndReferenceSegments) {
  struct Case {
    const char* text;
    const char* segments;
  } cases[] = {
      {"", ""},
      {"1px  solid red", "\"1px solid red\""},
      {"var(--a)", "--a"},
      {"VAR( --a )", "--a"},
      // A comma followed only by whitespace leaves a fallback of one space.
      {"var(--a, )", "--a[\" \"]"},
      {"var(--a,)", "--a"},
      {"1px var(--a, 2px) 3px", "\"1px \"|--a[\" 2px\"]|\" 3px\""},
      {"var(--a)var(--b)", "--a|--b"},
      // A reference inside a fallback nests; blocks in a fallback stay whole.
      {"var(--a, var(--b, calc(1px + 2px)))", "--a[\" \"|--b[\" calc(1px + 2px)\"]]"},
      // No name at all: an empty one.
      {"var()", ""},
      {"x var( )", "\"x \"|"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(SegmentsOf(c.text), c.segments);
  }
}

// Style text can nest fallbacks without end; past the nesting bound the rest is text.
TEST(TypedUnparsedValueTest, DeeplyNestedFallbacksEndInText) {
  std::string text;
  for (int i = 0; i < 200000; ++i) text += "var(--a,";
  StyleTokenizer tokens(StyleText(text));
  UnparsedSegmentList segments = ParseUnparsedSegments(tokens.Range());
  int depth = 0;
  while (segments.size() == 1 && segments[0].kind == UnparsedSegment::kReference &&
         segments[0].reference->fallback() != nullptr) {
    UnparsedSegmentList inner = segments[0].reference->fallback()->segments();
    segments = std::move(inner);
    ++depth;
  }
  EXPECT_EQ(depth, 64);
  ASSERT_EQ(segments.size(), 1u);
  EXPECT_EQ(segments[0].kind, UnparsedSegment::kText);
}

TEST(TypedUnparsedValueTest, ConvertsBackToTheSameReferences) {
  struct Case {
    const char* text;
    const char* script_text;
  } cases[] = {
      {"1px var(--a, 2px) 3px", "1px var(--a, 2px) 3px"},
      {"var(--a, var(--b,  red))", "var(--a, var(--b, red))"},
      {"a var(--b)c", "a var(--b)c"},
      {"var(--a, )", "var(--a, )"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    StyleTokenizer tokens(StyleText(c.text));
    TypedUnparsedValue* value = CreateTypedUnparsedValue(ParseUnparsedSegments(tokens.Range()));
    EXPECT_EQ(EscapeForDumpText(value->ToText()), c.script_text);
    const StyleValue* back = value->ToStyleValue();
    ASSERT_NE(back, nullptr);
    ASSERT_TRUE(back->IsA(StyleValueClass::kVariableReference));
    // The references are var() functions again, with their fallbacks: the segments read back
    // from the tokens are the ones converted.
    const TokenSequenceData* data = To<ValueWithReferences>(*back).data();
    EXPECT_EQ(Describe(ParseUnparsedSegments(data->Range())), Describe(value->segments()));
  }
}

TEST(TypedUnparsedValueTest, TextAndReferenceSegmentsDoNotRunTogether) {
  // Scripts may put a text right before a reference; the conversion keeps them two tokens.
  UnparsedSegmentList segments = {
      UnparsedSegment::Text(StyleText("a")),
      UnparsedSegment::Reference(TypedVariableReference::Create(StyleText("--b"), nullptr))};
  const StyleValue* back = CreateTypedUnparsedValue(segments)->ToStyleValue();
  const TokenSequenceData* data = To<ValueWithReferences>(*back).data();
  EXPECT_EQ(Describe(ParseUnparsedSegments(data->Range())), "\"a\"|--b");
}

TEST(TypedUnsupportedValueTest, ParsesItsTextForAProperty) {
  TypedUnsupportedValue* value = TypedUnsupportedValue::Create(StyleText("10px"), 0);
  EXPECT_EQ(value->ToStyleValue(), nullptr);
  const StyleValue* width = value->ToStyleValueForProperty(kPropertyWidth);
  ASSERT_NE(width, nullptr);
  EXPECT_EQ(EscapeForDumpText(width->ToText()), "10px");
  EXPECT_EQ(value->ToStyleValueForProperty(kPropertyColor), nullptr);
  EXPECT_EQ(EscapeForDumpText(value->ToText()), "10px");
}

}  // namespace
}  // namespace engine
