// PageFrameProducer: the page process's side of a page's frames. At each begin-frame signal it
// asks the page's engine view for what it shows, plays that display list onto a raster canvas,
// and when the pixels changed writes them into a shared pixel buffer of the view's size and sends
// a composed frame naming that buffer (one root pass, one texture quad, the damage: the smallest
// rectangle holding every pixel that changed).
//
//   app::PageFrameProducer producer(main_frame_routing_id, [&](auto message) {
//     return frame->Send(std::move(message));
//   });
//   producer.OnBeginFrame(sequence, engine_view);     // on each PageBeginFrameMessage
//
// A buffer is made for each new view size; the main side hears of it (PagePixelBufferMessage)
// before the first frame that names it. A view that paints nothing of its own (its PaintContents
// is null) produces no frame, so its host keeps its own. Main thread of the page process.

#ifndef APP_GRAPHICS_PAGE_FRAME_PRODUCER_H_
#define APP_GRAPHICS_PAGE_FRAME_PRODUCER_H_

#include <stdint.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>

#include "app/graphics/shared_pixel_buffer.h"
#include "gfx2d/bitmap.h"
#include "gfx2d/display_list.h"
#include "gfx2d/geometry.h"
#include "runtime_base/ipc/host_message.h"
#include "runtime_base/ipc/message_codecs.h"
#include "runtime_base/page/engine_view.h"
#include "runtime_base/page/page_frame.h"

namespace app {

class PageFrameProducer {
 public:
  // Sends a message to the main process; false when it could not.
  using Sender = std::function<bool(std::unique_ptr<runtime_base::HostMessage>)>;

  PageFrameProducer(int32_t routing_id, Sender send);
  PageFrameProducer(const PageFrameProducer&) = delete;
  PageFrameProducer& operator=(const PageFrameProducer&) = delete;
  ~PageFrameProducer();

  // Paints `view` and sends a frame when its pixels changed since the last frame sent (or the
  // view's size did); true when a frame went out.
  bool OnBeginFrame(uint64_t sequence, runtime_base::EngineView* view);
  // The same with a list already painted, of a view of `size` scrolled to `scroll`;
  // `layout_record` (may be null) is the frame's layout record, written just before the frame is
  // sent. The offset travels with a frame; a scroll that changes no pixel sends a frame with no
  // damage, which carries only the new offset (it writes no layout record and is not counted in
  // frames_sent).
  bool ProduceFrame(uint64_t sequence, const gfx2d::DisplayList& list, gfx2d::ISize size,
                    const std::string* layout_record = nullptr, gfx2d::IPoint scroll = {});

  // Under the layout-record test switch: for each frame sent, the layout it shows is written as
  // JSON into `folder` (beside the desktop dump) as layout-<routing id>-<frame number>.json,
  // frames numbered from 1, before the frame leaves. Empty: no record.
  void set_layout_record_folder(std::string folder) { layout_record_folder_ = std::move(folder); }

  // The buffer frames go into now (none before the first frame).
  const SharedPixelBufferId& buffer_id() const { return buffer_id_; }
  int32_t frames_sent() const { return frames_sent_; }

 private:
  // A buffer of `size` in place of the current one, announced to the main side.
  bool MakeBuffer(gfx2d::ISize size);
  // Sends the frame the buffer now holds, with its damage and scroll offset, after writing its
  // layout record (when there is one); false when it could not be sent.
  bool SendFrame(uint64_t sequence, gfx2d::ISize size, gfx2d::IntRect damage,
                 const std::string* layout_record, gfx2d::IPoint scroll);
  void DropBuffer();
  void WriteLayoutRecord(const std::string& json, uint64_t frame_number) const;

  const int32_t routing_id_;
  Sender send_;
  SharedPixelBufferId buffer_id_;
  gfx2d::ISize buffer_size_;
  runtime_base::SharedMemoryRegion region_;
  uint8_t* mapping_ = nullptr;
  // What the buffer holds now is a frame the main side has seen.
  bool buffer_shown_ = false;
  gfx2d::Bitmap scratch_;
  int32_t frames_sent_ = 0;
  // The scroll offset of the last frame sent.
  gfx2d::IPoint scroll_sent_;
  std::string layout_record_folder_;
};

// The producer of a page's main frame, as an observer of that frame: each PageBeginFrameMessage
// routed to it gives the page's view the size the main side has, then paints it. When the view
// says what it shows may have changed, the presenter tells the main side (PageFrameWantedMessage)
// once until the next begin-frame signal, so the main side asks for frames only then.
class PageFramePresenter final : public runtime_base::FrameObserver {
 public:
  // `view` is the view that shows the page (null: the frame's own view, whose changes are then
  // not told); not owned, it must outlive this object. `layout_record_folder`: see
  // PageFrameProducer::set_layout_record_folder.
  PageFramePresenter(runtime_base::PageFrame* frame, runtime_base::EngineView* view,
                     std::string layout_record_folder);
  ~PageFramePresenter() override;

  bool OnMessageReceived(const runtime_base::HostMessage& message) override;
  // The main side hears the page's new pointer indicator (PageIndicatorMessage); a name it does
  // not know is sent as the default indicator.
  void OnIndicatorChanged(std::string_view kind) override;
  PageFrameProducer* producer() { return &producer_; }

 private:
  void OnFrameWanted();

  runtime_base::EngineView* const view_;
  PageFrameProducer producer_;
  // A PageFrameWantedMessage went out and no begin-frame signal came since.
  bool frame_wanted_sent_ = false;
};

// The switch that turns the layout record on in page processes (the record goes into the
// desktop dump's folder).
inline constexpr char kLayoutRecordSwitch[] = "layout-record";

}  // namespace app

#endif  // APP_GRAPHICS_PAGE_FRAME_PRODUCER_H_
