// For tests: the names in a directory, to check what a call left beside a file.
//
//   EXPECT_EQ(win::test::DirectoryEntries(directory), std::vector<std::string>{"registry.json"});

#ifndef WIN_TEST_DIRECTORY_ENTRIES_H_
#define WIN_TEST_DIRECTORY_ENTRIES_H_

#include <string>
#include <vector>

namespace win::test {

// The names of the entries of `directory` ("." and ".." left out), sorted; empty when it cannot
// be read.
std::vector<std::string> DirectoryEntries(const std::string& directory);

}  // namespace win::test

#endif  // WIN_TEST_DIRECTORY_ENTRIES_H_
