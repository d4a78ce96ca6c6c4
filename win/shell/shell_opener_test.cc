/*
 * Runs calls through ShellExecuteW with the recorder on, so no program is started, and checks that
 * paths turn into item lists and back. After each call the number of kept requests must equal the
 * number of calls accepted so far. The recorder belongs to the whole process and stays on once
 * installed, so the first test clears the kept requests both before and after its table.
 */
#include "win/shell/shell_opener.h"

#include <cstdint>

#include "gtest/gtest.h"
#include "win/com/com_memory.h"
#include "win/com/com_object.h"

namespace win {
namespace {

std::intptr_t Execute(const char16_t* verb, const char16_t* file, const char16_t* parameters) {
  return reinterpret_cast<std::intptr_t>(
      ShellExecuteW(nullptr, verb, file, parameters, nullptr, kSwShowNormal));
}

TEST(ShellOpenerTest, ExecuteHandsOnlyWholeTargetsToTheOpener) {
  // Must come before the first Execute: without the recorder the accepted rows would start the
  // real opener.
  InstallShellOpenRecorder();
  ClearShellOpenRequests();
  const struct {
    const char16_t* verb;
    const char16_t* file;
    const char16_t* parameters;
    bool handed;
    std::intptr_t failure;
  } kCases[] = {
      {u"open", u"/tmp", nullptr, true, 0},
      {nullptr, u"mailto:a@example.org", u"", true, 0},
      {u"explore", u"/", nullptr, true, 0},
      // A document takes no parameters, and only the known verbs exist.
      {u"open", u"/tmp", u"--evil", false, kSeErrNoAssociation},
      {u"runas", u"/tmp", nullptr, false, kSeErrNoAssociation},
      {u"open", u"/no/such/path", nullptr, false, kSeErrFileNotFound},
      {u"open", u"relative/path", nullptr, false, kSeErrFileNotFound},
      {u"open", u"", nullptr, false, kSeErrFileNotFound},
      {u"open", nullptr, nullptr, false, kSeErrFileNotFound},
  };
  size_t handed = 0;
  size_t index = 0;
  for (const auto& c : kCases) {
    SCOPED_TRACE(testing::Message() << "case " << index++);
    const std::intptr_t result = Execute(c.verb, c.file, c.parameters);
    if (c.handed) {
      EXPECT_GT(result, 32);
      ++handed;
    } else {
      EXPECT_EQ(result, c.failure);
    }
    // The list is not cleared between rows, so this is a running count: it reaches 3 after the
    // accepted rows and must stay at 3 through the six refused ones.
    EXPECT_EQ(GetShellOpenRequests().size(), handed);
  }
  ClearShellOpenRequests();
}

TEST(ShellOpenerTest, ItemListsNameExistingPaths) {
  ITEMIDLIST* list = nullptr;
  EXPECT_EQ(SHParseDisplayName(u"/no/such/path", nullptr, &list, 0, nullptr), kHresultFileNotFound);
  EXPECT_EQ(SHParseDisplayName(u"tmp", nullptr, &list, 0, nullptr), kEInvalidArg);
  // Neither failed parse may leave a pointer behind, so there is nothing to free yet.
  EXPECT_EQ(list, nullptr);
  ASSERT_EQ(SHParseDisplayName(u"/tmp", nullptr, &list, 0, nullptr), kSOk);
  EXPECT_EQ(PathOfItemList(list), u"/tmp");
  EXPECT_EQ(SHOpenFolderAndSelectItems(nullptr, 0, nullptr, 0), kEInvalidArg);
  // A count of 1 without an item array is refused for its arguments, so nothing is opened although
  // this test does not install the recorder itself.
  EXPECT_EQ(SHOpenFolderAndSelectItems(list, 1, nullptr, 0), kEInvalidArg);
  CoTaskMemFree(list);
}

}  // namespace
}  // namespace win
