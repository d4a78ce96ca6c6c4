// The white space editing keeps visible: which characters count as white space, how a run of
// typed spaces is rebalanced into alternating no-break and plain spaces so that none collapses,
// where a collapsible space sits next to a caret place, and the placeholder text insertion
// commands put down where a paragraph would otherwise be empty.
//
//   RefString typed = RebalanceWhitespace(text, /*starts_paragraph=*/true,
//                                         /*ends_paragraph=*/false);
//   Position space = FirstCollapsibleSpacePosition(caret, Affinity::kDownstream,
//                                                  kCollapsibleWhitespaceOnly);
//
// The position queries read layout: callers bring style and layout up to date first. Main
// thread.

#ifndef ENGINE_EDITING_EDITS_EDITING_WHITESPACE_H_
#define ENGINE_EDITING_EDITS_EDITING_WHITESPACE_H_

#include <stdint.h>

#include "engine/editing/positions/position.h"
#include "engine/heap/ref_string.h"
#include "engine/layout/affinity_position.h"

namespace engine {

// Which white space the collapsible-space searches accept: kAnyWhitespace any space-or-newline
// and U+00A0; any other value only the collapsible U+0020 and U+000A, in text whose style
// collapses spaces.
inline constexpr int32_t kAnyWhitespace = 1;
inline constexpr int32_t kCollapsibleWhitespaceOnly = 0;

// U+0020 and U+0009-U+000D up to U+007F; above it, characters of the bidirectional class
// white space (WS).
bool IsSpaceOrNewline(char16_t c);

// `text` with each run of editing white space (tab, line feed, space, no-break space) turned
// into spaces that do not collapse: plain spaces and no-break spaces alternate, a space after a
// plain space is a no-break space, and so is the first character of a text that starts a
// paragraph and the last of one that ends a paragraph. The result has the length of `text`.
RefString RebalanceWhitespace(const RefString& text, bool starts_paragraph, bool ends_paragraph);

// The place of the white-space character just before `position` (as the option accepts it), in
// the same block flow and editable; null after a line break element, across a block edge, in
// text whose style keeps spaces (unless the option is kAnyWhitespace) and for a null position.
Position FirstCollapsibleSpacePosition(const Position& position, Affinity affinity,
                                       int32_t whitespace_option);
// `position` itself when a white-space character (as the option accepts it, a whole code point)
// follows it inside its paragraph and the caret can move on past it in its editable content;
// null otherwise, and always at the end of a paragraph.
Position LastCollapsibleSpacePosition(const Position& position, int32_t whitespace_option);

// The one-character text (a no-break space) that insertion commands put down as a placeholder
// that stays visible; made once and kept for the life of the process.
const RefString& PlaceholderSpaceString();

}  // namespace engine

#endif  // ENGINE_EDITING_EDITS_EDITING_WHITESPACE_H_
