// What markup from outside the page (the system clipboard, a drop from another application or
// origin) loses before it is inserted: everything that would run script once the nodes are in a
// document. Fragment parsing runs no scripts, but event-handler attributes fire and script URLs
// run once the elements are live, so they go here, before the insertion edit sees the fragment.
//
//   DocumentFragment* fragment = CreateFragmentFromMarkup(document, markup);
//   engine::RemoveActiveContent(fragment);
//
// Main thread only; changes the nodes with plain tree operations (the fragment is outside the
// document).

#ifndef ENGINE_EDITING_PASTED_MARKUP_SANITIZER_H_
#define ENGINE_EDITING_PASTED_MARKUP_SANITIZER_H_

#include "engine/heap/ref_string.h"

namespace engine {

class Node;

// Removes, below `root`, every script element (of any namespace) with its subtree, every
// attribute whose name starts with "on" (any case), the srcdoc attribute, and every attribute
// whose value is a script URL. Nothing for null.
void RemoveActiveContent(Node* root);

// Whether `value` names a URL of the javascript: or vbscript: scheme as a URL parser would read
// it: leading controls and spaces skipped, tabs and line breaks inside ignored, any case.
bool IsScriptUrl(const RefString& value);

}  // namespace engine

#endif  // ENGINE_EDITING_PASTED_MARKUP_SANITIZER_H_
