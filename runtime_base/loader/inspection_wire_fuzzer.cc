// Feeds arbitrary bytes to the inspection server's request head reader and checks what it
// accepts: a read request has a method and a target starting with '/' and never claims more bytes
// than were given or than the cap. The frame path has its own target
// (runtime_base/page/inspection_frame_channel_fuzzer.cc).
#include <stddef.h>
#include <stdint.h>

#include <cstdlib>
#include <string_view>

#include "runtime_base/loader/inspection_wire.h"

namespace {

void Check(bool condition) {
  if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  runtime_base::InspectionHttpRequest request;
  size_t used = 0;
  if (runtime_base::ReadInspectionHttpRequest(bytes, &request, &used) ==
      runtime_base::WireReadResult::kDone) {
    Check(used <= size && used <= runtime_base::kMaxInspectionRequestHead);
    Check(!request.method.empty() && !request.target.empty() && request.target[0] == '/');
  }

  return 0;
}
