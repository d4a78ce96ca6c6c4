// The markup serializer: a node's subtree as HTML or XML markup, through operations a subclass
// may extend.

#include "engine/dom/documents/markup_serializer.h"

#include <string_view>
#include <utility>
#include <vector>

#include "engine/dom/names/dom_names.h"
#include "engine/dom/names/qualified_name.h"
#include "engine/dom/nodes/attr.h"
#include "engine/dom/nodes/character_data.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/document_fragment.h"
#include "engine/dom/nodes/element.h"
#include "engine/dom/nodes/element_attribute_store.h"
#include "engine/dom/nodes/node.h"
#include "engine/heap/ref_string_utf8.h"
#include "runtime_base/url/parsed_url.h"

namespace engine {
namespace {

constexpr const char* kMathmlNamespace = "http://www.w3.org/1998/Math/MathML";
// The text generated prefixes start with.
constexpr const char* kGeneratedPrefix = "ns";

// The escape table: built once, never freed; its texts are constant data.
struct EscapeEntry {
  char16_t character;
  const char* replacement;
  uint32_t bit;
};
constexpr EscapeEntry kEscapes[] = {
    {u'&', "&amp;", kEscapeAmpersand},         {u'<', "&lt;", kEscapeLessThan},
    {u'>', "&gt;", kEscapeGreaterThan},        {u'"', "&quot;", kEscapeQuote},
    {0xA0, "&nbsp;", kEscapeNoBreakSpace},     {u'\t', "&#9;", kEscapeTab},
    {u'\n', "&#10;", kEscapeLineFeed},         {u'\r', "&#13;", kEscapeCarriageReturn},
};

bool IsOneOf(const RefString& name, std::initializer_list<const char*> names) {
  for (const char* candidate : names) {
    if (name.EqualsCString(candidate)) return true;
  }
  return false;
}

bool IsHtmlNamespace(const QualifiedName& name) {
  return name.namespace_uri() == GetDomNames().html_namespace;
}

// HTML elements without content: written with no children and no end tag.
bool IsVoidHtmlElement(const Element& element) {
  return element.IsHtmlElement() && IsHtmlNamespace(*element.TagQName()) &&
         !static_cast<const HtmlElement&>(element).HasEndTag();
}

// HTML elements whose text children are written as they stand. The engine's parsers read
// noscript with scripting off, as markup, so its text is escaped like any other: written raw it
// would parse back into elements.
bool HoldsRawText(const Node* parent) {
  if (parent == nullptr || !parent->IsElementNode()) return false;
  const QualifiedName& name = *static_cast<const Element*>(parent)->TagQName();
  return IsHtmlNamespace(name) &&
         IsOneOf(name.local_name().string(),
                 {"style", "script", "xmp", "iframe", "noembed", "noframes", "plaintext"});
}

void Append(StringAccumulator* out, const RefString& text) {
  out->AppendSpan(RefStringSpan::FromRefString(text));
}

bool IsEmpty(const RefString& text) { return text.IsNull() || text.Length() == 0; }

std::u16string KeyOf(const RefString& prefix) {
  std::u16string key;
  if (prefix.IsNull()) return key;
  key.reserve(prefix.Length());
  for (uint32_t i = 0; i < prefix.Length(); ++i) key.push_back(prefix[i]);
  return key;
}

void AppendQualifiedName(StringAccumulator* out, const RefString& prefix, const RefString& local) {
  if (!IsEmpty(prefix)) {
    Append(out, prefix);
    out->AppendUnit16(u':');
  }
  Append(out, local);
}

// Under HTML syntax: HTML, SVG and MathML elements by their local name, others by qualified name.
void AppendHtmlTagName(StringAccumulator* out, const QualifiedName& name) {
  const DomNames& names = GetDomNames();
  const InternedString& ns = name.namespace_uri();
  if (ns == names.html_namespace || ns == names.svg_namespace ||
      ns.string().EqualsCString(kMathmlNamespace)) {
    Append(out, name.local_name().string());
  } else {
    AppendQualifiedName(out, name.prefix().string(), name.local_name().string());
  }
}

void AppendTagName(StringAccumulator* out, const Element& element, bool xml) {
  const QualifiedName& name = *element.TagQName();
  if (xml) {
    AppendQualifiedName(out, name.prefix().string(), name.local_name().string());
  } else {
    AppendHtmlTagName(out, name);
  }
}

// The node whose children are written below `node`: a template's contents in place of its own
// children.
const Node& ChildSourceOf(const Node& node) {
  if (!node.IsElementNode()) return node;
  DocumentFragment* content =
      const_cast<Element&>(static_cast<const Element&>(node)).EnsureTemplateContent();
  return content != nullptr ? *content : node;
}

bool HasAttributeNamed(const Element& element, const RefString& prefix, const RefString& local) {
  for (uint32_t i = 0; i < element.AttributeCount(); ++i) {
    const QualifiedName& name = *element.AttributeAt(i).name.get();
    if (KeyOf(name.prefix().string()) == KeyOf(prefix) &&
        KeyOf(name.local_name().string()) == KeyOf(local)) {
      return true;
    }
  }
  return false;
}

RefString Text8(const char* text) {
  RefString out;
  MakeRefString(&out, text);
  return out;
}

// A 24-bit hash of `text`'s code units (FNV-1a folded), the first number tried for a generated
// prefix.
uint32_t Hash24(const RefString& text) {
  uint32_t hash = 2166136261u;
  for (uint32_t i = 0; i < text.Length(); ++i) {
    hash ^= text[i];
    hash *= 16777619u;
  }
  return (hash >> 24) ^ (hash & 0xFFFFFF);
}

bool IsScriptUrl(const RefString& value) {
  // Leading and trailing C0 controls and spaces are not part of a URL's scheme.
  uint32_t start = 0;
  while (start < value.Length() && value[start] <= 0x20) ++start;
  static constexpr char kScheme[] = "javascript:";
  for (uint32_t i = 0; kScheme[i] != '\0'; ++i) {
    if (start + i >= value.Length()) return false;
    char16_t c = value[start + i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char16_t>(c + ('a' - 'A'));
    if (c != kScheme[i]) return false;
  }
  return true;
}

bool Contains(const RefString& text, char16_t c) {
  for (uint32_t i = 0; i < text.Length(); ++i) {
    if (text[i] == c) return true;
  }
  return false;
}

}  // namespace

// --- NamespaceMap ---

RefString NamespaceMap::Lookup(const RefString& prefix) const {
  auto found = entries_.find(KeyOf(prefix));
  return found != entries_.end() ? found->second : RefString();
}

void NamespaceMap::Set(const RefString& prefix, const RefString& namespace_uri) {
  entries_[KeyOf(prefix)] = namespace_uri;
}

bool NamespaceMap::Contains(const RefString& prefix) const {
  return entries_.count(KeyOf(prefix)) != 0;
}

// --- Escaping ---

void AppendEscapedText(StringAccumulator* out, const RefString& text, uint32_t start,
                       uint32_t length, uint32_t mask) {
  if (start + length == 0 || start >= text.Length()) return;
  uint32_t end = start + length > text.Length() ? text.Length() : start + length;
  RefStringSpan span = RefStringSpan::FromRefString(text);
  auto write_run = [&](uint32_t from, uint32_t to) {
    if (to <= from) return;
    if (span.Is8Bit()) {
      out->AppendCharacters8(span.Characters8() + from, to - from);
    } else {
      out->AppendCharacters16(span.Characters16() + from, to - from);
    }
  };
  uint32_t run = start;
  for (uint32_t i = start; i < end; ++i) {
    char16_t c = text[i];
    for (const EscapeEntry& entry : kEscapes) {
      if (entry.character == c && (mask & entry.bit) != 0) {
        write_run(run, i);
        out->AppendCString(entry.replacement);
        run = i + 1;
        break;
      }
    }
  }
  write_run(run, end);
}

// --- MarkupSerializer ---

bool MarkupSerializer::UsesXmlSyntax(const Node& node) const {
  if (settings_.serialization_kind == 1) return true;
  const Document* document = node.nodeType() == Node::kDocumentNode
                                 ? static_cast<const Document*>(&node)
                                 : node.document();
  // XML documents are written in XML syntax; HTML ones, and the plain documents a frame makes
  // for an address before it has content, in HTML syntax.
  return document != nullptr && document->IsXmlDocument();
}

void MarkupSerializer::AppendStartMarkup(const Node& node, NamespaceMap* map) {
  StringAccumulator* out = &output_;
  const bool xml = UsesXmlSyntax(node);
  switch (node.nodeType()) {
    case Node::kElementNode:
      AppendElement(out, static_cast<const Element&>(node), map);
      return;
    case Node::kAttributeNode: {
      RefString value = static_cast<const Attr&>(node).Value();
      AppendEscapedText(out, value, 0, value.Length(), kXmlAttributeMask);
      return;
    }
    case Node::kTextNode:
      AppendText(out, static_cast<const Text&>(node));
      return;
    case Node::kCdataSectionNode: {
      const RefString& data = static_cast<const CharacterData&>(node).data();
      if (!xml) {
        // HTML has no CDATA sections: their text reads back as text.
        AppendEscapedText(out, data, 0, data.Length(),
                          HoldsRawText(node.parentNode()) ? 0 : kHtmlTextMask);
        return;
      }
      out->AppendCString("<![CDATA[");
      Append(out, data);
      out->AppendCString("]]>");
      return;
    }
    case Node::kProcessingInstructionNode: {
      const auto& instruction = static_cast<const ProcessingInstruction&>(node);
      out->AppendCString("<?");
      Append(out, instruction.target());
      out->AppendUnit16(u' ');
      Append(out, instruction.data());
      // HTML ends an instruction at the first greater-than sign.
      out->AppendCString(xml ? "?>" : ">");
      return;
    }
    case Node::kCommentNode:
      out->AppendCString("<!--");
      Append(out, static_cast<const CharacterData&>(node).data());
      out->AppendCString("-->");
      return;
    case Node::kDocumentNode: {
      const auto& document = static_cast<const Document&>(node);
      if (!document.has_xml_declaration()) return;
      out->AppendCString("<?xml version=\"");
      Append(out, document.xml_version());
      if (!IsEmpty(document.xml_encoding())) {
        out->AppendCString("\" encoding=\"");
        Append(out, document.xml_encoding());
      }
      if (document.xml_standalone() == 1 || document.xml_standalone() == 2) {
        out->AppendCString("\" standalone=\"");
        out->AppendCString(document.xml_standalone() == 1 ? "yes" : "no");
      }
      out->AppendCString("\"?>");
      return;
    }
    case Node::kDocumentTypeNode: {
      const auto& doctype = static_cast<const DocumentType&>(node);
      if (IsEmpty(doctype.name())) return;
      out->AppendCString("<!DOCTYPE ");
      Append(out, doctype.name());
      // HTML writes the name alone.
      if (xml) {
        if (!IsEmpty(doctype.public_id())) {
          out->AppendCString(" PUBLIC \"");
          Append(out, doctype.public_id());
          out->AppendUnit16(u'"');
          if (!IsEmpty(doctype.system_id())) {
            out->AppendCString(" \"");
            Append(out, doctype.system_id());
            out->AppendUnit16(u'"');
          }
        } else if (!IsEmpty(doctype.system_id())) {
          out->AppendCString(" SYSTEM \"");
          Append(out, doctype.system_id());
          out->AppendUnit16(u'"');
        }
      }
      out->AppendUnit16(u'>');
      return;
    }
    case Node::kDocumentFragmentNode:
      return;
  }
}

uint32_t MarkupSerializer::TextMaskFor(const Text& text) const {
  if (UsesXmlSyntax(text)) return kXmlTextMask;
  return HoldsRawText(text.parentNode()) ? 0 : kHtmlTextMask;
}

void MarkupSerializer::AppendText(StringAccumulator* out, const Text& text) {
  AppendEscapedText(out, text.data(), 0, text.data().Length(), TextMaskFor(text));
}

void MarkupSerializer::AppendElement(StringAccumulator* out, const Element& element,
                                     NamespaceMap* map) {
  const bool xml = UsesXmlSyntax(element);
  const QualifiedName& name = *element.TagQName();
  out->AppendUnit16(u'<');
  AppendTagName(out, element, xml);
  if (xml && map != nullptr) {
    const RefString& prefix = name.prefix().string();
    static const RefString* const kXmlns = new RefString(Text8("xmlns"));
    if (!IsEmpty(prefix)) {
      if (!HasAttributeNamed(element, *kXmlns, prefix)) {
        AppendNamespace(out, prefix, name.namespace_uri().string(), map);
      }
    } else if (HasAttributeNamed(element, RefString(), *kXmlns)) {
      // The element declares its default namespace itself.
      map->Set(RefString(), name.namespace_uri().string());
    } else {
      AppendNamespace(out, RefString(), name.namespace_uri().string(), map);
    }
  }
  // Attributes stored lazily (the style attribute, say) are brought up to date first.
  const_cast<Element&>(element).SynchronizeAttributeStore();
  for (uint32_t i = 0; i < element.AttributeCount(); ++i) {
    const AttributeEntry& attribute = element.AttributeAt(i);
    if (!ShouldIgnoreAttribute(element, attribute)) AppendAttribute(out, element, attribute, map);
  }
  AppendCustomAttributes(out, element, map);
  if (xml && ChildSourceOf(element).firstChild() == nullptr) {
    if (!element.IsHtmlElement()) {
      out->AppendUnit16(u'/');
    } else if (IsVoidHtmlElement(element)) {
      out->AppendCString(" /");
    }
  }
  out->AppendUnit16(u'>');
}

void MarkupSerializer::AppendAttribute(StringAccumulator* out, const Element& element,
                                       const AttributeEntry& attribute, NamespaceMap* map) {
  const DomNames& names = GetDomNames();
  const QualifiedName& name = *attribute.name.get();
  const InternedString& ns = name.namespace_uri();
  const bool xml = UsesXmlSyntax(element);
  const RefString& local = name.local_name().string();
  RefString prefix = name.prefix().string();
  bool no_namespace = ns.IsNull() || ns.string().Length() == 0;
  if (!xml && no_namespace) {
    out->AppendUnit16(u' ');
    Append(out, local);
  } else {
    if (ns == names.xmlns_namespace) {
      if (IsEmpty(prefix) && !local.EqualsCString("xmlns")) prefix = Text8("xmlns");
      if (map != nullptr) map->Set(IsEmpty(prefix) ? RefString() : local, attribute.value);
    } else if (ns == names.xml_namespace) {
      if (IsEmpty(prefix)) prefix = Text8("xml");
    } else if (ns == names.xlink_namespace) {
      if (IsEmpty(prefix)) prefix = Text8("xlink");
    } else if (map != nullptr && !no_namespace &&
               (IsEmpty(prefix) || !HasAttributeNamed(element, Text8("xmlns"), prefix))) {
      if (IsEmpty(prefix)) {
        // A prefix of our own: the first number from the namespace's hash whose prefix is free or
        // already names this namespace.
        const RefString& uri = ns.string();
        for (uint64_t number = Hash24(uri);; ++number) {
          RefString candidate = Text8((kGeneratedPrefix + std::to_string(number)).c_str());
          RefString mapped = map->Lookup(candidate);
          if (mapped.IsNull() || mapped == uri) {
            prefix = candidate;
            break;
          }
        }
      }
      AppendNamespace(out, prefix, ns.string(), map);
    }
    out->AppendUnit16(u' ');
    AppendQualifiedName(out, prefix, local);
  }
  out->AppendUnit16(u'=');
  if (element.IsUrlAttribute(attribute)) {
    AppendQuotedUrlValue(out, element, attribute);
    return;
  }
  out->AppendUnit16(u'"');
  AppendEscapedText(out, attribute.value, 0, attribute.value.Length(),
                    xml ? kXmlAttributeMask : kHtmlAttributeMask);
  out->AppendUnit16(u'"');
}

void MarkupSerializer::AppendNamespace(StringAccumulator* out, const RefString& prefix,
                                       const RefString& namespace_uri, NamespaceMap* map) {
  if (IsEmpty(namespace_uri)) return;
  RefString mapped = map->Lookup(prefix);
  if (!mapped.IsNull() && mapped == namespace_uri) return;
  map->Set(prefix, namespace_uri);
  out->AppendCString(" xmlns");
  if (!IsEmpty(prefix)) {
    out->AppendUnit16(u':');
    Append(out, prefix);
  }
  out->AppendCString("=\"");
  AppendEscapedText(out, namespace_uri, 0, namespace_uri.Length(), kXmlAttributeMask);
  out->AppendUnit16(u'"');
}

void MarkupSerializer::AppendQuotedUrlValue(StringAccumulator* out, const Element& element,
                                            const AttributeEntry& attribute) {
  RefString value = attribute.value;
  Document* document = element.document();
  int32_t mode = settings_.url_resolution;
  bool resolve = mode == 1;
  if (mode == 2 && document != nullptr) {
    resolve = runtime_base::ParsedUrl(document->url()).scheme() != "file";
  }
  // A script URL is left as it is: there is nothing to resolve, and completing it would only
  // escape its text.
  if (resolve && document != nullptr && !IsScriptUrl(value)) {
    runtime_base::ParsedUrl resolved = document->ResolveUrl(value);
    if (resolved.is_valid()) value = Text8(resolved.text().c_str());
  }
  if (!IsScriptUrl(value)) {
    out->AppendUnit16(u'"');
    AppendEscapedText(out, value, 0, value.Length(), kXmlAttributeMask);
    out->AppendUnit16(u'"');
    return;
  }
  // A script URL keeps its quotes readable: the quote is one the value does not hold, or, when
  // it holds both, quotation marks with its own written as references. Its ampersands, and its
  // angle brackets, are references whatever the quote.
  bool has_quote = Contains(value, u'"');
  bool has_apostrophe = Contains(value, u'\'');
  char16_t quote = has_quote && !has_apostrophe ? u'\'' : u'"';
  uint32_t mask = kEscapeAmpersand | kEscapeLessThan | kEscapeGreaterThan;
  if (has_quote && has_apostrophe) mask |= kEscapeQuote;
  out->AppendUnit16(quote);
  AppendEscapedText(out, value, 0, value.Length(), mask);
  out->AppendUnit16(quote);
}

void MarkupSerializer::AppendEndMarkup(const Element& element) {
  const bool xml = UsesXmlSyntax(element);
  const bool has_child = ChildSourceOf(element).firstChild() != nullptr;
  const bool is_void = IsVoidHtmlElement(element);
  if (!has_child && ((xml && !(element.IsHtmlElement() && !is_void)) || is_void)) return;
  output_.AppendCString("</");
  AppendTagName(&output_, element, xml);
  output_.AppendUnit16(u'>');
}

// --- The walk ---

void SerializeNodeSubtree(MarkupSerializer* serializer, const Node& node, bool children_only,
                          NamespaceMap* map) {
  // The open containers, each with the namespaces its children start in and the next child to
  // write. An explicit stack: a deep tree cannot exhaust the native one.
  struct Open {
    const Node* node;
    const Node* next;
    NamespaceMap map;
    bool has_map;
    bool write_end;
  };
  std::vector<Open> open;
  // Writes what comes before `current`'s children; opens it when it has children to write.
  auto enter = [&](const Node& current, bool only_children, const NamespaceMap* scope) {
    if (current.IsElementNode() &&
        serializer->ShouldIgnoreElement(static_cast<const Element&>(current), only_children,
                                        scope)) {
      return;
    }
    const bool container = current.IsElementNode() || current.IsContainerNode();
    if (!container) {
      // A leaf changes no namespace: it reads its parent's map.
      if (!only_children) serializer->AppendStartMarkup(current, const_cast<NamespaceMap*>(scope));
      return;
    }
    Open entry{&current, nullptr, scope != nullptr ? *scope : NamespaceMap(), scope != nullptr,
               false};
    if (!only_children) {
      serializer->AppendStartMarkup(current, entry.has_map ? &entry.map : nullptr);
    }
    const bool void_exception = !serializer->UsesXmlSyntax(current) && current.IsElementNode() &&
                                IsVoidHtmlElement(static_cast<const Element&>(current));
    if (!void_exception) entry.next = ChildSourceOf(current).firstChild();
    entry.write_end = !only_children && current.IsElementNode() && !void_exception;
    open.push_back(std::move(entry));
  };
  enter(node, children_only, map);
  while (!open.empty()) {
    Open& top = open.back();
    if (top.next != nullptr) {
      const Node* child = top.next;
      top.next = child->nextSibling();
      // `top` may move once a child is pushed: nothing reads it after this.
      enter(*child, false, top.has_map ? &top.map : nullptr);
      continue;
    }
    if (top.write_end) serializer->AppendEndMarkup(static_cast<const Element&>(*top.node));
    open.pop_back();
  }
}

RefString SerializeNodeToString(MarkupSerializer* serializer, const Node& node,
                                bool children_only) {
  if (serializer->UsesXmlSyntax(node)) {
    NamespaceMap map;
    map.Set(Text8("xml"), GetDomNames().xml_namespace.string());
    SerializeNodeSubtree(serializer, node, children_only, &map);
  } else {
    SerializeNodeSubtree(serializer, node, children_only, nullptr);
  }
  RefString out;
  serializer->output()->ToString(&out);
  serializer->output()->Clear();
  return out;
}

// --- The HTML form of script's markup ---

RefString CreateMarkup(const Node& node, MarkupScope scope) {
  // URL attribute values as they are, syntax by document (CreateFragmentMarkup writes the
  // well-formed XML form for XML documents).
  MarkupSerializer serializer;
  return SerializeNodeToString(&serializer, node, scope == MarkupScope::kChildrenOnly);
}

std::u16string CreateMarkupText(const Node& node, MarkupScope scope) {
  RefString markup = CreateMarkup(node, scope);
  std::u16string out;
  out.reserve(markup.Length());
  for (uint32_t i = 0; i < markup.Length(); ++i) out.push_back(markup[i]);
  return out;
}

}  // namespace engine
