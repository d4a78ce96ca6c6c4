// The XML serialisation of a subtree: every element written with the namespace declarations it
// needs to read back into the same names, in scope from its ancestors in the output, and, when
// well-formed output is required, a stop at the first node that XML cannot spell. The markup
// serializer walks the subtree; this file's writer gives each node its markup.

#include <stdint.h>

#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "engine/bindings/conversions/binding_error_state.h"
#include "engine/dom/documents/markup_serializer.h"
#include "engine/dom/names/dom_names.h"
#include "engine/dom/names/qualified_name.h"
#include "engine/dom/nodes/character_data.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/document_fragment.h"
#include "engine/dom/nodes/element.h"
#include "engine/dom/nodes/node.h"
#include "engine/heap/string_accumulator.h"

namespace engine {
namespace {

// A namespace or prefix; nullopt stands for null (an empty namespace is null too).
using NsText = std::optional<std::u16string>;

// The prefixes declared for each namespace in scope, oldest first.
using PrefixMap = std::map<NsText, std::vector<std::u16string>>;

constexpr char16_t kXmlNamespace[] = u"http://www.w3.org/XML/1998/namespace";
constexpr char16_t kXmlnsNamespace[] = u"http://www.w3.org/2000/xmlns/";
constexpr char16_t kHtmlNamespace[] = u"http://www.w3.org/1999/xhtml";

// The node whose children are written below `node`: a template's contents in place of its own
// children.
const Node& ChildSourceOf(const Node& node) {
  if (!node.IsElementNode()) return node;
  DocumentFragment* content =
      const_cast<Element&>(static_cast<const Element&>(node)).EnsureTemplateContent();
  return content != nullptr ? *content : node;
}

std::u16string Units(const RefString& text) {
  std::u16string out;
  out.reserve(text.Length());
  for (uint32_t i = 0; i < text.Length(); ++i) out.push_back(text[i]);
  return out;
}

NsText NsOf(const InternedString& name) {
  if (name.IsNull() || name.string().Length() == 0) return std::nullopt;
  return Units(name.string());
}

NsText PrefixOf(const InternedString& prefix) {
  if (prefix.IsNull() || prefix.string().Length() == 0) return std::nullopt;
  return Units(prefix.string());
}

bool Is(const NsText& ns, const char16_t* text) { return ns.has_value() && *ns == text; }

// Walks `text` by code point; false at a lone surrogate or a code point outside XML's Char.
template <typename Test>
bool AllCodePoints(const std::u16string& text, Test test) {
  for (size_t i = 0; i < text.size(); ++i) {
    uint32_t c = text[i];
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
        text[i + 1] <= 0xDFFF) {
      c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
      ++i;
    } else if (c >= 0xD800 && c <= 0xDFFF) {
      return false;
    }
    if (!test(c, i)) return false;
  }
  return true;
}

bool IsXmlChar(uint32_t c) {
  return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) ||
         (c >= 0xE000 && c <= 0xFFFD) || (c >= 0x10000 && c <= 0x10FFFF);
}

bool AllXmlChars(const std::u16string& text) {
  return AllCodePoints(text, [](uint32_t c, size_t) { return IsXmlChar(c); });
}

// The Name production.
bool IsXmlName(const std::u16string& text) {
  if (text.empty()) return false;
  return AllCodePoints(text, [](uint32_t c, size_t i) {
    return i == 0 ? IsValidNameStartChar(c) : IsValidNameChar(c);
  });
}

bool IsPubidChar(char16_t c) {
  if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return true;
  return c == 0x20 || c == 0xD || c == 0xA ||
         std::u16string_view(u"-'()+,./:=?;!*#@$_%").find(c) != std::u16string_view::npos;
}

bool EqualsIgnoringAsciiCase(const std::u16string& text, std::u16string_view lower) {
  if (text.size() != lower.size()) return false;
  for (size_t i = 0; i < text.size(); ++i) {
    char16_t c = text[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char16_t>(c + ('a' - 'A'));
    if (c != lower[i]) return false;
  }
  return true;
}

bool IsVoidHtmlName(const std::u16string& local) {
  static const std::set<std::u16string> kVoid = {
      u"area", u"base",  u"basefont", u"bgsound", u"br",   u"col",   u"embed",  u"frame", u"hr",
      u"img",  u"input", u"keygen",   u"link",    u"meta", u"param", u"source", u"track", u"wbr"};
  return kVoid.count(local) != 0;
}

// What an open element hands to its children.
struct ElementScope {
  const Node* node;
  std::u16string qualified_name;
  NsText inherited_ns;
  PrefixMap map;
};

class XmlWriter {
 public:
  explicit XmlWriter(bool require_well_formed) : well_formed_(require_well_formed) {}

  bool failed() const { return failure_ != nullptr; }
  // Why the serialisation stopped (null while it has not).
  const char* failure() const { return failure_; }
  std::u16string Take() { return std::move(out_); }

  static PrefixMap InitialMap() {
    PrefixMap map;
    map[std::u16string(kXmlNamespace)].push_back(u"xml");
    return map;
  }

  // Writes a leaf node, or the start tag of an element or the nothing of a container; answers
  // whether the node's children follow (then `scope` is what they get and `close` says whether
  // an end tag comes after them).
  bool Open(const Node& node, const NsText& ns, const PrefixMap& map, ElementScope* scope) {
    switch (node.nodeType()) {
      case Node::kElementNode:
        return OpenElement(static_cast<const Element&>(node), ns, map, scope);
      case Node::kDocumentNode:
        if (well_formed_ && static_cast<const Document&>(node).documentElement() == nullptr) {
          return Fail("The document has no document element.");
        }
        *scope = {&node, std::u16string(), std::nullopt, map};
        return true;
      case Node::kDocumentFragmentNode:
        *scope = {&node, std::u16string(), ns, map};
        return true;
      case Node::kTextNode:
        Text(Units(static_cast<const CharacterData&>(node).data()));
        return false;
      case Node::kCdataSectionNode:
        Ascii(u"<![CDATA[");
        out_ += Units(static_cast<const CharacterData&>(node).data());
        Ascii(u"]]>");
        return false;
      case Node::kCommentNode:
        Comment(Units(static_cast<const CharacterData&>(node).data()));
        return false;
      case Node::kProcessingInstructionNode: {
        const auto& instruction = static_cast<const ProcessingInstruction&>(node);
        Instruction(Units(instruction.target()), Units(instruction.data()));
        return false;
      }
      case Node::kDocumentTypeNode:
        Doctype(static_cast<const DocumentType&>(node));
        return false;
      case Node::kAttributeNode:
        return false;
    }
    return false;
  }

  void Close(const ElementScope& scope) {
    if (!scope.node->IsElementNode()) return;
    Ascii(u"</");
    out_ += scope.qualified_name;
    Ascii(u">");
  }

  // The namespace context a serialisation of `element`'s children starts in: the element's own
  // declarations and name, as if its start tag had been written.
  ElementScope ScopeOfElement(const Element& element) {
    ElementScope scope;
    std::u16string discard;
    std::swap(discard, out_);
    OpenElement(element, std::nullopt, InitialMap(), &scope);
    std::swap(discard, out_);
    return scope;
  }

 private:
  bool Fail(const char* message) {
    if (failure_ == nullptr) failure_ = message;
    return false;
  }

  void Ascii(const char16_t* text) { out_ += text; }

  void Escape(const std::u16string& text, bool in_attribute) {
    for (char16_t c : text) {
      switch (c) {
        case u'&':
          Ascii(u"&amp;");
          break;
        case u'<':
          Ascii(u"&lt;");
          break;
        case u'>':
          Ascii(u"&gt;");
          break;
        case u'"':
          if (in_attribute) {
            Ascii(u"&quot;");
          } else {
            out_.push_back(c);
          }
          break;
        default:
          out_.push_back(c);
      }
    }
  }

  void Text(const std::u16string& data) {
    if (well_formed_ && !AllXmlChars(data)) {
      Fail("The text holds a character that XML cannot spell.");
      return;
    }
    Escape(data, false);
  }

  void Comment(const std::u16string& data) {
    if (well_formed_ && (!AllXmlChars(data) || data.find(u"--") != std::u16string::npos ||
                         (!data.empty() && data.back() == u'-'))) {
      Fail("The comment holds '--', ends in '-' or holds a character that XML cannot spell.");
      return;
    }
    Ascii(u"<!--");
    out_ += data;
    Ascii(u"-->");
  }

  void Instruction(const std::u16string& target, const std::u16string& data) {
    if (well_formed_ &&
        (target.find(u':') != std::u16string::npos || EqualsIgnoringAsciiCase(target, u"xml") ||
         !AllXmlChars(data) || data.find(u"?>") != std::u16string::npos)) {
      Fail("The processing instruction cannot be written as XML.");
      return;
    }
    Ascii(u"<?");
    out_ += target;
    Ascii(u" ");
    out_ += data;
    Ascii(u"?>");
  }

  void Doctype(const DocumentType& doctype) {
    std::u16string public_id = Units(doctype.public_id());
    std::u16string system_id = Units(doctype.system_id());
    if (well_formed_) {
      for (char16_t c : public_id) {
        if (!IsPubidChar(c)) {
          Fail("The document type's public identifier cannot be written as XML.");
          return;
        }
      }
      if (system_id.find(u'"') != std::u16string::npos &&
          system_id.find(u'\'') != std::u16string::npos) {
        Fail("The document type's system identifier holds both kinds of quotes.");
        return;
      }
    }
    Ascii(u"<!DOCTYPE ");
    out_ += Units(doctype.name());
    if (!public_id.empty()) {
      Ascii(u" PUBLIC \"");
      out_ += public_id;
      Ascii(u"\"");
    }
    if (!system_id.empty() && public_id.empty()) Ascii(u" SYSTEM");
    if (!system_id.empty()) {
      Ascii(u" \"");
      out_ += system_id;
      Ascii(u"\"");
    }
    Ascii(u">");
  }

  void AttributeValue(const std::u16string& value) { out_ += EscapedAttribute(value); }

  std::u16string EscapedAttribute(const std::u16string& value) {
    if (well_formed_ && !AllXmlChars(value)) {
      Fail("An attribute value holds a character that XML cannot spell.");
      return std::u16string();
    }
    std::u16string escaped;
    std::swap(escaped, out_);
    Escape(value, true);
    std::swap(escaped, out_);
    return escaped;
  }

  // The prefix `preferred` when the map declares it for `ns`, else the newest one declared.
  static std::optional<std::u16string> PreferredPrefix(const NsText& preferred,
                                                       const PrefixMap& map, const NsText& ns) {
    auto found = map.find(ns);
    if (found == map.end() || found->second.empty()) return std::nullopt;
    for (const std::u16string& prefix : found->second) {
      if (preferred.has_value() && prefix == *preferred) return prefix;
    }
    return found->second.back();
  }

  static bool PrefixInUse(const PrefixMap& map, const std::u16string& prefix) {
    for (const auto& [ns, prefixes] : map) {
      for (const std::u16string& known : prefixes) {
        if (known == prefix) return true;
      }
    }
    return false;
  }

  std::u16string GeneratePrefix(PrefixMap* map, const NsText& ns) {
    std::u16string prefix = u"ns";
    for (char c : std::to_string(prefix_index_++)) prefix.push_back(static_cast<char16_t>(c));
    (*map)[ns].push_back(prefix);
    return prefix;
  }

  // Takes the element's own namespace declarations into `map` (those that add something) and
  // `local_prefixes`; answers the value of its default namespace declaration, if any.
  static NsText RecordNamespaceInformation(const Element& element, PrefixMap* map,
                                           std::map<std::u16string, NsText>* local_prefixes,
                                           bool* has_default) {
    NsText default_value;
    *has_default = false;
    for (uint32_t i = 0; i < element.AttributeCount(); ++i) {
      const QualifiedName& name = *element.AttributeAt(i).name.get();
      if (!Is(NsOf(name.namespace_uri()), kXmlnsNamespace)) continue;
      std::u16string value = Units(element.AttributeAt(i).value);
      if (!PrefixOf(name.prefix()).has_value()) {
        *has_default = true;
        default_value = value;
        continue;
      }
      std::u16string prefix = Units(name.local_name().string());
      NsText definition = value;
      if (value == kXmlNamespace) continue;
      if (value.empty()) definition = std::nullopt;
      std::vector<std::u16string>& known = (*map)[definition];
      bool declared = false;
      for (const std::u16string& candidate : known) declared = declared || candidate == prefix;
      if (declared) continue;
      known.push_back(prefix);
      (*local_prefixes)[prefix] = definition;
    }
    return default_value;
  }

  bool OpenElement(const Element& element, const NsText& context_ns, const PrefixMap& parent_map,
                   ElementScope* scope) {
    std::u16string local = Units(element.localName().string());
    if (well_formed_ && (local.find(u':') != std::u16string::npos || !IsXmlName(local))) {
      return Fail("An element's local name cannot be written as XML.");
    }
    PrefixMap map = parent_map;
    std::map<std::u16string, NsText> local_prefixes;
    bool has_default = false;
    NsText local_default = RecordNamespaceInformation(element, &map, &local_prefixes, &has_default);
    NsText inherited_ns = context_ns;
    NsText ns = NsOf(element.namespaceURI());
    bool ignore_namespace_definition = false;
    std::u16string qualified;
    std::u16string declaration;
    auto empty_to_null = [](const NsText& value) -> NsText {
      if (value.has_value() && value->empty()) return std::nullopt;
      return value;
    };

    if (inherited_ns == ns) {
      // The element is in the namespace its context already is: its plain name reads back right.
      if (has_default) ignore_namespace_definition = true;
      qualified = Is(ns, kXmlNamespace) ? u"xml:" + local : local;
    } else {
      NsText prefix = PrefixOf(element.prefix());
      std::optional<std::u16string> candidate = PreferredPrefix(prefix, map, ns);
      if (prefix.has_value() && *prefix == u"xmlns") {
        if (well_formed_) return Fail("An element's prefix is 'xmlns'.");
        candidate = prefix;
      }
      if (candidate.has_value()) {
        // A prefix in scope names the namespace.
        qualified = *candidate + u":" + local;
        if (has_default && !Is(local_default, kXmlNamespace)) {
          inherited_ns = empty_to_null(local_default);
        }
      } else if (prefix.has_value()) {
        // The element's own prefix, declared here (renamed when a local declaration holds it).
        std::u16string used = *prefix;
        if (local_prefixes.count(used) != 0)
          used = GeneratePrefix(&map, ns);
        else
          map[ns].push_back(used);
        qualified = used + u":" + local;
        declaration = u" xmlns:" + used + u"=\"" + EscapedAttribute(ns.value_or(u"")) + u"\"";
        if (has_default) inherited_ns = empty_to_null(local_default);
      } else if (!has_default || local_default != ns) {
        // No prefix: a default namespace declaration of its own.
        ignore_namespace_definition = true;
        qualified = local;
        inherited_ns = ns;
        declaration = u" xmlns=\"" + EscapedAttribute(ns.value_or(u"")) + u"\"";
      } else {
        qualified = local;
        inherited_ns = ns;
      }
    }
    if (failed()) return false;
    Ascii(u"<");
    out_ += qualified;
    out_ += declaration;
    if (!WriteAttributes(element, &map, local_prefixes, ignore_namespace_definition)) return false;

    bool has_children = ChildSourceOf(element).firstChild() != nullptr;
    bool in_html = Is(ns, kHtmlNamespace);
    if (!has_children && (!in_html || IsVoidHtmlName(local))) {
      Ascii(in_html ? u" />" : u"/>");
      return false;
    }
    Ascii(u">");
    *scope = {&element, std::move(qualified), std::move(inherited_ns), std::move(map)};
    return true;
  }

  bool WriteAttributes(const Element& element, PrefixMap* map,
                       const std::map<std::u16string, NsText>& local_prefixes,
                       bool ignore_namespace_definition) {
    std::set<std::pair<NsText, std::u16string>> seen;
    for (uint32_t i = 0; i < element.AttributeCount(); ++i) {
      const AttributeEntry& attribute = element.AttributeAt(i);
      const QualifiedName& name = *attribute.name.get();
      NsText ns = NsOf(name.namespace_uri());
      NsText prefix = PrefixOf(name.prefix());
      std::u16string local = Units(name.local_name().string());
      std::u16string value = Units(attribute.value);
      if (well_formed_ && !seen.insert({ns, local}).second) {
        return Fail("An element has two attributes of one name.");
      }
      std::optional<std::u16string> candidate;
      if (ns.has_value()) {
        candidate = PreferredPrefix(prefix, *map, ns);
        if (*ns == kXmlnsNamespace) {
          // Declarations the element's name already wrote, or that say nothing new, go.
          if (value == kXmlNamespace) continue;
          if (!prefix.has_value() && ignore_namespace_definition) continue;
          if (prefix.has_value()) {
            auto local_found = local_prefixes.find(local);
            if (local_found == local_prefixes.end() ||
                local_found->second != (value.empty() ? NsText() : NsText(value))) {
              continue;
            }
          }
          if (well_formed_ && value == kXmlnsNamespace) {
            return Fail("A namespace declaration names the namespace of declarations.");
          }
          if (well_formed_ && prefix.has_value() && value.empty()) {
            return Fail("A prefix declaration cannot be empty.");
          }
          if (prefix.has_value() && *prefix == u"xmlns") candidate = u"xmlns";
        } else if (!candidate.has_value()) {
          // Note: the attribute keeps its own prefix when no namespace in scope holds it, so
          // that names read back as they were written; otherwise one is generated.
          if (prefix.has_value() && *prefix != u"xmlns" && !PrefixInUse(*map, *prefix) &&
              local_prefixes.count(*prefix) == 0) {
            candidate = prefix;
            (*map)[ns].push_back(*prefix);
          } else {
            candidate = GeneratePrefix(map, ns);
          }
          Ascii(u" xmlns:");
          out_ += *candidate;
          Ascii(u"=\"");
          AttributeValue(*ns);
          Ascii(u"\"");
        }
      }
      if (well_formed_ && (local.find(u':') != std::u16string::npos || !IsXmlName(local) ||
                           (local == u"xmlns" && !ns.has_value()))) {
        return Fail("An attribute's local name cannot be written as XML.");
      }
      Ascii(u" ");
      if (candidate.has_value()) {
        out_ += *candidate;
        Ascii(u":");
      }
      out_ += local;
      Ascii(u"=\"");
      AttributeValue(value);
      Ascii(u"\"");
      if (failed()) return false;
    }
    return !failed();
  }

  bool well_formed_;
  const char* failure_ = nullptr;
  uint32_t prefix_index_ = 1;
  std::u16string out_;
};

// The markup serializer whose XML syntax is the well-formed form above: each node's markup is
// the writer's, each element's namespace context the scope its parent handed down. The walk is the
// serializer's own (SerializeNodeSubtree), which calls the end of every element it started.
class WellFormedXmlSerializer final : public MarkupSerializer {
 public:
  explicit WellFormedXmlSerializer(bool require_well_formed)
      : MarkupSerializer({.url_resolution = 0, .serialization_kind = 1}),
        out_(require_well_formed) {}

  // The context the walk starts in: the subtree's root's scope when its children alone are
  // written.
  void SeedScope(ElementScope scope) { open_.push_back({std::move(scope), false}); }

  void AppendStartMarkup(const Node& node, NamespaceMap*) override {
    static const PrefixMap* const kInitial = new PrefixMap(XmlWriter::InitialMap());
    const bool element = node.IsElementNode();
    if (out_.failed()) {
      if (element) open_.push_back({ElementScope{&node, {}, std::nullopt, {}}, true});
      return;
    }
    ElementScope child;
    const ElementScope* parent = open_.empty() ? nullptr : &open_.back().scope;
    bool opened = out_.Open(node, parent != nullptr ? parent->inherited_ns : NsText(),
                            parent != nullptr ? parent->map : *kInitial, &child);
    // Every element gets an entry, so that its end finds it: one written as an empty tag (or
    // one that failed) has nothing to close.
    if (opened) {
      open_.push_back({std::move(child), false});
    } else if (element) {
      open_.push_back({ElementScope{&node, {}, std::nullopt, {}}, true});
    }
  }

  void AppendEndMarkup(const Element&) override {
    if (open_.empty()) return;
    Entry entry = std::move(open_.back());
    open_.pop_back();
    if (!entry.closed && !out_.failed()) out_.Close(entry.scope);
  }

  XmlWriter& writer() { return out_; }

 private:
  struct Entry {
    ElementScope scope;
    // Nothing is left to close: written as an empty tag, or failed.
    bool closed;
  };
  XmlWriter out_;
  std::vector<Entry> open_;
};

// The serialisation, or the reason XML cannot spell the subtree.
const char* SerializeXml(const Node& node, MarkupScope scope, bool require_well_formed,
                         std::u16string* text) {
  WellFormedXmlSerializer serializer(require_well_formed);
  XmlWriter& out = serializer.writer();
  const bool children_only = scope == MarkupScope::kChildrenOnly;
  if (children_only) {
    if (node.IsElementNode()) {
      serializer.SeedScope(out.ScopeOfElement(static_cast<const Element&>(node)));
      if (out.failed()) return out.failure();
    } else {
      serializer.SeedScope({&node, std::u16string(), std::nullopt, XmlWriter::InitialMap()});
    }
  }
  SerializeNodeSubtree(&serializer, node, children_only, nullptr);
  if (out.failed()) return out.failure();
  *text = out.Take();
  return nullptr;
}

}  // namespace

std::u16string CreateXmlMarkupText(const Node& node, MarkupScope scope, bool require_well_formed,
                                   BindingErrorState* errors) {
  std::u16string text;
  const char* failure = SerializeXml(node, scope, require_well_formed, &text);
  if (failure == nullptr) return text;
  if (errors != nullptr) errors->ThrowDomException(kInvalidStateErrorCode, failure);
  return std::u16string();
}

RefString CreateFragmentMarkup(const Node& node, MarkupScope scope, BindingErrorState* errors) {
  const Document* document = node.nodeType() == Node::kDocumentNode
                                 ? static_cast<const Document*>(&node)
                                 : node.document();
  if (document == nullptr || !document->IsXmlDocument()) return CreateMarkup(node, scope);
  std::u16string text;
  const char* failure = SerializeXml(node, scope, /*require_well_formed=*/true, &text);
  if (failure != nullptr) {
    if (errors != nullptr) errors->ThrowDomException(kInvalidStateErrorCode, failure);
    return RefString();
  }
  StringAccumulator markup;
  for (char16_t unit : text) markup.AppendUnit16(unit);
  RefString out;
  markup.ToString(&out);
  return out;
}

}  // namespace engine
