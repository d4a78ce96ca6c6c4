// GeneratedImageBox: the box of an image item of generated content (content: url(...), a
// gradient, a cross-fade or a painted image): an atomic inline box at the image's own size,
// zoomed, that draws the image in its content box. Until a fetched image has arrived it takes no
// room; its arrival gives the box its size, marks it for layout and asks the document for a
// frame. A gradient or a painted image has no size of its own: its box takes the default object
// size, 300 x 150 pixels, zoomed, and draws the image made for its content box. A cross-fade
// takes the size between its images' sizes at its amount, zoomed, and shows their blend; until
// both images are there it takes no room.
//
//   LayoutNode* box = GeneratedImageBox::Create(element, pseudo_style, index, *fetched_image);
//   LayoutNode* box = GeneratedImageBox::CreateForGenerated(element, pseudo_style, index, value);
//
// The box watches a fetched image's content (or a cross-fade's two) while both exist, and keeps
// a generated image's value alive. Main thread only.

#ifndef ENGINE_LAYOUT_GENERATED_IMAGE_BOX_H_
#define ENGINE_LAYOUT_GENERATED_IMAGE_BOX_H_

#include <stdint.h>

#include "base/memory/ref_counted_object.h"
#include "engine/css/values/style_image.h"
#include "engine/heap/gc_root_handle.h"
#include "engine/layout/gradient_pixels.h"
#include "engine/layout/layout_block_flow.h"
#include "gfx2d/image.h"

namespace engine {

class Element;

class GeneratedImageBox final : public BlockFlowBox, private StyleImageObserver {
 public:
  // The box of item `index` of `element`'s generated content, in a style of its own inheriting
  // from `style` (the pseudo-element's).
  static GeneratedImageBox* Create(Element& element, ComputedStyle* style, uint32_t index,
                                   const StyleImage& image);
  // The box of a generated image item; `value` must be a gradient value (IsGradientValue), a
  // cross-fade or a painted image (IsGeneratedContentImage).
  static GeneratedImageBox* CreateForGenerated(Element& element, ComputedStyle* style,
                                               uint32_t index, const StyleValue& value);
  // Whether `value` is an image value a generated box draws without fetching it itself.
  static bool IsGeneratedContentImage(const StyleValue& value);
  ~GeneratedImageBox() override;
  // `node` as a generated image box, or null.
  static GeneratedImageBox* From(LayoutNode* node) {
    return dynamic_cast<GeneratedImageBox*>(node);
  }

  const char* Name() const override { return "GeneratedImageBox"; }
  // A fetched image as decoded; a gradient, a cross-fade or a painted image drawn at the content
  // box's laid-out size (made again when that size changes; null for an empty box).
  const gfx2d::Image* replaced_image() const override;
  uint32_t content_item() const { return content_item_; }
  const StyleImageContent* content() const { return content_.Get(); }
  const StyleValue* generated() const { return generated_.Get(); }
  // Takes a style inheriting from `parent_style` (the pseudo-element's).
  void UpdateStyle(ComputedStyle* parent_style);
  // Sized as replaced content: the image's own size in zoomed pixels, nothing while there is
  // no image.
  bool ShouldSizeAsReplaced() const override { return true; }
  runtime_base::SubpixelPair IntrinsicSize() const override;

 private:
  GeneratedImageBox(Element& element, uint32_t index, StyleImageContent* content);
  GeneratedImageBox(Element& element, uint32_t index, const StyleValue& generated);
  void StyleImageChanged() override;
  bool StyleImageWillRender() override { return true; }

  uint32_t content_item_;
  GcWeakRootHandle<StyleImageContent> content_;
  base::RefPtr<gfx2d::Image> image_;
  GcRootHandle<StyleValue> generated_;
  mutable GradientPixels gradient_pixels_;
  // A cross-fade's or a painted image's pixels, and the size they were made at.
  mutable base::RefPtr<gfx2d::Image> generated_pixels_;
  mutable gfx2d::ISize generated_size_;
};

}  // namespace engine

#endif  // ENGINE_LAYOUT_GENERATED_IMAGE_BOX_H_
