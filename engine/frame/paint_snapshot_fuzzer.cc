// Feeds arbitrary bytes to the snapshot reader as the pictures of one to four tiles: the first
// byte gives the tile count and a replay scale, the rest is cut into equal tiles. Whatever reads
// is replayed, timed once and listed, within the snapshot's bounds.

#include <stddef.h>
#include <stdint.h>

#include <string>
#include <vector>

#include "base/check/check.h"
#include "base/memory/ref_counted_object.h"
#include "engine/frame/paint_snapshot.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > (1u << 20)) return 0;
  const size_t tile_count = 1 + (data[0] & 3);
  const double scale = 0.25 * (1 + (data[0] >> 2));
  ++data;
  --size;
  std::vector<base::RefPtr<engine::SnapshotTile>> tiles;
  const size_t piece = size / tile_count;
  for (size_t i = 0; i < tile_count; ++i) {
    auto tile = base::MakeRefCounted<engine::SnapshotTile>();
    tile->x = static_cast<float>(i * 16);
    tile->y = static_cast<float>(i * 8);
    const size_t begin = i * piece;
    const size_t end = i + 1 == tile_count ? size : begin + piece;
    tile->picture.assign(data + begin, data + end);
    tiles.push_back(tile);
  }
  std::string error;
  base::RefPtr<engine::PaintSnapshot> snapshot = engine::PaintSnapshot::FromTiles(tiles, &error);
  if (snapshot == nullptr) {
    KILN_CHECK(!error.empty(), "a refused snapshot says why");
    return 0;
  }
  std::string image;
  (void)snapshot->ReplayToImageText(0, 0, scale, &image);
  (void)snapshot->ReplayToImageText(1, 2, 1.0, &image);
  (void)snapshot->Profile(1, 0, nullptr);
  (void)snapshot->CommandLog();
  return 0;
}
