/*
 * Exercises the protocol, run-at-logon, application-id, recent-documents and window-focus
 * functions, mostly by calling one and then reading back the registry value or list file it should
 * have changed. The fixture creates a shell environment, finds the executable's own path and names
 * the application "Notes" before a test body runs. Expected commands and ids are built from that
 * path and name. Both lookups and removals are tried with differing commands, so that a match on
 * the scheme or entry name alone would fail.
 */
#include "app/host/shell_integration.h"

#include <fstream>
#include <sstream>
#include <string>

#include "app/host/test/shell_test_environment.h"
#include "base/text/utf_conversion.h"
#include "base/windows/registry_key.h"
#include "gtest/gtest.h"
#include "win/com/com_memory.h"
#include "win/registry/registry.h"
#include "win/shell/recent_documents.h"
#include "win/desktop/window_state.h"

namespace app {
namespace {

std::u16string Wide(const std::string& text) { return base::ConvertUtf8ToWide(text); }

// A file that cannot be opened reads as empty text, so a count of zero in the result does not by
// itself show that the file exists.
std::string ReadFile(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

// A missing key or value gives empty text. With a null name it reads the key's default value,
// where a protocol keeps its description and, under the command suffix, its command line.
std::u16string ReadRegistryText(const std::u16string& key_path, const char16_t* name) {
  base::RegistryKey key;
  std::u16string text;
  if (key.Open(win::kHkeyCurrentUser, key_path.c_str(), win::kKeyQueryValue) == 0) {
    key.ReadText(name, &text);
  }
  return text;
}

int Count(const std::string& text, const std::string& part) {
  int count = 0;
  // The search resumes one character after the last match, so overlapping matches count too: "aa"
  // is found twice in "aaa".
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
    ++count;
  }
  return count;
}

class ShellIntegrationTest : public testing::Test {
 protected:
  void SetUp() override {
    // A failed assertion in SetUp keeps the test body from running, so no test goes on without the
    // environment or with an empty executable path.
    ASSERT_TRUE(environment_.Create());
    ASSERT_TRUE(ExecutablePath(&executable_));
    application_.SetName("Notes");
  }

  test::ShellTestEnvironment environment_;
  std::u16string executable_;
  ApplicationObject application_;
};

TEST_F(ShellIntegrationTest, ProtocolCommandsQuoteEveryArgument) {
  const std::vector<std::u16string> arguments = {u"--open", u"two words", u"say \"hi\""};
  // The missing path stands for the running executable, which is why the command expected below
  // starts with executable_.
  ASSERT_TRUE(RegisterUrlProtocol("kiln-notes", std::nullopt, arguments));
  const std::u16string command = ReadRegistryText(
      std::u16string(kProtocolKeyPrefix) + u"kiln-notes" + kProtocolCommandSuffix, nullptr);
  // Only what needs quotes gets them: --open stays bare, the argument with a space is quoted, and
  // the inner quotes of the third become \". The placeholder for the address comes last, after the
  // fixed arguments.
  EXPECT_EQ(command, u"\"" + executable_ + u"\" --open \"two words\" \"say \\\"hi\\\"\" \"%1\"");
  EXPECT_EQ(ReadRegistryText(std::u16string(kProtocolKeyPrefix) + u"kiln-notes", nullptr),
            u"URL:kiln-notes");

  // The whole command is compared, arguments included.
  EXPECT_TRUE(IsUrlProtocolRegistered("kiln-notes", std::nullopt, arguments));
  EXPECT_FALSE(IsUrlProtocolRegistered("kiln-notes", std::nullopt, std::nullopt));
  EXPECT_FALSE(
      IsUrlProtocolRegistered("kiln-notes", std::nullopt, std::vector<std::u16string>{u"--open"}));
  EXPECT_FALSE(IsUrlProtocolRegistered("kiln-other", std::nullopt, arguments));
}

TEST_F(ShellIntegrationTest, AnotherProgramsHandlerIsKept) {
  const std::optional<std::u16string> other = u"/opt/other/bin/other";
  ASSERT_TRUE(RegisterUrlProtocol("shared", other, std::nullopt));
  EXPECT_FALSE(IsUrlProtocolRegistered("shared", std::nullopt, std::nullopt));
  // The removal answers true although it leaves the entry alone: the stored command names another
  // program. The next line shows that the entry is still there.
  EXPECT_TRUE(UnregisterUrlProtocol("shared", std::nullopt, std::nullopt));
  EXPECT_TRUE(IsUrlProtocolRegistered("shared", other, std::nullopt));

  ASSERT_TRUE(RegisterUrlProtocol("ours", std::nullopt, std::nullopt));
  EXPECT_TRUE(UnregisterUrlProtocol("ours", std::nullopt, std::nullopt));
  EXPECT_FALSE(IsUrlProtocolRegistered("ours", std::nullopt, std::nullopt));
  base::RegistryKey gone;
  // A non-zero answer means that the protocol's whole key is gone, not just the command below it.
  EXPECT_NE(gone.Open(win::kHkeyCurrentUser, (std::u16string(kProtocolKeyPrefix) + u"ours").c_str(),
                      win::kKeyRead),
            0);
  // Nothing registered: nothing to do.
  EXPECT_TRUE(UnregisterUrlProtocol("never", std::nullopt, std::nullopt));
}

TEST_F(ShellIntegrationTest, AnEmptyProtocolFails) {
  EXPECT_FALSE(RegisterUrlProtocol("", std::nullopt, std::nullopt));
  EXPECT_FALSE(IsUrlProtocolRegistered("", std::nullopt, std::nullopt));
  EXPECT_FALSE(UnregisterUrlProtocol("", std::nullopt, std::nullopt));
}

TEST_F(ShellIntegrationTest, RunAtLogonRoundTrips) {
  EXPECT_EQ(std::u16string(kRunAtLogonKey).size(), 45u);
  const std::vector<std::u16string> arguments = {u"--hidden", u"a b"};
  // An empty path stands for the running executable here, as the stored value below shows. Before
  // anything is set, the answer is false.
  EXPECT_FALSE(GetRunAtLogon(&application_, u"", arguments).open_at_login);
  SetRunAtLogon(&application_, true, u"", arguments);
  EXPECT_TRUE(GetRunAtLogon(&application_, u"", arguments).open_at_login);
  // The value is named by the application id, and the executable's path stands bare in it, while
  // the protocol command puts quotes around the same path.
  EXPECT_EQ(ReadRegistryText(kRunAtLogonKey, u"Kiln.Desktop.Notes"),
            executable_ + u" --hidden \"a b\"");
  // Another command is not this entry.
  EXPECT_FALSE(GetRunAtLogon(&application_, u"", {u"--hidden"}).open_at_login);
  EXPECT_FALSE(GetRunAtLogon(&application_, u"/opt/other", arguments).open_at_login);
  SetRunAtLogon(&application_, false, u"", arguments);
  EXPECT_FALSE(GetRunAtLogon(&application_, u"", arguments).open_at_login);
}

TEST_F(ShellIntegrationTest, TheAppIdComesFromTheNameUnlessSet) {
  // The first request derives the id from the name, and the process-wide id read next must agree
  // with it.
  EXPECT_EQ(GetProcessAppModelId(&application_), u"Kiln.Desktop.Notes");
  char16_t* explicit_id = nullptr;
  ASSERT_EQ(win::GetCurrentProcessExplicitAppUserModelID(&explicit_id), win::kSOk);
  EXPECT_EQ(std::u16string(explicit_id), u"Kiln.Desktop.Notes");
  // The system call allocates the text and the caller must free it with the COM allocator.
  win::CoTaskMemFree(explicit_id);
  // Once made it stays, even when the name changes; an explicit id wins.
  application_.SetName("Renamed");
  EXPECT_EQ(GetProcessAppModelId(&application_), u"Kiln.Desktop.Notes");
  SetProcessAppModelId(&application_, u"Example.Notes");
  EXPECT_EQ(GetProcessAppModelId(&application_), u"Example.Notes");
  // A second object takes an explicit id before any id was derived for it, so its name "Fresh"
  // never shows.
  ApplicationObject fresh;
  fresh.SetName("Fresh");
  SetProcessAppModelId(&fresh, u"Example.Fresh");
  EXPECT_EQ(GetProcessAppModelId(&fresh), u"Example.Fresh");
}

TEST_F(ShellIntegrationTest, RecentDocumentsAreAddedAndCleared) {
  const std::string list_path = win::RecentDocumentsFilePath();
  // This stops the test before it overwrites a list that lies outside the environment's data
  // folder.
  ASSERT_EQ(list_path, environment_.data_path() + "/recently-used.xbel");
  const std::string a = environment_.files_path() + "/a note.txt";
  const std::string b = environment_.files_path() + "/b.txt";
  std::ofstream(a) << "a";
  std::ofstream(b) << "b";
  // Another application's document is there before.
  std::ofstream(list_path)
      << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<xbel version=\"1.0\">\n"
         "  <bookmark href=\"file:///srv/other.txt\" added=\"2026-01-01T00:00:00Z\">\n"
         "    <info><metadata owner=\"http://freedesktop.org\"><bookmark:applications>\n"
         "      <bookmark:application name=\"Other\" exec=\"other\" count=\"1\"/>\n"
         "    </bookmark:applications></metadata></info>\n  </bookmark>\n</xbel>\n";

  // One file is added twice, another once, and the last path names no file, so the list should
  // gain two entries and not four.
  AddToRecentDocuments(&application_, Wide(a));
  AddToRecentDocuments(&application_, Wide(b));
  AddToRecentDocuments(&application_, Wide(a));
  AddToRecentDocuments(&application_, Wide(environment_.files_path() + "/missing.txt"));
  std::string list = ReadFile(list_path);
  EXPECT_EQ(Count(list, "href=\"file://" + environment_.files_path() + "/a%20note.txt\""), 1)
      << list;
  EXPECT_EQ(Count(list, "href=\"file://" + environment_.files_path() + "/b.txt\""), 1);
  // One application record sits in each of the two added bookmarks. Only the document added twice
  // reaches a count of 2, and the missing file leaves no trace.
  EXPECT_EQ(Count(list, "name=\"Kiln.Desktop.Notes\""), 2);
  EXPECT_EQ(Count(list, "count=\"2\""), 1);
  EXPECT_EQ(Count(list, "missing.txt"), 0);

  ClearRecentDocumentList(&application_);
  list = ReadFile(list_path);
  EXPECT_EQ(Count(list, "Kiln.Desktop.Notes"), 0) << list;
  // The trailing space keeps the bookmark:applications and bookmark:application elements out of
  // the count.
  EXPECT_EQ(Count(list, "<bookmark "), 1);
  EXPECT_EQ(Count(list, "file:///srv/other.txt"), 1);
}

TEST_F(ShellIntegrationTest, FocusOwnWindowBringsItsWindowForward) {
  EXPECT_FALSE(FocusOwnWindow());
  win::WNDCLASSEXW window_class = {};
  window_class.cbSize = sizeof(window_class);
  window_class.lpfnWndProc = &win::DefWindowProcW;
  window_class.lpszClassName = u"FocusOwnWindowTest";
  const win::ATOM atom = win::RegisterClassExW(&window_class);
  ASSERT_NE(atom, 0);
  const win::HWND window =
      win::CreateWindowExW(0, win::MakeIntAtom(atom), u"own", win::kWsOverlappedWindow, 10, 10, 200,
                           100, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(window, nullptr);
  // The window is shown without being activated, so the active window checked below must come from
  // FocusOwnWindow.
  win::ShowWindow(window, win::kSwShowNoActivate);
  EXPECT_TRUE(FocusOwnWindow());
  EXPECT_EQ(win::GetActiveWindow(), window);
  // The window goes first, because a class cannot be unregistered while a window of it exists.
  win::DestroyWindow(window);
  win::UnregisterClassW(u"FocusOwnWindowTest", nullptr);
}

}  // namespace
}  // namespace app
