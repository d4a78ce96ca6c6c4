/*
 * Style text with var() references is split here into segments and joined back from them.
 * ParseSegmentsAtDepth walks a token range, collecting plain tokens as text and calling itself for
 * the fallback of each reference; WriteSegments is its counterpart and recurses through the same
 * fallbacks. Both ToStyleValue and ToText go through WriteSegments and differ in the separator,
 * and only ToStyleValue tokenizes the result again. Unsupported values skip segments altogether
 * and parse their stored text afresh whenever a style value is asked for.
 */
#include "engine/css/cssom/typed_unparsed_value.h"

#include "engine/css/parser/style_parser_context.h"
#include "engine/css/parser/style_property_parser.h"
#include "engine/css/properties/style_tokenizer.h"
#include "engine/css/values/style_value.h"
#include "engine/css/values/style_value_constructors.h"
#include "engine/css/values/token_sequence.h"
#include "engine/heap/gc_allocation.h"
#include "engine/heap/string_accumulator.h"

namespace engine {

namespace {

// The name is compared without regard to case, so VAR(--x) is a reference too.
bool IsVarFunction(const StyleToken& token) {
  return token.type() == kFunctionToken && token.TextEqualsIgnoringCase("var");
}

// Moves the collected text into a segment of its own and empties the accumulator for the next run.
// Nothing is added for an empty run, so two adjacent references have no empty text segment between
// them.
void FlushText(StringAccumulator* text, UnparsedSegmentList* out) {
  if (text->length() == 0) return;
  RefString piece;
  text->ToString(&piece);
  out->push_back(UnparsedSegment::Text(std::move(piece)));
  text->Clear();
}

// Writes the segments one after another, each reference as var(name) or var(name,fallback),
// with `separator` (may be null) between every two segments.
void WriteSegments(const UnparsedSegmentList& segments, const char* separator,
                   StringAccumulator* out) {
  bool first = true;
  for (const UnparsedSegment& segment : segments) {
    if (!first && separator != nullptr) out->AppendCString(separator);
    first = false;
    if (segment.kind == UnparsedSegment::kText) {
      out->AppendSpan(RefStringSpan::FromRefString(segment.text));
      continue;
    }
    if (segment.kind != UnparsedSegment::kReference || segment.reference == nullptr) continue;
    out->AppendCString("var(");
    out->AppendSpan(RefStringSpan::FromRefString(segment.reference->name()));
    if (const TypedUnparsedValue* fallback = segment.reference->fallback()) {
      out->AppendByte(',');
      // The fallback gets the same separator, so its segments are kept apart in the same way. The
      // comma is written only when a fallback exists.
      WriteSegments(fallback->segments(), separator, out);
    }
    out->AppendByte(')');
  }
}

}  // namespace

UnparsedSegment UnparsedSegment::Text(RefString text) {
  UnparsedSegment segment;
  segment.kind = kText;
  segment.text = std::move(text);
  return segment;
}

UnparsedSegment UnparsedSegment::Reference(TypedVariableReference* reference) {
  UnparsedSegment segment;
  segment.kind = kReference;
  segment.reference = reference;
  return segment;
}

// The kind is not consulted: a text segment simply keeps the null reference it started with.
void UnparsedSegment::Trace(GcTracer* tracer) const { tracer->TraceMember(reference); }

namespace {

// References nest through fallbacks no deeper than this; deeper var() functions stay text, so
// style text cannot drive the recursion into the stack's end.
constexpr int kMaximumFallbackDepth = 64;

// The range is taken by value, so consuming tokens here does not move the caller's own range.
UnparsedSegmentList ParseSegmentsAtDepth(StyleTokenRange range, int depth) {
  UnparsedSegmentList out;
  StringAccumulator text;
  while (!range.AtEnd()) {
    const StyleToken& token = range.Peek();
    // At the depth limit the function token is serialized like any other, and its arguments and
    // closing parenthesis follow through this same branch, so the text stays complete.
    if (!IsVarFunction(token) || depth >= kMaximumFallbackDepth) {
      range.Consume().Serialize(&text);
      continue;
    }
    // The text before the reference has to go out first, or the segments would change order.
    FlushText(&text, &out);
    StyleTokenRange block = range.ConsumeBlock();
    block.ConsumeWhitespace();
    RefString name;
    // An empty var() still becomes a reference; the check keeps the code from taking a name token
    // from a block that has none.
    if (block.AtEnd()) {
      MakeRefString(&name, "");
    } else {
      name = block.Consume().TextString();
    }
    block.ConsumeWhitespace();
    // The comma is dropped because WriteSegments puts one back. Whitespace after it stays:
    // var(--x, 1px) has a fallback whose text starts with a space.
    if (block.Peek().type() == kCommaToken) block.Consume();
    UnparsedSegmentList fallback_segments = ParseSegmentsAtDepth(block, depth + 1);
    TypedUnparsedValue* fallback =
        fallback_segments.empty() ? nullptr : CreateTypedUnparsedValue(fallback_segments);
    out.push_back(
        UnparsedSegment::Reference(TypedVariableReference::Create(std::move(name), fallback)));
  }
  // Text after the last reference, or the whole value when there is none, is still in the
  // accumulator here and would otherwise be lost.
  FlushText(&text, &out);
  return out;
}

}  // namespace

UnparsedSegmentList ParseUnparsedSegments(StyleTokenRange range) {
  return ParseSegmentsAtDepth(range, 0);
}

// --- Variable references ---

TypedVariableReference* TypedVariableReference::Create(RefString name,
                                                       TypedUnparsedValue* fallback) {
  return MakeGarbageCollected<TypedVariableReference>(std::move(name), fallback);
}

void TypedVariableReference::Trace(GcTracer* tracer) const {
  tracer->TraceMember(fallback_);
  WrappableObject::Trace(tracer);
}

// --- Unparsed values ---

TypedUnparsedValue* CreateTypedUnparsedValue(const UnparsedSegmentList& segments) {
  return MakeGarbageCollected<TypedUnparsedValue>(segments);
}

const StyleValue* TypedUnparsedValue::ToStyleValue() const {
  StringAccumulator joined;
  // An empty comment keeps the segments' tokens apart ("a" and var(--b) must not become one
  // function token) and tokenizes to nothing.
  WriteSegments(segments_, "/**/", &joined);
  RefString text;
  joined.ToString(&text);
  StyleTokenizer tokenizer(text);
  TokenSequenceData* data = TokenSequenceData::Create(tokenizer.Range(), 0, 1);
  return CreateVariableReferenceValue(&data);
}

// Without a separator, "a" followed by var(--b) reads avar(--b), so this text is not what
// ToStyleValue tokenizes.
RefString TypedUnparsedValue::ToText() const {
  StringAccumulator joined;
  WriteSegments(segments_, nullptr, &joined);
  RefString text;
  joined.ToString(&text);
  return text;
}

// The collector reaches the references only through this loop over the vector.
void TypedUnparsedValue::Trace(GcTracer* tracer) const {
  for (const UnparsedSegment& segment : segments_) segment.Trace(tracer);
  TypedStyleValue::Trace(tracer);
}

// --- Unsupported values ---

TypedUnsupportedValue* TypedUnsupportedValue::Create(RefString text, int32_t property) {
  return MakeGarbageCollected<TypedUnsupportedValue>(std::move(text), property);
}

const StyleValue* TypedUnsupportedValue::ToStyleValueForProperty(int32_t property) const {
  // A property of zero or less means the value was read for none, so there is no grammar to parse
  // the text with.
  if (property <= 0 || text_.IsNull()) return nullptr;
  return StylePropertyParser::ParseValueForProperty(property, text_,
                                                    *StyleParserContext::Default());
}

const StyleValue* TypedUnsupportedValue::ToStyleValue() const {
  return ToStyleValueForProperty(property_);
}

}  // namespace engine
