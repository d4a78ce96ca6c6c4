// Checking in tests that a child process has ended and is gone. An ended child stays in the
// process table (kill(pid, 0) still finds it) until its parent reaps it, which its owner does only
// when it happens to close its handle after the end; so a test watches the child from the start
// and, once told the child ends, waits for the end and lets go of its own handle, which reaps the
// child if nothing else has.
//
//   base::ProcessEndWatch watch(pid);           // while the child runs
//   ...the child is told to end...
//   EXPECT_TRUE(watch.AwaitGone()) << "the child is still there";
//
// For one thread.

#ifndef BASE_PROCESS_TEST_PROCESS_END_WATCH_H_
#define BASE_PROCESS_TEST_PROCESS_END_WATCH_H_

#include <stdint.h>

#include "base/process/process.h"

namespace base {

class ProcessEndWatch {
 public:
  // Watches the process with that id (which must still exist: not watched otherwise).
  explicit ProcessEndWatch(int32_t process_id);

  // True once the process has ended (waiting up to a minute) and no longer exists, reaped by its
  // owner or by this watch. False when it did not end in that time or is still found.
  [[nodiscard]] bool AwaitGone();

 private:
  int32_t process_id_;
  Process process_;
};

}  // namespace base

#endif  // BASE_PROCESS_TEST_PROCESS_END_WATCH_H_
