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
#include "engine/layout/layout_statistics.h"

namespace engine {

class LayoutView;

// The state of one block's content pass, pushed onto the view of the block's document while the
// block lays out its content and popped after; each points to the state it covers, so code deep
// in a subtree reads what the blocks around it are doing.
struct LayoutPassState {
  // The content is being fragmented (paginated); a nested state keeps its outer state's bit.
  static constexpr uint8_t kPaginated = 1u << 0;
  // The block's pagination changed since its last layout.
  static constexpr uint8_t kPaginationChanged = 1u << 2;

  const BoxLayoutNode* box = nullptr;
  bool logical_width_changed = false;
  uint8_t flags = 0;
  LayoutPassState* previous = nullptr;
};

// Pushes `state` for `box` onto the view of the box's document and makes it the current one;
// pops it again. A box outside a document with a view pushes nothing (its state keeps a null
// previous) and pops nothing. States are popped in the reverse order of their pushes.
void EnterLayoutPassState(LayoutPassState* state, const BoxLayoutNode& box,
                          bool logical_width_changed);
void LeaveLayoutPassState(LayoutPassState* state, const BoxLayoutNode& box);
// The same, for a caller that has found the view of the box's document already (`view`, null
// when there is none).
void EnterLayoutPassState(LayoutPassState* state, const BoxLayoutNode& box,
                          bool logical_width_changed, LayoutView* view);
void LeaveLayoutPassState(LayoutPassState* state, LayoutView* view);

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

  // The height of the pages the document is laid out into (printing); 0 while it is not
  // paginated. A change lays the tree out again.
  void SetPageLogicalHeight(SubpixelLength height);
  SubpixelLength page_logical_height() const { return page_logical_height_; }

  // While the document is laid out for printing, the view takes the page's logical width and
  // height in place of the viewport's; cleared, it follows the viewport again. Either marks the
  // view for layout when it changes something.
  void SetPrintingLogicalSize(SubpixelLength width, SubpixelLength height);
  void ClearPrintingLogicalSize();
  bool has_printing_logical_size() const { return has_printing_logical_size_; }
  // The logical height boxes that fill the viewport take: the page's while printing, else the
  // viewport's along the view's block axis.
  SubpixelLength ViewportLogicalHeight() const {
    if (has_printing_logical_size_) return printing_logical_height_;
    return SubpixelLength::FromInt(IsHorizontal() ? viewport_height_ : viewport_width_);
  }

  // The view's size is the viewport's; it has no margins.
  void UpdateLogicalWidth() override;
  void UpdateLogicalHeight() override;

  // The counters the block passes of the view's tree count into while its frame view keeps
  // layout statistics (null otherwise); the frame view owns them.
  LayoutStatisticsCounters* layout_statistics() const { return layout_statistics_; }
  void set_layout_statistics(LayoutStatisticsCounters* counters) { layout_statistics_ = counters; }

  // The document's annotated regions (boxes whose style gives them an app region, drag or
  // no-drag): whether a box of the tree ever had one (each layout may then move them), and
  // whether the frame view is to collect them again after the next layout.
  bool has_annotated_regions() const { return has_annotated_regions_; }
  bool annotated_regions_dirty() const { return annotated_regions_dirty_; }
  void SetAnnotatedRegionsDirty(bool dirty) {
    annotated_regions_dirty_ = dirty;
    if (dirty) has_annotated_regions_ = true;
  }

  // Generated counters and quotes (generated_counters.h): whether the tree has held counter or
  // quote boxes since the last walk that found none, whether their texts wait for a walk, and the
  // elements and pseudo-elements all walks visited.
  bool has_generated_counters() const { return has_generated_counters_; }
  void set_has_generated_counters(bool has) { has_generated_counters_ = has; }
  bool generated_content_dirty() const { return generated_content_dirty_; }
  void set_generated_content_dirty(bool dirty) { generated_content_dirty_ = dirty; }
  uint64_t generated_content_visits() const { return generated_content_visits_; }
  void add_generated_content_visits(uint64_t visits) { generated_content_visits_ += visits; }

  // Counter and quote texts still waiting for a walk are brought up to date first.
  void Layout() override;

  // The state of the innermost content pass running in this view; null outside layout.
  const LayoutPassState* current_layout_pass_state() const { return current_layout_pass_state_; }

 private:
  friend void EnterLayoutPassState(LayoutPassState*, const BoxLayoutNode&, bool, LayoutView*);
  friend void LeaveLayoutPassState(LayoutPassState*, LayoutView*);

  LayoutPassState* current_layout_pass_state_ = nullptr;
  LayoutStatisticsCounters* layout_statistics_ = nullptr;
  Document* document_;
  int32_t viewport_width_ = 0;
  int32_t viewport_height_ = 0;
  SubpixelLength page_logical_height_;
  bool has_printing_logical_size_ = false;
  SubpixelLength printing_logical_width_;
  SubpixelLength printing_logical_height_;
  bool has_annotated_regions_ = false;
  bool annotated_regions_dirty_ = false;
  bool has_generated_counters_ = false;
  bool generated_content_dirty_ = false;
  uint64_t generated_content_visits_ = 0;
};

}  // namespace engine

#endif  // ENGINE_LAYOUT_LAYOUT_VIEW_H_
