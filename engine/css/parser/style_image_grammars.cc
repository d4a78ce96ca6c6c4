/*
 * Parses image values: urls, image sets, gradients in their standard, prefixed and legacy forms,
 * cross-fades and paint images. ConsumeImage is the entry and tries none, a url, an image set and
 * then ConsumeGeneratedImage, which picks a parser by function name. That parser sees only the
 * function's contents, and the caller's range moves on when the parser succeeds and has used the
 * contents up. The gradient parsers read their own prelude and, except for the legacy form, share
 * ConsumeGradientColorStops. A cross-fade leads back into ConsumeImage, so images can nest.
 */
#include "engine/css/parser/style_image_grammars.h"

#include <string>

#include "engine/css/parser/style_list_grammars.h"
#include "engine/css/parser/style_parser_context.h"
#include "engine/css/parser/style_position_grammars.h"
#include "engine/css/parser/style_value_consumers.h"
#include "engine/css/properties/style_function_names.h"
#include "engine/css/properties/style_tables.h"
#include "engine/css/values/calc_value.h"
#include "engine/css/values/image_style_values.h"
#include "engine/css/values/numeric_style_value.h"
#include "engine/css/values/style_value_pool.h"
#include "engine/css/values/token_sequence.h"

namespace engine {

namespace {

StyleValuePool& Pool() { return StyleValuePool::Instance(); }

int32_t IdentifierKeyword(const StyleTokenRange& range) {
  return range.Peek().type() == kIdentToken ? range.Peek().KeywordId() : 0;
}

// Returns 0 for null, which lets the gradient checks ask about a shape that was never given.
int32_t KeywordOf(const StyleValue* value) {
  if (value == nullptr || !value->IsA(StyleValueClass::kIdentifier)) return 0;
  return To<IdentifierStyleValue>(*value).keyword();
}

// The text of a url token or of url("...") (the range moves past it), or a null string.
RefString ConsumeUrlText(StyleTokenRange& range) {
  const StyleToken& token = range.Peek();
  if (token.type() == kUrlToken) return range.ConsumeIncludingWhitespace().TextString();
  if (token.FunctionKeywordId() != kKeywordUrl) return RefString();
  // The function form is read from a copy, so a url() with anything but one string leaves the
  // range where it was and the caller can try other grammars.
  StyleTokenRange copy = range;
  StyleTokenRange contents = copy.ConsumeBlockContents();
  const StyleToken& text = contents.ConsumeIncludingWhitespace();
  if (text.type() != kStringToken || !contents.AtEnd()) return RefString();
  range = copy;
  return text.TextString();
}

const StyleValue* MakeImage(const RefString& text, const StyleParserContext& context) {
  // The value holds both the text as written and the completed url, and takes the referrer and its
  // policy from the context at parse time.
  std::string completed = context.CompleteUrl(text);
  RefString absolute;
  MakeRefStringFromUtf8(&absolute, completed.data(), completed.size());
  return MakeStyleValue<ImageStyleValue>(InternedString(text), InternedString(absolute),
                                         context.referrer(), context.referrer_policy());
}

// --- Colour stops ---

using OffsetConsumer = const StyleValue* (*)(StyleTokenRange&, int32_t mode);

const StyleValue* ConsumeLengthPercentOffset(StyleTokenRange& range, int32_t mode) {
  // Stops may lie before the start or past the end of the gradient, so negative offsets are
  // allowed. Unitless lengths are not.
  return ConsumeLengthOrPercent(range, mode, kValueRangeAll, kUnitlessQuirkForbid);
}

const StyleValue* ConsumeAngleOrPercentOffset(StyleTokenRange& range, int32_t) {
  const StyleToken& token = range.Peek();
  // Plain numbers go to ConsumeAngle as well, which decides whether a value without a unit will
  // do.
  if (token.type() == kDimensionToken || token.type() == kNumberToken) return ConsumeAngle(range);
  if (token.type() == kPercentageToken) return ConsumePercent(range, kValueRangeAll);
  int32_t function = token.FunctionKeywordId();
  if (function != kKeywordCalc && function != kKeywordWebkitCalc) return nullptr;
  StyleTokenRange copy = range;
  // The whole block goes to the calc parser, not just its contents, and its category is known only
  // afterwards. calc(10deg + 5deg) passes, calc(10px) is refused with the range unmoved.
  StyleTokenRange contents = copy.ConsumeBlock();
  copy.ConsumeWhitespace();
  const CalcValue* calc = ParseCalcValue(contents, kValueRangeAll);
  if (calc == nullptr || (calc->category() != kCalcAngle && calc->category() != kCalcPercent)) {
    return nullptr;
  }
  range = copy;
  return NumericStyleValue::CreateCalculated(calc);
}

bool ConsumeGradientColorStops(StyleTokenRange& range, int32_t mode, GradientStyleValue* gradient,
                               OffsetConsumer consume_offset) {
  // Depends on the numeric order of the gradient type constants: renumbering them changes which
  // syntaxes accept colour hints.
  bool hints_allowed = gradient->type() >= kGradientTypeLinear;
  bool previous_had_color = false;
  while (true) {
    // A missing colour is not yet an error, as the item may be a hint. "red, 30%, blue" gives
    // three stops: red without an offset, 30% without a colour, and blue without an offset.
    const StyleValue* color = ConsumeColor(range, mode, false);
    // A colour hint stands only between two coloured stops.
    if (color == nullptr && (!hints_allowed || !previous_had_color)) return false;
    const StyleValue* offset = consume_offset(range, mode);
    if (color == nullptr && offset == nullptr) return false;
    // A gradient holds a bounded number of stops; more make it invalid rather than a trap.
    if (gradient->stops().size() + 2 > GradientStyleValue::kMaxStops) return false;
    // The limit check above leaves room for two stops because one item can add a second one just
    // below.
    gradient->AppendStop({offset, color});
    // "red 10% 40%" becomes two red stops, at 10% and at 40%. A second offset needs both a colour
    // and a first offset, so a hint cannot have two.
    if (color != nullptr && offset != nullptr &&
        IsStyleSwitchOn(StyleSwitch::kDoublePositionStops)) {
      if (const StyleValue* second = consume_offset(range, mode)) {
        gradient->AppendStop({second, color});
      }
    }
    // After a hint this is false, so a second hint in a row is refused at the top of the loop.
    previous_had_color = color != nullptr;
    if (!ConsumeComma(range)) break;
  }
  // The list may not end in a hint, and it is the stops that are counted, not the comma-separated
  // items.
  return previous_had_color && gradient->stops().size() >= 2;
}

// --- Gradients ---

// A horizontal and a vertical side keyword in either order, each at most once.
void ConsumeSides(StyleTokenRange& range, const StyleValue** horizontal,
                  const StyleValue** vertical) {
  // An unknown or repeated side is left unread. "left right" takes left and stops, and the caller
  // then fails on the missing comma.
  for (int i = 0; i < 2; ++i) {
    int32_t keyword = IdentifierKeyword(range);
    if (*horizontal == nullptr && (keyword == kKeywordLeft || keyword == kKeywordRight)) {
      *horizontal = ConsumeIdent(range);
    } else if (*vertical == nullptr && (keyword == kKeywordTop || keyword == kKeywordBottom)) {
      *vertical = ConsumeIdent(range);
    } else {
      return;
    }
  }
}

// Serves both the standard and the prefixed syntax, told apart by `type`. The prelude is an angle,
// or sides that need "to" in the standard form and stand bare in the prefixed one. Both store the
// sides in the same fields, so readers of the value need its type to know the direction.
const StyleValue* ConsumeLinearGradient(StyleTokenRange& range, int32_t mode, bool repeating,
                                        int32_t type) {
  auto* gradient = GradientStyleValue::Create(StyleValueClass::kLinearGradient, type, repeating);
  const StyleValue* horizontal = nullptr;
  const StyleValue* vertical = nullptr;
  const StyleValue* angle = ConsumeAngle(range);
  if (angle != nullptr) {
    if (!ConsumeComma(range)) return nullptr;
  } else if (type == kGradientTypeLinear) {
    // The standard prelude is optional: without an angle or "to" the colour stops start right here
    // and the direction fields stay null.
    if (IdentifierKeyword(range) == kKeywordTo) {
      range.ConsumeIncludingWhitespace();
      ConsumeSides(range, &horizontal, &vertical);
      if (horizontal == nullptr && vertical == nullptr) return nullptr;
      if (!ConsumeComma(range)) return nullptr;
    }
  } else {
    ConsumeSides(range, &horizontal, &vertical);
    if (horizontal == nullptr && vertical == nullptr) {
      // The prefixed form defaults to top. No comma is expected in this case, because no prelude
      // was read.
      vertical = Pool().GetIdentifierStyleValue(kKeywordTop);
    } else if (!ConsumeComma(range)) {
      return nullptr;
    }
  }
  gradient->SetField(kGradientFirstX, horizontal);
  gradient->SetField(kGradientFirstY, vertical);
  gradient->SetField(kGradientAngle, angle);
  if (!ConsumeGradientColorStops(range, mode, gradient, ConsumeLengthPercentOffset)) {
    return nullptr;
  }
  return gradient;
}

bool IsCalculatedPercentLength(const StyleValue* value) {
  return value != nullptr && To<NumericStyleValue>(*value).UnitType() == 33;
}

// A radial gradient's centre (both points), ending shape and size, then its colour stops.
const StyleValue* FinishRadialGradient(StyleTokenRange& range, int32_t mode,
                                       GradientStyleValue* gradient, const StyleValue* x,
                                       const StyleValue* y, const StyleValue* shape,
                                       const StyleValue* size_keyword, const StyleValue* horizontal,
                                       const StyleValue* vertical) {
  gradient->SetField(kGradientFirstX, x);
  gradient->SetField(kGradientFirstY, y);
  // The single centre is stored as both points. It may be null, which records that no position was
  // given.
  gradient->SetField(kGradientSecondX, x);
  gradient->SetField(kGradientSecondY, y);
  gradient->SetField(kGradientShape, shape);
  gradient->SetField(kGradientSizeKeyword, size_keyword);
  gradient->SetField(kGradientHorizontalSize, horizontal);
  gradient->SetField(kGradientVerticalSize, vertical);
  if (!ConsumeGradientColorStops(range, mode, gradient, ConsumeLengthPercentOffset)) {
    return nullptr;
  }
  return gradient;
}

// Reads an optional prelude of shape, size and "at" position, then the stops. The loop accepts
// shape and size in any order and gathers the parts; combinations that make no sense are refused
// after it, once all the parts are known.
const StyleValue* ConsumeRadialGradient(StyleTokenRange& range, int32_t mode, bool repeating) {
  auto* gradient =
      GradientStyleValue::Create(StyleValueClass::kRadialGradient, kGradientTypeRadial, repeating);
  const StyleValue* shape = nullptr;
  const StyleValue* size_keyword = nullptr;
  const StyleValue* horizontal = nullptr;
  const StyleValue* vertical = nullptr;
  for (int i = 0; i < 3; ++i) {
    int32_t keyword = IdentifierKeyword(range);
    if (keyword == kKeywordCircle || keyword == kKeywordEllipse) {
      if (shape != nullptr) return nullptr;
      shape = ConsumeIdent(range);
    } else if (keyword >= kKeywordClosestSide && keyword <= kKeywordFarthestCorner) {
      if (size_keyword != nullptr) return nullptr;
      // Size keywords are recognised by id range, so closest-side to farthest-corner must stay
      // contiguous in the keyword table.
      size_keyword = ConsumeIdent(range);
    } else {
      // A second run of lengths ends the prelude and is left unread, to fail at the comma check.
      if (horizontal != nullptr) break;
      horizontal = ConsumeLengthOrPercent(range, mode, kValueRangeAll, kUnitlessQuirkForbid);
      if (horizontal == nullptr) break;
      vertical = ConsumeLengthOrPercent(range, mode, kValueRangeAll, kUnitlessQuirkForbid);
      // Two lengths use up two of the three turns. In "ellipse 10px 20px" the shape takes the
      // first turn and the lengths the other two, so the loop ends.
      if (vertical != nullptr) ++i;
    }
  }
  // The refused combinations of shape and size.
  if (size_keyword != nullptr && horizontal != nullptr) return nullptr;
  // A circle has one radius, so "circle 10px 20px" is refused.
  if (KeywordOf(shape) == kKeywordCircle && vertical != nullptr) return nullptr;
  // An ellipse needs both radii, so "ellipse 10px" is refused.
  if (KeywordOf(shape) == kKeywordEllipse && horizontal != nullptr && vertical == nullptr) {
    return nullptr;
  }
  // A single size means a circle even when no shape is named, and a circle's radius cannot be a
  // percentage: "10px" passes, "50%" does not.
  if (horizontal != nullptr && vertical == nullptr &&
      To<NumericStyleValue>(*horizontal).UnitType() == kUnitPercentage) {
    return nullptr;
  }
  if (IsCalculatedPercentLength(horizontal) || IsCalculatedPercentLength(vertical)) return nullptr;
  const StyleValue* x = nullptr;
  const StyleValue* y = nullptr;
  if (IdentifierKeyword(range) == kKeywordAt) {
    range.ConsumeIncludingWhitespace();
    if (!ConsumePosition(range, mode, kUnitlessQuirkForbid, &x, &y) || x == nullptr ||
        y == nullptr) {
      return nullptr;
    }
  }
  // The comma is required just when something came before it, so both "red, blue" and "circle,
  // red, blue" work. Testing x is enough for the position, as x and y are set together.
  bool prelude =
      shape != nullptr || size_keyword != nullptr || horizontal != nullptr || x != nullptr;
  if (prelude && !ConsumeComma(range)) return nullptr;
  return FinishRadialGradient(range, mode, gradient, x, y, shape, size_keyword, horizontal,
                              vertical);
}

// Differs from the standard form in order and words: the position comes first without "at", then
// shape and size keywords or two lengths, each part followed by the stops or the next part.
// contain and cover are accepted as sizes here only.
const StyleValue* ConsumePrefixedRadialGradient(StyleTokenRange& range, int32_t mode,
                                                bool repeating) {
  auto* gradient = GradientStyleValue::Create(StyleValueClass::kRadialGradient,
                                              kGradientTypePrefixedRadial, repeating);
  const StyleValue* x = nullptr;
  const StyleValue* y = nullptr;
  // Kept because a position that parses is confirmed only by the comma after it.
  StyleTokenRange before = range;
  if (ConsumeTwoValuePosition(range, mode, &x, &y)) {
    if (!ConsumeComma(range)) {
      // Not a position after all (a colour keyword, say): the stops start here.
      range = before;
      x = nullptr;
      y = nullptr;
    }
  }
  const StyleValue* shape = nullptr;
  const StyleValue* size_keyword = nullptr;
  // One shape and one size keyword in either order. A repeated one ends the loop and is left for
  // the stop parser, which fails on it.
  for (int i = 0; i < 2; ++i) {
    int32_t keyword = IdentifierKeyword(range);
    if (shape == nullptr && (keyword == kKeywordCircle || keyword == kKeywordEllipse)) {
      shape = ConsumeIdent(range);
    } else if (size_keyword == nullptr &&
               ((keyword >= kKeywordClosestSide && keyword <= kKeywordFarthestCorner) ||
                keyword == kKeywordContain || keyword == kKeywordCover)) {
      size_keyword = ConsumeIdent(range);
    } else {
      break;
    }
  }
  const StyleValue* horizontal = nullptr;
  const StyleValue* vertical = nullptr;
  // Explicit sizes are an alternative to the keywords, not an addition, and both are needed:
  // "10px" alone is refused.
  if (shape == nullptr && size_keyword == nullptr) {
    horizontal = ConsumeLengthOrPercent(range, mode, kValueRangeAll, kUnitlessQuirkForbid);
    if (horizontal != nullptr) {
      vertical = ConsumeLengthOrPercent(range, mode, kValueRangeAll, kUnitlessQuirkForbid);
      if (vertical == nullptr) return nullptr;
    }
  }
  if (shape != nullptr || size_keyword != nullptr || horizontal != nullptr) ConsumeComma(range);
  return FinishRadialGradient(range, mode, gradient, x, y, shape, size_keyword, horizontal,
                              vertical);
}

// Accepts "from" with an angle and "at" with a position, in that order. Both are optional, but
// either one calls for a comma before the stops.
const StyleValue* ConsumeConicGradient(StyleTokenRange& range, int32_t mode, bool repeating) {
  auto* gradient =
      GradientStyleValue::Create(StyleValueClass::kConicGradient, kGradientTypeConic, repeating);
  const StyleValue* angle = nullptr;
  if (IdentifierKeyword(range) == kKeywordFrom) {
    range.ConsumeIncludingWhitespace();
    angle = ConsumeAngle(range);
    // After "from" the angle is no longer optional.
    if (angle == nullptr) return nullptr;
  }
  const StyleValue* x = nullptr;
  const StyleValue* y = nullptr;
  if (IdentifierKeyword(range) == kKeywordAt) {
    range.ConsumeIncludingWhitespace();
    if (!ConsumePosition(range, mode, kUnitlessQuirkForbid, &x, &y)) return nullptr;
  }
  if ((angle != nullptr || x != nullptr) && !ConsumeComma(range)) return nullptr;
  gradient->SetField(kGradientAngle, angle);
  gradient->SetField(kGradientFirstX, x);
  gradient->SetField(kGradientFirstY, y);
  // The one gradient whose stops are placed by angle, so lengths such as "red 10px" do not fit
  // here.
  if (!ConsumeGradientColorStops(range, mode, gradient, ConsumeAngleOrPercentOffset)) {
    return nullptr;
  }
  return gradient;
}

// A point component of the legacy syntax: a percentage, a number, or an edge keyword.
const StyleValue* ConsumeLegacyComponent(StyleTokenRange& range, bool horizontal) {
  int32_t keyword = IdentifierKeyword(range);
  // A negative value marks that no keyword matched. Edge keywords count on their own axis: left is
  // 0% for x, but as a y component it matches nothing and ends in null.
  double percent = -1;
  if (keyword == kKeywordCenter) percent = 50;
  if (horizontal && keyword == kKeywordLeft) percent = 0;
  if (horizontal && keyword == kKeywordRight) percent = 100;
  if (!horizontal && keyword == kKeywordTop) percent = 0;
  if (!horizontal && keyword == kKeywordBottom) percent = 100;
  if (percent >= 0) {
    range.ConsumeIncludingWhitespace();
    // Keywords are stored as percentages, so "center" and "50%" give the same kind of value.
    return Pool().CreateNumeric(percent, kUnitPercentage);
  }
  if (const StyleValue* value = ConsumePercent(range, kValueRangeAll)) return value;
  return ConsumeNumber(range, kValueRangeAll);
}

// The two components follow each other without a comma; x must come first.
bool ConsumeLegacyPoint(StyleTokenRange& range, const StyleValue** x, const StyleValue** y) {
  *x = ConsumeLegacyComponent(range, true);
  if (*x == nullptr) return false;
  *y = ConsumeLegacyComponent(range, false);
  return *y != nullptr;
}

// Reads one from(), to() or color-stop() and fills `stop` only when everything fits. The range has
// moved past the function even on failure, so the caller must give up the gradient.
bool ConsumeLegacyStop(StyleTokenRange& range, int32_t mode, GradientStop* stop) {
  int32_t function = range.Peek().FunctionKeywordId();
  if (function != kKeywordFrom && function != kKeywordTo && function != kKeywordColorStop) {
    return false;
  }
  StyleTokenRange contents = range.ConsumeBlockContents();
  // from() stands for offset 0 and to() for 1; color-stop() replaces this with its own first
  // argument.
  double offset = function == kKeywordTo ? 1 : 0;
  if (function == kKeywordColorStop) {
    const StyleToken& token = contents.Peek();
    if (token.type() == kPercentageToken) {
      // Percentages are scaled to the same unit as plain numbers, so color-stop(25%, red) and
      // color-stop(0.25, red) both store 0.25.
      offset = contents.ConsumeIncludingWhitespace().number() / 100;
    } else if (token.type() == kNumberToken) {
      offset = contents.ConsumeIncludingWhitespace().number();
    } else {
      return false;
    }
    if (!ConsumeComma(contents)) return false;
  }
  // currentcolor is turned down before the general colour parser sees it.
  if (contents.Peek().KeywordId() == kKeywordCurrentcolor) return false;
  const StyleValue* color = ConsumeColor(contents, mode, false);
  if (color == nullptr || !contents.AtEnd()) return false;
  stop->offset = Pool().CreateNumeric(offset, kUnitNumber);
  stop->color = color;
  return true;
}

// Reads the kind, two points with a radius each if radial, and then the stops. The first keyword
// decides whether radii are expected.
const StyleValue* ConsumeLegacyGradient(StyleTokenRange& range, int32_t mode) {
  int32_t kind = IdentifierKeyword(range);
  if (kind != kKeywordRadial && kind != kKeywordLinear) return nullptr;
  range.ConsumeIncludingWhitespace();
  if (!ConsumeComma(range)) return nullptr;
  bool radial = kind == kKeywordRadial;
  const StyleValue* values[6] = {};  // first x, y, radius, second x, y, radius
  for (int point = 0; point < 2; ++point) {
    // Each point owns three slots. "left top, right bottom" fills slots 0 and 1 with 0% and slots
    // 3 and 4 with 100%; for a linear gradient the radius slots 2 and 5 stay null.
    if (!ConsumeLegacyPoint(range, &values[point * 3], &values[point * 3 + 1])) return nullptr;
    if (radial) {
      if (!ConsumeComma(range)) return nullptr;
      values[point * 3 + 2] = ConsumeNumber(range, kValueRangeAll);
      if (values[point * 3 + 2] == nullptr) return nullptr;
    }
    // The comma after the second point is not taken here, because the stop loop uses it as the
    // sign that a stop follows.
    if (point == 0 && !ConsumeComma(range)) return nullptr;
  }
  auto* gradient = radial ? GradientStyleValue::Create(StyleValueClass::kRadialGradient,
                                                       kGradientTypeLegacyRadial, false)
                          : GradientStyleValue::Create(StyleValueClass::kLinearGradient,
                                                       kGradientTypeLegacyLinear, false);
  gradient->SetField(kGradientFirstX, values[0]);
  gradient->SetField(kGradientFirstY, values[1]);
  gradient->SetField(kGradientFirstRadius, values[2]);
  gradient->SetField(kGradientSecondX, values[3]);
  gradient->SetField(kGradientSecondY, values[4]);
  gradient->SetField(kGradientSecondRadius, values[5]);
  while (ConsumeComma(range)) {
    GradientStop stop;
    if (!ConsumeLegacyStop(range, mode, &stop)) return nullptr;
    gradient->AppendStop(stop);
  }
  return gradient;
}

// --- Cross-fades and paint images ---

const StyleValue* ConsumeCrossFade(StyleTokenRange& range, const StyleParserContext& context) {
  // Both images must be real ones: ConsumeImageOrNull turns "none" into a failure.
  const StyleValue* from = ConsumeImageOrNull(range, context);
  if (from == nullptr || !ConsumeComma(range)) return nullptr;
  const StyleValue* to = ConsumeImageOrNull(range, context);
  if (to == nullptr || !ConsumeComma(range)) return nullptr;
  double amount;
  const StyleToken& token = range.Peek();
  if (token.type() == kPercentageToken) {
    amount = range.ConsumeIncludingWhitespace().number() / 100;
  } else if (token.type() == kNumberToken) {
    amount = range.ConsumeIncludingWhitespace().number();
  } else {
    return nullptr;
  }
  // Out-of-range amounts are clamped, not refused: 150% becomes 1.5 and then 1.
  amount = amount < 0 ? 0 : (amount > 1 ? 1 : amount);
  return MakeStyleValue<CrossFadeImageValue>(from, to, Pool().CreateNumeric(amount, kUnitNumber));
}

const StyleValue* ConsumePaintImage(StyleTokenRange& range) {
  const StyleToken& name = range.Peek();
  // The name must be an identifier that is not reserved, since it names a painter and not a
  // keyword.
  if (name.type() != kIdentToken || IsReservedIdentifier(name)) return nullptr;
  RefString text = range.ConsumeIncludingWhitespace().TextString();
  auto* paint = MakeStyleValue<PaintImageValue>(InternedString(text));
  // A name without arguments works even when kPaintArguments is off. Anything after the name needs
  // both the switch and a comma.
  if (range.AtEnd()) return paint;
  if (!IsStyleSwitchOn(StyleSwitch::kPaintArguments) || !ConsumeComma(range)) return nullptr;
  // Arguments split at top-level commas; each keeps its component values (whitespace between
  // them dropped, blocks whole) and none may be empty.
  while (true) {
    BufferVector<StyleToken> tokens;
    while (!range.AtEnd() && range.Peek().type() != kCommaToken) {
      // The begin pointer before and after the component value marks the tokens to copy. A
      // function is taken whole, so the commas in rgb(1, 2, 3) do not split the argument.
      const StyleToken* start = range.begin();
      range.ConsumeComponentValue();
      for (const StyleToken* t = start; t != range.begin(); ++t) tokens.Append(*t);
      range.ConsumeWhitespace();
    }
    // Catches a doubled comma and also a trailing one: after "box," the loop starts again at the
    // end of the range and collects nothing.
    if (tokens.size() == 0) return nullptr;
    paint->AppendArgument(
        TokenSequenceData::Create(StyleTokenRange(tokens.data(), tokens.data() + tokens.size())));
    if (range.AtEnd()) return paint;
    range.ConsumeIncludingWhitespace();  // the comma
  }
}

}  // namespace

// For places where "none" is not a usable image. The range is not moved in that case.
const StyleValue* ConsumeImageOrNull(StyleTokenRange& range, const StyleParserContext& context) {
  if (IdentifierKeyword(range) == kKeywordNone) return nullptr;
  return ConsumeImage(range, context);
}

const StyleValue* ConsumeImage(StyleTokenRange& range, const StyleParserContext& context) {
  if (IdentifierKeyword(range) == kKeywordNone) return ConsumeIdent(range);
  RefString url = ConsumeUrlText(range);
  // A null string means there was no url and other forms are tried; an empty one means a url was
  // there but names nothing, which is refused outright.
  if (!url.IsNull()) {
    if (url.IsEmpty()) return nullptr;
    return MakeImage(url, context);
  }
  int32_t function = FunctionIdOf(range.Peek());
  if (function == kKeywordImageSet || function == kKeywordWebkitImageSet) {
    return ConsumeImageSet(range, context);
  }
  return ConsumeGeneratedImage(range, context);
}

// Builds a flat list in which images and scales alternate, so readers must step by two: url(a) 1x,
// url(b) 2x gives image a, 1, image b, 2. The entries must be urls; gradients are not accepted
// inside a set.
const StyleValue* ConsumeImageSet(StyleTokenRange& range, const StyleParserContext& context) {
  StyleTokenRange copy = range;
  StyleTokenRange contents = copy.ConsumeBlockContents();
  ImageSetValue* set = ImageSetValue::Create();
  do {
    RefString url = ConsumeUrlText(contents);
    if (url.IsNull() || url.IsEmpty()) return nullptr;
    const StyleToken& scale = contents.Peek();
    // The scale is required and must be above zero. Writing the test as a negated comparison also
    // refuses a value that is not a number.
    if (scale.type() != kDimensionToken || !scale.TextEqualsIgnoringCase("x") ||
        !(scale.number() > 0)) {
      return nullptr;
    }
    set->Append(MakeImage(url, context));
    set->Append(Pool().CreateNumeric(contents.ConsumeIncludingWhitespace().number(), kUnitNumber));
  } while (ConsumeComma(contents));
  if (!contents.AtEnd()) return nullptr;
  range = copy;
  return set;
}

const StyleValue* ConsumeGeneratedImage(StyleTokenRange& range, const StyleParserContext& context) {
  int32_t function = FunctionIdOf(range.Peek());
  int32_t mode = context.mode();
  StyleTokenRange copy = range;
  StyleTokenRange contents = copy.ConsumeBlockContents();
  const StyleValue* image = nullptr;
  // Uses of the prefixed and legacy syntaxes are counted.
  switch (function) {
    // Counting happens before the arguments are parsed, so a declaration that turns out invalid is
    // counted too.
    case kFunctionWebkitGradient:
      context.CountFeatureUse(260);
      break;
    case kFunctionWebkitLinearGradient:
      context.CountFeatureUse(261);
      break;
    case kFunctionWebkitRepeatingLinearGradient:
      context.CountFeatureUse(262);
      break;
    case kFunctionWebkitRadialGradient:
      context.CountFeatureUse(263);
      break;
    case kFunctionWebkitRepeatingRadialGradient:
      context.CountFeatureUse(264);
      break;
    default:
      break;
  }
  switch (function) {
    case kKeywordLinearGradient:
    case kFunctionRepeatingLinearGradient:
      // The two labels share one call, and the flag means "not the plain name, so repeating". A
      // third label added here would be treated as repeating.
      image = ConsumeLinearGradient(contents, mode, function != kKeywordLinearGradient,
                                    kGradientTypeLinear);
      break;
    case kFunctionRadialGradient:
    case kFunctionRepeatingRadialGradient:
      image = ConsumeRadialGradient(contents, mode, function != kFunctionRadialGradient);
      break;
    case kFunctionConicGradient:
    case kFunctionRepeatingConicGradient:
      // With the switch off the function is refused as if it were unknown.
      if (!IsStyleSwitchOn(StyleSwitch::kConicGradients)) return nullptr;
      image = ConsumeConicGradient(contents, mode, function != kFunctionConicGradient);
      break;
    case kFunctionWebkitLinearGradient:
    case kFunctionWebkitRepeatingLinearGradient:
      image = ConsumeLinearGradient(contents, mode, function != kFunctionWebkitLinearGradient,
                                    kGradientTypePrefixedLinear);
      break;
    case kFunctionWebkitRadialGradient:
    case kFunctionWebkitRepeatingRadialGradient:
      image =
          ConsumePrefixedRadialGradient(contents, mode, function != kFunctionWebkitRadialGradient);
      break;
    case kFunctionWebkitGradient:
      image = ConsumeLegacyGradient(contents, mode);
      break;
    case kKeywordCrossFade:
    case kFunctionWebkitCrossFade:
      image = ConsumeCrossFade(contents, context);
      break;
    case kKeywordPaint:
      if (!IsStyleSwitchOn(StyleSwitch::kPaintImages)) return nullptr;
      image = ConsumePaintImage(contents);
      break;
    default:
      return nullptr;
  }
  // Leftover tokens in the function make it invalid, and only a full match moves the caller's
  // range.
  if (image == nullptr || !contents.AtEnd()) return nullptr;
  range = copy;
  return image;
}

}  // namespace engine
