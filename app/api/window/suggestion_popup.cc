/*
 * Keeps the value and label rows suggested for a form field, works out where their list goes on
 * the displays, and sends a picked value to the page's frame. Showing records the field as an
 * anchor and creates the view, setting rows refills that view, and placing computes the final
 * bounds from anchor and rows, so placement comes after both. The popup owns the view, and a null
 * view_ is what hidden means. A map shared by all popups leads from a native view to its newest
 * one.
 */
#include "app/api/window/suggestion_popup.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>

#include "app/api/offscreen/view_host.h"
#include "app/api/window/suggestion_popup_view.h"
#include "app/messages/host_message_kinds.h"
#include "base/check/check.h"
#include "gfx2d/text_blob.h"
#include "gfx2d/typeface.h"
#include "runtime_base/page/hosted_page.h"
#include "runtime_base/page/view_host.h"
#include "runtime_base/ui/views/display_provider.h"
#include "runtime_base/ui/views/widget.h"
#include "win/desktop/desktop_text.h"

namespace app {
namespace {

// The map is allocated once and never freed, so a popup destroyed late in process exit can still
// look itself up.
std::map<win::HWND, SuggestionPopup*>& PopupsByView() {
  static auto* const popups = new std::map<win::HWND, SuggestionPopup*>;
  return *popups;
}

int32_t Saturate(int64_t value) {
  return static_cast<int32_t>(std::clamp<int64_t>(value, std::numeric_limits<int32_t>::min(),
                                                  std::numeric_limits<int32_t>::max()));
}

// Rounds down into the 32-bit range (NaN gives 0).
int64_t Floor(float value) {
  if (std::isnan(value)) return 0;
  // Clamping happens in double, which holds both int32 limits exactly, and before the cast,
  // because casting an out-of-range value is undefined. 10.7 gives 10 and -0.5 gives -1.
  const double floored = std::floor(static_cast<double>(value));
  return static_cast<int64_t>(std::clamp<double>(floored, std::numeric_limits<int32_t>::min(),
                                                 std::numeric_limits<int32_t>::max()));
}

}  // namespace

// MeasureText takes a length in bytes, hence the sizeof: three UTF-16 units are passed as 6. The
// result is rounded up so that a fractional width is not cut off, and it is 0 when no typeface
// could be loaded.
int32_t SuggestionTextWidth(const std::u16string& text, bool value) {
  const gfx2d::Paint paint = SuggestionTextPaint(value, 0);
  if (!paint.typeface()) return 0;
  return static_cast<int32_t>(
      std::ceil(gfx2d::MeasureText(text.data(), text.size() * sizeof(char16_t), paint)));
}

gfx2d::Paint SuggestionTextPaint(bool value, uint32_t color) {
  // Both faces are loaded on the first call and shared by later ones. If the bold file is missing,
  // values fall back to the regular face but keep their own text size.
  static const base::RefPtr<gfx2d::Typeface> regular =
      gfx2d::Typeface::MakeFromFile(win::kDesktopFontPath, 0);
  static const base::RefPtr<gfx2d::Typeface> bold =
      gfx2d::Typeface::MakeFromFile(kSuggestionValueFontPath, 0);
  gfx2d::Paint paint(color);
  paint.SetAntiAlias(true);
  paint.SetTypeface(value && bold ? bold : regular);
  paint.SetTextSize(static_cast<float>(value ? SuggestionPopup::kValueTextSize
                                             : SuggestionPopup::kLabelTextSize));
  paint.SetTextEncoding(gfx2d::TextEncoding::kUtf16);
  return paint;
}

ViewHost* FindOffscreenViewForFrame(runtime_base::HostedFrame* frame) {
  if (frame == nullptr || frame->GetProcessHost() == nullptr) return nullptr;
  // The cast yields null both when no view host has these ids and when the one found is not an
  // off-screen ViewHost.
  return dynamic_cast<ViewHost*>(
      runtime_base::FindViewHost(frame->GetProcessHost()->GetId(), frame->GetRoutingId()));
}

// ---- OffscreenPopupMirror.

OffscreenPopupMirror::OffscreenPopupMirror(SuggestionPopupView* view)
    : OverlayProxy(gfx2d::IntRect{0, 0, 0, 0}), view_(view) {}

OffscreenPopupMirror::~OffscreenPopupMirror() { SetObserver(nullptr); }

void OffscreenPopupMirror::SetObserver(ViewHost* observer) {
  // Leaving the old host before joining the new one keeps the mirror in at most one overlay list.
  // The destructor passes null, so no host is left with a dangling pointer.
  if (view_host_ != nullptr) view_host_->RemoveOverlayProxy(this);
  view_host_ = observer;
  if (view_host_ != nullptr) view_host_->AddOverlayProxy(this);
}

// ---- SuggestionPopup.

SuggestionPopup::SuggestionPopup(win::HWND native_view) : native_view_(native_view) {
  if (native_view_ != nullptr) PopupsByView()[native_view_] = this;
}

SuggestionPopup::~SuggestionPopup() {
  ClosePopup();
  auto found = PopupsByView().find(native_view_);
  // An older popup may be destroyed after a newer one took over its entry; the comparison with
  // this keeps the newer entry in place.
  if (found != PopupsByView().end() && found->second == this) PopupsByView().erase(found);
}

SuggestionPopup* SuggestionPopup::ForNativeView(win::HWND native_view) {
  if (native_view == nullptr) return nullptr;
  auto found = PopupsByView().find(native_view);
  return found == PopupsByView().end() ? nullptr : found->second;
}

void SuggestionPopup::Show(runtime_base::HostedFrame* frame_host, bool offscreen,
                           runtime_base::Widget* widget, const WindowRect& element_bounds) {
  element_bounds_ = element_bounds;
  ShowForField(frame_host, offscreen, widget, static_cast<float>(element_bounds.x),
               static_cast<float>(element_bounds.y), static_cast<float>(element_bounds.width),
               static_cast<float>(element_bounds.height));
}

void SuggestionPopup::ShowForField(runtime_base::HostedFrame* frame_host, bool offscreen,
                                   runtime_base::Widget* parent, float x, float y, float width,
                                   float height) {
  frame_host_ = frame_host;
  parent_ = parent;
  offscreen_ = offscreen;
  // The field's bottom-left corner and its size, rounded down.
  popup_bounds_in_view_ = runtime_base::MakeSaturatedRect(Floor(x), Floor(y + height),
                                                          std::max<int64_t>(Floor(width), 0),
                                                          std::max<int64_t>(Floor(height), 0));
  runtime_base::UiPoint origin = {popup_bounds_in_view_.x, popup_bounds_in_view_.y};
  // Without a parent root view the field's coordinates are used as screen coordinates.
  if (parent_ != nullptr && parent_->GetRootView() != nullptr) {
    const runtime_base::UiRect root = parent_->GetRootView()->GetBoundsInScreen();
    origin = {Saturate(int64_t{root.x} + origin.x), Saturate(int64_t{root.y} + origin.y)};
  }
  popup_bounds_ = runtime_base::MakeSaturatedRect(origin.x, origin.y, popup_bounds_in_view_.width,
                                                  popup_bounds_in_view_.height);
  // The anchor has the field's size but starts at its bottom edge: a field at y 100 with height
  // 24.5 gives an anchor at y 124 with height 24.
  anchor_bounds_ = popup_bounds_;
  // Destroys the old view before the new one is constructed; assignment alone would let both exist
  // for a moment.
  view_.reset();
  view_ = std::make_unique<SuggestionPopupView>(this, parent_);
  view_->Show();
  if (!offscreen_) return;
  // The page's off-screen view composes the list into its frames.
  ViewHost* offscreen_view = FindOffscreenViewForFrame(frame_host_);
  auto mirror = std::make_unique<OffscreenPopupMirror>(view_.get());
  OffscreenPopupMirror* added = mirror.get();
  view_->SetMirror(std::move(mirror));
  // The view already owns the mirror here, so the raw pointer stays valid. A null host leaves the
  // mirror unattached.
  added->SetObserver(offscreen_view);
}

void SuggestionPopup::ClosePopup() {
  if (view_ == nullptr) return;
  // view_ is emptied before Hide runs, so a nested ClosePopup or ClearView finds nothing to do and
  // the view is destroyed once, on return.
  std::unique_ptr<SuggestionPopupView> view = std::move(view_);
  view->Hide();
}

void SuggestionPopup::ClearView() { std::unique_ptr<SuggestionPopupView> view = std::move(view_); }

void SuggestionPopup::SetRows(const std::vector<std::u16string>& values,
                              const std::vector<std::u16string>& labels) {
  values_ = values;
  labels_ = labels;
  // Drops surplus labels and pads missing ones, so labels_ can be indexed with any row index.
  labels_.resize(values_.size());
  if (view_ == nullptr || view_->model() != this) return;
  if (values_.empty()) {
    ClosePopup();
    return;
  }
  // This does not recompute popup_bounds_; PlacePopup has to follow for the size to match the new
  // rows.
  view_->RebuildRows();
  view_->UpdateBounds();
}

int32_t SuggestionPopup::DesiredWidth() const {
  int32_t width = anchor_bounds_.width;
  for (size_t i = 0; i < values_.size(); ++i) {
    // Summed in 64 bits, then saturated. A label of 30 and a value of 50 need 113 with the label
    // extra, so a 200 wide anchor still decides.
    const int64_t row = int64_t{SuggestionTextWidth(labels_[i], false)} +
                        SuggestionTextWidth(values_[i], true) +
                        (labels_[i].empty() ? kPlainExtraWidth : kLabelExtraWidth);
    width = std::max(width, Saturate(row));
  }
  return width;
}

void SuggestionPopup::PlacePopup(int32_t height_compensation) {
  height_compensation_ = height_compensation;
  const int64_t wanted_width = DesiredWidth();
  const int64_t wanted_height = DesiredHeight();
  const int64_t x = anchor_bounds_.x;
  const int64_t w = anchor_bounds_.width;
  const int64_t h = anchor_bounds_.height;
  // The compensation is applied to a local copy, so repeated calls do not add up.
  const int64_t y = Saturate(int64_t{anchor_bounds_.y} - height_compensation);
  // The displays nearest to the two corners the popup could reach.
  const runtime_base::DisplayProvider* displays = runtime_base::DisplayProvider::Get();
  const runtime_base::Display top_left = displays->GetDisplayNearestPoint(
      {Saturate(x + w - wanted_width), Saturate(y - wanted_height)});
  const runtime_base::Display bottom_right = displays->GetDisplayNearestPoint(
      {Saturate(x + wanted_width), Saturate(y + h + wanted_height)});
  // The limits may come from two different displays, so the popup can span neighbouring monitors.
  const int64_t leftmost = top_left.bounds.x;
  const int64_t topmost = top_left.bounds.y;
  const int64_t rightmost = int64_t{bottom_right.bounds.x} + bottom_right.bounds.width;
  const int64_t bottommost = int64_t{bottom_right.bounds.y} + bottom_right.bounds.height;
  // Horizontally: to the right from the field's left edge, or to the left from its right edge.
  const int64_t right_start = std::max(leftmost, std::min(rightmost, x));
  const int64_t left_end = std::max(leftmost, std::min(rightmost, x + w));
  const int64_t right_space = rightmost - right_start;
  const int64_t left_space = left_end - leftmost;
  const int64_t width = std::min(wanted_width, std::max(right_space, left_space));
  // On a 400 wide display, an anchor at x 330 with width 60 has 70 to the right and 390 to the
  // left, so a 300 wide popup starts at 90. Equal room keeps it growing right.
  const bool grows_left = right_space < width && right_space < left_space;
  const int64_t popup_x = grows_left ? left_end - width : right_start;
  // Vertically: below the field, or above it when there is less room below than needed and more
  // above.
  const int64_t top_end = std::max(topmost, std::min(bottommost, y));
  const int64_t bottom_start = std::max(topmost, std::min(bottommost, y + h));
  const int64_t space_below = bottommost - top_end;
  const int64_t space_above = bottom_start - topmost;
  // With a display bottom of 1080, an anchor at y 1064 and 74 wanted, the room below is 16, so the
  // popup opens above at 990. A tie opens below.
  const bool opens_above = space_below < wanted_height && space_below < space_above;
  const int64_t popup_y = opens_above ? top_end - wanted_height : bottom_start;
  popup_bounds_ = runtime_base::MakeSaturatedRect(popup_x, popup_y, width, wanted_height);
  // Only the size follows the placement; the position in the view stays as ShowForField set it.
  popup_bounds_in_view_ = runtime_base::MakeSaturatedRect(
      popup_bounds_in_view_.x, popup_bounds_in_view_.y, width, wanted_height);
  if (view_ != nullptr) view_->UpdateBounds();
}

void SuggestionPopup::ChooseRow(int32_t index) {
  // The range test comes first because ValueAt is fatal for a bad index. Choosing does not close
  // the popup here.
  if (frame_host_ == nullptr || index < 0 || index >= RowCount()) return;
  frame_host_->Send(
      std::make_unique<AcceptSuggestionMessage>(frame_host_->GetRoutingId(), ValueAt(index)));
}

std::u16string SuggestionPopup::ValueAt(int32_t index) const {
  KILN_CHECK(index >= 0 && index < RowCount(), "a suggestion row that does not exist");
  return values_[static_cast<size_t>(index)];
}

std::u16string SuggestionPopup::LabelAt(int32_t index) const {
  KILN_CHECK(index >= 0 && index < static_cast<int32_t>(labels_.size()),
             "a suggestion label that does not exist");
  return labels_[static_cast<size_t>(index)];
}

bool SuggestionPopup::HandlePageKey(uint16_t key_code) {
  // While hidden the key is reported as not consumed. The key may make the view hide and be
  // dropped, so view_ must not be used after this call.
  return view_ != nullptr && view_->HandlePageKey(key_code);
}

}  // namespace app
