/*
 * Validates a page's announcements and frame descriptions, then builds self-contained frames from
 * the shared pixels. AddBuffer fills a short deque, oldest first, that ReadFrame searches by
 * identifier, so a buffer must be accepted before a frame can name it. ReadFrame leaves that deque
 * alone and copies pixels out, so a returned frame doesn't depend on the mapping it came from.
 * Failures in both go through Refuse, which counts and logs them.
 */
#include "app/graphics/page_frame_receiver.h"

#include <fcntl.h>
#include <string.h>

#include <memory>
#include <utility>

#include "base/process/logging.h"
#include "runtime_base/page/page_messages.h"

namespace app {
namespace {

// The length must match exactly before the copy; on a mismatch `id` is left as it was.
bool ReadId(const std::string& bytes, SharedPixelBufferId* id) {
  if (bytes.size() != sizeof(id->bytes)) return false;
  memcpy(id->bytes, bytes.data(), sizeof(id->bytes));
  return true;
}

gfx2d::IntRect ToIntRect(const runtime_base::HostRect& r) { return {r.x, r.y, r.width, r.height}; }

// Whether `inner` lies inside `outer` (64-bit edges: no sum wraps).
bool Contains(const gfx2d::IntRect& outer, const gfx2d::IntRect& inner) {
  // The sign checks are needed because edges alone would let {0, 0, -5, 5} pass: its right edge,
  // -5, is below any view width. For x 2147483600 and width 100 the right edge is 2147483700, past
  // the 32-bit range, and still compares as too large.
  return inner.width >= 0 && inner.height >= 0 && inner.x >= outer.x && inner.y >= outer.y &&
         inner.right() <= outer.right() && inner.bottom() <= outer.bottom();
}

}  // namespace

PageFrameReceiver::PageFrameReceiver(std::string page) : page_(std::move(page)) {}

PageFrameReceiver::~PageFrameReceiver() {
  for (Buffer& buffer : buffers_) Unmap(buffer);
}

// Buffer has no destructor that unmaps, so this must run before an entry leaves the deque, while
// its region still gives the mapped length. The null pointer set at the end makes a second call do
// nothing.
void PageFrameReceiver::Unmap(Buffer& buffer) {
  if (buffer.pixels != nullptr) {
    runtime_base::SharedMemoryRegion::Unmap(const_cast<uint8_t*>(buffer.pixels),
                                            buffer.region.size());
  }
  buffer.pixels = nullptr;
}

bool PageFrameReceiver::Refuse(const char* why) {
  ++refused_count_;
  KILN_LOG(base::kLogError) << page_ << ": refused a frame message: " << why;
  return false;
}

// The pointer goes into the deque, so it must not be kept across a call to AddBuffer, which may
// erase that entry.
const PageFrameReceiver::Buffer* PageFrameReceiver::Find(const SharedPixelBufferId& id) const {
  for (const Buffer& buffer : buffers_) {
    if (buffer.id == id) return &buffer;
  }
  return nullptr;
}

bool PageFrameReceiver::AddBuffer(const runtime_base::HostMessage& message) {
  runtime_base::PagePixelBufferMessage::Params fields;
  if (!runtime_base::PagePixelBufferMessage::Read(message, &fields)) {
    return Refuse("a pixel buffer message that does not read");
  }
  auto& [id_bytes, size, region] = fields;
  Buffer buffer;
  if (!ReadId(id_bytes, &buffer.id)) return Refuse("a pixel buffer identifier of the wrong length");
  buffer.size = {size.width, size.height};
  uint64_t bytes = 0;
  if (!SharedPixelBuffer::SizeInBytes(buffer.size, &bytes)) {
    return Refuse("a pixel buffer of a size out of range");
  }
  // The memory must hold the whole image: a smaller one would be read past its end.
  if (region.size() < bytes) return Refuse("a pixel buffer smaller than its size");
  // A memory file the page could still shrink would fault this process when read past its new
  // end: only a size fixed for good is mapped.
  const int seals = fcntl(region.descriptor(), F_GET_SEALS);
  // A failed query gives -1, which has every bit set and would pass both mask tests, hence the
  // separate sign check.
  if (seals < 0 || (seals & F_SEAL_SHRINK) == 0 || (seals & F_SEAL_GROW) == 0) {
    return Refuse("a pixel buffer whose size is not fixed");
  }
  buffer.region = std::move(region);
  void* mapping = buffer.region.Map(/*writable=*/false);
  if (mapping == nullptr) return Refuse("a pixel buffer that does not map");
  buffer.pixels = static_cast<const uint8_t*>(mapping);
  // The deque changes only after every check has passed, so a refused announcement leaves an
  // earlier buffer of the same identifier in use. Replacing comes before the limit check: with A
  // and B held, a new A leaves B, A and pushes nothing out.
  for (auto it = buffers_.begin(); it != buffers_.end(); ++it) {
    if (it->id == buffer.id) {
      Unmap(*it);
      buffers_.erase(it);
      break;
    }
  }
  if (buffers_.size() == kMaxBuffers) {
    Unmap(buffers_.front());
    buffers_.pop_front();
  }
  buffers_.push_back(std::move(buffer));
  return true;
}

std::optional<PageSurfaceFrame> PageFrameReceiver::ReadFrame(
    const runtime_base::HostMessage& message, gfx2d::ISize view_size) {
  runtime_base::PageFrameMessage::Params fields;
  if (!runtime_base::PageFrameMessage::Read(message, &fields)) {
    Refuse("a frame message that does not read");
    return std::nullopt;
  }
  const auto& [id_bytes, size, output, damage, quad, sequence, scroll_x, scroll_y] = fields;
  SharedPixelBufferId id;
  // An identifier of the wrong length ends up as an unknown buffer, with one refusal counted.
  const Buffer* buffer = ReadId(id_bytes, &id) ? Find(id) : nullptr;
  if (buffer == nullptr) {
    Refuse("a frame naming an unknown buffer");
    return std::nullopt;
  }
  if (!(buffer->size == gfx2d::ISize{size.width, size.height})) {
    Refuse("a frame of another size than its buffer");
    return std::nullopt;
  }
  // A frame smaller than the view passes, but a 40 by 30 output is refused once the view is 20
  // wide.
  const gfx2d::IntRect view{0, 0, view_size.width, view_size.height};
  const gfx2d::IntRect buffer_rect{0, 0, buffer->size.width, buffer->size.height};
  const gfx2d::IntRect output_rect = ToIntRect(output);
  const gfx2d::IntRect damage_rect = ToIntRect(damage);
  const gfx2d::IntRect quad_rect = ToIntRect(quad);
  if (!Contains(view, output_rect) || !Contains(output_rect, damage_rect) ||
      !Contains(output_rect, quad_rect) || !Contains(buffer_rect, quad_rect)) {
    Refuse("a frame with a rectangle outside the view");
    return std::nullopt;
  }

  PageSurfaceFrame frame;
  frame.scroll_x = static_cast<float>(scroll_x);
  frame.scroll_y = static_cast<float>(scroll_y);
  // Nothing damaged: the page only scrolled, and the frame is its offset alone.
  if (damage_rect.IsEmpty()) return frame;
  if (!frame.contents.Allocate(
          gfx2d::ImageInfo::MakeN32Premul(buffer->size.width, buffer->size.height))) {
    Refuse("a frame too large to copy");
    return std::nullopt;
  }
  // The whole image is copied, not just the damage. The length comes from the announced size that
  // AddBuffer checked against the memory.
  memcpy(frame.contents.GetRow32(0), buffer->pixels, frame.contents.ComputeByteSize());
  std::unique_ptr<FramePass> pass = FramePass::Create();
  pass->SetNew(1, output_rect, damage_rect, gfx2d::Matrix44());
  QuadSharedState* state = pass->CreateAndAppendSharedQuadState();
  state->SetAll(gfx2d::Matrix44(), buffer->size, quad_rect, quad_rect, false, 1.0f,
                gfx2d::BlendMode::kSrcOver, 0);
  TextureQuad texture;
  const float opacity[4] = {1, 1, 1, 1};
  texture.SetAll(state, quad_rect, quad_rect, quad_rect, false, 1, buffer->size, true, {0, 0},
                 {1, 1}, gfx2d::kColorTransparent, opacity, false, false, false);
  pass->CopyFromAndAppendDrawQuad(texture, state);
  FrameResource resource;
  resource.id = 1;
  resource.is_software = true;
  frame.frame.resources.push_back(resource);
  frame.frame.metadata.tick_ack.sequence_number = sequence;
  // The pass is moved last, since the quad and its state are added through this pointer.
  frame.frame.frame_passes.push_back(std::move(pass));
  return frame;
}

}  // namespace app
