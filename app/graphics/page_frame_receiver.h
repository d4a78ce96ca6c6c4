// PageFrameReceiver: the main process's side of one page's frames. It keeps the pixel buffers the
// page announced (mapped read-only) and turns each frame message into the frame its view's sink
// shows, after checking it against the buffer it names and the view: a message that does not
// read, names a buffer the page never announced, states a size other than the buffer's, or has a
// rectangle outside the view is refused and logged, and the view keeps the pixels it has.
//
//   app::PageFrameReceiver receiver("page 3");
//   // for each message of the page's main frame:
//   if (message.type() == runtime_base::PagePixelBufferMessage::kType) receiver.AddBuffer(message);
//   std::optional<app::PageSurfaceFrame> frame = receiver.ReadFrame(message, view_size);
//   if (frame) sink->SubmitCompositorFrame(next_id++, std::move(*frame));
//
// Buffers are the page's own: another page's identifiers are unknown here. At most kMaxBuffers
// are kept; a newer one pushes out the oldest. Main thread.

#ifndef APP_GRAPHICS_PAGE_FRAME_RECEIVER_H_
#define APP_GRAPHICS_PAGE_FRAME_RECEIVER_H_

#include <stdint.h>

#include <deque>
#include <optional>
#include <string>

#include "app/graphics/shared_pixel_buffer.h"
#include "app/graphics/view_compositor.h"
#include "gfx2d/geometry.h"
#include "runtime_base/ipc/host_message.h"
#include "runtime_base/ipc/message_codecs.h"

namespace app {

class PageFrameReceiver {
 public:
  static constexpr size_t kMaxBuffers = 2;

  // `page` names the page in the log lines of refused messages.
  explicit PageFrameReceiver(std::string page);
  PageFrameReceiver(const PageFrameReceiver&) = delete;
  PageFrameReceiver& operator=(const PageFrameReceiver&) = delete;
  ~PageFrameReceiver();

  // Keeps the buffer a PagePixelBufferMessage announces; false (logged, nothing kept) when the
  // message does not read, its size is refused, its memory is smaller than that size or the
  // memory's size is not sealed (a page could otherwise shrink it under this process's reads).
  bool AddBuffer(const runtime_base::HostMessage& message);
  // The frame a PageFrameMessage describes, with the buffer's pixels copied out; nullopt
  // (logged) when it is refused. `view_size` is the size the page's view has on this side. A
  // message with no damage is a scroll that changed no pixel: its frame has the scroll offset and
  // neither passes nor contents.
  std::optional<PageSurfaceFrame> ReadFrame(const runtime_base::HostMessage& message,
                                            gfx2d::ISize view_size);

  size_t buffer_count() const { return buffers_.size(); }
  int32_t refused_count() const { return refused_count_; }

 private:
  struct Buffer {
    SharedPixelBufferId id;
    gfx2d::ISize size;
    runtime_base::SharedMemoryRegion region;
    const uint8_t* pixels = nullptr;
  };

  bool Refuse(const char* why);
  const Buffer* Find(const SharedPixelBufferId& id) const;
  static void Unmap(Buffer& buffer);

  const std::string page_;
  std::deque<Buffer> buffers_;
  int32_t refused_count_ = 0;
};

}  // namespace app

#endif  // APP_GRAPHICS_PAGE_FRAME_RECEIVER_H_
