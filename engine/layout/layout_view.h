// LayoutView: the root of a document's layout tree (kind 31, the viewport root). It stands for
// the document, takes the document's style and holds the document element's box. It is as large
// as the viewport its frame view gives it, and lays out the whole tree from there.
//
//   auto* view = new engine::LayoutView(document);
//   view->SetStyle(document_style);
//   view->SetViewportSize(800, 600);     // before each layout, from the frame view
//   view->Layout();                      // only while the document is in layout
//
// Main thread.

#ifndef ENGINE_LAYOUT_LAYOUT_VIEW_H_
#define ENGINE_LAYOUT_LAYOUT_VIEW_H_

#include "engine/layout/layout_block_flow.h"

namespace engine {

class LayoutView final : public BlockFlowBox {
 public:
  explicit LayoutView(Document* document);

  const char* Name() const override { return "LayoutView"; }
  bool IsOfKind(int32_t kind) const override { return kind == kLayoutKindView; }
  Document* document() const { return document_; }

  // The visible content size of the frame view in whole pixels; a change lays the tree out again.
  void SetViewportSize(int32_t width, int32_t height);
  int32_t viewport_width() const { return viewport_width_; }
  int32_t viewport_height() const { return viewport_height_; }

  // The view's size is the viewport's; it has no margins.
  void UpdateLogicalWidth() override;
  void UpdateLogicalHeight() override;

 private:
  Document* document_;
  int32_t viewport_width_ = 0;
  int32_t viewport_height_ = 0;
};

}  // namespace engine

#endif  // ENGINE_LAYOUT_LAYOUT_VIEW_H_
