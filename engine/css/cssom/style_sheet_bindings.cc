// The script interfaces of style sheets and their parts: CSSStyleSheet, CSSRuleList, MediaList
// and StyleSheetList (document.styleSheets), with indexed reads of the lists and named reads of
// the sheet list.

#include <v8.h>

#include "engine/bindings/conversions/binding_error_state.h"
#include "engine/bindings/conversions/script_value_conversion.h"
#include "engine/bindings/core/interface_template.h"
#include "engine/css/cssom/media_list.h"
#include "engine/css/cssom/rule_wrapper.h"
#include "engine/css/cssom/style_sheet.h"
#include "engine/css/cssom/style_sheet_list.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/node.h"

namespace engine {
namespace {

// Both flag sets put members on the prototype rather than on each wrapper, and name the main world
// as well as the others. Accessor tables below use kReader and method tables use kMethod, so one
// change here reaches all four interfaces.
constexpr uint32_t kReader = kMemberOnPrototype | kMemberMainWorld | kMemberOtherWorlds;
constexpr uint32_t kMethod = kMemberOnPrototype | kMethodMainWorld | kMethodOtherWorlds;

// Info is a template parameter because the helper serves both FunctionCallbackInfo (accessors and
// methods) and PropertyCallbackInfo (indexed and named getters). The static_cast checks nothing
// itself: T must be the interface whose template the callback is installed on, which is why the
// install functions pass a signature made from that same template.
template <typename T, typename Info>
T* Holder(const Info& info) {
  return static_cast<T*>(NativeOfWrapper(info.Holder()));
}

template <typename Info>
void ReturnObject(const Info& info, WrappableObject* object) {
  // A null object becomes script null here. Indexed and named getters must therefore test for null
  // before calling, because for them a missing entry has to leave the return value unset.
  if (object == nullptr) {
    info.GetReturnValue().SetNull();
    return;
  }
  v8::Local<v8::Value> wrapper = WrapNative(object, info.Holder(), info.GetIsolate());
  // WrapNative can hand back an empty handle; the return value is then left untouched.
  if (!wrapper.IsEmpty()) info.GetReturnValue().Set(wrapper);
}

// The string argument at `index`: a type error when it is missing.
bool TextArgument(const v8::FunctionCallbackInfo<v8::Value>& info, int index,
                  BindingErrorState* errors, RefString* out) {
  // Only the argument count decides what is missing, so an explicit undefined still goes to the
  // conversion. With addRule("a"), the check for index 1 finds a length of 1 and builds its
  // message from 2 expected and 1 given.
  if (info.Length() <= index) {
    errors->ThrowTypeError(BuildArgumentCountMessage(index + 1, info.Length()));
    return false;
  }
  *out = ConvertToRefString(info.GetIsolate(), info[index], *errors);
  // Converting an object can run its toString in script, which may throw. Callers have to stop on
  // false and must not use the text written to `out`.
  return !errors->HadError();
}

// The unsigned index argument at `index`, `fallback` when it is missing or undefined.
bool IndexArgument(const v8::FunctionCallbackInfo<v8::Value>& info, int index, uint32_t fallback,
                   BindingErrorState* errors, uint32_t* out) {
  // Undefined counts as missing, so insertRule(text, undefined) takes the fallback 0. A method
  // that requires its index has to check info.Length() before calling this, since no error is
  // raised here for a missing argument.
  if (info.Length() <= index || info[index]->IsUndefined()) {
    *out = fallback;
    return true;
  }
  *out = ConvertToUnsigned32(info.GetIsolate(), info[index], kWrapConversion, *errors);
  return !errors->HadError();
}

// --- CSSStyleSheet ---

constexpr char kSheetName[] = "CSSStyleSheet";

// Uses of the legacy forms, counted in the sheet's document.
constexpr uint16_t kInsertRuleWithoutIndexFeature = 198;
constexpr uint16_t kLegacyRulesReadFeature = 219;
constexpr uint16_t kAddRuleFeature = 220;

// A sheet without an owner document has nowhere to count, so the use is dropped.
void CountSheetFeature(StyleSheet* sheet, uint16_t feature) {
  if (Document* document = sheet->OwnerDocument()) document->CountFeatureUse(feature);
}

void SheetTypeGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  SetReturnString(info.GetReturnValue(), Holder<StyleSheet>(info)->Type());
}

void SheetHrefGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  StyleSheet* sheet = Holder<StyleSheet>(info);
  // A sheet made from an element's own text has no address of its own.
  SetReturnNullableString(info.GetReturnValue(), sheet->is_inline() ? RefString() : sheet->Href());
}

void SheetTitleGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  SetReturnNullableString(info.GetReturnValue(), Holder<StyleSheet>(info)->title());
}

void SheetDisabledGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  info.GetReturnValue().Set(Holder<StyleSheet>(info)->disabled());
}

void SheetDisabledSetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  // A page can take the setter function from the property descriptor and call it without
  // arguments; the flag then stays as it was. BooleanValue neither throws nor runs script, so no
  // error state is needed.
  if (info.Length() < 1) return;
  Holder<StyleSheet>(info)->SetDisabled(info[0]->BooleanValue(info.GetIsolate()));
}

void SheetOwnerNodeGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  // Reads as null once ClearOwnerNode has made the sheet forget its node, even if script still
  // holds the sheet.
  ReturnObject(info, Holder<StyleSheet>(info)->owner_node());
}

void SheetParentGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  ReturnObject(info, Holder<StyleSheet>(info)->ParentStyleSheet());
}

void SheetOwnerRuleGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  ReturnObject(info, Holder<StyleSheet>(info)->owner_rule());
}

void SheetMediaGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  // Media() may create the list on this first read; a sheet without media queries gives null, not
  // an empty list.
  ReturnObject(info, Holder<StyleSheet>(info)->Media());
}

// Both rule lists read as null, without an error, for a sheet whose rules the page may not read.
void SheetCssRulesGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  StyleSheet* sheet = Holder<StyleSheet>(info);
  // Access is tested before CssRules() is called, so for a refused sheet no list object is
  // requested at all. The `rules` getter has to keep the same test, since both names lead to the
  // same list.
  ReturnObject(info, sheet->CanAccessRules() ? sheet->CssRules() : nullptr);
}

void SheetRulesGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  StyleSheet* sheet = Holder<StyleSheet>(info);
  // Counting precedes the access test, so a read that ends in null is counted too.
  CountSheetFeature(sheet, kLegacyRulesReadFeature);
  ReturnObject(info, sheet->CanAccessRules() ? sheet->CssRules() : nullptr);
}

void SheetInsertRuleMethod(const v8::FunctionCallbackInfo<v8::Value>& info) {
  BindingErrorState errors(info.GetIsolate(), kOperationContext, kSheetName, "insertRule");
  RefString text;
  uint32_t index = 0;
  // The text is converted first, and a failure there skips the index conversion, so script sees
  // the error of the first bad argument only.
  if (!TextArgument(info, 0, &errors, &text) || !IndexArgument(info, 1, 0, &errors, &index)) {
    return;
  }
  // The test is on the argument count, not the value: insertRule(text) is counted, while
  // insertRule(text, undefined) is not, though both insert at 0. Calls whose arguments failed to
  // convert have already returned and are not counted.
  if (info.Length() < 2)
    CountSheetFeature(Holder<StyleSheet>(info), kInsertRuleWithoutIndexFeature);
  uint32_t at = Holder<StyleSheet>(info)->InsertRule(text, index, &errors);
  // InsertRule returns 0 after an error, which is also a valid position, so the error state and
  // not the number tells whether to return it.
  if (!errors.HadError()) SetReturnUnsigned32(info.GetReturnValue(), at);
}

void SheetDeleteRuleMethod(const v8::FunctionCallbackInfo<v8::Value>& info) {
  BindingErrorState errors(info.GetIsolate(), kOperationContext, kSheetName, "deleteRule");
  uint32_t index = 0;
  // Without this check a call with no arguments would take IndexArgument's fallback of 0 and
  // delete the first rule. An explicit undefined passes the check and does mean index 0.
  if (info.Length() < 1) {
    errors.ThrowTypeError(BuildArgumentCountMessage(1, info.Length()));
    return;
  }
  if (!IndexArgument(info, 0, 0, &errors, &index)) return;
  Holder<StyleSheet>(info)->DeleteRule(index, &errors);
}

void SheetAddRuleMethod(const v8::FunctionCallbackInfo<v8::Value>& info) {
  BindingErrorState errors(info.GetIsolate(), kOperationContext, kSheetName, "addRule");
  StyleSheet* sheet = Holder<StyleSheet>(info);
  // Counted before any argument is looked at, so calls that go on to throw a type error are
  // included, unlike in insertRule.
  CountSheetFeature(sheet, kAddRuleFeature);
  RefString selector;
  RefString declarations;
  uint32_t index = 0;
  // The operands run left to right, so RuleCount() is read only after both texts are converted.
  // Those conversions can run script that changes the rules, and the default index must be the end
  // of the list as it is then. With three rules and no index given, the new rule goes in at 3.
  if (!TextArgument(info, 0, &errors, &selector) ||
      !TextArgument(info, 1, &errors, &declarations) ||
      !IndexArgument(info, 2, sheet->RuleCount(), &errors, &index)) {
    return;
  }
  // AddRule takes a signed index, so values above 2147483647 arrive negative: 4294967295 becomes
  // -1.
  int32_t result = sheet->AddRule(selector, declarations, static_cast<int32_t>(index), &errors);
  if (!errors.HadError()) info.GetReturnValue().Set(result);
}

void SheetRemoveRuleMethod(const v8::FunctionCallbackInfo<v8::Value>& info) {
  BindingErrorState errors(info.GetIsolate(), kOperationContext, kSheetName, "removeRule");
  uint32_t index = 0;
  // Unlike deleteRule, this legacy form accepts a call without arguments and then deletes the rule
  // at index 0.
  if (!IndexArgument(info, 0, 0, &errors, &index)) return;
  Holder<StyleSheet>(info)->DeleteRule(index, &errors);
}

// The second function of an entry is the setter. Only `disabled` has one; the others are read-only
// to script.
const MemberEntry kSheetAccessors[] = {
    {"type", &SheetTypeGetter, nullptr, nullptr, nullptr, kReader},
    {"href", &SheetHrefGetter, nullptr, nullptr, nullptr, kReader},
    {"title", &SheetTitleGetter, nullptr, nullptr, nullptr, kReader},
    {"disabled", &SheetDisabledGetter, &SheetDisabledSetter, nullptr, nullptr, kReader},
    {"ownerNode", &SheetOwnerNodeGetter, nullptr, nullptr, nullptr, kReader},
    {"parentStyleSheet", &SheetParentGetter, nullptr, nullptr, nullptr, kReader},
    {"ownerRule", &SheetOwnerRuleGetter, nullptr, nullptr, nullptr, kReader},
    {"media", &SheetMediaGetter, nullptr, nullptr, nullptr, kReader},
    {"cssRules", &SheetCssRulesGetter, nullptr, nullptr, nullptr, kReader},
    {"rules", &SheetRulesGetter, nullptr, nullptr, nullptr, kReader},
};

// Required arguments are enforced in the handlers, not by the numbers in this table: addRule is
// listed with 0, yet its handler throws when fewer than two arguments arrive.
const MethodEntry kSheetMethods[] = {
    {"insertRule", &SheetInsertRuleMethod, 1, kMethod},
    {"deleteRule", &SheetDeleteRuleMethod, 1, kMethod},
    {"addRule", &SheetAddRuleMethod, 0, kMethod},
    {"removeRule", &SheetRemoveRuleMethod, 0, kMethod},
};

void InstallSheet(v8::Isolate* isolate, const ScriptWorld& world,
                  v8::Local<v8::FunctionTemplate> t) {
  SetUpInterfaceTemplate(isolate, t, kSheetName, {}, 2);
  // The signature is built from the interface's own template, so V8 rejects a call whose receiver
  // was not made from it. Holder relies on this when it casts the native object without a check.
  v8::Local<v8::Signature> signature = v8::Signature::New(isolate, t);
  DefineAccessors(isolate, world, t->InstanceTemplate(), t->PrototypeTemplate(), t, signature,
                  kSheetAccessors, std::size(kSheetAccessors));
  DefineMethods(isolate, world, t->InstanceTemplate(), t->PrototypeTemplate(), t, signature,
                kSheetMethods, std::size(kSheetMethods));
}

// The type record names this function and this function passes the record's address back as the
// key of the lookup, so the record must be one lasting object. InstallSheet is handed over as the
// step that fills a new template.
v8::Local<v8::FunctionTemplate> SheetTemplate(v8::Isolate* isolate, const ScriptWorld& world) {
  return FindOrCreateInterfaceTemplate(isolate, world, &StyleSheet::kWrapperTypeRecord,
                                       &InstallSheet);
}

// --- CSSRuleList ---

void RuleListLengthGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  SetReturnUnsigned32(info.GetReturnValue(), Holder<CssRuleList>(info)->Length());
}

void RuleListItemMethod(const v8::FunctionCallbackInfo<v8::Value>& info) {
  BindingErrorState errors(info.GetIsolate(), kOperationContext, "CSSRuleList", "item");
  uint32_t index = 0;
  if (info.Length() < 1) {
    errors.ThrowTypeError(BuildArgumentCountMessage(1, info.Length()));
    return;
  }
  if (!IndexArgument(info, 0, 0, &errors, &index)) return;
  // An index past the end gives null here, while the bracket form list[index] gives undefined; the
  // two paths have to stay separate.
  ReturnObject(info, Holder<CssRuleList>(info)->Item(index));
}

void RuleListIndexedGetter(uint32_t index, const v8::PropertyCallbackInfo<v8::Value>& info) {
  RuleWrapper* rule = Holder<CssRuleList>(info)->Item(index);
  // Leaving the return value unset tells V8 that the interceptor did not handle the index, so the
  // ordinary property lookup goes on and script normally sees undefined.
  if (rule != nullptr) ReturnObject(info, rule);
}

const MemberEntry kRuleListAccessors[] = {
    {"length", &RuleListLengthGetter, nullptr, nullptr, nullptr, kReader},
};
const MethodEntry kRuleListMethods[] = {
    {"item", &RuleListItemMethod, 1, kMethod},
};

void InstallRuleList(v8::Isolate* isolate, const ScriptWorld& world,
                     v8::Local<v8::FunctionTemplate> t) {
  SetUpInterfaceTemplate(isolate, t, "CSSRuleList", {}, 2);
  v8::Local<v8::Signature> signature = v8::Signature::New(isolate, t);
  DefineAccessors(isolate, world, t->InstanceTemplate(), t->PrototypeTemplate(), t, signature,
                  kRuleListAccessors, std::size(kRuleListAccessors));
  DefineMethods(isolate, world, t->InstanceTemplate(), t->PrototypeTemplate(), t, signature,
                kRuleListMethods, std::size(kRuleListMethods));
  // Only a getter is installed, and it asks the list afresh on each read, so list[0] follows later
  // insertions and deletions without any indices being stored on the wrapper.
  t->InstanceTemplate()->SetHandler(
      v8::IndexedPropertyHandlerConfiguration(&RuleListIndexedGetter));
  InstallListIteration(isolate, t, ListIteration::kIteratorOnly);
}

v8::Local<v8::FunctionTemplate> RuleListTemplate(v8::Isolate* isolate, const ScriptWorld& world) {
  return FindOrCreateInterfaceTemplate(isolate, world, &CssRuleList::kWrapperTypeRecord,
                                       &InstallRuleList);
}

// --- MediaList ---

constexpr char kMediaListName[] = "MediaList";

// Serves both the mediaText accessor and the toString method, which is possible because both kinds
// of callback take FunctionCallbackInfo.
void MediaTextGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  SetReturnString(info.GetReturnValue(), Holder<MediaList>(info)->MediaText());
}

void MediaTextSetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  BindingErrorState errors(info.GetIsolate(), kSetterContext, kMediaListName, "mediaText");
  RefString text;
  // Null has to be caught before TextArgument, whose string conversion would otherwise see it as
  // an ordinary value; here it clears the text. With no argument at all the first test fails and
  // TextArgument raises the type error.
  if (info.Length() >= 1 && info[0]->IsNull()) {
    MakeRefString(&text, "");
  } else if (!TextArgument(info, 0, &errors, &text)) {
    return;
  }
  // SetMediaText gets no error state, so only the argument conversion above can raise an error
  // through `errors`.
  Holder<MediaList>(info)->SetMediaText(text);
}

void MediaLengthGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  SetReturnUnsigned32(info.GetReturnValue(), Holder<MediaList>(info)->Length());
}

void MediaItemMethod(const v8::FunctionCallbackInfo<v8::Value>& info) {
  BindingErrorState errors(info.GetIsolate(), kOperationContext, kMediaListName, "item");
  uint32_t index = 0;
  if (info.Length() < 1) {
    errors.ThrowTypeError(BuildArgumentCountMessage(1, info.Length()));
    return;
  }
  if (!IndexArgument(info, 0, 0, &errors, &index)) return;
  // A null text is returned through the nullable form, in contrast to the indexed getter below,
  // which returns nothing for it.
  SetReturnNullableString(info.GetReturnValue(), Holder<MediaList>(info)->Item(index));
}

void MediaAppendMethod(const v8::FunctionCallbackInfo<v8::Value>& info) {
  BindingErrorState errors(info.GetIsolate(), kOperationContext, kMediaListName, "appendMedium");
  RefString text;
  if (!TextArgument(info, 0, &errors, &text)) return;
  // The error state is passed on, so the list can raise its own error under the appendMedium
  // context set up above.
  Holder<MediaList>(info)->AppendMedium(text, &errors);
}

void MediaDeleteMethod(const v8::FunctionCallbackInfo<v8::Value>& info) {
  BindingErrorState errors(info.GetIsolate(), kOperationContext, kMediaListName, "deleteMedium");
  RefString text;
  if (!TextArgument(info, 0, &errors, &text)) return;
  Holder<MediaList>(info)->DeleteMedium(text, &errors);
}

void MediaIndexedGetter(uint32_t index, const v8::PropertyCallbackInfo<v8::Value>& info) {
  RefString text = Holder<MediaList>(info)->Item(index);
  // IsNull, not IsEmpty, marks a missing entry: an empty but present text would still be returned.
  if (!text.IsNull()) SetReturnString(info.GetReturnValue(), text);
}

const MemberEntry kMediaAccessors[] = {
    {"mediaText", &MediaTextGetter, &MediaTextSetter, nullptr, nullptr, kReader},
    {"length", &MediaLengthGetter, nullptr, nullptr, nullptr, kReader},
};
const MethodEntry kMediaMethods[] = {
    {"item", &MediaItemMethod, 1, kMethod},
    {"appendMedium", &MediaAppendMethod, 1, kMethod},
    {"deleteMedium", &MediaDeleteMethod, 1, kMethod},
    {"toString", &MediaTextGetter, 0, kMethod},
};

void InstallMediaList(v8::Isolate* isolate, const ScriptWorld& world,
                      v8::Local<v8::FunctionTemplate> t) {
  SetUpInterfaceTemplate(isolate, t, kMediaListName, {}, 2);
  v8::Local<v8::Signature> signature = v8::Signature::New(isolate, t);
  DefineAccessors(isolate, world, t->InstanceTemplate(), t->PrototypeTemplate(), t, signature,
                  kMediaAccessors, std::size(kMediaAccessors));
  DefineMethods(isolate, world, t->InstanceTemplate(), t->PrototypeTemplate(), t, signature,
                kMediaMethods, std::size(kMediaMethods));
  t->InstanceTemplate()->SetHandler(v8::IndexedPropertyHandlerConfiguration(&MediaIndexedGetter));
  InstallListIteration(isolate, t, ListIteration::kIteratorOnly);
}

v8::Local<v8::FunctionTemplate> MediaListTemplate(v8::Isolate* isolate, const ScriptWorld& world) {
  return FindOrCreateInterfaceTemplate(isolate, world, &MediaList::kWrapperTypeRecord,
                                       &InstallMediaList);
}

// --- StyleSheetList ---

void SheetListLengthGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  SetReturnUnsigned32(info.GetReturnValue(), Holder<StyleSheetList>(info)->Length());
}

void SheetListItemMethod(const v8::FunctionCallbackInfo<v8::Value>& info) {
  BindingErrorState errors(info.GetIsolate(), kOperationContext, "StyleSheetList", "item");
  uint32_t index = 0;
  if (info.Length() < 1) {
    errors.ThrowTypeError(BuildArgumentCountMessage(1, info.Length()));
    return;
  }
  if (!IndexArgument(info, 0, 0, &errors, &index)) return;
  // Item builds the current list of sheets on each call, so the same index can give another sheet
  // after the document's style elements change.
  ReturnObject(info, Holder<StyleSheetList>(info)->Item(index));
}

void SheetListIndexedGetter(uint32_t index, const v8::PropertyCallbackInfo<v8::Value>& info) {
  StyleSheet* sheet = Holder<StyleSheetList>(info)->Item(index);
  if (sheet != nullptr) ReturnObject(info, sheet);
}

// Named reads (document.styleSheets.theme) find style elements by id; members come first.
void SheetListNamedGetter(v8::Local<v8::Name> name,
                          const v8::PropertyCallbackInfo<v8::Value>& info) {
  // Symbol names, such as Symbol.iterator during a for-of loop, are left to the ordinary lookup.
  if (!name->IsString()) return;
  BindingErrorState errors(info.GetIsolate(), kGetterContext, "StyleSheetList", "namedItem");
  RefString text = ConvertToRefString(info.GetIsolate(), name, errors);
  if (errors.HadError()) return;
  StyleSheet* sheet = Holder<StyleSheetList>(info)->NamedItem(text);
  // An unknown name leaves the return value unset, so the property reads as undefined and not as
  // null.
  if (sheet != nullptr) ReturnObject(info, sheet);
}

const MemberEntry kSheetListAccessors[] = {
    {"length", &SheetListLengthGetter, nullptr, nullptr, nullptr, kReader},
};
const MethodEntry kSheetListMethods[] = {
    {"item", &SheetListItemMethod, 1, kMethod},
};

void InstallSheetList(v8::Isolate* isolate, const ScriptWorld& world,
                      v8::Local<v8::FunctionTemplate> t) {
  SetUpInterfaceTemplate(isolate, t, "StyleSheetList", {}, 2);
  v8::Local<v8::Signature> signature = v8::Signature::New(isolate, t);
  DefineAccessors(isolate, world, t->InstanceTemplate(), t->PrototypeTemplate(), t, signature,
                  kSheetListAccessors, std::size(kSheetListAccessors));
  DefineMethods(isolate, world, t->InstanceTemplate(), t->PrototypeTemplate(), t, signature,
                kSheetListMethods, std::size(kSheetListMethods));
  t->InstanceTemplate()->SetHandler(
      v8::IndexedPropertyHandlerConfiguration(&SheetListIndexedGetter));
  InstallListIteration(isolate, t, ListIteration::kIteratorOnly);
  // kNonMasking makes V8 call the getter only when neither the object nor its prototype chain has
  // the property, so a style element with the id "length" cannot hide the real length.
  // kOnlyInterceptStrings keeps symbols from reaching the getter. The four null callbacks leave
  // out setter, query, deleter and enumerator.
  t->InstanceTemplate()->SetHandler(v8::NamedPropertyHandlerConfiguration(
      &SheetListNamedGetter, nullptr, nullptr, nullptr, nullptr, {},
      static_cast<v8::PropertyHandlerFlags>(
          static_cast<int>(v8::PropertyHandlerFlags::kOnlyInterceptStrings) |
          static_cast<int>(v8::PropertyHandlerFlags::kNonMasking))));
}

v8::Local<v8::FunctionTemplate> SheetListTemplate(v8::Isolate* isolate, const ScriptWorld& world) {
  return FindOrCreateInterfaceTemplate(isolate, world, &StyleSheetList::kWrapperTypeRecord,
                                       &InstallSheetList);
}

}  // namespace

// The records hold the template functions as plain pointers, so defining them at namespace scope
// needs no isolate; a template is built only when its function is called with one.
const WrapperTypeRecord StyleSheet::kWrapperTypeRecord = {
    kEngineOwnedWrapperTag,   &SheetTemplate, nullptr, nullptr, nullptr, kSheetName,
    kWrapperClassIdOther << 1};
// StyleSheetRuleList declares no record of its own, so sheet rule lists appear to script through
// this shared one and are read through the virtual Length and Item.
const WrapperTypeRecord CssRuleList::kWrapperTypeRecord = {
    kEngineOwnedWrapperTag, &RuleListTemplate,        nullptr, nullptr, nullptr,
    "CSSRuleList",          kWrapperClassIdOther << 1};
const WrapperTypeRecord MediaList::kWrapperTypeRecord = {
    kEngineOwnedWrapperTag, &MediaListTemplate,       nullptr, nullptr, nullptr,
    kMediaListName,         kWrapperClassIdOther << 1};
const WrapperTypeRecord StyleSheetList::kWrapperTypeRecord = {
    kEngineOwnedWrapperTag, &SheetListTemplate,       nullptr, nullptr, nullptr,
    "StyleSheetList",       kWrapperClassIdOther << 1};

}  // namespace engine
