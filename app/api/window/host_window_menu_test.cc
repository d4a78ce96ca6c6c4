// The host window's menu on the headless desktop, with a real task loop: the bar's height taken
// from the content, the accelerators of a frameless window, opening menus from their keys and from
// a click on a label, the bar's keyboard mode, the content limits the first menu grows, the
// auto-hiding bar that Alt alone toggles, and the suggestion popup that moves with the bar.

#include <gtest/gtest.h>

#include <stdint.h>

#include <memory>
#include <string>
#include <vector>

#include "app/api/window/host_window.h"
#include "app/api/window/test/host_window_fixture.h"
#include "app/host/test/test_windows.h"
#include "runtime_base/ui/keyboard_accelerator.h"
#include "runtime_base/ui/menu_items_model.h"
#include "runtime_base/ui/menu_runner.h"
#include "runtime_base/ui/test/recording_menu_delegate.h"
#include "win/desktop/input.h"
#include "win/desktop/message_queue.h"

namespace app {
namespace {

// ---- The menu, its bar and its accelerators.

// A menu "&File" (a submenu with Ctrl+O "Open") and "&Edit".
class MenuFixture {
 public:
  MenuFixture() {
    runtime_base::KeyboardAccelerator control_o;
    EXPECT_TRUE(runtime_base::ParseAccelerator("Ctrl+O", &control_o));
    file_delegate.accelerators[11] = control_o;
    file.InsertItemAt(0, 11, u"Open");
    top.InsertSubmenuAt(0, 1, u"&File", &file);
    top.InsertSubmenuAt(1, 2, u"&Edit", &edit);
    edit.InsertItemAt(0, 21, u"Undo");
  }
  runtime_base::test::RecordingMenuDelegate top_delegate;
  runtime_base::test::RecordingMenuDelegate file_delegate;
  runtime_base::test::RecordingMenuDelegate edit_delegate;
  runtime_base::MenuItemsModel file{&file_delegate};
  runtime_base::MenuItemsModel edit{&edit_delegate};
  runtime_base::MenuItemsModel top{&top_delegate};
};

runtime_base::KeyEventRecord Key(int32_t kind, int32_t key_code, int32_t modifiers) {
  runtime_base::KeyEventRecord event;
  event.header.kind = kind;
  event.header.modifiers = modifiers;
  event.key_code = key_code;
  return event;
}

TEST_F(HostWindowTest, TheMenuBarTakesTwentyPixelsFromTheContent) {
  MenuFixture menu;
  std::unique_ptr<HostWindow> window = Make("{}");
  const WindowRect frame_only = window->WindowBoundsToContentBounds({0, 0, 800, 600});
  window->SetMenu(&menu.top);
  ASSERT_NE(window->menu_bar(), nullptr);
  EXPECT_TRUE(window->IsMenuBarVisible());
  EXPECT_EQ(window->menu_bar()->parent(), window->root_view());

  const WindowRect content = window->WindowBoundsToContentBounds({0, 0, 800, 600});
  EXPECT_EQ(content.y, 20);
  EXPECT_EQ(content.height, frame_only.height - 20);
  const WindowRect outer = window->ContentBoundsToWindowBounds(content);
  EXPECT_EQ(outer.height, 600);
  // The content view sits below the bar.
  EXPECT_EQ(window->content_view()->bounds().y, 20);
  EXPECT_EQ(window->menu_bar()->bounds(),
            (runtime_base::UiRect{0, 0, window->root_view()->width(), 20}));

  // Shown twice: added once.
  window->SetMenuBarVisible(true);
  int bars = 0;
  for (runtime_base::View* child : window->root_view()->children()) {
    bars += child == window->menu_bar() ? 1 : 0;
  }
  EXPECT_EQ(bars, 1);

  window->SetMenu(nullptr);
  EXPECT_EQ(window->menu_bar(), nullptr);
  EXPECT_FALSE(window->IsMenuBarVisible());
  EXPECT_EQ(window->content_view()->bounds().y, 0);
  EXPECT_TRUE(window->accelerators().empty());
}

TEST_F(HostWindowTest, AFramelessWindowGetsTheAcceleratorsButNoBar) {
  MenuFixture menu;
  std::unique_ptr<HostWindow> window = Make("{decor: false}");
  window->SetMenu(&menu.top);
  EXPECT_EQ(window->menu_bar(), nullptr);
  EXPECT_EQ(window->accelerators().size(), 1u);
  EXPECT_EQ(window->WindowBoundsToContentBounds({0, 0, 800, 600}), (WindowRect{0, 0, 800, 600}));
  EXPECT_EQ(window->ContentBoundsToWindowBounds({5, 6, 70, 80}), (WindowRect{5, 6, 70, 80}));

  // The accelerator runs its item through the window's focus keeper.
  runtime_base::KeyboardAccelerator control_o;
  ASSERT_TRUE(runtime_base::ParseAccelerator("Ctrl+O", &control_o));
  EXPECT_TRUE(window->widget()->GetWindowFocusKeeper()->ProcessAccelerator(control_o));
  ASSERT_EQ(menu.file_delegate.executed.size(), 1u);
  EXPECT_EQ(menu.file_delegate.executed[0].first, 11);
  // A page's unconsumed Ctrl+O reaches it through the key handler too.
  EXPECT_TRUE(window->HandleKeyboardEvent(
      nullptr, Key(runtime_base::kInputRawKeyDown, 'O', runtime_base::kModifierControl)));
  EXPECT_EQ(menu.file_delegate.executed.size(), 2u);
}

// Keys and clicks reaching the window itself, as its messages: F10 opens the first item, Alt with
// an access key its item, a press on a label that item, and the popup's answer runs the command.
TEST_F(HostWindowTest, TheMenuBarOpensFromItsKeysAndFromAClickOnALabel) {
  MenuFixture menu;
  // Alt+E is also Edit's access key: the item's own accelerator wins.
  runtime_base::KeyboardAccelerator alt_u;
  ASSERT_TRUE(runtime_base::ParseAccelerator("Alt+U", &alt_u));
  menu.edit_delegate.accelerators[21] = alt_u;
  std::unique_ptr<HostWindow> window = Make("{}");
  window->SetMenu(&menu.top);
  runtime_base::ResetMenuPopups();
  const win::HWND native = window->GetNativeWindowHandle();
  struct Step {
    const char* what;
    std::function<void()> act;
    // The first command of the popup that opened; 0 when none opened.
    int32_t popup_of;
  };
  // Alt's press and release reach the window in their order around the key (Alt with a key is no
  // lone Alt).
  const auto alt_with = [this, native](win::WPARAM key) {
    win::InjectInput({.kind = win::InjectedInput::kKey, .key = win::kVkMenu, .down = true});
    RunUntilIdle();
    win::SendMessageW(native, win::kWmSysKeyDown, key, 0);
    win::InjectInput({.kind = win::InjectedInput::kKey, .key = win::kVkMenu, .down = false});
  };
  // The labels from the left: "&File" 40 pixels wide, then "&Edit".
  const auto press_at = [native](int x, int y) {
    win::SendMessageW(native, win::kWmLButtonDown, 0, win::MakeLparam(x, y));
  };
  const Step kSteps[] = {
      {"F10 enters the keyboard mode, Escape leaves it",
       [&] {
         win::SendMessageW(native, win::kWmKeyDown, 0x79, 0);
         EXPECT_TRUE(window->menu_bar()->in_keyboard_mode());
         win::SendMessageW(native, win::kWmKeyDown, win::kVkEscape, 0);
         EXPECT_FALSE(window->menu_bar()->in_keyboard_mode());
       },
       0},
      {"Alt+E", [&] { alt_with('E'); }, 21},
      {"Alt+F", [&] { alt_with('F'); }, 11},
      {"Alt+X: no item", [&] { alt_with('X'); }, 0},
      {"Alt+U: the item's own", [&] { alt_with('U'); }, 0},
      {"a press on Edit", [&] { press_at(50, 10); }, 21},
      {"a press past the labels", [&] { press_at(200, 10); }, 0},
      {"a press on the content", [&] { press_at(10, 100); }, 0},
  };
  for (const Step& step : kSteps) {
    SCOPED_TRACE(step.what);
    runtime_base::ResetMenuPopups();
    if (step.popup_of != 0) runtime_base::AddMenuAnswer({.command_id = step.popup_of});
    step.act();
    RunUntilIdle();
    const std::vector<runtime_base::MenuPopupRecord> popups = runtime_base::GetMenuPopupRecords();
    if (step.popup_of == 0) {
      EXPECT_TRUE(popups.empty());
      continue;
    }
    ASSERT_EQ(popups.size(), 1u);
    ASSERT_FALSE(popups[0].items.empty());
    EXPECT_EQ(popups[0].items[0].command_id, step.popup_of);
    EXPECT_EQ(popups[0].chosen_command, step.popup_of);
  }
  EXPECT_EQ(menu.file_delegate.executed, (std::vector<std::pair<int32_t, int32_t>>{{11, 0}}));
  EXPECT_EQ(menu.edit_delegate.executed,
            (std::vector<std::pair<int32_t, int32_t>>{
                {21, 0}, {21, runtime_base::kAcceleratorAlt}, {21, 0}}));
  runtime_base::ResetMenuPopups();
}

// The bar's keyboard mode, driven by the window's key messages: F10 or a lone Alt highlights the
// first menu, Left and Right move between the menus (an open drop-down stays open, the
// neighbour's in its place), Up and Down move through a drop-down's items, Enter runs one and
// Escape steps back out. No drop-down takes a queued answer.
TEST_F(HostWindowTest, TheMenuBarsKeyboardModeMovesThroughMenusAndRunsItems) {
  // "&File": Open, &Save, a separator, Recent > Old; "&Edit": Undo; "&Help": a plain item.
  struct KeyboardMenu {
    KeyboardMenu() {
      file.InsertItemAt(0, 11, u"Open");
      file.InsertItemAt(1, 12, u"&Save");
      file.InsertSeparatorAt(2, 0);
      file.InsertSubmenuAt(3, 13, u"Recent", &recent);
      recent.InsertItemAt(0, 14, u"Old");
      edit.InsertItemAt(0, 21, u"Undo");
      top.InsertSubmenuAt(0, 1, u"&File", &file);
      top.InsertSubmenuAt(1, 2, u"&Edit", &edit);
      top.InsertItemAt(2, 3, u"&Help");
    }
    runtime_base::test::RecordingMenuDelegate delegate;
    runtime_base::MenuItemsModel recent{&delegate};
    runtime_base::MenuItemsModel file{&delegate};
    runtime_base::MenuItemsModel edit{&delegate};
    runtime_base::MenuItemsModel top{&delegate};
  };
  constexpr win::WPARAM kF10 = 0x79, kLeft = 0x25, kUp = 0x26, kRight = 0x27, kDown = 0x28;
  constexpr win::WPARAM kEnter = win::kVkReturn, kEscape = win::kVkEscape, kAlt = win::kVkMenu;
  struct Case {
    const char* what;
    const char* options;
    std::vector<win::WPARAM> keys;
    // The commands run; whether the mode lasts, its highlighted menu, and the drop-down open then
    // (the tag of its button, -1 for none) with its highlighted command.
    std::vector<int32_t> ran;
    bool in_mode;
    int32_t highlighted;
    int32_t open_tag;
    int32_t open_command;
  };
  const Case kCases[] = {
      {"F10, Right, Down, Enter runs the second menu's first item",
       "{}",
       {kF10, kRight, kDown, kEnter},
       {21},
       false,
       -1,
       -1,
       -1},
      {"F10 highlights the first menu and opens nothing", "{}", {kF10}, {}, true, 0, -1, -1},
      {"Left wraps round to the last menu", "{}", {kF10, kLeft}, {}, true, 2, -1, -1},
      {"Down drops the menu down with its first item highlighted",
       "{}",
       {kF10, kDown},
       {},
       true,
       0,
       0,
       11},
      {"Down skips the separator and wraps round; Up goes back",
       "{}",
       {kF10, kDown, kDown, kDown, kDown, kUp, kUp},
       {},
       true,
       0,
       0,
       12},
      {"an open drop-down stays open when Right moves on",
       "{}",
       {kF10, kDown, kRight},
       {},
       true,
       1,
       1,
       21},
      {"Left in a drop-down moves to the previous menu",
       "{}",
       {kF10, kDown, kLeft},
       {},
       true,
       2,
       -1,
       -1},
      {"Right opens a submenu, Enter runs its item",
       "{}",
       {kF10, kDown, kUp, kRight, kEnter},
       {14},
       false,
       -1,
       -1,
       -1},
      {"a submenu closes with Left, leaving its parent open",
       "{}",
       {kF10, kDown, kUp, kRight, kLeft},
       {},
       true,
       0,
       0,
       13},
      {"Escape closes the drop-down and keeps the highlight",
       "{}",
       {kF10, kDown, kEscape},
       {},
       true,
       0,
       -1,
       -1},
      {"a second Escape leaves the mode",
       "{}",
       {kF10, kDown, kEscape, kEscape},
       {},
       false,
       -1,
       -1,
       -1},
      {"F10 again leaves the mode", "{}", {kF10, kDown, kF10}, {}, false, -1, -1, -1},
      {"a letter opens its menu, another runs its item",
       "{}",
       {kF10, 'F', 'S'},
       {12},
       false,
       -1,
       -1,
       -1},
      {"Enter on a plain item runs it", "{}", {kF10, kLeft, kEnter}, {3}, false, -1, -1, -1},
      {"a lone Alt enters the mode on a bar that stays", "{}", {kAlt}, {}, true, 0, -1, -1},
      {"a second lone Alt leaves it", "{}", {kAlt, kAlt}, {}, false, -1, -1, -1},
      {"a lone Alt shows an auto-hiding bar without the mode",
       "{menuBarHiddenUntilAlt: true}",
       {kAlt},
       {},
       false,
       -1,
       -1,
       -1},
      {"F10 shows an auto-hiding bar in the mode",
       "{menuBarHiddenUntilAlt: true}",
       {kF10, kRight},
       {},
       true,
       1,
       -1,
       -1},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    KeyboardMenu menu;
    std::unique_ptr<HostWindow> window = Make(c.options);
    window->SetMenu(&menu.top);
    runtime_base::ResetMenuPopups();
    const win::HWND native = window->GetNativeWindowHandle();
    for (const win::WPARAM key : c.keys) {
      const bool alt = key == kAlt;
      win::SendMessageW(native, alt ? win::kWmSysKeyDown : win::kWmKeyDown, key, 0);
      win::SendMessageW(native, alt ? win::kWmSysKeyUp : win::kWmKeyUp, key, 0);
    }
    RunUntilIdle();
    std::vector<int32_t> ran;
    for (const auto& [command, flags] : menu.delegate.executed) ran.push_back(command);
    EXPECT_EQ(ran, c.ran);
    MenuBarView* bar = window->menu_bar();
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->in_keyboard_mode(), c.in_mode);
    EXPECT_EQ(bar->highlighted_index(), c.highlighted);
    if (c.in_mode || std::string(c.options) == "{}") {
      EXPECT_EQ(bar->access_keys_shown(), c.in_mode);
    }
    MenuBarMenu* open = bar->open_menu();
    EXPECT_EQ(open != nullptr ? open->current_tag() : -1, c.open_tag);
    EXPECT_EQ(open != nullptr ? open->runner()->highlighted_command() : -1, c.open_command);
    EXPECT_TRUE(window->IsMenuBarVisible());
    // Every drop-down was one for the keys, answered by none of the queued answers.
    for (const runtime_base::MenuPopupRecord& popup : runtime_base::GetMenuPopupRecords()) {
      EXPECT_TRUE(popup.keyboard);
    }
  }
  // Leaving the mode hides an auto-hiding bar it showed.
  KeyboardMenu menu;
  std::unique_ptr<HostWindow> window = Make("{menuBarHiddenUntilAlt: true}");
  window->SetMenu(&menu.top);
  win::SendMessageW(window->GetNativeWindowHandle(), win::kWmKeyDown, kF10, 0);
  EXPECT_TRUE(window->IsMenuBarVisible());
  win::SendMessageW(window->GetNativeWindowHandle(), win::kWmKeyDown, kEscape, 0);
  EXPECT_FALSE(window->IsMenuBarVisible());
  runtime_base::ResetMenuPopups();
}

TEST_F(HostWindowTest, TheFirstMenuGrowsTheContentLimitsOfAContentSizedWindow) {
  struct Case {
    WindowSizeConstraints before;
    WindowSizeConstraints after;
  };
  const Case kCases[] = {
      {{300, 200, 500, 0}, {300, 220, 500, 0}},
      {{0, 0, 0, 0}, {0, 0, 0, 0}},
      {{0, 0, 500, 400}, {0, 0, 500, 420}},
      // A maximum below the minimum is raised to it before the bar is added.
      {{300, 200, 100, 100}, {300, 220, 300, 240}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(testing::Message()
                 << c.before.minimum_width << "x" << c.before.minimum_height << " "
                 << c.before.maximum_width << "x" << c.before.maximum_height);
    MenuFixture menu;
    std::unique_ptr<HostWindow> window =
        Make("{sizeIsContentSize: true, initialWidth: 400, initialHeight: 300}");
    window->SetContentSizeConstraints(c.before);
    const WindowSize content = window->GetContentSize();
    window->SetMenu(&menu.top);
    EXPECT_EQ(window->GetContentSizeConstraints(), c.after);
    EXPECT_EQ(window->GetContentSize(), content) << "the content keeps its size";
    // A second menu changes nothing more.
    window->SetMenu(&menu.top);
    EXPECT_EQ(window->GetContentSizeConstraints(), c.after);
  }

  // Only content-sized windows have their limits adjusted.
  MenuFixture menu;
  std::unique_ptr<HostWindow> window = Make("{}");
  window->SetContentSizeConstraints({300, 200, 500, 0});
  window->SetMenu(&menu.top);
  EXPECT_EQ(window->GetContentSizeConstraints(), (WindowSizeConstraints{300, 200, 500, 0}));
}

TEST_F(HostWindowTest, AltAloneTogglesAnAutoHidingBar) {
  using runtime_base::kInputKeyRelease;
  using runtime_base::kInputRawKeyDown;
  constexpr int32_t kAlt = 18;
  constexpr int32_t kAltBit = runtime_base::kModifierAlt;
  struct Step {
    const char* what;
    runtime_base::KeyEventRecord event;
    bool visible;
  };
  const Step kSteps[] = {
      {"Alt pressed", Key(kInputRawKeyDown, kAlt, kAltBit), false},
      {"Alt released: shown", Key(kInputKeyRelease, kAlt, 0), true},
      {"Alt pressed again", Key(kInputRawKeyDown, kAlt, kAltBit), true},
      {"released: hidden", Key(kInputKeyRelease, kAlt, 0), false},
      {"Alt pressed", Key(kInputRawKeyDown, kAlt, kAltBit), false},
      {"another key", Key(kInputRawKeyDown, 'Q', 0), false},
      {"Alt released after it: no toggle", Key(kInputKeyRelease, kAlt, 0), false},
      // Alt with an access key shows the bar and opens the item, with either side's bit.
      {"Alt+E, left Alt", Key(kInputRawKeyDown, 'E', 0x804), true},
  };
  MenuFixture menu;
  std::unique_ptr<HostWindow> window = Make("{menuBarHiddenUntilAlt: true}");
  window->SetMenu(&menu.top);
  ASSERT_NE(window->menu_bar(), nullptr);
  EXPECT_FALSE(window->IsMenuBarVisible());
  for (const Step& step : kSteps) {
    SCOPED_TRACE(step.what);
    window->HandleKeyboardEvent(nullptr, step.event);
    EXPECT_EQ(window->IsMenuBarVisible(), step.visible);
  }
  // Pressing the item's button hides the underlines again.
  EXPECT_FALSE(window->menu_bar()->access_keys_shown());

  // Deactivation hides the auto-hiding bar.
  std::unique_ptr<HostWindow> other = Make("{}");
  EXPECT_FALSE(window->IsMenuBarVisible());

  // Alt with an access key on a bar that does not auto-hide opens the item; caps lock aside.
  MenuFixture fixed_menu;
  std::unique_ptr<HostWindow> fixed = Make("{}");
  fixed->SetMenu(&fixed_menu.top);
  fixed->HandleKeyboardEvent(nullptr, Key(kInputRawKeyDown, 'F', kAltBit | 0x200));
  fixed->HandleKeyboardEvent(nullptr, Key(kInputRawKeyDown, kAlt, kAltBit));
  fixed->HandleKeyboardEvent(nullptr, Key(kInputKeyRelease, kAlt, 0));
  EXPECT_TRUE(fixed->IsMenuBarVisible()) << "Alt alone toggles only an auto-hiding bar";
}

// A page hands its unused keys back after the window's messages of later keys: the bar took them
// from those messages already, and the records only run the accelerators.
TEST_F(HostWindowTest, KeysAPageHandsBackLateDoNotDriveTheBarAgain) {
  using runtime_base::kInputKeyRelease;
  using runtime_base::kInputRawKeyDown;
  MenuFixture menu;
  std::unique_ptr<HostWindow> window = Make("{}");
  window->SetMenu(&menu.top);
  test::TestPageContents page;
  const win::HWND native = window->GetNativeWindowHandle();
  // Alt, then a key that is no access key, typed; the page's answer to the Alt press comes after
  // the second key. The Alt release is then no lone Alt.
  win::SendMessageW(native, win::kWmSysKeyDown, win::kVkMenu, 0);
  win::SendMessageW(native, win::kWmSysKeyDown, 'X', 0);
  window->HandleKeyboardEvent(&page, Key(kInputRawKeyDown, win::kVkMenu,
                                         runtime_base::kModifierAlt));
  win::SendMessageW(native, win::kWmSysKeyUp, win::kVkMenu, 0);
  window->HandleKeyboardEvent(&page, Key(kInputKeyRelease, 'X', runtime_base::kModifierAlt));
  EXPECT_FALSE(window->menu_bar()->in_keyboard_mode());

  // In the bar's keyboard mode a record handed back late (typed before the mode began) leaves the
  // bar as it is; the page's unused Ctrl+O still runs its item.
  win::SendMessageW(native, win::kWmKeyDown, 0x79, 0);  // F10
  ASSERT_TRUE(window->menu_bar()->in_keyboard_mode());
  window->HandleKeyboardEvent(&page, Key(kInputRawKeyDown, 0x27, 0));  // Right
  EXPECT_EQ(window->menu_bar()->highlighted_index(), 0);
  EXPECT_TRUE(window->HandleKeyboardEvent(
      &page, Key(kInputRawKeyDown, 'O', runtime_base::kModifierControl)));
  EXPECT_EQ(menu.file_delegate.executed.size(), 1u);
  runtime_base::ResetMenuPopups();
}

TEST_F(HostWindowTest, TheSuggestionPopupMovesWithTheMenuBar) {
  MenuFixture menu;
  std::unique_ptr<HostWindow> window = Make("{menuBarHiddenUntilAlt: true}");
  window->SetMenu(&menu.top);
  SuggestionPopup* popup = window->suggestion_popup();
  ASSERT_NE(popup, nullptr);
  EXPECT_EQ(popup->native_view(), window->GetNativeView());

  window->HandleFrameTextLists(nullptr, nullptr, {10, 40, 200, 24}, {u"one", u"two"},
                               {u"First", u"Second"});
  EXPECT_TRUE(popup->visible());
  EXPECT_FALSE(popup->flag()) << "no page preferences ask for it";
  EXPECT_EQ(popup->widget(), window->widget());
  EXPECT_EQ(popup->element_bounds(), (WindowRect{10, 40, 200, 24}));
  EXPECT_EQ(popup->values().size(), 2u);
  EXPECT_EQ(popup->vertical_adjustment(), 20);
  // The bar shown: the layout gives the popup no adjustment.
  window->SetMenuBarVisible(true);
  EXPECT_EQ(popup->vertical_adjustment(), 0);
  window->HandleFrameSignal(nullptr);
  EXPECT_FALSE(popup->visible());
}

}  // namespace
}  // namespace app
