/*
 * Checks the two ways to map a shared-memory region: Map, whose address the caller keeps and
 * passes to Unmap, and MapAt, whose view the region holds and shows through memory().
 * NumberedRegion writes a known pattern through the first, and the tests read or overwrite parts
 * of it through the second.
 */
#include <gtest/gtest.h>
#include <stdint.h>
#include <string.h>
#include <unistd.h>

#include <utility>

#include "runtime_base/ipc/message_codecs.h"

namespace runtime_base {
namespace {

// A region of three pages whose every byte holds the low bits of its offset.
SharedMemoryRegion NumberedRegion(uint64_t* size) {
  *size = 3 * static_cast<uint64_t>(sysconf(_SC_PAGESIZE));
  SharedMemoryRegion region = SharedMemoryRegion::Create(*size);
  auto* bytes = static_cast<uint8_t*>(region.Map(/*writable=*/true));
  for (uint64_t i = 0; i < *size; ++i) bytes[i] = static_cast<uint8_t>(i);
  SharedMemoryRegion::Unmap(bytes, *size);
  return region;
}

TEST(SharedMemoryRegionTest, MapAtMapsTheAskedRangeOnly) {
  uint64_t size = 0;
  SharedMemoryRegion region = NumberedRegion(&size);
  ASSERT_TRUE(region.is_valid());
  struct Case {
    const char* name;
    uint64_t offset;
    uint64_t length;
    bool mapped;
  } cases[] = {
      {"whole region", 0, size, true},
      {"inside a page", 4097, 100, true},
      {"up to the end", size - 7, 7, true},
      {"past the end", size - 7, 8, false},
      {"empty", 0, 0, false},
      {"offset beyond", size + 1, 1, false},
      {"wrapping length", 8, UINT64_MAX - 4, false},
  };
  // In the wrapping case 8 + (UINT64_MAX - 4) overflows to 3, so comparing a plain sum with the
  // size would wrongly let it pass.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(region.MapAt(c.offset, c.length), c.mapped);
    if (!c.mapped) {
      EXPECT_EQ(region.memory(), nullptr);
      continue;
    }
    EXPECT_EQ(region.mapped_size(), c.length);
    const auto* bytes = static_cast<const uint8_t*>(region.memory());
    // Offset 4097 holds 1, while a page's first byte holds 0, so a view that started at the page
    // boundary would fail here.
    EXPECT_EQ(bytes[0], static_cast<uint8_t>(c.offset));
    EXPECT_EQ(bytes[c.length - 1], static_cast<uint8_t>(c.offset + c.length - 1));
  }
}

TEST(SharedMemoryRegionTest, TheMappingIsWritableAndMovesWithTheRegion) {
  uint64_t size = 0;
  SharedMemoryRegion region = NumberedRegion(&size);
  ASSERT_TRUE(region.MapAt(10, 4));
  memcpy(region.memory(), "kiln", 4);
  SharedMemoryRegion moved = std::move(region);
  EXPECT_EQ(region.memory(), nullptr);
  ASSERT_NE(moved.memory(), nullptr);
  EXPECT_EQ(memcmp(moved.memory(), "kiln", 4), 0);
  moved.UnmapView();
  EXPECT_EQ(moved.memory(), nullptr);
  // A fresh mapping from offset 0 finds the text at 10, which shows that the write reached the
  // shared memory itself.
  auto* bytes = static_cast<uint8_t*>(moved.Map(/*writable=*/false));
  EXPECT_EQ(memcmp(bytes + 10, "kiln", 4), 0);
  SharedMemoryRegion::Unmap(bytes, size);
}

}  // namespace
}  // namespace runtime_base
