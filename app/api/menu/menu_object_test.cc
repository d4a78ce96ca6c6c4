#include "app/api/menu/menu_object.h"

#include <string>

#include <gtest/gtest.h>

#include "app/api/binding/collection_for_testing.h"
#include "app/api/binding/native_object_construction.h"
#include "app/api/binding/script_value_conversion.h"
#include "app/test/script_engine_fixture.h"
#include "app/test/temp_file.h"
#include "base/tasks/task_loop.h"
#include "base/test/log_capture.h"
#include "runtime_base/ui/menu_runner.h"
#include "win/desktop/monitors.h"
#include "win/desktop/png_file.h"
#include "win/desktop/window.h"

namespace app {
namespace {

using runtime_base::MenuAnswer;
using runtime_base::MenuPopupRecord;

win::LRESULT PlainProcedure(win::HWND window, win::UINT message, win::WPARAM wparam,
                            win::LPARAM lparam) {
  return win::DefWindowProcW(window, message, wparam, lparam);
}

// A script window for popups: a plain desktop window with a registry id and a reported origin.
class TestWindow final : public ScriptExposedObject, public MenuPopupWindow {
 public:
  static const ScriptClassTag kScriptClass;
  TestWindow(int32_t id, win::HWND handle, win::POINT origin)
      : ScriptExposedObject(&kScriptClass), id_(id), handle_(handle), origin_(origin) {}

  int32_t GetMenuWindowId() override { return id_; }
  win::HWND GetMenuHostHandle() override { return handle_; }
  win::POINT GetMenuOrigin() override { return origin_; }

 private:
  int32_t id_;
  win::HWND handle_;
  win::POINT origin_;
};
const ScriptClassTag TestWindow::kScriptClass = {"TestWindow", nullptr};

MenuPopupWindow* ResolveTestWindow(v8::Isolate* isolate, v8::Local<v8::Value> value) {
  return UnwrapScriptObject<TestWindow>(isolate, value);
}

std::vector<MenuPopupRecord> Records() { return runtime_base::GetMenuPopupRecords(); }

void RunUntilIdle() {
  base::LoopRun run;
  run.StopWhenIdle();
  run.Run();
}

class MenuObjectTest : public ScriptEngineTest {
 protected:
  void SetUp() override {
    ScriptEngineTest::SetUp();
    runtime_base::ResetMenuPopups();
    SetMenuPopupWindowResolver(&ResolveTestWindow);
    v8::Local<v8::Object> exports = v8::Object::New(isolate());
    MenuObject::InstallMenuModule(exports, v8::Undefined(isolate()), context());
    SetGlobal("exports", exports);
    Run("globalThis.Menu = exports.Menu; globalThis.log = [];"
        // `shown(more)`: a menu whose items are all enabled and visible, with `more` answers.
        "globalThis.shown = (more) => delegated({"
        "  isCommandIdEnabled: () => true, isCommandIdVisible: () => true, ...more });"
        "globalThis.delegated = (delegate) => {"
        "  class DelegatedMenu extends Menu { _init() { this.delegate = delegate; } }"
        "  return new DelegatedMenu();"
        "};");
    win::WNDCLASSEXW window_class = {};
    window_class.cbSize = sizeof(window_class);
    window_class.lpfnWndProc = &PlainProcedure;
    window_class.lpszClassName = u"KilnMenuObjectTestClass";
    atom_ = win::RegisterClassExW(&window_class);
    ASSERT_NE(atom_, 0);
  }
  void TearDown() override {
    for (win::HWND window : windows_) win::DestroyWindow(window);
    win::UnregisterClassW(win::MakeIntAtom(atom_), nullptr);
    SetMenuPopupWindowResolver(nullptr);
    runtime_base::ResetMenuPopups();
    ScriptEngineTest::TearDown();
  }

  // A script window `name` of registry id `id` whose origin is (x, y); `native` false gives one
  // whose native window is gone.
  void MakeWindow(const char* name, int32_t id, int x, int y, bool native = true) {
    win::HWND handle = nullptr;
    if (native) {
      handle = win::CreateWindowExW(0, win::MakeIntAtom(atom_), u"Menu host", 0, x, y, 200, 100,
                                    nullptr, nullptr, nullptr, nullptr);
      ASSERT_NE(handle, nullptr);
      windows_.push_back(handle);
    }
    v8::Local<v8::ObjectTemplate> shape = v8::ObjectTemplate::New(isolate());
    shape->SetInternalFieldCount(1);
    v8::Local<v8::Object> wrapper = shape->NewInstance(context()).ToLocalChecked();
    (new TestWindow(id, handle, win::POINT{x, y}))->AttachWrapper(isolate(), wrapper);
    SetGlobal(name, wrapper);
  }

  MenuObject* Menu(const char* expression) {
    return UnwrapScriptObject<MenuObject>(isolate(), Run(expression));
  }

  std::string Text(const char* expression) {
    return ScriptValueToUtf8StringOrEmpty(Run(expression));
  }

  win::ATOM atom_ = 0;
  std::vector<win::HWND> windows_;
};

TEST_F(MenuObjectTest, MenusAreMadeWithNewAndGetConsecutiveIds) {
  v8::HandleScope scope(isolate());
  EXPECT_TRUE(Run("Menu()").IsEmpty());
  EXPECT_EQ(LastErrorKind(), "Error");
  EXPECT_EQ(LastErrorMessage(), kConstructWithoutNewMessage);

  Run("globalThis.first = new Menu(1, 2); globalThis.second = new Menu();");
  MenuObject* first = Menu("first");
  MenuObject* second = Menu("second");
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  EXPECT_GT(first->id(), 0);
  EXPECT_EQ(second->id(), first->id() + 1);
  const int32_t id = second->id();
  EXPECT_EQ(FindRegisteredObject<MenuObject>(isolate(), id), second);
  Run("second.destroy()");
  EXPECT_EQ(FindRegisteredObject<MenuObject>(isolate(), id), nullptr);
}

TEST_F(MenuObjectTest, TheDelegateFillsOnlyTheSlotsThatHoldFunctions) {
  v8::HandleScope scope(isolate());
  Run("globalThis.menu = delegated({"
      "  isCommandIdChecked: 1,"
      "  isCommandIdEnabled: (id) => { log.push(['enabled', id, this === undefined]); return true; "
      "},"
      "  getAcceleratorForCommandId: (id, flag) => { log.push(['accelerator', id, flag]);"
      "                                            return globalThis.answer; },"
      "});"
      "menu.insertCheckItem(0, 7, 'Seven');");
  MenuObject* menu = Menu("menu");
  ASSERT_NE(menu, nullptr);
  EXPECT_FALSE(menu->model()->IsItemCheckedAt(0)) << "a number fills no checked slot";
  EXPECT_TRUE(menu->model()->IsEnabledAt(0));
  EXPECT_FALSE(menu->model()->IsVisibleAt(0)) << "an empty slot answers false";

  struct Case {
    const char* answer;
    bool found;
    uint16_t key;
    int32_t modifiers;
    bool logged;
  };
  const Case cases[] = {
      {"'Ctrl+!'", true, 49, 2 | 4, false},
      {"'AccelMods+Shift+F5'", true, 116, 4 | 2, false},
      {"42", false, 0, 0, false},
      {"undefined", false, 0, 0, false},
      {"({toString: () => 'Ctrl+A'})", false, 0, 0, false},
      {"'Ctrl+Banana'", false, 0, 0, true},
      {"'Ctrl'", false, 0, 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer);
    Run(std::string("globalThis.answer = ") + c.answer);
    base::test::LogCapture capture;
    runtime_base::KeyboardAccelerator accelerator;
    EXPECT_EQ(menu->GetCommandAccelerator(7, &accelerator), c.found);
    if (c.found) {
      EXPECT_EQ(accelerator.key_code, c.key);
      EXPECT_EQ(accelerator.modifiers, c.modifiers);
    }
    EXPECT_EQ(!capture.messages().empty(), c.logged);
  }
  runtime_base::KeyboardAccelerator accelerator;
  menu->GetCommandAcceleratorWithFlag(7, true, &accelerator);
  EXPECT_EQ(Text("JSON.stringify(log.slice(-2))"),
            "[[\"accelerator\",7,false],[\"accelerator\",7,true]]");

  // A throwing function answers no accelerator; nothing escapes.
  Run("globalThis.broken = delegated({ getAcceleratorForCommandId: () => { throw new Error('x'); },"
      "                                isCommandIdEnabled: () => { throw new Error('y'); } });");
  MenuObject* broken = Menu("broken");
  ASSERT_NE(broken, nullptr);
  EXPECT_FALSE(broken->GetCommandAccelerator(1, &accelerator));
  EXPECT_FALSE(broken->IsCommandEnabled(1));
}

// The delegate is read right after _init: one set there is used silently; one set later is not
// used, and each such set warns, through process.emitWarning where there is one, else the log.
TEST_F(MenuObjectTest, ADelegateSetAfterItWasReadIsNotUsedAndWarns) {
  v8::HandleScope scope(isolate());
  base::test::LogCapture capture;
  Run("globalThis.menu = delegated({ isCommandIdEnabled: () => false });"
      "menu.insertItem(0, 1, 'One');");
  EXPECT_TRUE(capture.messages().empty()) << "a delegate set in _init warns of nothing";
  MenuObject* menu = Menu("menu");
  ASSERT_NE(menu, nullptr);
  EXPECT_TRUE(menu->delegate_read());

  Run("menu.delegate = { isCommandIdEnabled: () => true };");
  EXPECT_FALSE(menu->model()->IsEnabledAt(0));
  EXPECT_TRUE(capture.Contains(base::kLogWarning, MenuObject::kLateDelegateWarning));
  EXPECT_EQ(Text("typeof menu.delegate.isCommandIdEnabled"), "function");

  capture.Clear();
  Run("globalThis.process = { emitWarning: (text) => log.push(text) };"
      "globalThis.plain = new Menu(); plain.delegate = {}; plain.delegate = null;"
      // Not a menu: the accessor keeps the value and says nothing.
      "const other = {}; Object.setPrototypeOf(other, Menu.prototype); other.delegate = 1;");
  EXPECT_TRUE(capture.messages().empty());
  EXPECT_EQ(Text("JSON.stringify([log.length, log[0] === log[1], plain.delegate, other.delegate])"),
            "[2,true,null,1]");
  EXPECT_EQ(Text("log[0]"), MenuObject::kLateDelegateWarning);
}

TEST_F(MenuObjectTest, ExecuteGetsTheModifiersOfTheEventFlags) {
  v8::HandleScope scope(isolate());
  MakeWindow("win", 3, 100, 50);
  Run("globalThis.menu = shown({"
      "  executeCommand(modifiers, id) {"
      "    log.push([id, modifiers.shiftKey, modifiers.ctrlKey, modifiers.altKey, "
      "modifiers.metaKey]);"
      "  },"
      "  menuWillShow() { log.push('will-show'); },"
      "});"
      "menu.insertItem(0, 5, 'Five');");
  runtime_base::AddMenuAnswer({.command_id = 5, .event_flags = 2 | 16});
  runtime_base::AddMenuAnswer({.command_id = 5, .event_flags = 4 | 8});
  Run("menu.popupAt(win, 0, 0, 0, false); menu.popupAt(win, 0, 0, 0, false);");
  EXPECT_EQ(Text("JSON.stringify(log)"),
            "[\"will-show\",[5,true,false,false,true],\"will-show\",[5,false,true,true,false]]");
}

TEST_F(MenuObjectTest, PopupsOpenAtTheWindowPointOrAtTheCursor) {
  v8::HandleScope scope(isolate());
  MakeWindow("win", 3, 100, 50);
  win::SetCursorPos(640, 360);
  Run("globalThis.menu = new Menu(); menu.insertItem(0, 1, 'One');");
  MenuObject* menu = Menu("menu");
  struct Case {
    const char* call;
    int x, y;
    int32_t flags;
  };
  const Case cases[] = {
      {"menu.popupAt(win, 10, 20, 0, false)", 110, 70, 9},
      {"menu.popupAt(win, -1, 20, 0, false)", 640, 360, 9},
      {"menu.popupAt(win, 10, -1, 3, false)", 640, 360, 9},
      {"menu.popupAt(win, 0, 0, 0, true)", 100, 50, 73},
  };
  for (size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(c.call);
    ASSERT_FALSE(Run(c.call).IsEmpty()) << LastErrorMessage();
    std::vector<MenuPopupRecord> records = Records();
    ASSERT_EQ(records.size(), i + 1);
    EXPECT_EQ(records[i].window, reinterpret_cast<uintptr_t>(windows_[0]));
    EXPECT_EQ(records[i].point.x, c.x);
    EXPECT_EQ(records[i].point.y, c.y);
    EXPECT_EQ(records[i].run_flags, c.flags);
  }
  // With no task loop on this thread the asynchronous run was answered at once, and every run's
  // closed callback removed its runner.
  EXPECT_EQ(menu->runner_count(), 0u);
  EXPECT_EQ(MenuObject::ModalLoopDepth(), 0);

  // Refused windows: a menu, a plain object; a window without its native window opens nothing.
  for (const char* call :
       {"menu.popupAt(new Menu(), 0, 0, 0, false)", "menu.popupAt({}, 0, 0, 0, false)",
        "menu.popupAt(win, 0, 0, 0, 'yes')", "menu.popupAt(win, 0, 0)"}) {
    SCOPED_TRACE(call);
    EXPECT_TRUE(Run(call).IsEmpty());
    EXPECT_EQ(LastErrorKind(), "TypeError");
  }
  MakeWindow("gone", 4, 0, 0, /*native=*/false);
  Run("menu.popupAt(gone, 0, 0, 0, false)");
  EXPECT_EQ(Records().size(), std::size(cases));
  EXPECT_EQ(MenuObject::ModalLoopDepth(), 0);
}

TEST_F(MenuObjectTest, OneRunnerPerWindowReplacedByALaterPopup) {
  v8::HandleScope scope(isolate());
  base::TaskLoop loop(base::TaskLoop::kTypeDefault);
  MakeWindow("a", 1, 0, 0);
  MakeWindow("b", 2, 300, 0);
  Run("globalThis.menu = shown({"
      "  executeCommand(modifiers, id) { log.push(id); },"
      "});"
      "menu.insertItem(0, 1, 'One'); menu.insertItem(1, 2, 'Two');");
  MenuObject* menu = Menu("menu");
  runtime_base::AddMenuAnswer({.command_id = 1});
  runtime_base::AddMenuAnswer({.command_id = 2});
  Run("menu.popupAt(a, 0, 0, 0, true); menu.popupAt(b, 0, 0, 0, true);");
  EXPECT_EQ(menu->runner_count(), 2u) << "two windows, two popups";
  runtime_base::MenuRunner* first = menu->GetRunnerForWindow(1);
  Run("menu.popupAt(a, 5, 5, 0, true)");
  EXPECT_EQ(menu->runner_count(), 2u);
  EXPECT_NE(menu->GetRunnerForWindow(1), first) << "the second popup on a replaced the first";
  Run("menu.closePopupAt(77)");  // no popup there: nothing happens
  EXPECT_EQ(menu->runner_count(), 2u);

  RunUntilIdle();
  // b's run took the first answer, the replacing run on a the second; the replaced one took none.
  EXPECT_EQ(Text("JSON.stringify(log)"), "[1,2]");
  EXPECT_EQ(menu->runner_count(), 0u);
  EXPECT_EQ(Records().size(), 3u);
  EXPECT_FALSE(Records()[0].answered);

  // A script closing a popup destroys its runner; its answer never plays.
  runtime_base::AddMenuAnswer({.command_id = 1});
  Run("menu.popupAt(b, 0, 0, 0, true); menu.closePopupAt(2);");
  EXPECT_EQ(menu->runner_count(), 0u);
  // A menu destroyed while its popup is open: the late answer and close do nothing.
  Run("menu.popupAt(b, 0, 0, 0, true); menu.destroy();");
  RunUntilIdle();
  EXPECT_EQ(Text("JSON.stringify(log)"), "[1,2]");
  EXPECT_EQ(runtime_base::GetUnusedMenuAnswers().size(), 1u);
}

TEST_F(MenuObjectTest, TheModalDepthCountsTheRunInProgress) {
  v8::HandleScope scope(isolate());
  MakeWindow("win", 3, 0, 0);
  Run("globalThis.menu = delegated({ menuWillShow() { log.push(globalThis.depth()); } });"
      "menu.insertItem(0, 1, 'One');");
  SetGlobal("depth",
            v8::Function::New(context(), [](const v8::FunctionCallbackInfo<v8::Value>& info) {
              info.GetReturnValue().Set(MenuObject::ModalLoopDepth());
            }).ToLocalChecked());
  Run("menu.popupAt(win, 0, 0, 0, false)");
  EXPECT_EQ(Text("JSON.stringify(log)"), "[1]");
  EXPECT_EQ(MenuObject::ModalLoopDepth(), 0);
}

TEST_F(MenuObjectTest, ADelegateMayDestroyTheMenuOrCloseThePopupMidRun) {
  v8::HandleScope scope(isolate());
  MakeWindow("win", 3, 0, 0);
  // `act(step)` runs the case's action at that step of the run; the menu (1 One, 2 More -> [3
  // Inner]) is made fresh for each case.
  Run("globalThis.build = (action, at) => {"
      "  const act = (step) => { if (step === at) action(); };"
      "  globalThis.sub = delegated({"
      "    isCommandIdEnabled: () => true,"
      "    isCommandIdVisible: () => { act('sub-visible'); return true; },"
      "    executeCommand: () => act('sub-execute') });"
      "  sub.insertItem(0, 3, 'Inner');"
      "  globalThis.menu = delegated({"
      "    menuWillShow: () => act('will-show'),"
      "    isCommandIdEnabled: () => { act('enabled'); return true; },"
      "    isCommandIdVisible: () => true,"
      "    getAcceleratorForCommandId: () => { act('accelerator'); return 'Ctrl+A'; },"
      "    executeCommand: () => act('execute') });"
      "  menu.insertItem(0, 1, 'One');"
      "  menu.insertSubMenu(1, 2, 'More', sub);"
      "};");
  struct Case {
    const char* action;
    const char* step;
    int32_t chosen;
  };
  const Case cases[] = {
      {"() => menu.destroy()", "will-show", 1},
      {"() => menu.closePopupAt(3)", "will-show", 1},
      {"() => menu.destroy()", "enabled", 1},
      {"() => menu.destroy()", "accelerator", 3},
      {"() => menu.destroy()", "execute", 1},
      {"() => menu.clear()", "enabled", 1},
      {"() => sub.destroy()", "sub-visible", 3},
      {"() => { menu.destroy(); sub.destroy(); }", "sub-execute", 3},
      {"() => menu.popupAt(win, 0, 0, 0, false)", "execute", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.action) + " at " + c.step);
    runtime_base::ResetMenuPopups();
    Run(std::string("build(") + c.action + ", '" + c.step + "')");
    runtime_base::AddMenuAnswer({.command_id = c.chosen});
    ASSERT_FALSE(Run("menu.popupAt(win, 0, 0, 0, false)").IsEmpty()) << LastErrorMessage();
    EXPECT_EQ(MenuObject::ModalLoopDepth(), 0);
    Run("menu.destroy(); sub.destroy();");
  }
}

TEST_F(MenuObjectTest, ACollectedThenUsedSubmenuStillWorks) {
  v8::HandleScope scope(isolate());
  MakeWindow("win", 3, 0, 0);
  Run("globalThis.menu = shown({});"
      "(() => {"
      "  const sub = shown({ executeCommand(modifiers, id) { log.push(['sub', id]); } });"
      "  sub.insertItem(0, 21, 'Inner');"
      "  menu.insertSubMenu(0, 20, 'More', sub);"
      "})();");
  MenuObject* menu = Menu("menu");
  CollectAllGarbageForTesting(isolate());
  CollectAllGarbageForTesting(isolate());
  ASSERT_NE(menu->model()->GetSubmenuModelAt(0), nullptr) << "the submenu is held while attached";
  runtime_base::AddMenuAnswer({.command_id = 21, .event_flags = 2});
  Run("menu.popupAt(win, 0, 0, 0, false)");
  EXPECT_EQ(Text("JSON.stringify(log)"), "[[\"sub\",21]]");
  ASSERT_EQ(Records().size(), 1u);
  ASSERT_EQ(Records()[0].items.size(), 1u);
  ASSERT_EQ(Records()[0].items[0].submenu.size(), 1u);
  EXPECT_EQ(Records()[0].items[0].submenu[0].label, u"Inner");

  // Clearing lets the submenu go; its item's model is then gone for good.
  Run("menu.clear(); menu.insertItem(0, 1, 'One');");
  CollectAllGarbageForTesting(isolate());
  EXPECT_EQ(menu->model()->GetItemCount(), 1);
}

TEST_F(MenuObjectTest, SubmenusIconsAndRolesChangeOnlyWhatTheyName) {
  v8::HandleScope scope(isolate());
  MakeWindow("win", 3, 0, 0);
  Run("globalThis.menu = new Menu(); globalThis.sub = new Menu();"
      "menu.insertItem(0, 1, 'One'); sub.insertItem(0, 2, 'Two');");
  MenuObject* menu = Menu("menu");
  MenuObject* sub = Menu("sub");
  // A window object as submenu is refused and changes neither menu.
  EXPECT_TRUE(Run("menu.insertSubMenu(1, 9, 'Win', win)").IsEmpty());
  EXPECT_EQ(LastErrorKind(), "TypeError");
  EXPECT_EQ(menu->model()->GetItemCount(), 1);
  EXPECT_EQ(sub->model()->GetItemCount(), 1);
  EXPECT_EQ(sub->parent(), nullptr);
  Run("menu.insertSubMenu(1, 9, 'Sub', sub)");
  EXPECT_EQ(sub->parent(), menu);
  EXPECT_EQ(menu->model()->GetSubmenuModelAt(1), sub->model());

  // Roles: the later one for a command wins.
  Run("menu.setRole(0, 'copy'); menu.setRole(0, 'paste');");
  EXPECT_EQ(menu->model()->GetRoleForCommandId(1), u"paste");

  // Icons: an image file sets its size, null empties it again.
  ScopedTempFile file("kiln-menu-icon", "");
  win::SurfaceImage image;
  image.width = 16;
  image.height = 16;
  image.pixels.assign(16 * 16, 0xFF00FF00);
  std::string error;
  ASSERT_TRUE(win::WritePngFile(file.path(), image, &error)) << error;
  SetGlobal("iconPath", v8::String::NewFromUtf8(isolate(), file.path().c_str()).ToLocalChecked());
  ASSERT_FALSE(Run("menu.setIcon(0, iconPath)").IsEmpty()) << LastErrorMessage();
  EXPECT_EQ(menu->model()->GetIconAt(0).GetSize(), (runtime_base::ImageSize{16, 16}));
  Run("menu.setIcon(0, null)");
  EXPECT_TRUE(menu->model()->GetIconAt(0).IsEmpty());
  EXPECT_TRUE(Run("menu.setIcon(0, undefined)").IsEmpty());
  EXPECT_EQ(LastErrorKind(), "TypeError");
}

}  // namespace
}  // namespace app
