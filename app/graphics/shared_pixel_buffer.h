// Shared pixel buffers: 32-bit pixels in shared memory named by a random 128-bit identifier, the
// byte-size rules for a buffer of a size (4 bytes a pixel, no row padding), and the memory-dump
// guid of an identifier.
//
//   uint64_t bytes = 0;
//   if (!app::SharedPixelBuffer::SizeInBytes({width, height}, &bytes)) return;   // refused
//   app::SharedPixelBufferId id = app::SharedPixelBufferId::Generate();
//   uint64_t guid = id.MemoryDumpGuid();
//
// Any thread.

#ifndef APP_GRAPHICS_SHARED_PIXEL_BUFFER_H_
#define APP_GRAPHICS_SHARED_PIXEL_BUFFER_H_

#include <stdint.h>

#include <string>

#include "gfx2d/geometry.h"

namespace app {

struct SharedPixelBufferId {
  uint8_t bytes[16] = {};
  // Fresh random bytes from the system's cryptographic source (a failing source is a trap).
  static SharedPixelBufferId Generate();
  // The 32 hexadecimal digits of the bytes.
  std::string ToHex() const;
  // The guid of the buffer's memory-dump entry: the first 8 bytes of the SHA-1 of its dump name.
  uint64_t MemoryDumpGuid() const;
  friend bool operator==(const SharedPixelBufferId&, const SharedPixelBufferId&) = default;
};

class SharedPixelBuffer {
 public:
  SharedPixelBuffer(uint8_t* pixels, const SharedPixelBufferId& id) : pixels_(pixels), id_(id) {}
  virtual ~SharedPixelBuffer() = default;

  uint8_t* pixels() const { return pixels_; }
  const SharedPixelBufferId& id() const { return id_; }

  // 4 x width x height; false for a zero or negative dimension or a product that overflows.
  static bool SizeInBytes(gfx2d::ISize size, uint64_t* bytes);
  // The same; a size SizeInBytes refuses is a trap.
  static uint64_t CheckedSizeInBytes(gfx2d::ISize size);
  static bool VerifySizeInBytes(gfx2d::ISize size);

 private:
  uint8_t* pixels_;  // not owned
  SharedPixelBufferId id_;
};

// The dump-name format of a buffer with the given hexadecimal identifier.
std::string SharedPixelBufferDumpName(const std::string& hex_id);

}  // namespace app

#endif  // APP_GRAPHICS_SHARED_PIXEL_BUFFER_H_
