// ImageLayoutBox: the box of an image element that shows its image: an atomic inline box (or a
// block, as its display asks) whose automatic width and height are the image's own size, zoomed
// and divided by the element's device pixel ratio (one given size scales the other by the
// image's aspect ratio), and which draws the decoded image into its content box. Until the image
// has arrived its automatic sizes are 0; the arrival gives the box its size, marks it for layout
// and asks the document for a frame.
//
//   auto* box = new ImageLayoutBox(*image_element);
//   box->SetElementStyle(style, runtime_base::kStyleDifferenceEverything);
//
// A canvas element's box is one too (ForCanvas), sized by the bitmap and showing its painting.
// So is a video element's (ForVideo): sized by the video's natural size once the player knows
// it, else by the poster's, else 300 x 150 (each with its aspect ratio), it shows the poster in
// poster mode and the current frame otherwise.
//
// The same box shows the image that replaces another element's content (content: url(...) or a
// gradient on the element itself, ContentReplacementImage): its children then have no boxes, and
// the image is the one the element's style names, followed as the style changes. A gradient,
// without a size of its own, sizes the box as the default object size (300 x 150, zoomed).
//
//   auto* box = ImageLayoutBox::ForContentReplacement(element);
//
// The box keeps the element's own style (what style comparisons and queries read) beside the
// sized copy it lays out with. It watches the element's image content while both exist. Main
// thread only.

#ifndef ENGINE_LAYOUT_IMAGE_LAYOUT_BOX_H_
#define ENGINE_LAYOUT_IMAGE_LAYOUT_BOX_H_

#include <stdint.h>

#include "base/memory/ref_counted_object.h"
#include "engine/css/values/style_image.h"
#include "engine/heap/gc_root_handle.h"
#include "engine/layout/gradient_pixels.h"
#include "engine/layout/layout_block_flow.h"
#include "gfx2d/image.h"

namespace engine {

class CanvasElement;
class Element;

// The IsOfKind number of a video's box.
inline constexpr int32_t kLayoutKindVideo = 46;
class ImageElement;
class VideoElement;

class ImageLayoutBox final : public BlockFlowBox, private StyleImageObserver {
 public:
  explicit ImageLayoutBox(ImageElement& element);
  // The box of `element` whose content its style's image replaces.
  static ImageLayoutBox* ForContentReplacement(Element& element);
  // The box of a canvas element: its bitmap's size and its painting.
  static ImageLayoutBox* ForCanvas(CanvasElement& canvas);
  // The box of a video element: its poster or current frame.
  static ImageLayoutBox* ForVideo(VideoElement& video);
  ~ImageLayoutBox() override;
  // `node` as an image box, or null.
  static ImageLayoutBox* From(LayoutNode* node) { return dynamic_cast<ImageLayoutBox*>(node); }

  const char* Name() const override { return "ImageLayoutBox"; }
  bool IsOfKind(int32_t kind) const override {
    return kind == kLayoutKindVideo && video_ != nullptr;
  }
  // The decoded image; for a gradient replacing the content, the gradient drawn at the content
  // box's laid-out size.
  const gfx2d::Image* replaced_image() const override;
  // What the image replaces takes no boxes (an image element has no children to show); a
  // video's built-in tree lays out over its picture (its displayed cues).
  bool CanHaveChildren() const override { return video_ != nullptr; }
  // Takes the element's style (one reference of its own) and lays out with a copy sized for the
  // image; `difference` is what changed in the element's style (kStyleDifferenceEverything when
  // unknown).
  void SetElementStyle(ComputedStyle* style, uint32_t difference);
  // The element's image loader started another load: the box follows its content.
  void ElementImageChanged();
  // The element's own style (null before the first).
  ComputedStyle* element_style() const { return element_style_; }
  // Sized as replaced content: the image's natural size in CSS pixels. With one of width and
  // height automatic, that one follows the other by the image's aspect ratio (an automatic
  // height follows the used width, after width percentages and min-width and max-width).
  bool ShouldSizeAsReplaced() const override { return true; }
  runtime_base::SubpixelPair IntrinsicSize() const override;

 private:
  void StyleImageChanged() override;
  bool StyleImageWillRender() override { return true; }
  explicit ImageLayoutBox(Element& element);
  void WatchContent(StyleImageContent* content);
  // The content the box shows for `style`: the image element's, or the replacing image's.
  StyleImageContent* ContentFor(const ComputedStyle& style) const;

  // Null for a box of content replacement.
  ImageElement* image_element_;
  // Set for the box of a canvas.
  CanvasElement* canvas_ = nullptr;
  // Set for the box of a video, with the frame it shows (taken at the first paint after each
  // update).
  VideoElement* video_ = nullptr;
  mutable base::RefPtr<gfx2d::Image> video_frame_;
  mutable bool video_frame_valid_ = false;
  ComputedStyle* element_style_ = nullptr;
  GcWeakRootHandle<StyleImageContent> content_;
  base::RefPtr<gfx2d::Image> image_;
  // The gradient replacing the content, kept alive while shown, and its pixels.
  GcRootHandle<StyleValue> gradient_;
  mutable GradientPixels gradient_pixels_;
};

}  // namespace engine

#endif  // ENGINE_LAYOUT_IMAGE_LAYOUT_BOX_H_
