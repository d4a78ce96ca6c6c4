// The script interfaces of WebVTT cues ("VTTCue", a TextTrackCue: the constructor from
// (startTime, endTime, text), region, vertical, snapToLines, line, position, size, align, text,
// getCueAsHTML) and of WebVTT regions ("VTTRegion": the constructor, id, width, lines, the four
// anchor coordinates, scroll).

#include <math.h>
#include <v8.h>

#include <string>

#include "engine/bindings/contexts/script_context_owner.h"
#include "engine/bindings/conversions/binding_error_state.h"
#include "engine/bindings/conversions/script_error_texts.h"
#include "engine/bindings/conversions/script_value_conversion.h"
#include "engine/bindings/core/engine_instance_data.h"
#include "engine/bindings/core/interface_template.h"
#include "engine/dom/names/console_message.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/document_fragment.h"
#include "engine/heap/gc_allocation.h"
#include "engine/media/cues/vtt_cue.h"
#include "engine/media/cues/vtt_region.h"

namespace engine {

// Declared outside the unnamed namespace because it is defined elsewhere; inside it, this would
// name a different, local function. InstallCue uses it as the parent of VTTCue.
v8::Local<v8::FunctionTemplate> TextTrackCueTemplate(v8::Isolate* isolate,
                                                     const ScriptWorld& world);

namespace {

constexpr uint32_t kReader = kMemberOnPrototype | kMemberMainWorld | kMemberOtherWorlds;
constexpr uint32_t kMethod = kMemberOnPrototype | kMethodMainWorld | kMethodOtherWorlds;

// The document of the context now running, or null when that context has no owner or its owner is
// not a document. Callers have to handle null.
Document* CallingDocument(v8::Isolate* isolate) {
  ExecutionContext* context = ResolveScriptContextOwner(isolate->GetCurrentContext());
  return context != nullptr && context->IsDocument() ? static_cast<Document*>(context) : nullptr;
}

// An enumerated attribute given a text outside its set: a warning, and nothing changes.
void WarnUnlistedValue(v8::Isolate* isolate, const RefString& value, const char* attribute) {
  Document* document = CallingDocument(isolate);
  // Without a document there is no console to write to, and the value is ignored silently.
  if (document == nullptr) return;
  std::string text;
  // Each code unit is cut to seven bits to keep the message plain ASCII, so a character outside
  // that range appears as another one: 0xE9 is shown as 0x69, the letter i.
  for (uint32_t i = 0; i < value.Length(); ++i) text.push_back(static_cast<char>(value[i] & 0x7F));
  document->AddConsoleMessage(
      {.source = kConsoleSourceScript,
       .level = kConsoleLevelWarning,
       .text = std::string("'") + text + "' is not a value of " + attribute +
               "; it was ignored."});
}

// A number or the keyword auto. False with the error recorded.
bool ConvertNumberOrAutoKeyword(v8::Isolate* isolate, v8::Local<v8::Value> value, double* number,
                                bool* is_auto, BindingErrorState& errors) {
  // Only a real number takes this path. The string "50" goes on to the keyword test and is refused
  // with a TypeError, while 50 is accepted.
  if (value->IsNumber()) {
    double given = value.As<v8::Number>()->Value();
    // Refusing NaN here matters beyond the input check, since ReturnNumberOrAuto reads NaN as
    // auto.
    if (!isfinite(given)) {
      errors.ThrowTypeError("The value is neither a finite number nor 'auto'.");
      return false;
    }
    *number = given;
    *is_auto = false;
    return true;
  }
  // Converting an object can run its toString, which may throw; that error is already recorded, so
  // no second one is added.
  RefString text = ConvertToRefString(isolate, value, errors);
  if (errors.HadError()) return false;
  if (!text.EqualsCString("auto")) {
    errors.ThrowTypeError("The value is neither a finite number nor 'auto'.");
    return false;
  }
  *is_auto = true;
  // For auto, `number` is left as the caller set it; the setters here start it at 0 and pass it on
  // together with the flag.
  return true;
}

// Gives the cue behind the receiver, or null if it has no native object or one of another type.
// Accessors treat null as nothing to do: a getter then returns undefined and a setter changes
// nothing.
VttCue* HolderCue(const v8::FunctionCallbackInfo<v8::Value>& info) {
  WrappableObject* native = NativeOfWrapper(info.Holder());
  if (native == nullptr || native->GetWrapperTypeRecord() != &VttCue::kWrapperTypeRecord) {
    return nullptr;
  }
  // The cast is unchecked and relies on the comparison of type records above.
  return static_cast<VttCue*>(native);
}

void CueConstructor(const v8::FunctionCallbackInfo<v8::Value>& info) {
  v8::Isolate* isolate = info.GetIsolate();
  BindingErrorState errors(isolate, kConstructorContext, "VTTCue", nullptr);
  if (!BeginScriptConstructor(info, errors)) return;
  // The count is checked before any conversion, so new VTTCue(0, 5) fails without running script
  // code in its arguments.
  if (info.Length() < 3) {
    errors.ThrowTypeError(ArgumentCountMessage(3, static_cast<uint32_t>(info.Length())).c_str());
    return;
  }
  // Arguments are converted from left to right with a check after each, because a conversion may
  // call the script's valueOf or toString and throw. Later arguments must then stay untouched.
  double start = ConvertToRestrictedDouble(isolate, info[0], errors);
  if (errors.HadError()) return;
  double end = ConvertToRestrictedDouble(isolate, info[1], errors);
  if (errors.HadError()) return;
  RefString text = ConvertToRefString(isolate, info[2], errors);
  if (errors.HadError()) return;
  Document* document = CallingDocument(isolate);
  // A cue is created for a document, so a context without one gets a TypeError and no cue.
  if (document == nullptr) {
    errors.ThrowTypeError("A cue can be made only in the context of a document.");
    return;
  }
  VttCue* cue = VttCue::Create(document, start, end, text);
  // info.This() is the object already allocated for the new expression; it is tied to the cue and
  // becomes the result, so no second wrapper is made.
  info.GetReturnValue().Set(
      AssociateWrapperWithNative(isolate, cue, &VttCue::kWrapperTypeRecord, info.This()));
}

void RegionGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  VttCue* cue = HolderCue(info);
  if (cue == nullptr) return;
  // No region is reported to the script as null, not undefined.
  if (cue->region() == nullptr) {
    info.GetReturnValue().SetNull();
    return;
  }
  v8::Local<v8::Value> wrapper = WrapNative(cue->region(), info.Holder(), info.GetIsolate());
  // An empty handle means that no wrapper could be made; the return value is then left unset.
  if (!wrapper.IsEmpty()) info.GetReturnValue().Set(wrapper);
}
void RegionSetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  VttCue* cue = HolderCue(info);
  if (cue == nullptr || info.Length() < 1) return;
  BindingErrorState errors(info.GetIsolate(), kSetterContext, "VTTCue", "region");
  // Both undefined and null clear the region, and this is tested first because neither would pass
  // the type check below.
  if (IsUndefinedOrNull(info[0])) {
    cue->SetRegion(nullptr);
    return;
  }
  // This check has to come before the cast at the end, which does not look at the type itself. A
  // value of another type raises a TypeError and leaves the old region in place.
  if (!EngineInstanceData::From(info.GetIsolate())
           ->HasInstance(&VttRegion::kWrapperTypeRecord, info[0])) {
    errors.ThrowTypeError(ValueTypeMessage("VTTRegion").c_str());
    return;
  }
  cue->SetRegion(static_cast<VttRegion*>(NativeOfWrapper(info[0].As<v8::Object>())));
}

void VerticalGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  if (VttCue* cue = HolderCue(info)) SetReturnString(info.GetReturnValue(), cue->VerticalKeyword().string());
}
// The empty string means horizontal, "rl" a vertical cue growing left and "lr" one growing right.
// Any other text only gives a console warning: nothing is thrown and the direction stays as it
// was.
void VerticalSetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  VttCue* cue = HolderCue(info);
  if (cue == nullptr || info.Length() < 1) return;
  BindingErrorState errors(info.GetIsolate(), kSetterContext, "VTTCue", "vertical");
  RefString value = ConvertToRefString(info.GetIsolate(), info[0], errors);
  if (errors.HadError()) return;
  if (value.IsEmpty()) {
    cue->SetWritingDirection(VttCue::kHorizontal);
  } else if (value.EqualsCString("rl")) {
    cue->SetWritingDirection(VttCue::kVerticalGrowingLeft);
  } else if (value.EqualsCString("lr")) {
    cue->SetWritingDirection(VttCue::kVerticalGrowingRight);
  } else {
    WarnUnlistedValue(info.GetIsolate(), value, "VTTCue.vertical");
  }
}

void SnapToLinesGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  if (VttCue* cue = HolderCue(info)) info.GetReturnValue().Set(cue->snap_to_lines());
}
// Any value is converted to a boolean, so the string "false" turns snapping on.
void SnapToLinesSetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  VttCue* cue = HolderCue(info);
  if (cue == nullptr || info.Length() < 1) return;
  BindingErrorState errors(info.GetIsolate(), kSetterContext, "VTTCue", "snapToLines");
  bool snap = ConvertToBoolean(info.GetIsolate(), info[0], errors);
  if (!errors.HadError()) cue->SetSnapToLines(snap);
}

// NaN in the cue's value means auto, and the script gets the keyword for it. Other values pass
// through a float, so a position set to 0.1 reads back as about 0.10000000149.
void ReturnNumberOrAuto(const v8::FunctionCallbackInfo<v8::Value>& info, float value) {
  if (isnan(value)) {
    SetReturnString(info.GetReturnValue(), VttCueKeyword::Auto().string());
  } else {
    info.GetReturnValue().Set(static_cast<double>(value));
  }
}

void LineGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  if (VttCue* cue = HolderCue(info)) ReturnNumberOrAuto(info, cue->line_position());
}
// Takes any finite number or auto. SetLine is given no error state, so the conversion is the only
// step here that can raise an error.
void LineSetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  VttCue* cue = HolderCue(info);
  if (cue == nullptr || info.Length() < 1) return;
  BindingErrorState errors(info.GetIsolate(), kSetterContext, "VTTCue", "line");
  double number = 0;
  bool is_auto = false;
  if (ConvertNumberOrAutoKeyword(info.GetIsolate(), info[0], &number, &is_auto, errors)) {
    cue->SetLine(number, is_auto);
  }
}
void PositionGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  if (VttCue* cue = HolderCue(info)) ReturnNumberOrAuto(info, cue->text_position());
}
void PositionSetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  VttCue* cue = HolderCue(info);
  if (cue == nullptr || info.Length() < 1) return;
  BindingErrorState errors(info.GetIsolate(), kSetterContext, "VTTCue", "position");
  double number = 0;
  bool is_auto = false;
  if (ConvertNumberOrAutoKeyword(info.GetIsolate(), info[0], &number, &is_auto, errors)) {
    // The error state goes along, so that SetPosition can refuse a number which the conversion let
    // through.
    cue->SetPosition(number, is_auto, &errors);
  }
}
void SizeGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  if (VttCue* cue = HolderCue(info)) info.GetReturnValue().Set(static_cast<double>(cue->size()));
}
// Size has no auto keyword: the string "auto" is converted as a number, not treated as a keyword
// as it is for line and position.
void SizeSetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  VttCue* cue = HolderCue(info);
  if (cue == nullptr || info.Length() < 1) return;
  BindingErrorState errors(info.GetIsolate(), kSetterContext, "VTTCue", "size");
  double size = ConvertToRestrictedDouble(info.GetIsolate(), info[0], errors);
  // The conversion and the cue share one error state: the first rejects what is not a usable
  // number, and SetSize can then record an error for the value itself.
  if (!errors.HadError()) cue->SetSize(size, &errors);
}
void AlignGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  if (VttCue* cue = HolderCue(info)) SetReturnString(info.GetReturnValue(), cue->AlignKeyword().string());
}
void AlignSetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  VttCue* cue = HolderCue(info);
  if (cue == nullptr || info.Length() < 1) return;
  BindingErrorState errors(info.GetIsolate(), kSetterContext, "VTTCue", "align");
  RefString value = ConvertToRefString(info.GetIsolate(), info[0], errors);
  if (errors.HadError()) return;
  // The index of a word is the number passed to SetAlign, so the order must match the cue's own
  // numbering: "end" is found at index 2 and sets alignment 2. A new word needs the loop bound
  // raised too.
  static constexpr const char* kAlignments[] = {"start", "center", "end", "left", "right"};
  for (int32_t i = 0; i < 5; ++i) {
    if (value.EqualsCString(kAlignments[i])) {
      cue->SetAlign(i);
      return;
    }
  }
  // Reached only when no word matched; the alignment stays as it was.
  WarnUnlistedValue(info.GetIsolate(), value, "VTTCue.align");
}
void TextGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  if (VttCue* cue = HolderCue(info)) SetReturnString(info.GetReturnValue(), cue->text());
}
void TextSetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  VttCue* cue = HolderCue(info);
  if (cue == nullptr || info.Length() < 1) return;
  BindingErrorState errors(info.GetIsolate(), kSetterContext, "VTTCue", "text");
  RefString text = ConvertToRefString(info.GetIsolate(), info[0], errors);
  // If the conversion threw, the cue keeps its old text.
  if (!errors.HadError()) cue->SetText(text);
}
void GetCueAsHtmlMethod(const v8::FunctionCallbackInfo<v8::Value>& info) {
  VttCue* cue = HolderCue(info);
  if (cue == nullptr) return;
  DocumentFragment* fragment = cue->GetCueAsHtml();
  // Without a fragment the method returns undefined and throws nothing.
  if (fragment == nullptr) return;
  // The holder is passed along with the fragment, as in RegionGetter, to give the new wrapper its
  // place beside the cue's own.
  v8::Local<v8::Value> wrapper = WrapNative(fragment, info.Holder(), info.GetIsolate());
  if (!wrapper.IsEmpty()) info.GetReturnValue().Set(wrapper);
}

// Each row pairs a script name with its getter and setter; InstallCue passes the table with its
// size, so a new attribute needs only a row here.
const MemberEntry kCueAccessors[] = {
    {"region", &RegionGetter, &RegionSetter, nullptr, nullptr, kReader},
    {"vertical", &VerticalGetter, &VerticalSetter, nullptr, nullptr, kReader},
    {"snapToLines", &SnapToLinesGetter, &SnapToLinesSetter, nullptr, nullptr, kReader},
    {"line", &LineGetter, &LineSetter, nullptr, nullptr, kReader},
    {"position", &PositionGetter, &PositionSetter, nullptr, nullptr, kReader},
    {"size", &SizeGetter, &SizeSetter, nullptr, nullptr, kReader},
    {"align", &AlignGetter, &AlignSetter, nullptr, nullptr, kReader},
    {"text", &TextGetter, &TextSetter, nullptr, nullptr, kReader},
};
const MethodEntry kCueMethods[] = {{"getCueAsHTML", &GetCueAsHtmlMethod, 0, kMethod}};

// The parent template is requested for the same world as this one, so the prototype chain stays
// within one world.
void InstallCue(v8::Isolate* isolate, const ScriptWorld& world, v8::Local<v8::FunctionTemplate> t) {
  SetUpInterfaceTemplate(isolate, t, "VTTCue", TextTrackCueTemplate(isolate, world), 2);
  t->SetCallHandler(&CueConstructor);
  // This is the length a script reads from VTTCue; it matches the three arguments CueConstructor
  // demands.
  t->SetLength(3);
  // With the signature, V8 rejects a call whose receiver was not made from this template or one
  // derived from it, so the callbacks are not entered with an unrelated object. It must exist
  // before the members are defined with it.
  v8::Local<v8::Signature> signature = v8::Signature::New(isolate, t);
  DefineAccessors(isolate, world, t->InstanceTemplate(), t->PrototypeTemplate(), t, signature,
                  kCueAccessors, std::size(kCueAccessors));
  DefineMethods(isolate, world, t->InstanceTemplate(), t->PrototypeTemplate(), t, signature,
                kCueMethods, std::size(kCueMethods));
}

// Goes through the lookup on each request, so that the cue's interface is built by InstallCue only
// when none is found for the isolate and world.
v8::Local<v8::FunctionTemplate> CueTemplate(v8::Isolate* isolate, const ScriptWorld& world) {
  return FindOrCreateInterfaceTemplate(isolate, world, &VttCue::kWrapperTypeRecord, &InstallCue);
}

// Regions.

VttRegion* HolderRegion(const v8::FunctionCallbackInfo<v8::Value>& info) {
  WrappableObject* native = NativeOfWrapper(info.Holder());
  if (native == nullptr || native->GetWrapperTypeRecord() != &VttRegion::kWrapperTypeRecord) {
    return nullptr;
  }
  return static_cast<VttRegion*>(native);
}

// Takes no arguments and needs no document, unlike the cue's constructor. The new region starts
// with whatever values Create gives it.
void RegionConstructor(const v8::FunctionCallbackInfo<v8::Value>& info) {
  v8::Isolate* isolate = info.GetIsolate();
  BindingErrorState errors(isolate, kConstructorContext, "VTTRegion", nullptr);
  if (!BeginScriptConstructor(info, errors)) return;
  info.GetReturnValue().Set(AssociateWrapperWithNative(
      isolate, VttRegion::Create(), &VttRegion::kWrapperTypeRecord, info.This()));
}

void RegionIdGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  if (VttRegion* region = HolderRegion(info)) SetReturnString(info.GetReturnValue(), region->id());
}
// Any string is taken as the id, without a check here for an empty or repeated one.
void RegionIdSetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  VttRegion* region = HolderRegion(info);
  if (region == nullptr || info.Length() < 1) return;
  BindingErrorState errors(info.GetIsolate(), kSetterContext, "VTTRegion", "id");
  RefString id = ConvertToRefString(info.GetIsolate(), info[0], errors);
  if (!errors.HadError()) region->SetId(id);
}
void LinesGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  if (VttRegion* region = HolderRegion(info)) info.GetReturnValue().Set(region->lines());
}
void LinesSetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  VttRegion* region = HolderRegion(info);
  if (region == nullptr || info.Length() < 1) return;
  BindingErrorState errors(info.GetIsolate(), kSetterContext, "VTTRegion", "lines");
  // Wrapping conversion drops the fraction and reduces the number modulo 2^32: 2.9 becomes 2, and
  // 4294967297 becomes 1. SetLines sees only the converted number and can still refuse it through
  // `errors`.
  int32_t lines = ConvertToInt32(info.GetIsolate(), info[0], kWrapConversion, errors);
  if (!errors.HadError()) region->SetLines(lines, &errors);
}

// Builds the getter and setter of one numeric region attribute from two template arguments. As
// these are fixed at compile time, both are plain static functions with no state, which is what a
// V8 callback has to be.
template <double (*Get)(const VttRegion*), void (VttRegion::*Set)(double, BindingErrorState*)>
struct PercentAttribute {
  static void Getter(const v8::FunctionCallbackInfo<v8::Value>& info) {
    if (VttRegion* region = HolderRegion(info)) info.GetReturnValue().Set(Get(region));
  }
  static void Setter(const v8::FunctionCallbackInfo<v8::Value>& info) {
    VttRegion* region = HolderRegion(info);
    if (region == nullptr || info.Length() < 1) return;
    // The attribute name is null because this code is shared and does not know which attribute it
    // serves; an error can name only the interface.
    BindingErrorState errors(info.GetIsolate(), kSetterContext, "VTTRegion", nullptr);
    double value = ConvertToRestrictedDouble(info.GetIsolate(), info[0], errors);
    // `Set` is a pointer to a member function, hence the call through ->*. It receives the error
    // state, so a number outside the attribute's range can be refused there.
    if (!errors.HadError()) (region->*Set)(value, &errors);
  }
};

// These small functions give PercentAttribute getters of one exact type, as a template argument of
// function pointer type needs; the return value is converted to double on the way.
double GetWidth(const VttRegion* region) { return region->width(); }
double GetRegionAnchorX(const VttRegion* region) { return region->region_anchor_x(); }
double GetRegionAnchorY(const VttRegion* region) { return region->region_anchor_y(); }
double GetViewportAnchorX(const VttRegion* region) { return region->viewport_anchor_x(); }
double GetViewportAnchorY(const VttRegion* region) { return region->viewport_anchor_y(); }

using Width = PercentAttribute<&GetWidth, &VttRegion::SetWidth>;
using RegionAnchorX = PercentAttribute<&GetRegionAnchorX, &VttRegion::SetRegionAnchorX>;
using RegionAnchorY = PercentAttribute<&GetRegionAnchorY, &VttRegion::SetRegionAnchorY>;
using ViewportAnchorX = PercentAttribute<&GetViewportAnchorX, &VttRegion::SetViewportAnchorX>;
using ViewportAnchorY = PercentAttribute<&GetViewportAnchorY, &VttRegion::SetViewportAnchorY>;

void ScrollGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  if (VttRegion* region = HolderRegion(info)) {
    SetReturnString(info.GetReturnValue(), region->ScrollValue());
  }
}
// The region itself knows the accepted words and answers false for others, so no list is kept
// here. As with align and vertical, an unlisted word gives a warning and no exception.
void ScrollSetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  VttRegion* region = HolderRegion(info);
  if (region == nullptr || info.Length() < 1) return;
  BindingErrorState errors(info.GetIsolate(), kSetterContext, "VTTRegion", "scroll");
  RefString value = ConvertToRefString(info.GetIsolate(), info[0], errors);
  if (errors.HadError()) return;
  if (!region->SetScrollValue(value)) WarnUnlistedValue(info.GetIsolate(), value, "VTTRegion.scroll");
}

// The percentage attributes take both functions from their PercentAttribute instance, so a row
// must name the same alias twice; mixing two would read one value and write another.
const MemberEntry kRegionAccessors[] = {
    {"id", &RegionIdGetter, &RegionIdSetter, nullptr, nullptr, kReader},
    {"width", &Width::Getter, &Width::Setter, nullptr, nullptr, kReader},
    {"lines", &LinesGetter, &LinesSetter, nullptr, nullptr, kReader},
    {"regionAnchorX", &RegionAnchorX::Getter, &RegionAnchorX::Setter, nullptr, nullptr, kReader},
    {"regionAnchorY", &RegionAnchorY::Getter, &RegionAnchorY::Setter, nullptr, nullptr, kReader},
    {"viewportAnchorX", &ViewportAnchorX::Getter, &ViewportAnchorX::Setter, nullptr, nullptr,
     kReader},
    {"viewportAnchorY", &ViewportAnchorY::Getter, &ViewportAnchorY::Setter, nullptr, nullptr,
     kReader},
    {"scroll", &ScrollGetter, &ScrollSetter, nullptr, nullptr, kReader},
};

void InstallRegion(v8::Isolate* isolate, const ScriptWorld& world,
                   v8::Local<v8::FunctionTemplate> t) {
  // The empty parent template means that VTTRegion inherits from no other interface, whereas
  // VTTCue has TextTrackCue above it.
  SetUpInterfaceTemplate(isolate, t, "VTTRegion", {}, 2);
  t->SetCallHandler(&RegionConstructor);
  // Zero agrees with RegionConstructor, which reads no arguments.
  t->SetLength(0);
  v8::Local<v8::Signature> signature = v8::Signature::New(isolate, t);
  DefineAccessors(isolate, world, t->InstanceTemplate(), t->PrototypeTemplate(), t, signature,
                  kRegionAccessors, std::size(kRegionAccessors));
}

v8::Local<v8::FunctionTemplate> RegionTemplate(v8::Isolate* isolate, const ScriptWorld& world) {
  return FindOrCreateInterfaceTemplate(isolate, world, &VttRegion::kWrapperTypeRecord,
                                       &InstallRegion);
}

}  // namespace

// HolderCue compares addresses of records, so there must be exactly one for cues, and the
// constructor has to attach this same one to each wrapper.
const WrapperTypeRecord VttCue::kWrapperTypeRecord = {
    kEngineOwnedWrapperTag, &CueTemplate, nullptr, nullptr, nullptr, "VTTCue",
    kWrapperClassIdOther << 1};

// Both HolderRegion and the instance check in RegionSetter rely on this record, so an object that
// a script builds with VTTRegion can be assigned to a cue's region.
const WrapperTypeRecord VttRegion::kWrapperTypeRecord = {
    kEngineOwnedWrapperTag, &RegionTemplate, nullptr, nullptr, nullptr, "VTTRegion",
    kWrapperClassIdOther << 1};

}  // namespace engine
