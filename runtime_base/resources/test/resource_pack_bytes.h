// For unit tests only: the bytes of a well-formed resource pack (runtime_base/resources/
// resource_pack.h), for tests that write a pack file of their own.
//
//   std::string bytes = runtime_base::ResourcePackBytes({{1, "hello"}, {2, "world"}});
//
// Entries are kept in the order given; the caller orders them by id as the build does.

#ifndef RUNTIME_BASE_RESOURCES_TEST_RESOURCE_PACK_BYTES_H_
#define RUNTIME_BASE_RESOURCES_TEST_RESOURCE_PACK_BYTES_H_

#include <stdint.h>

#include <string>
#include <utility>
#include <vector>

namespace runtime_base {

inline std::string ResourcePackBytes(const std::vector<std::pair<uint16_t, std::string>>& entries) {
  auto put32 = [](std::string* out, uint32_t value) {
    out->append(reinterpret_cast<const char*>(&value), 4);
  };
  auto put16 = [](std::string* out, uint16_t value) {
    out->append(reinterpret_cast<const char*>(&value), 2);
  };
  std::string out = "KPAK";
  put32(&out, 1);
  put32(&out, static_cast<uint32_t>(entries.size()));
  put32(&out, 0);
  uint32_t offset = static_cast<uint32_t>(16 + 12 * entries.size());
  for (const auto& [id, data] : entries) {
    put16(&out, id);
    put16(&out, 0);
    put32(&out, offset);
    put32(&out, static_cast<uint32_t>(data.size()));
    offset += static_cast<uint32_t>(data.size());
  }
  for (const auto& entry : entries) out += entry.second;
  return out;
}

}  // namespace runtime_base

#endif  // RUNTIME_BASE_RESOURCES_TEST_RESOURCE_PACK_BYTES_H_
