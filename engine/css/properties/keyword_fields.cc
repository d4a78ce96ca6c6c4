#include "engine/css/properties/keyword_fields.h"

#include "base/check/check.h"
#include "engine/css/properties/style_ids.h"

namespace engine {

namespace {

using runtime_base::ComputedStyle;

// Display kinds 0..22: inline, block, list-item, inline-block, table, inline-table, the eight
// table parts, the two legacy boxes, flex, inline-flex, grid, inline-grid, contents, flow-root,
// none.
constexpr int16_t kDisplay[] = {237, 238, 239, 240, 241, 242, 243, 244, 245, 246, 247, 248,
                                249, 250, 251, 252, 253, 254, 256, 257, 258, 255, 3};
constexpr KeywordAlias kDisplayAliases[] = {{259, 16}, {260, 17}};
constexpr int16_t kPosition[] = {348, 344, 308, 319, 550};
constexpr int16_t kFloat[] = {3, 169, 170};
constexpr int16_t kClear[] = {3, 169, 170, 316};
constexpr int16_t kVisibility[] = {302, 4, 303};
constexpr int16_t kOverflow[] = {302, 4, 345, 261, 338, 571, 572};
constexpr int16_t kWhiteSpace[] = {47, 341, 343, 342, 336, 353};
constexpr int16_t kTextAlign[] = {169, 170, 171, 172, 173, 174, 175, 355, 356};
constexpr int16_t kUnicodeBidi[] = {47, 318, 314, 322, 324, 323};
constexpr KeywordAlias kUnicodeBidiAliases[] = {{325, 3}, {326, 5}, {327, 4}};
constexpr int16_t kWritingMode[] = {514, 515, 516};
constexpr KeywordAlias kWritingModeAliases[] = {{508, 0}, {509, 0}, {510, 1},
                                                {511, 0}, {512, 0}, {513, 1}};
constexpr int16_t kDirection[] = {297, 298};
constexpr int16_t kTextTransform[] = {299, 300, 301, 3};
constexpr int16_t kBoxSizing[] = {458, 456};  // bit 1 of the size flags: border-box
constexpr int16_t kFontStyle[] = {47, 23, 22};
constexpr int16_t kFontWeight[] = {51, 52, 53, 47, 55, 56, 48, 58, 59};
constexpr KeywordAlias kFontWeightAliases[] = {{54, 3}, {57, 6}};
constexpr int16_t kFontStretch[] = {47, 60, 61, 62, 63, 47, 64, 65, 66, 67};
constexpr int16_t kLineStyle[] = {3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
constexpr int16_t kListStylePosition[] = {180, 181};
constexpr int16_t kTableLayout[] = {261, 319};
constexpr int16_t kBorderCollapse[] = {346, 303};
constexpr int16_t kEmptyCells[] = {347, 321};
constexpr int16_t kCaptionSide[] = {165, 166, 169, 170};
constexpr int16_t kCursor[] = {261, 263, 3,   268, 291, 264, 270, 290, 267, 262, 289, 266,
                               269, 148, 265, 271, 272, 275, 278, 276, 277, 281, 279, 280,
                               282, 283, 284, 285, 286, 287, 288, 292, 273, 274, 293, 294};
constexpr KeywordAlias kCursorAliases[] = {{295, 32}, {296, 33}};
// Disc and the other list markers (182..236), then none.
constexpr int16_t kListStyleType[] = {
    182, 183, 184, 185, 186, 187, 188, 189, 190, 191, 192, 193, 194, 195, 196, 197, 198, 199, 200,
    201, 202, 203, 204, 205, 206, 207, 208, 209, 210, 211, 212, 213, 214, 215, 216, 217, 218, 219,
    220, 221, 222, 223, 224, 225, 226, 227, 228, 229, 230, 231, 232, 233, 234, 235, 236, 3};
constexpr int16_t kResize[] = {3, 316, 360, 361};
constexpr KeywordAlias kResizeAliases[] = {{261, 0}};
constexpr int16_t kTextOverflow[] = {392, 393};
constexpr int16_t kBackfaceVisibility[] = {302, 4};
constexpr int16_t kPointerEvents[] = {3, 261, 495, 494, 493, 302, 492, 491, 490, 496, 24};
constexpr int16_t kWordBreak[] = {47, 397, 398, 399};
constexpr int16_t kOverflowWrap[] = {47, 399};
constexpr int16_t kFlexDirection[] = {373, 374, 375, 376};
constexpr int16_t kFlexWrap[] = {336, 377, 378};
constexpr int16_t kDecorationStyle[] = {11, 12, 9, 10, 352};
constexpr int16_t kTextAlignLast[] = {261, 355, 356, 169, 170, 171, 172};
constexpr int16_t kTextJustify[] = {261, 3, 178, 179};
constexpr int16_t kHyphens[] = {3, 404, 261};
constexpr int16_t kIsolation[] = {261, 322};
constexpr int16_t kBreakInside[] = {261, 310, 678, 674};
constexpr int16_t kBreakBetween[] = {261, 310, 678, 674, 375, 169, 675, 676, 170, 677};
constexpr int16_t kImageRendering[] = {261, 503, 539, 541, 540};
constexpr int16_t kBlendMode[] = {47,  555, 556, 338, 557, 558, 559, 560,
                                  561, 562, 563, 564, 565, 566, 567, 568};
constexpr int16_t kObjectFit[] = {494, 462, 463, 3, 569};
// Text and font rendering choices.
constexpr int16_t kFontKerning[] = {261, 47, 3};
constexpr int16_t kFontSmoothing[] = {261, 3, 501, 502};
constexpr int16_t kTextRendering[] = {261, 503, 504, 505};
// Text orientation: 0 mixed, 1 upright, 2 sideways (both sideways spellings).
constexpr int16_t kTextOrientation[] = {536, 533, 534};
constexpr KeywordAlias kTextOrientationAliases[] = {{532, 0}, {535, 2}};
constexpr int16_t kLegacyTextOrientation[] = {532, 533, 534};
constexpr KeywordAlias kLegacyTextOrientationAliases[] = {{536, 0}, {535, 2}};
constexpr int16_t kLegacyWritingMode[] = {514, 515, 516};
// Vector graphics painting.
constexpr int16_t kAlignmentBaseline[] = {261, 159, 160, 545, 821, 822,
                                          823, 824, 825, 826, 827, 828};
constexpr int16_t kDominantBaseline[] = {261, 545, 160, 823, 824, 825,
                                         826, 827, 828, 829, 830, 831};
constexpr int16_t kBufferedRendering[] = {261, 832, 348};
constexpr int16_t kWindingRule[] = {542, 543};
constexpr int16_t kColorInterpolation[] = {815, 261, 816};
constexpr int16_t kColorInterpolationFilters[] = {816, 261, 815};
constexpr int16_t kColorRendering[] = {261, 503, 539};
constexpr int16_t kShapeRendering[] = {261, 503, 817, 505};
constexpr int16_t kLineCap[] = {818, 454, 184};
constexpr int16_t kLineJoin[] = {819, 454, 820};
constexpr int16_t kTextAnchor[] = {355, 160, 356};
constexpr int16_t kMaskType[] = {811, 812};
constexpr int16_t kVectorEffect[] = {3, 833};
// Boxes, scrolling and user interaction.
constexpr int16_t kOverflowAnchor[] = {261, 3, 302};
constexpr int16_t kScrollBehavior[] = {261, 597};
constexpr int16_t kScrollSnapType[] = {3, 664, 665};
constexpr int16_t kTransformBox[] = {456, 475, 476};
constexpr int16_t kTransformStyle[] = {473, 474};
constexpr int16_t kUserSelect[] = {261, 3, 289, 24};
constexpr int16_t kUserDrag[] = {261, 3, 384};
constexpr int16_t kUserModify[] = {381, 382, 383};
constexpr int16_t kAppRegion[] = {3, 573, 574};
// No appearance, then the native control kinds 405..452.
constexpr int16_t kAppearance[] = {3,   405, 406, 407, 408, 409, 410, 411, 412, 413, 414, 415, 416,
                                   417, 418, 419, 420, 421, 422, 423, 424, 425, 426, 427, 428, 429,
                                   430, 431, 432, 433, 434, 435, 436, 437, 438, 439, 440, 441, 442,
                                   443, 444, 445, 446, 447, 448, 449, 450, 451, 452};
constexpr int16_t kSpeak[] = {47, 3, 497, 498, 499, 500};
constexpr int16_t kTextCombine[] = {3, 24};
constexpr KeywordAlias kTextCombineAliases[] = {{360, 1}};
constexpr int16_t kLegacyTextCombine[] = {3, 360};
constexpr KeywordAlias kLegacyTextCombineAliases[] = {{24, 1}};
constexpr int16_t kLineBreak[] = {261, 401, 47, 402, 403};
constexpr int16_t kPrintColorAdjust[] = {507, 506};
constexpr int16_t kRtlOrdering[] = {464, 465};
constexpr int16_t kRubyPosition[] = {517, 518};
constexpr int16_t kEmphasisPosition[] = {519, 520};
constexpr int16_t kTextSecurity[] = {3, 182, 183, 184};
// The legacy flexible box.
constexpr int16_t kBoxAlign[] = {354, 355, 356, 171, 159};
constexpr int16_t kBoxDecorationBreak[] = {358, 357};
constexpr int16_t kBoxDirection[] = {47, 359};
constexpr int16_t kBoxLines[] = {364, 365};
constexpr int16_t kBoxOrient[] = {360, 361};
constexpr KeywordAlias kBoxOrientAliases[] = {{362, 0}, {363, 1}};
constexpr int16_t kBoxPack[] = {355, 356, 171, 172};
constexpr int16_t kMarginCollapse[] = {303, 346, 396};

#define KW(table) table, static_cast<uint8_t>(sizeof(table) / sizeof(table[0]))
#define NO_ALIASES nullptr, 0
#define ALIASES(table) table, static_cast<uint8_t>(sizeof(table) / sizeof(table[0]))

constexpr KeywordField kFields[] = {
    {kPropertyDirection, KeywordFieldHome::kWord3, 5, 1, 0, KW(kDirection), NO_ALIASES},
    {kPropertyFontStretch, KeywordFieldHome::kFontA, 14, 4, 0, KW(kFontStretch), NO_ALIASES},
    {kPropertyFontStyle, KeywordFieldHome::kFontA, 4, 2, 0, KW(kFontStyle), NO_ALIASES},
    {kPropertyFontWeight, KeywordFieldHome::kFontA, 10, 4, 3, KW(kFontWeight),
     ALIASES(kFontWeightAliases)},
    {kPropertyWritingMode, KeywordFieldHome::kWord2, 27, 2, 0, KW(kWritingMode),
     ALIASES(kWritingModeAliases)},
    {kPropertyBorderBottomStyle, KeywordFieldHome::kEdgeBottom, 0, 4, 0, KW(kLineStyle),
     NO_ALIASES},
    {kPropertyBorderLeftStyle, KeywordFieldHome::kEdgeLeft, 0, 4, 0, KW(kLineStyle), NO_ALIASES},
    {kPropertyBorderRightStyle, KeywordFieldHome::kEdgeRight, 0, 4, 0, KW(kLineStyle), NO_ALIASES},
    {kPropertyBorderTopStyle, KeywordFieldHome::kEdgeTop, 0, 4, 0, KW(kLineStyle), NO_ALIASES},
    {kPropertyBorderCollapse, KeywordFieldHome::kWord3, 0, 1, 0, KW(kBorderCollapse), NO_ALIASES},
    {kPropertyBoxSizing, KeywordFieldHome::kSizeFlags, 1, 1, 0, KW(kBoxSizing), NO_ALIASES},
    {kPropertyCaptionSide, KeywordFieldHome::kWord2, 11, 2, 0, KW(kCaptionSide), NO_ALIASES},
    {kPropertyClear, KeywordFieldHome::kWord2, 13, 2, 0, KW(kClear), NO_ALIASES},
    {kPropertyDisplay, KeywordFieldHome::kWord0, 26, 5, 0, KW(kDisplay), ALIASES(kDisplayAliases)},
    {kPropertyEmptyCells, KeywordFieldHome::kWord3, 6, 1, 0, KW(kEmptyCells), NO_ALIASES},
    {kPropertyFloat, KeywordFieldHome::kWord2, 15, 2, 0, KW(kFloat), NO_ALIASES},
    {kPropertyListStylePosition, KeywordFieldHome::kWord3, 15, 1, 0, KW(kListStylePosition),
     NO_ALIASES},
    {kPropertyOverflowX, KeywordFieldHome::kWord1, 25, 3, 0, KW(kOverflow), NO_ALIASES},
    {kPropertyOverflowY, KeywordFieldHome::kWord1, 28, 3, 0, KW(kOverflow), NO_ALIASES},
    {kPropertyPosition, KeywordFieldHome::kWord2, 0, 3, 0, KW(kPosition), NO_ALIASES},
    {kPropertyTableLayout, KeywordFieldHome::kWord3, 22, 1, 0, KW(kTableLayout), NO_ALIASES},
    {kPropertyTextAlign, KeywordFieldHome::kWord1, 17, 4, 7, KW(kTextAlign), NO_ALIASES},
    {kPropertyTextTransform, KeywordFieldHome::kWord2, 21, 2, 3, KW(kTextTransform), NO_ALIASES},
    {kPropertyUnicodeBidi, KeywordFieldHome::kWord2, 3, 3, 0, KW(kUnicodeBidi),
     ALIASES(kUnicodeBidiAliases)},
    {kPropertyVisibility, KeywordFieldHome::kWord2, 25, 2, 0, KW(kVisibility), NO_ALIASES},
    {kPropertyWhiteSpace, KeywordFieldHome::kWord2, 6, 3, 0, KW(kWhiteSpace), NO_ALIASES},
    {kPropertyCursor, KeywordFieldHome::kWord0, 8, 6, 0, KW(kCursor), ALIASES(kCursorAliases)},
    {kPropertyListStyleType, KeywordFieldHome::kWord0, 14, 6, 0, KW(kListStyleType), NO_ALIASES},
    {kPropertyResize, KeywordFieldHome::kExtraB, 25, 2, 0, KW(kResize), ALIASES(kResizeAliases)},
    {kPropertyTextOverflow, KeywordFieldHome::kExtraA, 6, 1, 0, KW(kTextOverflow), NO_ALIASES},
    {kPropertyBackfaceVisibility, KeywordFieldHome::kExtraA, 3, 1, 0, KW(kBackfaceVisibility),
     NO_ALIASES},
    {kPropertyPointerEvents, KeywordFieldHome::kWord1, 13, 4, 1, KW(kPointerEvents), NO_ALIASES},
    {kPropertyWordBreak, KeywordFieldHome::kInheritedA, 14, 2, 0, KW(kWordBreak), NO_ALIASES},
    {kPropertyOverflowWrap, KeywordFieldHome::kInheritedA, 16, 1, 0, KW(kOverflowWrap), NO_ALIASES},
    {kPropertyFlexDirection, KeywordFieldHome::kFlexBits, 0, 2, 0, KW(kFlexDirection), NO_ALIASES},
    {kPropertyFlexWrap, KeywordFieldHome::kFlexBits, 2, 2, 0, KW(kFlexWrap), NO_ALIASES},
    {kPropertyTextDecorationStyle, KeywordFieldHome::kExtraA, 17, 3, 0, KW(kDecorationStyle),
     NO_ALIASES},
    {kPropertyTextAlignLast, KeywordFieldHome::kInheritedB, 0, 3, 0, KW(kTextAlignLast),
     NO_ALIASES},
    {kPropertyTextJustify, KeywordFieldHome::kInheritedB, 3, 2, 0, KW(kTextJustify), NO_ALIASES},
    {kPropertyHyphens, KeywordFieldHome::kInheritedA, 25, 2, 1, KW(kHyphens), NO_ALIASES},
    {kPropertyIsolation, KeywordFieldHome::kExtraB, 14, 1, 0, KW(kIsolation), NO_ALIASES},
    {kPropertyBreakInside, KeywordFieldHome::kWord2, 9, 2, 0, KW(kBreakInside), NO_ALIASES},
    {kPropertyBreakAfter, KeywordFieldHome::kWord1, 5, 4, 0, KW(kBreakBetween), NO_ALIASES},
    {kPropertyBreakBefore, KeywordFieldHome::kWord1, 9, 4, 0, KW(kBreakBetween), NO_ALIASES},
    {kPropertyImageRendering, KeywordFieldHome::kInheritedB, 10, 3, 0, KW(kImageRendering),
     NO_ALIASES},
    {kPropertyMixBlendMode, KeywordFieldHome::kExtraB, 0, 5, 0, KW(kBlendMode), NO_ALIASES},
    {kPropertyObjectFit, KeywordFieldHome::kExtraB, 11, 3, 0, KW(kObjectFit), NO_ALIASES},
    // The font's rendering fields (the orientation takes bits 0-1 of the same word).
    {kPropertyFontKerning, KeywordFieldHome::kFontA, 2, 2, 0, KW(kFontKerning), NO_ALIASES},
    {kPropertyWebkitFontSmoothing, KeywordFieldHome::kFontA, 21, 2, 0, KW(kFontSmoothing),
     NO_ALIASES},
    {kPropertyTextRendering, KeywordFieldHome::kFontB, 4, 2, 0, KW(kTextRendering), NO_ALIASES},
    // Inherited enumerations; the legacy spellings share the fields of their standard names.
    {kPropertyTextOrientation, KeywordFieldHome::kInheritedA, 10, 2, 0, KW(kTextOrientation),
     ALIASES(kTextOrientationAliases)},
    {kPropertyWebkitTextOrientation, KeywordFieldHome::kInheritedA, 10, 2, 0,
     KW(kLegacyTextOrientation), ALIASES(kLegacyTextOrientationAliases)},
    {kPropertyWebkitWritingMode, KeywordFieldHome::kWord2, 27, 2, 0, KW(kLegacyWritingMode),
     NO_ALIASES},
    {kPropertyWebkitUserModify, KeywordFieldHome::kInheritedA, 12, 2, 0, KW(kUserModify),
     NO_ALIASES},
    {kPropertyClipRule, KeywordFieldHome::kInheritedA, 17, 1, 0, KW(kWindingRule), NO_ALIASES},
    {kPropertyFillRule, KeywordFieldHome::kInheritedA, 18, 1, 0, KW(kWindingRule), NO_ALIASES},
    {kPropertyColorInterpolation, KeywordFieldHome::kInheritedA, 19, 2, 0, KW(kColorInterpolation),
     NO_ALIASES},
    {kPropertyColorInterpolationFilters, KeywordFieldHome::kInheritedA, 21, 2, 0,
     KW(kColorInterpolationFilters), NO_ALIASES},
    {kPropertyColorRendering, KeywordFieldHome::kInheritedA, 23, 2, 0, KW(kColorRendering),
     NO_ALIASES},
    {kPropertyShapeRendering, KeywordFieldHome::kInheritedA, 27, 2, 0, KW(kShapeRendering),
     NO_ALIASES},
    {kPropertyStrokeLinecap, KeywordFieldHome::kInheritedA, 29, 2, 0, KW(kLineCap), NO_ALIASES},
    {kPropertyTextCombineUpright, KeywordFieldHome::kInheritedA, 31, 1, 0, KW(kTextCombine),
     ALIASES(kTextCombineAliases)},
    {kPropertyWebkitTextCombine, KeywordFieldHome::kInheritedA, 31, 1, 0, KW(kLegacyTextCombine),
     ALIASES(kLegacyTextCombineAliases)},
    {kPropertyWordWrap, KeywordFieldHome::kInheritedA, 16, 1, 0, KW(kOverflowWrap), NO_ALIASES},
    {kPropertyStrokeLinejoin, KeywordFieldHome::kInheritedB, 5, 2, 0, KW(kLineJoin), NO_ALIASES},
    {kPropertyTextAnchor, KeywordFieldHome::kInheritedB, 7, 2, 0, KW(kTextAnchor), NO_ALIASES},
    {kPropertyWebkitBoxDirection, KeywordFieldHome::kInheritedB, 9, 1, 0, KW(kBoxDirection),
     NO_ALIASES},
    {kPropertyWebkitPrintColorAdjust, KeywordFieldHome::kInheritedB, 13, 1, 0,
     KW(kPrintColorAdjust), NO_ALIASES},
    {kPropertySpeak, KeywordFieldHome::kInheritedB, 17, 3, 0, KW(kSpeak), NO_ALIASES},
    {kPropertyUserSelect, KeywordFieldHome::kInheritedB, 20, 2, 0, KW(kUserSelect), NO_ALIASES},
    {kPropertyWebkitLineBreak, KeywordFieldHome::kInheritedB, 22, 3, 0, KW(kLineBreak), NO_ALIASES},
    {kPropertyWebkitRtlOrdering, KeywordFieldHome::kInheritedB, 25, 1, 0, KW(kRtlOrdering),
     NO_ALIASES},
    {kPropertyWebkitRubyPosition, KeywordFieldHome::kInheritedB, 26, 1, 0, KW(kRubyPosition),
     NO_ALIASES},
    {kPropertyWebkitTextEmphasisPosition, KeywordFieldHome::kInheritedB, 27, 1, 0,
     KW(kEmphasisPosition), NO_ALIASES},
    {kPropertyWebkitTextSecurity, KeywordFieldHome::kInheritedB, 28, 2, 0, KW(kTextSecurity),
     NO_ALIASES},
    // Non-inherited enumerations.
    {kPropertyWebkitBoxAlign, KeywordFieldHome::kExtraA, 0, 3, 0, KW(kBoxAlign), NO_ALIASES},
    {kPropertyWebkitBoxOrient, KeywordFieldHome::kExtraA, 4, 2, 0, KW(kBoxOrient),
     ALIASES(kBoxOrientAliases)},
    {kPropertyAlignmentBaseline, KeywordFieldHome::kExtraA, 7, 4, 0, KW(kAlignmentBaseline),
     NO_ALIASES},
    {kPropertyWebkitAppearance, KeywordFieldHome::kExtraA, 11, 6, 0, KW(kAppearance), NO_ALIASES},
    {kPropertyTransformStyle, KeywordFieldHome::kExtraA, 20, 1, 0, KW(kTransformStyle), NO_ALIASES},
    {kPropertyDominantBaseline, KeywordFieldHome::kExtraA, 22, 4, 0, KW(kDominantBaseline),
     NO_ALIASES},
    {kPropertyBufferedRendering, KeywordFieldHome::kExtraA, 26, 2, 0, KW(kBufferedRendering),
     NO_ALIASES},
    {kPropertyOverflowAnchor, KeywordFieldHome::kExtraA, 28, 2, 0, KW(kOverflowAnchor), NO_ALIASES},
    {kPropertyScrollBehavior, KeywordFieldHome::kExtraA, 30, 1, 0, KW(kScrollBehavior), NO_ALIASES},
    {kPropertyMaskType, KeywordFieldHome::kExtraA, 31, 1, 0, KW(kMaskType), NO_ALIASES},
    {kPropertyScrollSnapType, KeywordFieldHome::kExtraB, 5, 2, 0, KW(kScrollSnapType), NO_ALIASES},
    {kPropertyTransformBox, KeywordFieldHome::kExtraB, 7, 2, 0, KW(kTransformBox), NO_ALIASES},
    {kPropertyVectorEffect, KeywordFieldHome::kExtraB, 9, 1, 0, KW(kVectorEffect), NO_ALIASES},
    {kPropertyWebkitBoxDecorationBreak, KeywordFieldHome::kExtraB, 10, 1, 0,
     KW(kBoxDecorationBreak), NO_ALIASES},
    {kPropertyWebkitAppRegion, KeywordFieldHome::kExtraB, 15, 2, 0, KW(kAppRegion), NO_ALIASES},
    {kPropertyWebkitBoxLines, KeywordFieldHome::kExtraB, 17, 1, 0, KW(kBoxLines), NO_ALIASES},
    {kPropertyWebkitBoxPack, KeywordFieldHome::kExtraB, 18, 2, 0, KW(kBoxPack), NO_ALIASES},
    // The block-start and block-end collapses are the top and bottom ones in horizontal text.
    {kPropertyWebkitMarginTopCollapse, KeywordFieldHome::kExtraB, 20, 2, 0, KW(kMarginCollapse),
     NO_ALIASES},
    {kPropertyWebkitMarginBeforeCollapse, KeywordFieldHome::kExtraB, 20, 2, 0, KW(kMarginCollapse),
     NO_ALIASES},
    {kPropertyWebkitMarginBottomCollapse, KeywordFieldHome::kExtraB, 22, 2, 0, KW(kMarginCollapse),
     NO_ALIASES},
    {kPropertyWebkitMarginAfterCollapse, KeywordFieldHome::kExtraB, 22, 2, 0, KW(kMarginCollapse),
     NO_ALIASES},
    {kPropertyWebkitUserDrag, KeywordFieldHome::kExtraB, 27, 2, 0, KW(kUserDrag), NO_ALIASES},
};

#undef KW
#undef NO_ALIASES
#undef ALIASES

int EdgeIndex(KeywordFieldHome home) {
  switch (home) {
    case KeywordFieldHome::kEdgeLeft:
      return runtime_base::kLeftSide;
    case KeywordFieldHome::kEdgeRight:
      return runtime_base::kRightSide;
    case KeywordFieldHome::kEdgeTop:
      return runtime_base::kTopSide;
    default:
      return runtime_base::kBottomSide;
  }
}

uint32_t Extract(uint32_t word, const KeywordField& f) {
  return (word >> f.shift) & ((1u << f.width) - 1);
}

void Insert(uint32_t* word, const KeywordField& f, uint32_t value) {
  uint32_t mask = ((1u << f.width) - 1) << f.shift;
  *word = (*word & ~mask) | ((value << f.shift) & mask);
}

}  // namespace

bool KeywordField::StoredValueOf(int32_t keyword, uint32_t* stored) const {
  if (keyword <= 0) return false;
  for (uint32_t v = 0; v < keyword_count; ++v) {
    if (keywords[v] == keyword) {
      *stored = v;
      return true;
    }
  }
  for (uint32_t i = 0; i < alias_count; ++i) {
    if (aliases[i].keyword == keyword) {
      *stored = static_cast<uint32_t>(aliases[i].stored);
      return true;
    }
  }
  return false;
}

const KeywordField* KeywordFieldFor(int32_t property) {
  for (const KeywordField& f : kFields) {
    if (f.property == property) return &f;
  }
  return nullptr;
}

const KeywordField* KeywordFields(uint32_t* count) {
  *count = sizeof(kFields) / sizeof(kFields[0]);
  return kFields;
}

uint32_t ReadKeywordField(const KeywordField& f, const ComputedStyle& style) {
  switch (f.home) {
    case KeywordFieldHome::kWord0:
    case KeywordFieldHome::kWord1:
    case KeywordFieldHome::kWord2:
    case KeywordFieldHome::kWord3:
      return style.Bits(static_cast<int>(f.home), f.shift, f.width);
    case KeywordFieldHome::kExtraA:
      return Extract(style.extra().bits_a, f);
    case KeywordFieldHome::kExtraB:
      return Extract(style.extra().bits_b, f);
    case KeywordFieldHome::kInheritedA:
      return Extract(style.inherited_extra().bits_a, f);
    case KeywordFieldHome::kInheritedB:
      return Extract(style.inherited_extra().bits_b, f);
    case KeywordFieldHome::kFontA:
      return Extract(style.font().font.bits_a, f);
    case KeywordFieldHome::kFontB:
      return Extract(style.font().font.bits_b, f);
    case KeywordFieldHome::kSizeFlags:
      return Extract(style.size().flags, f);
    case KeywordFieldHome::kFlexBits:
      return Extract(style.extra().flex->bits, f);
    case KeywordFieldHome::kEdgeLeft:
    case KeywordFieldHome::kEdgeRight:
    case KeywordFieldHome::kEdgeTop:
    case KeywordFieldHome::kEdgeBottom:
      return style.box().edges.edges[EdgeIndex(f.home)].LineStyle();
  }
  return 0;
}

void WriteKeywordField(const KeywordField& f, ComputedStyle* style, uint32_t stored) {
  if (ReadKeywordField(f, *style) == stored) return;
  switch (f.home) {
    case KeywordFieldHome::kWord0:
    case KeywordFieldHome::kWord1:
    case KeywordFieldHome::kWord2:
    case KeywordFieldHome::kWord3:
      style->SetBits(static_cast<int>(f.home), f.shift, f.width, stored);
      return;
    case KeywordFieldHome::kExtraA:
      Insert(&style->MutableExtra()->bits_a, f, stored);
      return;
    case KeywordFieldHome::kExtraB:
      Insert(&style->MutableExtra()->bits_b, f, stored);
      return;
    case KeywordFieldHome::kInheritedA:
      Insert(&style->MutableInheritedExtra()->bits_a, f, stored);
      return;
    case KeywordFieldHome::kInheritedB:
      Insert(&style->MutableInheritedExtra()->bits_b, f, stored);
      return;
    case KeywordFieldHome::kFontA:
      Insert(&style->MutableFont()->font.bits_a, f, stored);
      return;
    case KeywordFieldHome::kFontB:
      Insert(&style->MutableFont()->font.bits_b, f, stored);
      return;
    case KeywordFieldHome::kFlexBits: {
      runtime_base::ExtraData* extra = style->MutableExtra();
      Insert(&runtime_base::FlexData::MutableAccess(&extra->flex)->bits, f, stored);
      return;
    }
    case KeywordFieldHome::kSizeFlags: {
      uint32_t flags = style->size().flags;
      Insert(&flags, f, stored);
      style->MutableSize()->flags = static_cast<uint8_t>(flags);
      return;
    }
    case KeywordFieldHome::kEdgeLeft:
    case KeywordFieldHome::kEdgeRight:
    case KeywordFieldHome::kEdgeTop:
    case KeywordFieldHome::kEdgeBottom:
      style->MutableBox()->edges.edges[EdgeIndex(f.home)].SetLineStyle(stored);
      return;
  }
}

AppRegion AppRegionOf(const ComputedStyle& style) {
  static const KeywordField* const field = KeywordFieldFor(kPropertyWebkitAppRegion);
  const uint32_t stored = ReadKeywordField(*field, style);
  return stored <= 2 ? static_cast<AppRegion>(stored) : AppRegion::kNone;
}

}  // namespace engine
