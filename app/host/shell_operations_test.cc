/*
 * Checks the shell operations by their effects: recorded open requests for revealing and opening,
 * files and records in the trash for recycling, and a counter for the sound. The fixture gives the
 * file-based tests a files folder and a data folder to work in. The sink is also called directly,
 * to check its reference count and its decision for given flags. The last test follows the order
 * in which the host services are destroyed.
 */
#include "app/host/shell_operations.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/host/host_services.h"
#include "app/host/shell_integration.h"
#include "app/host/test/shell_test_environment.h"
#include "base/text/utf_conversion.h"
#include "gtest/gtest.h"
#include "win/desktop/desktop_state.h"
#include "win/shell/shell_opener.h"

namespace app {
namespace {

std::u16string WideText(const std::string& text) { return base::ConvertUtf8ToWide(text); }
std::string Utf8(const std::u16string& text) { return base::ConvertWideToUtf8(text); }

// Uses lstat, so a symbolic link counts as existing even when its target is gone.
bool Exists(const std::string& path) {
  struct stat info;
  return lstat(path.c_str(), &info) == 0;
}

void WriteFile(const std::string& path, const std::string& text) {
  // The temporary stream closes at the end of the statement, so the text is on file before the
  // next step. Existing content is replaced.
  std::ofstream(path, std::ios::binary) << text;
}

// A missing file reads as empty text, so a match with non-empty text also proves that the file is
// there.
std::string ReadWholeFile(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

// The recorded requests as "kind verb target [selected]" lines.
std::vector<std::string> Requests() {
  std::vector<std::string> lines;
  for (const win::ShellOpenRequest& request : win::GetShellOpenRequests()) {
    // An empty verb leaves two spaces in a row, as in "reveal  /folder /folder/notes.txt".
    std::string line = request.kind + " " + Utf8(request.verb) + " " + Utf8(request.target);
    if (!request.selected.empty()) line += " " + Utf8(request.selected);
    lines.push_back(line);
  }
  return lines;
}

class ShellOperationsTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(environment_.Create());
    files_ = environment_.files_path();
  }

  test::ShellTestEnvironment environment_;
  std::string files_;
};

TEST_F(ShellOperationsTest, RevealShowsTheItemOrItsFolder) {
  WriteFile(files_ + "/notes.txt", "n");
  // No directory part: nothing reaches the shell.
  EXPECT_FALSE(RevealItemInFolder(u"notes.txt"));
  EXPECT_TRUE(Requests().empty());

  EXPECT_TRUE(RevealItemInFolder(WideText(files_ + "/notes.txt")));
  // A missing item opens its folder instead.
  EXPECT_TRUE(RevealItemInFolder(WideText(files_ + "/gone.txt")));
  // Two requests come from three calls, because the bare name is refused before the shell is
  // asked. The missing file shows up as a plain folder request with the verb "explore".
  EXPECT_EQ(Requests(), (std::vector<std::string>{
                            "reveal  " + files_ + " " + files_ + "/notes.txt",
                            "open explore " + files_,
                        }));
}

TEST_F(ShellOperationsTest, ItemsOpenTheirWay) {
  WriteFile(files_ + "/a.txt", "a");
  EXPECT_TRUE(OpenItemWithShell(WideText(files_)));
  EXPECT_TRUE(OpenItemWithShell(WideText(files_ + "/a.txt")));
  // A missing path goes to the default-application opener, which fails.
  EXPECT_FALSE(OpenItemWithShell(WideText(files_ + "/missing.txt")));
  // The failed call must leave no request behind, so only the folder and the existing file are
  // listed.
  EXPECT_EQ(Requests(), (std::vector<std::string>{
                            "open explore " + files_,
                            "open open " + files_ + "/a.txt",
                        }));
}

TEST_F(ShellOperationsTest, OnlyAllowedSchemesAreOpened) {
  // Registered for the running executable, this scheme becomes one that the application handles,
  // which the kiln-notes row below depends on.
  ASSERT_TRUE(RegisterUrlProtocol("kiln-notes", std::nullopt, std::nullopt));
  // A handler entry of another program does not make its scheme ours.
  ASSERT_TRUE(
      RegisterUrlProtocol("other-app", std::u16string(u"/opt/other/bin/other"), std::nullopt));
  // The refused rows fail at different points: "file", "javascript" and "ftp" are valid schemes
  // that are not allowed, "other-app" belongs to another program, and the last three have no colon
  // and so no scheme.
  const struct {
    const char16_t* address;
    bool opened;
  } kCases[] = {
      {u"https://example.org/a b?q=\"x\";rm -rf ~", true},
      {u"http://example.org/", true},
      {u"HTTPS://example.org/", true},
      {u"mailto:someone@example.org", true},
      {u"kiln-notes:open?id=1", true},
      {u"other-app:run", false},
      {u"file:///etc/passwd", false},
      {u"javascript:alert(1)", false},
      {u"ftp://example.org/", false},
      {u"/usr/bin/env", false},
      {u"no scheme at all", false},
      {u"", false},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(Utf8(c.address));
    // Cleared for each row, so that the count below belongs to this address alone.
    win::ClearShellOpenRequests();
    EXPECT_EQ(OpenAddressWithShell(c.address), c.opened);
    const std::vector<win::ShellOpenRequest> requests = win::GetShellOpenRequests();
    // This must stop the test on a mismatch, because the first request is indexed below.
    ASSERT_EQ(requests.size(), c.opened ? 1u : 0u);
    // The address reaches the opener unchanged, as one argument.
    if (c.opened) {
      EXPECT_EQ(requests[0].target, c.address);
    }
  }
}

TEST_F(ShellOperationsTest, OpenAddressRepliesWithItsOutcome) {
  std::vector<std::string> replies;
  // Capturing by reference works because the reply is called before OpenAddressWithShellAndReply
  // returns.
  auto reply = [&replies](const std::string& text) { replies.push_back(text); };
  OpenAddressWithShellAndReply(u"https://example.org/", reply);
  OpenAddressWithShellAndReply(u"javascript:void(0)", reply);
  EXPECT_EQ(replies, (std::vector<std::string>{kOpenAddressReplyOk, kOpenAddressReplyFailed}));
}

TEST_F(ShellOperationsTest, RecycledItemsSitInTheTrashWithTheirRecords) {
  const std::string trash = environment_.data_path() + "/Trash";
  WriteFile(files_ + "/old report.txt", "first");
  // The next step writes a new file at the same path, so the first must really have left it.
  ASSERT_TRUE(MoveItemToRecycleBin(WideText(files_ + "/old report.txt")));
  // A second item of the same name gets a name of its own in the trash.
  WriteFile(files_ + "/old report.txt", "second");
  ASSERT_TRUE(MoveItemToRecycleBin(WideText(files_ + "/old report.txt")));
  mkdir((files_ + "/folder").c_str(), 0700);
  ASSERT_TRUE(MoveItemToRecycleBin(WideText(files_ + "/folder")));

  EXPECT_FALSE(Exists(files_ + "/old report.txt"));
  EXPECT_EQ(ReadWholeFile(trash + "/files/old report.txt"), "first");
  // The number goes before the extension, giving "old report.2.txt", and the record takes that new
  // name with .trashinfo appended.
  EXPECT_EQ(ReadWholeFile(trash + "/files/old report.2.txt"), "second");
  EXPECT_TRUE(Exists(trash + "/files/folder"));
  const std::string record = ReadWholeFile(trash + "/info/old report.txt.trashinfo");
  // Searching backwards from position 0 can match only at the start, which makes this a prefix
  // test. The date that follows varies and is left out; the space in the path is written as %20.
  EXPECT_EQ(record.rfind("[Trash Info]\nPath=" + files_ + "/old%20report.txt\nDeletionDate=", 0),
            0u)
      << record;
  EXPECT_TRUE(Exists(trash + "/info/old report.2.txt.trashinfo"));
  EXPECT_TRUE(Exists(trash + "/info/folder.trashinfo"));
}

TEST_F(ShellOperationsTest, AnItemThatCannotBeTrashedStays) {
  // The trash cannot be made: its place holds a file.
  WriteFile(environment_.data_path() + "/Trash", "not a folder");
  WriteFile(files_ + "/keep.txt", "kept");
  EXPECT_FALSE(MoveItemToRecycleBin(WideText(files_ + "/keep.txt")));
  // The content is compared as well, since a false answer alone would not show that the file was
  // left untouched.
  EXPECT_EQ(ReadWholeFile(files_ + "/keep.txt"), "kept");
  // Nor do a missing item, a relative path or a path through "..".
  EXPECT_FALSE(MoveItemToRecycleBin(WideText(files_ + "/missing.txt")));
  // A file of this name does exist in the files folder, but a relative path is refused.
  EXPECT_FALSE(MoveItemToRecycleBin(u"keep.txt"));
  EXPECT_FALSE(MoveItemToRecycleBin(WideText(files_ + "/../files/keep.txt")));
  EXPECT_EQ(ReadWholeFile(files_ + "/keep.txt"), "kept");
}

TEST_F(ShellOperationsTest, AnItemOnAFileSystemWithoutATrashStays) {
  // Shared memory is a file system of its own on most machines, without a trash folder.
  struct stat shm, data;
  // The test needs a writable file system on a different device from the data folder; otherwise
  // the item could go to the ordinary trash.
  if (stat("/dev/shm", &shm) != 0 || stat(environment_.data_path().c_str(), &data) != 0 ||
      shm.st_dev == data.st_dev || access("/dev/shm", W_OK) != 0) {
    GTEST_SKIP() << "no second writable file system";
  }
  const std::string trash = "/dev/shm/.Trash-" + std::to_string(getuid());
  // With a trash folder already there the item could be recycled, and the expected refusal would
  // not hold.
  if (Exists(trash)) GTEST_SKIP() << "this file system has a trash";
  // The process id keeps test runs that share this folder from using the same file.
  const std::string path = "/dev/shm/kiln-recycle-" + std::to_string(getpid());
  WriteFile(path, "kept");
  EXPECT_FALSE(MoveItemToRecycleBin(WideText(path)));
  EXPECT_EQ(ReadWholeFile(path), "kept");
  // The file lies outside the environment, so the test removes it itself. The checks above do not
  // stop the test, so this line is reached even when they fail.
  unlink(path.c_str());
}

TEST(RecycleOnlySinkTest, AnswersAsAComObjectAndLetsOnlyRecyclingThrough) {
  RecycleOnlySink* sink = new RecycleOnlySink;
  sink->AddRef();
  EXPECT_EQ(sink->QueryInterface(win::kIidIUnknown, nullptr), win::kEInvalidArg);
  // Starting with a non-null value shows that the refused query really clears the pointer.
  void* object = &object;
  EXPECT_EQ(sink->QueryInterface(win::kIidIShellItem, &object), win::kENoInterface);
  EXPECT_EQ(object, nullptr);
  ASSERT_EQ(sink->QueryInterface(win::kIidIFileOperationProgressSink, &object), win::kSOk);
  EXPECT_EQ(object, static_cast<win::IFileOperationProgressSink*>(sink));
  // One reference is the test's own and the other came from the successful query. Releasing the
  // latter brings the count back to 1.
  EXPECT_EQ(sink->reference_count(), 2u);
  EXPECT_EQ(sink->Release(), 1u);

  const struct {
    win::DWORD flags;
    win::HRESULT result;
  } kCases[] = {
      {win::kTsfDeleteRecycleIfPossible, win::kSOk},
      {win::kTsfDeleteRecycleIfPossible | 0x1, win::kSOk},
      {0, win::kEAbort},
      {0x1, win::kEAbort},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.flags);
    // The item may be null because the decision rests on the flags alone.
    EXPECT_EQ(sink->PreDeleteItem(c.flags, nullptr), c.result);
  }
  EXPECT_EQ(sink->UpdateProgress(1, 1), win::kSOk);
  // Dropping the last reference destroys the sink, so it must not be used after this.
  EXPECT_EQ(sink->Release(), 0u);
}

TEST(PlaySystemBeepTest, PlaysTheDesktopSound) {
  // The counter may already have moved in this process, so only the increase is checked.
  const uint32_t before = win::GetMessageBeepCount();
  EXPECT_EQ(PlaySystemBeep(0x30), 1);
  EXPECT_EQ(win::GetMessageBeepCount(), before + 1);
  EXPECT_EQ(win::GetLastMessageBeepType(), 0x30u);
}

TEST(HostServicesTest, UnpublishesThenDestroysTheShellServiceThenTheFirst) {
  // A local class cannot use its function's automatic variables, so the log is static. Clearing it
  // keeps a repeated run from seeing old text.
  static std::string log;
  log.clear();
  struct First : HostService {
    ~First() override { log += "first "; }
  };
  struct Shell : ShellComService {
    ~Shell() override {
      // Records whether the services could still be reached at the moment this service is
      // destroyed.
      log += HostServices::Current() == nullptr ? "unpublished " : "published ";
      log += "shell ";
    }
  };
  {
    // The inner scope ends the services' life before the log is compared.
    HostServices services(std::make_unique<First>(), std::make_unique<Shell>());
    EXPECT_EQ(HostServices::Current(), &services);
    EXPECT_TRUE(services.shell()->entered());
  }
  EXPECT_EQ(log, "unpublished shell first ");
  EXPECT_EQ(HostServices::Current(), nullptr);
}

}  // namespace
}  // namespace app
