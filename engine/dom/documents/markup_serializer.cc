// The HTML fragment serialisation of a subtree.

#include "engine/dom/documents/markup_serializer.h"

#include <string_view>

#include "engine/dom/names/dom_names.h"
#include "engine/dom/names/qualified_name.h"
#include "engine/dom/nodes/character_data.h"
#include "engine/dom/nodes/document_fragment.h"
#include "engine/dom/nodes/element.h"
#include "engine/dom/nodes/element_attribute_store.h"
#include "engine/dom/nodes/node.h"
#include "engine/heap/string_accumulator.h"

namespace engine {
namespace {

constexpr const char* kMathmlNamespace = "http://www.w3.org/1998/Math/MathML";

bool IsOneOf(const RefString& name, std::initializer_list<const char*> names) {
  for (const char* candidate : names) {
    if (name.EqualsCString(candidate)) return true;
  }
  return false;
}

bool IsHtmlNamespace(const QualifiedName& name) {
  return name.namespace_uri() == GetDomNames().html_namespace;
}

// HTML elements written with no children and no end tag.
bool SerializesAsVoid(const Element& element) {
  const QualifiedName& name = *element.TagQName();
  return IsHtmlNamespace(name) &&
         IsOneOf(name.local_name().string(),
                 {"area", "base", "basefont", "bgsound", "br", "col", "embed", "frame", "hr", "img",
                  "input", "keygen", "link", "meta", "param", "source", "track", "wbr"});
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

class MarkupWriter {
 public:
  void Ascii(std::string_view text) { out_.append(text.begin(), text.end()); }
  void Text(const RefString& text) {
    for (uint32_t i = 0; i < text.Length(); ++i) out_.push_back(text[i]);
  }
  // Text content: &, no-break space, < and > become references.
  // Attribute values: &, no-break space, ", < and > become references.
  void Escaped(const RefString& text, bool in_attribute) {
    for (uint32_t i = 0; i < text.Length(); ++i) {
      char16_t c = text[i];
      switch (c) {
        case u'&':
          Ascii("&amp;");
          break;
        case 0xA0:
          Ascii("&nbsp;");
          break;
        case u'<':
          Ascii("&lt;");
          break;
        case u'>':
          Ascii("&gt;");
          break;
        case u'"':
          if (in_attribute) {
            Ascii("&quot;");
          } else {
            out_.push_back(c);
          }
          break;
        default:
          out_.push_back(c);
      }
    }
  }
  void QualifiedNameText(const QualifiedName& name) {
    if (!name.prefix().IsNull() && name.prefix().string().Length() > 0) {
      Text(name.prefix().string());
      out_.push_back(u':');
    }
    Text(name.local_name().string());
  }
  std::u16string Take() { return std::move(out_); }

 private:
  std::u16string out_;
};

void WriteTagName(MarkupWriter* out, const QualifiedName& name) {
  const DomNames& names = GetDomNames();
  const InternedString& ns = name.namespace_uri();
  if (ns == names.html_namespace || ns == names.svg_namespace ||
      ns.string().EqualsCString(kMathmlNamespace)) {
    out->Text(name.local_name().string());
  } else {
    out->QualifiedNameText(name);
  }
}

void WriteAttributeName(MarkupWriter* out, const QualifiedName& name) {
  const DomNames& names = GetDomNames();
  const InternedString& ns = name.namespace_uri();
  const RefString& local = name.local_name().string();
  if (ns.IsNull() || ns.string().Length() == 0) {
    out->Text(local);
  } else if (ns == names.xml_namespace) {
    out->Ascii("xml:");
    out->Text(local);
  } else if (ns == names.xmlns_namespace) {
    if (!local.EqualsCString("xmlns")) out->Ascii("xmlns:");
    out->Text(local);
  } else if (ns == names.xlink_namespace) {
    out->Ascii("xlink:");
    out->Text(local);
  } else {
    out->QualifiedNameText(name);
  }
}

// Writes what comes before `node`'s children; false when it has no children to write (a leaf
// or a void element).
bool WriteOpening(MarkupWriter* out, const Node& node) {
  switch (node.nodeType()) {
    case Node::kElementNode: {
      const auto& element = static_cast<const Element&>(node);
      out->Ascii("<");
      WriteTagName(out, *element.TagQName());
      for (uint32_t i = 0; i < element.AttributeCount(); ++i) {
        const AttributeEntry& attribute = element.AttributeAt(i);
        out->Ascii(" ");
        WriteAttributeName(out, *attribute.name.get());
        out->Ascii("=\"");
        out->Escaped(attribute.value, true);
        out->Ascii("\"");
      }
      out->Ascii(">");
      return !SerializesAsVoid(element);
    }
    case Node::kTextNode:
    case Node::kCdataSectionNode: {
      const RefString& data = static_cast<const CharacterData&>(node).data();
      if (HoldsRawText(node.parentNode())) {
        out->Text(data);
      } else {
        out->Escaped(data, false);
      }
      return false;
    }
    case Node::kCommentNode:
      out->Ascii("<!--");
      out->Text(static_cast<const CharacterData&>(node).data());
      out->Ascii("-->");
      return false;
    case Node::kProcessingInstructionNode: {
      const auto& instruction = static_cast<const ProcessingInstruction&>(node);
      out->Ascii("<?");
      out->Text(instruction.target());
      out->Ascii(" ");
      out->Text(instruction.data());
      out->Ascii(">");
      return false;
    }
    case Node::kDocumentTypeNode:
      out->Ascii("<!DOCTYPE ");
      out->Text(static_cast<const DocumentType&>(node).name());
      out->Ascii(">");
      return false;
    case Node::kDocumentNode:
    case Node::kDocumentFragmentNode:
      return true;
    case Node::kAttributeNode:
      return false;
  }
  return false;
}

void WriteClosing(MarkupWriter* out, const Node& node) {
  if (!node.IsElementNode()) return;
  out->Ascii("</");
  WriteTagName(out, *static_cast<const Element&>(node).TagQName());
  out->Ascii(">");
}

// The node whose children are written below `node`: a template's contents in place of its own
// children.
const Node& ChildSourceOf(const Node& node) {
  if (!node.IsElementNode()) return node;
  DocumentFragment* content = const_cast<Element&>(static_cast<const Element&>(node))
                                  .EnsureTemplateContent();
  return content != nullptr ? *content : node;
}

// The node written around `node`: the template whose contents hold it, else its parent.
const Node* WrittenParentOf(const Node& node) {
  Node* parent = node.parentNode();
  if (parent != nullptr && parent->IsTemplateContent()) return parent->TemplateContentOwner();
  return parent;
}

}  // namespace

std::u16string CreateMarkupText(const Node& node, MarkupScope scope) {
  MarkupWriter out;
  if (scope == MarkupScope::kIncludeNode) {
    if (!WriteOpening(&out, node)) return out.Take();
  } else if (node.IsElementNode() && SerializesAsVoid(static_cast<const Element&>(node))) {
    return out.Take();
  }
  // Tree order below `node`: open on the way down, close on the way back up.
  const Node* current = ChildSourceOf(node).firstChild();
  while (current != nullptr) {
    if (WriteOpening(&out, *current) && ChildSourceOf(*current).firstChild() != nullptr) {
      current = ChildSourceOf(*current).firstChild();
      continue;
    }
    if (current->IsElementNode() && !SerializesAsVoid(static_cast<const Element&>(*current))) {
      WriteClosing(&out, *current);
    }
    while (current->nextSibling() == nullptr) {
      current = WrittenParentOf(*current);
      if (current == &node) {
        current = nullptr;
        break;
      }
      WriteClosing(&out, *current);
    }
    if (current != nullptr) current = current->nextSibling();
  }
  if (scope == MarkupScope::kIncludeNode) WriteClosing(&out, node);
  return out.Take();
}

RefString CreateMarkup(const Node& node, MarkupScope scope) {
  std::u16string text = CreateMarkupText(node, scope);
  StringAccumulator markup;
  for (char16_t unit : text) markup.AppendUnit16(unit);
  RefString out;
  markup.ToString(&out);
  return out;
}

}  // namespace engine
