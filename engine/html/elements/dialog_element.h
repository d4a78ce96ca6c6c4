// DialogElement: the HTML dialog element. Shown modally it joins its document's top layer, which
// puts it above everything else and makes the rest of the document inert for interaction; closed
// it leaves the layer, keeps a return value and queues a close event for the next animation
// frame. The open attribute is the open state.
//
//   auto* dialog = engine::DialogElement::Create(*document);
//   body->AppendChild(dialog, &errors);
//   dialog->ShowModal(&errors);        // top layer, open, the focus inside
//   dialog->Close(engine::InternedString("ok").string());   // "close" at the next frame
//
// A dialog in the top layer is what the inertness test of the node tree takes as modal
// (node_inertness.h) and what :modal matches; InstallDialogElementClass installs that test. Its
// box paints and is hit above every other box of the page, and the default style sheet's rules
// for modal dialogs centre it in the viewport. Removing the open attribute of a modal dialog
// (a script's removeAttribute) takes it out of the top layer too, with no close event.
// Main thread only.

#ifndef ENGINE_HTML_ELEMENTS_DIALOG_ELEMENT_H_
#define ENGINE_HTML_ELEMENTS_DIALOG_ELEMENT_H_

#include <stdint.h>

#include "engine/dom/nodes/element.h"

namespace engine {

class BindingErrorState;

// Counted when a dialog element is made (for a document with a frame).
inline constexpr uint16_t kDialogElementFeature = 481;
// Centring modes.
inline constexpr int32_t kDialogNotCentered = 0;
inline constexpr int32_t kDialogCentered = 1;
inline constexpr int32_t kDialogNeedsCentering = 2;

class DialogElement final : public HtmlElement {
 public:
  static const WrapperTypeRecord kWrapperTypeRecord;
  const WrapperTypeRecord* GetWrapperTypeRecord() const override { return &kWrapperTypeRecord; }
  static DialogElement* Create(Document& document);
  explicit DialogElement(Document* document);

  // Opens the dialog without the top layer: the open attribute, then the focusing steps; an
  // open dialog stays as it is.
  void Show();
  // Opens the dialog modally. An open dialog, or one outside any document, reports
  // InvalidStateError (9) and nothing changes.
  void ShowModal(BindingErrorState* errors);
  // Closes an open dialog (nothing for a closed one): the open attribute goes, the dialog leaves
  // the top layer, a non-null `return_value` replaces the stored one, and a close event is queued.
  void Close(const RefString& return_value);
  const RefString& return_value() const { return return_value_; }
  void set_return_value(const RefString& value) { return_value_ = value; }
  int32_t centering_mode() const { return centering_mode_; }
  // Layout tells the dialog it has been centred (or not) while it needed centring.
  void set_centering_mode(int32_t mode) { centering_mode_ = mode; }
  // The top layout centred the dialog at (in 1/64 pixels), kept while it stays centred.
  int32_t centred_top() const { return centred_top_; }
  void set_centred_top(int32_t top) { centred_top_ = top; }
  bool IsOpen() const;

  // A cancel event closes the dialog; other events go the HTML element's way.
  void DefaultEventHandler(Event* event) override;
  void RemovedFrom(ParentNode* insertion_point) override;
  // The open attribute gone, the dialog leaves the top layer.
  void OnAttributeChanged(const AttributeChange& change) override;
  // The open attribute counts as presentational, so that a change of it always restyles.
  bool IsPresentationAttribute(const QualifiedName* name) const override;

 private:
  void RunFocusingSteps();
  // Takes the dialog out of its document's top layer when it is there; when it was the topmost
  // entry, the inert subtrees changed.
  void LeaveTopLayer();
  void InertSubtreesChanged();
  // Restyles what :modal rules reach once the dialog entered or left the top layer.
  void ModalStateChanged();
  void ScheduleCloseEvent();

  int32_t centering_mode_ = kDialogNotCentered;
  int32_t centred_top_ = 0;
  RefString return_value_;
};

// Whether `node` is an HTML dialog element.
bool IsDialogElement(const Node& node);

// Whether an element is a form control carrying an autofocus attribute that it honours (the form
// layer installs the test at start-up; without one no element is).
using AutofocusControlTest = bool (*)(const Element& element);
void SetDialogAutofocusControlTest(AutofocusControlTest test);

// Installs the modal-element test of the node tree: a dialog in the top layer is modal.
void InstallDialogElementClass();

}  // namespace engine

#endif  // ENGINE_HTML_ELEMENTS_DIALOG_ELEMENT_H_
