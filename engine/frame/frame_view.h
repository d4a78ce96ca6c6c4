// FrameView: the view of one in-process frame. It drives the lifecycle of the frame's document
// from a change to a chosen phase (style, layout, paint invalidation, pre-paint, paint), decides
// when layout runs and over what (the whole tree, or separate subtree roots), and asks the page
// client for the next update.
//
//   FrameView view(frame, document);        // the frame's view while it lives
//   view.set_layout_tree(&layout_view);
//   view.RunFullLifecycle();                // document state 18
//
// The view keeps its size and layout size, its contents size, the scrollbars its modes and
// contents call for (drawn plainly: styled scrollbars, their compositor layers and tick marks
// come with the scrollbar theme), a scroll offset that scrolls set (no scroll animation) and the
// fragment anchor it keeps in view while its document loads. A view may be shown or hidden and
// may throttle its rendering (frame_view_throttling.cc): a throttled view stops at compositing
// and the per-view walks leave it and its descendants out. It lays its document out on printed
// pages (frame_view_printing.cc) and may size itself to its document (frame_view_auto_size.cc).
// Until the layers they belong to exist, these are stand-ins, each doing the least real thing:
// there is no size-observation controller, scroll anchoring or global root scroller; the
// selection, cursor, compositor record, scroll area registration and scaled viewport that the
// post-layout, resize and scroll work tell are FrameViewServices' stand-ins. The paint step
// records each view's document whole, moved back by the scroll offset, with the view's scrollbars
// over it, into its paint controller's display list (PaintListBuilder). Main thread only.

#ifndef ENGINE_FRAME_FRAME_VIEW_H_
#define ENGINE_FRAME_FRAME_VIEW_H_

#include <stdint.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/css/cssom/document_font_selector.h"
#include "engine/css/values/length_conversion.h"
#include "engine/dom/hooks/computed_style_forward.h"
#include "engine/dom/names/float_quad.h"
#include "engine/dom/nodes/document_lifecycle.h"
#include "engine/frame/document_layout_tree.h"
#include "engine/frame/frame_layout_tree.h"
#include "engine/frame/frame_paint_controller.h"
#include "engine/frame/frame_view_parts.h"
#include "engine/frame/method_timer.h"
#include "engine/frame/page_client.h"
#include "engine/frame/scrolling/scrollbar.h"
#include "engine/frame/scrolling/scrolling_layer.h"
#include "engine/frame/scrolling/viewport_layer.h"
#include "engine/frame/separate_layout_root_list.h"
#include "engine/frame/top_bar_state.h"
#include "engine/frame/view_scrollbars.h"
#include "engine/heap/buffer_vector.h"
#include "engine/heap/pointer_hash_set.h"
#include "engine/heap/ref_string.h"
#include "engine/layout/layout_statistics.h"
#include "gfx2d/geometry.h"
#include "runtime_base/layout/subpixel_geometry.h"

namespace base {
class TracedValue;
class ValueList;
}  // namespace base

namespace engine {

class BoxLayoutNode;
class FrameAutoSizer;
class Document;
class Element;
class Frame;
class InProcessFrame;
class Node;
class LayoutView;
class RootFrameViewport;
class RootViewport;
// The page layer a view override stands in for (frame_view_layer_hooks.h).
enum class PageLayerRole : int32_t;

// The trace categories of layout: its begin and end events, and the statistics they carry.
inline constexpr char kLayoutTraceCategory[] = "kiln.layout";
inline constexpr char kLayoutStatisticsTraceCategory[] = "kiln.layout.statistics";
// The category of the instant events that say when and why layout was asked for.
inline constexpr char kLayoutInvalidationTraceCategory[] = "kiln.layout.invalidation";

// The timing histograms of the lifecycle steps, in microseconds (0 to 10 s, 50 buckets). The
// pre-paint one takes the paint-invalidation step's time too: paint invalidation is the part of
// pre-paint that runs outside the pre-paint walk.
inline constexpr char kStyleAndLayoutTimeHistogram[] = "Kiln.Frame.StyleAndLayoutMicroseconds";
inline constexpr char kPaintInvalidationTimeHistogram[] =
    "Kiln.Frame.PaintInvalidationMicroseconds";
inline constexpr char kPrePaintTimeHistogram[] = "Kiln.Frame.PrePaintMicroseconds";
inline constexpr char kPaintTimeHistogram[] = "Kiln.Frame.PaintMicroseconds";

// Process-wide switches the lifecycle reads, set at start-up (all off: plain compositing).
struct FrameRuntimeSwitches {
  bool print_mode = false;
  // Deferred roots are left to the whole tree's layout instead of being laid out ahead of it.
  bool deferred_roots_in_tree_layout = false;
  bool paint_artifact_mode = false;
  bool property_tree_mode = false;
  bool selection_bounds = true;
  // The view's document scrolls as the layout root's own layer (not as the view).
  bool root_layer_scrolling = false;
  // The strip at the top of the page (TopBarState) resizes what fixed content sits against.
  bool top_bar_resizes_viewport = false;
  // The scrollbar theme draws overlay scrollbars: over the contents, taking no room from them.
  bool overlay_scrollbars = false;
  // Render throttling: at all; of hidden frames that are cross-origin to their top frame (and of
  // the views such a frame holds); of every child frame until its document may render.
  bool render_throttling = true;
  bool hidden_frame_throttling = true;
  bool subframe_throttling = false;
  // The viewport's scroll behaviour is the scrolling element's (the root element, the body in
  // quirks mode); off, it is the body's.
  bool viewport_scroll_behavior_from_scrolling_element = true;
  // A release of a button other than the left one clicks with auxclick (off: the right button's
  // release clicks nothing).
  bool auxiliary_click = false;
  // The page's scaled viewport queues resize and scroll events at the main window's visual
  // viewport when its size, scale or place changes.
  bool viewport_events = true;
  static FrameRuntimeSwitches& Current();
};

struct ViewSize {
  int32_t width = 0;
  int32_t height = 0;
  bool operator==(const ViewSize&) const = default;
};

class FrameView;

// The widget part of a view: the view it is shown in (null for a root), where it sits there and
// its size, whether it is shown and whether the view it is shown in is.
struct ViewWidget {
  FrameView* parent_view = nullptr;
  int32_t x = 0;
  int32_t y = 0;
  ViewSize size;
  bool visible = false;
  bool parent_visible = false;
};

// Where a change of the view's scroll offset came from: a user's scroll, a script's, a clamp into
// the scroll range after the contents or the view changed size, the compositor's, or scroll
// anchoring. User, programmatic and compositor scrolls end the wait on a fragment anchor; only
// user and compositor scrolls are told to the page client; clamping and anchoring are quiet.
enum class ViewScrollType : int32_t {
  kUser = 0,
  kProgrammatic = 1,
  kClamping = 2,
  kCompositor = 3,
  kAnchoring = 4,
};

// One region of a document: the bounding box (document coordinates, whole pixels) of a layout
// node whose style gives it an app region, and whether it drags the window (true) or is cut out
// of the dragging area (false, no-drag).
struct AnnotatedRegion {
  gfx2d::IntRect bounds;
  bool draggable = false;
  bool operator==(const AnnotatedRegion& other) const {
    return draggable == other.draggable && bounds.x == other.bounds.x &&
           bounds.y == other.bounds.y && bounds.width == other.bounds.width &&
           bounds.height == other.bounds.height;
  }
};

// An embedded object (the layout object of an object-like element or of a child frame) whose
// widget the view brings up to date after layout.
class WidgetUpdateTarget {
 public:
  // Whether the target may be updated (its element exists and is not being destroyed).
  virtual bool CanUpdateWidget() const { return true; }
  // Brings the element's widget up to date (it may add the target to the view again).
  virtual void UpdateWidget(FrameView& view) = 0;

 protected:
  virtual ~WidgetUpdateTarget() = default;
};

class FrameView {
 public:
  // Becomes `frame`'s view (`document` is the document the frame shows) until destroyed. A frame
  // whose owner turns scrolling off (mode 1) gets a view that never has scrollbars.
  FrameView(InProcessFrame* frame, Document* document);
  // A view of `frame`'s document, shown; with a size, the frame rectangle takes it and the layout
  // size follows when it differs.
  static std::unique_ptr<FrameView> Create(InProcessFrame* frame);
  static std::unique_ptr<FrameView> Create(InProcessFrame* frame, ViewSize size);
  ~FrameView();
  FrameView(const FrameView&) = delete;
  FrameView& operator=(const FrameView&) = delete;

  InProcessFrame* frame() const { return frame_; }

  // The view's state at construction, again: layout bookkeeping, the post-layout tasks and the
  // separate root lists.
  void ResetState();
  // The document's teardown lets the view go: its pending tasks are dropped and an owner element
  // that embeds this view forgets it (one that embeds another keeps it). Traps during layout.
  void Dispose();
  bool disposed() const { return disposed_; }
  // Scrollbar modes: 0 automatic, 1 always off, 2 always on; a locked mode does not change, and
  // a lock once set is never cleared.
  int32_t horizontal_scrollbar_mode() const { return horizontal_scrollbar_mode_; }
  int32_t vertical_scrollbar_mode() const { return vertical_scrollbar_mode_; }
  void SetScrollbarModes(int32_t horizontal, int32_t vertical, bool horizontal_lock = false,
                         bool vertical_lock = false);
  bool horizontal_mode_locked() const { return horizontal_mode_locked_; }
  bool vertical_mode_locked() const { return vertical_mode_locked_; }
  // Lets both modes change again (auto-sizing, which locked them, gives them up).
  void ClearScrollbarModeLocks() { horizontal_mode_locked_ = vertical_mode_locked_ = false; }
  bool can_have_scrollbars() const { return can_have_scrollbars_; }
  void set_can_have_scrollbars(bool value) { can_have_scrollbars_ = value; }
  // Stores whether the view may have scrollbars: without, both modes become 1 (always off); with,
  // a mode of 1 becomes 0 (automatic) and the others stay. No mode is locked.
  void SetCanHaveScrollbars(bool value);
  // The frame's owner now asks for `scrolling_mode` (1: never scrolls): the view takes it as its
  // can-have-scrollbars rule (SetCanHaveScrollbars) and its layout root is marked for layout.
  void UpdateScrollbarMode(int32_t scrolling_mode);
  // The colour under the document (ARGB; opaque white at first).
  uint32_t base_background_color() const { return base_background_color_; }
  void set_base_background_color(uint32_t color) { base_background_color_ = color; }
  // Stores a new colour under the document and asks for a visual update (nothing when equal);
  // the tree form does so on this view and the local views below it, skipping throttled ones.
  void SetBaseBackgroundColor(uint32_t color);
  void SetBaseBackgroundColorForTree(uint32_t color);
  // The colour the document shows over the base colour: the layout root's background blended
  // over it (a visited-link style keeps its alpha from the unvisited colour).
  uint32_t DocumentBackgroundColor() const;
  // Changing it asks for a document-wide style re-evaluation (1 at first).
  int32_t presentation_mode() const { return presentation_mode_; }
  void SetPresentationMode(int32_t mode);
  // The media type style resolution sees: the page settings' override when it has one, else the
  // view's own ("screen" at first). Setting it re-evaluates the document's style.
  RefString MediaType() const;
  void SetMediaType(const RefString& media_type);
  // Printing switches the view to the print media type, keeping the earlier one (the override
  // when one is set) to put back once printing ends.
  void AdjustMediaTypeForPrinting(bool printing);
  // Whether the view is shown (Show, Hide) and whether the view it is shown in is
  // (SetParentVisible); both in frame_view_throttling.cc.
  bool visible() const { return widget_.visible; }
  bool parent_visible() const { return widget_.parent_visible; }
  // How many times a layout-size change was handled.
  int32_t layout_size_change_count() const { return layout_size_change_count_; }
  Document* document() const { return document_; }
  // The layout tree of the document: its layout view unless another is set (null: none).
  FrameLayoutTree* layout_tree() const { return layout_tree_; }
  void set_layout_tree(FrameLayoutTree* tree) { layout_tree_ = tree; }
  // The page client (shared by the views of a page; null: none).
  PageClient* page_client() const { return page_client_; }
  void set_page_client(PageClient* client) { page_client_ = client; }
  const TopBarState& top_bar() const { return top_bar_; }

  // Geometry. The frame rectangle's size follows into the layout size while
  // layout_size_follows_frame_size holds.
  ViewSize size() const { return widget_.size; }
  void Resize(ViewSize size);
  ViewSize layout_size() const { return layout_size_; }
  void SetLayoutSize(ViewSize size);
  void set_layout_size_follows_frame_size(bool on) { layout_size_follows_frame_size_ = on; }
  // The visible content: the layout size less the room the scrollbars take (overlay scrollbars
  // take none) and the top bar.
  ViewSize VisibleContentSize() const;
  // The visible rectangle in contents coordinates: at the floored scroll offset, the frame size
  // with the scrollbars, the visible size without.
  IntRect VisibleContentRect(bool include_scrollbars) const;
  // Where the view shows in its parent's document: the smallest whole-pixel rectangle around
  // the owner element's content box, or the frame rectangle while the owner shows no box.
  IntRect BoundingBoxInOwner() const;
  // The size viewport-relative lengths take a hundredth of, in CSS pixels (the page zoom taken
  // out; no zoom while printing): the layout size, or the laid-out page of a printing local
  // root. With a top bar that resizes the viewport and may show, a main frame's height also
  // counts the bar at the scale the page is shown at. (0, 0) without a layout root.
  ViewportSizeForUnits ViewportUnitSize() const;
  // Hands the visible rectangle (the floored scroll offset and the visible size), or the page
  // client's replacement of it, to `target`, while the page settings ask views to report it.
  class VisibleRectTarget {
   public:
    virtual void SetVisibleRect(const FloatRect& rect) = 0;

   protected:
    virtual ~VisibleRectTarget() = default;
  };
  void ReportVisibleRect(VisibleRectTarget& target) const;
  float scroll_offset_x() const { return scroll_offset_x_; }
  float scroll_offset_y() const { return scroll_offset_y_; }
  // Scrolls to (x, y), each clamped into the scroll range (MinimumScrollPosition through
  // MaximumScrollPosition; NaN counts as the minimum), then reacts as HandleScrollOffsetChange.
  void SetScrollOffset(float x, float y, ViewScrollType type = ViewScrollType::kProgrammatic);
  // The visible size at the last layout in 1/64 px, saturated.
  ViewSize last_layout_viewport_size() const { return last_layout_viewport_size_; }
  ViewSize size_at_last_layout() const { return size_at_last_layout_; }

  // The lifecycle. Each entry brings the local root's subtree to a phase.
  void UpdateLifecycleToState(int32_t target);
  void RunFullLifecycle();
  void RunLifecycleToPrePaint();
  void RunLifecycleToCompositing();
  void UpdateStyleAndLayoutTimed();
  void UpdateStyleAndLayoutForTree();
  void ScheduleVisualUpdate();
  // The document told the view that nothing holds its rendering back any more (its body and the
  // sheets that blocked it are there): the view asks for its first update. Later calls ask again.
  void BeginLifecycleUpdates();
  bool lifecycle_updates_begun() const { return lifecycle_updates_begun_; }
  // The target of the update running on this view, 0 when none.
  int32_t lifecycle_target() const { return lifecycle_target_; }
  // The topmost view of a local frame reached through local parents (this view for a root).
  FrameView* LocalRootView();

  // Layout.
  void UpdateLayoutIfNeeded();
  void UpdateStyleBeforeLayout();
  void RunLayout(bool subtree_only);
  bool NeedsLayout() const;
  void ScheduleRelayout();
  void ScheduleSubtreeRelayout(LayoutNode* node);
  void SetNeedsLayoutOnLayoutRoot();
  void LayoutSizeChanged();
  // Lays out one root of the layout tree; only while the document is in state 8.
  void LayoutSubtreeRoot(LayoutNode* node);
  // Roots laid out ahead of the main layout (full layouts) or queued into a subtree layout, each
  // only while its height follows its content (DeferredRootNeedsEarlyLayout). The list is emptied
  // by the layout that reads it; a root it leaves has its chain marked for a whole layout.
  void AddDeferredRoot(LayoutNode* node) { deferred_roots_.AddRoot(node); }
  const SeparateLayoutRootList& deferred_roots() const { return deferred_roots_; }
  // Adds the deferred roots that need an early layout to the subtree roots.
  void QueueDeferredRoots();
  // Lays out the deferred roots that need an early layout, shallowest first.
  void LayoutDeferredRoots();
  // Whether a deferred root is laid out early: it needs layout, is not out of flow, has a style
  // whose logical height is automatic or an intrinsic keyword (its size follows its content) and
  // is not a grid container. A root that is prepares its containing block first.
  bool DeferredRootNeedsEarlyLayout(LayoutNode* node);
  void PrepareDeferredRoot(LayoutNode* node);
  const SeparateLayoutRootList& subtree_roots() const { return subtree_roots_; }
  bool full_layout_scheduled() const { return full_layout_scheduled_; }
  bool layout_scheduling_allowed() const { return layout_scheduling_allowed_; }
  bool first_layout_pending() const { return first_layout_pending_; }
  int32_t layout_count() const { return layout_count_; }
  // Works out again, without a layout, the overflow of the boxes whose style changed only in
  // how far they paint beyond themselves (after the layout of the same update, if there was
  // one); the contents size follows. Nothing while the view's document is laid out, throttled
  // or inactive. How many such refreshes found something to do.
  void RefreshOverflowAfterStyleChange();
  int32_t overflow_refresh_count() const { return overflow_refresh_count_; }

  // --- The cursor (frame_view_cursor.cc) ---
  // Asks the page client to show `cursor` over this view's frame, unless the frame has no page,
  // the choice is no change, or the frame's mouse position is not known (the mouse is elsewhere).
  void SetCursor(const CursorChoice& cursor);

  // --- Layout statistics (frame_view_layout_statistics.cc) ---
  // What the view's last layout did, kept only while kLayoutStatisticsTraceCategory is on: when
  // it started (engine clock, milliseconds), how many subtree roots it laid out, and the counters
  // its block passes counted.
  struct LayoutStatistics {
    double start_time = 0;
    int32_t total_roots = 0;
    LayoutStatisticsCounters counters;
  };
  // Starts the record of a layout: made (or kept) and zeroed while the category is on, dropped
  // otherwise.
  void BeginLayoutStatistics();
  // The record's trace arguments: each non-zero counter by name, the frame, the document's and
  // the visible height and the number of layout nodes; empty without a record.
  std::unique_ptr<base::TracedValue> BuildLayoutStatisticsTraceArgs() const;
  const LayoutStatistics* layout_statistics() const { return layout_statistics_.get(); }
  // The invalidation events (kLayoutInvalidationTraceCategory): the arguments of one (those of
  // BuildLayoutInvalidationTraceArgs in frame_trace_args.h, for the layout root when no node is
  // given), the stack writer gated by its own category, and the instant event that records them.
  std::unique_ptr<base::TracedValue> BuildLayoutInvalidationTraceArgs(const LayoutNode* node,
                                                                      const char* reason) const;
  void AddScriptStackToTraceArgs(base::TracedValue* data) const;
  static void EmitTraceEventWithValue(const char* name, std::unique_ptr<base::TracedValue> data);
  static bool LayoutInvalidationTraced();
  int32_t nested_layout_depth() const { return nested_layout_depth_; }
  bool late_invalidation_allowed() const { return late_invalidation_allowed_; }
  // Tasks run once after the next layout, after the view's own post-layout steps, in the order
  // posted.
  void PostLayoutTask(std::function<void()> task) { post_layout_tasks_.push_back(std::move(task)); }
  // After a layout: runs the post-layout tasks now unless they wait for their timer already; when
  // they ran inside post-layout tasks, or layout is needed again, they are run once more from the
  // timer, and a layout that is needed runs now.
  void SchedulePostLayoutTasks();
  // After a layout, when the document's regions are marked dirty: collects them again (the
  // document element's layout node and its descendants in pre-order) and, when they differ from
  // the kept ones, keeps them and tells the page client. The mark stays while they are unchanged.
  void UpdateAnnotatedRegions();
  const std::vector<AnnotatedRegion>& annotated_regions() const { return annotated_regions_; }
  // Objects told after every style-and-layout step of the view.
  void RegisterUpdateObserver(std::function<void()> observer) {
    update_observers_.push_back(std::move(observer));
  }

  // The phases after layout (frame_view_phases.cc).
  void FlushPendingAdjustments();
  void DeliverSizeObservations();
  // Measures the document's intersection observers (their entries are delivered in a task).
  void ComputeIntersectionObservations();
  void UpdateLayerTreeForView();
  void FlushScrollDeltasForTree();
  // Walks each view's layout tree where its paint marks lead and clears them.
  void InvalidatePaintForTree();
  // InvalidatePaintForTree, its time recorded in the paint-invalidation and pre-paint histograms.
  void RecordUpdatePhaseTimes();
  // What the view's last paint-invalidation walk found.
  const PaintInvalidationCounts& last_paint_invalidation() const {
    return last_paint_invalidation_;
  }
  void RunPrePaint();
  void RunPaint();
  // What a paint of the view's document tells its timing record: the first paint's time.
  // One view's share of the pre-paint walk (its document passes through pre-paint) and of the
  // paint walk (its document is recorded into its paint controller's list, and the paint timings
  // follow).
  void MarkPrePaintStep();
  void FinishPaintStep();
  void RecordPaintTimings(const PaintListBuilder& controller);
  // Makes the paint controller on first use, in the paint mode the runtime switches give then.
  void EnsurePaintListBuilder();
  void NotifySelectionBounds();
  // The view's paint controller, made by the first pre-paint or paint step (null before).
  PaintListBuilder* paint_controller() const { return paint_controller_.get(); }

  // --- Widget updates and registries (frame_view_registries.cc) ---
  // Runs the pending post-layout tasks and widget updates now; nothing when neither is pending.
  void ProcessPendingUpdateSets();
  // Asks for `target`'s widget update in a task of its own (or at ProcessPendingUpdateSets).
  void AddWidgetUpdate(WidgetUpdateTarget* target);
  bool widget_updates_pending() const { return widget_update_timer_.IsActive(); }
  // Updates the waiting targets: at most two passes, each over the set as it stood when the pass
  // began; a target added again during its own update is dropped from the next set. Nothing
  // while two layouts are nested.
  void RunWidgetUpdates();
  // The layout objects whose background is fixed to the viewport, and those positioned against
  // it; both shrink as they empty.
  void AddFixedBackgroundObject(LayoutNode* node);
  void RemoveFixedBackgroundObject(LayoutNode* node);
  void AddFixedPositionObject(LayoutNode* node);
  void RemoveFixedPositionObject(LayoutNode* node);
  bool HasFixedBackgroundObject(LayoutNode* node) const;
  bool HasFixedPositionObject(LayoutNode* node) const;
  // The boxes whose writing-mode orientation differs from their parent's (laid out apart from
  // the flow around them). Tracking the same box twice keeps one entry; untracking a box that
  // is not tracked does nothing. Either change drops the cached tree-order list, which
  // OrthogonalRootsInTreeOrder makes again on demand (ancestors before their descendants).
  void TrackOrthogonalRoot(LayoutNode* box);
  void UntrackOrthogonalRoot(LayoutNode* box);
  bool HasOrthogonalRoot(LayoutNode* box) const { return orthogonal_roots_.Contains(box); }
  const std::vector<LayoutNode*>& OrthogonalRootsInTreeOrder();
  // The view this one is shown in (an owner element's view in the parent frame), or null; the
  // child views it shows.
  FrameView* ParentView() const { return widget_.parent_view; }
  const ViewWidget& widget() const { return widget_; }
  const std::vector<FrameView*>& child_views() const { return child_views_; }
  // Moves the view under `parent` (null: none), leaving the old parent's children.
  void SetParentView(FrameView* parent);
  // Lets `child` go: its scrolling part leaves this view's scroll areas (unless the layout root's
  // layer scrolls instead, root-layer scrolling) and it has no parent any more. Nothing for a
  // view that is not a child.
  void RemoveChildView(FrameView* child);
  // The view's own scrolling part, as the scroll areas of its parent view hold it.
  ViewScrollArea* scroll_area() { return &scroll_area_; }
  // The view whose scrolling part `area` is (null for an area that is no view's).
  static FrameView* ViewOfScrollArea(const ViewScrollArea* area);
  // The scrollbars the view owns, and the scrollbars that are its child widgets (its own, while
  // present). A scrollbar is added as it is made and removed before it goes.
  ViewScrollbars& scrollbars() { return scrollbars_; }
  const std::vector<Scrollbar*>& child_scrollbars() const { return child_scrollbars_; }
  void AddChildWidget(Scrollbar* scrollbar);
  void RemoveChildWidget(Scrollbar* scrollbar);
  // The tick marks the embedder set for the scrollbar track (find-in-page results, in contents
  // coordinates), and GetTickmarks: those, or, when the embedder set none, the rectangles of the
  // document's markers of the kinds `marker_kind` (the markers' type bits: kTickmarksOfTextMatches
  // for the matches of a search; kTickmarksFromEmbedder asks for none). TickmarksChanged draws
  // the vertical scrollbar again with them.
  static constexpr int32_t kTickmarksFromEmbedder = 0;
  static constexpr int32_t kTickmarksOfTextMatches = 4;
  void SetTickmarks(std::vector<IntRect> tickmarks);
  void GetTickmarks(std::vector<IntRect>* out, int32_t marker_kind) const;
  void TickmarksChanged();
  // Registers the view's scrolling part with its parent view's scroll areas when the view can
  // be scrolled (ScrollableState 0), takes it out otherwise. Nothing without a parent view or
  // with root-layer scrolling.
  void RegisterScrollableWithParent();
  // The compositor layers of the view's scrollbars and corner (the layout root's compositor
  // record keeps them; nothing without) follow the scrollbars: UpdateScrollbarLayers places
  // each, UpdateScrollbarLayerContent lets a faded overlay scrollbar's layer draw nothing.
  void UpdateScrollbarLayers();
  static void UpdateScrollbarLayer(ViewportLayer* layer, const Scrollbar* scrollbar);
  static void UpdateScrollCornerLayer(ViewportLayer* layer, const IntRect& rect);
  void UpdateScrollbarLayerContent();
  // Asks the page's client to bring the scrollbars it draws for this view (an embedder's own)
  // in line with the view: `offset_changed` for the scroll offset, `style_changed` for their
  // look. Nothing without a client.
  void SyncScrollbarsFromPageClient(bool offset_changed, bool style_changed);
  // Whether the page has a layer record (made here when the page's settings allow one and it is
  // missing); false without a page.
  bool PageLayerRecord();
  // The layer to use for the page's root (container) layer: the first view's override climbing
  // from this view to the local root's; at a local root inside another frame none, at the main
  // frame's the page layer record's layer.
  ViewLayerOverride* RootLayerOverride();
  ViewLayerOverride* ContainerLayerOverride();
  // The same part as what the view's own scrollbars scroll (the document's root scroller).
  ScrollableArea* scrollbar_area() { return &scroll_area_; }
  // The registered objects. Registering links the object to this view (leaving a view it was
  // registered with); unregistering clears its link and drops it. Unregistering an object that
  // is not registered here does nothing.
  void RegisterObject(ViewRegisteredObject* object);
  void UnregisterObject(ViewRegisteredObject* object);
  bool HasRegisteredObject(ViewRegisteredObject* object) const;
  uint32_t fixed_background_table_size() const { return fixed_backgrounds_.table_size(); }
  uint32_t fixed_position_count() const { return fixed_positions_.size(); }

  // --- After layout (frame_view_post_layout.cc) ---
  // The view's steps after a layout, in order: the selection hears of it, the document's font
  // faces hear of it, the cursor is refreshed, embedded parts take their geometry; then, with a
  // layout root: waiting widget updates get their timer, the layer record is marked, the view
  // scrolls to its fragment anchor and a viewport that changed since the last layout tells the
  // document. Then the tasks posted with PostLayoutTask. Stops the post-layout timer; run from
  // SchedulePostLayoutTasks, from that timer or from ProcessPendingUpdateSets.
  void PerformPostLayoutTasks();
  bool post_layout_tasks_pending() const { return post_layout_timer_.IsActive(); }
  bool in_post_layout_tasks() const { return in_post_layout_tasks_; }
  // Whether the layout size or the layout root's zoom differs from the last layout's.
  bool ViewportChangedSinceLayout() const;
  // When the viewport changed since the last layout (and the document is not printing): keeps
  // the layout size and zoom as the last layout's and queues the window's resize event (one per
  // animation frame).
  void NotifyViewportSizeChange();
  float zoom_at_last_layout() const { return zoom_at_last_layout_; }
  // Brings each embedded part to where layout put it, over the parts as they stood when the walk
  // began (a part removed meanwhile is skipped); stops when the document loses its layout root.
  void UpdateEmbeddedGeometries();
  void AddEmbeddedPart(EmbeddedPart* part);
  void RemoveEmbeddedPart(EmbeddedPart* part);
  bool HasEmbeddedPart(EmbeddedPart* part) const;
  // The scroll-end timer's work: with a layout root, the frame is said to have finished
  // scrolling.
  void OnScrollEndTimer();

  // --- Resizing and scrolling (frame_view_resize_and_scroll.cc) ---
  // The view's rectangle in its parent's coordinates (a root view's position is 0, 0). A new
  // rectangle updates the scrollbars, lets the layout size follow, marks the layout root for a
  // paint check and, when the size changed, invalidates what sits against the viewport. Resize
  // keeps the position.
  gfx2d::IntRect frame_rect() const {
    return {widget_.x, widget_.y, widget_.size.width, widget_.size.height};
  }
  void SetFrameRect(const gfx2d::IntRect& rect);
  bool scrollbars_need_update() const { return scrollbars_need_update_; }
  bool needs_paint_property_update() const { return needs_paint_property_update_; }
  // The view's size changed along the given axes: the compositor and the scrolling part follow,
  // and each object positioned against the viewport is moved (an axis where its size is fixed
  // and one of its offsets automatic) or laid out and repainted again.
  void InvalidateViewportConstrainedForResize(bool width_changed, bool height_changed);
  // Repaints every object whose background is fixed to the viewport.
  void InvalidateFixedBackgrounds();
  // Repaints the objects positioned against the viewport that have no composited layer; false
  // when one of them needs the whole view repainted for a scroll.
  bool InvalidateViewportConstrainedForScroll();
  // A scroll that cannot move pixels: repaints the visible contents (and the owner's box that
  // shows this frame), or moves the compositor's scrolling layer.
  void InvalidateContentForScroll();
  bool UsesCompositedScrolling() const;
  // The scroll areas inside the frame (made on first use); both tell the page's layer record
  // when the main view is laid out.
  void AddScrollArea(ViewScrollArea* area);
  void RemoveScrollArea(ViewScrollArea* area);
  bool HasScrollArea(ViewScrollArea* area) const;
  // One animation frame of scrolling: the view's own, then each scroll area that has work.
  void ServiceScrollableAreas();

  // The document's font faces changed: every layout node is laid out again.
  void FontsChanged();

  // --- Which scrollbars the view has, its contents size and scroll range
  // (frame_view_scrollbars.cc) ---
  // The element whose overflow style decides the view's scrollbars: the body when the document
  // element is the html element with visible horizontal overflow, else the document element.
  Element* ViewportDefiningElement() const;
  // The scrollbar modes a style asks for: hidden overflow gives 1 (always off; for a main frame
  // only while the settings let hidden overflow turn its scrollbars off), scroll gives 2.
  void ScrollbarModesFromStyle(const ComputedStyle* style, int32_t* horizontal,
                               int32_t* vertical) const;
  // The modes a layout uses: off for an owner that refuses scrolling and for a frameset body,
  // otherwise those of the viewport-defining element's style (off as well when the
  // can-have-scrollbars rule applies and forbids them).
  void ComputeScrollbarModesForLayout(int32_t* horizontal, int32_t* vertical,
                                      bool apply_can_have_rule) const;
  // Brings the scrollbars' existence, geometry and the scroll position up to the contents size
  // and frame size. Scrollbars that come and go as each other's room changes settle within three
  // passes (one with overlay scrollbars). Re-entry returns at once.
  void UpdateScrollbars();
  // UpdateScrollbars when a size change asked for it.
  void UpdateScrollbarsIfNeeded();
  // One pass of UpdateScrollbars: whether the needed scrollbars differ from the present ones
  // (which then follow).
  bool SetScrollbarPresence(bool later_pass);
  // Which scrollbars `contents` needs: decided by a mode that is not automatic; an automatic one
  // wants a scrollbar when the contents are larger than the visible size, except that on the
  // first pass contents that fit the whole frame want none (without overlay scrollbars).
  void ComputeScrollbarsNeeded(bool* horizontal, bool* vertical, ViewSize contents,
                               bool later_pass) const;
  // Places the scrollbars along the bottom and right edges of the frame and tells each the
  // visible and total sizes; each is enabled while there is something to scroll.
  void UpdateScrollbarGeometry();
  void UpdateScrollbarEnabledState();
  // Moves the scroll offset back into the scroll range (a quiet clamping scroll).
  void ClampScrollPosition();
  bool HasOverlayScrollbars() const;
  // Whether this view is the page's global root scroller (none is yet: false).
  bool IsGlobalRootScroller() const;
  // After scrollbars came or went: a pending layout runs now, as the room changed (not with
  // overlay scrollbars).
  void UpdateAfterScrollbarChange();
  // Sets the scrollbars a first pass asks for in one step (with the global root scroller rule).
  void UpdateScrollbarPresence();
  void UpdateScrollbarPresenceIfEnabled();
  // The contents size (the layout root's document rectangle at the last layout); setting a new
  // one updates the scrollbars and scrolls to the fragment anchor again.
  ViewSize contents_size() const { return contents_size_; }
  void SetContentsSize(ViewSize size);
  // Takes the contents size and scroll origin from the layout root after a layout.
  void AdjustViewSize();
  void AdjustViewSizeAndLayout();
  // Whether the view scrolls: 0 it may, 1 its contents fit, 2 its owner shows no box, 3 its
  // style or owner forbids scrolling.
  int32_t ScrollableState() const;
  bool IsScrollable() const { return ScrollableState() == 0; }
  // A main frame's viewport changed: the layout size handling runs and the scrollbars follow.
  void HandleMainFrameViewportChange();
  // The square left between the ends of two scrollbars (empty with overlay scrollbars, or when a
  // single scrollbar spans the frame), and whether the view keeps one.
  IntRect ScrollCornerRect() const;
  bool HasScrollCorner() const { return has_scroll_corner_; }
  void UpdateScrollCorner();
  bool ScrollbarsLeaveCorner() const;
  // Whether `point` (in the view's frame coordinates) lies in the scroll corner.
  bool IsPointInScrollCorner(IntPoint point) const;
  // The view's scrollbar under `point` (frame coordinates; left and top edges inside, right and
  // bottom outside), or null.
  Scrollbar* ScrollbarAtPoint(IntPoint point) const;
  // Whether the user may scroll along `orientation`: not in a direction whose mode is always
  // off, and never under root-layer scrolling.
  bool UserScrollable(ScrollbarOrientation orientation) const;
  // How far the contents scroll along `orientation` (at least 0).
  int32_t MaximumScrollExtent(ScrollbarOrientation orientation) const;
  // The scroll range: from minus the scroll origin to the contents less the visible size.
  IntPoint MaximumScrollPosition() const;
  IntPoint MinimumScrollPosition() const;
  // The scroll origin: minus the layout root's document rectangle's origin.
  IntPoint scroll_origin() const { return scroll_origin_; }
  // The scrollbars' enabled states follow the contents after a change.
  void ScrollbarsChanged();
  bool scrollbar_setup_in_progress() const { return scrollbar_setup_in_progress_; }

  // --- Reacting to scrolls, the fragment anchor (frame_view_scroll_offset.cc) ---
  // The view's reaction to a new scroll offset of `type`: it keeps the offset and the pending
  // scroll delta, ends a fragment anchor's wait (user, programmatic and compositor scrolls),
  // moves what is fixed to the viewport, schedules a synthetic mouse move so hover follows the
  // contents, tells the page client (user and compositor scrolls) and starts the scroll-end
  // timer. Nothing when the offset is unchanged.
  void HandleScrollOffsetChange(float x, float y, ViewScrollType type);
  // The scroll movement not yet painted: taken (and zeroed) by FlushPendingScrollDelta, which
  // repaints what the scroll moved.
  float pending_scroll_delta_x() const { return pending_scroll_delta_x_; }
  float pending_scroll_delta_y() const { return pending_scroll_delta_y_; }
  void FlushPendingScrollDelta();
  void UpdateFixedObjectsAfterScroll();
  void UpdateAfterScroll();
  // The frame rectangle changed: the layout size follows it.
  void OnFrameRectChange();
  // Scrolls to the fragment of `url` (after the '#', percent-decoded): the element with that id
  // (or an anchor with that name) becomes the document's target and the fragment anchor, kept in
  // view after each layout until the document has loaded. "top" and the empty fragment scroll to
  // the top. With `do_not_scroll` only the target changes.
  void HandleUrlFragment(const std::string& url, bool do_not_scroll = false);
  // False when the fragment names nothing (and is neither empty nor "top") or the document
  // cannot be scrolled yet (then it is marked pending).
  bool ProcessFragmentAnchor(const std::string& fragment, bool do_not_scroll);
  void ScrollToFragmentAnchor();
  // Drops the fragment anchor when no layout is pending (a scroll while idle ends its wait).
  void DropFragmentAnchorIfIdle();
  // The node kept in view (an element, or the document itself for the top), or null.
  Node* fragment_anchor() const { return fragment_anchor_; }

  // --- Printing (frame_view_printing.cc) ---
  // Lays the document out for printing on pages of `page_width` x `page_height` (CSS pixels): the
  // layout root takes the page's logical size; a document wider than the page (along its inline
  // axis) is laid out again on a page widened up to `maximum_shrink_factor` times, keeping the
  // shape of the `reference_width` x `reference_height` page, and what still reaches past that
  // page is clipped from the overflow. Without a layout root the view's size is adjusted alone.
  void LayoutForPrinting(float page_width, float page_height, float reference_width,
                         float reference_height, float maximum_shrink_factor);
  // Printing ended: the layout root follows the view's size again (laid out at the next layout).
  void EndLayoutForPrinting();

  // --- Painting (frame_paint_controller.cc) ---
  // The document's paint as last laid out, recorded into a new finalized list. Without an area:
  // what the view shows (scrolled, with its scrollbars), as its paint step records it. With one:
  // the part of the document inside `area` (document coordinates, the scroll offset left out)
  // moved to the list's origin, without scrollbars, as images of the document and printed pages
  // cut it; `backgrounds` says whether the boxes' backgrounds are drawn (a print may leave them
  // out) and what lies under the canvas colour.
  base::RefPtr<gfx2d::DisplayList> PaintWithContext() const;
  base::RefPtr<gfx2d::DisplayList> PaintWithContext(const gfx2d::IntRect& area) const;
  base::RefPtr<gfx2d::DisplayList> PaintWithContext(
      const gfx2d::IntRect& area, const runtime_base::BackgroundPainting& backgrounds) const;

  // --- Auto-size (frame_view_auto_size.cc) ---
  // The view sizes itself to its document between `minimum` and `maximum` before each layout
  // (FrameAutoSizer); the layout size follows the view's size. The sizes come from the embedder:
  // a negative component counts as 0 and a maximum below the minimum is raised to it. Enabling
  // again with the same sizes keeps the record's state. Disabling lets go of the record: the layout
  // size stops following the frame size and both scrollbar modes become automatic and unlocked.
  // Nothing without a record.
  void EnableAutoSize(ViewSize minimum, ViewSize maximum);
  void DisableAutoSize();
  FrameAutoSizer* auto_sizer() const { return auto_size_.get(); }
  bool layout_size_follows_frame_size() const { return layout_size_follows_frame_size_; }

  // --- Scroll notices and viewport lookups (frame_view_page_lookups.cc) ---
  // Tells the page client that the frame's scroll position changed (its embedder keeps it) and,
  // for a main frame, that the main frame scrolled.
  void SaveScrollPositionAndNotify();
  // How the viewport scrolls when a scroll asks for the style's behaviour: smooth when the
  // scrolling element's style says so, else instant.
  static constexpr int32_t kViewportScrollInstant = 1;
  static constexpr int32_t kViewportScrollSmooth = 2;
  int32_t ViewportScrollBehavior();

  // --- Tracked invalidations (frame_view_tracked_invalidations.cc) ---
  // While tracking is on, the view keeps what its paint-invalidation walks repainted: for each
  // repaint the layout node's name and the reason (0 a repaint of what changed, else the reason
  // the node was repainted whole). Turning it off drops the list.
  struct TrackedInvalidation {
    RefString text;
    uint64_t reason = 0;
  };
  // The view's record of tracked invalidations, present while tracking is on.
  using TrackedInvalidationList = BufferVector<TrackedInvalidation>;
  void SetTracksInvalidations(bool on);
  bool tracks_invalidations() const { return tracked_invalidations_ != nullptr; }
  // Appends an entry for `node` (nothing while tracking is off).
  void RecordTrackedInvalidation(const LayoutNode& node, uint64_t reason);
  const TrackedInvalidationList* tracked_invalidations() const {
    return tracked_invalidations_.get();
  }
  // The entries of every in-process view of the page's frame tree that tracks them, the frames in
  // pre-order from the top one: each a dictionary of kTrackedObjectKey (the node's name) and
  // kTrackedReasonKey (the reason as text). Null while this view does not track.
  static constexpr char kTrackedObjectKey[] = "object";
  static constexpr char kTrackedReasonKey[] = "reason";
  std::unique_ptr<base::ValueList> CollectTrackedInvalidations() const;
  // This view's entries as text, one line each ("  name: reason"); empty while it does not track.
  std::string TrackedInvalidationsAsText() const;

  // --- Coordinates (frame_view_coordinates.cc) ---
  // Contents coordinates (the document's) and frame coordinates (the view's visible area, which
  // scrolling does not move) differ by the floored scroll offset; the root frame's are those of
  // the topmost local view, reached through the frame rectangles of the views between.
  IntPoint ContentsToFrame(IntPoint point) const;
  IntRect ContentsToFrame(IntRect rect) const;
  IntPoint FrameToContents(IntPoint point) const;
  IntRect FrameToContents(IntRect rect) const;
  FloatPoint FrameToContentsFloat(FloatPoint point) const;
  // A point of this view's frame in its parent view's frame, and back.
  IntPoint ConvertPointToContainingView(IntPoint point) const;
  IntPoint ConvertPointFromContainingView(IntPoint point) const;
  IntRect ConvertRectToContainingView(IntRect rect) const;
  IntRect ConvertRectFromContainingView(IntRect rect) const;
  // Between a child view's own space and this view's (as its parent): the child's frame
  // location added or taken off.
  static IntPoint ChildPointToSelf(const FrameView& child, IntPoint point);
  static IntRect ChildRectToSelf(const FrameView& child, IntRect rect);
  static IntPoint SelfPointToChild(const FrameView& child, IntPoint point);
  static IntRect SelfRectToChild(const FrameView& child, IntRect rect);
  // Between the content box of this view's owner (where the view shows) and the parent view's
  // frame: the owner's placement in the parent's contents, less the parent's floored scroll
  // offset. A view without a parent maps points and rectangles unchanged.
  IntPoint MapOwnerPointToParent(IntPoint point) const;
  IntRect MapOwnerRectToParent(IntRect rect) const;
  IntPoint MapParentPointToOwner(IntPoint point) const;
  IntRect MapParentRectToOwner(IntRect rect) const;
  // Asks the owner's box to repaint where `rect` (this view's frame coordinates) shows in it:
  // the rectangle moved by the owner's content-box offset, in layout units (saturated). Returns
  // that rectangle; an empty one, and no repaint, for an empty `rect` and without an owner box.
  runtime_base::SubpixelRect InvalidateRectInOwner(IntRect rect);
  IntPoint ConvertToRootFrame(IntPoint point) const;
  IntPoint ConvertFromRootFrame(IntPoint point) const;
  IntPoint ContentsToRootFrame(IntPoint point) const;
  IntRect ContentsRectToRootFrame(IntRect rect) const;
  IntPoint RootFrameToContents(IntPoint point) const;
  FloatPoint RootFrameToContentsFloat(FloatPoint point) const;
  // The viewport is the root frame (the page is not scaled).
  IntPoint ViewportToContents(IntPoint point) const { return RootFrameToContents(point); }
  IntRect ViewportRectToContents(IntRect rect) const;
  // A float point of the viewport (no scale applied), floored with saturation, in contents.
  IntPoint UnscaledViewportToContents(FloatPoint point) const;
  IntPoint ContentsToViewport(IntPoint point) const { return ContentsToRootFrame(point); }
  IntRect ContentsRectToViewport(IntRect rect) const { return ContentsRectToRootFrame(rect); }
  // A quad in `box`'s own space (its border box's origin) in this view's frame: placed in the
  // document where layout put the box, less the scroll offset. Unchanged before the document has a
  // layout tree. Boxes carry no transforms, so the placement is a move.
  FloatQuad MapQuadToViewFrame(const BoxLayoutNode& box, FloatQuad quad) const;
  // The offset and scale an embedder gives the input events it forwards to this view; the scale
  // input sees is the page's visual viewport scale times the view's own.
  void SetInputOffsetAndScale(IntPoint offset, float scale);
  IntPoint InputOffset() const { return input_offset_; }
  float InputScale() const;

  // --- Visibility and render throttling (frame_view_throttling.cc) ---
  // A view is throttled while it is forced to be (a child frame before its document may render,
  // under FrameRuntimeSwitches::subframe_throttling), or, with hidden-frame throttling on, while
  // a throttled view holds it or it is hidden from sight and cross-origin to its top frame.
  // CanThrottleRendering is that test; ShouldThrottleRendering adds that the frame shows a
  // document and that throttling is on at all. A throttled view stops at compositing (state 12)
  // and every per-view walk leaves it out with its descendants.
  bool CanThrottleRendering() const;
  bool ShouldThrottleRendering() const;
  bool hidden_for_throttling() const { return hidden_for_throttling_; }
  bool subtree_throttled() const { return subtree_throttled_; }
  bool forced_throttling() const { return forced_throttling_; }
  // Takes new throttling inputs: `hidden` counts only for a view with an area whose owner
  // element has a layout node. With `recurse`, a change of the view's answer (or `force_update`)
  // reaches the child views as their subtree input. When throttling ended (or with
  // `force_update`) the view asks for a visual update and its paint properties, its owner's and
  // its layout root's are brought up again.
  void RefreshThrottling(bool hidden, bool subtree_throttled, bool force_update, bool recurse);
  // Shows and hides the view; the child views and registered objects hear whether the view they
  // are shown in is visible.
  void Show();
  void Hide();
  void SetParentVisible(bool visible);
  // The frame's document may render: once the frame committed its first real load, forced
  // throttling ends and the throttling inputs are taken again (a main frame's page client hears
  // of it). Earlier calls do nothing.
  void EndForcedThrottling();
  // Makes the owner element's visibility observer once, for a frame whose owner is an element:
  // it watches the element against its document's viewport and tells OnOwnerVisibilityChanged
  // whenever the element comes into sight or leaves it. The view is hidden for throttling while
  // its owner element is out of sight.
  void CreateOwnerObserver();
  bool has_owner_observer() const { return owner_observer_ != nullptr; }
  void OnOwnerVisibilityChanged(bool visible);
  // The end of a lifecycle update to `target` on this local root's view, over every view of its
  // frame tree, throttled or not: a finished update (18) records how near cross-origin frames
  // came to being seen, and a view whose owner element lost its layout node stops being hidden.
  void UpdateThrottlingForLifecycle(int32_t target);
  // Raises the document's visibility level (Document::RecordDeferredLoadReason) from where the
  // view lies in its parent view: 5 in sight, one less for each parent height below the
  // parent's scroll offset (up to three away), the parent's level for an empty or off-side
  // rectangle, 6 without a parent view and an owner that shows no box. Cross-origin frames only.
  void RaiseDocumentVisibilityLevel();
  // Runs `step` on the view and then the local descendant views in tree order, leaving out a
  // throttled view together with its descendants.
  void ForEachUnthrottledView(const std::function<void(FrameView&)>& step);

  // --- Scroll areas, scrolling reasons and geometry (frame_view_scrollable_areas.cc) ---
  // The area that scrolls the view's layout viewport: the view's own, or with root-layer
  // scrolling the layout root's (none exists yet: null). ScrollAreaForScrolling prefers the root
  // frame viewport when the view has one.
  ViewScrollArea* LayoutViewportScrollableArea();
  ViewScrollArea* ScrollAreaForScrolling();
  ViewScrollArea* CombinedRootViewport() const { return root_frame_viewport_; }
  void set_root_frame_viewport(ViewScrollArea* viewport) { root_frame_viewport_ = viewport; }
  // A main frame's view, once its document made its layout root: builds the root viewport from
  // the page's scaled viewport and the view's layout viewport, keeps it as the view's root frame
  // viewport and names it in the page's root-scroller record. Nothing for a child frame's view,
  // a view whose frame has no page or a view whose layout root scrolls in its place.
  void CreateRootFrameViewport();
  // The root viewport that scripts, input and scroll-into-view at the top of the document scroll
  // (its viewports' offsets brought up to date), or null when the view has none: those scroll
  // the layout viewport directly then.
  RootViewport* RootViewportForScrolling();
  // The layout node of ViewportDefiningElement (null without a styled document element).
  LayoutNode* ViewportDefiningLayoutObject() const;
  // The layout width in CSS pixels of the layout root's zoom.
  int32_t ZoomAdjustedLayoutWidth() const;
  // Why scrolling the view must run on the main thread (kScrollingReason* bits of
  // frame_view_layout_support.h; 0 while throttled): backgrounds fixed to the viewport, and, for
  // a view that input or script may scroll, a scroll area inside it whose box the compositor
  // does not scroll (HasMainThreadScrollingArea).
  uint32_t MainThreadScrollingReasons() const;
  bool HasMainThreadScrollingArea() const;
  // The reasons of the view's frame and its ancestors (with kScrollingReasonThreadedScrollingOff
  // when the settings turn threaded scrolling off); only for a frame under an in-process main
  // frame that is its local root.
  uint32_t CollectScrollingReasonsForSubtree() const;
  // Gives the scrolling layer of `frame`'s view and of its descendants' views their reasons,
  // each view's own with those of the views above it (`inherited`); throttled views and their
  // subtrees are left alone. A main frame's reasons are kept on `root_view`.
  static void PropagateScrollingReasons(FrameView* root_view, Frame* frame, uint32_t inherited);
  uint32_t main_thread_scrolling_reasons() const { return main_thread_scrolling_reasons_; }
  // The scrolling layer the compositor made for the view's own scrolling (null: none), kept by
  // the compositor while the view uses it.
  ScrollingLayer* layer_for_scrolling() const { return layer_for_scrolling_; }
  void set_layer_for_scrolling(ScrollingLayer* layer) { layer_for_scrolling_ = layer; }
  // The rectangle (whole pixels, the parent's side of the frame) that clips the view; a new one
  // tells the scroll area its geometry changed.
  void SetParentClipRect(const gfx2d::IntRect& rect);
  const gfx2d::IntRect& parent_clip_rect() const { return parent_clip_rect_; }
  // Clips `rect` (1/64 px) to the parent clip rectangle moved by the floored scroll offset;
  // whether anything is left. A frame without a parent leaves it whole (true).
  bool ClipToParentClipRect(runtime_base::SubpixelRect* rect) const;
  // Moves `rect` back by that clip rectangle's origin (a frame with a parent only).
  void MapByParentClipOrigin(runtime_base::SubpixelRect* rect) const;
  // Maps `rect` from `object`'s space to `ancestor`'s (null: to the top document, crossing
  // frames) and then into the visible part of the root frame: less the scroll offset of
  // `ancestor`'s view, or of the top frame's.
  // The rectangle is in 1/64 px; after the mapping it is made whole pixels (the enclosing
  // rectangle) before the scroll offset, which keeps its fraction, is taken off.
  void MapRectToRootFrameViewport(runtime_base::SubpixelRect* rect, const LayoutNode& object,
                                  const LayoutNode* ancestor) const;
  // Runs `operation` on `object` and its descendants in pre-order, leaving out text nodes (whose
  // subtrees hold nothing).
  static void ApplyToLayoutSubtree(LayoutNode* object,
                                   const std::function<void(LayoutNode&)>& operation);
  // The view's override of the page's root or container layer: a new one (or none) replaces and
  // destroys the old; an old root override is told to release its contents first.
  void SetLayerOverride(PageLayerRole role, std::unique_ptr<ViewLayerOverride> layer);
  ViewLayerOverride* root_layer_override() const { return root_layer_override_.get(); }
  ViewLayerOverride* container_layer_override() const { return container_layer_override_.get(); }

  // --- Scrollbars, scroll offset and layout roots (frame_view_layout_support.cc) ---
  // The view's own scrollbars: each while it is present, else null.
  Scrollbar* HorizontalScrollbar() const;
  Scrollbar* VerticalScrollbar() const;
  // Gives the view its scrollbar of `orientation` (null: none) and marks it present or absent.
  void SetScrollbar(ScrollbarOrientation orientation, std::unique_ptr<Scrollbar> scrollbar);
  // The scroll offset floored to whole pixels (saturating): both, x alone, y alone.
  IntPoint FlooredScrollOffset() const;
  int32_t FlooredScrollOffsetX() const { return FlooredScrollOffset().x; }
  int32_t FlooredScrollOffsetY() const { return FlooredScrollOffset().y; }
  // A point in `scrollbar`'s own space to the view's space (the visible area's, which scrolling
  // does not move) and back. The view's own scrollbars sit in that space; any other scrollbar (a
  // scrolling box's) sits in the contents and moves with them, so the floored scroll offset enters
  // its conversion. Saturating.
  IntPoint ConvertFromScrollbarToView(const Scrollbar& scrollbar, IntPoint point) const;
  IntPoint ConvertFromViewToScrollbar(const Scrollbar& scrollbar, IntPoint point) const;
  // Whether every subtree root waiting for layout can still be laid out on its own
  // (LayoutNode::IsLayoutRootCandidate); when one cannot, the whole tree is laid out instead.
  bool SubtreeRootsAreLayoutRoots();

  // The process-wide count of layout entries in progress.
  static int32_t LayoutCounter();

 private:
  // The begin and end trace events of one layout (while kLayoutTraceCategory is on), the end one
  // with the statistics; the layout view gives the counters back when the layout ends.
  class LayoutTraceEvents {
   public:
    explicit LayoutTraceEvents(FrameView& view);
    ~LayoutTraceEvents();
    LayoutTraceEvents(const LayoutTraceEvents&) = delete;
    LayoutTraceEvents& operator=(const LayoutTraceEvents&) = delete;

   private:
    FrameView& view_;
  };

  // ForEachUnthrottledView.
  void ForEachViewInSubtree(const std::function<void(FrameView&)>& step) {
    ForEachUnthrottledView(step);
  }
  // The timed steps, and the histogram each records into.
  enum class TimedStep { kStyleAndLayout, kPaintInvalidation, kPrePaint, kPaint };
  // Adds the time since `start` (StyleTimingNow seconds) to the step's histogram, in
  // microseconds.
  static void RecordPhaseTime(TimedStep step, double start);
  std::vector<FrameView*> LocalChildViews() const;
  bool DocumentActive() const;
  // The document's layout view (null when it has none or another tree stands in for it).
  LayoutView* DocumentLayoutView() const;
  bool LateInvalidationRefused() const;
  void RequestVisualUpdate();
  // The layout root as a layout node when it is the document's layout view (null otherwise, and
  // for a tree that stands in for it), and the zoom of its style (1 without one).
  LayoutView* LayoutRootView() const;
  // A fixed background came or went: the compositor's record, or the paint properties, follow.
  void FixedBackgroundsChanged(LayoutNode* node);
  float LayoutRootZoom() const;
  // The document's font selector, with this view registered as its client (null without a style
  // record).
  DocumentFontSelector* FontSelectorForLayout();

  // The view's scrolling part in its parent's scroll areas. The view's animated scroll is run by
  // its own ServiceScrollableAreas, so the parent finds no work in it.
  class ScrollArea final : public ViewScrollArea, public ScrollableArea {
   public:
    explicit ScrollArea(FrameView* view) : view_(view) {}
    FrameView* view() const { return view_; }
    // The view's scrollbars came or went: the view draws again with them.
    void ScrollbarExistenceDidChange() override;
    bool NeedsScrollService() const override { return false; }
    void ServiceScroll() override;
    // The view's own scrollbars scroll the view (a user's scroll).
    void ScrollFromScrollbar(ScrollbarOrientation orientation, float position) override;
    // A scrollbar's hovered or pressed part changed: the view draws again.
    void ScrollbarNeedsRepaint(const Scrollbar& scrollbar) override;

   private:
    FrameView* view_;
  };

  // The auto-size step before a layout (nothing unless auto-sizing is on).
  void ApplyAutoSize();
  // Makes or drops the view's scrollbar of `orientation` (a new one drawn as the theme says).
  void SetHasScrollbar(ScrollbarOrientation orientation, bool present);
  // The frame size less the room the present scrollbars take.
  ViewSize VisibleSizeWithoutScrollbars() const;
  // The first layout's scrollbar modes, and those of later layouts.
  void ApplyScrollbarModesForLayout();

  // Tells the view when the document's font faces change.
  class FontClient final : public FontSelectorClient {
   public:
    explicit FontClient(FrameView* view) : view_(view) {}
    void FontsNeedUpdate(DocumentFontSelector*) override { view_->FontsChanged(); }

   private:
    FrameView* view_;
  };

  friend class FrameViewTestPeer;

  InProcessFrame* frame_;
  Document* document_;
  bool disposed_ = false;
  PointerSet<WidgetUpdateTarget> widget_updates_;
  MethodTimer widget_update_timer_{this, &FrameView::RunWidgetUpdates};
  MethodTimer post_layout_timer_{this, &FrameView::PerformPostLayoutTasks};
  MethodTimer scroll_end_timer_{this, &FrameView::OnScrollEndTimer};
  PointerSet<EmbeddedPart> embedded_parts_;
  std::unique_ptr<PointerSet<ViewScrollArea>> scroll_areas_;
  ScrollArea scroll_area_{this};
  ViewWidget widget_;
  std::vector<Scrollbar*> child_scrollbars_;
  std::vector<IntRect> tickmarks_;
  PointerSet<ViewRegisteredObject> registered_objects_;
  PointerSet<LayoutNode> fixed_backgrounds_;
  PointerSet<LayoutNode> fixed_positions_;
  PointerSet<LayoutNode> orthogonal_roots_;
  std::vector<LayoutNode*> orthogonal_roots_in_order_;
  bool orthogonal_roots_ordered_ = false;
  std::vector<FrameView*> child_views_;
  // Told to the view's tasks: false once the view is gone.
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
  // The throttling inputs.
  bool hidden_for_throttling_ = false;
  bool subtree_throttled_ = false;
  bool forced_throttling_ = false;
  // The owner element's visibility observer (CreateOwnerObserver); it forgets the view when the
  // view goes.
  class OwnerObserver;
  std::shared_ptr<OwnerObserver> owner_observer_;
  // Scroll areas, scrolling reasons and layers (frame_view_scrollable_areas.cc).
  ViewScrollArea* root_frame_viewport_ = nullptr;
  // The root frame viewport this view built (CreateRootFrameViewport).
  std::unique_ptr<RootFrameViewport> own_root_frame_viewport_;
  ScrollingLayer* layer_for_scrolling_ = nullptr;
  uint32_t main_thread_scrolling_reasons_ = 0;
  gfx2d::IntRect parent_clip_rect_;
  std::unique_ptr<ViewLayerOverride> root_layer_override_;
  std::unique_ptr<ViewLayerOverride> container_layer_override_;
  bool can_have_scrollbars_ = true;
  int32_t horizontal_scrollbar_mode_ = 0;
  int32_t vertical_scrollbar_mode_ = 0;
  bool horizontal_mode_locked_ = false;
  bool vertical_mode_locked_ = false;
  uint32_t base_background_color_ = 0xFFFFFFFFu;
  int32_t presentation_mode_ = 1;
  int32_t layout_size_change_count_ = 0;
  DocumentLayoutTree document_layout_tree_{this};
  FrameLayoutTree* layout_tree_ = &document_layout_tree_;
  PageClient* page_client_ = nullptr;
  TopBarState top_bar_;
  std::vector<AnnotatedRegion> annotated_regions_;

  bool scrollbars_need_update_ = false;
  bool needs_paint_property_update_ = true;
  ViewSize layout_size_;
  bool layout_size_follows_frame_size_ = true;
  ViewSize last_layout_viewport_size_;
  ViewSize size_at_last_layout_;
  float zoom_at_last_layout_ = 1.0f;
  float scroll_offset_x_ = 0.0f;
  IntPoint input_offset_{0, 0};
  float input_scale_ = 1.0f;
  float scroll_offset_y_ = 0.0f;
  float pending_scroll_delta_x_ = 0.0f;
  float pending_scroll_delta_y_ = 0.0f;
  ViewSize contents_size_;
  IntPoint scroll_origin_;
  bool scrollbar_setup_in_progress_ = false;
  bool in_scrollbar_update_ = false;
  bool in_scrollbar_driven_layout_ = false;
  bool has_scroll_corner_ = false;
  std::unique_ptr<FrameAutoSizer> auto_size_;
  std::unique_ptr<TrackedInvalidationList> tracked_invalidations_;
  // The node the view keeps in view while its document loads (GC: reached through the
  // document, whose target it is, or the document itself).
  Node* fragment_anchor_ = nullptr;
  // A fragment that came before the document had a body, tried again at the next layout.
  std::string pending_fragment_;
  bool has_pending_fragment_ = false;
  RefString media_type_;
  RefString saved_media_type_;
  // The view's own scrollbars and whether each is present (bit 0 horizontal, bit 1 vertical);
  // after the scrolling part and the child widgets, which it tells as it goes.
  ViewScrollbars scrollbars_{this, &scroll_area_};

  bool full_layout_scheduled_ = false;
  SeparateLayoutRootList subtree_roots_;
  SeparateLayoutRootList deferred_roots_;
  bool layout_scheduling_allowed_ = true;
  bool in_post_layout_tasks_ = false;
  int32_t layout_count_ = 0;
  int32_t overflow_refresh_count_ = 0;
  std::unique_ptr<LayoutStatistics> layout_statistics_;
  PaintInvalidationCounts last_paint_invalidation_;
  int32_t nested_layout_depth_ = 0;
  bool first_layout_pending_ = true;
  bool layout_finished_ = true;
  bool late_invalidation_allowed_ = true;
  int32_t lifecycle_target_ = 0;
  bool lifecycle_updates_begun_ = false;
  std::vector<std::function<void()>> post_layout_tasks_;
  std::vector<std::function<void()>> update_observers_;
  std::unique_ptr<PaintListBuilder> paint_controller_;
  FontClient font_client_{this};
  // Cleared when the view goes, so that the selector never calls it after.
  std::shared_ptr<FontSelectorClientLink> font_link_;
};

// Free form of the layout entry, for callers that hold only a view.
inline void UpdateLayoutIfNeeded(FrameView* view) { view->UpdateLayoutIfNeeded(); }

}  // namespace engine

#endif  // ENGINE_FRAME_FRAME_VIEW_H_
