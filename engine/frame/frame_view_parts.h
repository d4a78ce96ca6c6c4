// What a frame view keeps in its registries besides layout nodes: the embedded parts of its
// document (an element's child frame view or plugin, brought to where layout put it after every
// layout), the scroll areas inside the frame (boxes and child views that scroll on their own,
// serviced with the view at each animation frame) and the objects registered with it.
//
//   class ChildFramePart final : public EmbeddedPart { ... };
//   parent_view->AddEmbeddedPart(&part);     // until the part goes: RemoveEmbeddedPart
//   parent_view->UpdateEmbeddedGeometries(); // part.UpdateGeometry()
//
// The view keeps plain pointers: whoever adds an object removes it before destroying it. Main
// thread only.

#ifndef ENGINE_FRAME_FRAME_VIEW_PARTS_H_
#define ENGINE_FRAME_FRAME_VIEW_PARTS_H_

namespace engine {

class FrameView;
class LayoutNode;

class EmbeddedPart {
 public:
  // The frame view the part shows (a child frame's), or null (a plugin, or no view yet).
  virtual FrameView* ShownFrameView() const { return nullptr; }
  // Moves and sizes what the part shows to its place in the laid-out document. A child frame's
  // view whose size changed is laid out again here, so that it is clean when this returns.
  virtual void UpdateGeometry() = 0;

 protected:
  virtual ~EmbeddedPart() = default;
};

class ViewScrollArea {
 public:
  // Whether the area has scroll work for the next animation frame (an animated scroll).
  virtual bool NeedsScrollService() const = 0;
  // Runs that work for one frame.
  virtual void ServiceScroll() = 0;
  // The layout box that scrolls (null for an area that is not a box's, such as a child view's).
  virtual LayoutNode* ScrollingBox() const { return nullptr; }

 protected:
  virtual ~ViewScrollArea() = default;
};

// An object that asked a view to keep it among the view's registered objects, to be told of the
// view's changes. The view links it back while it is registered (FrameView::RegisterObject) and
// clears the link when it lets it go (FrameView::UnregisterObject) or is destroyed.
class ViewRegisteredObject {
 public:
  // The view the object is registered with, or null.
  FrameView* registered_view() const { return registered_view_; }
  // The view it is registered with was shown (true) or hidden (false) inside a visible parent.
  virtual void SetParentVisible(bool visible) {}

 protected:
  virtual ~ViewRegisteredObject() = default;

 private:
  friend class FrameView;
  FrameView* registered_view_ = nullptr;
};

}  // namespace engine

#endif  // ENGINE_FRAME_FRAME_VIEW_PARTS_H_
