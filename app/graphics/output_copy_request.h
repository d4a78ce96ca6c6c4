// Copies of what a frame pass produced. A client attaches an OutputCopyRequest with a callback to
// a pass; whoever serves it answers exactly once with an OutputCopyResult (a bitmap, a texture
// handoff, or nothing). A request destroyed unanswered answers with an empty result, so the
// callback always runs. TextureHandoff names a texture or a shared pixel buffer handed between
// producer and consumer (values only: no GPU object).
//
//   auto request = std::make_unique<app::OutputCopyRequest>(
//       app::OutputCopyRequest::kBitmapFormat,
//       base::BindOnce([](std::unique_ptr<app::OutputCopyResult> result) { ... }));
//   request->SendBitmapResult(std::make_unique<gfx2d::Bitmap>(pixels));
//
// A request and its result live on one thread at a time; the callbacks run on the thread that
// answers (or destroys) the request.

#ifndef APP_GRAPHICS_OUTPUT_COPY_REQUEST_H_
#define APP_GRAPHICS_OUTPUT_COPY_REQUEST_H_

#include <stdint.h>

#include <memory>
#include <optional>

#include "app/graphics/shared_pixel_buffer.h"
#include "app/graphics/texture_handle.h"
#include "base/callback/callback.h"
#include "gfx2d/bitmap.h"
#include "gfx2d/color_space.h"
#include "gfx2d/geometry.h"

namespace app {

struct TextureHandoff {
  TextureHandle texture_handle;
  SharedPixelBuffer* shared_pixel_buffer = nullptr;
  gfx2d::ISize size;
  bool is_overlay_candidate = false;
  bool secure_output_only = false;
  bool nearest_neighbor_filter = false;
  gfx2d::ColorSpaceDescriptor color_space;

  TextureHandoff() = default;
  TextureHandoff(const Mailbox& mailbox, const TextureFence& token, uint32_t target);
  TextureHandoff(const Mailbox& mailbox, const TextureFence& token, uint32_t target,
                 gfx2d::ISize texture_size, bool overlay_candidate, bool secure_only);
  // A size the buffer rules refuse is a trap.
  TextureHandoff(SharedPixelBuffer* buffer, gfx2d::ISize buffer_size);
};

using TextureReleaseCallback = base::Callback<void(const TextureFence& token, bool lost)>;

class OutputCopyResult {
 public:
  // The empty result.
  OutputCopyResult() = default;
  // Takes the bitmap; the size is its width and height, negative ones read as 0.
  explicit OutputCopyResult(std::unique_ptr<gfx2d::Bitmap> bitmap);
  // Runs a release callback still held with (empty token, not lost).
  ~OutputCopyResult();
  OutputCopyResult(const OutputCopyResult&) = delete;
  OutputCopyResult& operator=(const OutputCopyResult&) = delete;

  static std::unique_ptr<OutputCopyResult> CreateEmpty();

  bool IsEmpty() const;
  gfx2d::ISize size() const { return size_; }
  const gfx2d::Bitmap* bitmap() const { return bitmap_.get(); }
  const TextureHandoff& texture() const { return texture_; }
  void SetTexture(const TextureHandoff& texture, TextureReleaseCallback release);

  std::unique_ptr<gfx2d::Bitmap> TakeBitmap() { return std::move(bitmap_); }
  // Copies the texture out, moves the release callback out (dropping `release`'s old one) and
  // resets this result's texture.
  void TakeTexture(TextureHandoff* texture, TextureReleaseCallback* release);

 private:
  gfx2d::ISize size_;
  std::unique_ptr<gfx2d::Bitmap> bitmap_;
  TextureHandoff texture_;
  TextureReleaseCallback release_callback_;
};

using CopyOutputCallback = base::Callback<void(std::unique_ptr<OutputCopyResult> result)>;

class OutputCopyRequest {
 public:
  static constexpr uint8_t kBitmapFormat = 0;
  static constexpr uint8_t kTextureFormat = 1;
  // The trace category of request events.
  static constexpr char kTraceCategory[] = "frame";

  OutputCopyRequest(uint8_t result_format, CopyOutputCallback result_callback);
  // Answers with an empty result when no answer was sent.
  ~OutputCopyRequest();
  OutputCopyRequest(const OutputCopyRequest&) = delete;
  OutputCopyRequest& operator=(const OutputCopyRequest&) = delete;

  uint8_t result_format() const { return result_format_; }
  bool HasResultCallback() const { return static_cast<bool>(result_callback_.handle()); }
  std::optional<SharedPixelBufferId> source;
  std::optional<gfx2d::IntRect> area;
  const std::optional<TextureHandoff>& texture_handoff() const { return texture_handoff_; }
  void SetTextureHandoff(const TextureHandoff& handoff) { texture_handoff_ = handoff; }

  // Answers once: the callback is taken and runs with the result. Later calls are ignored.
  void SendResult(std::unique_ptr<OutputCopyResult> result);
  void SendBitmapResult(std::unique_ptr<gfx2d::Bitmap> bitmap);

 private:
  uint8_t result_format_;
  std::optional<TextureHandoff> texture_handoff_;
  CopyOutputCallback result_callback_;
};

}  // namespace app

#endif  // APP_GRAPHICS_OUTPUT_COPY_REQUEST_H_
