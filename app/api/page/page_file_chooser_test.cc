/*
 * Tests the file chooser from its filter tables up to whole dialogs, and the download target
 * chooser along with it. The first three tests are table checks that need no threads. The fixture
 * tests queue canned answers in the shared DialogResponder, start a request and run the main loop
 * until the callback has set a flag. They then look at the paths returned, the dialogs shown and
 * the preferences changed. An answer has to be queued before its dialog runs; leaving it out is
 * how a test makes the user cancel.
 */
#include "app/api/page/page_file_chooser.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <map>
#include <string>
#include <vector>

#include "app/api/page/download_target_chooser.h"
#include "app/api/page/page_host.h"
#include "app/services/partitions/partition_preferences.h"
#include "app/test/host_threads_fixture.h"
#include "base/files/file_operations.h"
#include "base/files/path_keys.h"
#include "base/files/whole_file_io.h"
#include "base/tasks/task_loop.h"
#include "win/dialogs/dialog_responder.h"
#include "win/dialogs/item_dialog.h"

namespace app {
namespace {

TEST(AcceptedTypesToFiltersTest, TypesFamiliesAndExtensionsBecomeOneFilterAndAllFiles) {
  struct Case {
    std::vector<std::string> accepted;
    std::vector<std::string> extensions;  // empty: no filters at all
  };
  // "IMAGE/PNG" and "image/png" name the same type after lowering, so "png" appears once, and
  // "txt" keeps its place behind it. ".html" adds nothing to what "text/html" already gave.
  const Case kCases[] = {
      {{"image/jpeg"}, {"jpeg", "jpg"}},
      {{"IMAGE/PNG", ".TXT", "image/png"}, {"png", "txt"}},
      {{"image/*"}, {"gif", "ico", "jpeg", "jpg", "png", "svg", "svgz", "webp"}},
      {{"text/html", ".html"}, {"htm", "html"}},
      // Unknown types, bare "*" families and extensions that would be patterns or paths add none.
      {{"nothing/known", "*/*", "/*", ".t*t", "../x", "."}, {}},
      {{}, {}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.accepted.empty() ? std::string("none") : c.accepted[0]);
    std::vector<FileDialogFilter> filters = AcceptedTypesToFilters(c.accepted);
    // No known extension means that even the all-files filter is absent, so there is nothing
    // further to look at.
    if (c.extensions.empty()) {
      EXPECT_TRUE(filters.empty());
      continue;
    }
    ASSERT_EQ(filters.size(), 2u);
    EXPECT_EQ(filters[0].extensions, c.extensions);
    EXPECT_EQ(filters[1].extensions, std::vector<std::string>{"*"});
  }
}

TEST(AcceptedTypesToFiltersTest, TheFirstFilterIsNamedForItsOneFamilyElseCustom) {
  struct Case {
    std::vector<std::string> accepted;
    const char* name;
    // Left empty where the case is about the name alone; the list is then not compared.
    std::vector<std::string> extensions;
  };
  const Case kCases[] = {
      {{"image/*"}, "Image Files", {"gif", "ico", "jpeg", "jpg", "png", "svg", "svgz", "webp"}},
      {{".txt", ".md"}, "Custom Files", {"txt", "md"}},
      {{"image/*", ".txt"}, "Custom Files", {}},
      {{"image/png"}, "Custom Files", {"png"}},
      {{"nothing/known", "image/*"}, "Image Files", {}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.accepted[0]);
    const std::vector<FileDialogFilter> filters = AcceptedTypesToFilters(c.accepted);
    ASSERT_EQ(filters.size(), 2u);
    EXPECT_EQ(filters[0].name, c.name);
    if (!c.extensions.empty()) {
      EXPECT_EQ(filters[0].extensions, c.extensions);
    }
    EXPECT_EQ(filters[1].name, "All Files");
    EXPECT_EQ(filters[1].extensions, std::vector<std::string>{"*"});
  }
}

TEST(FileChooserSettingsTest, ModesPickPropertiesAndTheStartFolder) {
  struct Case {
    int32_t mode;
    const char16_t* name;
    const char16_t* folder;
    uint32_t properties;
    const char16_t* default_path;
  };
  // The properties are written as plain numbers so that a changed constant shows up here: 0x81 |
  // 0x8 is 137, 0x81 | 0xC is 141 and 0x2 | 0x8 is 10. Mode 7 is outside the enum and gets the
  // fallback, 8. "/data" and "/data/" must both end in exactly one separator.
  const Case kCases[] = {
      {FileChooserRequest::kOpen, u"a.txt", u"/data", 137, u"/data/a.txt"},
      {FileChooserRequest::kOpenMultiple, u"", u"/data", 141, u"/data/"},
      {FileChooserRequest::kOpenMultiple, u"", u"/data/", 141, u"/data/"},
      {FileChooserRequest::kUploadFolder, u"", u"", 10, u""},
      {7, u"b.txt", u"", 8, u"b.txt"},
      // The save dialog takes the page's name as it is and ignores the start folder.
      {FileChooserRequest::kSave, u"out.txt", u"/data", 0, u"out.txt"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.mode);
    FileChooserRequest request;
    request.mode = c.mode;
    request.default_file_name = base::FilePath(c.name);
    FileDialogSettings settings = FileChooserSettings(request, base::FilePath(c.folder));
    EXPECT_EQ(settings.properties, c.properties);
    EXPECT_EQ(settings.default_path.Text(), c.default_path);
  }
  // Ties the numbers to their effect: the options derived from them must carry the dialog flags
  // for several files and for folders.
  EXPECT_NE(OpenDialogOptions(kOpenSeveralProperties) & win::kFosAllowMultiSelect, 0u);
  EXPECT_NE(OpenDialogOptions(kOpenFolderProperties) & win::kFosPickFolders, 0u);
}

// Adds to the host threads a clean responder, an empty list of shown dialogs and a temporary
// folder. DownloadTargetTest builds on it too.
class PageFileChooserTest : public HostThreadsTest {
 protected:
  void SetUp() override {
    HostThreadsTest::SetUp();
    // The responder is shared by the whole process, so an answer left unused by an earlier test
    // would be given to the wrong dialog.
    win::DialogResponder::Get().Reset();
    win::ResetShownItemDialogs();
    ASSERT_TRUE(base::MakeTempDirectory(u"kiln-chooser", &root_));
    // Lookups of this path key lead into the temporary folder while the test runs.
    ASSERT_TRUE(base::OverridePathForKey(11000, root_, true, false));
  }
  void TearDown() override {
    win::DialogResponder::Get().Reset();
    // Dropped before the folder is deleted, so the key never leads to a folder that is gone.
    base::ClearPathKeyOverridesForTesting();
    base::DeletePath(root_, true);
  }
  // Queues one answer for the next dialog of `kind`; call it before the request that should
  // receive it.
  static void Answer(win::DialogKind kind, std::vector<std::u16string> paths) {
    win::DialogAnswer answer;
    answer.kind = kind;
    answer.paths = std::move(paths);
    win::DialogResponder::Get().AddAnswer(std::move(answer));
  }
  // Runs the chooser and the main loop until it has answered.
  std::vector<std::u16string> Choose(PageHost* host, const FileChooserRequest& request) {
    bool answered = false;
    std::vector<std::u16string> chosen;
    // The callback writes to locals by reference. That holds because the function does not return
    // until `answered` is true.
    host->RunFileChooser(request, [&](std::vector<base::FilePath> paths) {
      for (const base::FilePath& path : paths) chosen.push_back(path.Text());
      answered = true;
      // Comes after the flag is set, so the loop finds the condition true when it wakes.
      WakeMain();
    });
    RunMainUntil([&] { return answered; });
    return chosen;
  }

  base::FilePath root_;
};

// The page gets the scenario's canned paths, the open dialog starts in the session's start
// folder, and without an answer the page hears a cancel.
TEST_F(PageFileChooserTest, ThePageGetsTheCannedPathsOrACancel) {
  // Each test names a session of its own, so a folder remembered in one does not become the start
  // folder of another.
  BrowsingContextUse<SessionContext> session =
      GetOrCreateSessionContext("chooser", false, base::Value());
  // The folder must exist: the dialog opens only folders that do.
  session->GetPreferences()->SetValue(kStartFolderKey, base::Value(root_.ToUtf8Text()));
  PageHost host(session, nullptr);

  FileChooserRequest several;
  several.mode = FileChooserRequest::kOpenMultiple;
  several.accept_types = {".txt"};
  Answer(win::DialogKind::kOpenFile, {u"/srv/files/a.txt", u"/srv/files/b.txt"});
  EXPECT_EQ(Choose(&host, several),
            (std::vector<std::u16string>{u"/srv/files/a.txt", u"/srv/files/b.txt"}));

  FileChooserRequest save;
  save.mode = FileChooserRequest::kSave;
  // Set so that the save dialog can be seen to open on the page's own name.
  save.default_file_name = base::FilePath(u"report.txt");
  Answer(win::DialogKind::kSaveFile, {u"/srv/files/report.txt"});
  EXPECT_EQ(Choose(&host, save), std::vector<std::u16string>{u"/srv/files/report.txt"});

  EXPECT_TRUE(Choose(&host, FileChooserRequest()).empty()) << "no answer: a cancel";

  // Listed in the order they were opened: several files, the save, then the unanswered one, which
  // counts as shown although it was cancelled.
  std::vector<win::ItemDialogSetup> shown = win::ShownItemDialogs();
  ASSERT_EQ(shown.size(), 3u);
  // The request has no default name, so the start folder gets a trailing separator on its way to
  // the dialog.
  EXPECT_EQ(shown[0].folder, root_.Text() + u"/");
  EXPECT_NE(shown[0].options & win::kFosAllowMultiSelect, 0u);
  ASSERT_FALSE(shown[0].file_types.empty());
  // ".txt" loses its dot to become an extension and comes back as a pattern at the dialog.
  EXPECT_EQ(shown[0].file_types[0].second, u"*.txt");
  EXPECT_TRUE(shown[1].save);
  EXPECT_EQ(shown[1].file_name, u"report.txt");
}

// An open dialog's choice of several files is remembered as the folder of the first; a save
// changes nothing.
TEST_F(PageFileChooserTest, TheFirstChosenFilesFolderIsWhereTheNextOpenStarts) {
  BrowsingContextUse<SessionContext> session =
      GetOrCreateSessionContext("chooser-folders", false, base::Value());
  PageHost host(session, nullptr);
  FileChooserRequest several;
  several.mode = FileChooserRequest::kOpenMultiple;
  // The two files lie in different folders so that the check below can tell which of them was
  // remembered.
  Answer(win::DialogKind::kOpenFile, {u"/srv/first/a.txt", u"/srv/second/b.txt"});
  ASSERT_EQ(Choose(&host, several).size(), 2u);
  std::u16string kept;
  const base::Value* value = session->GetPreferences()->GetValue(kStartFolderKey);
  // Checked before use because the lookup gives a pointer, and this preference was not set by the
  // test itself.
  ASSERT_NE(value, nullptr);
  ASSERT_TRUE(value->AsString(&kept));
  EXPECT_EQ(kept, u"/srv/first");

  FileChooserRequest save;
  save.mode = FileChooserRequest::kSave;
  // The save goes to a third folder; if saves were remembered, "/srv/other" would turn up below.
  Answer(win::DialogKind::kSaveFile, {u"/srv/other/report.txt"});
  ASSERT_EQ(Choose(&host, save).size(), 1u);
  EXPECT_TRUE(session->GetPreferences()->GetValue(kStartFolderKey)->AsString(&kept));
  EXPECT_EQ(kept, u"/srv/first");
  // No answer is left in the queue by now, so this open is cancelled and must leave the kept
  // folder as it was.
  EXPECT_TRUE(Choose(&host, several).empty()) << "a cancel";
  EXPECT_TRUE(session->GetPreferences()->GetValue(kStartFolderKey)->AsString(&kept));
  EXPECT_EQ(kept, u"/srv/first");
}

// The save paths scripts set, by item id.
class SavePaths final : public DownloadSavePathStore {
 public:
  // Uses find and not the index operator, which would add an empty entry on lookup and spoil the
  // later check that a cancel stores nothing.
  base::FilePath GetSavePath(uint32_t item_id) override {
    auto found = paths.find(item_id);
    return found == paths.end() ? base::FilePath() : found->second;
  }
  void SetSavePath(uint32_t item_id, const base::FilePath& path) override { paths[item_id] = path; }
  // Public so that tests can plant a script's path and read back what the chooser stored.
  std::map<uint32_t, base::FilePath> paths;
};

class DownloadTargetTest : public PageFileChooserTest {
 protected:
  // Makes one decision and waits for it. The true result is expected each time, as it means the
  // chooser took the request on and the callback will bring the decision.
  DownloadTargetDecision Decide(DownloadTargetChooser* chooser,
                                const DownloadTargetRequest& request) {
    bool answered = false;
    DownloadTargetDecision decision;
    EXPECT_TRUE(chooser->ChooseDownloadTarget(request, [&](DownloadTargetDecision made) {
      // Moved out before the flag is set, so the decision is complete once the wait ends.
      decision = std::move(made);
      answered = true;
      WakeMain();
    }));
    RunMainUntil([&] { return answered; });
    return decision;
  }
};

TEST_F(DownloadTargetTest, AForcedPathBeatsAScriptPathWhichBeatsTheDialog) {
  BrowsingContextUse<SessionContext> session =
      GetOrCreateSessionContext("downloads", false, base::Value());
  // Handed to the chooser by pointer, so it is declared first and outlives it.
  SavePaths scripts;
  DownloadTargetChooser chooser(session->GetPreferences(), &scripts);
  DownloadTargetRequest request;
  request.item_id = 5;
  request.url = "https://example.org/files/report.pdf";
  // A forced path, a script path and a dialog answer are all on offer at once. The test removes
  // the strongest step by step, so each decision shows which one comes next.
  request.forced_path = base::FilePath(u"/forced/a.pdf");
  scripts.paths[5] = base::FilePath(u"/script/b.pdf");
  Answer(win::DialogKind::kSaveFile, {u"/dialog/c.pdf"});

  DownloadTargetDecision decision = Decide(&chooser, request);
  EXPECT_EQ(decision.target.Text(), u"/forced/a.pdf");
  EXPECT_EQ(decision.disposition, kDownloadTargetKept);
  // With the forced path empty, the path stored for item 5 is next in line.
  request.forced_path = base::FilePath();
  decision = Decide(&chooser, request);
  EXPECT_EQ(decision.target.Text(), u"/script/b.pdf");
  EXPECT_EQ(decision.intermediate.Text(), u"/script/b.pdf");
  // The queued dialog answer is still unused, which shows that neither decision opened a dialog.
  EXPECT_TRUE(win::DialogResponder::Get().Asked().empty());

  // Neither: the dialog opens on the generated name in the download folder; its choice is kept
  // as the item's save path and its folder as the download folder.
  scripts.paths.clear();
  // Only named here and not created; the stat at the end checks that the chooser made it.
  const base::FilePath folder = root_.AddComponent(u"downloads");
  session->GetPreferences()->SetValue(SessionContext::kItemsFolderPreference,
                                      base::Value(folder.Text()));
  // The header's name wins over "report.pdf" from the URL, and its space is dropped, which gives
  // "q3report.pdf" in the dialog.
  request.content_disposition = "attachment; filename=\"q3 report.pdf\"";
  decision = Decide(&chooser, request);
  EXPECT_EQ(decision.target.Text(), u"/dialog/c.pdf");
  EXPECT_EQ(decision.disposition, kDownloadTargetAsked);
  EXPECT_EQ(decision.interrupt_reason, 0);
  // The map was cleared above, so this entry can only have been written by the chooser.
  EXPECT_EQ(scripts.paths[5].Text(), u"/dialog/c.pdf");
  std::u16string kept;
  ASSERT_TRUE(
      session->GetPreferences()->GetValue(SessionContext::kItemsFolderPreference)->AsString(&kept));
  // The preference held `folder` before the dialog; the user's choice of another folder replaces
  // it.
  EXPECT_EQ(kept, u"/dialog");
  const std::vector<win::ItemDialogSetup> shown = win::ShownItemDialogs();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].file_name, u"q3report.pdf") << "made safe";
  struct stat made;
  EXPECT_EQ(stat(folder.ToUtf8Text().c_str(), &made), 0) << "the folder is made";
  EXPECT_TRUE(S_ISDIR(made.st_mode));
}

TEST_F(DownloadTargetTest, ACancelledDialogGivesNoPathAndTheUsersCancel) {
  BrowsingContextUse<SessionContext> session =
      GetOrCreateSessionContext("downloads-cancel", false, base::Value());
  SavePaths scripts;
  DownloadTargetChooser chooser(session->GetPreferences(), &scripts);
  DownloadTargetRequest request;
  request.item_id = 9;
  // The URL has no file name after its slash, so the generated name falls back to "download".
  request.url = "https://example.org/";
  // Nothing was queued with Answer, so the save dialog ends as a cancel.
  const DownloadTargetDecision decision = Decide(&chooser, request);
  EXPECT_TRUE(decision.target.empty());
  EXPECT_EQ(decision.interrupt_reason, kDownloadCancelledByUser);
  // A cancel must not leave a save path behind, or the next attempt for this item would skip the
  // dialog.
  EXPECT_TRUE(scripts.paths.empty());
  EXPECT_EQ(DownloadTargetChooser::GenerateDownloadPath(request, root_).LastComponent().Text(),
            u"download");
  // The default never names a file already there.
  request.suggested_name = "notes.txt";
  // The result is the number of bytes written, so 1 confirms the one-byte file.
  ASSERT_EQ(base::WriteWholeFile(root_.AddComponent(u"notes.txt"), "x", 1), 1);
  ASSERT_EQ(base::WriteWholeFile(root_.AddComponent(u"notes (1).txt"), "x", 1), 1);
  // "notes.txt" and "notes (1).txt" are both taken, so the number moves on to 2.
  EXPECT_EQ(DownloadTargetChooser::GenerateDownloadPath(request, root_).LastComponent().Text(),
            u"notes (2).txt");
  uint32_t first = 0;
  uint32_t second = 0;
  // The ids are read right after the calls with no loop run in between, so the callback has to run
  // inside NextDownloadId.
  chooser.NextDownloadId([&](uint32_t id) { first = id; });
  chooser.NextDownloadId([&](uint32_t id) { second = id; });
  EXPECT_GT(first, 0u);
  // Ids are handed out one after another; the first is checked only for being above 0, so the
  // starting value is left open.
  EXPECT_EQ(second, first + 1);
}

}  // namespace
}  // namespace app
