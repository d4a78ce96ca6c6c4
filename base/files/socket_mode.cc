/*
 * Adds O_NONBLOCK to the descriptor's status flags, keeping the others and skipping the write when
 * it is already set.
 */
#include "base/files/socket_mode.h"

#include <fcntl.h>

namespace base {

bool SetNonBlocking(int socket_descriptor) {
  int flags = fcntl(socket_descriptor, F_GETFL);
  if (flags < 0) return false;
  return (flags & O_NONBLOCK) != 0 || fcntl(socket_descriptor, F_SETFL, flags | O_NONBLOCK) == 0;
}

}  // namespace base
