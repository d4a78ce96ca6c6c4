// LayoutView: the root of a document's layout tree (kind 31, the viewport root). It stands for
// the document, takes the document's style and holds the document element's box.
//
//   auto* view = new engine::LayoutView(document);
//   view->SetStyle(document_style);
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

 private:
  Document* document_;
};

}  // namespace engine

#endif  // ENGINE_LAYOUT_LAYOUT_VIEW_H_
