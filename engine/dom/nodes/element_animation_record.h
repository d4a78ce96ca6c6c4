// ElementAnimationRecord: the part of an element's animation record that the node tree sees. The
// animation engine keeps one record per animated element in the element's extra data (its
// ElementAnimationData derives from this class); the tree only asks whether the record holds
// anything that animates, and sets or clears the flag that says the element's next style
// recalculation is caused by its animations alone.
//
//   ElementAnimationRecord* record = element->EnsureAnimationData();   // made on first use
//   element->SetNeedsAnimationStyleRecalc();
//   record->CommitPendingAnimationUpdate(*element, style);           // after the style is stored
//
// The tree cannot make the record itself (its class lives above the tree): the animation engine
// installs the maker at start-up (SetElementAnimationRecordMaker). Collected; main thread.

#ifndef ENGINE_DOM_NODES_ELEMENT_ANIMATION_RECORD_H_
#define ENGINE_DOM_NODES_ELEMENT_ANIMATION_RECORD_H_

#include "engine/dom/hooks/computed_style_forward.h"
#include "engine/heap/gc_declared_member.h"

namespace engine {

class Element;

class ElementAnimationRecord {
 public:
  virtual ~ElementAnimationRecord() = default;

  // Whether the record holds samples, running style-driven animations or transitions, a pending
  // update or counted animations.
  virtual bool HasActiveAnimationData() const = 0;
  virtual void Trace(runtime_base::GcTracer* tracer) const = 0;

  // The style-driven animations of the element, around its style recalculation: the update of
  // the last resolution is dropped before a new one (ClearPendingAnimationUpdate), and carried out
  // once the element's new style is stored (CommitPendingAnimationUpdate, which then notes `style`
  // as the base style of an animation-only change and ends that change). Leaving the tree or its
  // box cancels them all (StopAllStyleAnimations).
  virtual void ClearPendingAnimationUpdate() = 0;
  virtual void CommitPendingAnimationUpdate(Element& element, const ComputedStyle* style) = 0;
  virtual void StopAllStyleAnimations() = 0;
  // A style was resolved for the element's box: kept as the base of an animation-only change,
  // and marked with what the element's animations animate.
  virtual void NoteNewBoxStyle(ComputedStyle* style) = 0;

  // Set while the element's style is recalculated only because its animations changed.
  bool animation_style_change() const { return animation_style_change_; }
  void set_animation_style_change(bool set) { animation_style_change_ = set; }

 private:
  bool animation_style_change_ = false;
};

KILN_DECLARE_DECLARED_MEMBER_TRACE(ElementAnimationRecord);

// Makes a new, empty record on the collected heap.
using ElementAnimationRecordMaker = ElementAnimationRecord* (*)();
void SetElementAnimationRecordMaker(ElementAnimationRecordMaker maker);
ElementAnimationRecordMaker CurrentElementAnimationRecordMaker();

}  // namespace engine

#endif  // ENGINE_DOM_NODES_ELEMENT_ANIMATION_RECORD_H_
