// PseudoElement: an element object standing for a generated part of its parent element (first
// letter, before, after, backdrop), so that style, layout and events treat it like an element.
// Its parent field holds the parent element, but it is never in its parent's child list; it
// lives in the parent's scope until disposed, then in the document's with no parent.
//
//   engine::PseudoElement* before = engine::PseudoElement::Create(div, engine::kPseudoKindBefore);
//   before->AttachLayoutTree({});          // a box when its style wants one, with its content
//   ...
//   before->Dispose();                      // detached, moved out, told it was removed
//
// Elements keep theirs in PseudoElementSlots (made on first use, in the element's extra data):
// before, after, first letter and backdrop. The style walk and the layout attachment create and
// dispose them (element_pseudo_elements.cc). Main thread only.

#ifndef ENGINE_DOM_NODES_PSEUDO_ELEMENT_H_
#define ENGINE_DOM_NODES_PSEUDO_ELEMENT_H_

#include <stdint.h>

#include "engine/dom/nodes/element.h"

namespace engine {

// Pseudo kinds, the style engine's numbering.
inline constexpr int32_t kPseudoKindFirstLetter = 2;
inline constexpr int32_t kPseudoKindBefore = 3;
inline constexpr int32_t kPseudoKindAfter = 4;
inline constexpr int32_t kPseudoKindBackdrop = 5;
// A pseudo style computed again from the element's own rules.
inline constexpr int32_t kPseudoKindOwnRules = 7;

class PseudoElement final : public Element {
 public:
  static constexpr const char* kNodeClassName = "PseudoElement";
  // A pseudo-element of `kind` for `parent` (an element of a document).
  static PseudoElement* Create(Element* parent, int32_t kind);
  PseudoElement(Element* parent, int32_t kind);

  int32_t PseudoElementKind() const override { return kind_; }
  // The parent element (null once disposed).
  Element* parent_element_of_pseudo() const;

  // The parent's uncached style for this kind (a new reference, or null).
  ComputedStyle* StyleForLayout();
  ComputedStyle* CustomStyleForLayout() override { return StyleForLayout(); }
  // Tells the probes, detaches the layout, moves to the document's scope without a parent and
  // runs the removal hook with the former parent.
  void Dispose();
  // A layout node when the style wants one; for before and after, one layout node per content
  // item that the box accepts (refused ones are destroyed; quotes are registered).
  void AttachLayoutNode(const LayoutAttachContext& context, LayoutWalkList* below) override;
  void FinishLayoutAttachment(const LayoutAttachContext& context) override;
  bool NeedsLayoutNode(const ComputedStyle* style) const;
  // The generated content below the box takes the box's style.
  void DidRecalcStyle(int32_t change) override;
  // For a first letter: the text layout node it was taken from when last attached.
  LayoutNode* text_source() const { return text_source_; }
  void set_text_source(LayoutNode* source) { text_source_ = source; }

 private:
  int32_t kind_;
  LayoutNode* text_source_ = nullptr;
};

// The tag name of a pseudo kind: a static name with neither prefix nor namespace.
QualifiedName* PseudoElementTagName(int32_t kind);
// "::before" and "::after" for kinds 3 and 4, the empty string for the others.
RefString PseudoElementNameForEvents(int32_t kind);
// The node a pseudo-element stands for in hit testing, editing and ranges: a backdrop's parent;
// otherwise the node of the nearest layout ancestor that is neither anonymous nor a
// pseudo-element's. `pseudo` must have a layout node (a fatal trap otherwise).
Node* ResolvePseudoElementToNode(PseudoElement* pseudo);
// Whether a pseudo style asks for a box: not for none or display none; always for first letter
// and backdrop; otherwise when it has generated content.
bool PseudoStyleGeneratesBox(const ComputedStyle* style);

// The four pseudo-elements an element may keep, in order: before, after, first letter, backdrop.
class PseudoElementSlots {
 public:
  void Trace(GcTracer* tracer) const;
  // Null for a kind without a slot.
  PseudoElement* Get(int32_t kind) const;
  // Disposes the kind's previous pseudo-element and keeps `element` (other kinds: ignored).
  void Set(int32_t kind, PseudoElement* element);
  // Disposes before, after, backdrop and first letter, in that order, clearing each slot.
  void DisposeAll();
  bool IsEmpty() const;

 private:
  PseudoElement** SlotOf(int32_t kind);
  PseudoElement* slots_[4] = {};
};

// What a pseudo style is asked for with.
struct PseudoStyleRequest {
  int32_t kind = 0;
  uint32_t flags = 0;
};

}  // namespace engine

#endif  // ENGINE_DOM_NODES_PSEUDO_ELEMENT_H_
