/*
 * Walks a script array depth first and builds the matching tree of native menu items, each level
 * filling its own vector. Script may run at each read or conversion, so each is checked at once
 * and the first failure ends the whole walk. Items appended before a failure stay in `out`, so its
 * content means something only when the result is true.
 */
#include "engine/bindings/conversions/context_menu_items.h"

#include "engine/bindings/conversions/script_value_conversion.h"

namespace engine {
namespace {

// ParseLevel uses these positions as indices, so members[0] is the type and members[5] the
// sub-items; the order is also the order in which getters run.
const char* const kMemberNames[] = {"type", "id", "label", "enabled", "checked", "subItems"};

bool ParseLevel(v8::Isolate* isolate, v8::Local<v8::Array> array, int32_t depth,
                BufferVector<ContextMenuItem>* out, BindingErrorState& errors) {
  if (depth > kContextMenuMaxDepth) {
    errors.ThrowSecondNativeError("The context menu nests too deeply.");
    return false;
  }
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  v8::TryCatch try_catch(isolate);
  auto rethrow = [&]() {
    if (try_catch.HasCaught()) errors.RethrowValue(try_catch.Exception());
    return false;
  };
  // The length is read again on each pass, because a getter may have grown or shrunk the array.
  for (uint32_t i = 0; i < array->Length(); ++i) {
    v8::Local<v8::Value> element;
    if (!array->Get(context, i).ToLocal(&element)) return rethrow();
    // Members are read in a fixed order, each read may run script.
    v8::Local<v8::Value> members[6];
    if (element->IsObject()) {
      for (int m = 0; m < 6; ++m) {
        if (!element.As<v8::Object>()
                 ->Get(context, v8::String::NewFromUtf8(isolate, kMemberNames[m]).ToLocalChecked())
                 .ToLocal(&members[m]))
          return rethrow();
      }
    } else {
      for (auto& member : members) member = v8::Undefined(isolate);
    }
    if (!members[0]->IsString()) continue;
    RefString type = ConvertToRefString(isolate, members[0], errors);
    if (errors.HadError()) return false;
    ContextMenuItem item;
    if (type.EqualsCString("separator")) {
      item.type = ContextMenuItem::kSeparator;
      item.action_id = kContextMenuFixedId;
      out->Append(std::move(item));
      continue;
    }
    // A "subMenu" without an array falls through to the plain action below.
    if (type.EqualsCString("subMenu") && members[5]->IsArray()) {
      if (!ParseLevel(isolate, members[5].As<v8::Array>(), depth + 1, &item.sub_items, errors))
        return false;
      item.type = ContextMenuItem::kSubmenu;
      item.action_id = kContextMenuFixedId;
      item.title = ConvertToRefString(isolate, members[2], errors);
      if (errors.HadError()) return false;
      out->Append(std::move(item));
      continue;
    }
    v8::Local<v8::Int32> id;
    // A missing id converts to 0 and becomes 5000. Conversion wraps to 32 bits before the offset
    // is added, so 4294967303 counts as 7 and gives 5007.
    if (!members[1]->ToInt32(context).ToLocal(&id)) return rethrow();
    int32_t action_id = 0;
    if (__builtin_add_overflow(id->Value(), kContextMenuIdOffset, &action_id)) {
      errors.ThrowSecondNativeError("The context menu item id is out of range.");
      return false;
    }
    item.title = ConvertToRefString(isolate, members[2], errors);
    if (errors.HadError()) return false;
    item.type = type.EqualsCString("checkbox") ? ContextMenuItem::kCheckableAction
                                               : ContextMenuItem::kAction;
    item.action_id = action_id;
    // Only real booleans count; a truthy string leaves the default false.
    if (members[3]->IsBoolean()) item.enabled = members[3]->IsTrue();
    if (members[4]->IsBoolean()) item.ticked = members[4]->IsTrue();
    out->Append(std::move(item));
  }
  return true;
}

}  // namespace

bool ParseContextMenuItems(v8::Isolate* isolate, v8::Local<v8::Array> array,
                           BufferVector<ContextMenuItem>* out, BindingErrorState& errors) {
  // The top array is level 1, so 31 submenus may nest below it.
  return ParseLevel(isolate, array, 1, out, errors);
}

}  // namespace engine
