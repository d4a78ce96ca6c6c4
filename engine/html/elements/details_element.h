// The disclosure elements: details, whose open attribute says whether its contents show, and
// summary, whose click opens or closes the details it heads. A change of the open attribute
// queues one toggle event on the details (several changes before it runs give one event). A
// closed details shows only its first summary: the layout leaves its other children without boxes.
//
//   DetailsElement* details = ...;
//   details->SetOpen(true);  // a toggle event follows in a later task
//
// Main thread only; the elements live in the node arena.

#ifndef ENGINE_HTML_ELEMENTS_DETAILS_ELEMENT_H_
#define ENGINE_HTML_ELEMENTS_DETAILS_ELEMENT_H_

#include <memory>

#include "engine/dom/nodes/element.h"
#include "engine/heap/gc_root_handle.h"

namespace engine {

class DetailsElement final : public HtmlElement {
 public:
  // HTMLDetailsElement (details_element_bindings.cc).
  static const WrapperTypeRecord kWrapperTypeRecord;
  const WrapperTypeRecord* GetWrapperTypeRecord() const override { return &kWrapperTypeRecord; }
  // A details with its built-in shadow tree (the default label, then every child).
  static DetailsElement* Create(QualifiedName* tag, Document& document);
  DetailsElement(QualifiedName* tag, Document* document) : HtmlElement(tag, document) {}
  void Trace(GcTracer* tracer) const override;

  bool IsOpen() const;
  void SetOpen(bool open);
  // Whether a toggle event waits to be dispatched.
  bool toggle_event_pending() const { return !pending_toggle_.expired(); }
  // The first summary child: the one whose click opens and closes the details (null if none).
  Element* FirstSummary() const;
  // Whether `child` (a child of this details) is left without a box: while closed, everything
  // but the first summary is (generated content of the details itself still shows).
  bool HidesChild(const Node& child) const;

  void OnAttributeChanged(const AttributeChange& change) override;
  void ChildrenChanged(const ChildrenChangeRecord& change) override;
  Element* CreateBareClone() override;
  void DidAddBuiltInShadowRoot(ShadowRoot* root) override;

  // The label a details without a summary child shows in its shadow tree ("Details" after the
  // disclosure triangle; a click on it opens and closes the details); without a box while a
  // summary child heads the details. Null until the shadow tree is built.
  Element* default_label() const { return default_label_; }

 private:
  void ScheduleToggleEvent();
  // Shows the default label only while no summary child heads the details.
  void UpdateDefaultLabel();

  Element* default_label_ = nullptr;
  std::weak_ptr<GcRootHandle<DetailsElement>> pending_toggle_;
};

class SummaryElement final : public HtmlElement {
 public:
  SummaryElement(QualifiedName* tag, Document* document) : HtmlElement(tag, document) {}

  // The details this summary heads: its parent, when it is the parent's first summary child.
  DetailsElement* HeadedDetails() const;
  // The heading summary can take the focus, as a control would.
  bool SupportsFocus() const override;
  // A click on the heading summary (not one on a link or control inside it) opens or closes its
  // details. Enter or space on the focused heading summary clicks it, as on a button.
  void DefaultEventHandler(Event* event) override;

 private:
  // Whether `event` was a key that activates the summary (handled here).
  bool HandleActivationKey(Event* event);
};

// The details or summary element made for `tag`; else null.
HtmlElement* CreateDisclosureElement(QualifiedName* tag, Document& document);

}  // namespace engine

#endif  // ENGINE_HTML_ELEMENTS_DETAILS_ELEMENT_H_
