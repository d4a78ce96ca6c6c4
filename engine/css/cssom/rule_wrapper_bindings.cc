// The script interfaces of rule objects: CSSRule and its kinds (style, import, grouping with
// media and supports, keyframes, keyframe, page, namespace and font-face rules), each kind's
// interface inheriting CSSRule's members.

#include <v8.h>

#include "engine/bindings/conversions/binding_error_state.h"
#include "engine/bindings/conversions/script_value_conversion.h"
#include "engine/bindings/core/interface_template.h"
#include "engine/css/cssom/declaration_rule_wrappers.h"
#include "engine/css/cssom/keyframes_rule_wrapper.h"
#include "engine/css/cssom/media_list.h"
#include "engine/css/cssom/rule_style_declaration.h"
#include "engine/css/cssom/rule_wrapper.h"
#include "engine/css/cssom/style_rule_wrapper.h"
#include "engine/css/cssom/style_sheet.h"
#include "engine/css/properties/style_ids.h"

namespace engine {
namespace {

constexpr uint32_t kReader = kMemberOnPrototype | kMemberMainWorld | kMemberOtherWorlds;
constexpr uint32_t kMethod = kMemberOnPrototype | kMethodMainWorld | kMethodOtherWorlds;

// The object's class is not tested. The cast holds only while an accessor is installed on an
// interface whose objects CreateForRule builds as T or as a subclass of T.
template <typename T>
T* Holder(const v8::FunctionCallbackInfo<v8::Value>& info) {
  return static_cast<T*>(NativeOfWrapper(info.Holder()));
}

// False means an error is already raised, and the caller must return without touching the rule.
// With index 0 and no arguments the message reports 1 needed and 0 given.
bool TextArgument(const v8::FunctionCallbackInfo<v8::Value>& info, int index,
                  BindingErrorState* errors, RefString* out) {
  if (info.Length() <= index) {
    errors->ThrowTypeError(BuildArgumentCountMessage(index + 1, info.Length()));
    return false;
  }
  *out = ConvertToRefString(info.GetIsolate(), info[index], *errors);
  // Conversion can run script, such as an object's toString, and that may throw; the text may be
  // used only if it did not.
  return !errors->HadError();
}

// There are three outcomes: a converted number, an absent optional index that leaves 0 and
// succeeds, or an error and false. For insertRule(text) the argument count 1 is not above index 1,
// so the call succeeds with 0; for deleteRule() the count 0 is not above index 0, and a TypeError
// is raised.
bool IndexArgument(const v8::FunctionCallbackInfo<v8::Value>& info, int index, bool required,
                   BindingErrorState* errors, uint32_t* out) {
  *out = 0;
  // An explicit undefined for an optional index counts as absent, as it does for default
  // parameters in script.
  if (info.Length() <= index || info[index]->IsUndefined()) {
    if (required) errors->ThrowTypeError(BuildArgumentCountMessage(index + 1, info.Length()));
    return !required;
  }
  *out = ConvertToUnsigned32(info.GetIsolate(), info[index], kWrapConversion, *errors);
  return !errors->HadError();
}

// --- CSSRule ---

// The rule kinds' numbers scripts see (the CSSRule constants).
int32_t ScriptTypeOfRule(int32_t type) {
  // These numbers are separate from the engine's own type values, so type() has to pass through
  // here before script sees it. Where a number has an entry in kRuleConstants the two must agree:
  // script compares rule.type with CSSRule.MEDIA_RULE, and both are 4.
  switch (type) {
    case kRuleTypeStyle:
      return 1;
    case kRuleTypeCharset:
      return 2;
    case kRuleTypeImport:
      return 3;
    case kRuleTypeMedia:
      return 4;
    case kRuleTypeFontFace:
      return 5;
    case kRuleTypePage:
      return 6;
    case kRuleTypeKeyframes:
      return 7;
    case kRuleTypeKeyframe:
      return 8;
    case kRuleTypeNamespace:
      return 10;
    case kRuleTypeSupports:
      return 12;
    case kRuleTypeViewport:
      return 15;
    // A kind without a number of its own reads as 0, which no constant uses.
    default:
      return 0;
  }
}

void RuleTypeGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  info.GetReturnValue().Set(ScriptTypeOfRule(Holder<RuleWrapper>(info)->type()));
}

// CssText is virtual, so this one getter on CSSRule serves the other kinds too.
void RuleCssTextGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  SetReturnString(info.GetReturnValue(), Holder<RuleWrapper>(info)->CssText());
}

// Setting a rule's text does nothing, as the object model says.
void RuleCssTextSetter(const v8::FunctionCallbackInfo<v8::Value>&) {}

// ParentRule is null both for a rule directly in a sheet and for a deleted one; parentStyleSheet
// tells the two apart.
void RuleParentRuleGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  SetReturnValueToWrapper(info, Holder<RuleWrapper>(info)->ParentRule());
}

// For a nested rule this climbs to the sheet of the outermost rule, so a rule inside an attached
// media rule has both a parent rule and a sheet.
void RuleParentSheetGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  SetReturnValueToWrapper(info, Holder<RuleWrapper>(info)->ParentStyleSheet());
}

// Installed on CSSRule alone and reached by the other kinds through the prototype chain. The
// setter of cssText is empty but present, so that an assignment in strict mode is ignored; on an
// accessor without a setter it would throw.
const MemberEntry kRuleAccessors[] = {
    {"type", &RuleTypeGetter, nullptr, nullptr, nullptr, kReader},
    {"cssText", &RuleCssTextGetter, &RuleCssTextSetter, nullptr, nullptr, kReader},
    {"parentRule", &RuleParentRuleGetter, nullptr, nullptr, nullptr, kReader},
    {"parentStyleSheet", &RuleParentSheetGetter, nullptr, nullptr, nullptr, kReader},
};

const ConstantEntry kRuleConstants[] = {
    {"STYLE_RULE", 1, 0, kConstantUnsigned32},      {"CHARSET_RULE", 2, 0, kConstantUnsigned32},
    {"IMPORT_RULE", 3, 0, kConstantUnsigned32},     {"MEDIA_RULE", 4, 0, kConstantUnsigned32},
    {"FONT_FACE_RULE", 5, 0, kConstantUnsigned32},  {"PAGE_RULE", 6, 0, kConstantUnsigned32},
    {"KEYFRAMES_RULE", 7, 0, kConstantUnsigned32},  {"KEYFRAME_RULE", 8, 0, kConstantUnsigned32},
    {"NAMESPACE_RULE", 10, 0, kConstantUnsigned32}, {"SUPPORTS_RULE", 12, 0, kConstantUnsigned32},
};

// --- CSSStyleRule ---

void StyleSelectorGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  SetReturnString(info.GetReturnValue(), Holder<StyleRuleWrapper>(info)->SelectorText());
}

// The text is converted before the rule is touched, so a conversion that throws leaves the
// selector as it was. SetSelectorText is not given the error state and so cannot report a refused
// selector through it.
void StyleSelectorSetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  BindingErrorState errors(info.GetIsolate(), kSetterContext, "CSSStyleRule", "selectorText");
  RefString text;
  if (!TextArgument(info, 0, &errors, &text)) return;
  Holder<StyleRuleWrapper>(info)->SetSelectorText(text);
}

void StyleRuleStyleGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  SetReturnValueToWrapper(info, Holder<StyleRuleWrapper>(info)->Style());
}

const MemberEntry kStyleRuleAccessors[] = {
    {"selectorText", &StyleSelectorGetter, &StyleSelectorSetter, nullptr, nullptr, kReader},
    {"style", &StyleRuleStyleGetter, nullptr, nullptr, nullptr, kReader},
};

// --- CSSImportRule ---

void ImportHrefGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  // The address comes from the parsed rule and not from the imported sheet, so it can be read
  // before that sheet has arrived.
  SetReturnString(info.GetReturnValue(), Holder<ImportRuleWrapper>(info)->import_rule()->href());
}

// Null until the imported sheet has arrived.
void ImportStyleSheetGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  SetReturnValueToWrapper(info, Holder<ImportRuleWrapper>(info)->ImportedSheet());
}

const MemberEntry kImportRuleAccessors[] = {
    {"href", &ImportHrefGetter, nullptr, nullptr, nullptr, kReader},
    {"styleSheet", &ImportStyleSheetGetter, nullptr, nullptr, nullptr, kReader},
};

// --- CSSGroupingRule, CSSMediaRule, CSSSupportsRule ---

void GroupCssRulesGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  SetReturnValueToWrapper(info, Holder<GroupingRuleWrapper>(info)->CssRules());
}

void GroupInsertRuleMethod(const v8::FunctionCallbackInfo<v8::Value>& info) {
  BindingErrorState errors(info.GetIsolate(), kOperationContext, "CSSGroupingRule", "insertRule");
  RefString text;
  uint32_t index = 0;
  // The index is optional, so insertRule(text) puts the rule in front, at 0. The order of the two
  // conversions matters: a failed text stops the index from being converted while an error is
  // pending.
  if (!TextArgument(info, 0, &errors, &text) || !IndexArgument(info, 1, false, &errors, &index)) {
    return;
  }
  uint32_t at = Holder<GroupingRuleWrapper>(info)->InsertRule(text, index, &errors);
  // InsertRule answers 0 both for a failure and for a rule put at the front, so the error state
  // decides whether there is a result to return.
  if (!errors.HadError()) SetReturnUnsigned32(info.GetReturnValue(), at);
}

// The index is required here, unlike in insertRule: a bare call raises a TypeError instead of
// removing the first rule.
void GroupDeleteRuleMethod(const v8::FunctionCallbackInfo<v8::Value>& info) {
  BindingErrorState errors(info.GetIsolate(), kOperationContext, "CSSGroupingRule", "deleteRule");
  uint32_t index = 0;
  if (!IndexArgument(info, 0, true, &errors, &index)) return;
  Holder<GroupingRuleWrapper>(info)->DeleteRule(index, &errors);
}

// CSSMediaRule and CSSSupportsRule inherit these members, so the objects of both must be
// GroupingRuleWrappers for the casts to hold.
const MemberEntry kGroupAccessors[] = {
    {"cssRules", &GroupCssRulesGetter, nullptr, nullptr, nullptr, kReader},
};
const MethodEntry kGroupMethods[] = {
    {"insertRule", &GroupInsertRuleMethod, 1, kMethod},
    {"deleteRule", &GroupDeleteRuleMethod, 1, kMethod},
};

void MediaRuleMediaGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  SetReturnValueToWrapper(info, Holder<MediaRuleWrapper>(info)->Media());
}

void MediaRuleConditionGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  SetReturnString(info.GetReturnValue(), Holder<MediaRuleWrapper>(info)->MediaText());
}

const MemberEntry kMediaRuleAccessors[] = {
    {"media", &MediaRuleMediaGetter, nullptr, nullptr, nullptr, kReader},
    {"conditionText", &MediaRuleConditionGetter, nullptr, nullptr, nullptr, kReader},
};

// A supports rule has no wrapper class of its own: CreateForRule gives it a plain
// GroupingRuleWrapper, so the condition is read from the parsed rule. The cast holds because this
// getter is installed only on CSSSupportsRule, which is given to kRuleTypeSupports rules alone.
void SupportsConditionGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  auto* rule = static_cast<StyleRuleSupports*>(Holder<GroupingRuleWrapper>(info)->rule());
  SetReturnString(info.GetReturnValue(), rule->condition_text());
}

const MemberEntry kSupportsRuleAccessors[] = {
    {"conditionText", &SupportsConditionGetter, nullptr, nullptr, nullptr, kReader},
};

// --- CSSKeyframesRule, CSSKeyframeRule ---

void KeyframesNameGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  SetReturnString(info.GetReturnValue(), Holder<KeyframesRuleWrapper>(info)->Name());
}

void KeyframesCssRulesGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  SetReturnValueToWrapper(info, Holder<KeyframesRuleWrapper>(info)->CssRules());
}

void KeyframesLengthGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  SetReturnUnsigned32(info.GetReturnValue(), Holder<KeyframesRuleWrapper>(info)->Length());
}

// This method, deleteRule and findRule check their one argument here and pass on just the text.
// The wrapper's methods are not given the error state, so they cannot report an unsuitable text
// through it.
void KeyframesAppendRuleMethod(const v8::FunctionCallbackInfo<v8::Value>& info) {
  BindingErrorState errors(info.GetIsolate(), kOperationContext, "CSSKeyframesRule", "appendRule");
  RefString text;
  if (!TextArgument(info, 0, &errors, &text)) return;
  Holder<KeyframesRuleWrapper>(info)->AppendRule(text);
}

// The argument is a keyframe's key text, such as 50%, and not an index as in CSSGroupingRule's
// deleteRule.
void KeyframesDeleteRuleMethod(const v8::FunctionCallbackInfo<v8::Value>& info) {
  BindingErrorState errors(info.GetIsolate(), kOperationContext, "CSSKeyframesRule", "deleteRule");
  RefString text;
  if (!TextArgument(info, 0, &errors, &text)) return;
  Holder<KeyframesRuleWrapper>(info)->DeleteRule(text);
}

void KeyframesFindRuleMethod(const v8::FunctionCallbackInfo<v8::Value>& info) {
  BindingErrorState errors(info.GetIsolate(), kOperationContext, "CSSKeyframesRule", "findRule");
  RefString text;
  if (!TextArgument(info, 0, &errors, &text)) return;
  SetReturnValueToWrapper(info, Holder<KeyframesRuleWrapper>(info)->FindRule(text));
}

// Serves rule[0], rule[1] and so on. V8 passes a PropertyCallbackInfo to indexed handlers, which
// Holder does not take, hence the cast written out here.
void KeyframesIndexedGetter(uint32_t index, const v8::PropertyCallbackInfo<v8::Value>& info) {
  auto* rule = static_cast<KeyframesRuleWrapper*>(NativeOfWrapper(info.Holder()));
  KeyframeRuleWrapper* keyframe = rule->Item(index);
  // Leaving the return value unset tells V8 that the property was not intercepted, so the lookup
  // goes on as usual: with 2 keyframes, rule[2] normally reads undefined and not null.
  if (keyframe == nullptr) return;
  v8::Local<v8::Value> wrapper = WrapNative(keyframe, info.Holder(), info.GetIsolate());
  if (!wrapper.IsEmpty()) info.GetReturnValue().Set(wrapper);
}

const MemberEntry kKeyframesAccessors[] = {
    {"name", &KeyframesNameGetter, nullptr, nullptr, nullptr, kReader},
    {"cssRules", &KeyframesCssRulesGetter, nullptr, nullptr, nullptr, kReader},
    {"length", &KeyframesLengthGetter, nullptr, nullptr, nullptr, kReader},
};
const MethodEntry kKeyframesMethods[] = {
    {"appendRule", &KeyframesAppendRuleMethod, 1, kMethod},
    {"deleteRule", &KeyframesDeleteRuleMethod, 1, kMethod},
    {"findRule", &KeyframesFindRuleMethod, 1, kMethod},
};

void KeyTextGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  SetReturnString(info.GetReturnValue(), Holder<KeyframeRuleWrapper>(info)->KeyText());
}

// The error state is handed on here, so SetKeyText can answer a bad key with an exception; the two
// selectorText setters have no such path.
void KeyTextSetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  BindingErrorState errors(info.GetIsolate(), kSetterContext, "CSSKeyframeRule", "keyText");
  RefString text;
  if (!TextArgument(info, 0, &errors, &text)) return;
  Holder<KeyframeRuleWrapper>(info)->SetKeyText(text, &errors);
}

void KeyframeStyleGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  SetReturnValueToWrapper(info, Holder<KeyframeRuleWrapper>(info)->Style());
}

const MemberEntry kKeyframeAccessors[] = {
    {"keyText", &KeyTextGetter, &KeyTextSetter, nullptr, nullptr, kReader},
    {"style", &KeyframeStyleGetter, nullptr, nullptr, nullptr, kReader},
};

// --- CSSPageRule, CSSNamespaceRule ---

void PageSelectorGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  SetReturnString(info.GetReturnValue(), Holder<PageRuleWrapper>(info)->SelectorText());
}

void PageSelectorSetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  BindingErrorState errors(info.GetIsolate(), kSetterContext, "CSSPageRule", "selectorText");
  RefString text;
  if (!TextArgument(info, 0, &errors, &text)) return;
  Holder<PageRuleWrapper>(info)->SetSelectorText(text);
}

void PageStyleGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  SetReturnValueToWrapper(info, Holder<PageRuleWrapper>(info)->Style());
}

const MemberEntry kPageAccessors[] = {
    {"selectorText", &PageSelectorGetter, &PageSelectorSetter, nullptr, nullptr, kReader},
    {"style", &PageStyleGetter, nullptr, nullptr, nullptr, kReader},
};

// --- CSSFontFaceRule ---

void FontFaceStyleGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  SetReturnValueToWrapper(info, Holder<DeclarationRuleWrapper>(info)->Style());
}

// Font-face and viewport rules share DeclarationRuleWrapper, but this table is installed for
// font-face rules alone.
const MemberEntry kFontFaceAccessors[] = {
    {"style", &FontFaceStyleGetter, nullptr, nullptr, nullptr, kReader},
};

void NamespaceUriGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  SetReturnString(info.GetReturnValue(),
                  Holder<NamespaceRuleWrapper>(info)->namespace_rule()->uri().string());
}

void NamespacePrefixGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  RefString prefix = Holder<NamespaceRuleWrapper>(info)->namespace_rule()->prefix().string();
  // A rule that declares the default namespace has no prefix; its null string is replaced first,
  // so the return helper is given a real string either way.
  if (prefix.IsNull()) MakeRefString(&prefix, "");
  SetReturnString(info.GetReturnValue(), prefix);
}

const MemberEntry kNamespaceAccessors[] = {
    {"namespaceURI", &NamespaceUriGetter, nullptr, nullptr, nullptr, kReader},
    {"prefix", &NamespacePrefixGetter, nullptr, nullptr, nullptr, kReader},
};

// --- Templates ---

// One rule interface: its name, its parent interface (null for CSSRule) and its own members.
struct RuleKind {
  const WrapperTypeRecord* record;
  // The parent has to mirror the C++ classes, because inherited getters cast to the parent's
  // wrapper class: CSSMediaRule can name CSSGroupingRule only because its objects are
  // GroupingRuleWrappers.
  const WrapperTypeRecord* parent;
  const MemberEntry* accessors;
  size_t accessor_count;
  const MethodEntry* methods;
  size_t method_count;
  // Null for a kind without indexed access; when set, InstallRule adds iteration as well.
  v8::IndexedPropertyGetterCallback indexed_getter;
};

// The kind is a template argument because the install callback is a plain function that receives
// no kind, so each kind gets a function of its own. The table is read when that function runs, not
// when its address is taken, which lets the kinds be defined further down.
template <const RuleKind& kKind>
void InstallRule(v8::Isolate* isolate, const ScriptWorld& world,
                 v8::Local<v8::FunctionTemplate> t) {
  v8::Local<v8::FunctionTemplate> parent;
  // Asking for the parent's template builds it first if need be, and that one asks for its own
  // parent: CSSMediaRule leads to CSSGroupingRule and then to CSSRule, where the null parent ends
  // the chain.
  if (kKind.parent != nullptr) parent = kKind.parent->template_getter(isolate, world);
  SetUpInterfaceTemplate(isolate, t, kKind.record->interface_name, parent, 2);
  // A signature accepts objects made from t or from a template inheriting it. This lets CSSRule's
  // type getter work on a CSSMediaRule object, while a media getter called on a keyframe is
  // refused before its callback runs.
  v8::Local<v8::Signature> signature = v8::Signature::New(isolate, t);
  // Only CSSRule has no parent, so the constants are defined once, on its interface and its
  // prototype, and the other kinds inherit them.
  if (kKind.parent == nullptr) {
    DefineConstants(isolate, t, t->PrototypeTemplate(), kRuleConstants, std::size(kRuleConstants));
  }
  DefineAccessors(isolate, world, t->InstanceTemplate(), t->PrototypeTemplate(), t, signature,
                  kKind.accessors, kKind.accessor_count);
  DefineMethods(isolate, world, t->InstanceTemplate(), t->PrototypeTemplate(), t, signature,
                kKind.methods, kKind.method_count);
  // Just CSSKeyframesRule passes this test. The handler goes on the instance template because
  // indexed lookups are intercepted on the object itself and not on its prototype.
  if (kKind.indexed_getter != nullptr) {
    t->InstanceTemplate()->SetHandler(
        v8::IndexedPropertyHandlerConfiguration(kKind.indexed_getter));
    InstallListIteration(isolate, t, ListIteration::kIteratorOnly);
  }
}

// This has the shape of a record's template_getter, so its address can fill the record.
// InstallRule is passed along for the case where this isolate and world have no template yet.
template <const RuleKind& kKind>
v8::Local<v8::FunctionTemplate> RuleTemplate(v8::Isolate* isolate, const ScriptWorld& world) {
  return FindOrCreateInterfaceTemplate(isolate, world, kKind.record, &InstallRule<kKind>);
}

constexpr uint32_t kRuleRecordFlags = kWrapperClassIdOther << 1;

// Records and kinds refer to each other: a record holds RuleTemplate of its kind, and a kind holds
// its record's address. Declaring the kinds first breaks the circle, and extern is needed because
// a const object is otherwise a definition that wants its initializer at once.
extern const RuleKind kRuleKind, kStyleRuleKind, kImportRuleKind, kGroupingRuleKind, kMediaRuleKind,
    kSupportsRuleKind, kKeyframesRuleKind, kKeyframeRuleKind, kPageRuleKind, kNamespaceRuleKind,
    kFontFaceRuleKind;

// A record's address is its identity: kinds name it as their parent and
// WrapperTypeRecordForRuleType hands it out. A record and the kind in its template argument have
// to name each other, or the template would be built with another interface's members.
const WrapperTypeRecord kRuleRecord = {
    kEngineOwnedWrapperTag, &RuleTemplate<kRuleKind>, nullptr, nullptr, nullptr, "CSSRule",
    kRuleRecordFlags};
const WrapperTypeRecord kStyleRuleRecord = {kEngineOwnedWrapperTag,
                                            &RuleTemplate<kStyleRuleKind>,
                                            nullptr,
                                            nullptr,
                                            nullptr,
                                            "CSSStyleRule",
                                            kRuleRecordFlags};
const WrapperTypeRecord kImportRuleRecord = {kEngineOwnedWrapperTag,
                                             &RuleTemplate<kImportRuleKind>,
                                             nullptr,
                                             nullptr,
                                             nullptr,
                                             "CSSImportRule",
                                             kRuleRecordFlags};
const WrapperTypeRecord kGroupingRuleRecord = {kEngineOwnedWrapperTag,
                                               &RuleTemplate<kGroupingRuleKind>,
                                               nullptr,
                                               nullptr,
                                               nullptr,
                                               "CSSGroupingRule",
                                               kRuleRecordFlags};
const WrapperTypeRecord kMediaRuleRecord = {kEngineOwnedWrapperTag,
                                            &RuleTemplate<kMediaRuleKind>,
                                            nullptr,
                                            nullptr,
                                            nullptr,
                                            "CSSMediaRule",
                                            kRuleRecordFlags};
const WrapperTypeRecord kSupportsRuleRecord = {kEngineOwnedWrapperTag,
                                               &RuleTemplate<kSupportsRuleKind>,
                                               nullptr,
                                               nullptr,
                                               nullptr,
                                               "CSSSupportsRule",
                                               kRuleRecordFlags};
const WrapperTypeRecord kKeyframesRuleRecord = {kEngineOwnedWrapperTag,
                                                &RuleTemplate<kKeyframesRuleKind>,
                                                nullptr,
                                                nullptr,
                                                nullptr,
                                                "CSSKeyframesRule",
                                                kRuleRecordFlags};
const WrapperTypeRecord kKeyframeRuleRecord = {kEngineOwnedWrapperTag,
                                               &RuleTemplate<kKeyframeRuleKind>,
                                               nullptr,
                                               nullptr,
                                               nullptr,
                                               "CSSKeyframeRule",
                                               kRuleRecordFlags};
const WrapperTypeRecord kPageRuleRecord = {
    kEngineOwnedWrapperTag, &RuleTemplate<kPageRuleKind>, nullptr, nullptr, nullptr, "CSSPageRule",
    kRuleRecordFlags};
const WrapperTypeRecord kNamespaceRuleRecord = {kEngineOwnedWrapperTag,
                                                &RuleTemplate<kNamespaceRuleKind>,
                                                nullptr,
                                                nullptr,
                                                nullptr,
                                                "CSSNamespaceRule",
                                                kRuleRecordFlags};
const WrapperTypeRecord kFontFaceRuleRecord = {kEngineOwnedWrapperTag,
                                               &RuleTemplate<kFontFaceRuleKind>,
                                               nullptr,
                                               nullptr,
                                               nullptr,
                                               "CSSFontFaceRule",
                                               kRuleRecordFlags};

constexpr const MethodEntry* kNoMethods = nullptr;

const RuleKind kRuleKind = {&kRuleRecord, nullptr, kRuleAccessors, std::size(kRuleAccessors),
                            kNoMethods,   0,       nullptr};
const RuleKind kStyleRuleKind = {&kStyleRuleRecord,
                                 &kRuleRecord,
                                 kStyleRuleAccessors,
                                 std::size(kStyleRuleAccessors),
                                 kNoMethods,
                                 0,
                                 nullptr};
const RuleKind kImportRuleKind = {&kImportRuleRecord,
                                  &kRuleRecord,
                                  kImportRuleAccessors,
                                  std::size(kImportRuleAccessors),
                                  kNoMethods,
                                  0,
                                  nullptr};
// WrapperTypeRecordForRuleType returns this record for no type, so it serves only as the parent
// through which media and supports rules get cssRules, insertRule and deleteRule.
const RuleKind kGroupingRuleKind = {&kGroupingRuleRecord,
                                    &kRuleRecord,
                                    kGroupAccessors,
                                    std::size(kGroupAccessors),
                                    kGroupMethods,
                                    std::size(kGroupMethods),
                                    nullptr};
const RuleKind kMediaRuleKind = {&kMediaRuleRecord,
                                 &kGroupingRuleRecord,
                                 kMediaRuleAccessors,
                                 std::size(kMediaRuleAccessors),
                                 kNoMethods,
                                 0,
                                 nullptr};
const RuleKind kSupportsRuleKind = {&kSupportsRuleRecord,
                                    &kGroupingRuleRecord,
                                    kSupportsRuleAccessors,
                                    std::size(kSupportsRuleAccessors),
                                    kNoMethods,
                                    0,
                                    nullptr};
// The only kind with an indexed getter, and beside the grouping kind the only one with methods.
const RuleKind kKeyframesRuleKind = {&kKeyframesRuleRecord,  &kRuleRecord,
                                     kKeyframesAccessors,    std::size(kKeyframesAccessors),
                                     kKeyframesMethods,      std::size(kKeyframesMethods),
                                     &KeyframesIndexedGetter};
const RuleKind kKeyframeRuleKind = {&kKeyframeRuleRecord,
                                    &kRuleRecord,
                                    kKeyframeAccessors,
                                    std::size(kKeyframeAccessors),
                                    kNoMethods,
                                    0,
                                    nullptr};
const RuleKind kPageRuleKind = {
    &kPageRuleRecord, &kRuleRecord, kPageAccessors, std::size(kPageAccessors), kNoMethods, 0,
    nullptr};
const RuleKind kNamespaceRuleKind = {&kNamespaceRuleRecord,
                                     &kRuleRecord,
                                     kNamespaceAccessors,
                                     std::size(kNamespaceAccessors),
                                     kNoMethods,
                                     0,
                                     nullptr};
const RuleKind kFontFaceRuleKind = {&kFontFaceRuleRecord,
                                    &kRuleRecord,
                                    kFontFaceAccessors,
                                    std::size(kFontFaceAccessors),
                                    kNoMethods,
                                    0,
                                    nullptr};

}  // namespace

// Must agree with CreateForRule: the class made there has to be the one this interface's getters
// cast to. A font-face rule, for example, is made as a DeclarationRuleWrapper and gets
// CSSFontFaceRule here, whose style getter casts to that class. A mismatch would make the cast
// undefined behavior.
const WrapperTypeRecord* RuleWrapper::WrapperTypeRecordForRuleType(int32_t type) {
  switch (type) {
    case kRuleTypeStyle:
      return &kStyleRuleRecord;
    case kRuleTypeImport:
      return &kImportRuleRecord;
    case kRuleTypeMedia:
      return &kMediaRuleRecord;
    case kRuleTypeSupports:
      return &kSupportsRuleRecord;
    case kRuleTypeKeyframes:
      return &kKeyframesRuleRecord;
    case kRuleTypeKeyframe:
      return &kKeyframeRuleRecord;
    case kRuleTypePage:
      return &kPageRuleRecord;
    case kRuleTypeNamespace:
      return &kNamespaceRuleRecord;
    case kRuleTypeFontFace:
      return &kFontFaceRuleRecord;
    // Charset and viewport rules land here and show script the CSSRule members alone, with type
    // reading 2 and 15.
    default:
      return &kRuleRecord;
  }
}

}  // namespace engine
