#include "app/api/modules/notification_area_icon_module.h"

#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/api/binding/collection_for_testing.h"
#include "app/api/binding/native_object_construction.h"
#include "app/api/binding/script_value_conversion.h"
#include "app/api/image/image_module.h"
#include "app/api/menu/menu_object.h"
#include "app/host/application_object.h"
#include "app/services/notifications/notification_area_icon_host.h"
#include "app/test/script_engine_fixture.h"
#include "base/tasks/task_loop.h"
#include "runtime_base/ui/menu_runner.h"
#include "win/desktop/input.h"
#include "win/desktop/message_queue.h"
#include "win/desktop/notification_area_state.h"

namespace app {
namespace {

void RunUntilIdle() {
  base::LoopRun run;
  run.StopWhenIdle();
  run.Run();
}

// Runs the messages posted to this thread so far (key messages sent to a focus window).
void DispatchPosted() {
  win::MSG message;
  while (win::PeekMessageW(&message, nullptr, 0, 0, win::kPmRemove)) {
    win::DispatchMessageW(&message);
  }
}

// The native icon of the wrapper in the global `name`.
NotificationAreaIcon* NativeIcon(v8::Isolate* isolate, v8::Local<v8::Value> wrapper) {
  StatusAreaIconObject* object = UnwrapScriptObject<StatusAreaIconObject>(isolate, wrapper);
  return object != nullptr ? object->icon() : nullptr;
}

// A 16x16 image object in `image`, the module in `StatusAreaIcon` and `Menu`, every event the
// icons emit in `events` as [name, modifiers, ...payload].
class StatusAreaIconTest : public ScriptEngineTest {
 protected:
  void SetUp() override {
    ScriptEngineTest::SetUp();
    win::ResetNotificationAreaForTesting();
    runtime_base::ResetMenuPopups();
    v8::Local<v8::Object> exports = v8::Object::New(isolate());
    StatusAreaIconObject::InstallModule(exports, v8::Undefined(isolate()), context());
    SetGlobal("icons", exports);
    v8::Local<v8::Object> menus = v8::Object::New(isolate());
    MenuObject::InstallMenuModule(menus, v8::Undefined(isolate()), context());
    SetGlobal("menus", menus);
    v8::Local<v8::Object> images = v8::Object::New(isolate());
    InstallImageCreationFunctions(images, v8::Undefined(isolate()), context());
    SetGlobal("images", images);
    Run("globalThis.StatusAreaIcon = icons.StatusAreaIcon; globalThis.events = [];"
        "globalThis.image = images.createFromBuffer(new Uint8Array(16 * 16 * 4).fill(255),"
        "                                           {width: 16, height: 16});"
        "StatusAreaIcon.prototype._emitNativeEvent = function (name, event, ...payload) {"
        "  events.push([name, {shift: event.shiftKey, ctrl: event.ctrlKey, alt: event.altKey,"
        "                      meta: event.metaKey, sender: event.sender === this}, ...payload]);"
        "};");
    application_.NotifyLaunched(nullptr);
  }
  void TearDown() override {
    Run("globalThis.tray = null;");
    CollectAllGarbageForTesting(isolate());
    RunUntilIdle();
    ScriptEngineTest::TearDown();
    // The engine's teardown deleted what was still alive; their icons go now.
    RunUntilIdle();
    EXPECT_TRUE(NotificationAreaIconHost::Get().icons().empty());
    win::ResetNotificationAreaForTesting();
    runtime_base::ResetMenuPopups();
  }

  std::string RunText(const std::string& source) {
    v8::Local<v8::Value> value = Run(source);
    EXPECT_FALSE(value.IsEmpty()) << source << ": " << LastErrorMessage();
    return ScriptValueToUtf8StringOrEmpty(value);
  }
  // The message of what `source` threw, or "" when it did not throw.
  std::string Thrown(const std::string& source) {
    EXPECT_TRUE(Run(source).IsEmpty()) << source << " did not throw";
    return LastErrorMessage();
  }
  NotificationAreaIcon* Tray() { return NativeIcon(isolate(), Run("tray")); }

  // The deferred deletions of native icons run on this loop.
  base::TaskLoop loop_{base::TaskLoop::kTypeDefault};
  ApplicationObject application_;
};

TEST_F(StatusAreaIconTest, TheConstructorNeedsNewAnImageAndTheReadyApplication) {
  EXPECT_EQ(Thrown("StatusAreaIcon(image)"), kConstructWithoutNewMessage);
  EXPECT_NE(Thrown("new StatusAreaIcon()"), "");
  EXPECT_NE(Thrown("new StatusAreaIcon(42)"), "");
  EXPECT_NE(Thrown("new StatusAreaIcon('/no/such/image.png')"), "");
  EXPECT_TRUE(win::GetNotificationAreaIcons().empty());
  {
    ApplicationObject starting;  // the current application, not yet ready
    EXPECT_EQ(Thrown("new StatusAreaIcon(image)"), StatusAreaIconObject::kNotReadyMessage);
    EXPECT_EQ(LastErrorKind(), "Error");
  }
  EXPECT_TRUE(win::GetNotificationAreaIcons().empty());

  Run("globalThis.tray = new StatusAreaIcon(image);");
  ASSERT_NE(Tray(), nullptr);
  const std::vector<win::NotificationAreaIconRecord> icons = win::GetNotificationAreaIcons();
  ASSERT_EQ(icons.size(), 1u);
  ASSERT_TRUE(icons[0].icon.has_value()) << "the constructor's image is shown at once";
  EXPECT_EQ(icons[0].icon->width, 16);
  EXPECT_EQ(RunText("JSON.stringify(tray.getBounds())"),
            "{\"x\":1896,\"y\":1052,\"width\":16,\"height\":16}");
}

TEST_F(StatusAreaIconTest, MembersConvertTheirArguments) {
  Run("globalThis.tray = new StatusAreaIcon(image);");
  NotificationAreaIcon* icon = Tray();
  ASSERT_NE(icon, nullptr);
  struct Mode {
    const char* argument;
    int32_t mode;
  };
  const Mode modes[] = {
      {"true", 2}, {"false", 1}, {"'passive'", 0}, {"'active'", 1}, {"'attention'", 2}};
  for (const Mode& mode : modes) {
    SCOPED_TRACE(mode.argument);
    RunText(std::string("tray.setIndicatorMode(") + mode.argument + "), 'ok'");
    EXPECT_EQ(icon->indicator_mode(), mode.mode);
  }
  EXPECT_NE(Thrown("tray.setIndicatorMode('Active')"), "");
  EXPECT_NE(Thrown("tray.setIndicatorMode(1)"), "");
  EXPECT_EQ(icon->indicator_mode(), 2) << "a failed conversion changes nothing";

  RunText("tray.setHoverText('Backups'); tray.setTitleText('Backup service'); 'ok'");
  EXPECT_EQ(win::GetNotificationAreaIcons()[0].tip, u"Backups");
  EXPECT_EQ(icon->title_text(), u"Backup service");
  EXPECT_NE(Thrown("tray.setHoverText(7)"), "");

  EXPECT_NE(Thrown("tray.showBalloon()"), "");
  EXPECT_EQ(Thrown("tray.showBalloon({content: 'no title'})"),
            StatusAreaIconObject::kBalloonTextsMessage);
  EXPECT_EQ(Thrown("tray.showBalloon({title: 'no content'})"),
            StatusAreaIconObject::kBalloonTextsMessage);
  EXPECT_FALSE(win::GetNotificationAreaIcons()[0].balloon.has_value()) << "nothing was shown";
  RunText("tray.showBalloon({title: 'Done', content: 'All files copied'}); 'ok'");
  std::optional<win::NotificationBalloonRecord> balloon =
      win::GetNotificationAreaIcons()[0].balloon;
  ASSERT_TRUE(balloon.has_value());
  EXPECT_EQ(balloon->title, u"Done");
  EXPECT_FALSE(balloon->icon.has_value());
  RunText("tray.showBalloon({title: 'Done', content: 'again', icon: image}); 'ok'");
  EXPECT_TRUE(win::GetNotificationAreaIcons()[0].balloon->icon.has_value());

  EXPECT_NE(Thrown("tray.setMenu({})"), "");
  EXPECT_NE(Thrown("tray.setIcon('/no/such/image.png')"), "");
  EXPECT_NE(Thrown("StatusAreaIcon.prototype.setHoverText.call({}, 'x')"), "");
}

// Clicks reach the script with the modifier keys, the icon's bounds and the cursor; a right click
// opens the menu set with setMenu instead, until setMenu(null).
TEST_F(StatusAreaIconTest, ClicksBecomeEvents) {
  Run("globalThis.tray = new StatusAreaIcon(image);");
  NotificationAreaIcon* icon = Tray();
  ASSERT_NE(icon, nullptr);
  ASSERT_TRUE(win::SetCursorPos(40, 50));
  const win::HWND window = NotificationAreaIconHost::Get().window();
  win::InjectInput({.kind = win::InjectedInput::kKey, .key = win::kVkShift});
  DispatchPosted();
  win::SendMessageW(window, NotificationAreaIcon::kCallbackMessage, icon->id(), 513);
  win::InjectInput({.kind = win::InjectedInput::kKey, .key = win::kVkShift, .down = false});
  DispatchPosted();
  win::SendMessageW(window, NotificationAreaIcon::kCallbackMessage, icon->id(), 515);
  win::SendMessageW(window, NotificationAreaIcon::kCallbackMessage, icon->id(), 123);
  const std::string bounds = "{\"x\":1896,\"y\":1052,\"width\":16,\"height\":16}";
  const std::string plain =
      "{\"shift\":false,\"ctrl\":false,\"alt\":false,\"meta\":false,"
      "\"sender\":true}";
  EXPECT_EQ(RunText("JSON.stringify(events)"),
            "[[\"click\",{\"shift\":true,\"ctrl\":false,\"alt\":false,\"meta\":false,"
            "\"sender\":true}," +
                bounds + ",{\"x\":40,\"y\":50}],[\"dblclick\"," + plain + "," + bounds +
                "],[\"contextmenu\"," + plain + "," + bounds + "]]");

  Run("events.length = 0;"
      "globalThis.menu = new menus.Menu(); menu.insertItem(0, 1, 'Quit');"
      "tray.setMenu(menu);");
  runtime_base::AddMenuAnswer({.dismiss = true});
  win::SendMessageW(window, NotificationAreaIcon::kCallbackMessage, icon->id(), 516);
  EXPECT_EQ(runtime_base::GetMenuPopupRecords().size(), 1u);
  Run("tray.showMenu({x: 5, y: 6});");
  ASSERT_EQ(runtime_base::GetMenuPopupRecords().size(), 2u);
  EXPECT_EQ(runtime_base::GetMenuPopupRecords()[1].point.x, 5);
  Run("tray.setMenu(null);");
  win::SendMessageW(window, NotificationAreaIcon::kCallbackMessage, icon->id(), 516);
  EXPECT_EQ(runtime_base::GetMenuPopupRecords().size(), 2u);
  EXPECT_EQ(RunText("events.map((e) => e[0]).join()"), "contextmenu");

  Run("events.length = 0;");
  for (win::LPARAM message : {1026, 1029, 1028}) {
    win::SendMessageW(window, NotificationAreaIcon::kCallbackMessage, icon->id(), message);
  }
  EXPECT_EQ(RunText("events.map((e) => e[0]).join()"),
            "balloonshow,balloonuserclick,balloontimeout");
}

// After a collection the object goes at once, its native icon in a later task; a notice the icon
// raises in between reaches no freed object, and a right click meanwhile opens no menu, whose
// model may be collected with the object.
TEST_F(StatusAreaIconTest, ACollectedIconLeavesTheAreaInALaterTask) {
  Run("(() => {"
      "  const menu = new menus.Menu(); menu.insertItem(0, 1, 'Quit');"
      "  new StatusAreaIcon(image).setMenu(menu);"
      "})();");
  ASSERT_EQ(win::GetNotificationAreaIcons().size(), 1u);
  const uint32_t id = win::GetNotificationAreaIcons()[0].id;
  CollectAllGarbageForTesting(isolate());
  EXPECT_EQ(StatusAreaIconObject::Registry().size(), 0u);
  ASSERT_EQ(win::GetNotificationAreaIcons().size(), 1u) << "not synchronously";
  NotificationAreaIcon* left = nullptr;
  for (NotificationAreaIcon* icon : NotificationAreaIconHost::Get().icons()) {
    if (icon->id() == id) left = icon;
  }
  ASSERT_NE(left, nullptr);
  EXPECT_TRUE(left->observers().IsEmpty());
  EXPECT_EQ(left->menu_model(), nullptr);
  win::SendMessageW(NotificationAreaIconHost::Get().window(),
                    NotificationAreaIcon::kCallbackMessage, id, 516);
  EXPECT_TRUE(runtime_base::GetMenuPopupRecords().empty());
  left->NotifyBalloonShown();
  left->NotifyClicked({}, {}, 0);
  RunUntilIdle();
  EXPECT_TRUE(win::GetNotificationAreaIcons().empty());
  EXPECT_EQ(RunText("String(events.length)"), "0");
}

}  // namespace
}  // namespace app
