// SuggestionPopup: the popup a window shows under a form field with the values the page suggests
// for it. A stand-in: later work on suggestion popups replaces it with one that draws the list in
// its own popup widget and reports the choice back to the page. Until then it does the least: it
// keeps what it was last asked to show (the field's bounds, the values and labels, the vertical
// adjustment and whether it is shown) and records every call, in order, for tests.
//
//   app::SuggestionPopup popup(widget->GetNativeView());
//   popup.Show(frame_host, /*flag=*/false, widget, {10, 40, 200, 24});
//   popup.SetItems({u"one", u"two"}, {u"First", u"Second"});
//   popup.Layout(20);      // 20 while the window's menu bar is hidden, 0 while it is shown
//   popup.Hide();
//   popup.calls();         // {"Show frame flag=false widget bounds=10,40,200,24", "SetItems 2",
//                          //  "Layout 20", "Hide"}
//
// One popup serves a native view at a time: the newest popup made for a view is the one
// ForNativeView finds (until it is destroyed), so a window that lost activation can cancel the
// popup over it (Cancel: hidden, no event reaches the page). The native view, the frame host and
// the widget are borrowed and only remembered (never called). Main thread only.

#ifndef APP_API_WINDOW_SUGGESTION_POPUP_H_
#define APP_API_WINDOW_SUGGESTION_POPUP_H_

#include <stdint.h>

#include <string>
#include <vector>

#include "app/host/window_geometry.h"
#include "win/window.h"

namespace runtime_base {
class Widget;
}

namespace app {

class SuggestionPopup {
 public:
  explicit SuggestionPopup(win::HWND native_view);
  SuggestionPopup(const SuggestionPopup&) = delete;
  SuggestionPopup& operator=(const SuggestionPopup&) = delete;
  ~SuggestionPopup();

  // The popup made last for `native_view` that still exists; null for none (and for null).
  static SuggestionPopup* ForNativeView(win::HWND native_view);

  // Shows the popup for the field at `element_bounds` (the page's coordinates) of the frame
  // `frame_host` (may be null) over `widget` (may be null).
  void Show(const void* frame_host, bool flag, runtime_base::Widget* widget,
            const WindowRect& element_bounds);
  // The suggestions; values and labels pair up by index (a missing label is empty).
  void SetItems(const std::vector<std::u16string>& values,
                const std::vector<std::u16string>& labels);
  // Places the popup `vertical_adjustment` pixels higher than the field's bottom edge.
  void Layout(int32_t vertical_adjustment);
  void Hide();
  // Closes a shown popup without telling the page (recorded as "Cancel"); nothing when hidden.
  void Cancel();

  win::HWND native_view() const { return native_view_; }
  bool visible() const { return visible_; }
  bool flag() const { return flag_; }
  const void* frame_host() const { return frame_host_; }
  runtime_base::Widget* widget() const { return widget_; }
  const WindowRect& element_bounds() const { return element_bounds_; }
  const std::vector<std::u16string>& values() const { return values_; }
  const std::vector<std::u16string>& labels() const { return labels_; }
  int32_t vertical_adjustment() const { return vertical_adjustment_; }
  // The calls so far, in order, as texts.
  const std::vector<std::string>& calls() const { return calls_; }

 private:
  win::HWND native_view_;
  bool visible_ = false;
  bool flag_ = false;
  const void* frame_host_ = nullptr;
  runtime_base::Widget* widget_ = nullptr;
  WindowRect element_bounds_;
  std::vector<std::u16string> values_;
  std::vector<std::u16string> labels_;
  int32_t vertical_adjustment_ = 0;
  std::vector<std::string> calls_;
};

}  // namespace app

#endif  // APP_API_WINDOW_SUGGESTION_POPUP_H_
