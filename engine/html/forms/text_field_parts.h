// The shadow parts of text controls: the container of a text field, its editing view port, the
// inner editor that holds the editable text, and the clear button of search fields; each is a div
// of the host's document carrying its part name as `id`. Also the rule for parts that their host
// may draw with a native appearance.
//
//   auto* editor = engine::TextFieldEditorElement::Create(*document);
//   shadow_root->AppendChild(editor, &errors);
//   engine::SearchClearButtonElement* clear = engine::SearchClearButtonElement::Create(*document);
//
// The host of a part is the shadow host of the part's tree scope. Main thread only.

#ifndef ENGINE_HTML_FORMS_TEXT_FIELD_PARTS_H_
#define ENGINE_HTML_FORMS_TEXT_FIELD_PARTS_H_

#include "engine/dom/nodes/element.h"

namespace engine {

class InputElement;

// The shadow host of the tree scope `part` is in (null when that scope is not a shadow tree).
Element* ShadowPartHost(const Node& part);

class TextFieldContainerElement final : public HtmlElement {
 public:
  static TextFieldContainerElement* Create(Document& document);
  explicit TextFieldContainerElement(Document* document);
};

// The editing view port: it styles itself (node flag 0x2000).
class TextFieldScrollerElement final : public HtmlElement {
 public:
  static TextFieldScrollerElement* Create(Document& document);
  explicit TextFieldScrollerElement(Document* document);
  // The ordinary style with the view port's fixed settings (ApplyViewPortStyle); one reference.
  ComputedStyle* CustomStyleForLayout() override;
};

// The view port's settings over an inherited style: flex-grow 1, a fixed zero minimum width,
// block display, read-only user modification, and a style never shared with another element.
void ApplyViewPortStyle(ComputedStyle* style);

// The inner editor: it styles itself (node flag 0x2000) and hands editing events to its host.
class TextFieldEditorElement final : public HtmlElement {
 public:
  static TextFieldEditorElement* Create(Document& document);
  explicit TextFieldEditorElement(Document* document);
  // In a text control, the ordinary style with the editor's settings (ApplyInnerEditorStyle),
  // editable while the control is enabled and writable; elsewhere the ordinary style. One
  // reference.
  ComputedStyle* CustomStyleForLayout() override;
  void DefaultEventHandler(Event* event) override;
};

// The inner editor's settings over its inherited style: block display, plain-text editing
// (`writable`) or none, text kept on one line with its overflow clipped, adjusted for editing,
// never shared.
void ApplyInnerEditorStyle(ComputedStyle* style, bool writable);
// The text area's editor: block display and plain-text editing (`writable`) or none, wrapping as
// the inherited style says, never shared.
void ApplyMultiLineInnerEditorStyle(ComputedStyle* style, bool writable);
// A style edited as plain text keeps its spaces: normal and pre-line become pre-wrap, nowrap
// becomes pre. Other styles are left as they are.
void AdjustStyleForEditing(ComputedStyle* style);

class SearchClearButtonElement final : public HtmlElement {
 public:
  static SearchClearButtonElement* Create(Document& document);
  explicit SearchClearButtonElement(Document* document);
  // A primary-button click on the button of an enabled, writable search field empties it.
  void DefaultEventHandler(Event* event) override;
  bool RespondsToClicks() const;
};

// Whether a part needs a layout box: only when its host has one whose style has no native
// appearance, and the part's own display is neither `contents` (20) nor `none` (22).
bool AppearanceDrivenPartNeedsLayout(const Element& part, const ComputedStyle* part_style);
// The same rule on what it reads.
bool PartNeedsLayout(bool host_has_box, bool host_has_appearance, int32_t part_display);

}  // namespace engine

#endif  // ENGINE_HTML_FORMS_TEXT_FIELD_PARTS_H_
