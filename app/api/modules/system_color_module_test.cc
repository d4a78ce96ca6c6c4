#include "app/api/modules/system_color_module.h"

#include <string>

#include <gtest/gtest.h>

#include "app/api/binding/native_object_construction.h"
#include "app/api/binding/script_value_conversion.h"
#include "app/api/dialogs/system_color_object.h"
#include "app/host/application_object.h"
#include "app/test/script_engine_fixture.h"
#include "base/tasks/task_loop.h"
#include "runtime_base/ui/system_settings.h"
#include "runtime_base/ui/views/test/widget_test_support.h"
#include "win/desktop/message_queue.h"
#include "win/desktop/modules.h"
#include "win/desktop/system_colors.h"

namespace app {
namespace {

TEST(SystemColorTextTest, AccentColoursReadRedGreenBlueThenAlpha) {
  struct Case {
    uint32_t argb;
    const char* text;
  };
  const Case kCases[] = {
      {0xFF0078D7, "0078d7ff"},
      {0x0A112233, "1122330a"},  // the alpha byte keeps its leading zero
      {0x00000000, "00000000"},
      {0xFFFFFFFF, "ffffffff"},
  };
  for (const Case& test : kCases) {
    SCOPED_TRACE(test.text);
    EXPECT_EQ(FormatArgbHex(test.argb), test.text);
  }
  EXPECT_EQ(SystemColorIndexForName("menubar"), 30);
  EXPECT_EQ(SystemColorIndexForName("disabled-text"), 17);
  EXPECT_EQ(SystemColorIndexForName("Menubar"), -1);
  EXPECT_EQ(SystemColorIndexForName(""), -1);
}

// The module in `colors`; every event the object emits in `events` as [name, ...payload].
class SystemColorModuleTest : public ScriptEngineTest {
 protected:
  void SetUp() override {
    ScriptEngineTest::SetUp();
    win::ResetSystemColorsForTesting();
    application_.NotifyLaunched(nullptr);
    Load("colors");
  }
  void TearDown() override {
    Run("globalThis.colors = null; globalThis.again = null;");
    ScriptEngineTest::TearDown();
    win::ResetSystemColorsForTesting();
    win::SetModuleMissingForTesting(u"dwmapi.dll", false);
  }

  void Load(const std::string& name) {
    v8::Local<v8::Object> exports = v8::Object::New(isolate());
    InstallSystemColorModule(exports, v8::Undefined(isolate()), context());
    SetGlobal(name + "Module", exports);
    Run("globalThis.events = globalThis.events || [];"
        "globalThis." +
        name + " = " + name + "Module.systemColors;" + name +
        "Module.SystemColors.prototype._emitNativeEvent ="
        "  function (name, event, ...payload) { events.push([name, ...payload]); };");
  }
  SystemColorObject* Native(const std::string& name) {
    return UnwrapScriptObject<SystemColorObject>(isolate(), Run(name));
  }
  std::string RunText(const std::string& source) {
    v8::Local<v8::Value> value = Run(source);
    EXPECT_FALSE(value.IsEmpty()) << source << ": " << LastErrorMessage();
    return ScriptValueToUtf8StringOrEmpty(value);
  }
  std::string Events() { return RunText("JSON.stringify(events.splice(0))"); }

  base::TaskLoop loop_{base::TaskLoop::kTypeUi};
  ApplicationObject application_;
};

TEST_F(SystemColorModuleTest, MembersReadTheDesktopsColours) {
  EXPECT_EQ(RunText("colors.getColorizationColor()"), "0078d7c4");
  EXPECT_EQ(RunText("colors.getSystemColor('menubar')"), "#F0F0F0");
  EXPECT_EQ(RunText("colors.getSystemColor('highlight')"), "#0078D7");
  EXPECT_EQ(RunText("String(colors.isAlternateAppearance())"), "false");
  EXPECT_EQ(RunText("String(colors.getPlatformFlag())"), "true");
  EXPECT_EQ(RunText("String(colors.getSchemeFlag())"), "false");
  win::SetHighContrastOn(true);
  EXPECT_EQ(RunText("String(colors.getSchemeFlag())"), "true");
  // A name that differs in case only is not in the table: the error names it.
  EXPECT_TRUE(Run("colors.getSystemColor('MenuBar')").IsEmpty());
  EXPECT_EQ(LastErrorMessage(), std::string(kUnknownSystemColorPrefix) + "MenuBar");
  EXPECT_TRUE(Run("colors.getSystemColor(30)").IsEmpty()) << "not a string";
  EXPECT_TRUE(Run("colors.getSystemColor.call({}, 'menu')").IsEmpty()) << "not the object";
}

TEST_F(SystemColorModuleTest, WithoutTheComposerTheAccentColourIsEmpty) {
  win::SetModuleMissingForTesting(u"dwmapi.dll", true);
  Load("again");
  EXPECT_EQ(RunText("again.getColorizationColor()"), "");
  EXPECT_EQ(RunText("String(again.getPlatformFlag())"), "false");
}

TEST_F(SystemColorModuleTest, ColorizationMessagesRaiseOneEventPerNewColour) {
  SystemColorObject* object = Native("colors");
  ASSERT_NE(object, nullptr);
  ASSERT_NE(object->window(), nullptr);
  const auto colorize = [&](uint32_t argb) {
    win::SendMessageW(object->window(), win::kWmDwmColorizationColorChanged, argb, 1);
  };
  colorize(0xFF0078D7);
  colorize(0xFF0078D7);
  colorize(0x0A112233);
  EXPECT_EQ(Events(), R"([["colorizationchange","0078d7ff"],["colorizationchange","1122330a"]])");
  // The desktop's own change reaches the hidden window through the loop.
  win::SetDesktopAccentColor(0xFF102030);
  runtime_base::test::RunUntilIdle();
  EXPECT_EQ(Events(), R"([["colorizationchange","102030ff"]])");
}

TEST_F(SystemColorModuleTest, SettingNoticesRaiseTheSchemeEventOnlyOnAChange) {
  ASSERT_TRUE(Native("colors")->has_setting_registration());
  runtime_base::SystemSettingRegistration::NotifyAll();
  EXPECT_EQ(Events(), R"([["systemcolorchange"]])");
  win::SetHighContrastOn(true);
  win::NotifyDesktopSettingChange();
  runtime_base::test::RunUntilIdle();
  EXPECT_EQ(Events(), R"([["schemeflagchange",true],["systemcolorchange"]])");
  runtime_base::SystemSettingRegistration::NotifyAll();
  EXPECT_EQ(Events(), R"([["systemcolorchange"]])");
}

TEST_F(SystemColorModuleTest, BeforeTheLaunchOnlyTheHiddenWindowListens) {
  ApplicationObject starting;  // the current application, not launched
  Load("again");
  SystemColorObject* object = Native("again");
  ASSERT_NE(object, nullptr);
  EXPECT_NE(object->window(), nullptr);
  EXPECT_FALSE(object->has_setting_registration());
  starting.NotifyLaunched(nullptr);
  EXPECT_TRUE(object->has_setting_registration());
  Run("globalThis.again = null;");
  delete object;  // before the application it observes
}

// A second object after the first is gone has its own window; the first one's window is gone
// with it, so a message sent there later reaches nothing.
TEST_F(SystemColorModuleTest, AnObjectTakesItsHiddenWindowWithIt) {
  SystemColorObject* first = Native("colors");
  ASSERT_NE(first, nullptr);
  const win::HWND first_window = first->window();
  ASSERT_NE(first_window, nullptr);
  Run("globalThis.colors = null;");
  delete first;
  EXPECT_EQ(win::SendMessageW(first_window, win::kWmDwmColorizationColorChanged, 0xFF000001, 1), 0);
  Load("again");
  SystemColorObject* second = Native("again");
  ASSERT_NE(second, nullptr);
  ASSERT_NE(second->window(), nullptr);
  EXPECT_NE(second->window(), first_window);
  win::SendMessageW(second->window(), win::kWmDwmColorizationColorChanged, 0xFF000002, 1);
  EXPECT_EQ(Events(), R"([["colorizationchange","000002ff"]])");
}

}  // namespace
}  // namespace app
