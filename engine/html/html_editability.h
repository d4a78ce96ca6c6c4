// Editability of the node tree, as the HTML Standard's editing hosts and editable nodes: an
// editing host is an HTML element whose contenteditable attribute says true or plaintext-only,
// or a design-mode document's root element; a node is editable when it lies inside an editing
// host without being one, and no contenteditable=false element stands between them.
//
//   if (engine::IsEditingHost(element)) ...
//   if (engine::IsEditable(*text_node)) ...
//
// ContentEditableValue gives HtmlElement::ContentEditable's keyword as a constant text. Main
// thread only.

#ifndef ENGINE_HTML_HTML_EDITABILITY_H_
#define ENGINE_HTML_HTML_EDITABILITY_H_

namespace engine {

class Element;
class Node;

// The contenteditable attribute as a keyword: "true" (for the empty value too), "false",
// "plaintext-only", or "inherit" for an absent or unknown value and for elements that are not
// HTML elements.
const char* ContentEditableValue(const Element& element);
bool IsEditingHost(const Element& element);
// Evaluated up the parents; a shadow root or a node without parent is never editable.
bool IsEditable(const Node& node);

}  // namespace engine

#endif  // ENGINE_HTML_HTML_EDITABILITY_H_
