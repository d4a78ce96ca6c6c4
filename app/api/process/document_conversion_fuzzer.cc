// Feeds arbitrary documents and page requests to the converter process's document conversion,
// as the main side's messages would bring them. The first input byte picks the area's size and
// resolution; the rest is the document. Every start must be answered with a page count and every
// page request with a page answer; nothing may crash or read outside the document.

#include <stddef.h>
#include <stdint.h>
#include <sys/mman.h>
#include <unistd.h>

#include <memory>
#include <string>
#include <vector>

#include "app/api/process/utility_message_handlers.h"
#include "app/messages/host_message_kinds.h"
#include "runtime_base/ipc/message_codecs.h"

namespace {

class CountingSender final : public runtime_base::HostMessageSender {
 public:
  bool Send(std::unique_ptr<runtime_base::HostMessage> message) override {
    ++sent;
    return true;
  }
  int sent = 0;
};

int MemoryFileWith(const uint8_t* data, size_t size) {
  const int fd = memfd_create("fuzz-document", MFD_CLOEXEC);
  if (fd < 0) return -1;
  size_t done = 0;
  while (done < size) {
    const ssize_t n = write(fd, data + done, size - done);
    if (n <= 0) break;
    done += static_cast<size_t>(n);
  }
  return fd;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  CountingSender sender;
  app::DocumentConversionHandler handler(&sender);
  app::ConversionSettings settings;
  settings.area = {0, 0, 8 + (data[0] & 0x3F), 8 + (data[0] >> 2)};
  settings.resolution = (data[0] & 1) ? 18 : 0;
  {
    runtime_base::TransferredFile input(MemoryFileWith(data + 1, size - 1));
    handler.OnMessageReceived(
        app::StartConversionMessage(runtime_base::kControlRoutingId, input, settings));
  }
  for (int32_t page : {0, 1, -1, 2147483647}) {
    runtime_base::TransferredFile output(memfd_create("fuzz-page", MFD_CLOEXEC));
    handler.OnMessageReceived(
        app::ConvertPageMessage(runtime_base::kControlRoutingId, page, output));
  }
  handler.OnMessageReceived(app::StopConversionMessage(runtime_base::kControlRoutingId));
  if (sender.sent != 5) __builtin_trap();
  return 0;
}
