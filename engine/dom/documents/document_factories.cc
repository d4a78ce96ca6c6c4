// The document's node factories that scripts call (createElement, createElementNS,
// createProcessingInstruction, importNode, adoptNode), and the element factory every element
// creation ends in. The name checks of the XML productions they rest on are the node tree's
// (engine/dom/nodes/document_name_checks.cc).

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
#include "engine/dom/nodes/document_hooks.h"
#include "engine/dom/nodes/element.h"
#include "engine/dom/nodes/node_allocation.h"
#include "engine/dom/nodes/node_scope.h"
#include "engine/heap/ascii_case.h"
#include "engine/heap/string_concatenation.h"

namespace engine {
namespace {

// Raises a DOM exception whose message is the name set between two fixed pieces of text.
void Report(BindingErrorState* errors, int32_t code, const char* before, const RefString& name,
            const char* after) {
  RefString message;
  MakeConcatenatedString(CStringPart{before} + name + after, &message);
  errors->ThrowDomException(code, message);
}

bool ContainsTerminator(const RefString& data) {
  // Written as i + 1 < Length() because the length is unsigned: Length() - 1 would wrap round for
  // empty data. For "a?>" the match is found at i = 1.
  for (uint32_t i = 0; i + 1 < data.Length(); ++i) {
    if (data[i] == '?' && data[i + 1] == '>') return true;
  }
  return false;
}

}  // namespace

// Factories. --------------------------------------------------------------------------------------

Element* Document::CreateElement(const RefString& local_name, BindingErrorState* errors) {
  if (!IsValidName(local_name)) {
    Report(errors, kInvalidCharacterErrorCode, "The tag name '", local_name,
           "' is not a valid name.");
    return nullptr;
  }
  // A document that is neither HTML nor XHTML gives the element no namespace and keeps the name's
  // case. It goes straight to the plain element class, past the custom-element and factory paths.
  if ((class_flags_ & (kDocumentClassHtml | kDocumentClassXhtml)) == 0) {
    QualifiedNameRef name = QualifiedNameRef::Adopt(
        QualifiedName::Create(InternedString(), InternedString(local_name), InternedString()));
    return Element::Create(name.get(), this);
  }
  // Only HTML documents fold the case: "DIV" becomes "div" there and stays "DIV" in an XHTML
  // document.
  RefString name_text = IsHtmlDocument() ? AsciiLowerCase(local_name) : local_name;
  QualifiedNameRef name = QualifiedNameRef::Adopt(QualifiedName::Create(
      InternedString(), InternedString(name_text), GetDomNames().html_namespace));
  // Tested on the folded name, so in an HTML document "My-Tag" is looked up as "my-tag".
  if (IsValidCustomElementName(name->local_name().string())) {
    return CreateElementForCustomName(this, name.get());
  }
  return CreateElementForQualifiedName(name.get(), 0);
}

Element* Document::CreateElementNS(const RefString& namespace_uri, const RefString& qualified_name,
                                   BindingErrorState* errors) {
  QualifiedNameRef name = QualifiedNameRef::Adopt(
      ValidateQualifiedNameForNamespace(namespace_uri, qualified_name, errors));
  // Validation has been given errors to report to, so a null name simply ends the call.
  if (name.get() == nullptr) return nullptr;
  // A custom name counts only in the HTML namespace; the same local name elsewhere takes the
  // ordinary factory path.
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
  // An autonomous definition has the same name and local name, such as my-tag and my-tag. A
  // customized built-in differs, such as my-button on button, and still gets the attribute, as
  // does an element that is not in the custom state.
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
  // An invalid name is also sent to the two-argument form, which reports the error, so the checks
  // are not repeated here.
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
  // Outside the HTML namespace the is value selects no definition, but it is still written as an
  // attribute.
  if (!(name->namespace_uri() == GetDomNames().html_namespace)) {
    return CarryIsValue(CreateElementForQualifiedName(name.get(), 0), is_value);
  }
  return CarryIsValue(CreateElementForCustomName(this, name.get(), InternedString(is_value)),
                      is_value);
}

// Asks the HTML or SVG factory first and takes null to mean that it has no class for the name. The
// fallbacks below then give a slot, a generic element of the namespace or a plain element, so
// names in other namespaces go directly to the plain one.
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
        // CreateSlotElement is given only the document, so a prefix in the requested name has to
        // be put back afterwards.
        if (!(slot->TagQName()->prefix() == name->prefix())) slot->ReplaceTagName(name);
        return slot;
      }
      return MakeNode<HtmlElement>(name, this);
    }
    if (name->namespace_uri() == names.svg_namespace) return MakeNode<SvgElement>(name, this);
    return Element::Create(name, this);
  }
  // Reached only when a factory made the element; the fallbacks have returned by now and leave the
  // flag alone.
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
  // Counted after both checks, so refused calls do not add to the count.
  if (IsHtmlDocument()) CountFeatureUse(kProcessingInstructionInHtmlFeature);
  return MakeNode<ProcessingInstruction>(this, target, data);
}

Text* Document::CreateEditingTextNode(const RefString& data) {
  return Text::CreateEditingText(this, data);
}

// Copies a node into this document and leaves the source where it is. Elements and fragments
// recurse through ImportChildren when deep is set; the other kinds have no children to copy. Null
// means that nothing was imported, and a failure anywhere below gives up the whole copy.
Node* Document::ImportNode(Node* node, bool deep, BindingErrorState* errors) {
  switch (node->nodeType()) {
    case kElementNode: {
      Element* source = static_cast<Element*>(node);
      if (!IsQualifiedNameConsistent(source->TagQName())) {
        Report(errors, kNamespaceErrorCode, "The element name '", source->TagQName()->ToString(),
               "' is not consistent with its namespace.");
        return nullptr;
      }
      // Calls the factory directly with the cloning flag, not the custom-name path that
      // createElement takes.
      Element* element = CreateElementForQualifiedName(source->TagQName(), kCreatedByCloning);
      // Attributes and other state are in place before any child is added to the copy.
      element->CopyAttributeStoreFrom(source);
      element->CopyNonAttributeState(source);
      if (deep && !ImportChildren(source, element, errors)) return nullptr;
      // A template's contents are copied into the new template's contents.
      if (DocumentFragment* content = deep ? source->TemplateContentIfMade() : nullptr) {
        DocumentFragment* copy = element->EnsureTemplateContent();
        // Template contents are not among the element's children, so the child copy above misses
        // them. If the new element has no contents to fill, they are skipped without an error.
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
      // Uses the checking factory, so a target or data that createProcessingInstruction would
      // refuse makes the import fail too.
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
      // A shadow root has the node type of a fragment, so it must be told apart here.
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

// Appends deep copies of source's children to target in order and stops at the first failure.
// Target may then hold some of the copies, which is why ImportNode drops its new node when this
// returns false.
bool Document::ImportChildren(Node* source, ParentNode* target, BindingErrorState* errors) {
  for (Node* child = source->firstChild(); child != nullptr; child = child->nextSibling()) {
    Node* imported = ImportNode(child, true, errors);
    if (imported == nullptr) return false;
    target->AppendChild(imported, errors);
    if (errors->HadError()) return false;
  }
  return true;
}

// Moves the node itself, with no copy: it is first detached from its owner or parent, then given
// this document's scope. The result can be null without an error, when a listener has inserted the
// node again during its removal.
Node* Document::AdoptNode(Node* node, BindingErrorState* errors) {
  DeferredEventScope hold;
  if (node->IsAttributeNode()) {
    Attr* attr = static_cast<Attr*>(node);
    if (Element* owner = attr->owner_element()) {
      // The value is read while the attribute still belongs to its owner, then handed to
      // DetachFromElement, so that it outlives the removal.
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
  // Starts only after the removal, which can run listeners; from here to the return no script may
  // run.
  ScriptForbiddenSection forbid;
  // A node already in this document's scope is only detached. One from a shadow tree of this same
  // document has the shadow root as its scope, so it is moved as well.
  if (node->scope() != static_cast<NodeScope*>(this)) MoveNodeToNodeScope(this, node);
  return node;
}

// The node tree makes a document's title element through these (engine/dom/nodes/document_hooks.h).
[[maybe_unused]] const bool kFactoryDocumentHooksFilledIn = [] {
  // Runs during static initialization, since the constant exists only for this call. Both hooks
  // use the overloads without an is value.
  SetDocumentHooks(
      {.create_element = [](Document& document, const RefString& local_name,
                            BindingErrorState* errors) {
         return document.CreateElement(local_name, errors);
       },
       .create_element_ns = [](Document& document, const RefString& namespace_uri,
                               const RefString& qualified_name, BindingErrorState* errors) {
         return document.CreateElementNS(namespace_uri, qualified_name, errors);
       }});
  return true;
}();

}  // namespace engine
