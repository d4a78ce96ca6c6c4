// SuggestionPopup: the list a window shows under a form field with the values the page suggests
// for it, and the arithmetic that places it on the screen. The rows are drawn by a
// SuggestionPopupView (app/api/window/suggestion_popup_view.h) in a popup widget of its own while
// the popup is shown; the value the user picks goes back to the page's frame as an
// AcceptSuggestionMessage.
//
//   app::SuggestionPopup popup(widget->GetNativeView());
//   popup.ShowForField(frame_host, /*offscreen=*/false, widget, 10, 40, 200, 24);
//   popup.SetRows({u"one", u"two"}, {u"First", u""});
//   popup.PlacePopup(20);      // 20 while the window's menu bar is hidden, 0 while it is shown
//   popup.ChooseRow(1);        // the frame receives "two"
//   popup.ClosePopup();
//
// Placement: the popup opens below the field unless there is less room below than it needs and
// more above; it grows to the right from the field's left edge unless there is less room there
// than its width and more to the left (then it ends at the field's right edge), and it is never
// wider than the room of the wider side. All rectangle arithmetic saturates.
//
// For a page rendered off screen the view paints into a bitmap that an OffscreenPopupMirror hands
// to the page's off-screen view (app/api/offscreen/view_host.h) as an overlay, so the frames the
// page delivers carry the popup.
//
// One popup serves a native view at a time: the newest made for a view is the one ForNativeView
// finds (until it is destroyed), so a window that lost activation can cancel the popup over it.
// The native view, the frame host and the widget are borrowed. Main thread only.

#ifndef APP_API_WINDOW_SUGGESTION_POPUP_H_
#define APP_API_WINDOW_SUGGESTION_POPUP_H_

#include <stdint.h>

#include <memory>
#include <string>
#include <vector>

#include "app/api/offscreen/overlay_proxy.h"
#include "app/host/window_geometry.h"
#include "gfx2d/paint.h"
#include "runtime_base/ui/views/ui_geometry.h"
#include "win/desktop/window.h"

namespace runtime_base {
class HostedFrame;
class Widget;
}  // namespace runtime_base

namespace app {

class SuggestionPopupView;
class ViewHost;

// The popup's pixels for an off-screen page: an overlay of the page's off-screen view.
class OffscreenPopupMirror final : public OverlayProxy {
 public:
  explicit OffscreenPopupMirror(SuggestionPopupView* view);
  // Tells the observer the mirror goes.
  ~OffscreenPopupMirror();

  SuggestionPopupView* view() const { return view_; }
  // Tells the previous observing view the mirror left it, then adds the mirror to `observer`'s
  // overlays (null: none).
  void SetObserver(ViewHost* observer);
  ViewHost* view_host() const { return view_host_; }

 private:
  SuggestionPopupView* view_;
  ViewHost* view_host_ = nullptr;
};

class SuggestionPopup {
 public:
  static constexpr int32_t kRowHeight = 24;
  static constexpr int32_t kLabelExtraWidth = 33;
  static constexpr int32_t kPlainExtraWidth = 10;
  // The text sizes (pixels per em) of the values and of the labels (one smaller).
  static constexpr int kValueTextSize = 12;
  static constexpr int kLabelTextSize = 11;

  explicit SuggestionPopup(win::HWND native_view);
  SuggestionPopup(const SuggestionPopup&) = delete;
  SuggestionPopup& operator=(const SuggestionPopup&) = delete;
  // Hides first.
  ~SuggestionPopup();

  // The popup made last for `native_view` that still exists; null for none (and for null).
  static SuggestionPopup* ForNativeView(win::HWND native_view);

  // Shows the popup for the field (x, y, width, height in the parent widget's coordinates) of
  // `frame_host` (may be null) over `parent` (may be null: screen coordinates). A shown popup's
  // view is replaced.
  void ShowForField(runtime_base::HostedFrame* frame_host, bool offscreen,
                    runtime_base::Widget* parent, float x, float y, float width, float height);
  // Hides and drops the view; nothing when hidden.
  void ClosePopup();
  // The rows; values and labels pair up by index (a missing label is empty). No values close
  // the popup.
  void SetRows(const std::vector<std::u16string>& values,
               const std::vector<std::u16string>& labels);
  // Places the popup; the field is taken `height_compensation` pixels higher.
  void PlacePopup(int32_t height_compensation);
  // Sends the row's value to the frame; nothing for a row that does not exist or without a frame.
  void ChooseRow(int32_t index);
  // The anchor's width, or the widest row's label, value and extra width when wider.
  int32_t DesiredWidth() const;
  int32_t DesiredHeight() const { return RowCount() * kRowHeight + 2; }
  int32_t RowCount() const { return static_cast<int32_t>(values_.size()); }
  // Fatal for an index outside the rows.
  std::u16string ValueAt(int32_t index) const;
  std::u16string LabelAt(int32_t index) const;

  // The key of a page's key press while the popup is shown: true when the popup consumed it.
  bool HandlePageKey(uint16_t key_code);

  // The shapes the window code used before.
  void Show(runtime_base::HostedFrame* frame_host, bool offscreen, runtime_base::Widget* widget,
            const WindowRect& element_bounds);
  void SetItems(const std::vector<std::u16string>& values,
                const std::vector<std::u16string>& labels) {
    SetRows(values, labels);
  }
  void Layout(int32_t vertical_adjustment) { PlacePopup(vertical_adjustment); }
  void Hide() { ClosePopup(); }
  void Cancel() { ClosePopup(); }

  win::HWND native_view() const { return native_view_; }
  bool visible() const { return view_ != nullptr; }
  bool flag() const { return offscreen_; }
  runtime_base::HostedFrame* frame_host() const { return frame_host_; }
  runtime_base::Widget* widget() const { return parent_; }
  const WindowRect& element_bounds() const { return element_bounds_; }
  const std::vector<std::u16string>& values() const { return values_; }
  const std::vector<std::u16string>& labels() const { return labels_; }
  int32_t vertical_adjustment() const { return height_compensation_; }
  const runtime_base::UiRect& popup_bounds() const { return popup_bounds_; }
  const runtime_base::UiRect& popup_bounds_in_view() const { return popup_bounds_in_view_; }
  const runtime_base::UiRect& anchor_bounds() const { return anchor_bounds_; }
  SuggestionPopupView* view() const { return view_.get(); }
  // The view hides itself (a choice, Escape, activation elsewhere): it is dropped.
  void ClearView();

 private:
  win::HWND native_view_;
  runtime_base::UiRect popup_bounds_;
  runtime_base::UiRect popup_bounds_in_view_;
  runtime_base::UiRect anchor_bounds_;
  std::vector<std::u16string> values_;
  std::vector<std::u16string> labels_;
  runtime_base::HostedFrame* frame_host_ = nullptr;
  runtime_base::Widget* parent_ = nullptr;
  bool offscreen_ = false;
  WindowRect element_bounds_;
  int32_t height_compensation_ = 0;
  std::unique_ptr<SuggestionPopupView> view_;
};

// The width of `text` in the values' face (bold, kValueTextSize) or the labels' (kLabelTextSize).
int32_t SuggestionTextWidth(const std::u16string& text, bool value);

// The paint the rows' texts are drawn with.
gfx2d::Paint SuggestionTextPaint(bool value, uint32_t color);
inline constexpr char kSuggestionValueFontPath[] =
    "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";

// The off-screen view host of the frame's page, or null.
ViewHost* FindOffscreenViewForFrame(runtime_base::HostedFrame* frame);

}  // namespace app

#endif  // APP_API_WINDOW_SUGGESTION_POPUP_H_
