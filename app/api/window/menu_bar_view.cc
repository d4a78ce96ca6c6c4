#include "app/api/window/menu_bar_view.h"

#include <algorithm>
#include <limits>
#include <utility>

#include "app/host/window_base.h"
#include "base/callback/bind.h"
#include "base/tasks/task_runner.h"
#include "base/tasks/task_runner_handle.h"
#include "gfx2d/canvas.h"
#include "gfx2d/paint.h"
#include "gfx2d/typeface.h"
#include "runtime_base/ui/key_codes.h"
#include "runtime_base/ui/system_settings.h"
#include "runtime_base/ui/views/dip_conversion.h"
#include "runtime_base/ui/views/widget.h"
#include "win/desktop/desktop_text.h"
#include "win/desktop/system_colors.h"

namespace app {
namespace {

// The keys of the bar's keyboard mode.
constexpr uint16_t kKeyEnter = 0x0D;
constexpr uint16_t kKeyEscape = 0x1B;
constexpr uint16_t kKeySpace = 0x20;
constexpr uint16_t kKeyLeft = 0x25;
constexpr uint16_t kKeyUp = 0x26;
constexpr uint16_t kKeyRight = 0x27;
constexpr uint16_t kKeyDown = 0x28;

// The label without its marks, with the index and length (in UTF-16 units) of the character the
// first single '&' marks; index -1 when none.
std::u16string RemoveMarks(const std::u16string& label, int32_t* marked_index,
                           int32_t* marked_length) {
  std::u16string shown;
  *marked_index = -1;
  *marked_length = 0;
  for (size_t i = 0; i < label.size(); ++i) {
    if (label[i] == u'&' && i + 1 < label.size()) {
      ++i;
      if (label[i] != u'&' && *marked_index < 0) {
        *marked_index = static_cast<int32_t>(shown.size());
        const bool pair = label[i] >= 0xD800 && label[i] < 0xDC00 && i + 1 < label.size() &&
                          label[i + 1] >= 0xDC00 && label[i + 1] < 0xE000;
        *marked_length = pair ? 2 : 1;
      }
    } else if (label[i] == u'&') {
      continue;  // a trailing '&' marks nothing
    }
    shown.push_back(label[i]);
  }
  return shown;
}

int32_t TextWidth(std::u16string_view text) {
  return win::MeasureDesktopText(text, win::kDesktopTextSize);
}

int32_t TextHeight() {
  return win::DesktopTextAscent(win::kDesktopTextSize) +
         win::DesktopTextDescent(win::kDesktopTextSize);
}

// The pressed-state colour: `amount`/255 of black laid over the colour.
uint32_t DeriveColor(uint32_t color, uint32_t amount) {
  uint32_t result = color & 0xFF000000;
  for (int shift = 0; shift <= 16; shift += 8) {
    const uint32_t channel = (color >> shift) & 0xFF;
    result |= (channel * (255 - amount) / 255) << shift;
  }
  return result;
}

// Adds without passing the largest 32-bit value.
int32_t SaturatedAdd(int32_t a, int32_t b) {
  const int64_t sum = int64_t{a} + b;
  return static_cast<int32_t>(std::clamp<int64_t>(sum, std::numeric_limits<int32_t>::min(),
                                                  std::numeric_limits<int32_t>::max()));
}

}  // namespace

// ---- MenuBarButton.

MenuBarButton::MenuBarButton(int32_t tag, std::u16string label, MenuBarView* listener,
                             uint32_t bar_color)
    : tag_(tag),
      label_(std::move(label)),
      listener_(listener),
      access_key_(MenuBarView::AccessKeyOfLabel(label_)),
      bar_color_(bar_color),
      highlight_color_(DeriveColor(bar_color, 97)) {
  int32_t index = -1;
  int32_t length = 0;
  text_ = RemoveMarks(label_, &index, &length);
  text_size_ = {TextWidth(text_), TextHeight()};
  if (index < 0 || length <= 0) return;
  mnemonic_ = text_[static_cast<size_t>(index)];
  if (mnemonic_ >= u'a' && mnemonic_ <= u'z') mnemonic_ = static_cast<char16_t>(mnemonic_ - 32);
  const std::u16string_view shown(text_);
  underline_start_ = TextWidth(shown.substr(0, static_cast<size_t>(index)));
  underline_end_ = TextWidth(shown.substr(0, static_cast<size_t>(index + length)));
}

void MenuBarButton::Activate() {
  if (listener_ != nullptr) listener_->ButtonPressed(this);
}

bool MenuBarButton::OnMousePressed(const runtime_base::UiPoint&) {
  Activate();
  return true;
}

runtime_base::UiSize MenuBarButton::GetPreferredSize() const {
  return {MenuBarView::kButtonPadding +
              MenuBarView::kCharacterWidth * static_cast<int32_t>(text_.size()),
          MenuBarView::kHeight};
}

void MenuBarButton::OnPaint(gfx2d::Canvas* canvas) {
  static const base::RefPtr<gfx2d::Typeface> face =
      gfx2d::Typeface::MakeFromFile(win::kDesktopFontPath, 0);
  if (!face) return;
  gfx2d::Paint paint(MenuBarView::kTextColor);
  paint.SetAntiAlias(true);
  paint.SetTypeface(face);
  paint.SetTextSize(static_cast<float>(win::kDesktopTextSize));
  paint.SetTextEncoding(gfx2d::TextEncoding::kUtf16);
  if (highlighted_) {
    canvas->DrawRect(
        gfx2d::Rect::MakeXYWH(0, 0, static_cast<float>(width()), static_cast<float>(height())),
        gfx2d::Paint(highlight_color_));
  }
  const int32_t dx = (width() - text_size_.width) / 2;
  const int32_t top = (height() - text_size_.height) / 2;
  const int32_t baseline = top + win::DesktopTextAscent(win::kDesktopTextSize);
  canvas->DrawText(text_.data(), text_.size() * sizeof(char16_t), static_cast<float>(dx),
                   static_cast<float>(baseline), paint);
  if (!underline_shown_ || underline_start_ == underline_end_) return;
  // A one-pixel line under the mnemonic, two pixels above the text box's centred bottom.
  const int32_t y = (text_size_.height + height()) / 2 - 2;
  gfx2d::Paint line(underline_color_);
  canvas->DrawRect(
      gfx2d::Rect::MakeXYWH(static_cast<float>(underline_start_ + dx), static_cast<float>(y),
                            static_cast<float>(underline_end_ - underline_start_), 1),
      line);
}

// ---- MenuBarModelAdapter.

bool MenuBarModelAdapter::ExecuteCommand(int32_t command_id, int32_t event_flags) {
  // Depth-first over the submenus, as the toolkit's lookup of (model, index) for a command.
  std::vector<runtime_base::MenuItemsModel*> pending = {model_};
  for (size_t depth = 0; !pending.empty() && depth < 4096; ++depth) {
    runtime_base::MenuItemsModel* model = pending.back();
    pending.pop_back();
    for (int32_t i = 0; i < model->GetItemCount(); ++i) {
      if (model->GetTypeAt(i) == runtime_base::MenuItemType::kSubmenu) {
        if (runtime_base::MenuItemsModel* submenu = model->GetSubmenuModelAt(i)) {
          pending.push_back(submenu);
        }
        continue;
      }
      if (model->GetCommandIdAt(i) != command_id) continue;
      if (model->delegate() == nullptr) return false;
      model->ActivatedAt(i, event_flags);
      return true;
    }
  }
  return false;
}

// ---- MenuBarMenu.

MenuBarMenu::MenuBarMenu(MenuBarView* bar) : bar_(bar) {}

MenuBarMenu::~MenuBarMenu() {
  weak_links_.Invalidate();
  if (bar_ != nullptr && bar_->open_menu() == this) bar_->set_open_menu(nullptr);
}

win::RECT MenuBarMenu::AnchorBelow(MenuBarButton* button) {
  // The anchor: the button in screen pixels, one pixel shorter so the drop-down overlaps the bar's
  // edge; sizes kept representable.
  const runtime_base::UiRect screen =
      runtime_base::DipToScreenRect(bar_->GetMenuWindow(), button->GetBoundsInScreen());
  const int32_t width = std::max(0, std::min(screen.width, SaturatedAdd(INT32_MAX, -screen.x)));
  const int32_t height =
      std::max(0, std::min(SaturatedAdd(screen.height, -1), SaturatedAdd(INT32_MAX, -screen.y)));
  // The drop-down's top-left corner is the anchor's bottom-left one.
  const int32_t bottom = SaturatedAdd(screen.y, SaturatedAdd(height, 1));
  return {screen.x, bottom, SaturatedAdd(screen.x, width), bottom};
}

void MenuBarMenu::Run(runtime_base::MenuItemsModel* model, MenuBarButton* button) {
  const win::RECT at = AnchorBelow(button);
  current_tag_ = button->tag();
  adapter_ = std::make_unique<MenuBarModelAdapter>(model);
  runner_ = std::make_unique<runtime_base::MenuRunner>(
      adapter_->model(), kRunFlags,
      base::BindRepeating(&MenuBarMenu::OnMenuClosed, weak_links_.GetWeakLink()));
  runner_->SetPointerCallback(
      base::BindRepeating(&MenuBarMenu::GetSiblingMenu, weak_links_.GetWeakLink()));
  bar_->set_open_menu(this);
  runner_->RunMenuAt(bar_->GetMenuWindow(), button, at, /*anchor=*/1, /*source_kind=*/1);
}

void MenuBarMenu::RunForKeys(runtime_base::MenuItemsModel* model, MenuBarButton* button) {
  const win::RECT at = AnchorBelow(button);
  for_keys_ = true;
  current_tag_ = button->tag();
  adapter_ = std::make_unique<MenuBarModelAdapter>(model);
  runner_ = std::make_unique<runtime_base::MenuRunner>(
      adapter_->model(), kRunFlags,
      base::BindRepeating(&MenuBarMenu::OnMenuClosed, weak_links_.GetWeakLink()));
  bar_->set_open_menu(this);
  runner_->RunMenuForKeys(bar_->GetMenuWindow(), at);
}

runtime_base::MenuKeyResult MenuBarMenu::HandleKey(uint16_t key_code, int32_t event_flags) {
  if (runner_ == nullptr) return runtime_base::MenuKeyResult::kIgnored;
  return runner_->HandleKey(key_code, event_flags);
}

void MenuBarMenu::GetSiblingMenu(const win::POINT& screen_point) {
  if (bar_ == nullptr) return;
  runtime_base::MenuItemsModel* submenu = nullptr;
  MenuBarButton* button = nullptr;
  if (!bar_->GetMenuAt(screen_point, &submenu, &button) || button->tag() == current_tag_) return;
  const bool already_pending = pending_button_ != nullptr;
  pending_button_ = button;
  if (already_pending) return;
  if (!base::HasCurrentTaskRunner()) {
    CancelRunner();
    return;
  }
  base::GetCurrentTaskRunner()->PostTask(
      KILN_FROM_HERE, base::BindOnce(&MenuBarMenu::CancelRunner, weak_links_.GetWeakLink()));
}

void MenuBarMenu::CancelRunner() {
  if (runner_ != nullptr) runner_->Cancel();
}

void MenuBarMenu::OnMenuClosed() {
  MenuBarView* bar = bar_;
  MenuBarButton* pending = pending_button_;
  delete this;
  // The pending button opens its own menu; it must still be one of the bar's.
  if (bar == nullptr || pending == nullptr) return;
  const std::vector<MenuBarButton*>& buttons = bar->buttons();
  if (std::find(buttons.begin(), buttons.end(), pending) != buttons.end()) pending->Activate();
}

void MenuBarMenu::BarGone() {
  bar_ = nullptr;
  pending_button_ = nullptr;
  if (runner_ != nullptr && runner_->is_running()) {
    runner_->Cancel();  // deletes this
  } else {
    delete this;
  }
}

// ---- MenuBarView.

MenuBarView::MenuBarView(WindowBase* window)
    : window_(window), background_color_(runtime_base::GetSystemColorArgb(win::kColorMenuBar)) {
  SetSolidBackground(background_color_);
}

MenuBarView::~MenuBarView() {
  if (open_menu_ != nullptr) open_menu_->BarGone();
}

uint16_t MenuBarView::AccessKeyOfLabel(const std::u16string& label) {
  for (size_t i = 0; i + 1 < label.size(); ++i) {
    if (label[i] != u'&') continue;
    const char16_t marked = label[i + 1];
    if (marked == u'&') {
      ++i;  // a literal '&'
      continue;
    }
    if (marked >= 0x80) return 0;
    char character = static_cast<char>(marked);
    if (character >= 'a' && character <= 'z') character = static_cast<char>(character - 'a' + 'A');
    bool shifted = false;
    return runtime_base::KeyCodeFromCharacter(character, &shifted);
  }
  return 0;
}

void MenuBarView::RemoveButtons() {
  for (MenuBarButton* button : buttons_) {
    RemoveChildView(button);
    delete button;
  }
  buttons_.clear();
}

void MenuBarView::SetMenu(runtime_base::MenuItemsModel* model) {
  RemoveButtons();
  model_ = model != nullptr ? model->GetWeakLink() : base::WeakLink<runtime_base::MenuItemsModel>();
  // The count is asked again after every button: the model's delegate may change it.
  for (int32_t index = 0; model_.get() != nullptr && index < model_->GetItemCount(); ++index) {
    auto* button = new MenuBarButton(index, model_->GetLabelAt(index), this, background_color_);
    button->set_underline_color(runtime_base::GetSystemColorArgb(win::kColorGrayText));
    button->set_access_key_shown(mnemonics_shown_);
    AddChildView(button);
    buttons_.push_back(button);
  }
  InvalidateLayout();
  Layout();
  SchedulePaint();
}

void MenuBarView::ShowMnemonics(bool shown) {
  mnemonics_shown_ = shown;
  for (MenuBarButton* button : buttons_) {
    if (button->underline_shown() == shown) continue;
    button->set_access_key_shown(shown);
    button->SchedulePaint();
  }
}

int32_t MenuBarView::FindMnemonic(char16_t mnemonic) const {
  for (const MenuBarButton* button : buttons_) {
    if (button->mnemonic() != 0 && button->mnemonic() == mnemonic) return button->tag();
  }
  return -1;
}

int32_t MenuBarView::GetItemIndexForAccessKey(uint16_t key_code) const {
  if (key_code == 0) return -1;
  for (const MenuBarButton* button : buttons_) {
    if (button->access_key() == key_code) return button->index();
  }
  return -1;
}

win::HWND MenuBarView::GetMenuWindow() {
  const runtime_base::Widget* widget = GetWidget();
  win::HWND native = widget != nullptr ? widget->GetNativeWindow() : nullptr;
  if (native == nullptr && window_ != nullptr) {
    native = reinterpret_cast<win::HWND>(static_cast<uintptr_t>(window_->GetNativeHandle()));
  }
  return native;
}

bool MenuBarView::GetMenuAt(const win::POINT& screen_point, runtime_base::MenuItemsModel** submenu,
                            MenuBarButton** button) {
  runtime_base::MenuItemsModel* model = model_.get();
  if (model == nullptr || buttons_.empty()) return false;
  const runtime_base::UiPoint dip =
      runtime_base::ScreenToDipPoint(GetMenuWindow(), {screen_point.x, screen_point.y});
  const runtime_base::UiRect bar = GetBoundsInScreen();
  const runtime_base::UiPoint point = {dip.x - bar.x, dip.y - bar.y};
  if (point.x < 0 || point.x >= width() || point.y < 0 || point.y >= height()) return false;
  for (MenuBarButton* candidate : buttons_) {
    if (!candidate->bounds().Contains(point)) continue;
    if (!model->IsValidIndex(candidate->tag()) ||
        model->GetTypeAt(candidate->tag()) != runtime_base::MenuItemType::kSubmenu) {
      continue;
    }
    *submenu = model->GetSubmenuModelAt(candidate->tag());
    *button = candidate;
    return *submenu != nullptr;
  }
  return false;
}

void MenuBarView::ButtonPressed(MenuBarButton* button) {
  if (in_keyboard_mode()) LeaveKeyboardMode();
  ShowMnemonics(false);
  runtime_base::MenuItemsModel* model = model_.get();
  if (model == nullptr || !model->IsValidIndex(button->tag())) return;
  if (window_ != nullptr && !window_->IsFocused()) window_->Focus(true);
  // Focusing runs the window's script, which may change the menu.
  model = model_.get();
  if (model == nullptr || !model->IsValidIndex(button->tag())) return;
  if (model->GetTypeAt(button->tag()) != runtime_base::MenuItemType::kSubmenu) {
    model->ActivatedAt(button->tag(), 0);
    return;
  }
  runtime_base::MenuItemsModel* submenu = model->GetSubmenuModelAt(button->tag());
  if (submenu == nullptr) return;
  (new MenuBarMenu(this))->Run(submenu, button);
}

void MenuBarView::WatchSystemColors() {
  if (color_watch_ == nullptr) {
    color_watch_ = std::make_unique<runtime_base::SystemSettingRegistration>(this);
  }
}

void MenuBarView::OnSystemColorsChanged() {
  background_color_ = runtime_base::GetSystemColorArgb(win::kColorMenuBar);
  SetSolidBackground(background_color_);
  SchedulePaint();
}

// ---- The keyboard mode.

void MenuBarView::Highlight(int32_t index) {
  highlighted_index_ = index;
  for (MenuBarButton* button : buttons_) {
    const bool highlighted = button->tag() == index;
    if (button->highlighted() == highlighted) continue;
    button->set_highlighted(highlighted);
    button->SchedulePaint();
  }
}

void MenuBarView::EnterKeyboardMode() {
  if (buttons_.empty()) return;
  ShowMnemonics(true);
  Highlight(0);
}

void MenuBarView::LeaveKeyboardMode() {
  if (open_menu_ != nullptr && open_menu_->for_keys()) {
    MenuBarMenu* menu = open_menu_;
    open_menu_ = nullptr;
    menu->BarGone();  // closes it without opening another
  }
  Highlight(-1);
  ShowMnemonics(false);
}

void MenuBarView::MoveHighlight(int32_t step) {
  const int32_t count = static_cast<int32_t>(buttons_.size());
  if (count == 0) return;
  const bool reopen = open_menu_ != nullptr && open_menu_->for_keys();
  if (reopen) {
    MenuBarMenu* menu = open_menu_;
    open_menu_ = nullptr;
    menu->BarGone();
  }
  Highlight(((highlighted_index_ + step) % count + count) % count);
  // An open drop-down stays open: the new button's takes its place.
  if (reopen) OpenHighlighted(/*run=*/false, 0);
}

void MenuBarView::OpenHighlighted(bool run, int32_t event_flags) {
  runtime_base::MenuItemsModel* model = model_.get();
  const int32_t index = highlighted_index_;
  if (model == nullptr || !model->IsValidIndex(index) ||
      index >= static_cast<int32_t>(buttons_.size())) {
    return;
  }
  if (model->GetTypeAt(index) == runtime_base::MenuItemType::kSubmenu) {
    runtime_base::MenuItemsModel* submenu = model->GetSubmenuModelAt(index);
    if (submenu != nullptr) {
      (new MenuBarMenu(this))->RunForKeys(submenu, buttons_[static_cast<size_t>(index)]);
    }
    return;
  }
  if (!run) return;
  // The mode ends before the item's script runs, which may destroy the bar.
  LeaveKeyboardMode();
  model->ActivatedAt(index, event_flags);
}

bool MenuBarView::HandleKeyboardKey(uint16_t key_code, int32_t event_flags) {
  if (!in_keyboard_mode()) return false;
  base::WeakLink<MenuBarView> self = weak_links_.GetWeakLink();
  if (open_menu_ != nullptr && open_menu_->for_keys()) {
    switch (open_menu_->HandleKey(key_code, event_flags)) {
      case runtime_base::MenuKeyResult::kPrevious:
        MoveHighlight(-1);
        return true;
      case runtime_base::MenuKeyResult::kNext:
        MoveHighlight(1);
        return true;
      case runtime_base::MenuKeyResult::kHandled:
      case runtime_base::MenuKeyResult::kIgnored:
        break;
    }
    // An item that ran may have destroyed the bar. Escape closing the drop-down keeps the
    // highlight on its button; an item that ran ends the mode.
    if (self.get() == nullptr) return true;
    if (open_menu_ == nullptr && key_code != kKeyEscape) LeaveKeyboardMode();
    return true;
  }
  // A drop-down the pointer opened answers by itself; keys wait for it.
  if (open_menu_ != nullptr) return true;
  switch (key_code) {
    case kKeyLeft:
      MoveHighlight(-1);
      return true;
    case kKeyRight:
      MoveHighlight(1);
      return true;
    case kKeyUp:
    case kKeyDown:
      OpenHighlighted(/*run=*/false, event_flags);
      return true;
    case kKeyEnter:
    case kKeySpace:
      OpenHighlighted(/*run=*/true, event_flags);
      return true;
    case kKeyEscape:
      LeaveKeyboardMode();
      return true;
    default:
      break;
  }
  // A letter opens (or runs) the button its mnemonic marks; key codes of letters are their
  // upper-case characters.
  const int32_t index = key_code < 0x80 ? FindMnemonic(static_cast<char16_t>(key_code)) : -1;
  if (index >= 0) {
    Highlight(index);
    OpenHighlighted(/*run=*/true, event_flags);
  }
  return true;
}

bool MenuBarView::OpenItem(int32_t index) {
  runtime_base::MenuItemsModel* model = model_.get();
  if (model == nullptr || index < 0 || index >= static_cast<int32_t>(buttons_.size())) {
    return false;
  }
  runtime_base::MenuItemsModel* submenu = model->GetSubmenuModelAt(index);
  if (submenu == nullptr) return false;
  const win::HWND native = GetMenuWindow();
  const runtime_base::UiRect button = runtime_base::DipToScreenRect(
      native, buttons_[static_cast<size_t>(index)]->GetBoundsInScreen());
  // The submenu drops down from the button's bottom-left corner.
  const int32_t bottom = button.y + button.height;
  const win::RECT anchor = {button.x, bottom, button.x + button.width, bottom};
  runtime_base::MenuRunner runner(submenu, runtime_base::kMenuRunKeyboardNavigation,
                                  base::BindRepeating([] {}));
  runner.RunMenuAt(native, nullptr, anchor, 0, 0);
  return true;
}

bool MenuBarView::OnMousePressed(const runtime_base::UiPoint& point) {
  for (MenuBarButton* button : buttons_) {
    if (button->bounds().Contains(point)) {
      ButtonPressed(button);
      return true;
    }
  }
  return false;
}

void MenuBarView::Layout() {
  int32_t x = 0;
  for (MenuBarButton* button : buttons_) {
    const int32_t width = button->GetPreferredSize().width;
    button->SetBoundsRect({x, 0, width, kHeight});
    x += width;
  }
}

runtime_base::UiSize MenuBarView::GetPreferredSize() const {
  int32_t width = 0;
  for (const MenuBarButton* button : buttons_) width += button->GetPreferredSize().width;
  return {width, kHeight};
}

}  // namespace app
