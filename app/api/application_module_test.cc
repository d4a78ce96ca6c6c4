#include "app/api/application/application_module.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/api/binding/script_dictionary.h"
#include "app/api/binding/script_exposed_object.h"
#include "app/api/binding/script_value_conversion.h"
#include "app/api/main_process_client.h"
#include "app/api/window/host_window.h"
#include "app/host/application_object.h"
#include "app/host/application_switches.h"
#include "app/host/executable_texts.h"
#include "app/host/window_options.h"
#include "app/test/script_engine_fixture.h"
#include "base/files/path_keys.h"
#include "base/process/command_line.h"
#include "base/tasks/task_runner_handle.h"
#include "base/tasks/test/manual_clock_task_runner.h"
#include "runtime_base/process/process_service.h"
#include "runtime_base/process/process_types.h"
#include "runtime_base/ui/assistive_support_state.h"
#include "win/desktop/system_metrics.h"
#include "win/desktop/window_state.h"

namespace app {
namespace {

std::string NoText() { return std::string(); }

// The application module installed into a fresh context, with the instance's events recorded as
// "name(arguments)" lines by a small emitter of the test's own.
class ApplicationModuleTest : public ScriptEngineTest {
 protected:
  void SetUp() override {
    ScriptEngineTest::SetUp();
    runtime_base::AssistiveSupportState::Get()->ResetForTesting();
    win::SetScreenReaderRunning(false);
    application_ = std::make_unique<ApplicationObject>(
        ApplicationObject::ExecutableTextSources{&NoText, &NoText});
    // As in the main process: the client lives before the scripts' application object.
    client_ = std::make_unique<MainProcessClient>();
    v8::Local<v8::Object> exports = v8::Object::New(isolate());
    InstallApplicationModule(exports, v8::Undefined(isolate()), context());
    SetGlobal("exports", exports);
    ASSERT_FALSE(Run(R"(
      var app = exports.app;
      var events = [];
      var prevent = {};
      app._emitNativeEvent = function(name, event, ...args) {
        events.push(name + '(' + args.map(a => JSON.stringify(a)).join(',') + ')');
        if (prevent[name]) event.preventDefault();
      };
    )")
                     .IsEmpty())
        << LastErrorMessage();
  }
  void TearDown() override {
    runtime_base::ProcessService::Get()->ResetForTesting();
    runtime_base::AssistiveSupportState::Get()->ResetForTesting();
    ScriptEngineTest::TearDown();
    client_.reset();
    application_.reset();
  }

  std::string Text(const char* source) {
    v8::Local<v8::Value> value = Run(source);
    if (value.IsEmpty()) return "threw: " + LastErrorMessage();
    return ScriptValueToUtf8StringOrEmpty(value);
  }
  std::string Events() { return Text("events.splice(0).join(' ')"); }

  std::unique_ptr<ApplicationObject> application_;
  std::unique_ptr<MainProcessClient> client_;
};

TEST_F(ApplicationModuleTest, NotificationsBecomeEventsWithTheirArguments) {
  // The desktop's requests: a file claimed only when a listener prevents the default.
  EXPECT_FALSE(application_->NotifyOpenFile(u"/tmp/a.txt"));
  Run("prevent['open-file'] = true");
  EXPECT_TRUE(application_->NotifyOpenFile(u"/tmp/b c.txt"));
  application_->NotifyOpenUrl(u"kiln-test://x");
  application_->NotifyActivate();
  EXPECT_EQ(Events(),
            "open-file(\"/tmp/a.txt\") open-file(\"/tmp/b c.txt\") open-url(\"kiln-test://x\") "
            "activate(0)");
  // The drawing process's end: the flag says whether it was killed.
  const struct {
    int32_t status;
    const char* event;
  } statuses[] = {
      {runtime_base::kProcessStatusKilled, "gpu-process-crashed(true)"},
      {runtime_base::kProcessStatusCrashed, "gpu-process-crashed(false)"},
      {runtime_base::kProcessStatusNormal, "gpu-process-crashed(false)"},
  };
  for (const auto& s : statuses) {
    SCOPED_TRACE(s.status);
    runtime_base::ProcessService::Get()->ReportStatus(s.status);
    EXPECT_EQ(Events(), s.event);
  }
}

TEST_F(ApplicationModuleTest, AssistiveSupportFollowsTheScreenReaderUntilSwitchedAndSaysSo) {
  EXPECT_EQ(Text("String(app.isAccessibilitySupportEnabled())"), "false");
  win::SetScreenReaderRunning(true);
  EXPECT_EQ(Text("String(app.isAccessibilitySupportEnabled())"), "true");
  // The event carries the state as it is when the event goes out.
  EXPECT_EQ(Text("app.setAccessibilitySupportEnabled(false); events.splice(0).join(' ')"),
            "accessibility-support-changed(false)");
  EXPECT_EQ(Text("String(app.isAccessibilitySupportEnabled())"), "false");
  EXPECT_EQ(Text("app.setAccessibilitySupportEnabled(true); events.splice(0).join(' ')"),
            "accessibility-support-changed(true)");
  // A value that is no boolean is refused before anything changes.
  EXPECT_TRUE(Run("app.setAccessibilitySupportEnabled('no')").IsEmpty());
  EXPECT_EQ(LastErrorKind(), "TypeError");
  EXPECT_EQ(Text("String(app.isAccessibilitySupportEnabled())"), "true");
  EXPECT_EQ(Events(), "");
}

// A screen reader starting while a window is open raises the event once, with support on.
TEST_F(ApplicationModuleTest, AScreenReaderStartingUnderAnOpenWindowRaisesTheEventOnce) {
  auto runner = base::MakeRefCounted<base::ManualClockTaskRunner>();
  base::TaskRunnerHandle handle;
  handle.Install(runner);
  v8::Local<v8::Value> options_value = Run("({width: 200, height: 100})");
  ASSERT_FALSE(options_value.IsEmpty());
  ScriptDictionary options(isolate(), options_value.As<v8::Object>());
  auto window = std::make_unique<HostWindow>(nullptr, options, nullptr);
  ApplyWindowOptions(window.get(), options);
  ASSERT_TRUE(win::IsWindowVisible(window->handle()));
  EXPECT_EQ(Events(), "");
  win::StartScreenReader(true);
  win::StartScreenReader(true);
  EXPECT_EQ(Events(), "accessibility-support-changed(true)");
  EXPECT_EQ(Text("String(app.isAccessibilitySupportEnabled())"), "true");
  window.reset();
  runner->RunUntilIdle();
  handle.Remove();
  win::SetScreenReaderRunning(false);
}

TEST_F(ApplicationModuleTest, BeforeReadyOperationsWorkUntilTheReadyFlagThenThrow) {
  if (base::CommandLine::MutableProcessInstance() == nullptr) {
    ASSERT_TRUE(base::CommandLine::InitProcessInstance());
  }
  base::CommandLine* line = base::CommandLine::MutableProcessInstance();
  const base::CommandLine saved = *line;
  line->LoadFromArgumentList({u"kiln", u"--no-sandbox", u"app", u"--no-sandbox"});
  EXPECT_EQ(Text("app.disableHardwareAcceleration(); app.disableDomainBlockingFor3DAPIs(); "
                 "app.enableMixedSandbox(); JSON.stringify(app.getGPUFeatureStatus())"),
            "{\"canvas2d\":\"software\",\"compositing\":\"software\",\"domainBlockingFor3d\":"
            "\"off\",\"hardwareAcceleration\":\"disabled\",\"rasterization\":\"software\","
            "\"videoDecode\":\"software\",\"webgl\":\"unavailable\",\"webgl2\":\"unavailable\"}");
  // Every written form of the switch is gone and the mixed sandbox is asked for.
  EXPECT_FALSE(line->ContainsSwitch("no-sandbox"));
  EXPECT_TRUE(line->ContainsSwitch("enable-mixed-sandbox"));
  EXPECT_EQ(line->argv(),
            (std::vector<std::u16string>{u"kiln", u"--enable-mixed-sandbox", u"app"}));

  base::ValueDictionary info;
  application_->NotifyLaunched(&info);
  const struct {
    const char* call;
    const char* message;
  } after_ready[] = {
      {"app.disableHardwareAcceleration()",
       "app.disableHardwareAcceleration() must be called before the ready event."},
      {"app.disableDomainBlockingFor3DAPIs()",
       "app.disableDomainBlockingFor3DAPIs() must be called before the ready event."},
      {"app.enableMixedSandbox()",
       "app.enableMixedSandbox() must be called before the ready event."},
  };
  line->LoadFromArgumentList({u"kiln", u"app"});
  for (const auto& c : after_ready) {
    SCOPED_TRACE(c.call);
    EXPECT_TRUE(Run(c.call).IsEmpty());
    EXPECT_EQ(LastErrorMessage(), c.message);
    EXPECT_EQ(LastErrorKind(), "Error");
  }
  EXPECT_FALSE(line->ContainsSwitch("enable-mixed-sandbox"));
  *line = saved;
}

// The scripts' application object records itself in the live client and clears itself when it is
// deleted; without a client it is recorded nowhere.
TEST_F(ApplicationModuleTest, TheApplicationObjectIsTheClientsWhileItLives) {
  ApplicationScriptClient* object = client_->current_application_object();
  ASSERT_NE(object, nullptr);
  Run("app.setAppPath('/srv/notes')");
  EXPECT_EQ(object->AppPathText(), u"/srv/notes");
  EXPECT_EQ(CurrentApplicationPathText(), u"/srv/notes");

  client_.reset();
  EXPECT_EQ(CurrentApplicationPathText(), std::nullopt) << "no client, no object";
  v8::Local<v8::Object> exports = v8::Object::New(isolate());
  InstallApplicationModule(exports, v8::Undefined(isolate()), context());
  EXPECT_EQ(CurrentApplicationPathText(), std::nullopt) << "made without a client";

  client_ = std::make_unique<MainProcessClient>();
  InstallApplicationModule(v8::Object::New(isolate()), v8::Undefined(isolate()), context());
  ASSERT_NE(client_->current_application_object(), nullptr);
  DeleteScriptExposedObjectsOf(isolate());
  EXPECT_EQ(client_->current_application_object(), nullptr) << "cleared when it is deleted";
}

// Page children carry the path text the scripts set, while the application object lives.
TEST_F(ApplicationModuleTest, PageProcessesGetTheApplicationPathTheScriptsSet) {
  if (base::CommandLine::MutableProcessInstance() == nullptr) {
    ASSERT_TRUE(base::CommandLine::InitProcessInstance());
  }
  MainProcessClient& client = *client_;
  base::FilePath program;
  ASSERT_TRUE(base::GetPathForKey(kChildProgramPathKey, &program));
  auto child_line = [&](const char* type) {
    base::CommandLine line(program);
    line.AddSwitchAscii(runtime_base::kProcessTypeSwitch, type);
    client.AppendChildSwitches(&line, 5);
    return line;
  };
  ASSERT_EQ(CurrentApplicationPathText(), std::u16string());
  base::CommandLine unset = child_line(runtime_base::kPageProcessType);
  EXPECT_TRUE(unset.HasNamedSwitch(kAppPathSwitch)) << "the object lives: its empty text goes";
  EXPECT_EQ(unset.SwitchValue(kAppPathSwitch), u"");

  Run("app.setAppPath('/opt/notes app/\u00e9t\u00e9')");
  EXPECT_EQ(child_line(runtime_base::kPageProcessType).SwitchValue(kAppPathSwitch),
            u"/opt/notes app/\u00e9t\u00e9");
  EXPECT_FALSE(child_line(runtime_base::kAuxiliaryProcessType).HasNamedSwitch(kAppPathSwitch))
      << "only page processes get it";
}

}  // namespace
}  // namespace app
