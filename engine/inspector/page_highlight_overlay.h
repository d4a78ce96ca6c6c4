// PageHighlightOverlay: the node-tree agent's highlight client in a shown page. It draws the
// tool's highlights over the page view's contents on the next frame and, in pick mode, takes the
// page's mouse input: a move highlights the node under the pointer, a press picks that node (the
// page sees neither, nor the release that follows the press).
//
//   engine::PageHighlightOverlay overlay(page_view, main_frame,
//                                        [&](engine::Node* node) { agent.OnNodeIndicated(node); });
//   agent.SetHighlightClient(&overlay);
//   ... NodeTree.highlightNode: the node's margin, border, padding and content boxes show in the
//   style's colours over the page until the next highlight or ClearHighlight
//
// A node's boxes are read again at every paint, so a highlight follows the node as it moves; a
// node that shows no box draws nothing. A quadrilateral is filled in the fill colour and outlined
// in the outline colour. The overlay installs itself on the view while it lives; the view and the
// frame must outlive it. Main thread of the page process.

#ifndef ENGINE_INSPECTOR_PAGE_HIGHLIGHT_OVERLAY_H_
#define ENGINE_INSPECTOR_PAGE_HIGHLIGHT_OVERLAY_H_

#include <stdint.h>

#include <functional>
#include <memory>

#include "engine/dom/nodes/node.h"
#include "engine/frame/page/page_overlay.h"
#include "engine/heap/gc_root_handle.h"
#include "engine/inspector/node_highlight_client.h"

namespace engine {

class EnginePageView;
class InProcessFrame;
class Node;

class PageHighlightOverlay final : public NodeHighlightClient, public PageOverlay {
 public:
  // Told the node a press picked, after pick mode ended.
  using PickedCallback = std::function<void(Node* node)>;

  // Draws over `view`, whose main frame is `frame`, and hit-tests `frame`'s document.
  PageHighlightOverlay(EnginePageView* view, InProcessFrame* frame, PickedCallback picked);
  ~PageHighlightOverlay() override;
  PageHighlightOverlay(const PageHighlightOverlay&) = delete;
  PageHighlightOverlay& operator=(const PageHighlightOverlay&) = delete;

  // NodeHighlightClient.
  void ClearHighlight() override;
  void HighlightNode(Node* node, const NodeHighlightStyle& style, int32_t flags) override;
  void HighlightQuadrilateral(std::unique_ptr<HighlightQuad> quad,
                              const NodeHighlightStyle& style) override;
  void SetPickMode(int32_t mode, std::unique_ptr<NodeHighlightStyle> style) override;

  // PageOverlay.
  bool HasContent() const override;
  void PaintOverlay(const FrameView& view, gfx2d::Canvas* canvas) override;
  bool HandleMouseInput(const runtime_base::NativeMouseInput& input) override;

  int32_t pick_mode() const { return pick_mode_; }
  // The highlighted node (null: none, or a quadrilateral).
  Node* highlighted_node() const { return node_.Get(); }

 private:
  void ShowChange();

  EnginePageView* const view_;
  InProcessFrame* const frame_;
  PickedCallback picked_;
  GcRootHandle<Node> node_;
  std::unique_ptr<HighlightQuad> quad_;
  NodeHighlightStyle style_;
  int32_t pick_mode_ = 0;
  std::unique_ptr<NodeHighlightStyle> pick_style_;
  // A press picked a node: its release is taken too.
  bool swallow_release_ = false;
};

}  // namespace engine

#endif  // ENGINE_INSPECTOR_PAGE_HIGHLIGHT_OVERLAY_H_
