#include "app/graphics/page_frame_producer.h"

#include <errno.h>
#include <fcntl.h>
#include <string.h>
#include <sys/stat.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <utility>

#include "app/messages/host_message_kinds.h"
#include "app/messages/page_indicator_record.h"
#include "base/process/logging.h"
#include "gfx2d/raster_canvas.h"
#include "runtime_base/page/page_messages.h"

namespace app {
namespace {

std::string IdBytes(const SharedPixelBufferId& id) {
  return std::string(reinterpret_cast<const char*>(id.bytes), sizeof(id.bytes));
}

// The smallest rectangle holding every pixel where the two images of `size` differ; empty when
// none does. Rows are 4 * width bytes apart in both.
gfx2d::IntRect ChangedArea(const uint32_t* before, const uint32_t* after, gfx2d::ISize size) {
  int32_t top = -1, bottom = -1, left = size.width, right = -1;
  for (int32_t y = 0; y < size.height; ++y) {
    const uint32_t* a = before + static_cast<size_t>(y) * size.width;
    const uint32_t* b = after + static_cast<size_t>(y) * size.width;
    if (memcmp(a, b, static_cast<size_t>(size.width) * 4) == 0) continue;
    if (top < 0) top = y;
    bottom = y;
    int32_t first = 0;
    while (a[first] == b[first]) ++first;
    int32_t last = size.width - 1;
    while (a[last] == b[last]) --last;
    left = std::min(left, first);
    right = std::max(right, last);
  }
  if (top < 0) return {};
  return {left, top, right - left + 1, bottom - top + 1};
}

// The main frame's scroll offset; (0, 0) without a main frame.
gfx2d::IPoint MainFrameScroll(runtime_base::EngineView* view) {
  runtime_base::EngineFrame* frame = view->MainFrame();
  if (frame == nullptr) return {};
  return {frame->scroll_x(), frame->scroll_y()};
}

}  // namespace

PageFrameProducer::PageFrameProducer(int32_t routing_id, Sender send)
    : routing_id_(routing_id), send_(std::move(send)) {}

PageFrameProducer::~PageFrameProducer() { DropBuffer(); }

bool PageFrameProducer::OnBeginFrame(uint64_t sequence, runtime_base::EngineView* view) {
  if (view == nullptr) return false;
  std::string layout;
  base::RefPtr<gfx2d::DisplayList> list =
      view->PaintContents(layout_record_folder_.empty() ? nullptr : &layout);
  if (list == nullptr) return false;
  return ProduceFrame(sequence, *list, {view->width(), view->height()},
                      layout_record_folder_.empty() ? nullptr : &layout,
                      MainFrameScroll(view));
}

bool PageFrameProducer::ProduceFrame(uint64_t sequence, const gfx2d::DisplayList& list,
                                     gfx2d::ISize size, const std::string* layout_record,
                                     gfx2d::IPoint scroll) {
  if (!SharedPixelBuffer::VerifySizeInBytes(size)) return false;
  // Optimization: a frame that needs a new buffer covers the whole view (the main side has shown
  // nothing of that buffer), so it is drawn straight into the buffer: no scratch bitmap to fill
  // and copy from, which for the page's first frame is two passes over fresh memory.
  if (!(buffer_size_ == size) || mapping_ == nullptr) {
    if (!MakeBuffer(size)) return false;
    gfx2d::Bitmap target;
    if (!target.InstallPixels(gfx2d::ImageInfo::MakeN32Premul(size.width, size.height), mapping_,
                              static_cast<uint64_t>(size.width) * 4, nullptr, nullptr)) {
      return false;
    }
    {
      gfx2d::RasterCanvas canvas(&target);
      canvas.Clear(gfx2d::kColorTransparent);
      list.Play(&canvas, nullptr);
    }
    return SendFrame(sequence, size, {0, 0, size.width, size.height}, layout_record, scroll);
  }
  if (scratch_.width() != size.width || scratch_.height() != size.height) {
    if (!scratch_.Allocate(gfx2d::ImageInfo::MakeN32Premul(size.width, size.height))) {
      return false;
    }
  }
  // The list covers the view; whatever it leaves is transparent.
  {
    gfx2d::RasterCanvas canvas(&scratch_);
    canvas.Clear(gfx2d::kColorTransparent);
    list.Play(&canvas, nullptr);
  }
  const auto* drawn = reinterpret_cast<const uint32_t*>(scratch_.GetRow32(0));
  auto* shown = reinterpret_cast<uint32_t*>(mapping_);
  gfx2d::IntRect damage = buffer_shown_ ? ChangedArea(shown, drawn, size)
                                        : gfx2d::IntRect{0, 0, size.width, size.height};
  const runtime_base::HostRect output{0, 0, size.width, size.height};
  if (damage.IsEmpty()) {
    // The pixels stand, but the main side still hears where the page is scrolled to.
    if (scroll == scroll_sent_) return false;
    if (!send_(std::make_unique<runtime_base::PageFrameMessage>(
            routing_id_, IdBytes(buffer_id_), runtime_base::HostSize{size.width, size.height},
            output, runtime_base::HostRect{0, 0, 0, 0}, output, sequence, scroll.x, scroll.y))) {
      return false;
    }
    scroll_sent_ = scroll;
    return true;
  }
  for (int32_t y = damage.y; y < damage.y + damage.height; ++y) {
    const size_t row = static_cast<size_t>(y) * size.width;
    memcpy(shown + row + damage.x, drawn + row + damage.x, static_cast<size_t>(damage.width) * 4);
  }
  return SendFrame(sequence, size, damage, layout_record, scroll);
}

bool PageFrameProducer::SendFrame(uint64_t sequence, gfx2d::ISize size, gfx2d::IntRect damage,
                                  const std::string* layout_record, gfx2d::IPoint scroll) {
  const runtime_base::HostRect output{0, 0, size.width, size.height};
  const runtime_base::HostRect damage_rect{damage.x, damage.y, damage.width, damage.height};
  // FIXME: one buffer per size: the page may write the next frame while the main side still
  // copies this one, which can show one frame torn between two; a second buffer and the main
  // side's release of the first come with frame acknowledgements.
  // The frame's layout record is on disk before the frame leaves: whoever sees the frame shown
  // (and may end the application at once) finds its record.
  if (layout_record != nullptr) WriteLayoutRecord(*layout_record, frames_sent_ + 1);
  if (!send_(std::make_unique<runtime_base::PageFrameMessage>(
          routing_id_, IdBytes(buffer_id_), runtime_base::HostSize{size.width, size.height}, output,
          damage_rect, output, sequence, scroll.x, scroll.y))) {
    return false;
  }
  buffer_shown_ = true;
  scroll_sent_ = scroll;
  ++frames_sent_;
  return true;
}

bool PageFrameProducer::MakeBuffer(gfx2d::ISize size) {
  DropBuffer();
  const uint64_t bytes = SharedPixelBuffer::CheckedSizeInBytes(size);
  runtime_base::SharedMemoryRegion region = runtime_base::SharedMemoryRegion::Create(bytes);
  // The main side reads the buffer while the page lives: its size is fixed first.
  if (!region.is_valid() ||
      fcntl(region.descriptor(), F_ADD_SEALS, F_SEAL_SHRINK | F_SEAL_GROW) != 0) {
    return false;
  }
  void* mapping = region.Map(/*writable=*/true);
  if (mapping == nullptr) return false;
  const SharedPixelBufferId id = SharedPixelBufferId::Generate();
  if (!send_(std::make_unique<runtime_base::PagePixelBufferMessage>(
          routing_id_, IdBytes(id), runtime_base::HostSize{size.width, size.height}, region))) {
    runtime_base::SharedMemoryRegion::Unmap(mapping, bytes);
    return false;
  }
  region_ = std::move(region);
  mapping_ = static_cast<uint8_t*>(mapping);
  buffer_id_ = id;
  buffer_size_ = size;
  buffer_shown_ = false;
  return true;
}

void PageFrameProducer::WriteLayoutRecord(const std::string& json, uint64_t frame_number) const {
  // The desktop dump makes its folder only at quit, after the frames: the first record makes it
  // (its parent must exist, as for the dump).
  if (mkdir(layout_record_folder_.c_str(), 0700) != 0 && errno != EEXIST) {
    KILN_LOG(base::kLogError) << "could not make the layout record folder "
                              << layout_record_folder_;
    return;
  }
  const std::string path = layout_record_folder_ + "/layout-" + std::to_string(routing_id_) + "-" +
                           std::to_string(frame_number) + ".json";
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file << json << "\n";
  if (!file) KILN_LOG(base::kLogError) << "could not write the layout record " << path;
}

void PageFrameProducer::DropBuffer() {
  if (mapping_ != nullptr) runtime_base::SharedMemoryRegion::Unmap(mapping_, region_.size());
  mapping_ = nullptr;
  region_ = runtime_base::SharedMemoryRegion();
  buffer_size_ = {};
  buffer_shown_ = false;
}

PageFramePresenter::PageFramePresenter(runtime_base::PageFrame* frame,
                                       runtime_base::EngineView* view,
                                       std::string layout_record_folder)
    : FrameObserver(frame),
      view_(view),
      producer_(frame->routing_id(), [this](auto message) { return Send(std::move(message)); }) {
  producer_.set_layout_record_folder(std::move(layout_record_folder));
  if (view_ != nullptr) view_->SetFrameWantedCallback([this] { OnFrameWanted(); });
}

PageFramePresenter::~PageFramePresenter() {
  if (view_ != nullptr) view_->SetFrameWantedCallback({});
}

void PageFramePresenter::OnFrameWanted() {
  if (frame_wanted_sent_) return;
  frame_wanted_sent_ = Send(std::make_unique<runtime_base::PageFrameWantedMessage>(routing_id()));
}

void PageFramePresenter::OnIndicatorChanged(std::string_view kind) {
  PageIndicatorRecord record;
  for (int32_t k = 0; k < kIndicatorOwnImage; ++k) {
    if (IndicatorKindToText(k) == kind) record.kind = k;
  }
  Send(std::make_unique<PageIndicatorMessage>(routing_id(), record));
}

bool PageFramePresenter::OnMessageReceived(const runtime_base::HostMessage& message) {
  if (message.type() != runtime_base::PageBeginFrameMessage::kType) return false;
  runtime_base::PageBeginFrameMessage::Params fields;
  if (!runtime_base::PageBeginFrameMessage::Read(message, &fields)) return true;
  // Changes from here on are after this frame: the next one is told again.
  frame_wanted_sent_ = false;
  const auto& [sequence, size] = fields;
  runtime_base::EngineView* view = view_ != nullptr            ? view_
                                   : engine_frame() != nullptr ? engine_frame()->view()
                                                               : nullptr;
  if (view == nullptr) return true;
  if (size.width > 0 && size.height > 0 &&
      (view->width() != size.width || view->height() != size.height)) {
    view->Resize(size.width, size.height);
  }
  producer_.OnBeginFrame(sequence, view);
  return true;
}

}  // namespace app
