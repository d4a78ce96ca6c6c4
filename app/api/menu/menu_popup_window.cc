#include "app/api/menu/menu_popup_window.h"

namespace app {
namespace {

MenuPopupWindowResolver g_resolver = nullptr;

}  // namespace

void SetMenuPopupWindowResolver(MenuPopupWindowResolver resolver) { g_resolver = resolver; }

MenuPopupWindow* ResolveMenuPopupWindow(v8::Isolate* isolate, v8::Local<v8::Value> value) {
  if (g_resolver == nullptr || value.IsEmpty()) return nullptr;
  return g_resolver(isolate, value);
}

}  // namespace app
