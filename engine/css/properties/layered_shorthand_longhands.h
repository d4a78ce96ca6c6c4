// The longhand lists that drive the value parser's layered parse of the comma-separated
// `animation` and `transition` shorthands: which longhands one layer may fill, in the order they
// are offered a value, and the shorthand their values are recorded under.
//
//   const LonghandList& list = AnimationParseLonghands();
//   for (uint32_t i = 0; i < list.count; ++i) TryLonghand(list.longhands[i]);
//
// These records belong to the parser alone: they hold the same longhands as the general lists of
// ShorthandLonghands (which set CSS-wide keywords on the shorthands and serialise them) but are
// records of their own, so the parse order can differ from the serialisation order without either
// side seeing the other's. Made once on first use, on any thread (later callers wait for the
// first), and kept until the process ends; read-only afterwards.

#ifndef ENGINE_CSS_PROPERTIES_LAYERED_SHORTHAND_LONGHANDS_H_
#define ENGINE_CSS_PROPERTIES_LAYERED_SHORTHAND_LONGHANDS_H_

#include "engine/css/properties/style_tables.h"

namespace engine {

// animation (42): its eight longhands, 3 to 10. Of two times in one layer the first is the
// duration, the second the delay; an identifier no keyword longhand takes is the name.
const LonghandList& AnimationParseLonghands();
// transition (303): its four longhands, 11 to 14; of two times the first is the duration.
const LonghandList& TransitionParseLonghands();

}  // namespace engine

#endif  // ENGINE_CSS_PROPERTIES_LAYERED_SHORTHAND_LONGHANDS_H_
