/*
 * Runs RegistryKey and the two walkers against a registry kept in a temporary file, made anew for
 * each test. The fixture holds an open key on the test folder; its helpers store raw values there
 * and create or probe other keys by path. The read tests are tables of value name, expected status
 * and expected result. The watch test needs the fixture's task loop, because callbacks run only
 * while that loop runs.
 */
#include "base/windows/registry_key.h"

#include <stdlib.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/callback/bind.h"
#include "base/files/file_operations.h"
#include "base/path/file_path.h"
#include "base/tasks/task_loop.h"
#include "base/tasks/test/thread_with_loop.h"
#include "base/windows/registry_walkers.h"
#include "win/desktop/modules.h"

namespace base {
namespace {

constexpr char16_t kFolder[] = u"Software\\KilnTest";

// A registry of its own per test, and the test thread's task loop for watches.
class RegistryKeyTest : public testing::Test {
 protected:
  void SetUp() override {
    FilePath directory;
    ASSERT_TRUE(MakeTempDirectory(u"registry_key_test", &directory));
    directory_ = directory;
    // Must come before the first key is created, so that the folder lands in this test's own file.
    win::SetRegistryFileForTesting(directory.ToUtf8Text() + "/registry.json");
    ASSERT_EQ(key_.Create(win::kHkeyCurrentUser, kFolder, win::kKeyAllAccess), 0);
  }
  void TearDown() override {
    // Closed while the test's registry is still in place; only then is the file setting reset and
    // the directory deleted.
    key_.Close();
    win::SetRegistryFileForTesting("");
    DeletePath(directory_, /*recursive=*/true);
  }

  void Set(const char16_t* name, win::DWORD type, const void* data, size_t size) {
    ASSERT_EQ(win::RegSetValueExW(key_.Handle(), name, 0, type, static_cast<const win::BYTE*>(data),
                                  static_cast<win::DWORD>(size)),
              0);
  }
  void SetText(const char16_t* name, win::DWORD type, const std::u16string& text) {
    // Stores exactly the units given and adds no NUL, so each test decides how its text ends.
    Set(name, type, text.data(), text.size() * 2);
  }
  void MakeKey(const char16_t* path) {
    // Full access includes the writing rights, so the constructor creates the key, along with any
    // missing parents in the path.
    RegistryKey key(win::kHkeyCurrentUser, path, win::kKeyAllAccess);
    ASSERT_TRUE(key.IsValid());
  }
  bool Exists(const char16_t* path) {
    // Read access only: with a writing right the probe itself would create the key.
    RegistryKey key(win::kHkeyCurrentUser, path, win::kKeyRead);
    return key.IsValid();
  }

  // Declared before key_, so it is destroyed after it.
  TaskLoop loop_{TaskLoop::kTypeDefault};
  FilePath directory_;
  RegistryKey key_;
};

TEST_F(RegistryKeyTest, ConstructionCreatesOnlyForWritingAccess) {
  RegistryKey opened(win::kHkeyCurrentUser, u"Software\\KilnTest\\New", win::kKeyRead);
  EXPECT_FALSE(opened.IsValid());
  // The same path that just failed to open for reading; the writing rights in kKeyWrite turn the
  // call into a creation. Of the mask only the view bit is kept.
  RegistryKey created(win::kHkeyCurrentUser, u"Software\\KilnTest\\New",
                      win::kKeyWrite | win::kKeyWow6432Key);
  EXPECT_TRUE(created.IsValid());
  EXPECT_EQ(created.view_access(), win::kKeyWow6432Key);
  RegistryKey no_root(nullptr, u"x", win::kKeyRead | win::kKeyWow6464Key);
  EXPECT_FALSE(no_root.IsValid());
  EXPECT_EQ(no_root.view_access(), win::kKeyWow6464Key);
  // A failed open keeps the key that is held.
  EXPECT_EQ(created.Open(win::kHkeyCurrentUser, u"Software\\Missing", win::kKeyRead),
            win::kErrorFileNotFound);
  EXPECT_TRUE(created.IsValid());
}

TEST_F(RegistryKeyTest, ReadNumberTakesFourByteValuesOnly) {
  const uint32_t number = 0x01020304;
  const uint64_t wide = 5;
  Set(u"dword", win::kRegDword, &number, 4);
  Set(u"raw", win::kRegBinary, &number, 4);
  Set(u"qword", win::kRegQword, &wide, 8);
  // Right type but only 2 bytes, so it is the size check that rejects it. The 8-byte value above
  // fails earlier, by not fitting the 4-byte buffer.
  Set(u"short raw", win::kRegBinary, &number, 2);
  SetText(u"text", win::kRegSz, u"ab");
  struct Case {
    const char16_t* name;
    long status;
  } cases[] = {
      {u"dword", 0},
      {u"raw", 0},
      {u"qword", win::kErrorCantRead},
      {u"short raw", win::kErrorCantRead},
      {u"text", win::kErrorCantRead},
      {u"missing", win::kErrorFileNotFound},
  };
  for (const Case& c : cases) {
    uint32_t value = 0;
    EXPECT_EQ(key_.ReadNumber(c.name, &value), c.status);
    if (c.status == 0) {
      EXPECT_EQ(value, number);
    }
  }
}

TEST_F(RegistryKeyTest, ReadText) {
  setenv("KILN_REGISTRY_KEY_TEST", "expanded", 1);
  SetText(u"empty", win::kRegSz, std::u16string(1, u'\0'));
  SetText(u"plain", win::kRegSz, std::u16string(u"text\0tail", 9));
  SetText(u"unterminated", win::kRegSz, u"abc");
  SetText(u"expand", win::kRegExpandSz, std::u16string(u"[%KILN_REGISTRY_KEY_TEST%]\0", 27));
  SetText(u"list", win::kRegMultiSz, std::u16string(u"a\0\0", 3));
  // 1100 units are 2200 bytes, more than the 2048-byte read buffer.
  SetText(u"long", win::kRegSz, std::u16string(1100, u'x'));
  // Fits as stored, but not once expanded.
  setenv("KILN_REGISTRY_KEY_LONG", std::string(1100, 'y').c_str(), 1);
  // Stored as 24 units, but the expansion needs 1101 with its NUL, over the limit of 1024.
  SetText(u"long expansion", win::kRegExpandSz, u"%KILN_REGISTRY_KEY_LONG%");
  struct Case {
    const char16_t* name;
    long status;
    std::u16string text;
  } cases[] = {
      {u"empty", 0, u""},
      {u"plain", 0, u"text"},
      {u"unterminated", 0, u"abc"},
      {u"expand", 0, u"[expanded]"},
      {u"list", win::kErrorCantRead, u""},
      {u"long", win::kErrorMoreData, u""},
      {u"long expansion", win::kErrorMoreData, u""},
  };
  for (const Case& c : cases) {
    std::u16string text = u"unchanged";
    EXPECT_EQ(key_.ReadText(c.name, &text), c.status);
    // A failed read must leave the caller's text alone, hence the marker set before each call.
    EXPECT_EQ(text, c.status == 0 ? c.text : u"unchanged");
  }
}

TEST_F(RegistryKeyTest, ReadTextListStopsAtTheFirstEmptyEntry) {
  SetText(u"list", win::kRegMultiSz, std::u16string(u"one\0two\0\0", 9));
  // The empty entry at unit 6 ends the list, so "third" is not reached although it is stored.
  SetText(u"gap", win::kRegMultiSz, std::u16string(u"first\0\0third\0\0", 14));
  // No closing NUL at all: the last text ends where the data ends.
  SetText(u"open end", win::kRegMultiSz, std::u16string(u"a\0b", 3));
  Set(u"nothing", win::kRegBinary, nullptr, 0);
  SetText(u"text", win::kRegSz, u"x");
  struct Case {
    const char16_t* name;
    long status;
    std::vector<std::u16string> texts;
  } cases[] = {
      {u"list", 0, {u"one", u"two"}},     {u"gap", 0, {u"first"}},
      {u"open end", 0, {u"a", u"b"}},     {u"nothing", 0, {}},  // size 0: success whatever the type
      {u"text", win::kErrorCantRead, {}}, {u"missing", win::kErrorFileNotFound, {}},
  };
  for (const Case& c : cases) {
    std::vector<std::u16string> texts = {u"stale"};
    EXPECT_EQ(key_.ReadTextList(c.name, &texts), c.status);
    EXPECT_EQ(texts, c.texts);  // cleared first
  }
  win::DWORD size = 8, type = 0;
  char buffer[8];
  EXPECT_EQ(key_.ReadRaw(u"text", buffer, &size, &type), 0);
  EXPECT_EQ(type, win::kRegSz);
  // One unit without a NUL, so 2 bytes: the raw read gives the stored size as it is.
  EXPECT_EQ(size, 2u);
}

TEST_F(RegistryKeyTest, DeletingTrees) {
  MakeKey(u"Software\\KilnTest\\Tree\\A\\Deep\\Deeper");
  MakeKey(u"Software\\KilnTest\\Tree\\B");
  // Tree has two branches, one of them three levels deep, so this covers both the recursion and
  // the repeated step at index 0.
  EXPECT_EQ(key_.DeleteKey(u"Tree"), 0);
  EXPECT_FALSE(Exists(u"Software\\KilnTest\\Tree"));
  EXPECT_TRUE(Exists(kFolder));
  EXPECT_EQ(key_.DeleteKey(u"Tree"), win::kErrorFileNotFound);  // it must exist
  EXPECT_EQ(DeleteRegistryKeyTree(win::kHkeyCurrentUser, u"Software\\KilnTest\\Gone", 0), 0);

  // The same without the view-aware deletion of the registry services.
  MakeKey(u"Software\\KilnTest\\Plain\\Child\\");
  // Makes the library lookup fail, so DeleteRegistryKeyWithView falls back to RegDeleteKeyW. The
  // name passed next ends in a backslash, which must not be doubled in front of the child's name.
  win::SetModuleMissingForTesting(u"advapi32.dll", true);
  EXPECT_EQ(DeleteRegistryKeyTree(win::kHkeyCurrentUser, u"Software\\KilnTest\\Plain\\", 0), 0);
  win::SetModuleMissingForTesting(u"advapi32.dll", false);
  EXPECT_FALSE(Exists(u"Software\\KilnTest\\Plain"));
}

TEST_F(RegistryKeyTest, WalkersGoFromTheLastEntryDown) {
  const uint32_t one = 1;
  Set(u"first", win::kRegDword, &one, 4);
  Set(u"second", win::kRegDword, &one, 4);
  const std::u16string long_text(700, u'z');  // beyond the walker's first buffer
  SetText(u"third", win::kRegSz, long_text);
  std::vector<std::u16string> names;
  RegistryValueWalker values(win::kHkeyCurrentUser, kFolder);
  // Three values start the walk at index 2, and it ends after index 0, so the names come out in
  // reverse order of storing.
  for (; values.HasEntry(); values.Advance()) {
    names.push_back(values.Name());
    if (values.Name() == u"third") {
      EXPECT_EQ(values.Type(), win::kRegSz);
      // 700 units of 2 bytes; the NUL that the walker appends is not counted.
      EXPECT_EQ(values.ValueSize(), 1400u);
      EXPECT_EQ(std::u16string(values.Value()), long_text);  // NUL-terminated
    }
  }
  EXPECT_EQ(names, (std::vector<std::u16string>{u"third", u"second", u"first"}));

  MakeKey(u"Software\\KilnTest\\a");
  MakeKey(u"Software\\KilnTest\\b");
  std::vector<std::u16string> subkeys;
  RegistrySubkeyWalker keys(win::kHkeyCurrentUser, kFolder);
  EXPECT_EQ(keys.CountSubkeys(), 2u);
  for (; keys.HasEntry(); keys.Advance()) subkeys.push_back(keys.Name());
  EXPECT_EQ(subkeys, (std::vector<std::u16string>{u"b", u"a"}));

  // A folder that cannot be opened gives an empty walk with an empty name, not an error.
  RegistryValueWalker none(win::kHkeyCurrentUser, u"Software\\Nowhere");
  EXPECT_FALSE(none.HasEntry());
  EXPECT_EQ(none.Name(), u"");
  RegistrySubkeyWalker no_keys(win::kHkeyCurrentUser, u"Software\\Nowhere");
  EXPECT_FALSE(no_keys.HasEntry());
  EXPECT_EQ(no_keys.CountSubkeys(), 0u);
}

TEST_F(RegistryKeyTest, WatchRunsTheCallbackOnceOnTheWatchingThread) {
  // The notify right is what the registry asks for before it accepts a watch.
  RegistryKey watched(win::kHkeyCurrentUser, kFolder, win::kKeyRead | win::kKeyNotify);
  int changes = 0;
  LoopRun run;
  ASSERT_TRUE(watched.WatchForChange(BindOnce([&] {
    ++changes;
    run.Quit();
  })));
  MakeKey(u"Software\\KilnTest\\Sub\\Deeper");  // anywhere in the subtree
  // The change has already been made; the callback runs inside this loop, and its Quit ends the
  // run.
  run.Run();
  EXPECT_EQ(changes, 1);

  // Without a new watch a further change runs nothing.
  const uint32_t one = 1;
  Set(u"after", win::kRegDword, &one, 4);
  // Gives a wrongly repeated callback the chance to run before the count is checked again.
  RunLoopUntilIdle();
  EXPECT_EQ(changes, 1);

  LoopRun second;
  // Arms the same object a second time, which goes through the watcher and event it already has.
  ASSERT_TRUE(watched.WatchForChange(BindOnce([&] {
    ++changes;
    second.Quit();
  })));
  Set(u"again", win::kRegDword, &one, 4);
  second.Run();
  EXPECT_EQ(changes, 2);

  RegistryKey closed;
  EXPECT_FALSE(closed.WatchForChange(BindOnce([] {})));  // no key: the registry refuses
}

}  // namespace
}  // namespace base
