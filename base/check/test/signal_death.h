// A death-test predicate for the default action of a signal.
//
//   EXPECT_EXIT(CrashHere(), base::test::DiedOfSignal(SIGSEGV), "Stack trace");
//
// Like testing::KilledBySignal, except that in sanitizer builds it also accepts the non-zero exit
// by which a sanitizer ends a process after reporting a deadly signal itself.

#ifndef BASE_CHECK_TEST_SIGNAL_DEATH_H_
#define BASE_CHECK_TEST_SIGNAL_DEATH_H_

#include <sys/wait.h>

namespace base::test {

class DiedOfSignal {
 public:
  explicit DiedOfSignal(int signal_number) : signal_number_(signal_number) {}
  bool operator()(int status) const {
#if defined(KILN_SANITIZER_BUILD)
    if (WIFEXITED(status) && WEXITSTATUS(status) != 0) return true;
#endif
    return WIFSIGNALED(status) && WTERMSIG(status) == signal_number_;
  }

 private:
  int signal_number_;
};

}  // namespace base::test

#endif  // BASE_CHECK_TEST_SIGNAL_DEATH_H_
