// Running one test of the current test executable in a child process, with extra arguments and
// environment entries, and waiting for its exit status.
//
//   const int status = base::test::RunTestInChild("TextDirectionChild.ForcedRightToLeft",
//                                                 {"--force-ui-direction=rtl"},
//                                                 {"KILN_TEXT_DIRECTION_CHILD=1"});
//   EXPECT_EQ(status, 0);   // the child's tests passed
//
// The child inherits the environment (plus the given entries) and standard error; its standard
// output goes to /dev/null. Child tests mark themselves with an environment entry and skip when
// it is missing, so that the normal run passes over them.

#ifndef BASE_CHECK_TEST_CHILD_TEST_RUN_H_
#define BASE_CHECK_TEST_CHILD_TEST_RUN_H_

#include <string>
#include <vector>

namespace base::test {

// The child's exit code, or -1 when it could not be started or did not exit normally.
int RunTestInChild(const std::string& test_name, const std::vector<std::string>& arguments,
                   const std::vector<std::string>& environment);

}  // namespace base::test

#endif  // BASE_CHECK_TEST_CHILD_TEST_RUN_H_
