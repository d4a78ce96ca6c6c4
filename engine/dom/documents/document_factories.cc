// The document's node factories that scripts call (createElement, createElementNS,
// createProcessingInstruction, importNode, adoptNode) with the name checks of the XML productions
// they rest on, and the element factory every element creation ends in.

#include <unicode/uchar.h>

#include "engine/bindings/conversions/binding_error_state.h"
#include "engine/bindings/support/script_forbidden_counter.h"
#include "engine/dom/custom/custom_element.h"
#include "engine/dom/custom/script_custom_element_definition.h"
#include "engine/dom/hooks/dom_html_hooks.h"
#include "engine/dom/hooks/dom_services.h"
#include "engine/dom/names/custom_element_name.h"
#include "engine/dom/names/dom_names.h"
#include "engine/dom/nodes/attr.h"
#include "engine/dom/nodes/character_data.h"
#include "engine/dom/nodes/deferred_event_queue.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/shadow_distribution_notes.h"
#include "engine/dom/nodes/document_fragment.h"
#include "engine/dom/nodes/element.h"
#include "engine/dom/nodes/node_allocation.h"
#include "engine/dom/nodes/node_scope.h"
#include "engine/heap/ascii_case.h"
#include "engine/heap/string_concatenation.h"

namespace engine {
namespace {

bool IsAsciiLetter(char16_t c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

bool IsAsciiNameStart(char16_t c) { return IsAsciiLetter(c) || c == ':' || c == '_'; }

bool IsAsciiNameChar(char16_t c) {
  return IsAsciiNameStart(c) || (c >= '0' && c <= '9') || c == '-' || c == '.';
}

// Compatibility and font decompositions, and the compatibility block, are no name characters.
bool IsExcludedNameChar(uint32_t c) {
  if (c >= 0xF900 && c <= 0xFFFD) return true;
  int32_t type = u_getIntPropertyValue(static_cast<UChar32>(c), UCHAR_DECOMPOSITION_TYPE);
  return type == U_DT_COMPAT || type == U_DT_FONT;
}

// The code point at `*i` (a surrogate pair joined), advancing `*i` past it.
uint32_t NextCodePoint(const RefString& text, uint32_t* i) {
  char16_t unit = text[*i];
  ++*i;
  if (unit >= 0xD800 && unit <= 0xDBFF && *i < text.Length()) {
    char16_t low = text[*i];
    if (low >= 0xDC00 && low <= 0xDFFF) {
      ++*i;
      return 0x10000 + ((uint32_t{unit} - 0xD800) << 10) + (uint32_t{low} - 0xDC00);
    }
  }
  return unit;
}

// One character as text, for messages.
RefString CodePointText(uint32_t c) {
  if (c < 0x10000) {
    char16_t unit = static_cast<char16_t>(c);
    return MakeRefString16(&unit, 1);
  }
  char16_t units[2] = {static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10)),
                       static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF))};
  return MakeRefString16(units, 2);
}

void Report(BindingErrorState* errors, int32_t code, const char* before, const RefString& name,
            const char* after) {
  RefString message;
  MakeConcatenatedString(CStringPart{before} + name + after, &message);
  errors->ThrowDomException(code, message);
}

bool ContainsTerminator(const RefString& data) {
  for (uint32_t i = 0; i + 1 < data.Length(); ++i) {
    if (data[i] == '?' && data[i + 1] == '>') return true;
  }
  return false;
}

// The four namespace rules of validate and extract; true when none fails.
bool NamespaceRulesHold(const InternedString& prefix, const InternedString& local_name,
                        const InternedString& namespace_uri) {
  const DomNames& names = GetDomNames();
  static const InternedString* const kXml = new InternedString("xml");
  bool prefix_is_xmlns = prefix == names.xmlns_prefix;
  bool name_is_xmlns = prefix.IsNull() && local_name == names.xmlns_prefix;
  if (!prefix.string().IsEmpty() && namespace_uri.string().IsEmpty()) return false;
  if (prefix == *kXml && !(namespace_uri == names.xml_namespace)) return false;
  if ((prefix_is_xmlns || name_is_xmlns) && !(namespace_uri == names.xmlns_namespace)) {
    return false;
  }
  if (namespace_uri == names.xmlns_namespace && !prefix_is_xmlns && !name_is_xmlns) return false;
  return true;
}

}  // namespace

// Name checks. ------------------------------------------------------------------------------------

bool IsValidNameStartChar(uint32_t c) {
  if (c == ':' || c == '_') return true;
  if (c == 0x06E5 || c == 0x06E6 || (c >= 0x02BB && c <= 0x02C1) || c == 0x0559) return true;
  switch (u_charType(static_cast<UChar32>(c))) {
    case U_UPPERCASE_LETTER:
    case U_LOWERCASE_LETTER:
    case U_TITLECASE_LETTER:
    case U_OTHER_LETTER:
    case U_LETTER_NUMBER:
      return !IsExcludedNameChar(c);
    default:
      return false;
  }
}

bool IsValidNameChar(uint32_t c) {
  if (IsValidNameStartChar(c)) return true;
  if (c == '-' || c == '.' || c == 0x00B7 || c == 0x0387) return true;
  switch (u_charType(static_cast<UChar32>(c))) {
    case U_MODIFIER_LETTER:
    case U_NON_SPACING_MARK:
    case U_ENCLOSING_MARK:
    case U_COMBINING_SPACING_MARK:
    case U_DECIMAL_DIGIT_NUMBER:
      return !IsExcludedNameChar(c);
    default:
      return false;
  }
}

bool Document::IsValidName(const RefString& name) {
  uint32_t n = name.Length();
  if (n == 0) return false;
  bool ascii = IsAsciiNameStart(name[0]);
  for (uint32_t i = 1; ascii && i < n; ++i) ascii = IsAsciiNameChar(name[i]);
  if (ascii) return true;
  uint32_t i = 0;
  if (!IsValidNameStartChar(NextCodePoint(name, &i))) return false;
  while (i < n) {
    if (!IsValidNameChar(NextCodePoint(name, &i))) return false;
  }
  return true;
}

bool Document::ParseQualifiedName(const RefString& qualified_name, InternedString* prefix,
                                  InternedString* local_name, BindingErrorState* errors) {
  uint32_t n = qualified_name.Length();
  if (n == 0) {
    errors->ThrowDomException(kInvalidCharacterErrorCode, "The qualified name is empty.");
    return false;
  }
  int32_t colon = -1;
  bool at_start = true;
  uint32_t i = 0;
  while (i < n) {
    uint32_t at = i;
    uint32_t c = NextCodePoint(qualified_name, &i);
    if (c == ':') {
      if (colon >= 0) {
        Report(errors, kNamespaceErrorCode, "The qualified name '", qualified_name,
               "' contains more than one colon.");
        return false;
      }
      colon = static_cast<int32_t>(at);
      at_start = true;
      continue;
    }
    bool valid = at_start ? IsValidNameStartChar(c) : IsValidNameChar(c);
    at_start = false;
    if (!valid) {
      RefString message;
      MakeConcatenatedString(CStringPart{"The qualified name '"} + qualified_name +
                                 "' contains the invalid character '" + CodePointText(c) + "'.",
                             &message);
      errors->ThrowDomException(kInvalidCharacterErrorCode, message);
      return false;
    }
  }
  if (colon == 0 || colon == static_cast<int32_t>(n) - 1) {
    Report(errors, kNamespaceErrorCode, "The qualified name '", qualified_name,
           colon == 0 ? "' has an empty prefix." : "' has an empty local name.");
    return false;
  }
  if (colon < 0) {
    *prefix = InternedString();
    *local_name = InternedString(qualified_name);
    return true;
  }
  uint32_t split = static_cast<uint32_t>(colon);
  RefString text = qualified_name;
  std::u16string units;
  for (uint32_t j = 0; j < n; ++j) units.push_back(text[j]);
  *prefix = InternedString(MakeRefString16(units.data(), split));
  *local_name = InternedString(MakeRefString16(units.data() + split + 1, n - split - 1));
  return true;
}

QualifiedName* Document::ValidateQualifiedNameForNamespace(const RefString& namespace_uri,
                                                           const RefString& qualified_name,
                                                           BindingErrorState* errors) {
  InternedString prefix;
  InternedString local_name;
  if (!ParseQualifiedName(qualified_name, &prefix, &local_name, errors)) return nullptr;
  InternedString ns = namespace_uri.IsEmpty() ? InternedString() : InternedString(namespace_uri);
  if (!NamespaceRulesHold(prefix, local_name, ns)) {
    RefString message;
    MakeConcatenatedString(CStringPart{"The namespace '"} + namespace_uri +
                               "' is not valid for the qualified name '" + qualified_name + "'.",
                           &message);
    errors->ThrowDomException(kNamespaceErrorCode, message);
    return nullptr;
  }
  return QualifiedName::Create(prefix, local_name, ns);
}

bool Document::IsQualifiedNameConsistent(const QualifiedName* name) {
  return NamespaceRulesHold(name->prefix(), name->local_name(), name->namespace_uri());
}

// Factories. --------------------------------------------------------------------------------------

Element* Document::CreateElement(const RefString& local_name, BindingErrorState* errors) {
  if (!IsValidName(local_name)) {
    Report(errors, kInvalidCharacterErrorCode, "The tag name '", local_name,
           "' is not a valid name.");
    return nullptr;
  }
  if ((class_flags_ & (kDocumentClassHtml | kDocumentClassXhtml)) == 0) {
    QualifiedNameRef name = QualifiedNameRef::Adopt(
        QualifiedName::Create(InternedString(), InternedString(local_name), InternedString()));
    return Element::Create(name.get(), this);
  }
  RefString name_text = IsHtmlDocument() ? AsciiLowerCase(local_name) : local_name;
  QualifiedNameRef name = QualifiedNameRef::Adopt(QualifiedName::Create(
      InternedString(), InternedString(name_text), GetDomNames().html_namespace));
  if (IsValidCustomElementName(name->local_name().string())) {
    return CreateElementForCustomName(this, name.get());
  }
  return CreateElementForQualifiedName(name.get(), 0);
}

Element* Document::CreateElementNS(const RefString& namespace_uri, const RefString& qualified_name,
                                   BindingErrorState* errors) {
  QualifiedNameRef name = QualifiedNameRef::Adopt(
      ValidateQualifiedNameForNamespace(namespace_uri, qualified_name, errors));
  if (name.get() == nullptr) return nullptr;
  if (name->namespace_uri() == GetDomNames().html_namespace &&
      IsValidCustomElementName(name->local_name().string())) {
    return CreateElementForCustomName(this, name.get());
  }
  return CreateElementForQualifiedName(name.get(), 0);
}

namespace {

// The is value's part after creation: the attribute, unless the element became an autonomous
// custom element.
Element* CarryIsValue(Element* element, const RefString& is_value) {
  if (element == nullptr) return nullptr;
  CustomElementDefinition* definition = element->custom_element_definition();
  if (GetCustomElementState(element) == CustomElementState::kCustom && definition != nullptr &&
      definition->descriptor().name == definition->descriptor().local_name) {
    return element;
  }
  element->SetAttribute(GetDomNames().is_attr, is_value);
  return element;
}

}  // namespace

Element* Document::CreateElement(const RefString& local_name, const RefString& is_value,
                                 BindingErrorState* errors) {
  if (is_value.IsNull() || !CustomizedBuiltInElementsEnabled() ||
      (class_flags_ & (kDocumentClassHtml | kDocumentClassXhtml)) == 0 ||
      !IsValidName(local_name)) {
    return CreateElement(local_name, errors);
  }
  RefString name_text = IsHtmlDocument() ? AsciiLowerCase(local_name) : local_name;
  QualifiedNameRef name = QualifiedNameRef::Adopt(QualifiedName::Create(
      InternedString(), InternedString(name_text), GetDomNames().html_namespace));
  return CarryIsValue(CreateElementForCustomName(this, name.get(), InternedString(is_value)),
                      is_value);
}

Element* Document::CreateElementNS(const RefString& namespace_uri, const RefString& qualified_name,
                                   const RefString& is_value, BindingErrorState* errors) {
  if (is_value.IsNull() || !CustomizedBuiltInElementsEnabled()) {
    return CreateElementNS(namespace_uri, qualified_name, errors);
  }
  QualifiedNameRef name = QualifiedNameRef::Adopt(
      ValidateQualifiedNameForNamespace(namespace_uri, qualified_name, errors));
  if (name.get() == nullptr) return nullptr;
  if (!(name->namespace_uri() == GetDomNames().html_namespace)) {
    return CarryIsValue(CreateElementForQualifiedName(name.get(), 0), is_value);
  }
  return CarryIsValue(CreateElementForCustomName(this, name.get(), InternedString(is_value)),
                      is_value);
}

Element* Document::CreateElementForQualifiedName(QualifiedName* name, int32_t creation_flags) {
  const DomNames& names = GetDomNames();
  DomServices& services = DomServices::Current();
  Element* made = nullptr;
  if (name->namespace_uri() == names.html_namespace) {
    made = services.html->CreateHtmlElement(name, *this, creation_flags);
  } else if (name->namespace_uri() == names.svg_namespace) {
    made = services.html->CreateSvgElement(name, *this, creation_flags);
  }
  if (made == nullptr) {
    // The generic classes of the two namespaces, else a plain element.
    if (name->namespace_uri() == names.html_namespace) {
      if (name->local_name() == names.slot_tag) {
        Element* slot = CreateSlotElement(*this);
        if (!(slot->TagQName()->prefix() == name->prefix())) slot->ReplaceTagName(name);
        return slot;
      }
      return MakeNode<HtmlElement>(name, this);
    }
    if (name->namespace_uri() == names.svg_namespace) return MakeNode<SvgElement>(name, this);
    return Element::Create(name, this);
  }
  made_by_factory_ = true;
  // The factories build names without a prefix.
  if (!(made->TagQName()->prefix() == name->prefix())) made->ReplaceTagName(name);
  return made;
}

ProcessingInstruction* Document::CreateProcessingInstruction(const RefString& target,
                                                             const RefString& data,
                                                             BindingErrorState* errors) {
  if (!IsValidName(target)) {
    Report(errors, kInvalidCharacterErrorCode, "The target '", target, "' is not a valid name.");
    return nullptr;
  }
  if (ContainsTerminator(data)) {
    Report(errors, kInvalidCharacterErrorCode, "The data '", data,
           "' contains the processing-instruction terminator '?>'.");
    return nullptr;
  }
  if (IsHtmlDocument()) CountFeatureUse(kProcessingInstructionInHtmlFeature);
  return MakeNode<ProcessingInstruction>(this, target, data);
}

Text* Document::CreateEditingTextNode(const RefString& data) {
  return Text::CreateEditingText(this, data);
}

Node* Document::ImportNode(Node* node, bool deep, BindingErrorState* errors) {
  switch (node->nodeType()) {
    case kElementNode: {
      Element* source = static_cast<Element*>(node);
      if (!IsQualifiedNameConsistent(source->TagQName())) {
        Report(errors, kNamespaceErrorCode, "The element name '", source->TagQName()->ToString(),
               "' is not consistent with its namespace.");
        return nullptr;
      }
      Element* element = CreateElementForQualifiedName(source->TagQName(), kCreatedByCloning);
      element->CopyAttributeStoreFrom(source);
      element->CopyNonAttributeState(source);
      if (deep && !ImportChildren(source, element, errors)) return nullptr;
      // A template's contents are copied into the new template's contents.
      if (DocumentFragment* content = deep ? source->TemplateContentIfMade() : nullptr) {
        DocumentFragment* copy = element->EnsureTemplateContent();
        if (copy != nullptr && !ImportChildren(content, copy, errors)) return nullptr;
      }
      return element;
    }
    case kAttributeNode: {
      // Note: the source's qualified name is kept whole (prefix and namespace), so that an
      // imported namespaced attribute stays the attribute it was.
      Attr* source = static_cast<Attr*>(node);
      return Attr::Create(this, source->name(), source->Value());
    }
    case kTextNode:
      return Text::Create(this, static_cast<CharacterData*>(node)->data());
    case kCdataSectionNode:
      return CdataSection::Create(this, static_cast<CharacterData*>(node)->data());
    case kProcessingInstructionNode: {
      auto* source = static_cast<ProcessingInstruction*>(node);
      return CreateProcessingInstruction(source->target(), source->data(), errors);
    }
    case kCommentNode:
      return Comment::Create(this, static_cast<CharacterData*>(node)->data());
    case kDocumentNode:
      errors->ThrowDomException(kNotSupportedErrorCode, "A document cannot be imported.");
      return nullptr;
    case kDocumentTypeNode: {
      auto* source = static_cast<DocumentType*>(node);
      return CreateDocumentType(source->name(), source->public_id(), source->system_id());
    }
    case kDocumentFragmentNode: {
      if (node->IsShadowRoot()) {
        errors->ThrowDomException(kNotSupportedErrorCode, "A shadow root cannot be imported.");
        return nullptr;
      }
      DocumentFragment* fragment = CreateDocumentFragment();
      if (deep && !ImportChildren(node, fragment, errors)) return nullptr;
      return fragment;
    }
  }
  return nullptr;
}

bool Document::ImportChildren(Node* source, ParentNode* target, BindingErrorState* errors) {
  for (Node* child = source->firstChild(); child != nullptr; child = child->nextSibling()) {
    Node* imported = ImportNode(child, true, errors);
    if (imported == nullptr) return false;
    target->AppendChild(imported, errors);
    if (errors->HadError()) return false;
  }
  return true;
}

Node* Document::AdoptNode(Node* node, BindingErrorState* errors) {
  DeferredEventScope hold;
  if (node->IsAttributeNode()) {
    Attr* attr = static_cast<Attr*>(node);
    if (Element* owner = attr->owner_element()) {
      RefString value = attr->Value();
      owner->RemoveAttributeByQualifiedName(attr->name());
      attr->DetachFromElement(value);
    }
  } else {
    if (node->IsDocumentNode()) {
      Report(errors, kNotSupportedErrorCode, "The node '", node->nodeName(),
             "' is a document, which cannot be adopted.");
      return nullptr;
    }
    if (node->IsShadowRoot()) {
      errors->ThrowDomException(kHierarchyRequestErrorCode, "A shadow root cannot be adopted.");
      return nullptr;
    }
    // FIXME: a frame owner whose content frame is this document's frame or one of its ancestors
    // is refused with code 2 once frame owners know their content frames.
    if (ParentNode* parent = node->parentNode()) {
      parent->RemoveChild(node, errors);
      if (errors->HadError()) return nullptr;
      // A listener put it back.
      if (node->parentNode() != nullptr) return nullptr;
    }
  }
  ScriptForbiddenSection forbid;
  if (node->scope() != static_cast<NodeScope*>(this)) MoveNodeToNodeScope(this, node);
  return node;
}

}  // namespace engine
