// MenuBarView: the menu bar a framed window shows above its content: one MenuBarButton per
// top-level item of its menu model, left to right in a bar 20 pixels high on the desktop's
// menu-bar colour (system colour 30), each showing its label without its '&' marks, in the
// desktop's face (win/desktop/desktop_text.h), centred, with its mnemonic underlined in the grey-text
// colour (system colour 17) while the window shows mnemonics (Alt held).
//
//   auto bar = std::make_unique<app::MenuBarView>(window);   // window: the host window
//   bar->set_owned_by_client();                               // the window owns the bar
//   bar->SetMenu(&model);                  // "&File", "&edit", "Help": mnemonics F, E, none
//   root_view->AddChildView(bar.get());
//   bar->SetBoundsRect({0, 0, width, app::MenuBarView::kHeight});
//   bar->FindMnemonic('E');                // 1 ('e' finds nothing: mnemonics are upper case)
//   bar->ButtonPressed(bar->buttons()[1]); // the Edit submenu drops down below its button
//
// Pressing a button (a click, or the window's Alt+letter) runs a plain item at once (event flags
// 0) or drops its submenu down through a MenuBarMenu, an asynchronous run of the menu runner
// (runtime_base/ui/menu_runner.h; on the headless desktop answered from the scenario's "menus").
// While a drop-down is open, the pointer moving over another submenu button closes it and opens
// that button's submenu; over several before the close completes, the last one opens.
//
// The bar also has a keyboard mode, which the window enters on F10 or a lone Alt: the first
// button is highlighted (and the mnemonics shown) until the mode ends. Left and Right move the
// highlight between the buttons, wrapping round; with a drop-down open, the neighbour's drop-down
// opens in its place. Down, Up, Enter or Space drop the highlighted button's submenu down for the
// keyboard (runtime_base::MenuRunner::RunMenuForKeys: its first item highlighted, then moved
// through by Up and Down, run by Enter), or run a plain item; a letter does so for the button its
// mnemonic marks. Escape closes an open drop-down, and with none leaves the mode; running an item
// leaves it too. While in the mode the bar takes every key the window hands it.
//
// The model is borrowed: it is read when SetMenu is called and again when an item opens; a model
// that is gone by then opens nothing. The window is borrowed too (may be null: the menus then pop
// up over no window and nothing is focused). The widget's thread only.

#ifndef APP_API_WINDOW_MENU_BAR_VIEW_H_
#define APP_API_WINDOW_MENU_BAR_VIEW_H_

#include <stdint.h>

#include <memory>
#include <string>
#include <vector>

#include "base/memory/weak_link.h"
#include "runtime_base/ui/menu_items_model.h"
#include "runtime_base/ui/menu_runner.h"
#include "runtime_base/ui/system_settings.h"
#include "runtime_base/ui/views/view.h"

namespace app {

class MenuBarView;
class WindowBase;

// One top-level item of the bar.
class MenuBarButton final : public runtime_base::View {
 public:
  // `label` as the model gives it (with its '&' marks); `listener` is the bar.
  MenuBarButton(int32_t tag, std::u16string label, MenuBarView* listener, uint32_t bar_color);

  // The item's index in the model.
  int32_t tag() const { return tag_; }
  int32_t index() const { return tag_; }
  const std::u16string& label() const { return label_; }
  // The label as shown: marks taken out ("&&" shows one '&').
  const std::u16string& text() const { return text_; }
  // The marked character, 'a' to 'z' upper-cased; 0 for none.
  char16_t mnemonic() const { return mnemonic_; }
  // The mnemonic as a key code (runtime_base/ui/key_codes.h); 0 for none or one without a key.
  uint16_t access_key() const { return access_key_; }
  bool underline_shown() const { return underline_shown_; }
  // Highlighted by the bar's keyboard mode: painted on the highlight colour.
  bool highlighted() const { return highlighted_; }
  void set_highlighted(bool highlighted) { highlighted_ = highlighted; }
  bool access_key_shown() const { return underline_shown_; }
  void set_access_key_shown(bool shown) { underline_shown_ = shown; }
  int32_t underline_start() const { return underline_start_; }
  int32_t underline_end() const { return underline_end_; }
  runtime_base::UiSize text_size() const { return text_size_; }
  uint32_t underline_color() const { return underline_color_; }
  void set_underline_color(uint32_t color) { underline_color_ = color; }
  // The pressed-state colour derived from the bar's colour.
  uint32_t highlight_color() const { return highlight_color_; }

  // The button's press: tells the bar.
  void Activate();
  bool OnMousePressed(const runtime_base::UiPoint& point) override;

  runtime_base::UiSize GetPreferredSize() const override;
  // The label centred, then the mnemonic's underline when shown.
  void OnPaint(gfx2d::Canvas* canvas) override;

 private:
  int32_t tag_;
  std::u16string label_;
  std::u16string text_;
  MenuBarView* listener_;
  char16_t mnemonic_ = 0;
  uint16_t access_key_ = 0;
  bool underline_shown_ = false;
  bool highlighted_ = false;
  int32_t underline_start_ = 0;
  int32_t underline_end_ = 0;
  runtime_base::UiSize text_size_;
  uint32_t underline_color_ = 0xFF000000;
  uint32_t bar_color_;
  uint32_t highlight_color_;
};

// The name the landed window code used for the buttons.
using MenuBarItemButton = MenuBarButton;

// Runs one submenu model of the bar through the toolkit's menu-item tree: a chosen command runs
// in the model (or submenu) that holds it.
class MenuBarModelAdapter {
 public:
  explicit MenuBarModelAdapter(runtime_base::MenuItemsModel* model) : model_(model) {}
  runtime_base::MenuItemsModel* model() const { return model_; }
  // Finds the command in the model or its submenus and activates it with the flags; false when
  // no item has it or its model has no delegate.
  bool ExecuteCommand(int32_t command_id, int32_t event_flags);

 private:
  runtime_base::MenuItemsModel* model_;
};

// One open drop-down of the bar; deletes itself when its menu closes.
class MenuBarMenu {
 public:
  explicit MenuBarMenu(MenuBarView* bar);
  MenuBarMenu(const MenuBarMenu&) = delete;
  MenuBarMenu& operator=(const MenuBarMenu&) = delete;

  // Drops `model` down below `button`.
  void Run(runtime_base::MenuItemsModel* model, MenuBarButton* button);
  // Drops `model` down below `button` for the keyboard: it stays open for the keys HandleKey
  // passes on (runtime_base::MenuRunner::RunMenuForKeys).
  void RunForKeys(runtime_base::MenuItemsModel* model, MenuBarButton* button);
  // A key for a drop-down run for the keyboard. Running an item deletes this menu.
  runtime_base::MenuKeyResult HandleKey(uint16_t key_code, int32_t event_flags);
  bool for_keys() const { return for_keys_; }
  // The pointer is over `screen_point` (screen pixels) while the menu is open: another submenu
  // button closes this menu (posted) and opens once it has closed. Never offers a sibling menu.
  void GetSiblingMenu(const win::POINT& screen_point);
  void OnMenuClosed();
  // The bar is being destroyed: the menu closes without opening another.
  void BarGone();

  int32_t current_tag() const { return current_tag_; }
  MenuBarButton* pending_button() const { return pending_button_; }
  runtime_base::MenuRunner* runner() const { return runner_.get(); }

  // The run flags: keyboard navigation and a context menu's kind, asynchronous so that the
  // pointer's moves and the close they ask for come before the answer.
  static constexpr int32_t kRunFlags = 9 | runtime_base::kMenuRunAsynchronous;

 private:
  ~MenuBarMenu();
  void CancelRunner();
  // The anchor below `button` the drop-down opens at, in screen pixels.
  win::RECT AnchorBelow(MenuBarButton* button);

  MenuBarView* bar_;
  bool for_keys_ = false;
  int32_t current_tag_ = -1;
  std::unique_ptr<MenuBarModelAdapter> adapter_;
  std::unique_ptr<runtime_base::MenuRunner> runner_;
  MenuBarButton* pending_button_ = nullptr;
  base::WeakLinkIssuerFor<MenuBarMenu> weak_links_{this};
};

class MenuBarView final : public runtime_base::View, public runtime_base::SystemSettingObserver {
 public:
  static constexpr int32_t kHeight = 20;
  static constexpr int32_t kButtonPadding = 12;
  static constexpr int32_t kCharacterWidth = 7;
  // The desktop's menu-bar colour as it starts.
  static constexpr uint32_t kBackgroundColor = 0xFFF0F0F0;
  static constexpr uint32_t kTextColor = 0xFF000000;
  static constexpr char kClassName[] = "MenuBarView";

  explicit MenuBarView(WindowBase* window);
  ~MenuBarView() override;

  const char* GetClassName() const { return kClassName; }

  // Replaces the buttons by one for each item of `model` (null: none).
  void SetMenu(runtime_base::MenuItemsModel* model);
  // Shows or hides the mnemonics' underlines of every button.
  void ShowMnemonics(bool shown);
  void ShowAccessKeys(bool shown) { ShowMnemonics(shown); }
  bool access_keys_shown() const { return mnemonics_shown_; }
  // The index of the first button whose mnemonic is `mnemonic`; -1 when none.
  int32_t FindMnemonic(char16_t mnemonic) const;
  // The index of the first item whose access key is `key_code`; -1 when none (and for 0).
  int32_t GetItemIndexForAccessKey(uint16_t key_code) const;
  // The submenu button under `screen_point` (screen pixels): its submenu and the button.
  bool GetMenuAt(const win::POINT& screen_point, runtime_base::MenuItemsModel** submenu,
                 MenuBarButton** button);
  // The button listener: runs the item or drops its submenu down (a MenuBarMenu).
  void ButtonPressed(MenuBarButton* button);
  // The background follows the desktop's menu-bar colour again.
  void OnSystemColorsChanged();
  // From now on every system setting notice renews the colours (OnSystemColorsChanged).
  void WatchSystemColors();
  void OnSystemSettingChanged() override { OnSystemColorsChanged(); }
  // The keyboard mode (above). Entering highlights the first button (nothing without buttons);
  // leaving closes a drop-down opened for the keyboard, takes the highlight away and hides the
  // mnemonics.
  void EnterKeyboardMode();
  void LeaveKeyboardMode();
  bool in_keyboard_mode() const { return highlighted_index_ >= 0; }
  // The highlighted button's index; -1 outside the keyboard mode.
  int32_t highlighted_index() const { return highlighted_index_; }
  // One key press in the keyboard mode, with the event flags of the held modifiers (2 Shift, 4
  // Control, 8 Alt) for an item it runs; false outside the mode (the key is not the bar's).
  // Running an item runs script, which may destroy the bar.
  bool HandleKeyboardKey(uint16_t key_code, int32_t event_flags);

  // Pops up the submenu of the item at `index` below its button, at once; false when the index
  // names no item, the item has no submenu or the model is gone.
  bool OpenItem(int32_t index);

  const std::vector<MenuBarButton*>& buttons() const { return buttons_; }
  WindowBase* window() const { return window_; }
  uint32_t background_color() const { return background_color_; }
  runtime_base::MenuItemsModel* model() const { return model_.get(); }
  // The drop-down open now, or null.
  MenuBarMenu* open_menu() const { return open_menu_; }
  void set_open_menu(MenuBarMenu* menu) { open_menu_ = menu; }
  // The native window the menus pop up over (null when none).
  win::HWND GetMenuWindow();

  // A press on a button presses it.
  bool OnMousePressed(const runtime_base::UiPoint& point) override;

  // The buttons, left to right at their preferred widths, the bar's height.
  void Layout() override;
  runtime_base::UiSize GetPreferredSize() const override;

  // The access key of a menu label as a key code: the character after its first single '&'
  // ("&&" is a literal '&'), upper-cased; 0 for none or one without a key.
  static uint16_t AccessKeyOfLabel(const std::u16string& label);

 private:
  void RemoveButtons();
  // Moves the keyboard mode's highlight to `index`.
  void Highlight(int32_t index);
  // Moves the highlight `step` buttons on, wrapping round; an open drop-down closes and the new
  // button's opens.
  void MoveHighlight(int32_t step);
  // The highlighted button's submenu drops down for the keyboard; a plain item runs when `run`
  // (the mode then ends).
  void OpenHighlighted(bool run, int32_t event_flags);

  WindowBase* window_;
  uint32_t background_color_;
  base::WeakLink<runtime_base::MenuItemsModel> model_;
  std::vector<MenuBarButton*> buttons_;  // children of this view
  bool mnemonics_shown_ = false;
  MenuBarMenu* open_menu_ = nullptr;
  int32_t highlighted_index_ = -1;
  std::unique_ptr<runtime_base::SystemSettingRegistration> color_watch_;
  base::WeakLinkIssuerFor<MenuBarView> weak_links_{this};
};

}  // namespace app

#endif  // APP_API_WINDOW_MENU_BAR_VIEW_H_
