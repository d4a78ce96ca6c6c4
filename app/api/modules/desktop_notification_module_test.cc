#include "app/api/modules/desktop_notification_module.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/api/binding/collection_for_testing.h"
#include "app/api/binding/native_object_construction.h"
#include "app/api/binding/script_value_conversion.h"
#include "app/host/application_object.h"
#include "app/services/notifications/toast_notification.h"
#include "app/services/notifications/toast_notification_host.h"
#include "app/services/service_registry.h"
#include "app/test/script_engine_fixture.h"
#include "base/tasks/task_loop.h"
#include "win/services/toast_runtime.h"

namespace app {
namespace {

void RunUntilIdle() {
  base::LoopRun run;
  run.StopWhenIdle();
  run.Run();
}

// A registry whose notification host shows toasts, or none when `available` is false.
class ToastRegistry final : public ServiceRegistry {
 public:
  bool available = true;

 protected:
  std::unique_ptr<NotificationHost> MakeNotificationHost() override {
    if (!available || !InitializeToastNotifier()) return nullptr;
    auto host = std::make_unique<ToastNotificationHost>();
    if (!host->Init()) return nullptr;
    return host;
  }
};

// The module in `DesktopNotification` and `isAvailable`, every event in `events` as
// "name:title".
class DesktopNotificationModuleTest : public ScriptEngineTest {
 protected:
  void SetUp() override {
    ScriptEngineTest::SetUp();
    win::ResetToastsForTesting();
    v8::Local<v8::Object> exports = v8::Object::New(isolate());
    DesktopNotificationObject::InstallModule(exports, v8::Undefined(isolate()), context());
    SetGlobal("notifications", exports);
    Run("globalThis.DesktopNotification = notifications.DesktopNotification;"
        "globalThis.events = [];"
        "DesktopNotification.prototype._emitNativeEvent = function (name, event) {"
        "  events.push(name + ':' + this.title + (event.sender === this ? '' : ' (no sender)'));"
        "};");
    application_.NotifyLaunched(nullptr);
  }
  void TearDown() override {
    Run("globalThis.note = null; globalThis.other = null;");
    CollectAllGarbageForTesting(isolate());
    RunUntilIdle();
    ScriptEngineTest::TearDown();
    ShutdownToastNotifier();
    win::ResetToastsForTesting();
  }

  std::string RunText(const std::string& source) {
    v8::Local<v8::Value> value = Run(source);
    EXPECT_FALSE(value.IsEmpty()) << source << ": " << LastErrorMessage();
    return ScriptValueToUtf8StringOrEmpty(value);
  }
  std::string Thrown(const std::string& source) {
    EXPECT_TRUE(Run(source).IsEmpty()) << source << " did not throw";
    return LastErrorMessage();
  }

  base::TaskLoop loop_{base::TaskLoop::kTypeDefault};
  ApplicationObject application_;
  ToastRegistry registry_;
};

TEST_F(DesktopNotificationModuleTest, TheConstructorNeedsNewAndTheReadyApplication) {
  EXPECT_EQ(Thrown("DesktopNotification({title: 'x'})"), kConstructWithoutNewMessage);
  {
    ApplicationObject starting;  // the current application, not yet ready
    EXPECT_EQ(Thrown("new DesktopNotification()"), DesktopNotificationObject::kNotReadyMessage);
  }
  // Without options, or with options of the wrong types, the fields keep their defaults.
  EXPECT_EQ(RunText("const n = new DesktopNotification(42);"
                    "JSON.stringify([n.title, n.body, n.silent, n.acceptsInput, n.actions])"),
            R"(["","",false,false,[]])");
  EXPECT_EQ(RunText("const m = new DesktopNotification({title: 7, body: 'b', silent: 'yes',"
                    "  actions: [{kind: 'button', label: 'OK'}]});"
                    "JSON.stringify([m.title, m.body, m.silent, m.actions])"),
            R"(["","b",false,[{"label":"OK","kind":"button"}]])");
}

TEST_F(DesktopNotificationModuleTest, SettersRefuseWrongTypesAndKeepTheOldValue) {
  Run("globalThis.note = new DesktopNotification({title: 'T', silent: true,"
      "  actions: [{kind: 'a', label: 'A'}]});");
  struct Case {
    const char* assignment;
    const char* read;
    const char* kept;
  };
  const Case cases[] = {
      {"note.title = 5", "note.title", "T"},
      {"note.silent = 1", "String(note.silent)", "true"},
      {"note.acceptsInput = 'no'", "String(note.acceptsInput)", "false"},
      {"note.tone = null", "note.tone", ""},
      {"note.actions = [{kind: 'b'}, {label: 'no kind'}]", "JSON.stringify(note.actions)",
       R"([{"label":"A","kind":"a"}])"},
      {"note.actions = 'a'", "JSON.stringify(note.actions)", R"([{"label":"A","kind":"a"}])"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.assignment);
    EXPECT_NE(Thrown(c.assignment), "");
    EXPECT_EQ(RunText(c.read), c.kept);
  }
  EXPECT_EQ(RunText("note.body = 'B'; note.inputHint = 'type'; note.actions = [{kind: 'x'}];"
                    "JSON.stringify([note.body, note.inputHint, note.actions])"),
            R"(["B","type",[{"label":"","kind":"x"}]])");
  EXPECT_EQ(RunText("String(note.actions !== note.actions)"), "true") << "a new array each time";
}

TEST_F(DesktopNotificationModuleTest, PresentShowsAToastAndClicksComeBackAsEvents) {
  EXPECT_EQ(RunText("String(notifications.isAvailable())"), "true");
  Run("globalThis.note = new DesktopNotification({title: 'Done', body: 'Copied', silent: true});"
      "note.present();");
  std::vector<win::ToastRecord> toasts = win::GetToastRecords();
  ASSERT_EQ(toasts.size(), 1u);
  EXPECT_NE(toasts[0].xml.find("<text id=\"1\">Done</text><text id=\"2\">Copied</text>"),
            std::string::npos)
      << toasts[0].xml;
  EXPECT_NE(toasts[0].xml.find("<audio silent=\"true\"/>"), std::string::npos);

  // Presenting again closes the first toast before the second is shown.
  Run("note.title = 'Again'; note.present();");
  toasts = win::GetToastRecords();
  ASSERT_EQ(toasts.size(), 2u);
  EXPECT_EQ(toasts[0].state, win::ToastState::kHidden);
  EXPECT_EQ(toasts[1].state, win::ToastState::kShown);

  ASSERT_TRUE(win::ActivateToast(toasts[1].id));
  EXPECT_EQ(RunText("JSON.stringify(events)"), "[]") << "events come in a task of their own";
  RunUntilIdle();
  EXPECT_EQ(RunText("JSON.stringify(events)"), R"(["click:Again"])");

  // A notification whose script object is gone reports to nobody.
  Run("globalThis.other = new DesktopNotification({title: 'Gone'}); other.present();"
      "globalThis.other = null;");
  CollectAllGarbageForTesting(isolate());
  ASSERT_TRUE(win::DismissToast(win::GetToastRecords().back().id));
  RunUntilIdle();
  EXPECT_EQ(RunText("JSON.stringify(events)"), R"(["click:Again"])");
}

TEST_F(DesktopNotificationModuleTest, WithoutAHostNothingIsShown) {
  registry_.available = false;
  EXPECT_EQ(RunText("String(notifications.isAvailable())"), "false");
  Run("globalThis.note = new DesktopNotification({title: 'x'}); note.present(); note.close();");
  EXPECT_TRUE(win::GetToastRecords().empty());
}

}  // namespace
}  // namespace app
