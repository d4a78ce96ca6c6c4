/*
 * Runs the registry calls against a JSON file on disk and checks the status codes, the outputs and
 * what is left in the directory. The registry tests of the fixture each get a scratch directory,
 * and pointing the registry at the same path again makes it drop its memory, so a later read has
 * to come from the file. Several tests write the file by hand first, to show how damaged or odd
 * contents are taken. One pair of tests shares the file between two processes: the parent arms a
 * watch, starts the child and waits for its write. The last test needs no registry and covers the
 * expansion of environment references.
 */
#include "win/registry/registry.h"

#include <stdlib.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/check/test/child_process_tests.h"
#include "base/check/test/child_test_run.h"
#include "win/environment_strings.h"
#include "win/kernel/synch.h"
#include "win/test/directory_entries.h"
#include "win/test/scratch_files.h"

namespace win {
namespace {

// The parent sets this variable for the child process. Without it the child test skips itself, so
// an ordinary run of the test binary does not write to whatever registry file is current then.
constexpr char kChildVariable[] = "KILN_REGISTRY_CHILD";

// The bytes are taken as they lie in memory, so on a little-endian machine a DWORD of 1 is stored
// as 01 00 00 00.
const BYTE* Bytes(const void* data) { return static_cast<const BYTE*>(data); }

// Every test gets a registry file of its own in a fresh directory.
class RegistryTest : public testing::Test {
 protected:
  // Only the directory is made here, not the file. A test that needs certain contents writes the
  // file itself and then calls Reload.
  void SetUp() override {
    ASSERT_TRUE(test::MakeScratchDirectory("registry_test", &directory_));
    file_ = directory_ + "/registry.json";
    SetRegistryFileForTesting(file_);
  }
  // The registry is pointed elsewhere before the tree goes, which drops pending notifications
  // while their directory still exists.
  void TearDown() override {
    SetRegistryFileForTesting("");
    test::DeleteScratchTree(directory_);
  }

  // Also opens a key that exists already, which some tests rely on. A failure is recorded but does
  // not stop the test, so the result may be null. The caller closes the handle.
  HKEY Create(const char16_t* path, REGSAM access = kKeyAllAccess) {
    HKEY key = nullptr;
    EXPECT_EQ(
        RegCreateKeyExW(kHkeyCurrentUser, path, 0, nullptr, 0, access, nullptr, &key, nullptr),
        kErrorSuccess);
    return key;
  }
  // Forgets what was read, so the next call reads the file.
  void Reload() { SetRegistryFileForTesting(file_); }

  // Lock files and damaged files moved aside land in this directory too, so deleting it removes
  // them with the registry file.
  std::string directory_;
  std::string file_;
};

TEST_F(RegistryTest, ValuesOfEveryTypeRoundTripThroughTheFile) {
  // A null name stands for the default value. The type 0xFFFFFFFF shows that a number outside the
  // named types is kept as it is, over all 32 bits.
  struct Case {
    const char16_t* name;
    DWORD type;
    std::vector<BYTE> data;
  } cases[] = {
      {u"none", kRegNone, {}},
      {u"text", kRegSz, {'h', 0, 'i', 0, 0, 0}},
      {u"expand", kRegExpandSz, {'%', 0, 'X', 0, '%', 0, 0, 0}},
      {u"raw", kRegBinary, {0x00, 0xFF, 0x10, 0x80}},
      {u"number", kRegDword, {1, 2, 3, 4}},
      {u"big", kRegDwordBigEndian, {4, 3, 2, 1}},
      {u"link", kRegLink, {'a', 0}},
      {u"list", kRegMultiSz, {'a', 0, 0, 0, 'b', 0, 0, 0, 0, 0}},
      {u"resources", kRegResourceList, {9}},
      {u"wide", kRegQword, {1, 2, 3, 4, 5, 6, 7, 8}},
      {u"odd type", 0xFFFFFFFF, {7}},
      {nullptr, kRegSz, {'d', 0, 0, 0}},  // the default value
  };
  HKEY key = Create(u"Software\\Kiln\\Types");
  for (const Case& c : cases) {
    // For the value without data the vector's pointer may be null. With a size of 0 that has to be
    // accepted as an empty value.
    ASSERT_EQ(
        RegSetValueExW(key, c.name, 0, c.type, c.data.data(), static_cast<DWORD>(c.data.size())),
        kErrorSuccess);
  }
  RegCloseKey(key);
  Reload();
  HKEY read = nullptr;
  ASSERT_EQ(RegOpenKeyExW(kHkeyCurrentUser, u"SOFTWARE\\kiln\\types", 0, kKeyRead, &read),
            kErrorSuccess);  // names ignore ASCII case
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name == nullptr ? "default" : "value");
    // 99 is the type of none of the cases, so a call that forgot to store the type would fail the
    // comparison below.
    DWORD type = 99;
    BYTE data[64] = {};
    // In and out parameter: the buffer's capacity on entry, the value's size on return. It is set
    // anew for each case, because the previous call has overwritten it.
    DWORD size = sizeof(data);
    ASSERT_EQ(RegQueryValueExW(read, c.name, nullptr, &type, data, &size), kErrorSuccess);
    EXPECT_EQ(type, c.type);
    EXPECT_EQ(std::vector<BYTE>(data, data + size), c.data);
  }
  // Asking for the size only, then with a buffer that is too small.
  DWORD size = 0;
  ASSERT_EQ(RegQueryValueExW(read, u"wide", nullptr, nullptr, nullptr, &size), kErrorSuccess);
  EXPECT_EQ(size, 8u);
  BYTE small[2];
  // Offers 2 bytes for a value of 8. The size must come back as the 8 that are needed, not as the
  // 2 that would fit.
  size = sizeof(small);
  EXPECT_EQ(RegQueryValueExW(read, u"wide", nullptr, nullptr, small, &size), kErrorMoreData);
  EXPECT_EQ(size, 8u);
  EXPECT_EQ(RegQueryValueExW(read, u"missing", nullptr, nullptr, nullptr, &size),
            kErrorFileNotFound);
  RegCloseKey(read);
}

// Rights belong to the handle, not to the key: the same key is first opened with full access and
// then through handles that allow less.
TEST_F(RegistryTest, AccessRightsAreChecked) {
  HKEY writable = Create(u"Software\\Rights");
  RegCloseKey(writable);
  HKEY read_only = nullptr;
  ASSERT_EQ(RegOpenKeyExW(kHkeyCurrentUser, u"Software\\Rights", 0, kKeyRead, &read_only),
            kErrorSuccess);
  const DWORD value = 1;
  // kKeyRead is 0x20019, which holds the query (0x1), enumerate (0x8) and notify (0x10) bits but
  // neither set (0x2) nor create (0x4). So both this call and the creation of a child below are
  // refused.
  EXPECT_EQ(RegSetValueExW(read_only, u"v", 0, kRegDword, Bytes(&value), 4), kErrorAccessDenied);
  HKEY child = nullptr;
  EXPECT_EQ(
      RegCreateKeyExW(read_only, u"child", 0, nullptr, 0, kKeyAllAccess, nullptr, &child, nullptr),
      kErrorAccessDenied);
  HKEY query_only = nullptr;
  // This handle has the query bit alone. Listing subkeys needs 0x8, so the enumeration fails on
  // the right and not for want of subkeys, as Software has one by now.
  ASSERT_EQ(RegOpenKeyExW(kHkeyCurrentUser, u"Software", 0, kKeyQueryValue, &query_only),
            kErrorSuccess);
  char16_t name[16];
  DWORD length = 16;
  EXPECT_EQ(RegEnumKeyExW(query_only, 0, name, &length, nullptr, nullptr, nullptr, nullptr),
            kErrorAccessDenied);
  RegCloseKey(query_only);
  RegCloseKey(read_only);
  // The registry has to recognise a handle value that is no longer open and answer with an error,
  // rather than use what it pointed to.
  EXPECT_EQ(RegCloseKey(read_only), kErrorInvalidHandle);  // already closed
  HKEY missing = nullptr;
  EXPECT_EQ(RegOpenKeyExW(kHkeyCurrentUser, u"Software\\Nothing", 0, kKeyRead, &missing),
            kErrorFileNotFound);
  // The key Software exists, so it is the leading backslash that makes the path invalid. The
  // answer differs from that for a missing key.
  EXPECT_EQ(RegOpenKeyExW(kHkeyCurrentUser, u"\\Software", 0, kKeyRead, &missing),
            kErrorInvalidParameter);
}

TEST_F(RegistryTest, EnumerationOrderAndBuffers) {
  HKEY key = Create(u"Software\\Enum");
  // The names are created out of name order, so a listing in creation order would fail the check
  // below.
  for (const char16_t* name : {u"beta", u"Alpha", u"gamma"}) {
    HKEY child = nullptr;
    ASSERT_EQ(RegCreateKeyExW(key, name, 0, nullptr, 0, kKeyAllAccess, nullptr, &child, nullptr),
              kErrorSuccess);
    RegCloseKey(child);
  }
  const DWORD one = 1;
  // Sorting would give alpha, mid, zeta. The expected list keeps zeta first, which tells creation
  // order from name order.
  for (const char16_t* name : {u"zeta", u"alpha", u"mid"}) {
    ASSERT_EQ(RegSetValueExW(key, name, 0, kRegDword, Bytes(&one), 4), kErrorSuccess);
  }
  std::vector<std::u16string> subkeys;
  // The loop has no bound of its own: it ends at kErrorNoMoreItems, and the assertion leaves the
  // test on any other failure, so an error cannot make it run for ever.
  for (DWORD i = 0;; ++i) {
    char16_t name[32];
    // Set again in each round, since a successful call replaces the capacity with the length of
    // the name. That length leaves out the terminator, so it can build the string directly.
    DWORD length = 32;
    const LSTATUS status = RegEnumKeyExW(key, i, name, &length, nullptr, nullptr, nullptr, nullptr);
    if (status == kErrorNoMoreItems) break;
    ASSERT_EQ(status, kErrorSuccess);
    subkeys.emplace_back(name, length);
  }
  EXPECT_EQ(subkeys, (std::vector<std::u16string>{u"Alpha", u"beta", u"gamma"}));  // name order
  std::vector<std::u16string> values;
  for (DWORD i = 0;; ++i) {
    char16_t name[32];
    DWORD length = 32;
    const LSTATUS status = RegEnumValueW(key, i, name, &length, nullptr, nullptr, nullptr, nullptr);
    if (status == kErrorNoMoreItems) break;
    ASSERT_EQ(status, kErrorSuccess);
    values.emplace_back(name, length);
  }
  EXPECT_EQ(values, (std::vector<std::u16string>{u"zeta", u"alpha", u"mid"}));  // created order

  // A name buffer one unit short leaves the length; a short data buffer reports the size.
  char16_t name[4];
  // The first value is "zeta": 4 units and a terminator need 5, so a capacity of 4 is one short.
  // The length must still read 4 afterwards, not 5.
  DWORD length = 4;
  EXPECT_EQ(RegEnumValueW(key, 0, name, &length, nullptr, nullptr, nullptr, nullptr),
            kErrorMoreData);
  EXPECT_EQ(length, 4u);
  BYTE data[2];
  DWORD data_size = 2;
  // Now the name just fits in 5 units, which leaves the data as the only cause of failure: a DWORD
  // takes 4 bytes and the buffer has 2. The name array itself is not written past, as long as the
  // call fails before it stores the name.
  length = 5;
  EXPECT_EQ(RegEnumValueW(key, 0, name, &length, nullptr, nullptr, data, &data_size),
            kErrorMoreData);
  EXPECT_EQ(data_size, 4u);

  // The longest value name is "alpha" with 5 units, again without the terminator; "zeta" has 4 and
  // "mid" 3.
  DWORD subkey_count = 0, value_count = 0, longest_name = 0;
  ASSERT_EQ(RegQueryInfoKeyW(key, nullptr, nullptr, nullptr, &subkey_count, nullptr, nullptr,
                             &value_count, &longest_name, nullptr, nullptr, nullptr),
            kErrorSuccess);
  EXPECT_EQ(subkey_count, 3u);
  EXPECT_EQ(value_count, 3u);
  EXPECT_EQ(longest_name, 5u);
  RegCloseKey(key);
}

TEST_F(RegistryTest, DeletionNeedsAnEmptyKeyAndOpenHandlesNoticeIt) {
  // One call makes all the levels of the path. Tree then has the subkey Branch, so it cannot be
  // deleted until it is empty.
  HKEY leaf = Create(u"Software\\Tree\\Branch\\Leaf");
  EXPECT_EQ(RegDeleteKeyW(kHkeyCurrentUser, u"Software\\Tree"), kErrorAccessDenied);
  EXPECT_EQ(RegDeleteKeyW(kHkeyCurrentUser, u"Software\\Tree\\Branch\\Leaf"), kErrorSuccess);
  const DWORD one = 1;
  // The handle outlives its key. Writing through it must not bring the key back, and the handle
  // still has to be closed.
  EXPECT_EQ(RegSetValueExW(leaf, u"v", 0, kRegDword, Bytes(&one), 4), kErrorKeyDeleted);
  RegCloseKey(leaf);
  // The key was made without a view bit and is found with the 32-bit one, as both views are the
  // same tree. Branch can go now because Leaf went before it.
  EXPECT_EQ(RegDeleteKeyExW(kHkeyCurrentUser, u"Software\\Tree\\Branch", kKeyWow6432Key, 0),
            kErrorSuccess);
  EXPECT_EQ(RegDeleteKeyW(kHkeyCurrentUser, u"Software\\Tree\\Branch"), kErrorFileNotFound);
  EXPECT_EQ(RegDeleteKeyW(kHkeyCurrentUser, u""), kErrorAccessDenied);  // a root

  HKEY value_key = Create(u"Software\\Values");
  ASSERT_EQ(RegSetValueExW(value_key, u"v", 0, kRegDword, Bytes(&one), 4), kErrorSuccess);
  // The value was stored as "v" and is deleted as "V". The second call, with the original
  // spelling, finds nothing, so it was the same value.
  EXPECT_EQ(RegDeleteValueW(value_key, u"V"), kErrorSuccess);
  EXPECT_EQ(RegDeleteValueW(value_key, u"v"), kErrorFileNotFound);
  RegCloseKey(value_key);
}

TEST_F(RegistryTest, ChangeNotificationFiresOnceForTheSelectedChanges) {
  // Inner is made before the watch begins. Opening it again further down is then no change of its
  // own and cannot signal the event.
  HKEY key = Create(u"Software\\Watched\\Inner");
  RegCloseKey(key);
  key = Create(u"Software\\Watched");
  // The second argument makes this a manual-reset event: a successful wait leaves it signalled, so
  // the test must reset it before it can look for the next signal.
  HANDLE event = CreateEventW(nullptr, 1, 0, nullptr);

  // Values of a subkey are seen only with the subtree.
  ASSERT_EQ(RegNotifyChangeKeyValue(key, 0, kRegNotifyChangeLastSet, event, 1), kErrorSuccess);
  HKEY inner = Create(u"Software\\Watched\\Inner");
  const DWORD one = 1;
  ASSERT_EQ(RegSetValueExW(inner, u"v", 0, kRegDword, Bytes(&one), 4), kErrorSuccess);
  EXPECT_EQ(WaitForSingleObject(event, 0), kWaitTimeout);
  ASSERT_EQ(RegSetValueExW(key, u"v", 0, kRegDword, Bytes(&one), 4), kErrorSuccess);
  // A wait of 0 only looks at the state. A change made in this process must therefore have
  // signalled the event by the time the set call returns.
  EXPECT_EQ(WaitForSingleObject(event, 0), kWaitObject0);

  // One shot: the next change signals nothing until the watch is made again.
  ResetEvent(event);
  ASSERT_EQ(RegSetValueExW(key, u"w", 0, kRegDword, Bytes(&one), 4), kErrorSuccess);
  EXPECT_EQ(WaitForSingleObject(event, 0), kWaitTimeout);

  // The filter 15 is 1 + 2 + 4 + 8, all four kinds of change. The watch now covers the subtree, so
  // writes through the handle to Inner count.
  ASSERT_EQ(RegNotifyChangeKeyValue(key, 1, 15, event, 1), kErrorSuccess);
  const DWORD two = 2;
  ASSERT_EQ(RegSetValueExW(inner, u"v", 0, kRegDword, Bytes(&one), 4), kErrorSuccess);
  EXPECT_EQ(WaitForSingleObject(event, 0), kWaitTimeout);  // the same data: no change
  // The watch is still armed, since storing equal data did not use it up. Going from 1 to 2 is the
  // first real change and fires it.
  ASSERT_EQ(RegSetValueExW(inner, u"v", 0, kRegDword, Bytes(&two), 4), kErrorSuccess);
  EXPECT_EQ(WaitForSingleObject(event, 0), kWaitObject0);

  // Closing the key signals a pending notification.
  ResetEvent(event);
  ASSERT_EQ(RegNotifyChangeKeyValue(key, 1, 15, event, 1), kErrorSuccess);
  RegCloseKey(key);
  EXPECT_EQ(WaitForSingleObject(event, 0), kWaitObject0);
  // The last argument asks for a call that blocks until a change. The handle has full access, so
  // the refusal is for that argument and not for a missing right.
  EXPECT_EQ(RegNotifyChangeKeyValue(inner, 1, 15, event, 0), kErrorInvalidParameter);
  RegCloseKey(inner);
  CloseHandle(event);
}

TEST_F(RegistryTest, CorruptFileIsKeptAsideAndReported) {
  // The start looks like a registry file, but the text breaks off inside an open array and cannot
  // be parsed, as after a write that was cut short.
  const std::string garbage = "{\"format\": \"kiln-registry\", \"version\": 1, \"roots\": [";
  ASSERT_EQ(test::WriteScratchFile(file_, garbage.data(),
                                 static_cast<int>(garbage.size())),
            static_cast<int>(garbage.size()));
  Reload();
  HKEY key = nullptr;
  // This read is what finds the damage and moves the file aside, so the report can be taken only
  // after it. The caller just sees an empty registry.
  EXPECT_EQ(RegOpenKeyExW(kHkeyCurrentUser, u"Software", 0, kKeyRead, &key), kErrorFileNotFound);
  const std::string aside = TakeRegistryCorruptionReport();
  ASSERT_FALSE(aside.empty());
  // Searching backwards from position 0 can match only at the start, so this checks that the path
  // begins with the given prefix.
  EXPECT_EQ(aside.rfind(file_ + ".corrupt-", 0), 0u);
  std::string kept;
  ASSERT_TRUE(test::ReadScratchFile(aside, &kept));
  EXPECT_EQ(kept, garbage);
  EXPECT_EQ(TakeRegistryCorruptionReport(), "");  // reported once

  // The registry goes on in a new file; the kept one is left alone.
  key = Create(u"Software\\Fresh");
  RegCloseKey(key);
  // Reading from disk again shows that the new key reached the new file, and that this file is
  // well formed: no second report follows.
  Reload();
  ASSERT_EQ(RegOpenKeyExW(kHkeyCurrentUser, u"Software\\Fresh", 0, kKeyRead, &key), kErrorSuccess);
  RegCloseKey(key);
  ASSERT_TRUE(test::ReadScratchFile(aside, &kept));
  EXPECT_EQ(kept, garbage);
  EXPECT_EQ(TakeRegistryCorruptionReport(), "");
}

// Two corrupt files kept aside in the same second get names of their own; names already taken
// (planted here for this second and the next ones) are never replaced.
TEST_F(RegistryTest, CorruptFilesKeptAsideInOneSecondAllSurvive) {
  const std::string& registry = file_;
  std::vector<std::string> planted;
  const long now = static_cast<long>(time(nullptr));
  // Takes the plain names for five seconds from now, with this process's id. If a file is moved
  // aside in second 1000, its plain name ending in 1000 and the id is occupied, and it has to get
  // a suffix such as "-1".
  for (long second = now; second < now + 5; ++second) {
    planted.push_back(file_ + ".corrupt-" + std::to_string(second) + "-" +
                      std::to_string(getpid()));
    ASSERT_EQ(test::WriteScratchFile(planted.back(), "planted", 7), 7);
  }
  std::vector<std::string> kept;
  // Two kinds of damage: text that is not JSON at all, and valid JSON whose format entry is not
  // the expected one. Both are treated as corrupt.
  for (const std::string garbage : {"not json", "{\"format\": 7}"}) {
    ASSERT_EQ(test::WriteScratchFile(registry, garbage.data(), static_cast<int>(garbage.size())),
              static_cast<int>(garbage.size()));
    Reload();
    HKEY key = nullptr;
    EXPECT_EQ(RegOpenKeyExW(kHkeyCurrentUser, u"Software", 0, kKeyRead, &key), kErrorFileNotFound);
    kept.push_back(TakeRegistryCorruptionReport());
    ASSERT_EQ(kept.back().rfind(file_ + ".corrupt-", 0), 0u);
    std::string contents;
    ASSERT_TRUE(test::ReadScratchFile(kept.back(), &contents));
    EXPECT_EQ(contents, garbage);
  }
  EXPECT_NE(kept[0], kept[1]);
  std::string contents;
  // The first file is read once more after the second was moved, to show that the second did not
  // replace it.
  ASSERT_TRUE(test::ReadScratchFile(kept[0], &contents));
  EXPECT_EQ(contents, "not json");
  for (const std::string& name : planted) {
    ASSERT_TRUE(test::ReadScratchFile(name, &contents));
    EXPECT_EQ(contents, "planted") << name;
  }
}

// Only a regular file is a registry file. Anything else in its place reads as an empty registry,
// refuses writes, and is neither moved aside nor given a lock file beside it. (A FIFO would block
// the first read for ever if it were opened for reading the ordinary way.)
TEST_F(RegistryTest, AnythingButARegularFileIsLeftAlone) {
  struct Case {
    const char* what;
    // Holds the file type bits that stat must still report after the registry calls.
    mode_t kind;
  } cases[] = {
      {"a FIFO", S_IFIFO},
      // A device, reached through a link in the test's own directory, so that even a registry
      // that moved the "file" aside would only move the link.
      {"a device", S_IFCHR},
      {"a directory", S_IFDIR},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    switch (c.kind) {
      case S_IFIFO:
        ASSERT_EQ(mkfifo(file_.c_str(), 0600), 0);
        break;
      case S_IFCHR:
        ASSERT_EQ(symlink("/dev/null", file_.c_str()), 0);
        break;
      case S_IFDIR:
        ASSERT_EQ(mkdir(file_.c_str(), 0700), 0);
        break;
    }
    Reload();
    HKEY key = nullptr;
    EXPECT_EQ(RegOpenKeyExW(kHkeyCurrentUser, u"Software", 0, kKeyRead, &key), kErrorFileNotFound);
    // The open above is only a read and sees an empty registry. This call has to write, so here
    // the wrong kind of file shows as an error.
    EXPECT_EQ(RegCreateKeyExW(kHkeyCurrentUser, u"Software\\Kiln", 0, nullptr, 0, kKeyAllAccess,
                              nullptr, &key, nullptr),
              kErrorCantWrite);
    EXPECT_EQ(TakeRegistryCorruptionReport(), "");
    struct stat status;
    // stat follows links, so the case with the link reports the character device behind it and
    // matches S_IFCHR.
    ASSERT_EQ(stat(file_.c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & S_IFMT, c.kind);
    // Nothing was made or moved beside it.
    EXPECT_EQ(test::DirectoryEntries(directory_), std::vector<std::string>{"registry.json"});
    // Frees the path for the next case. unlink does not follow a link, so it removes the link and
    // leaves the device alone; a directory needs rmdir.
    ASSERT_EQ(c.kind == S_IFDIR ? rmdir(file_.c_str()) : unlink(file_.c_str()), 0);
  }
  // A regular file in its place is a registry file again.
  Reload();
  HKEY key = Create(u"Software\\Kiln");
  ASSERT_NE(key, nullptr);
  RegCloseKey(key);
}

// A name with a lone surrogate cannot be written to the file as it is: two such names would come
// back as one entry. They are refused, for values and keys, before anything is written.
TEST_F(RegistryTest, NamesWithLoneSurrogatesAreRefused) {
  HKEY key = Create(u"Software\\Names");
  const DWORD value = 7;
  // The literals are split because a hexadecimal escape takes every hex digit that follows: in one
  // piece, the "b" would become part of the number. The cases are a high surrogate before a plain
  // letter (twice), a low one alone, a high one at the end, and a pair in reverse order.
  const std::u16string refused[] = {
      u"a\xD800"
      u"b",
      u"a\xDBFF"
      u"b",
      u"\xDC00", u"end\xD83D", u"\xDE00\xD83D"};
  for (const std::u16string& name : refused) {
    EXPECT_EQ(RegSetValueExW(key, name.c_str(), 0, kRegDword, Bytes(&value), 4),
              kErrorInvalidParameter);
    const std::u16string subkey = u"Software\\" + name;
    // Null beforehand, so the check below shows that a refused creation hands out no handle.
    HKEY child = nullptr;
    EXPECT_EQ(RegCreateKeyExW(kHkeyCurrentUser, subkey.c_str(), 0, nullptr, 0, kKeyAllAccess,
                              nullptr, &child, nullptr),
              kErrorInvalidParameter);
    EXPECT_EQ(child, nullptr);
  }
  // A surrogate pair is a character like any other.
  ASSERT_EQ(RegSetValueExW(key, u"smile \xD83D\xDE00", 0, kRegDword, Bytes(&value), 4),
            kErrorSuccess);
  RegCloseKey(key);
  Reload();
  key = nullptr;
  ASSERT_EQ(RegOpenKeyExW(kHkeyCurrentUser, u"Software\\Names", 0, kKeyRead, &key), kErrorSuccess);
  DWORD values = 0;
  DWORD subkeys = 0;
  ASSERT_EQ(RegQueryInfoKeyW(key, nullptr, nullptr, nullptr, &subkeys, nullptr, nullptr, &values,
                             nullptr, nullptr, nullptr, nullptr),
            kErrorSuccess);
  // Only the name with the proper pair was stored; had one of the refused names slipped in, the
  // count after reading the file would be higher.
  EXPECT_EQ(values, 1u);
  EXPECT_EQ(subkeys, 0u);
  DWORD size = 0;
  EXPECT_EQ(RegQueryValueExW(key, u"smile \xD83D\xDE00", nullptr, nullptr, nullptr, &size),
            kErrorSuccess);
  RegCloseKey(key);
}

// A value name the file holds twice (in any ASCII case) keeps the place of its first entry and
// the data of its last.
TEST_F(RegistryTest, ValueNamedTwiceInTheFileKeepsFirstPlaceAndLastData) {
  // Four entries, three of which are one name in different case. Data is written as two hex digits
  // for each byte, so "03000000" becomes 3, 0, 0, 0.
  const std::string file =
      "{\"format\": \"kiln-registry\", \"version\": 1, \"roots\": {\"HKEY_CURRENT_USER\": "
      "{\"values\": [], \"keys\": {\"Twice\": {\"keys\": {}, \"values\": ["
      "{\"name\": \"Size\", \"type\": 3, \"data\": \"01\"},"
      "{\"name\": \"other\", \"type\": 3, \"data\": \"aa\"},"
      "{\"name\": \"SIZE\", \"type\": 3, \"data\": \"02\"},"
      "{\"name\": \"size\", \"type\": 4, \"data\": \"03000000\"}]}}}}}";
  ASSERT_EQ(test::WriteScratchFile(file_, file.data(),
                                 static_cast<int>(file.size())),
            static_cast<int>(file.size()));
  Reload();
  HKEY key = nullptr;
  ASSERT_EQ(RegOpenKeyExW(kHkeyCurrentUser, u"Twice", 0, kKeyRead, &key), kErrorSuccess);
  struct Expected {
    std::u16string name;
    DWORD type;
    // The merged entry sits at index 0, where "Size" stood, but takes its spelling, type and data
    // from the last entry, "size". The ones with data 01 and 02 leave no trace.
    std::vector<BYTE> data;
  } expected[] = {{u"size", kRegDword, {3, 0, 0, 0}}, {u"other", kRegBinary, {0xaa}}};
  for (DWORD index = 0; index < 2; ++index) {
    char16_t name[16];
    DWORD name_length = 16;
    DWORD type = 0;
    BYTE data[8];
    DWORD size = sizeof(data);
    ASSERT_EQ(RegEnumValueW(key, index, name, &name_length, nullptr, &type, data, &size),
              kErrorSuccess);
    EXPECT_EQ(std::u16string(name, name_length), expected[index].name);
    EXPECT_EQ(type, expected[index].type);
    EXPECT_EQ(std::vector<BYTE>(data, data + size), expected[index].data);
  }
  char16_t name[16];
  DWORD name_length = 16;
  // Nothing is left at index 2, so the four entries of the file came down to two values.
  EXPECT_EQ(RegEnumValueW(key, 2, name, &name_length, nullptr, nullptr, nullptr, nullptr),
            kErrorNoMoreItems);
  RegCloseKey(key);
}

// Run by the test below in a second process sharing the registry file.
KILN_CHILD_PROCESS_TEST(RegistryChild, WritesAValue) {
  // This test does not use the fixture. Its registry file comes from KILN_REGISTRY_FILE, which the
  // parent sets to its own file.
  if (getenv(kChildVariable) == nullptr) GTEST_SKIP() << "runs only as a child";
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyExW(kHkeyCurrentUser, u"Software\\Shared", 0, nullptr, 0, kKeyAllAccess,
                            nullptr, &key, nullptr),
            kErrorSuccess);
  const DWORD value = 4242;
  ASSERT_EQ(RegSetValueExW(key, u"from child", 0, kRegDword, Bytes(&value), 4), kErrorSuccess);
  RegCloseKey(key);
}

TEST_F(RegistryTest, AnotherProcessesWriteFiresTheWatchAndIsSeen) {
  // The key is created before the child starts, so the child opens an existing key and its change
  // is the new value.
  HKEY key = Create(u"Software\\Shared");
  HANDLE event = CreateEventW(nullptr, 1, 0, nullptr);
  // The watch must be armed before the child starts, since a write made earlier would not signal
  // it.
  ASSERT_EQ(RegNotifyChangeKeyValue(key, 1, 15, event, 1), kErrorSuccess);
  ASSERT_EQ(base::test::RunTestInChild(
                "RegistryChild.WritesAValue", {},
                {std::string(kChildVariable) + "=1", "KILN_REGISTRY_FILE=" + file_}),
            0);
  // The child has written and ended; its change reaches us through the directory watch.
  ASSERT_EQ(WaitForSingleObject(event, 30000), kWaitObject0);
  DWORD value = 0;
  DWORD size = sizeof(value);
  // There is no Reload here on purpose of the check: the read itself has to notice that another
  // process replaced the file.
  ASSERT_EQ(RegQueryValueExW(key, u"from child", nullptr, nullptr, reinterpret_cast<BYTE*>(&value),
                             &size),
            kErrorSuccess);
  EXPECT_EQ(value, 4242u);
  RegCloseKey(key);
  CloseHandle(event);
}

TEST(ExpandEnvironmentStringsTest, References) {
  setenv("KILN_EXPAND_TEST", "value", 1);
  unsetenv("KILN_EXPAND_UNSET");
  // An unset variable's reference stays as written, and so does a percent sign with no partner. In
  // "%%KILN_EXPAND_TEST%" the first sign is kept as text and the second opens the reference.
  struct Case {
    const char16_t* source;
    const char16_t* expected;
  } cases[] = {
      {u"a%KILN_EXPAND_TEST%b", u"avalueb"},
      {u"%KILN_EXPAND_UNSET%", u"%KILN_EXPAND_UNSET%"},
      {u"100%", u"100%"},
      {u"%%KILN_EXPAND_TEST%", u"%value"},
      {u"", u""},
  };
  for (const Case& c : cases) {
    char16_t buffer[64];
    const DWORD needed = ExpandEnvironmentStringsW(c.source, buffer, 64);
    EXPECT_EQ(std::u16string(buffer), c.expected);
    // The result counts the terminator: "avalueb" has 7 units and gives 8, and the empty string
    // gives 1.
    EXPECT_EQ(needed, std::u16string(c.expected).size() + 1);
  }
  char16_t tiny[3] = {u'x', 0, 0};
  // "value" takes 5 units and a terminator, 6 in all, while the buffer has 3. The return value is
  // the size needed, so a result above the capacity tells the caller to try again with more room.
  EXPECT_EQ(ExpandEnvironmentStringsW(u"%KILN_EXPAND_TEST%", tiny, 3), 6u);
  EXPECT_EQ(tiny[0], u'x');  // nothing stored when it does not fit
}

}  // namespace
}  // namespace win
