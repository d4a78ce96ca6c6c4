#include "engine/frame/frame_paint_controller.h"

#include <utility>

#include "engine/dom/nodes/document.h"
#include "engine/frame/frame_view.h"
#include "engine/layout/block_container_box.h"
#include "engine/layout/layout_node.h"
#include "runtime_base/layout/box_tree_painter.h"

namespace engine {
namespace {

// The document element's box (a child of the layout view) and, in it, the body element's box.
runtime_base::CanvasRoots CanvasRootsOf(const LayoutNode& layout_view) {
  runtime_base::CanvasRoots roots;
  for (LayoutNode* child = layout_view.FirstChild(); child != nullptr;
       child = child->NextSibling()) {
    if (!IsDocumentElementBox(*child)) continue;
    roots.root_box = child;
    for (LayoutNode* inner = child->FirstChild(); inner != nullptr; inner = inner->NextSibling()) {
      if (IsBodyElementBox(*inner)) {
        roots.body_box = inner;
        break;
      }
    }
    break;
  }
  return roots;
}

}  // namespace

void FramePaintController::CommitDisplayList(base::RefPtr<gfx2d::DisplayList> list) {
  display_list_ = std::move(list);
  ++paint_count_;
}

base::RefPtr<gfx2d::DisplayList> PaintViewDocument(const FrameView& view) {
  auto list = base::MakeRefCounted<gfx2d::DisplayList>();
  const gfx2d::IntRect canvas{0, 0, view.size().width, view.size().height};
  const LayoutNode* layout_view =
      view.document() != nullptr ? view.document()->layout_view() : nullptr;
  runtime_base::PaintLayoutTree(
      layout_view,
      layout_view != nullptr ? CanvasRootsOf(*layout_view) : runtime_base::CanvasRoots(), canvas,
      list.get());
  list->Finalize();
  return list;
}

std::string LayoutRecordOfView(const FrameView& view) {
  const LayoutNode* layout_view =
      view.document() != nullptr ? view.document()->layout_view() : nullptr;
  return runtime_base::LayoutRecordJson(
      layout_view,
      layout_view != nullptr ? CanvasRootsOf(*layout_view) : runtime_base::CanvasRoots(),
      {0, 0, view.size().width, view.size().height});
}

base::RefPtr<gfx2d::DisplayList> PaintFrameViewContents(FrameView* view) {
  if (view == nullptr || view->document() == nullptr) return nullptr;
  view->RunFullLifecycle();
  if (view->paint_controller() == nullptr) return nullptr;
  return view->paint_controller()->display_list();
}

}  // namespace engine
