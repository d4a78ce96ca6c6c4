// PageContentView: the widget-layer view that shows a hosted page: it keeps the page's view at
// its own size and paints the page: the frames the page process draws once it sends any, the
// page's background bitmap until then. It schedules its paint again at each new frame of either,
// and routes the mouse presses, moves and releases it receives to the page's view as mouse
// records (positions relative to the view, which are the page's), the way a script's
// pushInputEvent routes them, and its wheel turns and touches as wheel and touch records; once
// pressed, the window's key messages go to the page's view as key records too.
//
//   app::PageContentView view(holder->contents());
//   root_view->AddChildView(&view);        // view.set_owned_by_client() is set by the constructor
//   view.SetBoundsRect({0, 20, 800, 580}); // the page's view is resized to 800 x 580 (DIP)
//
// The view asks the page process for a frame (a begin-frame signal with the view's size) when it
// is laid out, when the page's background changes and when the page says it has something new to
// show (a new document, a change of its style, layout or tree): at most once a kFrameInterval, so
// a page at rest is not asked at all. Only a view inside a widget asks; what the page wanted while
// no view could ask is asked at the first paint of one. Frames are checked against the buffers the
// page announced and the view's size (app/graphics/page_frame_receiver.h); a refused one is logged
// and the view keeps what it showed. Each frame of the page that a view paints for the first time
// is reported to the contents once the paint is over (HostedPageContents::NotifyFrameShown), so the
// page's observers hear when it reached the screen. The frames of one contents are kept once, with
// the contents, for every view of it: a page may have several views (a window's content view and
// the inspection tools' view of the same page), and the one in the window must show the frames
// whichever view was made first. That store is the contents' frame message handler unless another
// (an offscreen view's widget) took that place first.
//
// The view does not own the page; the contents must outlive it or be forgotten through
// ForgetContents (a window does so when its page goes). It is owned by whoever made it, never by
// its parent view. Main thread only.

#ifndef APP_API_WINDOW_PAGE_CONTENT_VIEW_H_
#define APP_API_WINDOW_PAGE_CONTENT_VIEW_H_

#include <stdint.h>

#include <map>
#include <memory>

#include "app/graphics/page_frame_receiver.h"
#include "base/memory/weak_link.h"
#include "base/tasks/loop_timer.h"
#include "base/time/time_values.h"
#include "gfx2d/bitmap.h"
#include "runtime_base/page/hosted_page_contents.h"
#include "runtime_base/ui/views/view.h"

namespace app {

class PageFrameStore;

class PageContentView final : public runtime_base::View,
                              private runtime_base::SizedPageView::FrameObserver {
 public:
  static constexpr base::Duration kFrameInterval = base::Duration::FromMicroseconds(16666);

  // `contents` may be null: the view then paints its background only.
  explicit PageContentView(runtime_base::HostedPageContents* contents);
  ~PageContentView() override;

  runtime_base::HostedPageContents* contents() const { return contents_; }
  // The page is going: nothing more is painted or resized. Called while the contents still
  // exists (from its destruction notice at the latest).
  void ForgetContents();

  // Whether the view shows frames the page process drew.
  bool shows_page_frames() const;

  // View. Layout keeps the page's view at the view's size; OnPaint draws the page's pixels.
  void Layout() override;
  void OnPaint(gfx2d::Canvas* canvas) override;
  // A press is taken (true) whenever there is a page, so the release comes here as well.
  bool OnMousePressed(const runtime_base::UiPoint& point) override;
  void OnMouseMoved(const runtime_base::UiPoint& point) override;
  void OnMouseReleased(const runtime_base::UiPoint& point, int32_t button_flags) override;
  // Key downs, key ups and characters become key records for the page's view.
  bool OnKeyMessage(uint32_t message, uint64_t key) override;
  // A view showing a page takes the keys.
  bool TakesKeyMessages() const override { return contents_ != nullptr; }
  // The page's unused presses and releases come back through its contents' requests
  // (HandleKeyboardEvent) to the window, whose key handler runs the accelerators.
  bool HandsBackUnusedKeys() const override { return contents_ != nullptr; }
  // A wheel turn becomes a wheel record (kPixelsPerWheelNotch pixels a notch, a notch away from
  // the user scrolling up), and a sideways tilt one across (a notch to the right scrolling right);
  // a touch becomes a touch record holding every finger down on the view.
  // Both are taken whenever there is a page (a touch while kMaxTouchPoints fingers are down is
  // not).
  static constexpr float kPixelsPerWheelNotch = 100.0f;
  bool OnMouseWheel(const runtime_base::UiPoint& point, int32_t delta, int32_t key_state) override;
  bool OnMouseHorizontalWheel(const runtime_base::UiPoint& point, int32_t delta,
                              int32_t key_state) override;
  bool OnTouch(TouchPhase phase, uint32_t touch_id, const runtime_base::UiPoint& point,
               bool primary) override;

 private:
  // Routes a wheel record at `point` with the key state's modifiers; `ticks_x` and `ticks_y` are
  // notches, positive scrolling left and up.
  bool RouteWheel(const runtime_base::UiPoint& point, float ticks_x, float ticks_y,
                  int32_t key_state);
  // SizedPageView::FrameObserver.
  void OnPageFrame() override;
  friend class PageFrameStore;
  // The store took a new frame of the page.
  void OnStoredFrame();
  // Sends one begin-frame signal to the page process.
  void RequestPageFrame();
  // The page has something new to show: one begin-frame signal now, or at the end of the
  // frame interval when the last one went out less than an interval ago.
  void OnPageWantsFrame();
  // The paint drew the store's frame: the first view to show a new frame tells the contents,
  // after the paint.
  void NoteFrameShown();
  void ReportFrameShown();

  // Hands the page a mouse record of `kind` at `point`.
  void RouteMouse(int32_t kind, const runtime_base::UiPoint& point, int32_t button,
                  int32_t modifiers, int32_t click_count);

  runtime_base::HostedPageContents* contents_;
  // The frames of the contents, shared with its other views; null when another handler takes
  // them.
  PageFrameStore* store_ = nullptr;
  // The request held back to keep the frame rate.
  base::LoopTimer frame_timer_{/*retain_user_task=*/false, /*repeating=*/false};
  base::WeakLinkIssuerFor<PageContentView> weak_links_{this};
  // The primary button went down here and has not come up yet.
  bool pressed_ = false;
  // The presses of one run of clicks: the count of the last, where and when (input time stamp,
  // seconds) it was. A press counts on from the last when it comes soon enough and near enough.
  int32_t click_count_ = 0;
  runtime_base::UiPoint last_press_point_;
  double last_press_time_ = 0;
  // The fingers down on the view, by their ids, as the page last heard of them; the id of the
  // last touch record.
  std::map<uint32_t, runtime_base::TouchPointRecord> touches_;
  uint32_t last_touch_record_id_ = 0;
};

}  // namespace app

#endif  // APP_API_WINDOW_PAGE_CONTENT_VIEW_H_
