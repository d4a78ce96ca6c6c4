// ListStyleText: a counter value written in a list style, as counter() and counters() show it
// and as a list marker shows it before its suffix.
//
//   std::u16string text = ListStyleText(14, runtime_base::kListStyleUpperRoman);   // u"XIV"
//
// Each style has a range; a value outside it is written in decimal instead: roman from 1 to
// 3999, armenian 1 to 9999, georgian 1 to 19999, hebrew 1 to 10999, the alphabetic styles
// (latin, greek, kana, hangul, ethiopic) from 1 up, the two fixed cjk cycles 1 to 12 and 1 to 10,
// and the chinese and korean counting styles from -9999 to 9999 (with their own minus sign). The
// positional digit styles write every value, a negative one after a hyphen-minus;
// decimal-leading-zero pads to two digits after the sign. Disc, circle and square write their
// bullet whatever the value; none writes nothing, and so does a kind outside the table.
// Pure function; any thread.

#ifndef ENGINE_LAYOUT_LIST_STYLE_TEXT_H_
#define ENGINE_LAYOUT_LIST_STYLE_TEXT_H_

#include <stdint.h>

#include <string>

#include "runtime_base/style/style_content_data.h"

namespace engine {

std::u16string ListStyleText(int64_t value, int32_t list_style_kind);

}  // namespace engine

#endif  // ENGINE_LAYOUT_LIST_STYLE_TEXT_H_
