/*
 * Runs the dialog functions against canned answers: a test queues answers with the responder,
 * calls a Run function, then checks the paths, the recorded dialog setups and the log. The
 * responder, the list of shown dialogs and the log hook are process-wide, so the fixture resets or
 * re-points them around its tests. Setup rules are checked on a dialog that is not shown, and the
 * asynchronous functions under a real task loop. The last test uses latches to hold several
 * counted dialogs open at once.
 */
#include "app/api/page/file_dialogs.h"

#include <latch>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "app/host/modal_dialog_count.h"
#include "base/files/temporary_directory.h"
#include "base/tasks/task_loop.h"
#include "win/dialogs/dialog_responder.h"

namespace app {
namespace {

// The hook is a plain function with no room for a fixture pointer, so it reaches the running
// test's log through this global.
std::vector<std::string>* g_log = nullptr;
void RecordLog(const std::string& line) { g_log->push_back(line); }

class FileDialogsTest : public testing::Test {
 protected:
  // The log pointer is set before the hook is installed, as RecordLog dereferences it without a
  // check. Clearing the shown dialogs lets tests count from zero.
  void SetUp() override {
    win::DialogResponder::Get().Reset();
    win::ResetShownItemDialogs();
    g_log = &log_;
    win::DialogResponder::SetLogHook(&RecordLog);
    ASSERT_TRUE(scratch_.CreateUnique());
  }
  // The reverse order of SetUp: the hook goes first, so no line can reach RecordLog once g_log is
  // null.
  void TearDown() override {
    win::DialogResponder::SetLogHook(nullptr);
    win::DialogResponder::Get().Reset();
    g_log = nullptr;
  }
  // Queues one answer for the next dialog of this kind. An answer serves a single dialog: a second
  // run without another call here is a logged cancel.
  static void Answer(win::DialogKind kind, std::vector<std::u16string> paths,
                     bool cancelled = false) {
    win::DialogAnswer answer;
    answer.kind = kind;
    answer.paths = std::move(paths);
    answer.cancelled = cancelled;
    win::DialogResponder::Get().AddAnswer(std::move(answer));
  }
  // Returns what SetUpItemDialog recorded on a dialog that is not shown, so no answer is used up
  // and nothing is logged.
  win::ItemDialogSetup SetUpWith(const FileDialogSettings& settings) {
    win::FileItemDialog dialog(win::FileItemDialog::kOpen);
    SetUpItemDialog(settings, OpenDialogOptions(settings.properties), &dialog);
    return dialog.setup();
  }

  base::TemporaryDirectory scratch_;
  std::vector<std::string> log_;
};

TEST_F(FileDialogsTest, TheDialogIsSetUpFromTheSettings) {
  const std::u16string dir = scratch_.path().Text();
  struct Case {
    const char* name;
    std::u16string default_path;
    std::vector<FileDialogFilter> filters;
    std::u16string file_name;
    // The number of types, then the default type counted from 1. An index of 0 means
    // SetFileTypeIndex was not called.
    size_t types;
    uint32_t type_index;
    std::u16string extension;
    std::u16string folder;
  };
  // The extension "*" becomes the pattern "*.*", which equals kAllFilesPattern and is skipped. The
  // loop stops at i = 1, so the index is 2 and the extension "txt", the first of the two.
  const std::vector<FileDialogFilter> all_first = {{"All files", {"*"}}, {"Text", {"txt", "md"}}};
  // The folder is set just for an absolute path whose folder exists. "/no/such/dir/" counts as a
  // directory by its trailing separator, so it gives no file name, yet stat fails and the folder
  // stays empty. "notes/a.txt" is relative and is not looked up at all.
  const Case cases[] = {
      {"no filters: every file, no default type", u"", {}, u"", 1, 0, u"", u""},
      {"the first type that is not every file, its bare extension", u"", all_first, u"", 2, 2,
       u"txt", u""},
      {"an existing directory", dir, {}, u"", 1, 0, u"", dir},
      {"a missing path ending in a separator is a directory",
       u"/no/such/dir/",
       {},
       u"",
       1,
       0,
       u"",
       u""},
      {"a relative path gives only the name", u"notes/a.txt", {}, u"a.txt", 1, 0, u"", u""},
      {"a file in an existing folder",
       dir + u"/report.pdf",
       {{"PDF", {"pdf"}}},
       u"report.pdf",
       1,
       1,
       u"pdf",
       dir},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FileDialogSettings settings;
    settings.default_path = base::FilePath(c.default_path);
    settings.filters = c.filters;
    win::ItemDialogSetup setup = SetUpWith(settings);
    EXPECT_EQ(setup.file_name, c.file_name);
    ASSERT_EQ(setup.file_types.size(), c.types);
    EXPECT_EQ(setup.file_type_index, c.type_index);
    EXPECT_EQ(setup.default_extension, c.extension);
    EXPECT_EQ(setup.folder, c.folder);
  }
  FileDialogSettings settings;
  settings.filters = all_first;
  win::ItemDialogSetup setup = SetUpWith(settings);
  EXPECT_EQ(setup.file_types[0].second, u"*.*");
  EXPECT_EQ(setup.file_types[1],
            std::make_pair(std::u16string(u"Text"), std::u16string(u"*.txt;*.md")));
  EXPECT_TRUE(setup.title.empty());  // the dialog's own texts
  EXPECT_TRUE(setup.ok_button_label.empty());
  settings.title = "Pick one";
  settings.button_label = "Use";
  setup = SetUpWith(settings);
  EXPECT_EQ(setup.title, u"Pick one");
  EXPECT_EQ(setup.ok_button_label, u"Use");
}

TEST_F(FileDialogsTest, PropertiesSetTheOpenOptions) {
  struct Case {
    uint32_t properties;
    uint32_t options;
  };
  // The base options are 0x1040, and each known property adds one bit: 0x2 adds 0x20, 0x4 adds
  // 0x200, 0x10 adds 0x10000000 and 0x20 adds 0x2000. The last case sets bits that
  // OpenDialogOptions does not test, so the base value comes back unchanged.
  for (const Case& c :
       {Case{0, 0x1040}, Case{0x2, 0x1060}, Case{0x4, 0x1240}, Case{0x10, 0x10001040},
        Case{0x20, 0x3040}, Case{0x1 | 0x8 | 0x80, 0x1040}}) {
    EXPECT_EQ(OpenDialogOptions(c.properties), c.options) << c.properties;
  }
  EXPECT_EQ(kSaveDialogOptions, 0x842u);
}

TEST_F(FileDialogsTest, CannedAnswersAreTheUsersChoice) {
  FileDialogSettings several;
  several.properties = kFileDialogMultiSelections;
  Answer(win::DialogKind::kOpenFile, {u"/tmp/a.txt", u"/tmp/b.txt"});
  std::vector<base::FilePath> paths;
  ASSERT_TRUE(RunFileDialog(several, &paths));
  ASSERT_EQ(paths.size(), 2u);
  EXPECT_EQ(paths[1].Text(), u"/tmp/b.txt");

  FileDialogSettings one;
  Answer(win::DialogKind::kOpenFile, {u"/tmp/a.txt", u"/tmp/b.txt"});
  // RunFileDialog appends to the vector, so it is emptied between runs to keep the counts exact.
  paths.clear();
  ASSERT_TRUE(RunFileDialog(one, &paths));
  // Two paths were canned, but without the multi-selection option the dialog gives one.
  // RunFileDialog copies whatever results it gets, so the limit is applied by the dialog.
  EXPECT_EQ(paths.size(), 1u);

  FileDialogSettings folders;
  folders.properties = kFileDialogPickFolders;
  Answer(win::DialogKind::kPickFolder, {u"/tmp"});
  paths.clear();
  ASSERT_TRUE(RunFileDialog(folders, &paths));
  EXPECT_EQ(paths[0].Text(), u"/tmp");

  FileDialogSettings save;
  save.default_path = base::FilePath(u"out.txt");
  Answer(win::DialogKind::kSaveFile, {u"/tmp/out.txt"});
  base::FilePath saved;
  ASSERT_TRUE(RunSaveDialog(save, &saved));
  EXPECT_EQ(saved.Text(), u"/tmp/out.txt");
  std::vector<win::ItemDialogSetup> shown = win::ShownItemDialogs();
  // Three open dialogs and then the save dialog, which is therefore at index 3.
  ASSERT_EQ(shown.size(), 4u);
  EXPECT_TRUE(shown[3].save);
  EXPECT_EQ(shown[3].options, 0x842u);
  EXPECT_TRUE(log_.empty());
  EXPECT_EQ(OpenModalDialogCount(), 0);
}

TEST_F(FileDialogsTest, CancelsMissingAnswersAndLongPathsAnswerFalse) {
  FileDialogSettings settings;
  std::vector<base::FilePath> paths;
  base::FilePath saved;
  Answer(win::DialogKind::kOpenFile, {}, /*cancelled=*/true);
  EXPECT_FALSE(RunFileDialog(settings, &paths));
  EXPECT_TRUE(log_.empty());  // a canned cancel is an answer

  EXPECT_FALSE(RunFileDialog(settings, &paths));
  EXPECT_FALSE(RunSaveDialog(settings, &saved));
  EXPECT_EQ(log_.size(), 2u);  // no answer: a logged cancel each

  settings.properties = kFileDialogMultiSelections;
  // The slash and 259 letters make 260 units, the first length ToDialogPath refuses. Cutting it to
  // 259 below gives the longest accepted one.
  const std::u16string long_path = u"/" + std::u16string(259, u'x');
  Answer(win::DialogKind::kOpenFile, {u"/tmp/fits", long_path});
  EXPECT_FALSE(RunFileDialog(settings, &paths));
  // The two cancelled runs above added nothing to the vector, so the one entry is "/tmp/fits".
  ASSERT_EQ(paths.size(), 1u);  // those before the failure stay
  Answer(win::DialogKind::kSaveFile, {long_path.substr(0, 259)});
  EXPECT_TRUE(RunSaveDialog(settings, &saved));
  EXPECT_EQ(saved.Text().size(), 259u);  // the longest path that fits
  EXPECT_EQ(OpenModalDialogCount(), 0);
}

TEST_F(FileDialogsTest, DialogThreadsAnswerOnTheAskingThread) {
  base::TaskLoop loop(base::TaskLoop::kTypeDefault);
  Answer(win::DialogKind::kOpenFile, {u"/tmp/chosen"});
  const std::thread::id asking_thread = std::this_thread::get_id();
  std::vector<std::string> answers;
  base::LoopRun* running = nullptr;
  // Runs inside the posted answer. It quits whichever loop run is current, so `running` must be
  // set before the dialog is started.
  auto done = [&](std::string answer) {
    EXPECT_EQ(std::this_thread::get_id(), asking_thread);
    answers.push_back(std::move(answer));
    running->Quit();
  };
  FileDialogSettings settings;
  {
    base::LoopRun run;
    running = &run;
    RunFileDialogAsync(settings, [&](bool accepted, std::vector<base::FilePath> paths) {
      done(std::string(accepted ? "open " : "cancel ") +
           (paths.empty() ? "" : paths[0].ToUtf8Text()));
    });
    run.Run();
  }
  {
    base::LoopRun run;
    running = &run;
    RunSaveDialogAsync(settings, [&](bool accepted, base::FilePath path) {
      done(std::string(accepted ? "save " : "cancel ") + path.ToUtf8Text());
    });
    run.Run();
  }
  // The save dialog finds no canned answer, so its path is empty and the text ends right after
  // "cancel ".
  EXPECT_EQ(answers, (std::vector<std::string>{"open /tmp/chosen", "cancel "}));
  EXPECT_EQ(log_.size(), 1u);  // the save dialog had no answer
}

TEST_F(FileDialogsTest, WithoutALoopTheAnswerIsAnImmediateFalse) {
  bool answered = false;
  // A bare std::thread has no task runner, so the callback runs inside the call itself. The join
  // makes reading `answered` afterwards free of a race.
  std::thread([&] {
    RunFileDialogAsync(FileDialogSettings(), [&](bool accepted, std::vector<base::FilePath>) {
      EXPECT_FALSE(accepted);
      answered = true;
    });
  }).join();
  EXPECT_TRUE(answered);
  EXPECT_TRUE(win::ShownItemDialogs().empty());
}

TEST(OpenModalDialogCountTest, DialogsOnOtherThreadsAreCounted) {
  constexpr int kThreads = 4;
  // The first latch lets the test read the count once all four threads have raised it; the second
  // keeps them from lowering it before then.
  std::latch all_open(kThreads);
  std::latch may_close(1);
  std::vector<std::thread> threads;
  for (int i = 0; i < kThreads; ++i) {
    threads.emplace_back([&] {
      ScopedOpenModalDialog open;
      all_open.count_down();
      may_close.wait();
    });
  }
  all_open.wait();
  EXPECT_EQ(OpenModalDialogCount(), kThreads);
  may_close.count_down();
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(OpenModalDialogCount(), 0);
}

}  // namespace
}  // namespace app
