#include "app/api/window/suggestion_popup_view.h"

#include <algorithm>
#include <utility>

#include "app/api/window/suggestion_popup.h"
#include "base/callback/bind.h"
#include "base/tasks/task_runner.h"
#include "base/tasks/task_runner_handle.h"
#include "base/text/text_direction.h"
#include "base/time/time_values.h"
#include "gfx2d/canvas.h"
#include "gfx2d/drawing_canvas.h"
#include "gfx2d/paint.h"

namespace app {
namespace {

int64_t WallClockMicroseconds() { return base::WallTime::Now().ToMicrosecondsSince1601(); }

SuggestionPopupView::Clock clock = &WallClockMicroseconds;

constexpr uint16_t kTab = 9;
constexpr uint16_t kEnter = 13;
constexpr uint16_t kEscape = 27;
constexpr uint16_t kPageUp = 33;
constexpr uint16_t kPageDown = 34;
constexpr uint16_t kUp = 38;
constexpr uint16_t kDown = 40;

gfx2d::Rect ToRect(const runtime_base::UiRect& rect) {
  return gfx2d::Rect::MakeXYWH(static_cast<float>(rect.x), static_cast<float>(rect.y),
                               static_cast<float>(rect.width), static_cast<float>(rect.height));
}

}  // namespace

void SuggestionPopupView::SetClockForTesting(Clock test_clock) {
  clock = test_clock != nullptr ? test_clock : &WallClockMicroseconds;
}

SuggestionPopupView::SuggestionPopupView(SuggestionPopup* model, runtime_base::Widget* parent)
    : model_(model), parent_(parent) {
  set_owned_by_client();  // the model owns the view, the widget only shows it
  RebuildRows();
}

SuggestionPopupView::~SuggestionPopupView() {
  weak_links_.Invalidate();
  Unobserve();
  mirror_.reset();
  if (widget_ != nullptr && !widget_->IsClosed()) widget_->CloseNow();
  widget_.reset();
}

void SuggestionPopupView::Show() {
  if (model_ == nullptr) return;
  const bool made = widget_ == nullptr;
  if (made) {
    if (parent_ != nullptr) {
      parent_->AddObserver(this);
      observing_parent_ = true;
      runtime_base::WindowFocusKeeper* focus = parent_->GetWindowFocusKeeper();
      focus->RegisterAccelerator({kEnter, 0, 0}, runtime_base::AcceleratorPriority::kNormal, this);
      focus->RegisterAccelerator({kEscape, 0, 0}, runtime_base::AcceleratorPriority::kNormal, this);
    }
    widget_ = std::make_unique<runtime_base::Widget>();
    runtime_base::WidgetInitParams params;
    params.type = runtime_base::WidgetInitParams::Type::kPopup;
    params.delegate = this;
    params.bounds = model_->popup_bounds();
    params.remove_standard_frame = true;
    params.activatable = false;
    params.parent = parent_ != nullptr ? parent_->GetNativeWindow() : nullptr;
    widget_->Init(std::move(params));
    shown_time_ = clock();
  }
  UpdateBounds();
  widget_->ShowInactive();
}

void SuggestionPopupView::Unobserve() {
  if (!observing_parent_ || parent_ == nullptr) return;
  observing_parent_ = false;
  parent_->RemoveObserver(this);
  runtime_base::WindowFocusKeeper* focus = parent_->GetWindowFocusKeeper();
  focus->UnregisterAccelerator({kEnter, 0, 0}, this);
  focus->UnregisterAccelerator({kEscape, 0, 0}, this);
}

void SuggestionPopupView::Hide() {
  model_ = nullptr;
  Unobserve();
  if (widget_ != nullptr && !widget_->IsClosed()) widget_->CloseNow();
}

void SuggestionPopupView::HideThroughModel() {
  if (model_ != nullptr) model_->ClosePopup();  // deletes this
}

void SuggestionPopupView::RebuildRows() {
  while (!children().empty()) {
    View* row = children().back();
    RemoveChildView(row);
    delete row;
  }
  if (model_ == nullptr) return;
  for (int32_t i = 0; i < model_->RowCount(); ++i) {
    auto* row = new SuggestionRowView(model_->ValueAt(i));
    // The list takes the pointer over its rows.
    row->set_targets_events(false);
    AddChildView(row);
    row->SetBoundsRect(RowBounds(i));
  }
  if (!no_selection_ && selected_ >= model_->RowCount()) no_selection_ = true;
}

void SuggestionPopupView::UpdateBounds() {
  if (model_ == nullptr || widget_ == nullptr) return;
  widget_->SetBounds(model_->popup_bounds());
  for (size_t i = 0; i < children().size(); ++i) {
    children()[i]->SetBoundsRect(RowBounds(static_cast<int32_t>(i)));
  }
  SchedulePaint();
  if (mirror_ != nullptr) PaintNow();
}

runtime_base::UiRect SuggestionPopupView::RowBounds(int32_t row) const {
  const int32_t width = model_ != nullptr ? model_->popup_bounds().width : this->width();
  return {1, 1 + SuggestionPopup::kRowHeight * row, std::max(0, width - 2),
          SuggestionPopup::kRowHeight};
}

int32_t SuggestionPopupView::RowAt(int32_t y) const {
  const int32_t count = model_ != nullptr ? model_->RowCount() : 0;
  for (int32_t i = 0; i < count; ++i) {
    if (SuggestionPopup::kRowHeight * i + 25 >= y) return i;
  }
  return count - 1;
}

void SuggestionPopupView::SetSelection(std::optional<int32_t> row) {
  if (row == selection()) return;
  if (row && (model_ == nullptr || *row < 0 || *row >= model_->RowCount())) return;
  no_selection_ = !row.has_value();
  selected_ = row.value_or(0);
  SchedulePaint();
  if (mirror_ != nullptr) PaintNow();
}

bool SuggestionPopupView::AcceptSelection() {
  if (no_selection_ || model_ == nullptr || selected_ >= model_->RowCount()) return false;
  SuggestionPopup* model = model_;
  model->ChooseRow(selected_);
  Hide();
  model->ClearView();  // deletes this
  return true;
}

bool SuggestionPopupView::HandlePageKey(uint16_t key_code) {
  if (model_ == nullptr) return false;
  const int32_t count = model_->RowCount();
  switch (key_code) {
    case kTab:
      AcceptSelection();
      return false;
    case kEnter:
      return AcceptSelection();
    case kEscape:
      HideThroughModel();
      return true;
    case kPageUp:
      SetSelection(0);
      return true;
    case kUp:
      SetSelection(no_selection_ || selected_ == 0 ? count - 1 : selected_ - 1);
      return true;
    case kPageDown:
      SetSelection(count - 1);
      return true;
    case kDown:
      SetSelection(no_selection_ || selected_ + 1 >= count ? 0 : selected_ + 1);
      return true;
  }
  return false;
}

bool SuggestionPopupView::AcceleratorPressed(const runtime_base::KeyboardAccelerator& accelerator) {
  if (accelerator.modifiers != 0) return false;
  if (accelerator.key_code == kEscape) {
    HideThroughModel();
    return true;
  }
  if (accelerator.key_code == kEnter) return AcceptSelection();
  return false;
}

bool SuggestionPopupView::Inside(const runtime_base::UiPoint& point) const {
  return point.x >= 0 && point.y >= 0 && point.x < width() && point.y < height();
}

bool SuggestionPopupView::OnMousePressed(const runtime_base::UiPoint& point) {
  if (!Inside(point)) {
    SetSelection(std::nullopt);
    return false;
  }
  SetSelection(RowAt(point.y));
  return true;
}

void SuggestionPopupView::OnMouseMoved(const runtime_base::UiPoint& point) {
  // A list that appears under a resting pointer must not select what happens to be there.
  if (clock() - shown_time_ <= kMoveGuardMicroseconds) return;
  SetSelection(Inside(point) ? std::optional<int32_t>(RowAt(point.y)) : std::nullopt);
}

void SuggestionPopupView::OnMouseReleased(const runtime_base::UiPoint& point,
                                          int32_t button_flags) {
  if ((button_flags & kButtonMask) != kLeftButton || !Inside(point)) return;
  SetSelection(RowAt(point.y));
  AcceptSelection();
}

void SuggestionPopupView::OnMouseExited() { SetSelection(std::nullopt); }

void SuggestionPopupView::OnMouseCaptureLost() {
  // The capture goes while the toolkit is still dispatching: clear afterwards.
  if (!base::HasCurrentTaskRunner()) {
    SetSelection(std::nullopt);
    return;
  }
  base::GetCurrentTaskRunner()->PostTask(KILN_FROM_HERE,
                                         base::BindOnce(
                                             [](base::WeakLink<SuggestionPopupView> view) {
                                               if (view) view->SetSelection(std::nullopt);
                                             },
                                             weak_links_.GetWeakLink()));
}

bool SuggestionPopupView::OnGestureEvent(int32_t type, const runtime_base::UiPoint& point) {
  switch (type) {
    case 24:
    case 26:
    case 28:
      SetSelection(Inside(point) ? std::optional<int32_t>(RowAt(point.y)) : std::nullopt);
      return true;
    case 25:
    case 27:
      if (!Inside(point)) {
        SetSelection(std::nullopt);
        return true;
      }
      SetSelection(RowAt(point.y));
      AcceptSelection();
      return true;
    case 29:
    case 43:
      SetSelection(std::nullopt);
      return true;
  }
  return false;
}

void SuggestionPopupView::OnFocusMovedTo(win::HWND window) {
  if (widget_ != nullptr && window == widget_->GetNativeWindow()) return;
  HideThroughModel();
}

void SuggestionPopupView::OnWidgetDestroying(runtime_base::Widget* widget) {
  if (widget == parent_) HideThroughModel();
}

void SuggestionPopupView::SetMirror(std::unique_ptr<OffscreenPopupMirror> mirror) {
  mirror_ = std::move(mirror);
}

void SuggestionPopupView::PaintNow() {
  if (mirror_ != nullptr) {
    OnPaint(nullptr);
    return;
  }
  if (widget_ != nullptr && !widget_->IsClosed()) widget_->PaintNow();
}

void SuggestionPopupView::OnPaint(gfx2d::Canvas* canvas) {
  if (model_ == nullptr || static_cast<int32_t>(children().size()) != model_->RowCount()) return;
  if (mirror_ == nullptr) {
    if (canvas != nullptr) PaintRows(canvas);
    return;
  }
  // An off-screen page: the list goes into a bitmap of its own for the page's frames.
  const runtime_base::UiRect in_view = model_->popup_bounds_in_view();
  if (in_view.width <= 0 || in_view.height <= 0) return;
  gfx2d::Bitmap bitmap;
  if (!bitmap.Allocate(gfx2d::ImageInfo::MakeN32Premul(in_view.width, in_view.height))) return;
  {
    gfx2d::DirectDrawingCanvas holder(bitmap);
    PaintRows(holder.canvas());
  }
  mirror_bitmap_ = bitmap;
  mirror_->set_bounds({in_view.x, in_view.y, in_view.width, in_view.height});
  if (mirror_->view_host() != nullptr) mirror_->SetBitmap(bitmap);
}

void SuggestionPopupView::PaintRows(gfx2d::Canvas* canvas) {
  const runtime_base::UiRect bounds = {0, 0, model_->popup_bounds().width,
                                       model_->popup_bounds().height};
  canvas->DrawRect(ToRect(bounds), gfx2d::Paint(kBackgroundColor));
  // The one-pixel border.
  const gfx2d::Paint border(kBorderColor);
  canvas->DrawRect(gfx2d::Rect::MakeXYWH(0, 0, static_cast<float>(bounds.width), 1), border);
  canvas->DrawRect(gfx2d::Rect::MakeXYWH(0, static_cast<float>(bounds.height - 1),
                                         static_cast<float>(bounds.width), 1),
                   border);
  canvas->DrawRect(gfx2d::Rect::MakeXYWH(0, 0, 1, static_cast<float>(bounds.height)), border);
  canvas->DrawRect(gfx2d::Rect::MakeXYWH(static_cast<float>(bounds.width - 1), 0, 1,
                                         static_cast<float>(bounds.height)),
                   border);
  const bool right_to_left = base::IsRightToLeftUi();
  for (int32_t i = 0; i < model_->RowCount(); ++i) {
    const runtime_base::UiRect row = RowBounds(i);
    const bool selected = !no_selection_ && selected_ == i;
    canvas->DrawRect(ToRect(row), gfx2d::Paint(selected ? kSelectedColor : kBackgroundColor));
    // The value at the reading edge, the label at the other one, 8 pixels in: left to right the
    // value starts at the left, right to left (the interface's direction) it ends at the right.
    const int32_t left = row.x + 8;
    const int32_t right = row.x + row.width - 8;
    const float baseline = static_cast<float>(row.y + row.height / 2 + 4);
    const std::u16string value = model_->ValueAt(i);
    const gfx2d::Paint value_paint = SuggestionTextPaint(true, kValueColor);
    if (value_paint.typeface()) {
      const int32_t x = right_to_left ? right - SuggestionTextWidth(value, true) : left;
      canvas->DrawText(value.data(), value.size() * sizeof(char16_t), static_cast<float>(x),
                       baseline, value_paint);
    }
    const std::u16string label = model_->LabelAt(i);
    const gfx2d::Paint label_paint = SuggestionTextPaint(false, kLabelColor);
    if (label.empty() || !label_paint.typeface()) continue;
    const int32_t x = right_to_left ? left : right - SuggestionTextWidth(label, false);
    canvas->DrawText(label.data(), label.size() * sizeof(char16_t), static_cast<float>(x), baseline,
                     label_paint);
  }
}

}  // namespace app
