// FrameSetElement: the frameset element of a running page's documents. It keeps the row and
// column sizes of its rows and cols attributes and the border settings its box lays its frames
// out with: border (6 pixels unless the border attribute says otherwise, never negative),
// whether frames have borders (frameborder), the border colour and whether the user may resize
// frames. A frameset inside another takes the settings it does not set itself from the outer one
// each time it is attached. Its children's windows are its named properties.
//
//   <frameset rows="50,*" frameborder=no border=2> <frame name=top> <frame name=rest> </frameset>
//   frameset.NamedWindow("top");   // the window of the first frame
//
// Main thread of the page process.

#ifndef ENGINE_FRAME_PAGE_FRAME_SET_ELEMENT_H_
#define ENGINE_FRAME_PAGE_FRAME_SET_ELEMENT_H_

#include <stdint.h>

#include <vector>

#include "engine/dom/nodes/element.h"
#include "engine/html/html_dimension.h"

namespace engine {

class WindowObject;

class FrameSetElement final : public HtmlElement {
 public:
  static const WrapperTypeRecord kWrapperTypeRecord;
  const WrapperTypeRecord* GetWrapperTypeRecord() const override { return &kWrapperTypeRecord; }

  static FrameSetElement* Create(Document& document);
  FrameSetElement(QualifiedName* tag, Document* document);

  void ParseAttributeValue(const AttributeChange& change) override;
  bool IsPresentationAttribute(const QualifiedName* name) const override;
  void ApplyPresentationAttributeStyle(const QualifiedName* name, const RefString& value,
                                       MutablePropertySet* style) override;
  // Takes the border settings it does not set itself from the nearest enclosing frameset, then
  // attaches its box.
  void AttachLayoutNode(const LayoutAttachContext& context, LayoutWalkList* below) override;

  // Before its style is worked out again: a pending style change (rows or cols changed) lays
  // the frames out again and repaints the frameset's box.
  void WillRecalcStyle(int32_t change) override;

  // The nearest frameset above `element` within its tree, or null.
  static FrameSetElement* FirstAncestorFrameSet(const Element& element);
  // The window of the child frame element named `name` whose content frame is in this process
  // and shows a document; null otherwise.
  WindowObject* NamedWindow(const RefString& name) const;

  const std::vector<HtmlDimension>& row_lengths() const { return row_lengths_; }
  const std::vector<HtmlDimension>& column_lengths() const { return column_lengths_; }
  // The border width in pixels, and the one the frames are laid out with (0 without frame
  // borders).
  int32_t border() const { return border_; }
  int32_t LaidOutBorder() const { return frame_border_ ? border_ : 0; }
  bool border_set() const { return border_set_; }
  bool border_color_set() const { return border_color_set_; }
  bool frame_border() const { return frame_border_; }
  bool frame_border_set() const { return frame_border_set_; }
  bool no_resize() const { return no_resize_; }

 private:
  std::vector<HtmlDimension> row_lengths_;
  std::vector<HtmlDimension> column_lengths_;
  int32_t border_ = 6;
  bool border_set_ = false;
  bool border_color_set_ = false;
  bool frame_border_ = true;
  bool frame_border_set_ = false;
  bool no_resize_ = false;
};

// The parser's factory of frameset elements (runtime_base::HtmlElementFactoryFunction).
void* MakeFrameSetElement(void* tag_name, void* document, int32_t flags);

}  // namespace engine

#endif  // ENGINE_FRAME_PAGE_FRAME_SET_ELEMENT_H_
