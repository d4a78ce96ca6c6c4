/*
 * Creates pseudo-elements, gives them layout boxes and generated content, and keeps them in
 * per-kind slots on the element they belong to. A pseudo-element points up to its parent through
 * the parent field, while the parent reaches it through PseudoElementSlots in its extra data.
 * Layout takes a style, decides through PseudoStyleGeneratesBox whether a box is made, and adds
 * the content items once the attachment is being finished. Replacing or clearing a slot disposes
 * the previous occupant, which drops its layout, scope and parent link.
 */
#include "engine/dom/nodes/pseudo_element.h"

#include "base/check/check.h"
#include "engine/dom/hooks/dom_layout_hooks.h"
#include "engine/dom/hooks/dom_probes.h"
#include "engine/dom/hooks/dom_services.h"
#include "engine/dom/hooks/dom_style_hooks.h"
#include "engine/dom/names/dom_names.h"
#include "engine/dom/names/node_flags.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/element_animation_record.h"
#include "engine/dom/nodes/node_allocation.h"
#include "engine/dom/nodes/node_extra_data.h"
#include "engine/dom/nodes/node_scope.h"
#include "engine/heap/heap_write_barrier.h"

namespace engine {
namespace {

// Counted when a before or after pseudo-element is made for an input element, which has no
// children to put generated content among.
inline constexpr uint16_t kFeatureGeneratedContentOnInput = 897;

// Compared with what the style hooks report as display, so both sides must use the same numbering.
inline constexpr int32_t kDisplayNone = 22;

// The element a node parent field stands for: a scope root's host; null for a non-element.
Element* ElementOfParentField(Node* parent) {
  if (parent != nullptr && parent->IsShadowRoot()) parent = parent->ParentOrShadowHostNode();
  return parent != nullptr && parent->IsElementNode() ? static_cast<Element*>(parent) : nullptr;
}

}  // namespace

// The new node knows its parent, but the parent does not hold it yet; SetPseudoElement stores it
// in a slot.
PseudoElement* PseudoElement::Create(Element* parent, int32_t kind) {
  return MakeNode<PseudoElement>(parent, kind);
}

PseudoElement::PseudoElement(Element* parent, int32_t kind)
    : Element(PseudoElementTagName(kind), parent->document(), kElementConstructionFlags),
      kind_(kind) {
  // The parent link is set directly in the field and the scope is taken from the parent. Dispose
  // reverses both.
  MoveNodeToNodeScope(parent->scope(), this);
  set_parent_field(parent);
  SetFlag(kNodeHasOwnStyleHooks);
  Document* document = this->document();
  if ((kind == kPseudoKindBefore || kind == kPseudoKindAfter) &&
      parent->HasHtmlTagName(GetDomNames().input_tag) && document != nullptr &&
      document->frame() != nullptr) {
    document->CountFeatureUse(kFeatureGeneratedContentOnInput);
  }
}

Element* PseudoElement::parent_element_of_pseudo() const {
  return ElementOfParentField(ParentOrShadowHostNode());
}

// Gives null once Dispose has cleared the parent. A style obtained here must be released, as
// AttachLayoutNode does.
ComputedStyle* PseudoElement::StyleForLayout() {
  Element* parent = parent_element_of_pseudo();
  return parent != nullptr ? parent->StyleForPseudoElement(kind_) : nullptr;
}

// The order matters. The probe hears of the end while the node still has its parent and layout,
// and the parent is read before the field is cleared, because RemovedFrom needs it afterwards.
void PseudoElement::Dispose() {
  DomServices::Current().probes->PseudoElementDestroyed(this);
  DetachLayoutTree(LayoutAttachContext{});
  Element* former = parent_element_of_pseudo();
  if (Document* document = this->document()) MoveNodeToNodeScope(ScopeOf(document), this);
  set_parent_field(nullptr);
  if (former != nullptr) RemovedFrom(former);
}

bool PseudoElement::NeedsLayoutNode(const ComputedStyle* style) const {
  return PseudoStyleGeneratesBox(style);
}

void PseudoElement::AttachLayoutNode(const LayoutAttachContext& context, LayoutWalkList* below) {
  DomServices& services = DomServices::Current();
  auto* style = static_cast<ComputedStyle*>(const_cast<void*>(context.style));
  ComputedStyle* resolved = nullptr;
  // A style passed in the context belongs to the caller. Only one resolved here is remembered in
  // resolved, and that decides both the animation commit and the release below.
  if (style == nullptr) style = resolved = StyleForLayout();
  // An existing box is kept. The style may be null at this point, in which case NeedsLayoutNode
  // answers false.
  if (GetLayoutNode() == nullptr && NeedsLayoutNode(style)) {
    if (LayoutNode* layout_node = services.layout->CreateElementLayoutNode(*this, style)) {
      SetLayoutNode(layout_node);
    }
  }
  // The style just resolved is the box's: the animation update of its resolution is carried out.
  if (ElementAnimationRecord* record = AnimationData();
      record != nullptr && resolved != nullptr && GetLayoutNode() != nullptr) {
    record->CommitPendingAnimationUpdate(*this, resolved);
  }
  // The box holds the style it was made with; the content items read it from the box.
  if (resolved != nullptr) services.style->ReleaseStyle(resolved);
  ParentNode::AttachLayoutNode(context, below);
}

void PseudoElement::FinishLayoutAttachment(const LayoutAttachContext& context) {
  DomServices& services = DomServices::Current();
  ParentNode::FinishLayoutAttachment(context);
  if (LayoutNode* box = GetLayoutNode()) {
    // The kind and the items come from the style the box holds, as the one used during attachment
    // may already have been released.
    ComputedStyle* box_style = services.layout->StyleOfLayoutNode(box);
    int32_t box_kind = services.style->PseudoKindOfStyle(box_style);
    if (box_kind == kPseudoKindBefore || box_kind == kPseudoKindAfter) {
      // Items are appended in order: a style with two items tries item 0, then item 1. One that
      // yields no layout node is skipped without stopping the rest.
      uint32_t items = services.style->ContentItemCount(box_style);
      for (uint32_t i = 0; i < items; ++i) {
        LayoutNode* item = services.layout->CreateContentItemLayoutNode(*this, box_style, i);
        if (item == nullptr) continue;
        // A refused item has no parent in the layout tree, so it must be destroyed here.
        if (!services.layout->IsChildAllowed(box, item, box_style)) {
          services.layout->DestroyLayoutNode(item);
          continue;
        }
        services.layout->AddChild(box, item);
        // Quotes are registered after insertion, when the item already has its place under the
        // box.
        if (services.layout->IsQuoteLayoutNode(item)) services.layout->RegisterQuote(item);
      }
    }
  }
}

void PseudoElement::DidRecalcStyle(int32_t) {
  // Without a box there is no generated content to restyle.
  if (LayoutNode* box = GetLayoutNode()) {
    DomServices::Current().layout->PropagateGeneratedContentStyle(box);
  }
}

// The first call makes all five names, whichever kind is asked for. Later calls return the same
// pointers, and an unlisted kind gets the general "<pseudo>" name.
QualifiedName* PseudoElementTagName(int32_t kind) {
  // Thread-safe static initialisation makes each name once.
  static QualifiedName* const first_letter = [] {
    static QualifiedName* slot = nullptr;
    return QualifiedName::CreateStaticLocal(&slot, "<pseudo:first-letter>");
  }();
  static QualifiedName* const before = [] {
    static QualifiedName* slot = nullptr;
    return QualifiedName::CreateStaticLocal(&slot, "<pseudo:before>");
  }();
  static QualifiedName* const after = [] {
    static QualifiedName* slot = nullptr;
    return QualifiedName::CreateStaticLocal(&slot, "<pseudo:after>");
  }();
  static QualifiedName* const backdrop = [] {
    static QualifiedName* slot = nullptr;
    return QualifiedName::CreateStaticLocal(&slot, "<pseudo:backdrop>");
  }();
  static QualifiedName* const other = [] {
    static QualifiedName* slot = nullptr;
    return QualifiedName::CreateStaticLocal(&slot, "<pseudo>");
  }();
  switch (kind) {
    case kPseudoKindFirstLetter:
      return first_letter;
    case kPseudoKindBefore:
      return before;
    case kPseudoKindAfter:
      return after;
    case kPseudoKindBackdrop:
      return backdrop;
    default:
      return other;
  }
}

// Kinds other than before and after yield an empty string. The two shared strings are allocated
// once and not freed, so no destructor runs for them at exit.
RefString PseudoElementNameForEvents(int32_t kind) {
  static const RefString* const before = [] {
    auto* text = new RefString();
    MakeRefString(text, "::before");
    return text;
  }();
  static const RefString* const after = [] {
    auto* text = new RefString();
    MakeRefString(text, "::after");
    return text;
  }();
  if (kind == kPseudoKindBefore) return *before;
  if (kind == kPseudoKindAfter) return *after;
  RefString empty;
  MakeRefString(&empty, "");
  return empty;
}

// Finds the ordinary node that stands in for a pseudo-element. A backdrop answers with its parent
// and needs no box; other kinds must have one, which the check enforces.
Node* ResolvePseudoElementToNode(PseudoElement* pseudo) {
  if (pseudo->PseudoElementKind() == kPseudoKindBackdrop) return pseudo->parent_element_of_pseudo();
  LayoutNode* box = pseudo->GetLayoutNode();
  KILN_CHECK(box != nullptr, "a pseudo-element resolved to a node has a layout node");
  DomLayoutHooks& layout = *DomServices::Current().layout;
  LayoutNode* ancestor = layout.ParentOfLayoutNode(box);
  while (ancestor != nullptr) {
    Node* node = layout.NodeOfLayoutNode(ancestor);
    // Anonymous boxes and boxes of other pseudo-elements are passed over. For a first-letter box
    // inside a before box of a paragraph, the climb skips the before box and stops at the
    // paragraph's.
    if (!layout.IsAnonymousLayoutNode(ancestor) &&
        (node == nullptr || node->PseudoElementKind() == 0)) {
      break;
    }
    ancestor = layout.ParentOfLayoutNode(ancestor);
  }
  // The result is null if the climb runs out of ancestors or stops at a box that has no node.
  return ancestor != nullptr ? layout.NodeOfLayoutNode(ancestor) : nullptr;
}

// First-letter and backdrop boxes need no content of their own. Other kinds need at least one
// content item, so a before style with zero items makes no box even if its display is not none.
bool PseudoStyleGeneratesBox(const ComputedStyle* style) {
  if (style == nullptr) return false;
  DomStyleHooks& hooks = *DomServices::Current().style;
  if (hooks.DisplayOf(style) == kDisplayNone) return false;
  int32_t kind = hooks.PseudoKindOfStyle(style);
  if (kind == kPseudoKindFirstLetter || kind == kPseudoKindBackdrop) return true;
  return hooks.ContentItemCount(style) != 0;
}

void PseudoElementSlots::Trace(GcTracer* tracer) const {
  // Reports the slots to the collector; empty ones are passed as null.
  for (PseudoElement* slot : slots_) tracer->TraceMember(slot);
}

// This fixes which slot belongs to which kind. An unlisted kind gives null, which Get and Set
// check before using the result.
PseudoElement** PseudoElementSlots::SlotOf(int32_t kind) {
  switch (kind) {
    case kPseudoKindBefore:
      return &slots_[0];
    case kPseudoKindAfter:
      return &slots_[1];
    case kPseudoKindFirstLetter:
      return &slots_[2];
    case kPseudoKindBackdrop:
      return &slots_[3];
    default:
      return nullptr;
  }
}

PseudoElement* PseudoElementSlots::Get(int32_t kind) const {
  PseudoElement** slot = const_cast<PseudoElementSlots*>(this)->SlotOf(kind);
  return slot != nullptr ? *slot : nullptr;
}

// Passing null empties the slot. With an unlisted kind the call does nothing, so the element is
// neither stored nor disposed.
void PseudoElementSlots::Set(int32_t kind, PseudoElement* element) {
  PseudoElement** slot = SlotOf(kind);
  if (slot == nullptr) return;
  PseudoElement* previous = *slot;
  *slot = element;
  HeapWriteBarrier(this, element);
  // The new value is already in place when the old one is disposed, so a lookup made during
  // disposal does not find the outgoing element. Storing the same element again must not dispose
  // it.
  if (previous != nullptr && previous != element) previous->Dispose();
}

// Each slot is emptied before its occupant is disposed, as in Set. First-letter goes last, which
// differs from the slot order.
void PseudoElementSlots::DisposeAll() {
  for (int32_t kind : {kPseudoKindBefore, kPseudoKindAfter, kPseudoKindBackdrop, kPseudoKindFirstLetter}) {
    PseudoElement** slot = SlotOf(kind);
    PseudoElement* pseudo = *slot;
    *slot = nullptr;
    if (pseudo != nullptr) pseudo->Dispose();
  }
}

bool PseudoElementSlots::IsEmpty() const {
  for (PseudoElement* slot : slots_) {
    if (slot != nullptr) return false;
  }
  return true;
}

// The pseudo-elements an element holds. -----------------------------------------------------------

PseudoElement* Element::GetPseudoElement(int32_t kind) const {
  ElementExtraData* extra = ElementExtra();
  PseudoElementSlots* slots = extra != nullptr ? extra->pseudo_elements() : nullptr;
  return slots != nullptr ? slots->Get(kind) : nullptr;
}

Element* Element::PseudoElementNodeOf(int32_t kind) const { return GetPseudoElement(kind); }

void Element::SetPseudoElement(int32_t kind, PseudoElement* pseudo) {
  ElementExtraData* extra = ElementExtra();
  // Clearing a slot that was never set up returns early, so no extra data is allocated just to
  // store null.
  if (pseudo == nullptr && (extra == nullptr || extra->pseudo_elements() == nullptr)) return;
  static_cast<ElementExtraData*>(EnsureExtraData())->EnsurePseudoElements()->Set(kind, pseudo);
}

// The slot storage itself stays with the element and can be filled again.
void Element::DisposePseudoElements() {
  ElementExtraData* extra = ElementExtra();
  if (extra != nullptr && extra->pseudo_elements() != nullptr) {
    extra->pseudo_elements()->DisposeAll();
  }
}

}  // namespace engine
