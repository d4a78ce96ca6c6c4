// Grid track and line grammars: breadths (with the flexible unit), track sizes (minmax() and
// fit-content()), bracketed line names, repeat() with a count or an automatic repetition, track
// lists and grid line references.
//
//   const StyleValue* rows = ConsumeGridTrackList(range, mode, kGridTrackListExplicit);
//   const StyleValue* line = ConsumeGridLine(range);        // "span 2 name", "auto", "-1"
//
// A counted repeat() is expanded in place, bounded so that no repeat adds more than 1000 tracks.
// Main thread.

#ifndef ENGINE_CSS_PARSER_STYLE_GRID_GRAMMARS_H_
#define ENGINE_CSS_PARSER_STYLE_GRID_GRAMMARS_H_

#include <stdint.h>

#include "engine/css/properties/style_token_range.h"
#include "engine/css/values/style_value.h"

namespace engine {

// The track list kinds: the explicit template, the columns of the areas form of
// grid-template (no repeat()), and the implicit auto tracks (no names, no repeat()).
inline constexpr int32_t kGridTrackListExplicit = 0;
inline constexpr int32_t kGridTrackListAreaColumns = 1;
inline constexpr int32_t kGridTrackListImplicit = 2;

inline constexpr int32_t kGridRepeatLimit = 1000;
inline constexpr int32_t kGridLineLimit = 1000;

const StyleValue* ConsumeGridBreadth(StyleTokenRange& range, int32_t mode);
const StyleValue* ConsumeGridTrackSize(StyleTokenRange& range, int32_t mode);
const StyleValue* ConsumeFitContent(StyleTokenRange& range, int32_t mode);
// Appends to `names` when given, else makes a new line names value; null without brackets.
const StyleValue* ConsumeGridLineNames(StyleTokenRange& range, StyleValueList* names);
bool IsFixedTrackSize(const StyleValue& value);
const StyleValue* ConsumeGridTrackList(StyleTokenRange& range, int32_t mode, int32_t kind);
// "none", or the explicit track list.
const StyleValue* ConsumeGridTemplate(StyleTokenRange& range, int32_t mode);
const StyleValue* ConsumeGridLine(StyleTokenRange& range);

}  // namespace engine

#endif  // ENGINE_CSS_PARSER_STYLE_GRID_GRAMMARS_H_
