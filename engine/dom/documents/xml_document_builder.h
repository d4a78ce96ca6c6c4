// The tree of an XML document from its source text: the XML declaration (recorded on the
// document), processing instructions, comments, the document type declaration (its internal
// subset skipped: no entity of a DTD is ever expanded), elements with their namespaces resolved
// from the declarations in scope, attributes, text with the predefined and numeric character
// references, and CDATA sections.
//
//   std::string error;
//   if (!engine::BuildXmlDocument(document, text, &error)) ...   // the tree holds what came first
//   if (!engine::BuildXmlFragment(fragment, context, text, &error)) ...  // markup setters
//
// The document element's subtree is built apart and joins the document at the end, so scripts it
// holds run once the whole tree is there. The walk keeps its open elements on a stack of its own
// (no recursion) and refuses input nested deeper than kMaxXmlDepth. Main thread.

#ifndef ENGINE_DOM_DOCUMENTS_XML_DOCUMENT_BUILDER_H_
#define ENGINE_DOM_DOCUMENTS_XML_DOCUMENT_BUILDER_H_

#include <stdint.h>

#include <string>

namespace engine {

class Document;
class DocumentFragment;
class Element;

inline constexpr uint32_t kMaxXmlDepth = 4096;

// Builds `document`'s children from `text`; false at the first error that is not well-formed
// XML, with `error` saying what and where (the nodes before it stay).
[[nodiscard]] bool BuildXmlDocument(Document* document, const std::u16string& text,
                                    std::string* error);

// Builds `fragment`'s children from `text` as the children of `context` (null: of no element)
// would be parsed in an XML document: the prefixes and the default namespace in scope at the
// context apply, any number of top-level nodes and text may come, a doctype or an XML
// declaration may not. Elements are made as the parser makes them, so scripts among them never
// run, unless `scripts_run` (a range's contextual fragment, whose scripts run once inserted).
// False at the first error, with `error` saying what and where; the caller drops the fragment
// then.
[[nodiscard]] bool BuildXmlFragment(DocumentFragment* fragment, Element* context,
                                    const std::u16string& text, std::string* error,
                                    bool scripts_run = false);

}  // namespace engine

#endif  // ENGINE_DOM_DOCUMENTS_XML_DOCUMENT_BUILDER_H_
