// Which way the interface and texts are written, and the Unicode embedding marks that keep a text
// in its own direction inside text of the other direction.
//
//   base::SetUiLocale("ar");                     // at start-up, before other threads run
//   if (base::IsRightToLeftUi()) ...
//   std::u16string label = file_name;
//   base::AdjustForUiDirection(&label);          // embedded so it reads correctly in the UI
//
// The interface direction follows ICU's default locale unless the command line forces it with
// --force-ui-direction=ltr or =rtl; the switch is read through the process switch reader that the
// process's command line (base/process/command_line.h) installs when it is built. It is computed
// once and kept; SetUiLocale recomputes it on its next use. Set the locale before other threads ask
// (the cache is not locked); every other function is pure and may run on any thread.

#ifndef BASE_TEXT_TEXT_DIRECTION_H_
#define BASE_TEXT_TEXT_DIRECTION_H_

#include <stdint.h>

#include <string>

#include "base/text/string_span.h"

namespace base {

enum TextDirection : int32_t {
  kTextDirectionUnknown = 0,
  kTextDirectionRightToLeft = 1,
  kTextDirectionLeftToRight = 2,
};

// The switch that forces the interface direction, and its two values.
inline constexpr char kForceUiDirectionSwitch[] = "force-ui-direction";
inline constexpr char kForcedLeftToRight[] = "ltr";
inline constexpr char kForcedRightToLeft[] = "rtl";

inline constexpr char16_t kLeftToRightEmbedding = u'\u202A';
inline constexpr char16_t kRightToLeftEmbedding = u'\u202B';
inline constexpr char16_t kPopDirectionalFormatting = u'\u202C';

// Makes ICU's default locale the one of CanonicalLocaleName(name) (base/text/locale_names.h)
// and forgets the cached interface direction.
void SetUiLocale(StringSpan name);

// Reads the switch `name` (lower case, without prefix) of the process's command line: true, with
// its value, when the switch is there.
using ProcessSwitchReader = bool (*)(StringSpan name, std::u16string* value);
// Installed by the process's command line once it exists; null removes it. Any thread.
void InstallProcessSwitchReader(ProcessSwitchReader reader);

// The direction the process's command line forces, or kTextDirectionUnknown (also while no
// switch reader is installed).
TextDirection ForcedTextDirection();
// The forced direction, else right to left for the languages written that way (the part of the
// name before the first '-', '_' or '@'), else left to right (also for an empty name).
TextDirection TextDirectionOfLocale(StringSpan locale_name);
bool IsRightToLeftUi();

// The direction of the first (last) character of a strong class; left to right when none is.
TextDirection FirstStrongDirection(WideStringSpan text);
TextDirection LastStrongDirection(WideStringSpan text);
// Some character is of the right-to-left or Arabic-letter class.
bool HasStrongRightToLeft(WideStringSpan text);

// A non-empty text gets the embedding mark before and the pop mark after it; an empty one is
// left alone.
void WrapLeftToRight(std::u16string* text);
void WrapRightToLeft(std::u16string* text);
// In a right-to-left interface, wraps a non-empty text in the direction of its content (right to
// left when it has any strong right-to-left character) and answers true; otherwise leaves it.
bool AdjustForUiDirection(std::u16string* text);
// A copy that shows left to right: wrapped when the interface is right to left or the text
// starts right to left.
std::u16string LeftToRightDisplayText(WideStringSpan text);

}  // namespace base

#endif  // BASE_TEXT_TEXT_DIRECTION_H_
