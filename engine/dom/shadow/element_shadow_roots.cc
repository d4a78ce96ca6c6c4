// An element's shadow roots: the record that holds them, attachShadow, the legacy and built-in
// roots. Which root each caller may see, and the element's focus, are the node tree's
// (engine/dom/nodes/shadow_tree_hooks.cc, engine/dom/nodes/element_focus.cc).

#include <string.h>

#include "engine/bindings/conversions/binding_error_state.h"
#include "engine/dom/names/dom_names.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/document_fragment.h"
#include "engine/dom/nodes/element.h"
#include "engine/dom/nodes/node_extra_data.h"
#include "engine/dom/shadow/element_shadow.h"
#include "engine/heap/gc_allocation.h"
#include "engine/heap/heap_write_barrier.h"

namespace engine {
namespace {

inline constexpr uint16_t kAttachShadowOpenFeature = 907;
inline constexpr uint16_t kAttachShadowClosedFeature = 908;
// The tests ask for this counter and the next by their literal numbers, so a change here has to be
// made there too.
inline constexpr uint16_t kShadowRootDelegatesFocusFeature = 1308;
inline constexpr uint16_t kMixedShadowCascadeFeature = 1309;

// The legacy walk: from the first root past legacy roots that have younger ones.
ShadowRoot* LegacyWalk(const Element* element) {
  // Null means no record or a record without roots. The root found may be of any kind, so callers
  // must check it.
  ElementShadow* shadow = element->Shadow();
  return shadow != nullptr ? shadow->YoungestShadowRoot() : nullptr;
}

// The local names the DOM Standard lets attachShadow give a root.
bool MayHostShadowRoot(const Element* element) {
  static const char* const kNames[] = {
      "article", "aside", "blockquote", "body",   "div",  "footer", "h1", "h2",      "h3",
      "h4",      "h5",    "h6",         "header", "main", "nav",    "p",  "section", "span"};
  const InternedString& local = element->localName();
  for (const char* name : kNames) {
    if (local.string().EqualsCString(name)) return true;
  }
  return false;
}

// Either mark is enough. In AttachShadow it lets an element past the list of names, whatever its
// local name is.
bool IsCustomElement(const Element* element) {
  return element->HasFlag(kNodeCustomElementStateMask) || element->HasFlag(0x1000000);
}

}  // namespace

// Shadow roots. -----------------------------------------------------------------------------------

ElementShadow* Element::EnsureShadow() {
  // The record is made on first demand and then kept, so repeated calls return the same one. It
  // starts without roots, which is why having a record does not mean having a root.
  auto* extra = static_cast<ElementExtraData*>(EnsureExtraData());
  if (extra->shadow() == nullptr) {
    ElementShadow* shadow = MakeGarbageCollected<ElementShadow>();
    extra->set_shadow(shadow);
    HeapWriteBarrier(extra, shadow);
  }
  return extra->shadow();
}

ShadowRoot* Element::EnsureBuiltInShadowRoot() {
  // Whatever root came first is returned, even one that is not built-in; the notification below
  // runs only when a root is really added.
  if (ShadowRoot* root = FirstShadowRoot()) return root;
  ShadowRoot* root = EnsureShadow()->AddShadowRoot(this, kShadowRootBuiltIn);
  DidAddBuiltInShadowRoot(root);
  return root;
}

ShadowRoot* Element::AttachShadow(const RefString& mode, bool has_delegates_focus,
                                  bool delegates_focus, BindingErrorState* errors,
                                  bool main_world) {
  Document* document = this->document();
  // Counted before the checks, so refused calls are included.
  if (main_world) OriginFeatureBits::Count(document, kOriginFeatureAttachShadow);
  if (!IsCustomElement(this) && !MayHostShadowRoot(this)) {
    errors->ThrowDomException(kNotSupportedErrorCode,
                              "This element does not support attachShadow.");
    return nullptr;
  }
  // Any existing root refuses an open or closed one. A null mode skips this check, because legacy
  // roots may be stacked.
  if (!mode.IsNull() && FirstShadowRoot() != nullptr) {
    errors->ThrowDomException(kInvalidStateErrorCode,
                              "Shadow root cannot be created on a host which already hosts a "
                              "shadow tree.");
    return nullptr;
  }
  // The order goes to 2 from any other value and stays there. Only the step from 1 restyles the
  // document and counts a mixed cascade; a document at 0 has no legacy roots to restyle.
  if (document != nullptr && document->shadow_cascade_order() != 2) {
    if (document->shadow_cascade_order() == 1) {
      // The whole document restyles once: its legacy roots now cascade with standard ones.
      document->SetFlag(kNodeChildNeedsStyleRecalc);
      document->ClearFlag(kNodeStyleChangeMask);
      document->SetFlag(kNodeSubtreeStyleChange);
      document->CountFeatureUse(kMixedShadowCascadeFeature);
    }
    document->set_shadow_cascade_order(2);
  }
  int32_t kind = kShadowRootLegacy;
  if (!mode.IsNull()) {
    // Any mode other than "open" gives a closed root.
    kind = mode.EqualsCString("open") ? kShadowRootOpen : kShadowRootClosed;
    if (document != nullptr) {
      document->CountFeatureUse(kind == kShadowRootOpen ? kAttachShadowOpenFeature
                                                        : kAttachShadowClosedFeature);
    }
  }
  ShadowRoot* root = CreateShadowRootOfKind(kind, errors);
  // has_delegates_focus says that the caller gave a setting, delegates_focus what it was. Giving
  // false is therefore counted as well.
  if (root != nullptr && has_delegates_focus) {
    root->set_delegates_focus(delegates_focus);
    if (document != nullptr) document->CountFeatureUse(kShadowRootDelegatesFocusFeature);
  }
  return root;
}

ShadowRoot* Element::CreateLegacyShadowRoot(BindingErrorState* errors, bool main_world) {
  Document* document = this->document();
  if (main_world) OriginFeatureBits::Count(document, kOriginFeatureLegacyShadowRoot);
  // Only the end of the chain matters: another legacy root may follow legacy ones, but not a root
  // of another kind.
  ShadowRoot* reached = LegacyWalk(this);
  if (reached != nullptr && reached->kind() != kShadowRootLegacy) {
    errors->ThrowDomException(kInvalidStateErrorCode,
                              reached->kind() == kShadowRootBuiltIn
                                  ? "Shadow root cannot be created on a host which already hosts "
                                    "a built-in shadow tree."
                                  : "Shadow root cannot be created on a host which already hosts "
                                    "an open or closed shadow tree.");
    return nullptr;
  }
  // The built-in root may not have been made yet, so the chain looks empty. Without this check
  // CreateShadowRootOfKind would make it and go on to the legacy root.
  if (reached == nullptr && AlwaysHasBuiltInShadowRoot()) {
    errors->ThrowDomException(kInvalidStateErrorCode,
                              "Shadow root cannot be created on a host which already hosts a "
                              "built-in shadow tree.");
    return nullptr;
  }
  // From 0 the order becomes 1. At 1 there is nothing left to record. At 2 it stays, and each
  // further legacy root counts as a mixed cascade.
  if (document != nullptr && document->shadow_cascade_order() != 1) {
    document->set_may_contain_legacy_roots();
    if (document->shadow_cascade_order() == 2) {
      document->CountFeatureUse(kMixedShadowCascadeFeature);
    } else {
      document->set_shadow_cascade_order(1);
    }
  }
  return CreateShadowRootOfKind(kShadowRootLegacy, errors);
}

ShadowRoot* Element::CreateShadowRootOfKind(int32_t kind, BindingErrorState* errors) {
  // Made first so that the built-in root takes the oldest place. It stays even when the author
  // root is refused just below.
  if (AlwaysHasBuiltInShadowRoot()) EnsureBuiltInShadowRoot();
  if (!AllowsAuthorShadowRoots()) {
    errors->ThrowDomException(kHierarchyRequestErrorCode,
                              "Author-created shadow roots are disabled for this element.");
    return nullptr;
  }
  // Both public ways of adding an author root end here, after their own checks; AddShadowRoot
  // itself refuses nothing.
  return EnsureShadow()->AddShadowRoot(this, kind);
}

}  // namespace engine
