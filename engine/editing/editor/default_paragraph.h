// The paragraph element editing makes when it splits or starts a paragraph: a division or a
// paragraph element, as the frame editor's default paragraph separator says (0 division, 1
// paragraph).
//
//   Element* paragraph = MakeDefaultParagraph(*document);   // null for an unknown separator
//
// The new element belongs to `document` and is not yet in its tree. Main thread.

#ifndef ENGINE_EDITING_EDITOR_DEFAULT_PARAGRAPH_H_
#define ENGINE_EDITING_EDITOR_DEFAULT_PARAGRAPH_H_

#include <stdint.h>

namespace engine {

class Document;
class Element;

// The separator kinds of the frame editor.
inline constexpr uint32_t kDivisionParagraphSeparator = 0;
inline constexpr uint32_t kParagraphElementSeparator = 1;

// A new element of the document's default paragraph separator (that of its frame's editor; a
// document without a frame takes the editor's initial separator, a division): a division for
// separator 0, a paragraph for 1, null for any other.
Element* MakeDefaultParagraph(Document& document);
// The same for a given separator kind.
Element* MakeParagraphSeparatorElement(Document& document, uint32_t separator);

}  // namespace engine

#endif  // ENGINE_EDITING_EDITOR_DEFAULT_PARAGRAPH_H_
