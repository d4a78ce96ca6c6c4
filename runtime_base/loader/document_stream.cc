/*
 * Builds stream addresses by resolving a path, numbered from a process-wide atomic counter,
 * against the origin.
 */
#include "runtime_base/loader/document_stream.h"

#include <stdint.h>
#include <atomic>

namespace runtime_base {

ParsedUrl MakeDocumentStreamUrl(const ParsedUrl& origin) {
  static std::atomic<uint64_t> next{1};
  return origin.Resolve("/stream/" + std::to_string(next.fetch_add(1)));
}

}  // namespace runtime_base
