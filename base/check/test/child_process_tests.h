// Child-process entry points among a test program's tests: a test that another test of the
// program starts in a child process (this program again, with a filter naming it) and that skips
// on its own when run without its parent. Such a test is no test of the program's own, so it is
// left out of the program's test list (--gtest_list_tests, which CTest reads to register tests) and
// out of a run that no filter narrows; a filter that names it runs it as before.
//
//   KILN_CHILD_PROCESS_TEST(RegistryChild, WritesAValue) {
//     if (getenv(kChildVariable) == nullptr) GTEST_SKIP() << "runs only as a child";
//     ...
//   }
//   // main(), after testing::InitGoogleTest:
//   base::test::LeaveOutChildProcessTests();

#ifndef BASE_CHECK_TEST_CHILD_PROCESS_TESTS_H_
#define BASE_CHECK_TEST_CHILD_PROCESS_TESTS_H_

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace base::test {

// Notes "Suite.Name" as a child-process entry point (at static initialisation); answers true.
bool NoteChildProcessTest(const char* full_name);

// The names noted so far, in the order noted.
const std::vector<std::string>& ChildProcessTests();

// The filter that leaves the noted tests out of `filter` (a test filter's text: positive patterns,
// then '-' and negative ones): the noted names joined to its negative patterns.
std::string FilterWithoutChildProcessTests(const std::string& filter);

// When the program lists its tests, or runs with the default filter ("*"), the noted tests are
// left out of the current filter. Called after testing::InitGoogleTest.
void LeaveOutChildProcessTests();

}  // namespace base::test

#define KILN_CHILD_PROCESS_TEST_NOTE(suite, name)                          \
  [[maybe_unused]] static const bool kiln_child_process_##suite##_##name = \
      ::base::test::NoteChildProcessTest(#suite "." #name)

// TEST and TEST_F for a child-process entry point.
#define KILN_CHILD_PROCESS_TEST(suite, name) \
  KILN_CHILD_PROCESS_TEST_NOTE(suite, name); \
  TEST(suite, name)
#define KILN_CHILD_PROCESS_TEST_F(fixture, name) \
  KILN_CHILD_PROCESS_TEST_NOTE(fixture, name);   \
  TEST_F(fixture, name)

#endif  // BASE_CHECK_TEST_CHILD_PROCESS_TESTS_H_
