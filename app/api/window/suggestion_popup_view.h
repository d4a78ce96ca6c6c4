// SuggestionPopupView: the on-screen list of a SuggestionPopup: a borderless, non-activating
// popup widget with one row per suggestion (the value at the start, its label at the end, in the
// window's text direction), following the page's keys and the pointer, and handing the chosen row
// back to the model.
//
//   (made by SuggestionPopup::ShowForField, which calls Show; the model's PlacePopup calls
//   UpdateBounds, SetRows calls RebuildRows)
//   view->HandlePageKey(40);           // Down: the first row is selected
//   view->HandlePageKey(13);           // Enter: the model sends it to the page; the view hides
//
// Keys: Up and Down move the selection (wrapping, Up with none selects the last row), Page Up and
// Page Down select the first and the last, Enter accepts (consumed when something was chosen),
// Tab accepts and lets the key go on to the page, Escape closes. Pointer: a press selects, a move
// selects what is under it (ignored for the first 50 ms after showing, when the list appears under
// a resting pointer), a release of the left button alone accepts, leaving the list or losing the
// capture clears the selection. Activation moving to another window, or the window's widget
// closing, hides the list.
//
// Rows are 24 pixels high inside a one-pixel border. For an off-screen page the view paints into
// its own bitmap, which its mirror passes on to the page's off-screen view. Main thread only; the
// model owns the view.

#ifndef APP_API_WINDOW_SUGGESTION_POPUP_VIEW_H_
#define APP_API_WINDOW_SUGGESTION_POPUP_VIEW_H_

#include <stdint.h>

#include <memory>
#include <optional>
#include <string>

#include "base/memory/weak_link.h"
#include "gfx2d/bitmap.h"
#include "runtime_base/ui/views/view.h"
#include "runtime_base/ui/views/widget.h"
#include "runtime_base/ui/views/window_focus_keeper.h"

namespace app {

class OffscreenPopupMirror;
class SuggestionPopup;

// One row: its value is its accessible name.
class SuggestionRowView final : public runtime_base::View {
 public:
  static constexpr int32_t kAccessibleRole = 73;
  explicit SuggestionRowView(std::u16string value) : value_(std::move(value)) {}
  const std::u16string& value() const { return value_; }

 private:
  std::u16string value_;
};

class SuggestionPopupView final : public runtime_base::View,
                                  public runtime_base::WindowContentsDelegate,
                                  public runtime_base::WidgetObserver,
                                  public runtime_base::ShortcutTarget {
 public:
  static constexpr int32_t kAccessibleRole = 70;
  static constexpr char16_t kAccessibleName[] = u"Autofill list";
  // Colours: the list and its rows, the selected row, values, labels and the border.
  static constexpr uint32_t kBackgroundColor = 0xFFFFFFFF;
  static constexpr uint32_t kSelectedColor = 0xFFCCE8FF;
  static constexpr uint32_t kValueColor = 0xFF000000;
  static constexpr uint32_t kLabelColor = 0xFF6D6D6D;
  static constexpr uint32_t kBorderColor = 0xFF828790;
  // A move this soon after showing (microseconds) is ignored.
  static constexpr int64_t kMoveGuardMicroseconds = 50000;
  // Mouse button flags of a release: the left button alone changed.
  static constexpr int32_t kButtonMask = 0x7C00;
  static constexpr int32_t kLeftButton = 0x400;

  // The wall-clock time in microseconds; tests may replace it.
  using Clock = int64_t (*)();
  static void SetClockForTesting(Clock clock);

  SuggestionPopupView(SuggestionPopup* model, runtime_base::Widget* parent);
  ~SuggestionPopupView() override;

  void Show();
  // Closes the widget and forgets the model (whose view slot the caller clears).
  void Hide();
  void RebuildRows();
  void UpdateBounds();
  void SetSelection(std::optional<int32_t> row);
  // Chooses the selected row; false with none. The model's view is dropped (this is deleted).
  bool AcceptSelection();
  // A key press addressed to the page; true when consumed.
  bool HandlePageKey(uint16_t key_code);

  // Pointer callbacks (points in the view's coordinates), which the popup's widget delivers;
  // the capture's loss and gestures have no source on this desktop yet and are called directly.
  bool OnMousePressed(const runtime_base::UiPoint& point) override;
  void OnMouseMoved(const runtime_base::UiPoint& point) override;
  void OnMouseReleased(const runtime_base::UiPoint& point, int32_t button_flags) override;
  void OnMouseExited() override;
  void OnMouseCaptureLost();
  // The toolkit's gesture types: 24, 26, 28 select; 25, 27 select and accept; 29, 43 clear.
  bool OnGestureEvent(int32_t type, const runtime_base::UiPoint& point);
  // Activation or focus moved to `window`: another window than the popup's hides it.
  void OnFocusMovedTo(win::HWND window);

  // The row under a vertical position: the first i with 24 i + 25 >= y, else the last.
  int32_t RowAt(int32_t y) const;
  runtime_base::UiRect RowBounds(int32_t row) const;

  void OnPaint(gfx2d::Canvas* canvas) override;

  // WindowContentsDelegate.
  runtime_base::Widget* GetWidget() override { return widget_.get(); }
  runtime_base::View* GetContentsView() override { return this; }
  // WidgetObserver: the parent widget closing hides the list.
  void OnWidgetDestroying(runtime_base::Widget* widget) override;
  // ShortcutTarget: Enter and Escape without modifiers.
  bool AcceleratorPressed(const runtime_base::KeyboardAccelerator& accelerator) override;

  SuggestionPopup* model() const { return model_; }
  runtime_base::Widget* popup_widget() const { return widget_.get(); }
  std::optional<int32_t> selection() const {
    return no_selection_ ? std::nullopt : std::optional<int32_t>(selected_);
  }
  int64_t shown_time() const { return shown_time_; }
  OffscreenPopupMirror* mirror() const { return mirror_.get(); }
  void SetMirror(std::unique_ptr<OffscreenPopupMirror> mirror);
  // The bitmap the last off-screen paint made.
  const gfx2d::Bitmap& mirror_bitmap() const { return mirror_bitmap_; }
  // Paints the list now (the widget's paint, or the mirror's when there is one).
  void PaintNow();

 private:
  void HideThroughModel();
  void Unobserve();
  void PaintRows(gfx2d::Canvas* canvas);
  bool Inside(const runtime_base::UiPoint& point) const;

  SuggestionPopup* model_;
  runtime_base::Widget* parent_;
  std::unique_ptr<runtime_base::Widget> widget_;
  int64_t shown_time_ = 0;
  bool no_selection_ = true;
  int32_t selected_ = 0;
  std::unique_ptr<OffscreenPopupMirror> mirror_;
  gfx2d::Bitmap mirror_bitmap_;
  bool observing_parent_ = false;
  base::WeakLinkIssuerFor<SuggestionPopupView> weak_links_{this};
};

}  // namespace app

#endif  // APP_API_WINDOW_SUGGESTION_POPUP_VIEW_H_
