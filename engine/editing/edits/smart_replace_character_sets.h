// The two character sets of smart replacing: when content replaces a selection in smart-replace
// mode, a space goes before it unless the character before belongs to the previous-character set,
// and after it unless the character after belongs to the next-character set (a no-break space is
// tested as a space). Both sets hold white space and the CJK, Hangul and full-width blocks, where
// words are not separated by spaces; the previous set adds opening brackets and quotes, the next
// set closing ones and every punctuation mark.
//
//   const USet* before = engine::SmartReplaceCharacterSet(/*is_previous_character=*/true);
//   if (!uset_contains(before, c)) ... add a space
//
// Each set is built on its first use and kept for the life of the process. Main thread only
// (the lazy build takes no lock).

#ifndef ENGINE_EDITING_EDITS_SMART_REPLACE_CHARACTER_SETS_H_
#define ENGINE_EDITING_EDITS_SMART_REPLACE_CHARACTER_SETS_H_

#include <unicode/uset.h>

namespace engine {

// The set of the previous-character (true) or next-character (false) variant; never null.
const USet* SmartReplaceCharacterSet(bool is_previous_character);

}  // namespace engine

#endif  // ENGINE_EDITING_EDITS_SMART_REPLACE_CHARACTER_SETS_H_
