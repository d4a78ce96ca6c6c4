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
// Both HTML forms above are written by MarkupSerializer, the serializer other writers extend
// (the styled range serializer of editing, the page serialiser): its settings choose how URL
// attribute values are written and whether XML syntax is always used, and its virtual operations
// let a subclass skip elements and attributes, add attributes and write text or tags its own way:
//
//   engine::MarkupSerializer serializer({.url_resolution = 1, .serialization_kind = 0});
//   engine::RefString markup = engine::SerializeNodeToString(&serializer, *node, false);
//
// Its XML syntax declares namespaces as the names need them through a NamespaceMap copied for
// every element. The walks are iterative, so a deep tree cannot exhaust the stack. Main thread.

#ifndef ENGINE_DOM_DOCUMENTS_MARKUP_SERIALIZER_H_
#define ENGINE_DOM_DOCUMENTS_MARKUP_SERIALIZER_H_

#include <stdint.h>

#include <map>
#include <string>

#include "engine/heap/ref_string.h"
#include "engine/heap/string_accumulator.h"

namespace engine {

struct AttributeEntry;
class BindingErrorState;
class Element;
class Node;
class Text;

// How a MarkupSerializer writes.
struct MarkupOutputSettings {
  // URL attribute values: 0 as they are, 1 resolved against the document's base URL, 2 resolved
  // unless the document is a local file.
  int32_t url_resolution = 0;
  // 0 by document (XML syntax for nodes of XML documents, HTML syntax otherwise), 1 always XML.
  int32_t serialization_kind = 0;
};

// The namespaces declared in scope while XML syntax is written: prefix to namespace URI, the
// empty prefix standing for the absence of one. A value type, copied for every element so that a
// child's declarations do not reach its siblings.
class NamespaceMap {
 public:
  // The namespace `prefix` (null or empty: no prefix) maps to, or the null string when none.
  RefString Lookup(const RefString& prefix) const;
  void Set(const RefString& prefix, const RefString& namespace_uri);
  bool Contains(const RefString& prefix) const;

 private:
  std::map<std::u16string, RefString> entries_;
};

// The escape bits of AppendEscapedText's mask: & < > " no-break space, tab, line feed, carriage
// return.
inline constexpr uint32_t kEscapeAmpersand = 1;
inline constexpr uint32_t kEscapeLessThan = 2;
inline constexpr uint32_t kEscapeGreaterThan = 4;
inline constexpr uint32_t kEscapeQuote = 8;
inline constexpr uint32_t kEscapeNoBreakSpace = 16;
inline constexpr uint32_t kEscapeTab = 32;
inline constexpr uint32_t kEscapeLineFeed = 64;
inline constexpr uint32_t kEscapeCarriageReturn = 128;
// The masks of each context.
inline constexpr uint32_t kXmlTextMask = 7;
inline constexpr uint32_t kHtmlTextMask = 23;
// HTML attribute values escape < and > as well as &, " and the no-break space, so that markup
// inside a value can never read as a tag when the text is parsed again in another context.
inline constexpr uint32_t kHtmlAttributeMask = 31;
inline constexpr uint32_t kXmlAttributeMask = 239;

// Writes `length` characters of `text` from `start` to `out`, each character whose bit is in
// `mask` as its reference, the others in runs as they stand.
void AppendEscapedText(StringAccumulator* out, const RefString& text, uint32_t start,
                       uint32_t length, uint32_t mask);

class MarkupSerializer {
 public:
  explicit MarkupSerializer(const MarkupOutputSettings& settings = MarkupOutputSettings())
      : settings_(settings) {}
  virtual ~MarkupSerializer() = default;
  MarkupSerializer(const MarkupSerializer&) = delete;
  MarkupSerializer& operator=(const MarkupSerializer&) = delete;

  // What comes before a node's children: the start tag of an element, the whole of a leaf.
  virtual void AppendStartMarkup(const Node& node, NamespaceMap* map);
  // The end tag of an element that has one.
  virtual void AppendEndMarkup(const Element& element);
  // Attributes a subclass adds after the element's own (none here).
  virtual void AppendCustomAttributes(StringAccumulator* out, const Element& element,
                                      NamespaceMap* map) {}
  virtual void AppendText(StringAccumulator* out, const Text& text);
  // Whether an attribute, or an element with its subtree, is left out (neither is here).
  virtual bool ShouldIgnoreAttribute(const Element& element, const AttributeEntry& attribute) {
    return false;
  }
  virtual bool ShouldIgnoreElement(const Element& element, bool children_only,
                                   const NamespaceMap* map) {
    return false;
  }
  virtual void AppendElement(StringAccumulator* out, const Element& element, NamespaceMap* map);
  virtual void AppendAttribute(StringAccumulator* out, const Element& element,
                               const AttributeEntry& attribute, NamespaceMap* map);

  // The escape mask of a text's characters where it stands: none inside the raw text elements
  // of HTML syntax, else the text mask of the syntax.
  uint32_t TextMaskFor(const Text& text) const;
  const MarkupOutputSettings& settings() const { return settings_; }
  // Whether `node` is written in XML syntax.
  bool UsesXmlSyntax(const Node& node) const;
  StringAccumulator* output() { return &output_; }

 protected:
  // Declares `namespace_uri` for `prefix` on the tag being written unless `map` has it so.
  void AppendNamespace(StringAccumulator* out, const RefString& prefix,
                       const RefString& namespace_uri, NamespaceMap* map);
  // A URL attribute's value, quoted, resolved as the settings say.
  void AppendQuotedUrlValue(StringAccumulator* out, const Element& element,
                            const AttributeEntry& attribute);

 private:
  MarkupOutputSettings settings_;
  StringAccumulator output_;
};

// The markup of `node` (only its children with `children_only`) as `serializer` writes it: the
// accumulated text, taken from the serializer's output.
RefString SerializeNodeToString(MarkupSerializer* serializer, const Node& node,
                                bool children_only);
// Writes `node`'s subtree into the serializer's output; `map` is null under HTML syntax.
void SerializeNodeSubtree(MarkupSerializer* serializer, const Node& node, bool children_only,
                          NamespaceMap* map);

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
