// TitleElement: the HTML title element, which keeps its document's title in step with its text.
// A connected title element outside shadow trees tells the document when it is inserted,
// removed, or its children change; the document shows the first such element's text.
//
//   auto* title = engine::TitleElement::Create(*document);
//   head->AppendChild(title, &errors);
//   title->SetText(text("Inbox"));      // the document's title changes once
//
// Main thread only.

#ifndef ENGINE_HTML_ELEMENTS_TITLE_ELEMENT_H_
#define ENGINE_HTML_ELEMENTS_TITLE_ELEMENT_H_

#include "engine/dom/nodes/element.h"

namespace engine {

class TitleElement final : public HtmlElement {
 public:
  static const WrapperTypeRecord kWrapperTypeRecord;
  const WrapperTypeRecord* GetWrapperTypeRecord() const override { return &kWrapperTypeRecord; }

  static TitleElement* Create(Document& document);
  explicit TitleElement(Document* document);

  int32_t InsertedInto(ParentNode* insertion_point) override;
  void RemovedFrom(ParentNode* insertion_point) override;
  void ChildrenChanged(const ChildrenChangeRecord& change) override;

  // The text of the element's text children, in order.
  RefString TitleText() const;
  // Replaces the children with one text node (none for the empty text) as one child-list change;
  // the document's title follows once, from the new text or, for the empty text, the removal.
  void SetText(const RefString& text);
  void ReplaceChildrenWithText(const RefString& text) override { SetText(text); }

  bool update_suppressed() const { return update_suppressed_; }

 private:
  bool update_suppressed_ = false;
};

// The element as a title element (null for any other node).
TitleElement* ToTitleElement(Node* node);

}  // namespace engine

#endif  // ENGINE_HTML_ELEMENTS_TITLE_ELEMENT_H_
