// The markup of a node's subtree as the HTML fragment serialisation writes it: void elements
// without end tags, text escaped except inside raw text elements, attribute values quoted and
// escaped, names of elements in the HTML, SVG and MathML namespaces written by local name and
// other elements by qualified name.
//
//   engine::RefString inner = engine::CreateMarkup(*element, engine::MarkupScope::kChildrenOnly);
//   engine::RefString outer = engine::CreateMarkup(*element, engine::MarkupScope::kIncludeNode);
//
// The XML form writes every element with the namespace declarations it needs to read back into
// the same names (generating ns1, ns2, ... for namespaces without a prefix in scope), closes
// childless elements as empty tags and, when well-formed output is required, stops at the first
// node XML cannot spell (a bad name, "--" in a comment, a character outside XML's range) with
// an InvalidStateError reported:
//
//   std::u16string xml = engine::CreateXmlMarkupText(*element, engine::MarkupScope::kIncludeNode,
//                                                    /*require_well_formed=*/true, &errors);
//
// Script's innerHTML and outerHTML use CreateFragmentMarkup: the well-formed XML form in XML
// documents, the HTML form in others.
//
// The walks are iterative, so a deep tree cannot exhaust the stack.

#ifndef ENGINE_DOM_DOCUMENTS_MARKUP_SERIALIZER_H_
#define ENGINE_DOM_DOCUMENTS_MARKUP_SERIALIZER_H_

#include <string>

#include "engine/heap/ref_string.h"

namespace engine {

class BindingErrorState;
class Node;

enum class MarkupScope { kChildrenOnly, kIncludeNode };

// The serialised markup of `node` (with the node itself for kIncludeNode).
RefString CreateMarkup(const Node& node, MarkupScope scope);
// The same markup as UTF-16 text.
std::u16string CreateMarkupText(const Node& node, MarkupScope scope);

// The XML serialisation of `node` (with the node itself for kIncludeNode). A children-only
// serialisation of an element starts in the namespaces of that element's start tag. With
// `require_well_formed`, the empty text and code 9 reported to `errors` (when given) at the first
// node XML cannot spell.
std::u16string CreateXmlMarkupText(const Node& node, MarkupScope scope, bool require_well_formed,
                                   BindingErrorState* errors);
// The markup script reads: for a node of an XML document the well-formed XML form (the null
// string with code 9 reported to `errors`, when given, where XML cannot spell a node); else the
// HTML form.
RefString CreateFragmentMarkup(const Node& node, MarkupScope scope, BindingErrorState* errors);

}  // namespace engine

#endif  // ENGINE_DOM_DOCUMENTS_MARKUP_SERIALIZER_H_
