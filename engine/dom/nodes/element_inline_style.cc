// The inline style of an element: the style attribute's text and its parsed property set are two
// forms of one value, each brought up to date from the other only when needed. A new attribute
// text is parsed at once (when the content security policy allows it); a script edit of the set
// only marks the text stale (kStoreStyleTextStale), and the text is serialised back when somebody
// reads the attribute, so a run of edits costs one serialisation. Attribute observers of `style`
// are the exception: each of their records needs the text from before its change, so the text is
// serialised after every change while such an observer listens.

#include "engine/dom/hooks/attribute_record_sink.h"
#include "engine/dom/hooks/dom_frame_hooks.h"
#include "engine/dom/hooks/dom_probes.h"
#include "engine/dom/hooks/dom_services.h"
#include "engine/dom/hooks/dom_style_hooks.h"
#include "engine/dom/names/dom_names.h"
#include "engine/dom/names/node_flags.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/document_fragment.h"
#include "engine/dom/nodes/element.h"
#include "engine/dom/nodes/element_attribute_store.h"
#include "engine/dom/nodes/element_rendering_hooks.h"
#include "engine/dom/nodes/node_extra_data.h"
#include "engine/dom/nodes/node_scope.h"

namespace engine {
namespace {

// Property ids carry an alias bit above the ten id bits.
inline constexpr int32_t kPropertyAliasBit = 0x200;
inline constexpr int32_t kStandardParserMode = 0;
inline constexpr int32_t kQuirksParserMode = 1;

DomStyleHooks& Style() { return *DomServices::Current().style; }

// Whether the element's tree scope is a built-in shadow tree: the engine's own markup, which no
// page policy governs.
bool InBuiltInShadowTree(const Element& element) {
  NodeScope* scope = element.scope();
  Node* root = scope != nullptr ? scope->root_node() : nullptr;
  return root != nullptr && root->IsShadowRoot() &&
         static_cast<ShadowRoot*>(root)->kind() == kShadowRootBuiltIn;
}

}  // namespace

PropertySet* Element::InlineStyle() const {
  return IsStyledElement() && store_ != nullptr ? store_->inline_style() : nullptr;
}

PropertySet* Element::EnsureMutableInlineStyle() {
  ElementAttributeStore* store = EnsureUniqueAttributeStore();
  PropertySet* set = store->inline_style();
  if (set == nullptr) {
    // Only an HTML element in a document that is not in quirks mode parses in the standard
    // mode; every other element parses its inline style in the quirks mode.
    Document* document = this->document();
    bool standard = IsHtmlElement() && document != nullptr && !document->InQuirksMode();
    set = Style().CreateMutableInlineStyle(standard ? kStandardParserMode : kQuirksParserMode);
    store->set_inline_style(set);
    return set;
  }
  if (!Style().IsMutablePropertySet(set)) {
    set = Style().MutableCopyOfPropertySet(set);
    store->set_inline_style(set);
  }
  return set;
}

void Element::InlineStyleChanged() {
  // FIXME: the style state is also told that the style attribute changed, so that rules whose
  // selectors test that attribute restyle the descendants and siblings they reach, once it
  // schedules invalidations for attribute changes; until then only the element restyles.
  MarkForStyleRecalc(kNodeLocalStyleChange, "inline style changed");
  if (store_ == nullptr) return;
  store_->SetFlag(kStoreStyleTextStale);
  DomServices::Current().probes->DidInvalidateStyleAttribute(this);
  // Inside a script edit the outermost scope sends one record for the whole edit.
  if (GetElementRenderingHooks().note_change_in_style_edit(this)) return;
  Document* document = this->document();
  if (document == nullptr || (document->mutation_observer_types() & kAttributeObservers) == 0) {
    return;
  }
  AttributeObserverFinder finder = GetAttributeObserverFinder();
  QualifiedName* name = GetDomNames().style_attr;
  AttributeRecordSink* sink = finder != nullptr ? finder(this, name) : nullptr;
  if (sink == nullptr) return;
  // The entry still holds the text from before this change (or nothing).
  sink->EnqueueAttributeRecord(this, name, GetStoredAttribute(name));
  // Serialised now, so that the next change's record sees this change's text.
  SynchronizeStyleAttribute();
}

bool Element::SetInlineStyleProperty(int32_t property, const RefString& text) {
  if (!IsStyledElement()) return false;
  PropertySet* set = EnsureMutableInlineStyle();
  bool changed = text.IsEmpty() ? Style().RemovePropertyFromSet(set, property & ~kPropertyAliasBit)
                                : Style().SetPropertyFromText(*this, set, property, text);
  if (changed) InlineStyleChanged();
  return changed;
}

bool Element::RemoveInlineStyleProperty(int32_t property) {
  if (InlineStyle() == nullptr) return false;
  bool changed = Style().RemovePropertyFromSet(EnsureMutableInlineStyle(), property);
  if (changed) InlineStyleChanged();
  return changed;
}

void Element::SynchronizeStyleAttribute() {
  if (store_ == nullptr) return;
  store_->ClearFlag(kStoreStyleTextStale);
  QualifiedName* name = GetDomNames().style_attr;
  PropertySet* set = store_->inline_style();
  // A dropped (emptied) inline style serialises to the empty text.
  RefString serialised;
  if (set != nullptr) {
    serialised = Style().SerializePropertySet(set);
  } else {
    MakeRefString(&serialised, "");
  }
  InternedString text(serialised);
  SetAttributeInternal(name, text.string());
}

void Element::OnStyleTextChanged(const RefString& value, int32_t reason) {
  Document* document = this->document();
  if (value.IsNull()) {
    EnsureUniqueAttributeStore()->set_inline_style(nullptr);
  } else {
    // Copies made by cloning carry a text that was allowed where it came from, script of an
    // isolated world with a policy of its own is not held to the page's, and the engine's own
    // shadow trees are not the page's to police.
    bool allowed = reason == kAttributeCopiedByCloning || InBuiltInShadowTree(*this);
    if (!allowed && document != nullptr && document->frame() != nullptr) {
      allowed = DomServices::Current().frame->RunningScriptHasOwnPolicy(document->frame());
    }
    if (!allowed && document != nullptr) {
      // Text that document.write inserted has no line of the document.
      int32_t line = document->write_nesting_depth() == 0 ? document->parser_line() : -1;
      allowed = document->policy().AllowsInlineStyleAttribute(document->url(), line, this, value);
    }
    if (allowed) {
      ElementAttributeStore* store = store_;
      PropertySet* set = store != nullptr ? store->inline_style() : nullptr;
      if (set == nullptr || (store->IsUnique() && !Style().IsMutablePropertySet(set))) {
        // A unique store with an immutable set takes a newly parsed one, too. A shared store
        // without a set gets it in place: every element sharing it has this text.
        if (store == nullptr) store = EnsureUniqueAttributeStore();
        store->set_inline_style(Style().ParseInlineStyle(*this, value));
      } else if (store->IsUnique()) {
        Style().ReparseInlineStyle(*this, set, value);
      }
      // A shared store that already has a set keeps it: it was parsed from the same text.
    }
  }
  if (store_ != nullptr) store_->ClearFlag(kStoreStyleTextStale);
  MarkForStyleRecalc(kNodeLocalStyleChange, "style attribute changed");
  DomServices::Current().probes->DidInvalidateStyleAttribute(this);
}

bool Element::InlineStyleNeedsUrlRebase(const Document* old_document,
                                        const Document* new_document) const {
  if (old_document == nullptr || new_document == nullptr || old_document == new_document) {
    return false;
  }
  if (old_document->base_url().text() == new_document->base_url().text()) return false;
  PropertySet* set = InlineStyle();
  return set != nullptr && Style().PropertySetMayContainUrl(set);
}

void Element::RebaseInlineStyleUrls(Document& document, PropertySet* set) {
  Style().ReResolvePropertySetUrls(document, set);
}

WrappableObject* Element::InlineStyleDeclarationObject() {
  if (!IsStyledElement()) return nullptr;
  auto* extra = static_cast<ElementExtraData*>(EnsureExtraData());
  if (extra->inline_style_declaration() == nullptr) {
    extra->set_inline_style_declaration(Style().CreateInlineStyleDeclaration(*this));
  }
  return extra->inline_style_declaration();
}

}  // namespace engine
