/*
 * Carries the result of a frame copy to its callback and makes sure that callbacks still held at
 * destruction are run. SendResult is the common path: bitmap answers and the request destructor
 * both go through it, and a cleared callback marks the request as answered. OutputCopyResult
 * treats its release callback the same way, running it on destruction unless TakeTexture has moved
 * it out. When tracing is on, a start event at construction and a finish event after the answer
 * are tied together by the request's address.
 */
#include "app/graphics/output_copy_request.h"

#include <algorithm>

#include "base/check/check.h"
#include "base/trace/trace_category.h"
#include "base/trace/trace_event.h"
#include "base/trace/trace_recorder.h"

namespace app {
namespace {

// The static is set on the first call, so the category lookup happens once.
const base::TraceCategory* Category() {
  static const base::TraceCategory* category =
      base::GetCategoryEnabled(OutputCopyRequest::kTraceCategory);
  return category;
}

// The event id is an object address, which means something just within one process, hence the
// process-scoped flag.
constexpr uint32_t kAsyncFlags = base::kTraceFlagHasId | base::kTraceFlagProcessScopedId;

}  // namespace

TextureHandoff::TextureHandoff(const Mailbox& mailbox, const TextureFence& token, uint32_t target)
    : texture_handle{mailbox, token, target} {}

TextureHandoff::TextureHandoff(const Mailbox& mailbox, const TextureFence& token, uint32_t target,
                               gfx2d::ISize texture_size, bool overlay_candidate, bool secure_only)
    : texture_handle{mailbox, token, target},
      size(texture_size),
      is_overlay_candidate(overlay_candidate),
      secure_output_only(secure_only) {}

TextureHandoff::TextureHandoff(SharedPixelBuffer* buffer, gfx2d::ISize buffer_size)
    : shared_pixel_buffer(buffer), size(buffer_size) {
  KILN_CHECK(SharedPixelBuffer::VerifySizeInBytes(buffer_size),
             "shared pixel buffer size out of range");
}

OutputCopyResult::OutputCopyResult(std::unique_ptr<gfx2d::Bitmap> bitmap)
    : bitmap_(std::move(bitmap)) {
  // Reads bitmap_ because the parameter is null after the move. A null bitmap leaves the size at
  // its default.
  if (bitmap_) size_ = {std::max(bitmap_->width(), 0), std::max(bitmap_->height(), 0)};
}

OutputCopyResult::~OutputCopyResult() {
  if (release_callback_.handle()) release_callback_.RunOnce(TextureFence(), false);
}

std::unique_ptr<OutputCopyResult> OutputCopyResult::CreateEmpty() {
  return std::make_unique<OutputCopyResult>();
}

bool OutputCopyResult::IsEmpty() const {
  // Looks at what is held, not at the size: a 0x0 bitmap object still counts as a result.
  return !bitmap_ && texture_.texture_handle.mailbox.IsZero() && !texture_.shared_pixel_buffer;
}

void OutputCopyResult::SetTexture(const TextureHandoff& texture, TextureReleaseCallback release) {
  texture_ = texture;
  size_ = texture.size;
  release_callback_ = std::move(release);
}

void OutputCopyResult::TakeTexture(TextureHandoff* texture, TextureReleaseCallback* release) {
  *texture = texture_;
  *release = std::move(release_callback_);
  // Clears the handle so that the destructor cannot release a texture the caller now holds.
  release_callback_.Reset();
  texture_ = TextureHandoff();
}

OutputCopyRequest::OutputCopyRequest(uint8_t result_format, CopyOutputCallback result_callback)
    : result_format_(result_format), result_callback_(std::move(result_callback)) {
  if (Category()->IsEnabled()) {
    base::GetTraceRecorder()->AddTraceEventNow('S', Category(), "OutputCopyRequest", nullptr,
                                               reinterpret_cast<uintptr_t>(this), 0, nullptr,
                                               nullptr, nullptr, nullptr, kAsyncFlags);
  }
}

OutputCopyRequest::~OutputCopyRequest() {
  if (HasResultCallback()) SendResult(OutputCopyResult::CreateEmpty());
}

void OutputCopyRequest::SendResult(std::unique_ptr<OutputCopyResult> result) {
  if (!HasResultCallback()) return;
  // Worked out before the result is moved into the callback, since the pointer is null afterwards.
  // A null result counts as failure.
  bool success = result && !result->IsEmpty();
  // The member is emptied before the callback runs, so a SendResult call made from inside it finds
  // no callback and returns.
  CopyOutputCallback callback = std::move(result_callback_);
  result_callback_.Reset();
  callback.RunOnce(std::move(result));
  if (Category()->IsEnabled()) {
    const char* names[1] = {"success"};
    uint8_t types[1] = {base::kTraceArgBool};
    base::TraceArgumentValue values[1] = {base::TraceArgumentValue::FromBool(success)};
    base::GetTraceRecorder()->AddTraceEventNow('F', Category(), "OutputCopyRequest", nullptr,
                                               reinterpret_cast<uintptr_t>(this), 1, names, types,
                                               values, nullptr, kAsyncFlags);
  }
}

void OutputCopyRequest::SendBitmapResult(std::unique_ptr<gfx2d::Bitmap> bitmap) {
  SendResult(std::make_unique<OutputCopyResult>(std::move(bitmap)));
}

}  // namespace app
