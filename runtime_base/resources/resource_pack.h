// ResourcePack: one file of resources (texts, style sheets, scripts, images) addressed by a 16-bit
// id, in this program's own pack format, read with bounds.
//
//   std::string error;
//   std::unique_ptr<runtime_base::ResourcePack> pack =
//       runtime_base::ResourcePack::Parse(std::move(bytes), kResourceScaleIndependent, &error);
//   std::string_view text;
//   if (pack && pack->Find(1, &text)) ...
//
// The format (little-endian, every offset from the start of the file):
//
//   offset 0    4 bytes  magic "KPAK"
//   offset 4    uint32   format version, 1
//   offset 8    uint32   entry count n
//   offset 12   uint32   0 (reserved)
//   offset 16   n x 12   entries: uint16 id, uint16 0, uint32 data offset, uint32 data length;
//                        ids strictly ascending
//   after them           the data of the entries, each within the file
//
// Packs are made at build time beside the executable by tools/make-resource-pack. A pack is
// outside input: a file that is shorter than its table, has another magic or version, an entry
// whose data leaves the file or starts inside the table, or ids out of order is refused as a
// whole. A parsed pack is read-only and may be read from any thread.

#ifndef RUNTIME_BASE_RESOURCES_RESOURCE_PACK_H_
#define RUNTIME_BASE_RESOURCES_RESOURCE_PACK_H_

#include <stdint.h>

#include <memory>
#include <string>
#include <string_view>

namespace runtime_base {

// The pack parameter: which display scale a pack's images are for.
enum ResourceScale : int32_t {
  kResourceScale100Percent = 1,
  kResourceScale200Percent = 2,
  // Resources that do not depend on the scale (texts, scripts, style sheets).
  kResourceScaleIndependent = 7,
};

class ResourcePack {
 public:
  static constexpr char kMagic[4] = {'K', 'P', 'A', 'K'};
  static constexpr uint32_t kVersion = 1;
  static constexpr size_t kHeaderSize = 16;
  static constexpr size_t kEntrySize = 12;
  // Larger files are not read.
  static constexpr size_t kMaximumSize = 64u << 20;

  // The pack in `bytes`, or null with `*error` saying why it is refused.
  static std::unique_ptr<ResourcePack> Parse(std::string bytes, int32_t scale, std::string* error);

  ResourcePack(const ResourcePack&) = delete;
  ResourcePack& operator=(const ResourcePack&) = delete;

  // The data of resource `id`; false when the pack has none. The view lives as long as the pack.
  bool Find(uint16_t id, std::string_view* data) const;

  uint32_t entry_count() const { return entry_count_; }
  int32_t scale() const { return scale_; }

 private:
  ResourcePack(std::string bytes, uint32_t entry_count, int32_t scale);

  const std::string bytes_;
  const uint32_t entry_count_;
  const int32_t scale_;
};

}  // namespace runtime_base

#endif  // RUNTIME_BASE_RESOURCES_RESOURCE_PACK_H_
