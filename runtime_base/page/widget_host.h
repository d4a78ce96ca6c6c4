// WidgetHost: the main side of one page widget as a view that is not a window sees it: its ids,
// whether it is hidden, what its view told it (shown, hidden, resized, background opacity, lost
// capture), the input forwarded to the page, and the begin-frame signals sent to the page.
//
//   runtime_base::WidgetHost widget(&contents);       // the page's main widget
//   widget.set_frame_sink(&sink);                     // where the page's frames go
//   widget.SetView(view);                             // the view that shows it
//   widget.SendBeginFrame(args);                      // the page may submit a frame now
//
// Until the page paints, the page's frame is its SizedPageView's bitmap: a new frame of that view
// damages the whole of it and asks for begin-frame signals; at the next signal the bitmap goes to
// the frame sink with the damage, and a signal with nothing new stops the signals. The main
// widget of a page contents also sends each signal to the page process (with the view's size)
// and hands the page's frame messages to the sink; once the sink showed a frame of the page,
// the colour frames stop and the signals keep going, since only the page knows when it has
// something new. Input goes to the view's recorded input routes, which hand the mouse records
// of a hosted page on to its page process. Main thread only; the widget owns
// neither its view nor its frame sink, and both must outlive their registration (a view clears
// itself with SetView(nullptr) before it goes).

#ifndef RUNTIME_BASE_PAGE_WIDGET_HOST_H_
#define RUNTIME_BASE_PAGE_WIDGET_HOST_H_

#include <stdint.h>

#include <vector>

#include "base/time/time_values.h"
#include "gfx2d/bitmap.h"
#include "gfx2d/geometry.h"
#include "runtime_base/page/hosted_page_contents.h"
#include "runtime_base/page/recorded_page_input.h"
#include "runtime_base/ui/input_event_records.h"
#include "runtime_base/ui/views/widget_view.h"

namespace runtime_base {

// The arguments of one begin-frame signal, in the order the page reads them.
struct BeginFrameRecord {
  base::MonotonicTime frame_time;
  base::MonotonicTime deadline;
  base::Duration interval;
  uint64_t sequence_number = 0;
  int32_t source_id = 0;
  int32_t kind = 1;
  uint8_t flag = 1;
};

class WidgetHost final : private SizedPageView::FrameObserver, private PageFrameMessageHandler {
 public:
  // Where the page's frames and its begin-frame requests go (the widget's view).
  class FrameSink {
   public:
    // The page's bitmap with the part of it that changed since the last frame.
    virtual void SubmitPageFrame(const gfx2d::Bitmap& pixels, const gfx2d::IntRect& damage) = 0;
    // The page wants begin-frame signals (true) or no longer (false).
    virtual void RequestBeginFrames(bool needed) = 0;
    // A pixel buffer or frame message of the page process, for a view of `view_size` on this
    // side; true when it showed a frame of the page. The default shows none.
    virtual bool OnPageFrameMessage(const HostMessage& message, gfx2d::ISize view_size) {
      return false;
    }

   protected:
    virtual ~FrameSink() = default;
  };

  // The main widget of `contents` (which must outlive it): the page's process and routing ids,
  // hidden, its input going to the contents' view.
  explicit WidgetHost(HostedPageContents* contents);
  // A widget with its own ids (a popup's, a guest's); `page` draws it and takes its input.
  WidgetHost(int32_t process_id, int32_t routing_id, SizedPageView* page, bool hidden);
  // Whether a frame of the page process was shown (its frames replace the colour frames).
  bool page_paints() const { return page_paints_; }
  WidgetHost(const WidgetHost&) = delete;
  WidgetHost& operator=(const WidgetHost&) = delete;
  ~WidgetHost() override;

  int32_t process_id() const { return process_id_; }
  int32_t routing_id() const { return routing_id_; }
  // The page view that draws the widget and keeps its painted frames (may be null).
  SizedPageView* page() const { return page_; }
  bool is_hidden() const { return hidden_; }

  WidgetView* view() const { return view_; }
  void SetView(WidgetView* view) { view_ = view; }
  void set_frame_sink(FrameSink* sink) { frame_sink_ = sink; }
  FrameSink* frame_sink() const { return frame_sink_; }

  // What the view tells the widget.
  void WasShown();
  void WasHidden();
  void WasResized() { ++resized_count_; }
  void SetBackgroundOpaque(bool opaque) { background_opaque_ = opaque; }
  void LostCapture() { ++lost_capture_count_; }
  // Shuts the widget down: the widget forgets its view and frame sink, then destroys the view.
  void ShutdownAndDestroyWidget();

  // The two state queries of the view: whether the widget's delegate shows an opaque gutter, and
  // whether the widget sizes itself (a view then takes no resize lock).
  bool delegate_wants_opaque_gutter() const { return opaque_gutter_; }
  void set_delegate_wants_opaque_gutter(bool opaque) { opaque_gutter_ = opaque; }
  bool auto_resize_enabled() const { return auto_resize_; }
  void set_auto_resize_enabled(bool enabled) { auto_resize_ = enabled; }

  void ForwardMouseEvent(const MouseEventRecord& record);
  void ForwardWheelEvent(const WheelEventRecord& record);
  void ForwardKeyboardEvent(const KeyEventRecord& record);

  // Sends one begin-frame signal to the page (which may answer with a frame at once).
  void SendBeginFrame(const BeginFrameRecord& args);

  // What the widget was told, for its owners and tests.
  int32_t shown_count() const { return shown_count_; }
  int32_t hidden_count() const { return hidden_count_; }
  int32_t resized_count() const { return resized_count_; }
  int32_t lost_capture_count() const { return lost_capture_count_; }
  int32_t shutdown_count() const { return shutdown_count_; }
  bool background_opaque() const { return background_opaque_; }
  // The begin-frame signals sent, oldest first (the last kMaxKeptSignals).
  const std::vector<BeginFrameRecord>& sent_begin_frames() const { return sent_begin_frames_; }
  static constexpr size_t kMaxKeptSignals = 64;
  // The records the page received, oldest first.
  const RecordedPageInput* input() const { return page_; }

 private:
  // SizedPageView::FrameObserver: the page drew a new frame.
  void OnPageFrame() override;
  // PageFrameMessageHandler: the page process's own frames, and its word that it has a new one
  // to draw (which restarts the signals a page at rest let stop).
  void OnPageFrameMessage(const HostMessage& message) override;
  void OnPageFrameWanted() override;
  gfx2d::Bitmap CopyPageBitmap() const;

  const int32_t process_id_;
  const int32_t routing_id_;
  SizedPageView* const page_;
  // The contents whose process paints the page (the main widget's), or null.
  HostedPageContents* const contents_ = nullptr;
  // The sink showed a frame the page process drew: its colour frames are over.
  bool page_paints_ = false;
  bool hidden_;
  WidgetView* view_ = nullptr;
  FrameSink* frame_sink_ = nullptr;
  // The page has a frame the sink has not had yet (the whole view is damaged).
  bool frame_pending_ = true;
  bool begin_frames_requested_ = false;
  bool opaque_gutter_ = false;
  bool auto_resize_ = false;
  bool background_opaque_ = true;
  int32_t shown_count_ = 0;
  int32_t hidden_count_ = 0;
  int32_t resized_count_ = 0;
  int32_t lost_capture_count_ = 0;
  int32_t shutdown_count_ = 0;
  std::vector<BeginFrameRecord> sent_begin_frames_;
};

}  // namespace runtime_base

#endif  // RUNTIME_BASE_PAGE_WIDGET_HOST_H_
