// EmbeddedObjectBox: the box of an object or embed element that shows a plug-in: a replaced box
// whose automatic size is the default object size (300 x 150 CSS pixels, zoomed), with no boxes
// for the element's children (its fallback content). After each layout whose content size differs
// from the last one told, the element hears the new size (EmbeddedContentElement).
//
//   auto* box = new engine::EmbeddedObjectBox(&element);   // element: an EmbeddedContentElement
//
// Main thread only.

#ifndef ENGINE_LAYOUT_EMBEDDED_OBJECT_BOX_H_
#define ENGINE_LAYOUT_EMBEDDED_OBJECT_BOX_H_

#include <stdint.h>

#include "engine/layout/layout_block_flow.h"

namespace engine {

class Element;
class EmbeddedContentElement;

class EmbeddedObjectBox final : public BlockFlowBox {
 public:
  EmbeddedObjectBox(Element* element, EmbeddedContentElement* embedded);

  const char* Name() const override { return "EmbeddedObjectBox"; }
  bool CanHaveChildren() const override { return false; }
  bool ShouldSizeAsReplaced() const override { return true; }
  runtime_base::SubpixelPair IntrinsicSize() const override;
  void Layout() override;

 private:
  EmbeddedContentElement* embedded_;
  int32_t told_width_ = -1;
  int32_t told_height_ = -1;
};

}  // namespace engine

#endif  // ENGINE_LAYOUT_EMBEDDED_OBJECT_BOX_H_
