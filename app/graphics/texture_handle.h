// Values that name textures handed between producers and consumers: a 16-byte mailbox name, the
// synchronisation token that orders their use, and the holder of both with the texture target.
// No GPU object is involved: these are plain values copied freely.
//
//   app::TextureHandle holder{app::Mailbox::Generate(), app::TextureFence(), kTextureTarget2d};
//   if (holder.mailbox.IsZero()) ...   // names no texture
//
// Any thread.

#ifndef APP_GRAPHICS_TEXTURE_HANDLE_H_
#define APP_GRAPHICS_TEXTURE_HANDLE_H_

#include <stdint.h>

namespace app {

inline constexpr uint32_t kTextureTarget2d = 0x0DE1;

struct Mailbox {
  uint8_t name[16] = {};
  // A random name.
  static Mailbox Generate();
  bool IsZero() const;
  friend bool operator==(const Mailbox&, const Mailbox&) = default;
};

struct TextureFence {
  int32_t namespace_id = 0;
  uint64_t command_buffer_id = 0;
  uint64_t release_count = 0;
  bool verified_flush = false;
  bool HasData() const { return namespace_id != 0 || command_buffer_id != 0 || release_count; }
  friend bool operator==(const TextureFence&, const TextureFence&) = default;
};

struct TextureHandle {
  Mailbox mailbox;
  TextureFence texture_fence;
  uint32_t texture_target = 0;
  friend bool operator==(const TextureHandle&, const TextureHandle&) = default;
};

}  // namespace app

#endif  // APP_GRAPHICS_TEXTURE_HANDLE_H_
