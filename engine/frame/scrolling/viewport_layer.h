// ViewportLayer: one compositor layer of the page's scaled viewport (ScaledViewport): a named
// rectangle placed in its parent, with children, the content rectangle a scrollbar layer draws
// into and the few properties the viewport sets on it.
//
//   auto root = std::make_unique<engine::ViewportLayer>("viewport root");
//   auto clip = std::make_unique<engine::ViewportLayer>("viewport clip");
//   root->AddChild(clip.get());
//   clip->set_bounds({800, 600});
//
// FIXME: the page has no compositor yet, so these layers are records that nothing draws; the
// compositor's own layers replace them when it comes. The owner keeps every layer alive while it
// is in a tree; destroying a layer takes it out of its parent and lets its children go (they keep
// living, parentless). Main thread only.

#ifndef ENGINE_FRAME_SCROLLING_VIEWPORT_LAYER_H_
#define ENGINE_FRAME_SCROLLING_VIEWPORT_LAYER_H_

#include <stdint.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/dom/names/geometry_conversions.h"

namespace engine {

struct LayerSize {
  int32_t width = 0;
  int32_t height = 0;
  friend bool operator==(const LayerSize&, const LayerSize&) = default;
};

class ViewportLayer {
 public:
  explicit ViewportLayer(std::string debug_name) : debug_name_(std::move(debug_name)) {}
  ~ViewportLayer() {
    RemoveFromParent();
    RemoveAllChildren();
  }
  ViewportLayer(const ViewportLayer&) = delete;
  ViewportLayer& operator=(const ViewportLayer&) = delete;

  const std::string& debug_name() const { return debug_name_; }
  ViewportLayer* parent() const { return parent_; }
  const std::vector<ViewportLayer*>& children() const { return children_; }

  // Appends `child`, taking it from its old parent first.
  void AddChild(ViewportLayer* child) {
    child->RemoveFromParent();
    child->parent_ = this;
    children_.push_back(child);
  }
  void RemoveFromParent() {
    if (parent_ == nullptr) return;
    auto& siblings = parent_->children_;
    siblings.erase(std::find(siblings.begin(), siblings.end(), this));
    parent_ = nullptr;
  }
  void RemoveAllChildren() {
    while (!children_.empty()) children_.back()->RemoveFromParent();
  }

  LayerSize bounds() const { return bounds_; }
  void set_bounds(LayerSize bounds) { bounds_ = bounds; }
  IntPoint position() const { return position_; }
  void set_position(IntPoint position) { position_ = position; }
  // The part of the layer its drawing fills (a scrollbar layer's track), in layer coordinates.
  IntRect content_rect() const { return content_rect_; }
  void set_content_rect(IntRect rect) { content_rect_ = rect; }
  // Whether the user may scroll the layer's contents, along each axis.
  bool user_scrollable_horizontal() const { return user_scrollable_horizontal_; }
  bool user_scrollable_vertical() const { return user_scrollable_vertical_; }
  void SetUserScrollable(bool horizontal, bool vertical) {
    user_scrollable_horizontal_ = horizontal;
    user_scrollable_vertical_ = vertical;
  }
  // Whether the layer's contents scroll in the compositor, and whether its drawing is a mask of
  // the contents' edge (the clip of the viewport).
  bool scrollable() const { return scrollable_; }
  void set_scrollable(bool scrollable) { scrollable_ = scrollable; }
  bool masks_to_bounds() const { return masks_to_bounds_; }
  void set_masks_to_bounds(bool masks) { masks_to_bounds_ = masks; }
  // The layer that clips this one's scrolling (the viewport's size layer for its scroll layer).
  ViewportLayer* scroll_clip_layer() const { return scroll_clip_layer_; }
  void set_scroll_clip_layer(ViewportLayer* layer) { scroll_clip_layer_ = layer; }
  // The id of the element (or document) whose scrolling this layer shows, 0 for none.
  uint64_t element_id() const { return element_id_; }
  void set_element_id(uint64_t id) { element_id_ = id; }
  // Whether the layer draws content of its own (a scrollbar's, the scroll corner's), and how
  // many times its whole content was marked to be drawn again.
  bool draws_content() const { return draws_content_; }
  void SetDrawsContent(bool draws) { draws_content_ = draws; }
  void SetNeedsDisplay() { ++display_requests_; }
  int32_t display_requests() const { return display_requests_; }

 private:
  std::string debug_name_;
  ViewportLayer* parent_ = nullptr;
  std::vector<ViewportLayer*> children_;
  LayerSize bounds_;
  IntPoint position_;
  IntRect content_rect_;
  bool user_scrollable_horizontal_ = false;
  bool user_scrollable_vertical_ = false;
  bool scrollable_ = false;
  bool masks_to_bounds_ = false;
  ViewportLayer* scroll_clip_layer_ = nullptr;
  uint64_t element_id_ = 0;
  bool draws_content_ = false;
  int32_t display_requests_ = 0;
};

}  // namespace engine

#endif  // ENGINE_FRAME_SCROLLING_VIEWPORT_LAYER_H_
