// BodyElement: the HTML body element. It maps its legacy attributes to its presentation style
// (background to background-image, bgcolor to background-color, text to color, marginwidth and
// leftmargin to the left and right margins, marginheight and topmargin to the top and bottom
// ones), keeps the document's link colours (link, vlink, alink; removing one restores its
// default), installs its window-event handler attributes (onload, onresize, ...) on the
// document's window and onselectionchange on the document, copies the margins of its frame's
// owner element onto itself when it is inserted, and can take the focus inside editable content.
//
//   auto* body = engine::BodyElement::Create(*document);
//   body->SetAttribute(bgcolor, text);      // the body's style gets the legacy colour
//   body->SetAttribute(vlink, text);        // document->visited_link_color() follows
//
// Main thread only.

#ifndef ENGINE_HTML_ELEMENTS_BODY_ELEMENT_H_
#define ENGINE_HTML_ELEMENTS_BODY_ELEMENT_H_

#include <stdint.h>

#include "engine/dom/nodes/element.h"

namespace engine {

class MutablePropertySet;

// The default link colours (opaque ARGB) a removed link, vlink or alink attribute restores.
inline constexpr uint32_t kDefaultLinkColor = 0xFF0000EE;
inline constexpr uint32_t kDefaultVisitedLinkColor = 0xFF551A8B;
inline constexpr uint32_t kDefaultActiveLinkColor = 0xFFFF0000;
// Counted (for a document with a frame) when the body's onselectionchange attribute is set.
inline constexpr uint16_t kBodySelectionChangeHandlerFeature = 1508;

class BodyElement final : public HtmlElement {
 public:
  static const WrapperTypeRecord kWrapperTypeRecord;
  const WrapperTypeRecord* GetWrapperTypeRecord() const override { return &kWrapperTypeRecord; }
  static BodyElement* Create(Document& document);
  explicit BodyElement(Document* document);

  bool IsPresentationAttribute(const QualifiedName* name) const override;
  void ApplyPresentationAttributeStyle(const QualifiedName* name, const RefString& value,
                                       MutablePropertySet* style) override;
  void OnAttributeChanged(const AttributeChange& change) override;
  int32_t InsertedInto(ParentNode* insertion_point) override;
  void DidNotifySubtreeInsertions() override;
  // True inside editable content, else as for any element.
  bool SupportsFocus() const override;

  // Writes the margins the document's frame owner asks for (those other than -1) into
  // marginwidth and marginheight; nothing without a frame owner.
  void CopyMarginsFromFrameOwner();
};

}  // namespace engine

#endif  // ENGINE_HTML_ELEMENTS_BODY_ELEMENT_H_
