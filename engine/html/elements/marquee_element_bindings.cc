// The script interface of the marquee element, HTMLMarqueeElement: start() and stop(), the
// reflected texts behavior, direction, bgcolor, height and width, the reflected numbers hspace
// and vspace, truespeed, and loop, scrollAmount and scrollDelay, whose setters refuse the values
// the marquee cannot take. Main thread only.

#include <v8.h>

#include "engine/bindings/conversions/binding_error_state.h"
#include "engine/bindings/conversions/script_value_conversion.h"
#include "engine/bindings/core/interface_template.h"
#include "engine/bindings/core/wrappable_object.h"
#include "engine/dom/names/dom_names.h"
#include "engine/dom/names/html_microsyntax.h"
#include "engine/html/element_binding_helpers.h"
#include "engine/html/elements/marquee_element.h"

namespace engine {
namespace {

using element_bindings::HolderOf;
using element_bindings::TraceNodeWrappersOf;

// Accessors and methods take the same placement, on the prototype and in the main world as in the
// others, so script in one world sees the same interface as script in another.
constexpr uint32_t kReader = kMemberOnPrototype | kMemberMainWorld | kMemberOtherWorlds;
constexpr uint32_t kMethod = kMemberOnPrototype | kMethodMainWorld | kMethodOtherWorlds;

// These are named arrays, not literals at the point of use, because they serve as template
// arguments and a string literal cannot. They hold the content attribute names in lower case; the
// script names in kAccessors differ for some, as bgColor does from bgcolor.
constexpr char kInterface[] = "HTMLMarqueeElement";
constexpr char kBehavior[] = "behavior";
constexpr char kDirection[] = "direction";
constexpr char kBgColor[] = "bgcolor";
constexpr char kHeight[] = "height";
constexpr char kWidth[] = "width";
constexpr char kHspace[] = "hspace";
constexpr char kVspace[] = "vspace";
constexpr char kLoop[] = "loop";
constexpr char kScrollAmount[] = "scrollamount";
constexpr char kScrollDelay[] = "scrolldelay";
constexpr char kTrueSpeed[] = "truespeed";

using Reflected = element_bindings::ReflectedAttributes<MarqueeElement, kInterface>;

// The attribute as a non-negative integer, or `fallback`.
int64_t NonNegativeAttribute(MarqueeElement& marquee, const char* name, int64_t fallback) {
  RefString value = marquee.GetStoredAttribute(AttributeName(name));
  // A missing and an empty attribute both skip parsing.
  if (value.IsNull() || value.IsEmpty()) return fallback;
  uint32_t number = 0;
  bool ok = false;
  // The text is stored in 8-bit or 16-bit characters and the parser takes a pointer range, so each
  // width needs its own call.
  if (value.Is8Bit()) {
    const uint8_t* first = value.record()->Characters8();
    ok = ParseHtmlNonNegativeInteger(first, first + value.Length(), &number);
  } else {
    const char16_t* first = value.record()->Characters16();
    ok = ParseHtmlNonNegativeInteger(first, first + value.Length(), &number);
  }
  // The parsed number is unsigned, yet script must see a value that fits a signed 32-bit integer:
  // a scrollamount of "3000000000" reads as the fallback 6.
  return ok && number <= 2147483647u ? static_cast<int64_t>(number) : fallback;
}

// Reads the attribute as written, not the value a pass runs with: without truespeed, a scrolldelay
// of "59" reads 59 here while EffectiveScrollDelay() gives 85.
template <const char* kName, int64_t kFallback>
void NumberGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  if (auto* marquee = HolderOf<MarqueeElement>(info)) {
    info.GetReturnValue().Set(
        static_cast<double>(NonNegativeAttribute(*marquee, kName, kFallback)));
  }
}

// Never raises a range error, unlike IntegerSetter: the number wraps to 32 bits and anything above
// 2147483647 is stored as "0". Setting hspace to -1 wraps to 4294967295 and so stores "0".
template <const char* kName>
void UnsignedSetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  auto* marquee = HolderOf<MarqueeElement>(info);
  if (marquee == nullptr || info.Length() < 1) return;
  BindingErrorState errors(info.GetIsolate(), kSetterContext, kInterface, kName);
  uint32_t number = ConvertToUnsigned32(info.GetIsolate(), info[0], kWrapConversion, errors);
  // The conversion can run script and throw, in which case the attribute must keep its old value.
  if (errors.HadError()) return;
  if (number > 2147483647u) number = 0;
  RefString text;
  MakeRefString(&text, std::to_string(number).c_str());
  marquee->SetAttribute(AttributeName(kName), text);
}

// loop reads -1 for a missing value or one that is not above 0.
void LoopGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  if (auto* marquee = HolderOf<MarqueeElement>(info)) {
    // The -1 that SetLoop() may store is no non-negative integer, so it comes back through the
    // fallback; a stored "0" parses and is turned into -1 by the test below.
    int64_t loop = NonNegativeAttribute(*marquee, kLoop, -1);
    info.GetReturnValue().Set(static_cast<double>(loop > 0 ? loop : -1));
  }
}

// Converts only; the range check belongs to the member function, which raises on the same error
// state. The check sees the wrapped number, so a loop of 4294967295 arrives as -1 and is accepted,
// while 2147483648 arrives as -2147483648 and is refused.
template <void (MarqueeElement::*kSet)(int32_t, BindingErrorState*), const char* kName>
void IntegerSetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  auto* marquee = HolderOf<MarqueeElement>(info);
  if (marquee == nullptr || info.Length() < 1) return;
  BindingErrorState errors(info.GetIsolate(), kSetterContext, kInterface, kName);
  int32_t number = ConvertToInt32(info.GetIsolate(), info[0], kWrapConversion, errors);
  if (errors.HadError()) return;
  (marquee->*kSet)(number, &errors);
}

// Presence alone counts: truespeed="false" still reads true.
void TrueSpeedGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  if (auto* marquee = HolderOf<MarqueeElement>(info)) {
    info.GetReturnValue().Set(marquee->HasAttribute(AttributeName(kTrueSpeed)));
  }
}

void TrueSpeedSetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  auto* marquee = HolderOf<MarqueeElement>(info);
  if (marquee == nullptr || info.Length() < 1) return;
  BindingErrorState errors(info.GetIsolate(), kSetterContext, kInterface, kTrueSpeed);
  const bool on = ConvertToBoolean(info.GetIsolate(), info[0], errors);
  if (errors.HadError()) return;
  // Since the getter looks at presence, false has to remove the attribute; storing any text, even
  // an empty one, would leave it on.
  if (on) {
    RefString empty;
    MakeRefString(&empty, "");
    marquee->SetAttribute(AttributeName(kTrueSpeed), empty);
  } else {
    (void)marquee->RemoveAttribute(AttributeName(kTrueSpeed));
  }
}

// Script gets no result, so it cannot tell a new request from one that was already pending.
void StartMethod(const v8::FunctionCallbackInfo<v8::Value>& info) {
  if (auto* marquee = HolderOf<MarqueeElement>(info)) marquee->Start();
}

void StopMethod(const v8::FunctionCallbackInfo<v8::Value>& info) {
  if (auto* marquee = HolderOf<MarqueeElement>(info)) marquee->Stop();
}

// The first column is the script name, the template argument the attribute behind it. The
// fallbacks of scrollAmount and scrollDelay are the constants from the header, which keeps them in
// step with what a pass uses. Setting loop, scrollAmount or scrollDelay can raise a range error;
// hspace and vspace store "0" instead.
const MemberEntry kAccessors[] = {
    {"behavior", &Reflected::Get<kBehavior>, &Reflected::Set<kBehavior>, nullptr, nullptr, kReader},
    {"bgColor", &Reflected::Get<kBgColor>, &Reflected::Set<kBgColor>, nullptr, nullptr, kReader},
    {"direction", &Reflected::Get<kDirection>, &Reflected::Set<kDirection>, nullptr, nullptr,
     kReader},
    {"height", &Reflected::Get<kHeight>, &Reflected::Set<kHeight>, nullptr, nullptr, kReader},
    {"hspace", &NumberGetter<kHspace, 0>, &UnsignedSetter<kHspace>, nullptr, nullptr, kReader},
    {"loop", &LoopGetter, &IntegerSetter<&MarqueeElement::SetLoop, kLoop>, nullptr, nullptr,
     kReader},
    {"scrollAmount", &NumberGetter<kScrollAmount, kMarqueeDefaultScrollAmount>,
     &IntegerSetter<&MarqueeElement::SetScrollAmount, kScrollAmount>, nullptr, nullptr, kReader},
    {"scrollDelay", &NumberGetter<kScrollDelay, kMarqueeDefaultScrollDelay>,
     &IntegerSetter<&MarqueeElement::SetScrollDelay, kScrollDelay>, nullptr, nullptr, kReader},
    {"trueSpeed", &TrueSpeedGetter, &TrueSpeedSetter, nullptr, nullptr, kReader},
    {"vspace", &NumberGetter<kVspace, 0>, &UnsignedSetter<kVspace>, nullptr, nullptr, kReader},
    {"width", &Reflected::Get<kWidth>, &Reflected::Set<kWidth>, nullptr, nullptr, kReader},
};

const MethodEntry kMethods[] = {
    {"start", &StartMethod, 0, kMethod},
    {"stop", &StopMethod, 0, kMethod},
};

// Fills a new template from the two tables. The row counts come from the arrays, so adding a row
// needs no other edit here.
void Install(v8::Isolate* isolate, const ScriptWorld& world, v8::Local<v8::FunctionTemplate> t) {
  element_bindings::SetUpHtmlElementInterface(isolate, world, t, kInterface, kAccessors,
                                              std::size(kAccessors), kMethods, std::size(kMethods));
}

// Install is passed along for the case where this isolate and world have no template yet.
v8::Local<v8::FunctionTemplate> Template(v8::Isolate* isolate, const ScriptWorld& world) {
  return FindOrCreateInterfaceTemplate(isolate, world, &MarqueeElement::kWrapperTypeRecord,
                                       &Install);
}

}  // namespace

// The initialiser is positional, so its order must follow the fields of WrapperTypeRecord. The
// last entry points to the HtmlElement record, which makes that interface the parent, and the name
// must stay equal to kInterface, which the error messages and the template use.
const WrapperTypeRecord MarqueeElement::kWrapperTypeRecord = {kEngineOwnedWrapperTag,
                                                              &Template,
                                                              nullptr,
                                                              &TraceNodeWrappersOf,
                                                              nullptr,
                                                              "HTMLMarqueeElement",
                                                              kWrapperClassIdNode << 1,
                                                              &HtmlElement::kWrapperTypeRecord};

}  // namespace engine
