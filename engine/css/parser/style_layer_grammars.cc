/*
 * Turns the tokens of comma-separated background and mask values into style values, one per layer.
 * ConsumeLayerList reads a single longhand layer by layer through ConsumeLayerComponent and
 * gathers the results with AppendLayerValue; the shorthand parsers gather into one slot per
 * longhand in the same way. The slots fill in step, so entry n of each list describes layer n,
 * with the background colour as the exception. Consumers advance a shared token range and report a
 * mismatch as null or false, and the shorthand parsers add properties only after the whole value
 * has been read.
 */
#include "engine/css/parser/style_layer_grammars.h"

#include "engine/css/parser/style_image_grammars.h"
#include "engine/css/parser/style_parser_context.h"
#include "engine/css/parser/style_position_grammars.h"
#include "engine/css/parser/style_property_parser.h"
#include "engine/css/parser/style_value_consumers.h"
#include "engine/css/properties/style_tables.h"
#include "engine/css/values/numeric_style_value.h"
#include "engine/css/values/style_value_pool.h"

namespace engine {

namespace {

StyleValuePool& Pool() { return StyleValuePool::Instance(); }

int32_t IdentifierKeyword(const StyleTokenRange& range) {
  return range.Peek().type() == kIdentToken ? range.Peek().KeywordId() : 0;
}

// `accepted` must be worked out from the token now at the front of the range, since that token is
// the one consumed.
const StyleValue* ConsumeKeywordIf(StyleTokenRange& range, bool accepted) {
  return accepted ? ConsumeIdent(range) : nullptr;
}

// A position component as a percentage for its keywords.
const StyleValue* ConsumePositionAxis(StyleTokenRange& range, int32_t mode, bool horizontal) {
  int32_t keyword = IdentifierKeyword(range);
  int32_t low = horizontal ? kKeywordLeft : kKeywordTop;
  int32_t high = horizontal ? kKeywordRight : kKeywordBottom;
  if (keyword == low || keyword == high || keyword == kKeywordCenter) {
    range.ConsumeIncludingWhitespace();
    double percent = keyword == low ? 0 : (keyword == high ? 100 : 50);
    return Pool().CreateNumeric(percent, kUnitPercentage);
  }
  return ConsumeLengthOrPercent(range, mode, kValueRangeAll, kUnitlessQuirkForbid);
}

bool IsBoxKeyword(int32_t k) {
  return k == kKeywordBorderBox || k == kKeywordPaddingBox || k == kKeywordContentBox;
}

bool IsRepeatKeyword(int32_t k) {
  return k == kKeywordRepeat || k == kKeywordNoRepeat || k == kKeywordSpace || k == kKeywordRound;
}

// One layer of a repeat: repeat-x, repeat-y, or one or two repeat keywords. `implicit` is set
// when the text wrote fewer than two keywords.
bool ConsumeRepeatPair(StyleTokenRange& range, const StyleValue** x, const StyleValue** y,
                       bool* implicit) {
  int32_t keyword = IdentifierKeyword(range);
  // One keyword settles both axes: "repeat-x" gives x = repeat and y = no-repeat, and no second
  // keyword is read.
  if (keyword == kKeywordRepeatX || keyword == kKeywordRepeatY) {
    range.ConsumeIncludingWhitespace();
    const StyleValue* repeat = Pool().GetIdentifierStyleValue(kKeywordRepeat);
    const StyleValue* no_repeat = Pool().GetIdentifierStyleValue(kKeywordNoRepeat);
    *x = keyword == kKeywordRepeatX ? repeat : no_repeat;
    *y = keyword == kKeywordRepeatX ? no_repeat : repeat;
    *implicit = true;
    return true;
  }
  if (!IsRepeatKeyword(keyword)) return false;
  *x = ConsumeIdent(range);
  if (IsRepeatKeyword(IdentifierKeyword(range))) {
    *y = ConsumeIdent(range);
  } else {
    *y = *x;
    *implicit = true;
  }
  return true;
}

}  // namespace

// A slot goes through three states: null, a bare value, a comma list. Appending a, b and c gives
// a, then (a, b), then (a, b, c). The state is told from the class of the stored value, so a
// layer's own value must not be a StyleValueList: the next layer would be appended inside it.
void AppendLayerValue(const StyleValue** slot, const StyleValue* value) {
  if (*slot == nullptr) {
    *slot = value;
    return;
  }
  if (!(*slot)->IsA(StyleValueClass::kList)) {
    StyleValueList* list = StyleValueList::Create(kCommaSeparator);
    list->Append(*slot);
    *slot = list;
  }
  const_cast<StyleValueList&>(To<StyleValueList>(**slot)).Append(value);
}

// Null means that not even a first size was found. Tokens behind the first size that are not sizes
// stay in the range, which lets the layered shorthand go on with "no-repeat" after "0 0 / 10px
// no-repeat".
const StyleValue* ConsumeLayerSize(int32_t property, StyleTokenRange& range, int32_t mode) {
  int32_t keyword = IdentifierKeyword(range);
  if (keyword == kKeywordContain || keyword == kKeywordCover) return ConsumeIdent(range);
  const StyleValue* first =
      keyword == kKeywordAuto
          ? ConsumeIdent(range)
          : ConsumeLengthOrPercent(range, mode, kValueRangeAll, kUnitlessQuirkForbid);
  if (first == nullptr) return nullptr;
  if (range.AtEnd()) {
    // The prefixed name doubles a single size.
    if (property == (kPropertyBackgroundSize | kPropertyIdAliasBit)) {
      return StyleValuePair::Create(first, first, 1);
    }
    return first;
  }
  // A trailing "auto" is consumed but not stored: "10px auto" yields the bare 10px, not a pair.
  if (IdentifierKeyword(range) == kKeywordAuto) {
    range.ConsumeIncludingWhitespace();
    return first;
  }
  const StyleValue* second =
      ConsumeLengthOrPercent(range, mode, kValueRangeAll, kUnitlessQuirkForbid);
  return second != nullptr ? StyleValuePair::Create(first, second, 1) : first;
}

// Returns null when the current token does not fit, and the layered shorthand depends on that to
// offer the same token to one longhand after another. The repeat longhands have no case here,
// since ConsumeRepeatPair reads both axes at once. An id with kPropertyIdAliasBit set is a
// separate case and can have another grammar.
const StyleValue* ConsumeLayerComponent(int32_t property, StyleTokenRange& range,
                                        const StyleParserContext& context) {
  int32_t mode = context.mode();
  int32_t k = IdentifierKeyword(range);
  switch (property) {
    case kPropertyBackgroundAttachment:
      return ConsumeKeywordIf(range,
                              k == kKeywordFixed || k == kKeywordLocal || k == kKeywordScroll);
    case kPropertyBackgroundBlendMode:
      // The range test takes the modes from multiply to luminosity as one run of keyword ids. A
      // keyword whose id is inserted between them would be accepted here too.
      return ConsumeKeywordIf(range, k == kKeywordNormal || k == kKeywordOverlay ||
                                         (k >= kKeywordMultiply && k <= kKeywordLuminosity));
    case kPropertyBackgroundClip:
      // A layer may be clipped to the text of its box; it cannot be placed by the text.
      return ConsumeKeywordIf(range, IsBoxKeyword(k) || k == kKeywordText);
    case kPropertyBackgroundOrigin:
      return ConsumeKeywordIf(range, IsBoxKeyword(k));
    case kPropertyBackgroundColor:
      return ConsumeColor(range, mode, false);
    case kPropertyBackgroundImage:
    case kPropertyWebkitMaskImage:
      return ConsumeImage(range, context);
    case kPropertyBackgroundPositionX:
    case kPropertyWebkitMaskPositionX:
      return ConsumePositionAxis(range, mode, true);
    case kPropertyBackgroundPositionY:
    case kPropertyWebkitMaskPositionY:
      return ConsumePositionAxis(range, mode, false);
    case kPropertyBackgroundSize:
    case kPropertyWebkitMaskSize:
    case kPropertyBackgroundSize | kPropertyIdAliasBit:
      return ConsumeLayerSize(property, range, mode);
    case kPropertyMaskSourceType:
      return ConsumeKeywordIf(range,
                              k == kKeywordAuto || k == kKeywordLuminance || k == kKeywordAlpha);
    case kPropertyWebkitBackgroundClip:
    case kPropertyWebkitBackgroundOrigin:
    case kPropertyWebkitMaskClip:
    case kPropertyWebkitMaskOrigin: {
      bool box =
          IsBoxKeyword(k) || k == kKeywordBorder || k == kKeywordPadding || k == kKeywordContent;
      bool text = k == kKeywordText && (property == kPropertyWebkitBackgroundClip ||
                                        property == kPropertyWebkitMaskClip);
      return ConsumeKeywordIf(range, box || text);
    }
    case kPropertyWebkitMaskComposite:
      return ConsumeKeywordIf(range, k >= kKeywordClear && k <= kKeywordPlusLighter);
    // The plain names take the standard operators and modes in place of the prefixed ones.
    case kPropertyWebkitMaskComposite | kPropertyIdAliasBit:
      return ConsumeKeywordIf(range, k == kKeywordAdd || k == kKeywordSubtract ||
                                         k == kKeywordIntersect || k == kKeywordExclude);
    case kPropertyMaskSourceType | kPropertyIdAliasBit:
      return ConsumeKeywordIf(range,
                              k == kKeywordAlpha || k == kKeywordLuminance || k == kKeywordMatchSource);
    default:
      return nullptr;
  }
}

// An empty layer, as after the trailing comma in "fixed,", fails because ConsumeLayerComponent
// finds nothing to read. Tokens behind the last layer are not checked, so the caller has to test
// that the range is at its end.
const StyleValue* ConsumeLayerList(int32_t property, StyleTokenRange& range,
                                   const StyleParserContext& context) {
  const StyleValue* result = nullptr;
  do {
    const StyleValue* layer = ConsumeLayerComponent(property, range, context);
    if (layer == nullptr) return nullptr;
    AppendLayerValue(&result, layer);
  } while (ConsumeComma(range));
  return result;
}

// Each turn of the outer loop reads one layer: components are matched first, then longhands the
// layer did not name get a default, then a comma leads to the next layer. For "url(a), no-repeat"
// the image slot becomes (url(a), initial) and both repeat slots (initial, no-repeat).
bool ParseLayeredShorthand(StylePropertyParser* parser, int32_t shorthand, bool important) {
  constexpr uint32_t kMaxLonghands = 10;
  LonghandList list = ShorthandLonghands(shorthand);
  // `slots` and `parsed` are fixed arrays indexed by the place in this list, so a longer list is
  // turned away before they are used.
  if (list.count == 0 || list.count > kMaxLonghands) return false;
  StyleTokenRange& range = parser->range();
  const StyleParserContext& context = parser->context();
  int32_t mode = context.mode();
  const StyleValue* slots[kMaxLonghands] = {};
  bool implicit = false;
  while (true) {
    bool parsed[kMaxLonghands] = {};
    const StyleValue* origin = nullptr;
    bool color_given = false;
    // Note: an empty layer (a trailing or doubled comma) is invalid.
    if (range.AtEnd() || range.Peek().type() == kCommaToken) return false;
    while (!range.AtEnd() && range.Peek().type() != kCommaToken) {
      bool found = false;
      // The scan goes on after a match, so one pass can take several components that stand in list
      // order. Components in another order need further passes, in which `parsed` keeps a longhand
      // from taking a second value in the same layer.
      for (uint32_t i = 0; i < list.count; ++i) {
        if (parsed[i]) continue;
        int32_t longhand = list.longhands[i];
        const StyleValue* value = nullptr;
        switch (longhand) {
          case kPropertyBackgroundPositionX:
          case kPropertyWebkitMaskPositionX: {
            const StyleValue* x = nullptr;
            const StyleValue* y = nullptr;
            // A position fills two neighbouring slots, so the list must hold position-y directly
            // behind position-x. The y half is stored and marked here because its own case below
            // yields no value.
            if (i + 1 >= list.count ||
                !ConsumePosition(range, mode, kUnitlessQuirkForbid, &x, &y)) {
              break;
            }
            AppendLayerValue(&slots[i + 1], y);
            parsed[i + 1] = true;
            value = x;
            break;
          }
          case kPropertyBackgroundRepeatX:
          case kPropertyWebkitMaskRepeatX: {
            const StyleValue* x = nullptr;
            const StyleValue* y = nullptr;
            if (i + 1 >= list.count || !ConsumeRepeatPair(range, &x, &y, &implicit)) break;
            AppendLayerValue(&slots[i + 1], y);
            parsed[i + 1] = true;
            value = x;
            break;
          }
          case kPropertyBackgroundSize:
          case kPropertyWebkitMaskSize:
            // A size comes only after "/" right behind the position.
            if (!range.Peek().IsDelimiter('/')) break;
            // The slash is gone from the range before the size is checked, so a failure from here
            // on rejects the whole shorthand instead of trying another longhand. `parsed[i - 1]`
            // tells whether this layer has a position, which needs the list to keep the size
            // directly behind position-y.
            range.ConsumeIncludingWhitespace();
            value = ConsumeLayerSize(longhand, range, mode);
            if (value == nullptr || i == 0 || !parsed[i - 1]) return false;
            break;
          case kPropertyBackgroundPositionY:
          case kPropertyWebkitMaskPositionY:
          case kPropertyBackgroundRepeatY:
          case kPropertyWebkitMaskRepeatY:
            break;  // set with their partners
          case kPropertyWebkitMaskComposite:
          case kPropertyMaskSourceType:
            // The plain mask shorthand reads these two by their plain grammars.
            value = ConsumeLayerComponent(
                shorthand == kPropertyMask ? longhand | kPropertyIdAliasBit : longhand, range,
                context);
            break;
          default:
            value = ConsumeLayerComponent(longhand, range, context);
            break;
        }
        if (value == nullptr) continue;
        parsed[i] = true;
        found = true;
        if (longhand == kPropertyBackgroundColor) {
          color_given = true;
          slots[i] = value;
        } else {
          AppendLayerValue(&slots[i], value);
        }
        // Kept for the clip default below. With a single box such as "padding-box", if the list
        // offers it to the origin first, the clip becomes padding-box as well.
        if (longhand == kPropertyBackgroundOrigin || longhand == kPropertyWebkitMaskOrigin) {
          origin = value;
        }
      }
      if (!found) return false;
    }
    bool last = range.AtEnd();
    // The colour belongs to the last layer only.
    if (color_given && !last) return false;
    for (uint32_t i = 0; i < list.count; ++i) {
      if (parsed[i]) continue;
      int32_t longhand = list.longhands[i];
      if (longhand == kPropertyBackgroundColor) {
        // Earlier layers leave the colour slot alone; the last one fills it if no colour was
        // written, so it is not null when the properties are added.
        if (last) slots[i] = Pool().initial_value();
        continue;
      }
      bool clip = longhand == kPropertyBackgroundClip || longhand == kPropertyWebkitMaskClip;
      // A default is appended for each longhand left out, which keeps the lists equally long and
      // their entries matched to layers.
      AppendLayerValue(&slots[i], clip && origin != nullptr ? origin : Pool().initial_value());
    }
    if (!ConsumeComma(range)) break;
  }
  if (!range.AtEnd()) return false;
  for (uint32_t i = 0; i < list.count; ++i) {
    if (list.longhands[i] == kPropertyBackgroundSize && context.settings_flag()) continue;
    parser->AddProperty(list.longhands[i], shorthand, slots[i], important, implicit);
  }
  return true;
}

// Splits each position and grows two lists in step: "1px 2px, 3px 4px" gives (1px, 3px) for x and
// (2px, 4px) for y. The shorthand's longhand list must hold x first and y second.
bool ParsePositionListShorthand(StylePropertyParser* parser, int32_t shorthand, bool important) {
  StyleTokenRange& range = parser->range();
  const StyleValue* xs = nullptr;
  const StyleValue* ys = nullptr;
  do {
    const StyleValue* x = nullptr;
    const StyleValue* y = nullptr;
    if (!ConsumePosition(range, parser->mode(), kUnitlessQuirkAllow, &x, &y)) return false;
    AppendLayerValue(&xs, x);
    AppendLayerValue(&ys, y);
  } while (ConsumeComma(range));
  if (!range.AtEnd()) return false;
  LonghandList list = ShorthandLonghands(shorthand);
  parser->AddProperty(list.longhands[0], shorthand, xs, important, false);
  parser->AddProperty(list.longhands[1], shorthand, ys, important, false);
  return true;
}

// "repeat-x, space" gives (repeat, space) for x and (no-repeat, space) for y. One `implicit` flag
// serves all layers and is never lowered, so a single shortened layer marks both properties.
bool ParseRepeatShorthand(StylePropertyParser* parser, int32_t shorthand, bool important) {
  StyleTokenRange& range = parser->range();
  const StyleValue* xs = nullptr;
  const StyleValue* ys = nullptr;
  bool implicit = false;
  do {
    const StyleValue* x = nullptr;
    const StyleValue* y = nullptr;
    if (!ConsumeRepeatPair(range, &x, &y, &implicit)) return false;
    AppendLayerValue(&xs, x);
    AppendLayerValue(&ys, y);
  } while (ConsumeComma(range));
  if (!range.AtEnd()) return false;
  LonghandList list = ShorthandLonghands(shorthand);
  parser->AddProperty(list.longhands[0], shorthand, xs, important, implicit);
  parser->AddProperty(list.longhands[1], shorthand, ys, important, implicit);
  return true;
}

}  // namespace engine
