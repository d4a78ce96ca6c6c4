#include "app/api/window/menu_bar_view.h"

#include <utility>

#include "app/host/window_base.h"
#include "base/callback/bind.h"
#include "gfx2d/canvas.h"
#include "gfx2d/paint.h"
#include "gfx2d/typeface.h"
#include "runtime_base/ui/key_codes.h"
#include "runtime_base/ui/menu_runner.h"
#include "runtime_base/ui/views/dip_conversion.h"
#include "runtime_base/ui/views/widget.h"
#include "win/desktop_text.h"
#include "win/system_pictures.h"

namespace app {
namespace {

// The label's characters without its access-key marks.
int32_t VisibleLength(const std::u16string& label) {
  int32_t length = 0;
  for (size_t i = 0; i < label.size(); ++i) {
    if (label[i] == u'&' && i + 1 < label.size()) ++i;  // "&x" shows x, "&&" shows '&'
    ++length;
  }
  return length;
}

// The index in the shown label (marks taken out) of the character the first single '&' marks;
// the label's length when none.
size_t MarkedIndex(const std::u16string& label) {
  size_t shown = 0;
  for (size_t i = 0; i < label.size(); ++i) {
    if (label[i] == u'&' && i + 1 < label.size()) {
      if (label[i + 1] != u'&') return shown;
      ++i;
    }
    ++shown;
  }
  return shown;
}

}  // namespace

MenuBarItemButton::MenuBarItemButton(int32_t index, std::u16string label, uint16_t access_key)
    : index_(index), label_(std::move(label)), access_key_(access_key) {}

void MenuBarItemButton::OnPaint(gfx2d::Canvas* canvas) {
  static const base::RefPtr<gfx2d::Typeface> face =
      gfx2d::Typeface::MakeFromFile(win::kDesktopFontPath, 0);
  if (!face) return;
  const std::u16string shown = win::MenuLabelText(label_);
  gfx2d::Paint paint(MenuBarView::kTextColor);
  paint.SetAntiAlias(true);
  paint.SetTypeface(face);
  paint.SetTextSize(static_cast<float>(win::kDesktopTextSize));
  paint.SetTextEncoding(gfx2d::TextEncoding::kUtf16);
  const int size = win::kDesktopTextSize;
  const int ascent = win::DesktopTextAscent(size);
  const int baseline = (height() + ascent - win::DesktopTextDescent(size) + 1) / 2;
  const float left = static_cast<float>(MenuBarView::kButtonPadding / 2);
  canvas->DrawText(shown.data(), shown.size() * sizeof(char16_t), left,
                   static_cast<float>(baseline), paint);
  if (!access_key_shown_ || access_key_ == 0) return;
  // The access key's character is underlined, one pixel below the baseline.
  const size_t marked = MarkedIndex(label_);
  if (marked >= shown.size()) return;
  const int from = win::MeasureDesktopText(std::u16string_view(shown).substr(0, marked), size);
  const int to = win::MeasureDesktopText(std::u16string_view(shown).substr(0, marked + 1), size);
  canvas->DrawRect(
      gfx2d::Rect::MakeXYWH(left + static_cast<float>(from), static_cast<float>(baseline + 1),
                            static_cast<float>(to - from), 1),
      paint);
}

runtime_base::UiSize MenuBarItemButton::GetPreferredSize() const {
  return {MenuBarView::kButtonPadding + MenuBarView::kCharacterWidth * VisibleLength(label_),
          MenuBarView::kHeight};
}

MenuBarView::MenuBarView(WindowBase* window) : window_(window) {
  SetSolidBackground(kBackgroundColor);
}

MenuBarView::~MenuBarView() = default;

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
  for (MenuBarItemButton* button : buttons_) {
    RemoveChildView(button);
    delete button;
  }
  buttons_.clear();
}

void MenuBarView::SetMenu(runtime_base::BaseMenuModel* model) {
  RemoveButtons();
  model_ = model != nullptr ? model->GetWeakLink() : base::WeakLink<runtime_base::BaseMenuModel>();
  if (model == nullptr) return;
  for (int32_t index = 0; index < model->GetItemCount(); ++index) {
    const std::u16string label = model->GetLabelAt(index);
    auto* button = new MenuBarItemButton(index, label, AccessKeyOfLabel(label));
    button->set_access_key_shown(access_keys_shown_);
    AddChildView(button);
    buttons_.push_back(button);
  }
  InvalidateLayout();
  Layout();
  SchedulePaint();
}

void MenuBarView::ShowAccessKeys(bool show) {
  access_keys_shown_ = show;
  for (MenuBarItemButton* button : buttons_) button->set_access_key_shown(show);
  SchedulePaint();
}

int32_t MenuBarView::GetItemIndexForAccessKey(uint16_t key_code) const {
  if (key_code == 0) return -1;
  for (const MenuBarItemButton* button : buttons_) {
    if (button->access_key() == key_code) return button->index();
  }
  return -1;
}

bool MenuBarView::OpenItem(int32_t index) {
  runtime_base::BaseMenuModel* model = model_.get();
  if (model == nullptr || index < 0 || index >= static_cast<int32_t>(buttons_.size())) {
    return false;
  }
  runtime_base::BaseMenuModel* submenu = model->GetSubmenuModelAt(index);
  if (submenu == nullptr) return false;
  const runtime_base::Widget* widget = GetWidget();
  win::HWND native = widget != nullptr ? widget->GetNativeWindow() : nullptr;
  if (native == nullptr && window_ != nullptr) {
    native = reinterpret_cast<win::HWND>(static_cast<uintptr_t>(window_->GetNativeHandle()));
  }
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
  for (const MenuBarItemButton* button : buttons_) {
    if (button->bounds().Contains(point)) return OpenItem(button->index());
  }
  return false;
}

void MenuBarView::Layout() {
  int32_t x = 0;
  for (MenuBarItemButton* button : buttons_) {
    const int32_t width = button->GetPreferredSize().width;
    button->SetBoundsRect({x, 0, width, kHeight});
    x += width;
  }
}

runtime_base::UiSize MenuBarView::GetPreferredSize() const {
  int32_t width = 0;
  for (const MenuBarItemButton* button : buttons_) width += button->GetPreferredSize().width;
  return {width, kHeight};
}

}  // namespace app
