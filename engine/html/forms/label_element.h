// LabelElement: the HTML label element. It hands what happens to it to its labelled control
// (LabeledControlOf: the element its `for` attribute names, else its first labelable
// descendant): a click becomes a simulated click of the control (unless it came from the control
// itself or from interactive content inside the label, or the label's text is being selected),
// focus and the access key go to the control, and the active and hover states follow the
// label's.
//
//   auto* label = engine::LabelElement::Create(*document);
//   label->Control();   // the labelled control, or null
//
// Main thread only; the element lives on the collected heap.

#ifndef ENGINE_HTML_FORMS_LABEL_ELEMENT_H_
#define ENGINE_HTML_FORMS_LABEL_ELEMENT_H_

#include "engine/dom/nodes/element.h"

namespace engine {

// Counted when a label labels an element that is no form control.
inline constexpr uint16_t kLabelForNonFormControlFeature = 1263;

class LabelElement final : public HtmlElement {
 public:
  // HTMLLabelElement (button_and_label_bindings.cc).
  static const WrapperTypeRecord kWrapperTypeRecord;
  const WrapperTypeRecord* GetWrapperTypeRecord() const override { return &kWrapperTypeRecord; }

  static LabelElement* Create(Document& document);
  explicit LabelElement(Document* document);

  // The labelled control, or null.
  HtmlElement* Control() const;
  void SetActive(bool active) override;
  void SetHovered(bool hovered) override;
  void DefaultEventHandler(Event* event) override;
  bool WillRespondToMouseClickEvents() const override;
  // The label takes the focus when it can; otherwise its control does (selection restored).
  void Focus(const FocusRequest& request) override;
  // The control's access-key action, else a simulated click of the label.
  void AccessKeyAction(bool send_mouse_events) override;
  bool processing_click() const { return processing_click_; }

 private:
  bool processing_click_ = false;
};

}  // namespace engine

#endif  // ENGINE_HTML_FORMS_LABEL_ELEMENT_H_
