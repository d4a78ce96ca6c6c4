#include "app/api/process/standard_output.h"

#include <errno.h>
#include <poll.h>
#include <unistd.h>
#include <uv.h>

#include <algorithm>
#include <cstddef>

namespace app {

namespace {

// The most one write call is given; more goes in several.
constexpr size_t kLargestWrite = size_t{1} << 30;

struct StreamSearch {
  int descriptor;
  bool found;
};

}  // namespace

int WriteEveryByte(int descriptor, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = write(descriptor, bytes.data(), std::min(bytes.size(), kLargestWrite));
    if (written > 0) {
      bytes.remove_prefix(static_cast<size_t>(written));
      continue;
    }
    if (written == 0) return EIO;
    if (errno == EINTR) continue;
    if (errno != EAGAIN && errno != EWOULDBLOCK) return errno;
    // Full: wait until it takes more. An error or a hang-up shows in the next write.
    pollfd ready = {descriptor, POLLOUT, 0};
    if (poll(&ready, 1, -1) < 0 && errno != EINTR) return errno;
  }
  return 0;
}

bool HasRuntimeStreamOn(uv_loop_s* loop, int descriptor) {
  StreamSearch search{descriptor, false};
  uv_walk(
      loop,
      [](uv_handle_t* handle, void* argument) {
        auto* search = static_cast<StreamSearch*>(argument);
        const uv_handle_type type = uv_handle_get_type(handle);
        if (uv_is_closing(handle) || (type != UV_NAMED_PIPE && type != UV_TCP && type != UV_TTY)) {
          return;
        }
        uv_os_fd_t fd = -1;
        if (uv_fileno(handle, &fd) == 0 && fd == search->descriptor) search->found = true;
      },
      &search);
  return search.found;
}

}  // namespace app
