/*
 * Tests ArchiveReader against small archives that are built in memory, written into a scratch
 * directory and opened through the real file system. One fixture supplies the directory and the
 * file helpers; a second, derived from it, also writes a fixed archive and reads its header, so
 * its tests start with a reader that can answer queries. Many checks walk a table of cases and
 * name the row with SCOPED_TRACE. Process-wide hooks for logging, file tracing and handle tracking
 * are installed around the code under test and taken out again within the same test.
 */
#include "app/host/archive_reader.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "app/host/test/archive_writer.h"
#include "base/files/file_operations.h"
#include "base/files/file_system_queries.h"
#include "base/files/file_tracer.h"
#include "base/files/temporary_directory.h"
#include "base/files/whole_file_io.h"
#include "base/os/handle_tracking_hooks.h"
#include "base/process/logging.h"
#include "base/text/utf_conversion.h"

namespace app {
namespace {

using namespace std::literals;
using test::PutUint32;
using test::WrapArchive;

// Every message logged while a LogCapture lives, with its severity; nothing reaches the log.
std::vector<std::pair<int32_t, std::string>>* g_logged = nullptr;
// Keeps the text from `start` on, which drops whatever the logger put in front, and returns true
// to mark the message as dealt with. The null check lets a call without a live capture pass
// without storing anything.
bool CaptureLog(int32_t severity, const char*, int32_t, size_t start, const std::string& text) {
  if (g_logged != nullptr) g_logged->emplace_back(severity, text.substr(start));
  return true;
}
// There is one global list pointer, and the destructor sets it to null rather than to its former
// value. Captures must therefore not overlap: the end of an inner one would also end the recording
// of the outer one.
class LogCapture {
 public:
  LogCapture() {
    // The list is in place before the handler is installed, and the destructor undoes the two
    // steps in reverse, so the handler is not left installed with a pointer to a destroyed list.
    g_logged = &messages;
    base::InstallLogHandler(&CaptureLog);
  }
  ~LogCapture() {
    base::InstallLogHandler(nullptr);
    g_logged = nullptr;
  }
  std::vector<std::pair<int32_t, std::string>> messages;
};

// EXPECT is used because an ASSERT macro leaves with a bare return, which a function with a result
// cannot do. After a failed read the test is marked as failed and `contents` is returned as it
// stands.
std::string ReadText(const std::u16string& path) {
  std::string contents;
  EXPECT_TRUE(base::ReadWholeFile(base::FilePath(path), &contents))
      << base::ConvertWideToUtf8(path);
  return contents;
}

class ArchiveReaderTest : public testing::Test {
 protected:
  // Googletest builds a new fixture for each test, so every test has its own directory and a name
  // such as "app.kar" can be used again in another test.
  void SetUp() override { ASSERT_TRUE(scratch_.CreateUnique()); }

  // Only forms the path and touches no file, so it can also name an archive that is meant to be
  // missing.
  std::u16string PathOf(const std::string& name) const {
    return scratch_.path().AddAsciiComponent(name).Text();
  }
  // Returns the full path, ready for an ArchiveReader. A short write is recorded as a failure, but
  // the path is still returned and the test goes on.
  std::u16string Write(const std::string& name, const std::string& bytes) {
    const std::u16string path = PathOf(name);
    EXPECT_EQ(
        base::WriteWholeFile(base::FilePath(path), bytes.data(), static_cast<int>(bytes.size())),
        static_cast<int>(bytes.size()));
    return path;
  }

  base::TemporaryDirectory scratch_;
};

// The header every query test reads: ordinary entries beside the hostile ones. The data area
// holds "hello" (a.txt), "abc" (dir/b.js) and the bytes of the oddly named files.
constexpr char kQueryHeader[] = R"({"items": {
  "a.txt": {"span": 5, "origin": "0"},
  "dir": {"items": {"b.js": {"span": 3, "origin": "5", "launchable": true}, "sub": {"items": {}}}},
  "plus": {"span": 1, "origin": "+5"},
  "number": {"span": 1, "origin": 5},
  "blank": {"span": 1, "origin": " 5"},
  "minus": {"span": 1, "origin": "-5"},
  "nosize": {"origin": "0"},
  "odd-link": {"dest": 7, "span": 2, "origin": "0"},
  "to-dir": {"dest": "dir"},
  "to-file": {"dest": "dir/b.js"},
  "chain": {"dest": "to-file"},
  "loop1": {"dest": "loop2"},
  "loop2": {"dest": "loop1"},
  "self": {"dest": "self/x"},
  "ext": {"span": 4, "external": true},
  "..": {"items": {"escape": {"span": 1, "external": true}}},
  ".": {"items": {"here": {"span": 1, "external": true}}},
  "C:": {"items": {"drive": {"span": 1, "external": true}}},
  "nul\u0000tail": {"span": 1, "external": true},
  "past": {"span": 10, "origin": "5"},
  "far": {"span": 1, "origin": "18446744073709551615"},
  "negative": {"span": -1, "external": true},
  "weird.ab$cd": {"span": 2, "origin": "8"},
  "long.abcdefghijklmnopqrstuvwxyz": {"span": 2, "origin": "8"}
}})";
// Origins in the header count from the first byte here: "hello" is 0 to 4, "abc" 5 to 7 and "XY" 8
// to 9. With 10 bytes in all, "past" (origin 5, span 10) would end at 15, beyond the data.
constexpr char kQueryData[] = "helloabcXY";

class ArchiveQueryTest : public ArchiveReaderTest {
 protected:
  void SetUp() override {
    // The base fixture has to run first: Write() below needs the scratch directory.
    ArchiveReaderTest::SetUp();
    const std::string bytes = WrapArchive(kQueryHeader, kQueryData);
    // The data is the last part of the archive, so its start is the total size less the 10 data
    // bytes; sizeof also counts the terminating NUL, hence the 1. Tests add an entry's origin to
    // this to get the offset in the file.
    data_base_ = bytes.size() - (sizeof(kQueryData) - 1);
    archive_path_ = Write("app.kar", bytes);
    reader_ = std::make_unique<ArchiveReader>(archive_path_);
    ASSERT_TRUE(reader_->ReadHeader());
  }

  std::u16string archive_path_;
  uint64_t data_base_ = 0;
  // Held by pointer so that a test can destroy the reader early and look at what is left behind.
  std::unique_ptr<ArchiveReader> reader_;
};

TEST_F(ArchiveReaderTest, ReadsWhatTheWriterWrites) {
  test::ArchiveWriter writer;
  writer.AddFile("ui/index.html", "<p>hi</p>");
  writer.AddFile("bin/tool", "#!", /*executable=*/true);
  writer.AddLink("start.html", "ui/index.html");
  const std::u16string path = Write("app.kar", writer.Bytes());

  ArchiveReader reader(path);
  ASSERT_TRUE(reader.ReadHeader());
  EXPECT_EQ(reader.Path(), path);
  ArchiveEntryInfo info;
  // The entry is a link, so the size and offset that come back are those of ui/index.html, whose
  // text is 9 bytes long.
  ASSERT_TRUE(reader.GetEntryData(u"start.html", &info));
  EXPECT_EQ(info.size, 9u);
  // Reads the archive through a separate file object, which shows that info.offset counts from the
  // start of the archive file and not from the start of its data area.
  base::File file(base::FilePath(path), base::FileFlagOpenExisting | base::FileFlagReadAccess);
  std::string bytes(info.size, '\0');
  ASSERT_EQ(file.ReadAtOffset(static_cast<int64_t>(info.offset), bytes.data(), 9), 9);
  EXPECT_EQ(bytes, "<p>hi</p>");
  ASSERT_TRUE(reader.GetEntryData(u"bin/tool", &info));
  EXPECT_TRUE(info.executable);
  std::u16string real;
  ASSERT_TRUE(reader.ResolvePathCached(u"ui/index.html", &real));
  EXPECT_EQ(ReadText(real), "<p>hi</p>");
}

TEST_F(ArchiveReaderTest, HeaderChecks) {
  const std::string good = WrapArchive(R"({"items": {}})", "");
  // Returns a copy of the good archive with one 32-bit word replaced. The cases use four
  // positions: 0 for the size record's payload, 4 for H, 8 for P and 12 for L. As the good archive
  // has no data, its size is 8 + H; storing size - 10 as P thus leaves H - P = 2, which is not a
  // multiple of 4.
  auto with_word = [&good](size_t at, uint32_t value) {
    std::string bytes = good;
    PutUint32(&bytes, at, value);
    return bytes;
  };
  enum Logged { kNothing, kWarning, kError };
  struct Case {
    const char* name;
    std::string bytes;  // the file's contents; "<missing>" for no file, "<directory>" for one
    bool read;
    Logged logged;
  } const kCases[] = {
      {"a valid header", good, true, kNothing},
      {"a missing file", "<missing>", false, kNothing},
      {"a directory", "<directory>", false, kWarning},
      {"an empty file", "", false, kError},
      {"a size record cut short", good.substr(0, 6), false, kError},
      {"a size-record payload of 0", with_word(0, 0), false, kError},
      {"a size-record payload of 8", with_word(0, 8), false, kError},
      {"a size-record payload of 5", with_word(0, 5), false, kError},
      {"an H below 4", with_word(4, 2), false, kError},
      {"an H longer than the file", with_word(4, static_cast<uint32_t>(good.size())), false,
       kError},
      {"an H near 4 GiB", with_word(4, 0xFFFFFFF0u), false, kError},
      {"a file shorter than 8 + H", good.substr(0, good.size() - 1), false, kError},
      {"a header payload larger than H", with_word(8, 0x100), false, kError},
      {"H - P not a multiple of 4", with_word(8, static_cast<uint32_t>(good.size()) - 8 - 2), false,
       kError},
      {"L above P - 4", with_word(12, static_cast<uint32_t>(good.size())), false, kError},
      {"a negative L", with_word(12, 0xFFFFFFFFu), false, kError},
      {"an array header", WrapArchive("[1, 2]", ""), false, kError},
      {"a number header", WrapArchive("42", ""), false, kError},
      {"an empty header text", WrapArchive("", ""), false, kError},
      {"a broken header text", WrapArchive(R"({"items": )", ""), false, kError},
      {"padding and data after the text", WrapArchive("{}", "data"), true, kNothing},
  };
  for (const Case& test : kCases) {
    SCOPED_TRACE(test.name);
    std::u16string path = PathOf("case.kar");
    // The cases share one file name, and one of them leaves a directory there, so the path is
    // cleared recursively before each case. Otherwise the case after it could not write its file.
    base::DeletePath(base::FilePath(path), /*recursive=*/true);
    if (test.bytes == "<directory>") {
      ASSERT_TRUE(base::MakeDirectory(base::FilePath(path)));
    } else if (test.bytes != "<missing>") {
      Write("case.kar", test.bytes);
    }
    // Starts after the file is set up, so that only the reader's messages count. It is declared
    // before the reader and so also outlives it.
    LogCapture log;
    ArchiveReader reader(path);
    EXPECT_EQ(reader.ReadHeader(), test.read);
    switch (test.logged) {
      case kNothing:
        // Googletest evaluates the streamed part only when the check fails, so messages[0] is not
        // touched while the list is empty.
        EXPECT_TRUE(log.messages.empty()) << log.messages[0].second;
        break;
      case kWarning:
      case kError:
        // Just one message per failure, neither none nor a chain of them. It has to be an ASSERT,
        // since the next checks index the first message.
        ASSERT_EQ(log.messages.size(), 1u);
        EXPECT_EQ(log.messages[0].first,
                  test.logged == kWarning ? base::kLogWarning : base::kLogError);
        EXPECT_NE(log.messages[0].second.find(base::ConvertWideToUtf8(path)), std::string::npos)
            << log.messages[0].second;
        break;
    }
    // A reader without a header answers nothing.
    if (!test.read) {
      // On a reader with a header the empty path names the root, which can be both examined and
      // listed. The refusals here thus come from the header that was not read, not from the path.
      ArchiveEntryStat stat;
      std::vector<std::u16string> names;
      std::u16string out;
      EXPECT_FALSE(reader.StatEntry(u"", &stat));
      EXPECT_FALSE(reader.ListDirectory(u"", &names));
      EXPECT_FALSE(reader.ResolveLink(u"", &out));
    }
  }
}

// Records the largest read any File asks for.
class ReadSizeTracer : public base::FileTracer {
 public:
  bool IsActive() override { return true; }
  void RegisterFile(int32_t*) override {}
  void ForgetFile(int32_t*) override {}
  // Notes the size when an operation starts, so a request that is far too large is seen even if
  // the file then delivers fewer bytes. Operations are picked by "Read" in their name.
  void OperationStarted(const char* operation, int32_t*, const std::u16string*,
                        int64_t size) override {
    if (std::string(operation).find("Read") != std::string::npos && size > largest_read) {
      largest_read = size;
    }
  }
  void OperationFinished(const char*, int32_t*) override {}
  int64_t largest_read = 0;
};

TEST_F(ArchiveReaderTest, HeaderSizeIsHeldAgainstTheFileBeforeReading) {
  // H claims far more than the file holds: the reader must not allocate or ask for it.
  std::string bytes = WrapArchive(R"({"items": {}})", "");
  // As a signed 32-bit number this is still positive, so a check for negative lengths alone would
  // not stop it; H has to be compared with the file's size.
  PutUint32(&bytes, 4, 0x7FFFFFF0u);
  const std::u16string path = Write("big.kar", bytes);
  ReadSizeTracer tracer;
  // The tracer is installed before the reader exists and removed after the inner scope has
  // destroyed it, so the whole life of the reader falls under the tracer. It must be removed
  // before this function returns, because it is a local object.
  base::InstallFileTracer(&tracer);
  {
    LogCapture log;
    ArchiveReader reader(path);
    EXPECT_FALSE(reader.ReadHeader());
  }
  base::InstallFileTracer(nullptr);
  EXPECT_LE(tracer.largest_read, static_cast<int64_t>(bytes.size()));
}

// Looks up entries with links followed to their end: "chain" leads to "to-file" and on to
// "dir/b.js", so it reports size 3, origin 5 and the executable flag of the last one.
TEST_F(ArchiveQueryTest, EntryData) {
  struct Case {
    const char16_t* path;
    bool found;
    uint32_t size = 0;
    uint64_t offset = 0;  // from the data base; for unpacked entries absolute (0)
    bool unpacked = false;
    bool executable = false;
  } const kCases[] = {
      {u"a.txt", true, 5, 0, false, false},
      {u"dir/b.js", true, 3, 5, false, true},
      {u"dir\\b.js", true, 3, 5, false, true},
      {u"/dir/b.js", true, 3, 5, false, true},    // a leading separator starts at the root
      {u"dir//a.txt", true, 5, 0, false, false},  // so does a doubled one
      {u"dir/sub//dir/b.js", true, 3, 5, false, true},
      {u"plus", true, 1, 5, false, false},      // one leading '+' is accepted
      {u"odd-link", true, 2, 0, false, false},  // a link that is no string is no link
      {u"to-file", true, 3, 5, false, true},
      {u"chain", true, 3, 5, false, true},  // links are followed through levels
      {u"ext", true, 4, 0, true, false},    // unpacked: no offset needed
      {u"", false},                         // the root is a directory
      {u"dir/", false},                     // so is what a trailing separator names
      {u"dir", false},
      {u"to-dir", false},
      {u"number", false},
      {u"blank", false},
      {u"minus", false},
      {u"nosize", false},
      {u"missing", false},
      {u"a.txt/below", false},
      {u"loop1", false},     // a cycle of links ends
      {u"self/x", false},    // also one met on the way
      {u"past", false},      // bytes beyond the end of the file
      {u"far", false},       // an offset that overflows
      {u"negative", false},  // a negative size
  };
  for (const Case& test : kCases) {
    SCOPED_TRACE(base::ConvertWideToUtf8(test.path));
    // A new object for each row, so that values from an earlier row cannot make a later one pass.
    ArchiveEntryInfo info;
    ASSERT_EQ(reader_->GetEntryData(test.path, &info), test.found);
    if (!test.found) continue;
    EXPECT_EQ(info.size, test.size);
    // For a packed entry the offset is absolute in the archive: "dir/b.js" gives data_base_ + 5.
    // An unpacked entry has no bytes in the archive and reports 0, without the base added.
    EXPECT_EQ(info.offset, test.unpacked ? test.offset : data_base_ + test.offset);
    EXPECT_EQ(info.unpacked, test.unpacked);
    EXPECT_EQ(info.executable, test.executable);
  }
}

// In contrast to GetEntryData, the last name is not followed: "to-file" is reported as a link of
// size 0, not as the 3-byte file behind it. Each row that is found sets exactly one of the three
// kinds.
TEST_F(ArchiveQueryTest, StatEntry) {
  struct Case {
    const char16_t* path;
    bool found;
    bool is_file = false, is_directory = false, is_link = false;
    uint32_t size = 0;
  } const kCases[] = {
      {u"a.txt", true, true, false, false, 5},
      {u"dir", true, false, true, false, 0},
      {u"", true, false, true, false, 0},
      {u"dir/", true, false, true, false, 0},  // the root
      {u"to-file", true, false, false, true, 0},
      {u"odd-link", true, false, false, true, 0},  // stat sees any link member
      {u"loop1", true, false, false, true, 0},     // the link itself; nothing is followed
      {u"number", false},
      {u"missing", false},
  };
  for (const Case& test : kCases) {
    SCOPED_TRACE(base::ConvertWideToUtf8(test.path));
    ArchiveEntryStat stat;
    ASSERT_EQ(reader_->StatEntry(test.path, &stat), test.found);
    if (!test.found) continue;
    EXPECT_EQ(stat.is_file, test.is_file);
    EXPECT_EQ(stat.is_directory, test.is_directory);
    EXPECT_EQ(stat.is_link, test.is_link);
    EXPECT_EQ(stat.info.size, test.size);
  }
}

TEST_F(ArchiveQueryTest, ListingsAndLinks) {
  struct Case {
    const char16_t* path;
    bool found;
    std::vector<std::u16string> names = {};  // after the "kept" entry the list starts with
  } const kCases[] = {
      {u"dir", true, {u"b.js", u"sub"}},
      {u"to-dir", true, {u"b.js", u"sub"}},  // a link to a directory lists the target
      {u"dir/sub", true, {}},
      {u"a.txt", false},
      {u"to-file", false},
      {u"missing", false},
      {u"loop1", false},
  };
  for (const Case& test : kCases) {
    SCOPED_TRACE(base::ConvertWideToUtf8(test.path));
    // The list starts with an entry of its own to show that ListDirectory appends to what the
    // caller passes and does not clear it.
    std::vector<std::u16string> names = {u"kept"};
    ASSERT_EQ(reader_->ListDirectory(test.path, &names), test.found);
    if (!test.found) continue;
    std::vector<std::u16string> expected = {u"kept"};
    expected.insert(expected.end(), test.names.begin(), test.names.end());
    EXPECT_EQ(names, expected);
  }
  std::vector<std::u16string> root;
  ASSERT_TRUE(reader_->ListDirectory(u"", &root));
  // Guards the indexing below, which would be undefined on a list that is too short.
  ASSERT_GE(root.size(), 4u);
  EXPECT_EQ(root[0], u".");  // byte order of the names
  EXPECT_EQ(root[1], u"..");
  EXPECT_EQ(root.back(), u"weird.ab$cd");
  EXPECT_NE(std::find(root.begin(), root.end(), u"nul"), root.end());  // cut at the NUL

  // ResolveLink goes one step and gives the target as the header has it, so "chain" yields
  // "to-file" and not "dir/b.js".
  struct LinkCase {
    const char16_t* path;
    bool found;
    const char16_t* target;
  } const kLinks[] = {
      {u"to-file", true, u"dir/b.js"},  {u"chain", true, u"to-file"},  // one level only
      {u"a.txt", true, u"a.txt"},                                      // no link: the path itself
      {u"odd-link", true, u"odd-link"}, {u"missing", false, u""},
  };
  for (const LinkCase& test : kLinks) {
    SCOPED_TRACE(base::ConvertWideToUtf8(test.path));
    std::u16string target;
    ASSERT_EQ(reader_->ResolveLink(test.path, &target), test.found);
    if (!test.found) continue;
    EXPECT_EQ(target, test.target);
  }
}

TEST_F(ArchiveQueryTest, RealPaths) {
  // A packed entry is extracted once: the second answer is the same file, not a new copy.
  std::u16string first;
  ASSERT_TRUE(reader_->ResolvePathCached(u"a.txt", &first));
  EXPECT_EQ(ReadText(first), "hello");
  EXPECT_EQ(base::FilePath(first).ExtensionText(), u".txt");
  // Marks the extracted copy with other bytes of the same length. If the second call extracted
  // again, the text would be "hello" once more.
  ASSERT_EQ(base::WriteWholeFile(base::FilePath(first), "HELLO", 5), 5);
  std::u16string second;
  ASSERT_TRUE(reader_->ResolvePathCached(u"a.txt", &second));
  EXPECT_EQ(second, first);
  EXPECT_EQ(ReadText(second), "HELLO");
  // The cache is keyed by the path as given: another spelling is another copy.
  std::u16string other;
  // Both spellings name the same entry, but the new copy comes from the archive and so has the
  // original "hello", not the marked text.
  ASSERT_TRUE(reader_->ResolvePathCached(u"/a.txt", &other));
  EXPECT_NE(other, first);
  EXPECT_EQ(ReadText(other), "hello");

  // Unpacked: the place beside the archive; nothing is extracted.
  std::u16string real;
  ASSERT_TRUE(reader_->ResolvePathCached(u"ext", &real));
  // The real path is the archive's path, then ".outside/", then the entry's path. It is given
  // without a look at the disk: no such file exists in this test.
  EXPECT_EQ(real, archive_path_ + u".outside/ext");
  EXPECT_FALSE(base::IsExistingPath(base::FilePath(real)));

  struct Case {
    // A view with a length, because a plain pointer would end "nul\0tail" at its NUL and so test
    // another name. For the copies, "weird.ab$cd" stops at the '$', and the 26 letters of the long
    // extension are cut to 15 after the dot.
    std::u16string_view path;
    const char16_t* extension;  // of the copy; null: refused
  } const kCases[] = {
      {u"dir/b.js", u".js"},
      {u"weird.ab$cd", u".ab"},  // only a short run of safe characters
      {u"long.abcdefghijklmnopqrstuvwxyz", u".abcdefghijklmno"},
      {u"past", nullptr},  // bytes beyond the end of the file
      {u"dir", nullptr},
      {u"missing", nullptr},
      {u"../escape", nullptr},  // names that would leave the unpacked directory
      {u"./here", nullptr},
      {u"C:/drive", nullptr},
      {u"nul\0tail"sv, nullptr},
      {u"/ext", nullptr},
      {u"dir//ext", nullptr},
  };
  for (const Case& test : kCases) {
    const std::u16string path(test.path);
    SCOPED_TRACE(base::ConvertWideToUtf8(path));
    std::u16string out;
    ASSERT_EQ(reader_->ResolvePathCached(path, &out), test.extension != nullptr);
    if (test.extension == nullptr) continue;
    EXPECT_EQ(base::FilePath(out).ExtensionText(), test.extension);
  }
}

TEST_F(ArchiveQueryTest, TraversalNamesAreFoundButNeverBecomePaths) {
  // The hostile names are entries like any other; only their real path is refused.
  ArchiveEntryInfo info;
  EXPECT_TRUE(reader_->GetEntryData(u"../escape", &info));
  EXPECT_TRUE(reader_->GetEntryData(u"nul\0tail"sv, &info));
  std::u16string out = u"untouched";
  EXPECT_FALSE(reader_->ResolvePathCached(u"../escape", &out));
  // "dir" has no entry called "..", and the lookup does not treat that name as a step upwards.
  EXPECT_FALSE(reader_->ResolvePathCached(u"dir/../../escape", &out));
  // One variable serves both calls, so this shows that neither refusal wrote to the output.
  EXPECT_EQ(out, u"untouched");
}

// Counts closes of one descriptor, passing everything on to the hooks installed before.
const base::HandleTrackingHooks* g_previous_hooks = nullptr;
// No open descriptor has the number -1, so nothing is counted until a test sets this.
base::OsHandle g_watched = -1;
int g_closes = 0;
// An installed close hook does the closing itself, so without a former hook it must call ::close;
// otherwise the descriptor would stay open. True means that the close succeeded.
bool CountingClose(base::OsHandle handle) {
  if (handle == g_watched) ++g_closes;
  return g_previous_hooks != nullptr ? g_previous_hooks->close(handle) : ::close(handle) == 0;
}
// Start and stop are passed on unchanged, so that the former hooks go on seeing the handles whose
// ownership they already follow.
void ForwardStart(base::OsHandle handle, const void* owner, const void* pc1, const void* pc2) {
  if (g_previous_hooks != nullptr) g_previous_hooks->start(handle, owner, pc1, pc2);
}
void ForwardStop(base::OsHandle handle, const void* owner, const void* pc1, const void* pc2) {
  if (g_previous_hooks != nullptr) g_previous_hooks->stop(handle, owner, pc1, pc2);
}
constexpr base::HandleTrackingHooks kCountingHooks = {&CountingClose, &ForwardStart, &ForwardStop};

TEST_F(ArchiveQueryTest, DestructionClosesOnceAndDeletesCopies) {
  const int32_t descriptor = reader_->FileDescriptor();
  // Numbers 0 to 2 are the standard streams; the reader's descriptor must be none of them.
  ASSERT_GT(descriptor, 2);
  EXPECT_NE(fcntl(descriptor, F_GETFD), -1);
  std::u16string first, second;
  ASSERT_TRUE(reader_->ResolvePathCached(u"a.txt", &first));
  ASSERT_TRUE(reader_->ResolvePathCached(u"dir/b.js", &second));

  // The descriptor stays open for as long as the reader lives, so any close of its number in
  // between is the reader's.
  g_previous_hooks = base::GetHandleTrackingHooks();
  // The former hooks, the watched number and the count are all set before the installation, since
  // the hooks read them from the first call on.
  g_watched = descriptor;
  g_closes = 0;
  base::InstallHandleTrackingHooks(&kCountingHooks);
  reader_.reset();
  // Restored at once, so that the files touched by the checks below are not counted.
  base::InstallHandleTrackingHooks(g_previous_hooks);
  EXPECT_EQ(g_closes, 1);
  // fcntl gives -1 for a number that is not open. This comes before further file work, which could
  // open a new file under the same number.
  EXPECT_EQ(fcntl(descriptor, F_GETFD), -1);
  EXPECT_FALSE(base::IsExistingPath(base::FilePath(first)));
  EXPECT_FALSE(base::IsExistingPath(base::FilePath(second)));

  ArchiveReader missing(PathOf("missing.kar"));
  EXPECT_EQ(missing.FileDescriptor(), -1);
}

}  // namespace
}  // namespace app
