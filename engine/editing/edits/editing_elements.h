// The elements editing commands insert of their own making: the tab span that holds a typed tab
// (a span whose style keeps white space, around a text node holding U+0009).
//
//   Element* span = MakeTabSpan(*document, nullptr);   // <span style="white-space:pre">\t</span>
//
// The new nodes belong to `document` and are not yet in its tree. Main thread.

#ifndef ENGINE_EDITING_EDITS_EDITING_ELEMENTS_H_
#define ENGINE_EDITING_EDITS_EDITING_ELEMENTS_H_

namespace engine {

class Document;
class Element;
class Text;

// A new tab span holding `text`, or, when `text` is null, a new text node made by editing
// (kEditingTextConstructionFlags) that holds one tab character.
Element* MakeTabSpan(Document& document, Text* text);

}  // namespace engine

#endif  // ENGINE_EDITING_EDITS_EDITING_ELEMENTS_H_
