#include "base/process/standard_streams.h"

#include <fcntl.h>
#include <unistd.h>

namespace base {

void OpenMissingStandardStreams() {
  // open() answers the lowest free descriptor: each call fills the lowest gap until one lands
  // above the standard streams.
  for (;;) {
    int opened = open("/dev/null", O_RDWR);
    if (opened < 0) return;
    if (opened > 2) {
      close(opened);
      return;
    }
  }
}

}  // namespace base
