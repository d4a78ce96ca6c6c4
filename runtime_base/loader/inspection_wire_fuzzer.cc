// Feeds arbitrary bytes to the inspection server's readers: as a request head, and as a run of
// client WebSocket frames read one after another, and checks what they accept: a read request
// has a token method and a target starting with '/', a read frame never claims more bytes than
// were given and its payload respects the cap, and every accepted frame re-encodes to itself.
#include <stddef.h>
#include <stdint.h>

#include <cstdlib>
#include <string>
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

  // A small cap, so that the too-large path is reached as well.
  constexpr size_t kCap = 4096;
  std::string_view rest = bytes;
  while (!rest.empty()) {
    runtime_base::WebSocketFrame frame;
    used = 0;
    const runtime_base::WireReadResult result =
        runtime_base::ReadWebSocketFrame(rest, kCap, &frame, &used);
    if (result != runtime_base::WireReadResult::kDone) break;
    Check(used > 0 && used <= rest.size());
    Check(frame.payload.size() <= kCap);
    if (frame.final) {
      const std::string_view mask = rest.substr(used - frame.payload.size() - 4, 4);
      const std::string again = runtime_base::EncodeMaskedWebSocketFrame(
          frame.opcode, frame.payload, reinterpret_cast<const uint8_t*>(mask.data()));
      Check(std::string_view(again) == rest.substr(0, used));
    }
    rest.remove_prefix(used);
  }
  return 0;
}
