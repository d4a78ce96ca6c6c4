// The markup of a node's subtree as the HTML fragment serialisation writes it: void elements
// without end tags, text escaped except inside raw text elements, attribute values quoted and
// escaped, names of elements in the HTML, SVG and MathML namespaces written by local name and
// other elements by qualified name.
//
//   engine::RefString inner = engine::CreateMarkup(*element, engine::MarkupScope::kChildrenOnly);
//   engine::RefString outer = engine::CreateMarkup(*element, engine::MarkupScope::kIncludeNode);
//
// The walk is iterative, so a deep tree cannot exhaust the stack.

#ifndef ENGINE_DOM_MARKUP_SERIALIZER_H_
#define ENGINE_DOM_MARKUP_SERIALIZER_H_

#include <string>

#include "engine/heap/ref_string.h"

namespace engine {

class Node;

enum class MarkupScope { kChildrenOnly, kIncludeNode };

// The serialised markup of `node` (with the node itself for kIncludeNode).
RefString CreateMarkup(const Node& node, MarkupScope scope);
// The same markup as UTF-16 text.
std::u16string CreateMarkupText(const Node& node, MarkupScope scope);

}  // namespace engine

#endif  // ENGINE_DOM_MARKUP_SERIALIZER_H_
