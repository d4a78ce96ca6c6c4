// The script interfaces of the select family: HTMLSelectElement (value, selectedIndex, length,
// options, selectedOptions, type, multiple, size, name, disabled, required, form, add, remove,
// item, namedItem, validity, the validity checks and the indexed getter and setter),
// HTMLOptionElement (value, text, label, selected, defaultSelected, disabled, index, form),
// HTMLOptGroupElement (disabled, label), HTMLOptionsCollection (length, selectedIndex, item,
// namedItem, add, remove, the indexed getter and setter) and the Option constructor, whose
// prototype is HTMLOptionElement's.
//
// Script arguments are converted first; an option setter given anything but an option or null is
// a TypeError. Main thread only.

#include <v8.h>

#include <string>

#include "engine/bindings/conversions/binding_error_state.h"
#include "engine/bindings/conversions/script_error_texts.h"
#include "engine/bindings/conversions/script_value_conversion.h"
#include "engine/bindings/core/interface_template.h"
#include "engine/bindings/core/window_proxy_lookups.h"
#include "engine/bindings/core/wrappable_object.h"
#include "engine/dom/collections/element_collection.h"
#include "engine/dom/events/event.h"
#include "engine/dom/names/node_sequence.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/event_dispatcher.h"
#include "engine/html/element_binding_helpers.h"
#include "engine/html/forms/form_element.h"
#include "engine/html/forms/form_names.h"
#include "engine/html/forms/option_element.h"
#include "engine/html/forms/option_group_element.h"
#include "engine/html/forms/select_collections.h"
#include "engine/html/forms/select_element.h"
#include "engine/html/forms/select_names.h"
#include "engine/html/window_object.h"

namespace engine {

// The select's validity object: the ValidityState objects every form control has
// (form_bindings.cc).
void ReturnFormControlValidity(const v8::FunctionCallbackInfo<v8::Value>& info);
namespace {

using element_bindings::HolderOf;
using element_bindings::ReturnString;
using element_bindings::ReturnWrapper;
using element_bindings::TraceNodeWrappersOf;

// A member carrying this set is placed on the prototype and set up for the main world and the
// other worlds alike. Every accessor table below uses it, and kMethod does the same for the method
// tables.
constexpr uint32_t kReader = kMemberOnPrototype | kMemberMainWorld | kMemberOtherWorlds;
constexpr uint32_t kMethod = kMemberOnPrototype | kMethodMainWorld | kMethodOtherWorlds;
// The legacy codes that the DOM standard gives HierarchyRequestError and NotFoundError.
// AddToSelect passes them to ThrowDomException when the new element or `before` stands in the
// wrong place in the tree.
constexpr int32_t kHierarchyRequestError = 3;
constexpr int32_t kNotFoundError = 8;

// The native node behind a script value, or null.
Node* NodeOfValue(v8::Local<v8::Value> value) {
  // The cast to v8::Object below is only valid for an object, so numbers, strings, null and
  // undefined leave here with a null node.
  if (!value->IsObject()) return nullptr;
  v8::Local<v8::Object> object = value.As<v8::Object>();
  // A plain script object such as {} has no internal fields, so it is turned away before
  // NativeOfWrapper is asked for a native object behind it.
  if (object->InternalFieldCount() < 2) return nullptr;
  // The native object may belong to an interface that is not a node, such as an options
  // collection. The dynamic_cast turns that case, and a null native object, into null.
  return dynamic_cast<Node*>(NativeOfWrapper(object));
}

// An option argument: an option, or null (`*is_null`); anything else is a TypeError.
OptionElement* OptionArgument(v8::Local<v8::Value> value, bool* is_null,
                              BindingErrorState& errors) {
  *is_null = value->IsNullOrUndefined();
  // Undefined counts as null here. Null comes back in two cases that the caller must tell apart:
  // with `*is_null` set it is a valid request, and with an error recorded it is a refusal.
  if (*is_null) return nullptr;
  OptionElement* option = ToOptionElement(NodeOfValue(value));
  // ToOptionElement gives null for a node that is not an option as well as for no node, so both
  // end in the same TypeError.
  if (option == nullptr) errors.ThrowTypeError(ValueTypeMessage("HTMLOptionElement").c_str());
  return option;
}

// Boolean and text attributes of the element classes here.
template <typename T, QualifiedName* FormNames::*kName>
void BooleanGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  // With no native element behind the holder the return value is left unset, and script reads
  // undefined. The getters below follow the same pattern.
  if (T* element = HolderOf<T>(info)) {
    // Presence alone decides, not the text: an element with disabled="false" still reads as true.
    // The member pointer in the template argument picks the attribute, so one body serves select,
    // option and option group.
    info.GetReturnValue().Set(!element->GetStoredAttribute(GetFormNames().*kName).IsNull());
  }
}

// Shared by BooleanSetter and DefaultSelectedSetter, which do the script conversion first. Off
// removes the attribute instead of storing some text for false, since BooleanGetter takes any
// stored value as true.
void SetBooleanAttribute(Element* element, QualifiedName* name, bool on) {
  if (!on) {
    element->RemoveAttribute(name);
    return;
  }
  RefString empty;
  MakeRefString(&empty, "");
  element->SetAttribute(name, empty);
}

// Counterpart of BooleanGetter. It needs no BindingErrorState because turning a value into a
// boolean runs no script and cannot throw: 0, NaN, null, undefined and the empty string are false,
// and every object is true.
template <typename T, QualifiedName* FormNames::*kName>
void BooleanSetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  T* element = HolderOf<T>(info);
  // A setter taken from its property descriptor can be called with no argument at all. In that
  // case it does nothing, and the other setters here treat a missing argument the same way.
  if (element == nullptr || info.Length() < 1) return;
  SetBooleanAttribute(element, GetFormNames().*kName, info[0]->BooleanValue(info.GetIsolate()));
}

// Common first half of the string setters: it converts info[0] into `*out` and returns true only
// if that worked. The interface and member names go into the error state, so they must match the
// property being set. On false the caller must leave the element untouched.
template <typename T>
bool ReadString(const v8::FunctionCallbackInfo<v8::Value>& info, const char* interface_name,
                const char* member, RefString* out) {
  if (info.Length() < 1) return false;
  // The error state lives only for the conversion. It is gone before the caller stores the string,
  // so errors from the store are not collected here.
  BindingErrorState errors(info.GetIsolate(), kSetterContext, interface_name, member);
  *out = ConvertToRefString(info.GetIsolate(), info[0], errors);
  // By now `*out` has been assigned even if the conversion failed, so callers must go by the
  // result and not by the string.
  return !errors.HadError();
}

// add(element, before): an option or option group put before `before` (an element of the list,
// an index into the options, or null for the end).
void AddToSelect(SelectElement* select, const v8::FunctionCallbackInfo<v8::Value>& info,
                 BindingErrorState& errors) {
  // Serves both select.add and options.add; the caller supplies an error state that names its own
  // interface. Every check and conversion comes before the insertion, so a refused call leaves the
  // tree as it was.
  v8::Isolate* isolate = info.GetIsolate();
  if (info.Length() < 1) {
    // The two numbers are the arguments needed and the arguments given: one is required and none
    // came.
    errors.ThrowTypeError(BuildArgumentCountMessage(1, 0));
    return;
  }
  Node* element = NodeOfValue(info[0]);
  // NodeOfValue gives null for a value without a node, and both tests then fail, so add(5) and
  // add({}) end in the same TypeError as add(div).
  bool is_item =
      ToOptionElement(element) != nullptr || dynamic_cast<OptionGroupElement*>(element) != nullptr;
  if (!is_item) {
    errors.ThrowTypeError(
        "The value given must be an object of type 'HTMLOptionElement' or 'HTMLOptGroupElement'.");
    return;
  }
  Node* before = nullptr;
  // A missing, null or undefined second argument leaves `before` null, which means the end of the
  // select's own children.
  if (info.Length() >= 2 && !info[1]->IsNullOrUndefined()) {
    // The kind of value decides how it is read. An object must have a node behind it and is never
    // turned into a number, so {valueOf() { return 1; }} is a TypeError, while the string "1" goes
    // to the index branch.
    if (info[1]->IsObject()) {
      before = NodeOfValue(info[1]);
      if (before == nullptr) {
        errors.ThrowTypeError(ValueTypeMessage("HTMLElement").c_str());
        return;
      }
    } else {
      int32_t index = ConvertToInt32(isolate, info[1], kWrapConversion, errors);
      if (errors.HadError()) return;
      // With options a, b and c, add(x, 1) finds b here, and x goes in between a and b. If the
      // index yields no option, `before` stays null and x goes to the end.
      before = select->ItemAtOptionIndex(index);
    }
  }
  // The element may not be an ancestor of the select; `before` must lie inside it.
  for (Node* node = select; node != nullptr; node = node->parentNode()) {
    // Script can build a tree in which an option contains the select. Putting that option into the
    // select would make a cycle, so the walk from the select up to the root looks for it. This
    // check comes first, so it wins when `before` is misplaced too.
    if (node == element) {
      errors.ThrowDomException(kHierarchyRequestError,
                               "The new element contains the element to insert into.");
      return;
    }
  }
  // Without a `before` the element becomes a direct child of the select, after any last option
  // group and not inside it.
  ParentNode* parent = select;
  if (before != nullptr) {
    bool inside = false;
    // The walk starts at the parent, so the select itself is not accepted as `before`. It goes on
    // through all ancestors, which lets an option nested in an option group count as inside.
    for (Node* node = before->parentNode(); node != nullptr; node = node->parentNode()) {
      inside |= node == select;
    }
    if (!inside) {
      errors.ThrowDomException(kNotFoundError,
                               "The node before which the new node is to be inserted is not a "
                               "child of this node.");
      return;
    }
    // The real parent of `before` takes the new element, because an insertion needs a reference
    // node that is its own child. If `before` is an option in a group, the new element lands in
    // that group and not directly in the select.
    parent = before->parentNode();
  }
  // Passing the caller's error state lets a failure found during the insertion be reported under
  // the same interface and the name "add".
  parent->InsertBefore(element, before, &errors);
}

// HTMLSelectElement. -----------------------------------------------------------------------------

void SelectValueGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  // The value comes from the select's own Value() and not from an attribute, unlike `name` below,
  // which is read straight from storage.
  if (SelectElement* select = HolderOf<SelectElement>(info)) ReturnString(info, select->Value());
}

// A failed conversion returns before SetValue, so a value whose toString throws leaves the
// selection unchanged.
void SelectValueSetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  SelectElement* select = HolderOf<SelectElement>(info);
  RefString value;
  if (select == nullptr || !ReadString<SelectElement>(info, "HTMLSelectElement", "value", &value)) {
    return;
  }
  select->SetValue(value, false);
}

// The index is passed on as the select computes it. The collection's selectedIndex getter asks the
// same method, so the two properties agree.
void SelectedIndexGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  if (SelectElement* select = HolderOf<SelectElement>(info)) {
    info.GetReturnValue().Set(select->SelectedIndex());
  }
}

// Shared by the select and its options collection, which differ only in how they find the select
// and in the interface named in errors. A null `select` is allowed, so callers can pass their
// lookup result straight in.
void SetSelectedIndexFrom(SelectElement* select, const v8::FunctionCallbackInfo<v8::Value>& info,
                          const char* interface_name) {
  if (select == nullptr || info.Length() < 1) return;
  BindingErrorState errors(info.GetIsolate(), kSetterContext, interface_name, "selectedIndex");
  int32_t index = ConvertToInt32(info.GetIsolate(), info[0], kWrapConversion, errors);
  if (errors.HadError()) return;
  select->SetSelectedIndex(index);
}

void SelectedIndexSetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  SetSelectedIndexFrom(HolderOf<SelectElement>(info), info, "HTMLSelectElement");
}

void SelectLengthGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  if (SelectElement* select = HolderOf<SelectElement>(info)) {
    info.GetReturnValue().Set(select->Length());
  }
}

// Shared by both `length` setters, like SetSelectedIndexFrom. The error state must outlive the
// conversion here, since SetLength gets it too and can report its own failure in the same context.
void SetLengthFrom(SelectElement* select, const v8::FunctionCallbackInfo<v8::Value>& info,
                   const char* interface_name) {
  if (select == nullptr || info.Length() < 1) return;
  BindingErrorState errors(info.GetIsolate(), kSetterContext, interface_name, "length");
  uint32_t length = ConvertToUnsigned32(info.GetIsolate(), info[0], kWrapConversion, errors);
  if (errors.HadError()) return;
  select->SetLength(length, &errors);
}

void SelectLengthSetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  SetLengthFrom(HolderOf<SelectElement>(info), info, "HTMLSelectElement");
}

// Returns the collection whose wrapper IndexedGetter and IndexedSetter also serve, so
// select.options[0] and select[0] both end in select->Item(0).
void OptionsGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  if (SelectElement* select = HolderOf<SelectElement>(info)) {
    ReturnWrapper(info, select->OptionsCollection());
  }
}

void SelectedOptionsGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  if (SelectElement* select = HolderOf<SelectElement>(info)) {
    ReturnWrapper(info, select->SelectedOptionsCollection());
  }
}

void SelectTypeGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  if (SelectElement* select = HolderOf<SelectElement>(info)) {
    ReturnString(info, select->FormControlType().string());
  }
}

void SizeGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  if (SelectElement* select = HolderOf<SelectElement>(info)) {
    // A size the attribute made negative reads as 0.
    uint32_t size = select->size();
    // As an unsigned number, -1 is 4294967295. Comparing with kMaxListItems catches such wrapped
    // values and other oversized ones in a single test, while a size of 4 passes through as it is.
    info.GetReturnValue().Set(size > kMaxListItems ? 0u : size);
  }
}

void SizeSetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  SelectElement* select = HolderOf<SelectElement>(info);
  if (select == nullptr || info.Length() < 1) return;
  BindingErrorState errors(info.GetIsolate(), kSetterContext, "HTMLSelectElement", "size");
  uint32_t size = ConvertToUnsigned32(info.GetIsolate(), info[0], kWrapConversion, errors);
  if (errors.HadError()) return;
  // The same limit as in SizeGetter, applied before storing, so an oversized number is written to
  // the attribute as "0" and not as its digits.
  if (size > kMaxListItems) size = 0;
  std::string text = std::to_string(size);
  RefString value;
  MakeRefString(&value, text.c_str());
  // Only the attribute is written: size = 5 stores the text "5". The getter reads select->size()
  // and not this text, so the two meet inside the select.
  select->SetAttribute(GetSelectNames().size_attr, value);
}

void SelectNameGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  if (SelectElement* select = HolderOf<SelectElement>(info)) {
    // This reads the stored attribute directly, with nothing computed, and SelectNameSetter writes
    // the same one. ReturnString therefore has to cope with a select that has no name attribute.
    ReturnString(info, select->GetStoredAttribute(GetFormNames().name_attr));
  }
}

void SelectNameSetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  SelectElement* select = HolderOf<SelectElement>(info);
  RefString value;
  if (select == nullptr || !ReadString<SelectElement>(info, "HTMLSelectElement", "name", &value)) {
    return;
  }
  select->SetAttribute(GetFormNames().name_attr, value);
}

void SelectFormGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  if (SelectElement* select = HolderOf<SelectElement>(info)) {
    ReturnWrapper(info, select->form_owner());
  }
}

void WillValidateGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  if (SelectElement* select = HolderOf<SelectElement>(info)) {
    info.GetReturnValue().Set(select->WillValidate());
  }
}

void ValidationMessageGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  if (SelectElement* select = HolderOf<SelectElement>(info)) {
    ReturnString(info, select->ValidationMessage());
  }
}

void SelectValidityGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  // The holder is checked here only to make sure that a select is behind the call. The shared
  // function takes `info` and does its own lookup.
  if (HolderOf<SelectElement>(info) != nullptr) ReturnFormControlValidity(info);
}

// reportValidity: as checkValidity, and an invalid select that is not handled takes the focus
// and shows its message (or, without a box to show it at, is named on the console).
void ReportValidityMethod(const v8::FunctionCallbackInfo<v8::Value>& info) {
  if (SelectElement* select = HolderOf<SelectElement>(info)) {
    info.GetReturnValue().Set(select->ReportValidity());
  }
}

// checkValidity: an invalid select gets a cancelable invalid event, and the answer is false.
void CheckValidityMethod(const v8::FunctionCallbackInfo<v8::Value>& info) {
  SelectElement* select = HolderOf<SelectElement>(info);
  if (select == nullptr) return;
  // A select that is not subject to validation counts as passing, so no event is fired for it.
  // Valid() is only asked when WillValidate() is true.
  if (!select->WillValidate() || select->Valid()) {
    info.GetReturnValue().Set(true);
    return;
  }
  RefString type;
  MakeRefString(&type, "invalid");
  Event* event = Event::CreateWithCurrentTime(type, false, true);
  // The event is marked before its dispatch record is made, so listeners see isTrusted as true, as
  // for an event from the browser itself.
  event->SetTrusted();
  DispatchEventOrQueue(select, event->CreateDispatchRecord());
  // The result of the dispatch is not read. A listener that calls preventDefault does not change
  // the answer, which stays false.
  info.GetReturnValue().Set(false);
}

void SetCustomValidityMethod(const v8::FunctionCallbackInfo<v8::Value>& info) {
  SelectElement* select = HolderOf<SelectElement>(info);
  if (select == nullptr) return;
  BindingErrorState errors(info.GetIsolate(), kOperationContext, "HTMLSelectElement",
                           "setCustomValidity");
  // Unlike the property setters, which ignore a missing argument, an operation with a required
  // argument throws a TypeError without it.
  if (info.Length() < 1) {
    errors.ThrowTypeError(BuildArgumentCountMessage(1, 0));
    return;
  }
  RefString message = ConvertToRefString(info.GetIsolate(), info[0], errors);
  if (errors.HadError()) return;
  select->SetCustomValidity(message);
  // The new message is stored first and the validity marked dirty afterwards, so whatever is
  // worked out again from this mark finds the new message.
  select->MarkValidityDirty();
}

void SelectAddMethod(const v8::FunctionCallbackInfo<v8::Value>& info) {
  SelectElement* select = HolderOf<SelectElement>(info);
  if (select == nullptr) return;
  BindingErrorState errors(info.GetIsolate(), kOperationContext, "HTMLSelectElement", "add");
  AddToSelect(select, info, errors);
}

// remove() takes the select out of its parent (ChildNode's remove); remove(index) an option.
void SelectRemoveMethod(const v8::FunctionCallbackInfo<v8::Value>& info) {
  SelectElement* select = HolderOf<SelectElement>(info);
  if (select == nullptr) return;
  BindingErrorState errors(info.GetIsolate(), kOperationContext, "HTMLSelectElement", "remove");
  if (info.Length() < 1) {
    // The number of arguments picks the form, not their type: remove(undefined) takes the index
    // path below. A select without a parent is left alone, with no error.
    if (ParentNode* parent = select->parentNode()) parent->RemoveChild(select, &errors);
    return;
  }
  int32_t index = ConvertToInt32(info.GetIsolate(), info[0], kWrapConversion, errors);
  if (errors.HadError()) return;
  select->Remove(index);
}

// Shared by `item` of the select and of the collection. Both ask select->Item, as the indexed
// getter does, but here the result always goes to ReturnWrapper, while the indexed getter leaves a
// miss to V8.
void ItemFrom(SelectElement* select, const v8::FunctionCallbackInfo<v8::Value>& info,
              const char* interface_name) {
  if (select == nullptr) return;
  BindingErrorState errors(info.GetIsolate(), kOperationContext, interface_name, "item");
  if (info.Length() < 1) {
    errors.ThrowTypeError(BuildArgumentCountMessage(1, 0));
    return;
  }
  uint32_t index = ConvertToUnsigned32(info.GetIsolate(), info[0], kWrapConversion, errors);
  if (errors.HadError()) return;
  ReturnWrapper(info, select->Item(index));
}

// Shared by both namedItem methods. The select has no lookup of its own here: the question goes to
// its options collection, so select.namedItem(x) and select.options.namedItem(x) give the same
// answer.
void NamedItemFrom(SelectElement* select, const v8::FunctionCallbackInfo<v8::Value>& info,
                   const char* interface_name) {
  if (select == nullptr) return;
  BindingErrorState errors(info.GetIsolate(), kOperationContext, interface_name, "namedItem");
  if (info.Length() < 1) {
    errors.ThrowTypeError(BuildArgumentCountMessage(1, 0));
    return;
  }
  RefString name = ConvertToRefString(info.GetIsolate(), info[0], errors);
  if (errors.HadError()) return;
  // An empty name is answered with null before the collection is asked, so it can never match an
  // option.
  if (name.IsEmpty()) {
    info.GetReturnValue().SetNull();
    return;
  }
  ReturnWrapper(info, select->OptionsCollection()->NamedItem(InternedString(name)));
}

void SelectItemMethod(const v8::FunctionCallbackInfo<v8::Value>& info) {
  ItemFrom(HolderOf<SelectElement>(info), info, "HTMLSelectElement");
}

void SelectNamedItemMethod(const v8::FunctionCallbackInfo<v8::Value>& info) {
  NamedItemFrom(HolderOf<SelectElement>(info), info, "HTMLSelectElement");
}

// The indexed properties of a select and of its options collection.
SelectElement* SelectOfHolder(v8::Local<v8::Object> holder) {
  if (holder->InternalFieldCount() < 2) return nullptr;
  WrappableObject* native = NativeOfWrapper(holder);
  if (native == nullptr) return nullptr;
  // Each class has one static type record, so comparing addresses identifies the class and makes
  // the static_cast valid. The match is exact: a class with a record of its own needs its own
  // branch here.
  if (native->GetWrapperTypeRecord() == &SelectElement::kWrapperTypeRecord) {
    return static_cast<SelectElement*>(native);
  }
  if (native->GetWrapperTypeRecord() == &SelectOptionsCollection::kWrapperTypeRecord) {
    return static_cast<SelectOptionsCollection*>(native)->select();
  }
  return nullptr;
}

void IndexedGetter(uint32_t index, const v8::PropertyCallbackInfo<v8::Value>& info) {
  SelectElement* select = SelectOfHolder(info.Holder());
  if (select == nullptr) return;
  OptionElement* option = select->Item(index);
  // Returning without a value tells V8 that the property was not handled, and ordinary lookup goes
  // on. With three options, select[3] therefore reads as undefined, whereas item(3) goes through
  // ReturnWrapper.
  if (option == nullptr) return;
  v8::Local<v8::Value> wrapper = WrapNative(option, info.Holder(), info.GetIsolate());
  if (!wrapper.IsEmpty()) info.GetReturnValue().Set(wrapper);
}

// select[i] = option (or null: the option there is removed).
void IndexedSetter(uint32_t index, v8::Local<v8::Value> value,
                   const v8::PropertyCallbackInfo<v8::Value>& info) {
  SelectElement* select = SelectOfHolder(info.Holder());
  if (select == nullptr) return;
  BindingErrorState errors(info.GetIsolate(), kIndexedSetterContext, "HTMLOptionsCollection",
                           nullptr);
  bool is_null = false;
  // Converted before anything changes. A div or a number records a TypeError, and the select keeps
  // its options.
  OptionElement* option = OptionArgument(value, &is_null, errors);
  // Setting a return value tells V8 that the store was handled here. Without it, V8 would go on to
  // store an ordinary indexed property on the wrapper as well. It comes before the error check so
  // that it holds for a refused value too.
  info.GetReturnValue().Set(value);
  if (errors.HadError()) return;
  // Only reached without an error, so a null option here always means that script asked for a
  // removal: select[1] = null takes out the second option. Undefined does the same, because
  // OptionArgument treats it as null.
  if (is_null) {
    select->Remove(static_cast<int32_t>(index));
    return;
  }
  select->SetItem(index, option, &errors);
}

// The first function reads and the second writes; a null in the second place makes the property
// read-only, as for `options`, `form` and `type`. The three boolean properties are instances of
// the shared templates and differ only in the attribute they name.
const MemberEntry kSelectAccessors[] = {
    {"value", &SelectValueGetter, &SelectValueSetter, nullptr, nullptr, kReader},
    {"selectedIndex", &SelectedIndexGetter, &SelectedIndexSetter, nullptr, nullptr, kReader},
    {"length", &SelectLengthGetter, &SelectLengthSetter, nullptr, nullptr, kReader},
    {"options", &OptionsGetter, nullptr, nullptr, nullptr, kReader},
    {"selectedOptions", &SelectedOptionsGetter, nullptr, nullptr, nullptr, kReader},
    {"type", &SelectTypeGetter, nullptr, nullptr, nullptr, kReader},
    {"size", &SizeGetter, &SizeSetter, nullptr, nullptr, kReader},
    {"name", &SelectNameGetter, &SelectNameSetter, nullptr, nullptr, kReader},
    {"multiple", &BooleanGetter<SelectElement, &FormNames::multiple_attr>,
     &BooleanSetter<SelectElement, &FormNames::multiple_attr>, nullptr, nullptr, kReader},
    {"disabled", &BooleanGetter<SelectElement, &FormNames::disabled_attr>,
     &BooleanSetter<SelectElement, &FormNames::disabled_attr>, nullptr, nullptr, kReader},
    {"required", &BooleanGetter<SelectElement, &FormNames::required_attr>,
     &BooleanSetter<SelectElement, &FormNames::required_attr>, nullptr, nullptr, kReader},
    {"form", &SelectFormGetter, nullptr, nullptr, nullptr, kReader},
    {"willValidate", &WillValidateGetter, nullptr, nullptr, nullptr, kReader},
    {"validationMessage", &ValidationMessageGetter, nullptr, nullptr, nullptr, kReader},
    {"validity", &SelectValidityGetter, nullptr, nullptr, nullptr, kReader},
};

// The numbers are the arguments each method requires, not those it accepts. `add` has 1 because
// `before` is optional, and `remove` has 0 because it can be called without an index.
const MethodEntry kSelectMethods[] = {
    {"add", &SelectAddMethod, 1, kMethod},
    {"remove", &SelectRemoveMethod, 0, kMethod},
    {"item", &SelectItemMethod, 1, kMethod},
    {"namedItem", &SelectNamedItemMethod, 1, kMethod},
    {"checkValidity", &CheckValidityMethod, 0, kMethod},
    {"reportValidity", &ReportValidityMethod, 0, kMethod},
    {"setCustomValidity", &SetCustomValidityMethod, 1, kMethod},
};

// Both table sizes are deduced from the array arguments, so a table can grow without a count to
// update. It needs a method table with at least one entry, since C++ has no empty arrays; the
// option and option group installers, which have no methods, make the same calls without
// DefineMethods.
template <size_t kAccessorCount, size_t kMethodCount>
void InstallElementInterface(v8::Isolate* isolate, const ScriptWorld& world,
                             v8::Local<v8::FunctionTemplate> t, const char* name,
                             const MemberEntry (&accessors)[kAccessorCount],
                             const MethodEntry (&methods)[kMethodCount]) {
  // The parent template is fetched through HtmlElement's record for the same world, so the
  // prototype chain runs from this interface to HTMLElement within one world and never across two.
  SetUpInterfaceTemplate(isolate, t, name,
                         HtmlElement::kWrapperTypeRecord.template_getter(isolate, world), 2);
  // A V8 signature limits a callback to receivers made from this template or from one that
  // inherits from it. It is handed to every member, so that taking a getter off a select and
  // calling it on some other object is refused.
  v8::Local<v8::Signature> signature = v8::Signature::New(isolate, t);
  DefineAccessors(isolate, world, t->InstanceTemplate(), t->PrototypeTemplate(), t, signature,
                  accessors, kAccessorCount);
  DefineMethods(isolate, world, t->InstanceTemplate(), t->PrototypeTemplate(), t, signature,
                methods, kMethodCount);
}

void InstallSelectElement(v8::Isolate* isolate, const ScriptWorld& world,
                          v8::Local<v8::FunctionTemplate> t) {
  InstallElementInterface(isolate, world, t, "HTMLSelectElement", kSelectAccessors, kSelectMethods);
  // Indexes belong to each object, so the handlers go on the instance template and not on the
  // prototype. This has to happen while the template is being set up, before the first select is
  // made from it.
  t->InstanceTemplate()->SetHandler(
      v8::IndexedPropertyHandlerConfiguration(&IndexedGetter, &IndexedSetter));
  // An interface with a length and an indexed getter can be walked with for...of. keys, entries
  // and forEach belong to interfaces declared iterable, which neither the select nor the options
  // collection is.
  InstallListIteration(isolate, t, ListIteration::kIteratorOnly);
}

v8::Local<v8::FunctionTemplate> SelectElementTemplate(v8::Isolate* isolate,
                                                      const ScriptWorld& world) {
  return FindOrCreateInterfaceTemplate(isolate, world, &SelectElement::kWrapperTypeRecord,
                                       &InstallSelectElement);
}

// HTMLOptionElement. -----------------------------------------------------------------------------

void OptionValueGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  // The answer is option->Value(), which need not be the stored attribute. OptionValueSetter, by
  // contrast, always writes the attribute.
  if (OptionElement* option = HolderOf<OptionElement>(info)) ReturnString(info, option->Value());
}

void OptionValueSetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  OptionElement* option = HolderOf<OptionElement>(info);
  RefString value;
  if (option == nullptr || !ReadString<OptionElement>(info, "HTMLOptionElement", "value", &value)) {
    return;
  }
  option->SetAttribute(GetFormNames().value_attr, value);
}

void OptionTextGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  if (OptionElement* option = HolderOf<OptionElement>(info)) ReturnString(info, option->Text());
}

void OptionTextSetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  OptionElement* option = HolderOf<OptionElement>(info);
  RefString value;
  if (option == nullptr || !ReadString<OptionElement>(info, "HTMLOptionElement", "text", &value)) {
    return;
  }
  // Replaces everything inside the option with the given text, so any markup inside it is lost,
  // and a string such as "<b>x</b>" stays plain text.
  option->SetTextContent(value);
}

void OptionLabelGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  if (OptionElement* option = HolderOf<OptionElement>(info)) ReturnString(info, option->Label());
}

void OptionLabelSetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  OptionElement* option = HolderOf<OptionElement>(info);
  RefString value;
  if (option == nullptr || !ReadString<OptionElement>(info, "HTMLOptionElement", "label", &value)) {
    return;
  }
  // Writes the label attribute, while the getter above asks option->Label(). The option group
  // below differs in this: its getter returns the stored attribute itself.
  option->SetAttribute(GetSelectNames().label_attr, value);
}

void OptionSelectedGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  if (OptionElement* option = HolderOf<OptionElement>(info)) {
    info.GetReturnValue().Set(option->Selected());
  }
}

// Setting `selected` from script makes the option dirty: its attribute no longer decides.
void OptionSelectedSetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  OptionElement* option = HolderOf<OptionElement>(info);
  if (option == nullptr || info.Length() < 1) return;
  // Done before the selection changes, so SetSelected already works on a dirty option. Setting
  // `selected` to false, or to the value it already has, makes the option dirty too.
  option->SetDirty(true);
  option->SetSelected(info[0]->BooleanValue(info.GetIsolate()));
}

void DefaultSelectedGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  if (OptionElement* option = HolderOf<OptionElement>(info)) {
    info.GetReturnValue().Set(option->DefaultSelected());
  }
}

// Changes only the `selected` attribute. Unlike OptionSelectedSetter it does not touch the dirty
// flag, so `selected` and `defaultSelected` can differ on the same option.
void DefaultSelectedSetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  OptionElement* option = HolderOf<OptionElement>(info);
  if (option == nullptr || info.Length() < 1) return;
  SetBooleanAttribute(option, GetSelectNames().selected_attr,
                      info[0]->BooleanValue(info.GetIsolate()));
}

void OptionIndexGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  if (OptionElement* option = HolderOf<OptionElement>(info)) {
    info.GetReturnValue().Set(option->Index());
  }
}

void OptionFormGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  OptionElement* option = HolderOf<OptionElement>(info);
  if (option == nullptr) return;
  SelectElement* select = option->OwnerSelectElement();
  // An option has no form of its own and borrows that of its select. An option outside any select
  // gives a null form, and so does one whose select has no form owner.
  ReturnWrapper(info, select != nullptr ? select->form_owner() : nullptr);
}

const MemberEntry kOptionAccessors[] = {
    {"value", &OptionValueGetter, &OptionValueSetter, nullptr, nullptr, kReader},
    {"text", &OptionTextGetter, &OptionTextSetter, nullptr, nullptr, kReader},
    {"label", &OptionLabelGetter, &OptionLabelSetter, nullptr, nullptr, kReader},
    {"selected", &OptionSelectedGetter, &OptionSelectedSetter, nullptr, nullptr, kReader},
    {"defaultSelected", &DefaultSelectedGetter, &DefaultSelectedSetter, nullptr, nullptr, kReader},
    {"disabled", &BooleanGetter<OptionElement, &FormNames::disabled_attr>,
     &BooleanSetter<OptionElement, &FormNames::disabled_attr>, nullptr, nullptr, kReader},
    {"index", &OptionIndexGetter, nullptr, nullptr, nullptr, kReader},
    {"form", &OptionFormGetter, nullptr, nullptr, nullptr, kReader},
};

// The same steps as InstallElementInterface but without a method table, since this interface
// defines only accessors.
void InstallOptionElement(v8::Isolate* isolate, const ScriptWorld& world,
                          v8::Local<v8::FunctionTemplate> t) {
  SetUpInterfaceTemplate(isolate, t, "HTMLOptionElement",
                         HtmlElement::kWrapperTypeRecord.template_getter(isolate, world), 2);
  v8::Local<v8::Signature> signature = v8::Signature::New(isolate, t);
  DefineAccessors(isolate, world, t->InstanceTemplate(), t->PrototypeTemplate(), t, signature,
                  kOptionAccessors, std::size(kOptionAccessors));
}

v8::Local<v8::FunctionTemplate> OptionElementTemplate(v8::Isolate* isolate,
                                                      const ScriptWorld& world) {
  return FindOrCreateInterfaceTemplate(isolate, world, &OptionElement::kWrapperTypeRecord,
                                       &InstallOptionElement);
}

// HTMLOptGroupElement. ---------------------------------------------------------------------------

void GroupLabelGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  if (auto* group = HolderOf<OptionGroupElement>(info)) {
    // Reads the stored attribute with no fallback, since nothing else can supply a group's label
    // here.
    ReturnString(info, group->GetStoredAttribute(GetSelectNames().label_attr));
  }
}

void GroupLabelSetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  auto* group = HolderOf<OptionGroupElement>(info);
  RefString value;
  if (group == nullptr ||
      !ReadString<OptionGroupElement>(info, "HTMLOptGroupElement", "label", &value)) {
    return;
  }
  group->SetAttribute(GetSelectNames().label_attr, value);
}

const MemberEntry kGroupAccessors[] = {
    {"label", &GroupLabelGetter, &GroupLabelSetter, nullptr, nullptr, kReader},
    {"disabled", &BooleanGetter<OptionGroupElement, &FormNames::disabled_attr>,
     &BooleanSetter<OptionGroupElement, &FormNames::disabled_attr>, nullptr, nullptr, kReader},
};

void InstallOptionGroupElement(v8::Isolate* isolate, const ScriptWorld& world,
                               v8::Local<v8::FunctionTemplate> t) {
  SetUpInterfaceTemplate(isolate, t, "HTMLOptGroupElement",
                         HtmlElement::kWrapperTypeRecord.template_getter(isolate, world), 2);
  v8::Local<v8::Signature> signature = v8::Signature::New(isolate, t);
  DefineAccessors(isolate, world, t->InstanceTemplate(), t->PrototypeTemplate(), t, signature,
                  kGroupAccessors, std::size(kGroupAccessors));
}

v8::Local<v8::FunctionTemplate> OptionGroupElementTemplate(v8::Isolate* isolate,
                                                           const ScriptWorld& world) {
  return FindOrCreateInterfaceTemplate(isolate, world, &OptionGroupElement::kWrapperTypeRecord,
                                       &InstallOptionGroupElement);
}

// HTMLOptionsCollection. -------------------------------------------------------------------------

SelectElement* SelectOfCollection(const v8::FunctionCallbackInfo<v8::Value>& info) {
  auto* list = HolderOf<SelectOptionsCollection>(info);
  return list != nullptr ? list->select() : nullptr;
}

void CollectionLengthGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  if (auto* list = HolderOf<SelectOptionsCollection>(info)) {
    // The one collection member here that is answered by the collection itself. The setter goes to
    // the select, which adds or removes the options.
    info.GetReturnValue().Set(list->Length());
  }
}

void CollectionLengthSetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  SetLengthFrom(SelectOfCollection(info), info, "HTMLOptionsCollection");
}

void CollectionSelectedIndexGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  if (SelectElement* select = SelectOfCollection(info)) {
    info.GetReturnValue().Set(select->SelectedIndex());
  }
}

void CollectionSelectedIndexSetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  SetSelectedIndexFrom(SelectOfCollection(info), info, "HTMLOptionsCollection");
}

void CollectionItemMethod(const v8::FunctionCallbackInfo<v8::Value>& info) {
  ItemFrom(SelectOfCollection(info), info, "HTMLOptionsCollection");
}

void CollectionNamedItemMethod(const v8::FunctionCallbackInfo<v8::Value>& info) {
  NamedItemFrom(SelectOfCollection(info), info, "HTMLOptionsCollection");
}

void CollectionAddMethod(const v8::FunctionCallbackInfo<v8::Value>& info) {
  SelectElement* select = SelectOfCollection(info);
  if (select == nullptr) return;
  BindingErrorState errors(info.GetIsolate(), kOperationContext, "HTMLOptionsCollection", "add");
  AddToSelect(select, info, errors);
}

void CollectionRemoveMethod(const v8::FunctionCallbackInfo<v8::Value>& info) {
  SelectElement* select = SelectOfCollection(info);
  if (select == nullptr) return;
  BindingErrorState errors(info.GetIsolate(), kOperationContext, "HTMLOptionsCollection", "remove");
  // The collection's remove always needs an index. The form without arguments that takes an
  // element out of its parent exists only on the select, so here it is a TypeError.
  if (info.Length() < 1) {
    errors.ThrowTypeError(BuildArgumentCountMessage(1, 0));
    return;
  }
  int32_t index = ConvertToInt32(info.GetIsolate(), info[0], kWrapConversion, errors);
  if (errors.HadError()) return;
  select->Remove(index);
}

const MemberEntry kCollectionAccessors[] = {
    {"length", &CollectionLengthGetter, &CollectionLengthSetter, nullptr, nullptr, kReader},
    {"selectedIndex", &CollectionSelectedIndexGetter, &CollectionSelectedIndexSetter, nullptr,
     nullptr, kReader},
};

// The same four operations exist on the select, but `remove` lists 1 required argument here
// against 0 there.
const MethodEntry kCollectionMethods[] = {
    {"item", &CollectionItemMethod, 1, kMethod},
    {"namedItem", &CollectionNamedItemMethod, 1, kMethod},
    {"add", &CollectionAddMethod, 1, kMethod},
    {"remove", &CollectionRemoveMethod, 1, kMethod},
};

void InstallOptionsCollection(v8::Isolate* isolate, const ScriptWorld& world,
                              v8::Local<v8::FunctionTemplate> t) {
  // The parent is the template of the general HTML collection and not that of HTMLElement, since
  // this object is a list and not a node.
  SetUpInterfaceTemplate(isolate, t, "HTMLOptionsCollection",
                         HtmlCollectionWrapperRecord().template_getter(isolate, world), 2);
  v8::Local<v8::Signature> signature = v8::Signature::New(isolate, t);
  DefineAccessors(isolate, world, t->InstanceTemplate(), t->PrototypeTemplate(), t, signature,
                  kCollectionAccessors, std::size(kCollectionAccessors));
  DefineMethods(isolate, world, t->InstanceTemplate(), t->PrototypeTemplate(), t, signature,
                kCollectionMethods, std::size(kCollectionMethods));
  // The same handlers as on the select. SelectOfHolder tells the two kinds of holder apart, so
  // options[0] = null and select[0] = null both remove the first option.
  t->InstanceTemplate()->SetHandler(
      v8::IndexedPropertyHandlerConfiguration(&IndexedGetter, &IndexedSetter));
  InstallListIteration(isolate, t, ListIteration::kIteratorOnly);
}

v8::Local<v8::FunctionTemplate> OptionsCollectionTemplate(v8::Isolate* isolate,
                                                          const ScriptWorld& world) {
  return FindOrCreateInterfaceTemplate(isolate, world, &SelectOptionsCollection::kWrapperTypeRecord,
                                       &InstallOptionsCollection);
}

// The Option constructor. ------------------------------------------------------------------------

// new Option(text, value, defaultSelected, selected): an option of the window's document.
void ConstructOption(const v8::FunctionCallbackInfo<v8::Value>& info) {
  v8::Isolate* isolate = info.GetIsolate();
  BindingErrorState errors(isolate, kConstructorContext, "Option", nullptr);
  // Option("a") without `new` is refused before any argument is converted, so no toString of the
  // caller runs in that case.
  if (!info.IsConstructCall()) {
    errors.ThrowTypeError(kConstructorNeedsNew);
    return;
  }
  // Inside a callback this is the context that the Option function belongs to, not that of its
  // caller. An Option taken from an iframe's window therefore makes options of the iframe's
  // document.
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  WrappableObject* global = WindowObjectOfContext(context);
  WindowObject* window = IsWindowObject(global) ? static_cast<WindowObject*>(global) : nullptr;
  Document* document = window != nullptr ? window->document() : nullptr;
  // Covers both a global that is not a window and a window without a document, because an option
  // cannot be created without a document to own it.
  if (document == nullptr) {
    errors.ThrowTypeError(kNoScriptConstructor);
    return;
  }
  RefString text;
  RefString value;
  // An explicit undefined counts as not given: new Option(undefined, "a") leaves `text`
  // default-constructed and does not turn it into "undefined". Null is not skipped and goes
  // through the conversion.
  if (info.Length() >= 1 && !info[0]->IsUndefined()) {
    text = ConvertToRefString(isolate, info[0], errors);
    if (errors.HadError()) return;
  }
  if (info.Length() >= 2 && !info[1]->IsUndefined()) {
    // Text is converted before value, and each conversion can run a toString of the caller.
    // Stopping at the first error keeps the second from running, and no option has been created
    // yet.
    value = ConvertToRefString(isolate, info[1], errors);
    if (errors.HadError()) return;
  }
  // The two flags are independent: new Option("A", "a", true) gives default_selected true and
  // selected false. CreateForScript gets both and has to settle what the option shows.
  bool default_selected = info.Length() >= 3 && info[2]->BooleanValue(isolate);
  bool selected = info.Length() >= 4 && info[3]->BooleanValue(isolate);
  OptionElement* option =
      OptionElement::CreateForScript(*document, text, value, default_selected, selected, &errors);
  if (option == nullptr) return;
  v8::Local<v8::Value> wrapper = WrapNative(option, context->Global(), isolate);
  // An object returned from a construct call replaces the one V8 made for `new`, so script
  // receives the option's own wrapper. An empty wrapper means wrapping failed, and nothing is
  // returned.
  if (!wrapper.IsEmpty()) info.GetReturnValue().Set(wrapper);
}

// Sets up a bare function without SetUpInterfaceTemplate or members of its own. What script finds
// on the new objects comes from HTMLOptionElement.
void InstallOptionConstructor(v8::Isolate* isolate, const ScriptWorld&,
                              v8::Local<v8::FunctionTemplate> t) {
  t->SetClassName(v8::String::NewFromUtf8Literal(isolate, "Option"));
  // All four parameters are optional, so Option.length is 0.
  t->SetLength(0);
  t->SetCallHandler(&ConstructOption);
}

v8::Local<v8::FunctionTemplate> OptionConstructorTemplate(v8::Isolate* isolate,
                                                          const ScriptWorld& world) {
  return FindOrCreateInterfaceTemplate(isolate, world, &kOptionConstructorRecord,
                                       &InstallOptionConstructor);
}

// Option.prototype is HTMLOptionElement.prototype.
void InstallOptionConstructorObject(v8::Local<v8::Context> context, const ScriptWorld&,
                                    v8::Local<v8::Object>, v8::Local<v8::Function> function,
                                    v8::Local<v8::FunctionTemplate>) {
  // With one prototype object shared, an option made by new Option(), by markup or by
  // createElement is an instance of both Option and HTMLOptionElement, and anything script adds to
  // one prototype shows on the other.
  element_bindings::ShareInterfacePrototype(context, function, &OptionElement::kWrapperTypeRecord);
}

}  // namespace

// The address of this record is the identity of the class: the template lookup is keyed on it, and
// SelectOfHolder compares against it. The last entry names the parent interface. Only addresses of
// other records are taken, so the order in which they are initialised does not matter.
const WrapperTypeRecord SelectElement::kWrapperTypeRecord = {kEngineOwnedWrapperTag,
                                                             &SelectElementTemplate,
                                                             nullptr,
                                                             &TraceNodeWrappersOf,
                                                             nullptr,
                                                             "HTMLSelectElement",
                                                             kWrapperClassIdNode << 1,
                                                             &HtmlElement::kWrapperTypeRecord};
const WrapperTypeRecord OptionElement::kWrapperTypeRecord = {kEngineOwnedWrapperTag,
                                                             &OptionElementTemplate,
                                                             nullptr,
                                                             &TraceNodeWrappersOf,
                                                             nullptr,
                                                             "HTMLOptionElement",
                                                             kWrapperClassIdNode << 1,
                                                             &HtmlElement::kWrapperTypeRecord};
const WrapperTypeRecord OptionGroupElement::kWrapperTypeRecord = {kEngineOwnedWrapperTag,
                                                                  &OptionGroupElementTemplate,
                                                                  nullptr,
                                                                  &TraceNodeWrappersOf,
                                                                  nullptr,
                                                                  "HTMLOptGroupElement",
                                                                  kWrapperClassIdNode << 1,
                                                                  &HtmlElement::kWrapperTypeRecord};
// The collection is not a node, so it has the "other" class id and none of the node tracing that
// the three element records above carry. The entries left out at the end are zero-initialised,
// which makes the pointers among them null.
const WrapperTypeRecord SelectOptionsCollection::kWrapperTypeRecord = {
    kEngineOwnedWrapperTag,  &OptionsCollectionTemplate, nullptr, nullptr, nullptr,
    "HTMLOptionsCollection", kWrapperClassIdOther << 1};
// Describes only the constructor function: the options it makes are wrapped under OptionElement's
// record. It is the one record here with the extra last entry, the hook that gives the finished
// function the prototype of HTMLOptionElement.
const WrapperTypeRecord kOptionConstructorRecord = {kEngineOwnedWrapperTag,
                                                    &OptionConstructorTemplate,
                                                    nullptr,
                                                    nullptr,
                                                    nullptr,
                                                    "Option",
                                                    kWrapperClassIdOther << 1,
                                                    nullptr,
                                                    &InstallOptionConstructorObject};

}  // namespace engine
