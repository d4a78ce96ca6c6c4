// What a paste of markup needs of the composite editing commands before they exist: the
// fragment built from the clipboard's markup for a document.
//
//   DocumentFragment* fragment = engine::CreateFragmentFromMarkup(document, markup);
//
// Stand-in: the composite editing commands / undo work replaces this with its fragment builder
// (markup parsed in the context of the paste, styles kept, URLs completed). Here the markup is
// parsed as the children of a detached div of `document` would be and those children are moved
// into a new fragment. Main thread only.

#ifndef ENGINE_EDITING_COMMANDS_MARKUP_FRAGMENT_STAND_IN_H_
#define ENGINE_EDITING_COMMANDS_MARKUP_FRAGMENT_STAND_IN_H_

#include "engine/heap/ref_string.h"

namespace engine {

class Document;
class DocumentFragment;

// Null for a null document.
DocumentFragment* CreateFragmentFromMarkup(Document* document, const RefString& markup);

}  // namespace engine

#endif  // ENGINE_EDITING_COMMANDS_MARKUP_FRAGMENT_STAND_IN_H_
