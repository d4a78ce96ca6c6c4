// BarProp: one of a window's bar objects (locationbar, menubar, personalbar, scrollbars,
// statusbar, toolbar), answering whether the page's host shows that kind of bar.
//
//   engine::BarProp* menus = window->bar_prop(engine::kMenuBarProp);
//   bool shown = menus->Visible();          // the page client's menu-bar answer
//
// Without a frame on a page every bar reads as hidden. Collected; main thread only.

#ifndef ENGINE_HTML_BAR_PROP_H_
#define ENGINE_HTML_BAR_PROP_H_

#include <stdint.h>

#include "engine/bindings/core/wrappable_object.h"

namespace engine {

class WindowObject;

// The bar types, in the order of the window's attributes.
inline constexpr int32_t kLocationBarProp = 0;
inline constexpr int32_t kMenuBarProp = 1;
inline constexpr int32_t kPersonalBarProp = 2;
inline constexpr int32_t kScrollBarsProp = 3;
inline constexpr int32_t kStatusBarProp = 4;
inline constexpr int32_t kToolBarProp = 5;
inline constexpr int32_t kBarPropCount = 6;

class BarProp final : public WrappableObject {
 public:
  static const WrapperTypeRecord kWrapperTypeRecord;
  BarProp(WindowObject* window, int32_t type) : window_(window), type_(type) {}

  const WrapperTypeRecord* GetWrapperTypeRecord() const override { return &kWrapperTypeRecord; }
  void Trace(GcTracer* tracer) const override;

  // The menu bar asks the menu-bar query, the scroll bars and the status bar their own; the
  // location, personal and tool bars all ask the tool-bars query. Any other type is hidden.
  bool Visible() const;
  int32_t type() const { return type_; }

 private:
  WindowObject* window_;
  int32_t type_;
};

}  // namespace engine

#endif  // ENGINE_HTML_BAR_PROP_H_
