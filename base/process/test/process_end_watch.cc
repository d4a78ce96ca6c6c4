#include "base/process/test/process_end_watch.h"

#include <errno.h>
#include <poll.h>
#include <signal.h>

namespace base {

namespace {

// A fail-safe only: the test's own progress told it the process ends.
constexpr int kEndWaitMilliseconds = 60000;

}  // namespace

ProcessEndWatch::ProcessEndWatch(int32_t process_id)
    : process_id_(process_id), process_(Process::Open(process_id)) {}

bool ProcessEndWatch::AwaitGone() {
  if (!process_.IsValid()) return false;
  // A process descriptor turns readable when the process ends, reaped or not.
  pollfd ended = {static_cast<int>(process_.SystemHandle()), POLLIN, 0};
  int ready;
  do {
    ready = poll(&ended, 1, kEndWaitMilliseconds);
  } while (ready < 0 && errno == EINTR);
  if (ready != 1) return false;
  process_.Close();  // reaps an ended child of ours that nothing reaped yet
  return kill(process_id_, 0) == -1 && errno == ESRCH;
}

}  // namespace base
