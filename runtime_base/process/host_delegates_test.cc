/*
 * Checks the list's order, its handling of repeats and the trap on null.
 */
#include "runtime_base/process/host_delegates.h"

#include <gtest/gtest.h>

#include <vector>

namespace runtime_base {
namespace {

class TestDelegate final : public HostDelegate {};

TEST(HostDelegatesTest, DelegatesAreKeptInTheOrderFirstGivenEachOnce) {
  // Entries left in the process-wide list would make the exact comparison below fail.
  ClearHostDelegatesForTesting();
  TestDelegate first;
  TestDelegate second;
  RegisterHostDelegate(&first);
  RegisterHostDelegate(&second);
  RegisterHostDelegate(&first);
  EXPECT_EQ(RegisteredHostDelegates(), (std::vector<HostDelegate*>{&first, &second}));
  // The delegates are locals, so the list has to forget them before they go out of scope.
  ClearHostDelegatesForTesting();
  EXPECT_TRUE(RegisteredHostDelegates().empty());
}

TEST(HostDelegatesDeathTest, ANullDelegateIsAFatalTrap) {
  EXPECT_DEATH(RegisterHostDelegate(nullptr), "a host delegate must not be null");
}

}  // namespace
}  // namespace runtime_base
