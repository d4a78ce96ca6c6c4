// ContextMenuItem and ParseContextMenuItems: a script tree of menu item descriptions as native menu
// items, for the host interface that shows a native context menu at a point.
//
//   engine::BufferVector<engine::ContextMenuItem> items;
//   if (!engine::ParseContextMenuItems(isolate, info[2].As<v8::Array>(), &items, errors)) return;
//
// Each description is an object with `type` ("separator", "subMenu", "checkbox" or anything else
// for a plain action), `id`, `label`, `enabled`, `checked` and `subItems`. Action ids are the
// script id plus kContextMenuIdOffset; separators and submenus take kContextMenuFixedId. An element
// whose type is not a string is skipped; a submenu whose sub-items are not an array is a plain
// action. Parsing fails (false, nothing shown) when a member read or conversion throws (the
// exception is recorded in the error state as a rethrow), when submenus nest deeper than
// kContextMenuMaxDepth, or when an id plus the offset does not fit 32 bits (a range error). Main
// thread only, in the current context.

#ifndef ENGINE_BINDINGS_CONVERSIONS_CONTEXT_MENU_ITEMS_H_
#define ENGINE_BINDINGS_CONVERSIONS_CONTEXT_MENU_ITEMS_H_

#include <stdint.h>
#include <v8.h>

#include "engine/bindings/conversions/binding_error_state.h"
#include "engine/heap/buffer_vector.h"
#include "engine/heap/ref_string.h"

namespace engine {

inline constexpr int32_t kContextMenuIdOffset = 5000;
inline constexpr int32_t kContextMenuFixedId = 5998;
inline constexpr int32_t kContextMenuMaxDepth = 32;

struct ContextMenuItem {
  enum Type : int32_t { kAction = 0, kCheckableAction = 1, kSeparator = 2, kSubmenu = 3 };
  Type type = kAction;
  int32_t action_id = 0;
  RefString title;
  RefString second_text;
  bool enabled = false;
  bool ticked = false;
  BufferVector<ContextMenuItem> sub_items;
};

bool ParseContextMenuItems(v8::Isolate* isolate, v8::Local<v8::Array> array,
                           BufferVector<ContextMenuItem>* out, BindingErrorState& errors);

// True when `value` is the boolean true.
inline bool IsTrueBooleanValue(v8::Local<v8::Value> value) {
  return !value.IsEmpty() && value->IsTrue();
}

}  // namespace engine

#endif  // ENGINE_BINDINGS_CONVERSIONS_CONTEXT_MENU_ITEMS_H_
