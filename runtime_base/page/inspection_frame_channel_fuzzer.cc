// Feeds arbitrary bytes, split at a point the input chooses, to the server's end of an inspection
// WebSocket, as a client would send them, and checks what comes out: every message respects the
// cap, nothing is read once a close went out, and replies queued after the close are dropped.
#include <stddef.h>
#include <stdint.h>

#include <cstdlib>
#include <string>
#include <string_view>

#include "runtime_base/page/inspection_frame_channel.h"

namespace {

void Check(bool condition) {
  if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  // A small cap, so that the too-large path is reached as well.
  constexpr size_t kCap = 4096;
  std::string_view bytes(reinterpret_cast<const char*>(data + 1), size - 1);
  size_t messages = 0;
  runtime_base::InspectionFrameChannel channel(kCap, [&](std::string text) {
    Check(text.size() <= kCap);
    ++messages;
  });
  const size_t split = bytes.empty() ? 0 : data[0] % (bytes.size() + 1);
  channel.Receive(bytes.substr(0, split));
  channel.SendText("{\"id\":1,\"result\":{}}");
  channel.Receive(bytes.substr(split));
  (void)channel.TakeOutput();
  if (channel.closed()) {
    const size_t before = messages;
    channel.Receive(bytes);
    channel.SendText("late");
    Check(messages == before);
    Check(channel.TakeOutput().empty());
  }
  return 0;
}
