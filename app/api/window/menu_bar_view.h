// MenuBarView: the menu bar a framed window shows above its content: one item button per
// top-level item of its menu model, left to right in a bar 20 pixels high, each showing its label
// (marks taken out, in the desktop's face, win/desktop_text.h) with its access key underlined
// while the marks are shown. A stand-in: later work on the menu bar replaces it with one that
// tracks the pointer and moves between open menus with the keyboard. Until then it does the least
// a window's menu bar must: it keeps its buttons with their access keys, shows or hides their
// access-key marks, finds an item by its access key and opens an item's submenu through the menu
// runner (recorded in the desktop state's "menus") just below the item's button, also when a
// press of the primary mouse button lands on the button.
//
//   auto bar = std::make_unique<app::MenuBarView>(window);   // window: the host window
//   bar->set_owned_by_client();                               // the window owns the bar
//   bar->SetMenu(&model);                  // "&File", "&Edit", "Help": access keys F, E, none
//   root_view->AddChildView(bar.get());
//   bar->SetBoundsRect({0, 0, width, app::MenuBarView::kHeight});
//   bar->GetItemIndexForAccessKey('E');   // 1
//   bar->OpenItem(1);                      // the Edit submenu pops up below its button
//
// The access key of a label is the character after its first single '&' ("&&" is a literal '&'),
// upper-cased, as a key code (runtime_base/ui/key_codes.h); a label without one, or whose marked
// character has no key, has none (0). Buttons are laid out from x 0 with widths of
// kButtonPadding + kCharacterWidth per character of the label without its marks.
//
// The model is read when SetMenu is called and again when an item opens; a model that is gone by
// then opens nothing. The window is borrowed (may be null: the menus then pop up over no window).
// The widget's thread only.

#ifndef APP_API_WINDOW_MENU_BAR_VIEW_H_
#define APP_API_WINDOW_MENU_BAR_VIEW_H_

#include <stdint.h>

#include <string>
#include <vector>

#include "base/memory/weak_link.h"
#include "runtime_base/ui/menu_model.h"
#include "runtime_base/ui/views/view.h"

namespace app {

class WindowBase;

// One top-level item of the bar.
class MenuBarItemButton final : public runtime_base::View {
 public:
  MenuBarItemButton(int32_t index, std::u16string label, uint16_t access_key);

  int32_t index() const { return index_; }
  // The label as the model gives it (with its '&' marks).
  const std::u16string& label() const { return label_; }
  // 0 for none.
  uint16_t access_key() const { return access_key_; }
  bool access_key_shown() const { return access_key_shown_; }
  void set_access_key_shown(bool shown) { access_key_shown_ = shown; }

  runtime_base::UiSize GetPreferredSize() const override;
  // The label from kButtonPadding / 2, centred on the bar's height, in kTextColor.
  void OnPaint(gfx2d::Canvas* canvas) override;

 private:
  int32_t index_;
  std::u16string label_;
  uint16_t access_key_;
  bool access_key_shown_ = false;
};

class MenuBarView final : public runtime_base::View {
 public:
  static constexpr int32_t kHeight = 20;
  static constexpr int32_t kButtonPadding = 12;
  static constexpr int32_t kCharacterWidth = 7;
  static constexpr uint32_t kBackgroundColor = 0xFFF0F0F0;
  static constexpr uint32_t kTextColor = 0xFF000000;

  explicit MenuBarView(WindowBase* window);
  ~MenuBarView() override;

  // Replaces the buttons by one for each item of `model` (null: none).
  void SetMenu(runtime_base::BaseMenuModel* model);
  // Shows or hides the access-key marks of every button.
  void ShowAccessKeys(bool show);
  bool access_keys_shown() const { return access_keys_shown_; }
  // The index of the first item whose access key is `key_code`; -1 when none (and for 0).
  int32_t GetItemIndexForAccessKey(uint16_t key_code) const;
  // Pops up the submenu of the item at `index` below its button; false when the index names no
  // item, the item has no submenu or the model is gone.
  bool OpenItem(int32_t index);

  const std::vector<MenuBarItemButton*>& buttons() const { return buttons_; }
  WindowBase* window() const { return window_; }

  // A press on a button opens its item.
  bool OnMousePressed(const runtime_base::UiPoint& point) override;

  // The buttons, left to right at their preferred widths, the bar's height.
  void Layout() override;
  runtime_base::UiSize GetPreferredSize() const override;

  // The access key of a menu label, as described above.
  static uint16_t AccessKeyOfLabel(const std::u16string& label);

 private:
  void RemoveButtons();

  WindowBase* window_;
  base::WeakLink<runtime_base::BaseMenuModel> model_;
  std::vector<MenuBarItemButton*> buttons_;  // children of this view
  bool access_keys_shown_ = false;
};

}  // namespace app

#endif  // APP_API_WINDOW_MENU_BAR_VIEW_H_
