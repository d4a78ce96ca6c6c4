// WidgetView: the base of the views that show one page widget (a page's main widget, a popup, a
// child or a guest widget). The widget's host keeps a pointer to its view; the view decides how
// it goes away.
//
//   class MyView : public runtime_base::WidgetView {
//     void Destroy() override { delete this; }
//   };
//   view->set_popup_kind(1);        // nonzero: the view shows a popup widget
//
// Main thread only. A view is owned by itself: Destroy ends it.

#ifndef RUNTIME_BASE_UI_VIEWS_WIDGET_VIEW_H_
#define RUNTIME_BASE_UI_VIEWS_WIDGET_VIEW_H_

#include <stdint.h>

namespace runtime_base {

class WidgetView {
 public:
  WidgetView() = default;
  WidgetView(const WidgetView&) = delete;
  WidgetView& operator=(const WidgetView&) = delete;

  // The widget was shut down: the view lets go of it and ends (the view is gone afterwards).
  virtual void Destroy() = 0;

  // Nonzero while the view shows a popup widget.
  int32_t popup_kind() const { return popup_kind_; }
  void set_popup_kind(int32_t kind) { popup_kind_ = kind; }

 protected:
  virtual ~WidgetView() = default;

 private:
  int32_t popup_kind_ = 0;
};

}  // namespace runtime_base

#endif  // RUNTIME_BASE_UI_VIEWS_WIDGET_VIEW_H_
