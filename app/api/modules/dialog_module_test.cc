#include "app/api/modules/dialog_module.h"

#include <atomic>
#include <future>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/api/binding/held_script_callbacks.h"
#include "app/api/binding/script_value_conversion.h"
#include "app/host/modal_dialog_count.h"
#include "app/test/script_engine_fixture.h"
#include "base/callback/bind.h"
#include "base/tasks/task_loop.h"
#include "base/text/utf_conversion.h"
#include "runtime_base/loader/application_trust_store.h"
#include "runtime_base/loader/test/test_certificates.h"
#include "runtime_base/threads/host_threads.h"
#include "win/desktop/test/plain_window_procedure.h"
#include "win/desktop/window.h"
#include "win/dialogs/dialog_responder.h"
#include "win/dialogs/task_dialog.h"

namespace app {
namespace {

using runtime_base::ApplicationTrustStore;

// What the responder's miss hook saw: the open modal dialog count while the dialog was shown.
std::atomic<int> count_while_shown{-1};
void RecordCount(const std::string&) { count_while_shown = OpenModalDialogCount(); }

class DialogModuleTest : public ScriptEngineTest {
 protected:
  void SetUp() override {
    ScriptEngineTest::SetUp();
    ASSERT_TRUE(threads_.Start());
    win::DialogResponder::Get().Reset();
    win::DialogResponder::SetLogHook(&RecordCount);
    win::ClearShownTaskDialogs();
    // Memory only: a store that an earlier test left waiting to open its file on first use
    // would otherwise read that file's certificates in the middle of this test.
    ApplicationTrustStore::Get().Open(base::FilePath());
    ApplicationTrustStore::Get().Clear();
    v8::HandleScope scope(isolate());
    v8::Local<v8::Object> exports = v8::Object::New(isolate());
    InstallDialogModule(exports, v8::Undefined(isolate()), context());
    SetGlobal("dialog", exports);
    Run("globalThis.answers = [];"
        "globalThis.keep = (...args) => answers.push(args);");
  }
  void TearDown() override {
    win::DialogResponder::SetLogHook(nullptr);
    win::DialogResponder::Get().Reset();
    win::ClearShownTaskDialogs();
    ApplicationTrustStore::Get().Open(base::FilePath());
    ApplicationTrustStore::Get().Clear();
    ScriptEngineTest::TearDown();
  }

  // Runs the main loop until the tasks posted so far (and those they post first) have run.
  static void RunPostedTasks() {
    base::LoopRun run;
    runtime_base::PostTaskToThread(runtime_base::kHostThreadMain, KILN_FROM_HERE,
                                   base::BindOnce([](base::LoopRun* run) { run->Quit(); }, &run));
    run.Run();
  }
  // Runs the main loop until the script's answers list has `count` entries.
  void WaitForAnswers(int count) {
    while (ScriptValueToUtf8StringOrEmpty(Run("String(answers.length)")) != std::to_string(count)) {
      RunPostedTasks();
    }
  }
  std::string Answers() { return ScriptValueToUtf8StringOrEmpty(Run("JSON.stringify(answers)")); }

 private:
  runtime_base::HostThreads threads_;
};

TEST_F(DialogModuleTest, TheOpenDialogCountIsRaisedWhileABlockingDialogIsShown) {
  v8::HandleScope scope(isolate());
  const char* const blocking[] = {
      "dialog.askUser(0, ['OK'], 0, 0, 0, 'Count', 'm', '', 'Remember', true, null, null)",
      "dialog.reportError('Disk full', 'No space left.')",
      "dialog.chooseFiles({caption: 'Open'})",
      "dialog.chooseSavePath({caption: 'Save'}, 'not a callback')",
  };
  for (const char* call : blocking) {
    SCOPED_TRACE(call);
    count_while_shown = -1;
    Run(call);
    EXPECT_EQ(count_while_shown.load(), 1);
    EXPECT_EQ(OpenModalDialogCount(), 0);
  }
  // The blocking box shows no check box.
  ASSERT_FALSE(win::ShownTaskDialogs().empty());
  EXPECT_TRUE(win::ShownTaskDialogs()[0].verification_text.empty());

  // A callback box runs on its own thread and counts for nothing; it shows the check box.
  win::ClearShownTaskDialogs();
  count_while_shown = -1;
  Run("dialog.askUser(0, ['OK'], 0, 0, 0, 'Later', 'm', '', 'Remember', true, null, null, keep)");
  WaitForAnswers(1);
  EXPECT_EQ(count_while_shown.load(), 0);
  EXPECT_EQ(Answers(), "[[0,true]]");
  ASSERT_EQ(win::ShownTaskDialogs().size(), 1u);
  EXPECT_EQ(win::ShownTaskDialogs()[0].verification_text, u"Remember");
}

// The owner window is destroyed while its callback box is still open (the box's thread waits in
// the desktop's answer until then): the box keeps only the handle, nothing touches the gone
// window, and the answer comes once on the script thread.
std::promise<void>* box_open = nullptr;
std::future<void>* owner_gone = nullptr;
void HoldTheBoxOpen(const std::string&) {
  box_open->set_value();
  owner_gone->wait();
}

using win::PlainProcedure;

TEST_F(DialogModuleTest, AnOwnerClosedUnderACallbackBoxNeitherCrashesNorLosesTheAnswer) {
  v8::HandleScope scope(isolate());
  // The class is the process's: registered once, whatever the number of runs.
  static const win::ATOM atom = [] {
    win::WNDCLASSEXW window_class = {};
    window_class.cbSize = sizeof(window_class);
    window_class.lpfnWndProc = &PlainProcedure;
    window_class.lpszClassName = u"DialogOwnerTest";
    return win::RegisterClassExW(&window_class);
  }();
  ASSERT_NE(atom, 0);
  win::HWND owner = win::CreateWindowExW(0, win::MakeIntAtom(atom), u"Owner", 0, 0, 0, 100, 100,
                                         nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(owner, nullptr);

  std::promise<void> open;
  std::promise<void> gone;
  std::future<void> gone_future = gone.get_future();
  box_open = &open;
  owner_gone = &gone_future;
  win::DialogResponder::SetLogHook(&HoldTheBoxOpen);

  MessageBoxRequest request;
  request.owner_window = reinterpret_cast<uintptr_t>(owner);
  request.labels = {"Keep", "Drop"};
  request.cancel_index = 1;
  request.message = "Owner goes";
  MessageBoxDoneCallback done;
  ASSERT_TRUE(ConvertFunctionArgument(isolate(), Run("keep"), &done));
  ShowMessageBoxAsync(request, std::move(done));

  open.get_future().wait();
  ASSERT_TRUE(win::DestroyWindow(owner));
  gone.set_value();
  WaitForAnswers(1);
  RunPostedTasks();
  EXPECT_EQ(Answers(), "[[1,false]]");
  ASSERT_EQ(win::ShownTaskDialogs().size(), 1u);
  EXPECT_EQ(win::ShownTaskDialogs()[0].parent, reinterpret_cast<uintptr_t>(owner));
  win::DialogResponder::SetLogHook(&RecordCount);
}

TEST_F(DialogModuleTest, FileDialogOptionsAreReadKeyByKey) {
  v8::HandleScope scope(isolate());
  auto read = [&](const char* source) {
    return ReadFileDialogOptions(ScriptDictionary(isolate(), Run(source).As<v8::Object>()));
  };
  FileDialogSettings defaults = read("({})");
  EXPECT_EQ(defaults.owner_window, 0u);
  EXPECT_TRUE(defaults.title.empty());
  EXPECT_TRUE(defaults.default_path.empty());
  EXPECT_TRUE(defaults.filters.empty());
  EXPECT_EQ(defaults.properties, 0u);
  EXPECT_TRUE(defaults.show_tags_field);
  EXPECT_FALSE(defaults.security_scoped_bookmarks);

  FileDialogSettings all = read(
      "({caption: 'Open', auxText: 'msg', okLabel: 'Go', auxLabel: 'Name',"
      "  startPath: '/tmp/a\\u0000b', flags: 6, auxFlag: false, parent: null,"
      "  typeFilters: [{label: 'Text', patterns: ['txt', 'md']}, {label: 'All',"
      "                patterns: ['*']}]})");
  EXPECT_EQ(all.title, "Open");
  EXPECT_EQ(all.message, "msg");
  EXPECT_EQ(all.button_label, "Go");
  EXPECT_EQ(all.name_field_label, "Name");
  EXPECT_EQ(all.default_path.value(), u"/tmp/a");
  EXPECT_EQ(all.properties, 6u);
  EXPECT_FALSE(all.show_tags_field);
  ASSERT_EQ(all.filters.size(), 2u);
  EXPECT_EQ(all.filters[0].name, "Text");
  EXPECT_EQ(all.filters[0].extensions, (std::vector<std::string>{"txt", "md"}));
  EXPECT_EQ(all.filters[1].extensions, (std::vector<std::string>{"*"}));

  // A value that does not convert keeps its field's default; one bad filter drops the list.
  const char* const ignored[] = {
      "({caption: 5, flags: 1.5, auxFlag: 'yes', startPath: 7, parent: {}})",
      "({typeFilters: [{label: 'Text', patterns: ['txt']}, {label: 'No patterns'}]})",
      "({typeFilters: [{label: 'Text', patterns: ['txt', 3]}]})",
      "({typeFilters: [() => {}]})",
      "({typeFilters: {label: 'Text', patterns: ['txt']}})",
      "({parent: undefined, typeFilters: 'txt'})",
  };
  for (const char* source : ignored) {
    SCOPED_TRACE(source);
    FileDialogSettings settings = read(source);
    EXPECT_TRUE(settings.title.empty());
    EXPECT_EQ(settings.properties, 0u);
    EXPECT_TRUE(settings.show_tags_field);
    EXPECT_TRUE(settings.default_path.empty());
    EXPECT_EQ(settings.owner_window, 0u);
    EXPECT_TRUE(settings.filters.empty());
  }
}

// The trust question is shown before anything is imported, with the certificate's subject,
// issuer and fingerprint; only Trust imports, into the application's own store; each callback
// runs once either way.
std::atomic<int> store_size_when_asked{-1};
void RecordStoreSize(const std::string&) {
  store_size_when_asked = static_cast<int>(ApplicationTrustStore::Get().Fingerprints().size());
}

TEST_F(DialogModuleTest, TheTrustQuestionComesFirstAndOnlyTrustImports) {
  v8::HandleScope scope(isolate());
  runtime_base::TestCertificateFields trusted_fields;
  trusted_fields.common_name = "trusted.test";
  runtime_base::TestCertificateFields refused_fields;
  refused_fields.common_name = "refused.test";
  SetGlobal("trusted",
            MakeScriptString(isolate(), runtime_base::MakeTestCertificatePem(trusted_fields)));
  SetGlobal("refused",
            MakeScriptString(isolate(), runtime_base::MakeTestCertificatePem(refused_fields)));
  win::DialogAnswer trust;
  trust.kind = win::DialogKind::kMessageBox;
  trust.text_contains = u"Trust trusted";
  trust.button = kCustomButtonIdBase;  // Trust, the first custom button
  win::DialogResponder::Get().AddAnswer(trust);
  // The refused question has no answer: a cancel, seen by the miss hook while the box is shown.
  win::DialogResponder::SetLogHook(&RecordStoreSize);

  Run("dialog.confirmCertificateTrust(null, {data: refused}, 'Trust refused?',"
      "                               () => keep('refused'))");
  WaitForAnswers(1);
  EXPECT_EQ(store_size_when_asked.load(), 0);
  EXPECT_TRUE(ApplicationTrustStore::Get().Fingerprints().empty());

  Run("dialog.confirmCertificateTrust(null, {data: trusted}, 'Trust trusted?',"
      "                               () => keep('trusted'))");
  WaitForAnswers(2);
  RunPostedTasks();
  EXPECT_EQ(Answers(), R"([["refused"],["trusted"]])");
  ASSERT_EQ(ApplicationTrustStore::Get().Fingerprints().size(), 1u);

  std::vector<win::TaskDialogConfig> shown = win::ShownTaskDialogs();
  ASSERT_EQ(shown.size(), 2u);
  const std::string detail = base::ConvertWideToUtf8(shown[1].content);
  EXPECT_NE(detail.find("Subject: trusted.test"), std::string::npos) << detail;
  EXPECT_NE(detail.find("Issuer: "), std::string::npos) << detail;
  EXPECT_NE(detail.find("Fingerprint: " + ApplicationTrustStore::Get().Fingerprints()[0]),
            std::string::npos)
      << detail;
  ASSERT_EQ(shown[1].buttons.size(), 2u);
  EXPECT_EQ(shown[1].buttons[0].text, u"Trust");
  EXPECT_EQ(shown[1].buttons[1].text, u"Cancel");
  win::DialogResponder::SetLogHook(&RecordCount);
}

}  // namespace
}  // namespace app
