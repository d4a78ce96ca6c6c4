// FrameViewLayerHooks: what a frame view's visibility and throttling tell the compositing layer
// and the frame's embedder: the page's layer record, the compositor record of the view's layout
// root and the embedder's frame.
//
//   RecordingLayerHooks hooks;                    // a test's, or the compositing layer's
//   FrameViewLayerHooks::Install(&hooks);
//   view->RefreshThrottling(false, false, true, true);
//   FrameViewLayerHooks::Install(nullptr);        // back to the stand-in
//
// Until the compositing layer installs its own, FrameViewLayerHooksStandIn answers: there is no
// layer record, no compositing, and nothing is told. Main thread only; whoever installs hooks
// keeps them alive while installed.

#ifndef ENGINE_FRAME_FRAME_VIEW_LAYER_HOOKS_H_
#define ENGINE_FRAME_FRAME_VIEW_LAYER_HOOKS_H_

#include <stdint.h>

namespace engine {

class FrameView;
class InProcessFrame;
class ViewLayerOverride;
class ViewportLayer;

// The layers the compositor record of a view's layout root keeps for the view's own scrollbars
// and the corner between them.
enum class ViewScrollbarLayerKind : int32_t { kHorizontal = 0, kVertical = 1, kCorner = 2 };
// The two layers of a page's layer record a view may put an override in place of.
enum class PageLayerRole : int32_t { kRoot = 0, kContainer = 1 };

// The update kind a layout root's compositor record takes when its view's visibility changed.
inline constexpr int32_t kCompositingUpdateForVisibility = 3;

class FrameViewLayerHooks {
 public:
  virtual ~FrameViewLayerHooks() = default;

  // The installed hooks, the stand-in when none is.
  static FrameViewLayerHooks& Current();
  // Installs `hooks` (null: the stand-in again).
  static void Install(FrameViewLayerHooks* hooks);

  // Makes the layer record of `view`'s page when it is missing; whether the page has one. Asked
  // only while the page's settings allow the record.
  virtual bool EnsurePageLayerRecord(FrameView& view) = 0;
  // Marks the page's layer record for a layer, geometry and compositing update.
  virtual void MarkLayerRecordForUpdate(FrameView& view) = 0;
  // Whether `view`'s page composites its frames.
  virtual bool PageInCompositingMode(FrameView& view) = 0;
  // The page's layer record hears that the throttling of `view`'s frame changed.
  virtual void FrameThrottlingChanged(FrameView& view) = 0;
  // The compositor record of `view`'s layout root (when the root has one) takes an update of
  // `kind`.
  virtual void UpdateLayoutRootCompositing(FrameView& view, int32_t kind) = 0;
  // The compositing state under `view`'s layout root is brought up again after throttling ended.
  virtual void UpdateCompositingAfterThrottling(FrameView& view) = 0;
  // The embedder's record of `frame` hears whether the frame is in sight and whether it is
  // cross-origin to its top frame.
  virtual void FrameVisibilityChanged(InProcessFrame& frame, bool visible, bool cross_origin) = 0;
  // The layer of `kind` the compositor record of `view`'s layout root keeps (null: none, or no
  // record).
  virtual ViewportLayer* ScrollbarLayer(FrameView& view, ViewScrollbarLayerKind kind) = 0;
  // The page layer record's layer of `role` (null: none).
  virtual ViewLayerOverride* PageLayer(FrameView& view, PageLayerRole role) = 0;
};

// The stand-in, answering until the compositing layer (paint layers, their mappings and the
// page's layer record) exists.
class FrameViewLayerHooksStandIn : public FrameViewLayerHooks {
 public:
  bool EnsurePageLayerRecord(FrameView&) override { return false; }
  void MarkLayerRecordForUpdate(FrameView&) override {}
  bool PageInCompositingMode(FrameView&) override { return false; }
  void FrameThrottlingChanged(FrameView&) override {}
  void UpdateLayoutRootCompositing(FrameView&, int32_t) override {}
  void UpdateCompositingAfterThrottling(FrameView&) override {}
  void FrameVisibilityChanged(InProcessFrame&, bool, bool) override {}
  ViewportLayer* ScrollbarLayer(FrameView&, ViewScrollbarLayerKind) override { return nullptr; }
  ViewLayerOverride* PageLayer(FrameView&, PageLayerRole) override { return nullptr; }
};

}  // namespace engine

#endif  // ENGINE_FRAME_FRAME_VIEW_LAYER_HOOKS_H_
