// The script interface of the image element, HTMLImageElement: the reflected attributes (alt,
// src read as the resolved URL, srcset, sizes, crossOrigin, useMap, isMap, referrerPolicy, name,
// align, border, lowsrc, longDesc, hspace and vspace), width and height (the box's, or the
// attributes' without one), the natural size, complete, currentSrc and the box's x and y; and the
// Image constructor, whose prototype is HTMLImageElement's. Main thread only.

#include <math.h>
#include <v8.h>

#include <string>

#include "engine/bindings/conversions/binding_error_state.h"
#include "engine/bindings/conversions/script_error_texts.h"
#include "engine/bindings/conversions/script_value_conversion.h"
#include "engine/bindings/core/interface_template.h"
#include "engine/bindings/core/window_proxy_lookups.h"
#include "engine/bindings/core/wrappable_object.h"
#include "engine/dom/names/dom_names.h"
#include "engine/dom/names/html_microsyntax.h"
#include "engine/dom/nodes/document.h"
#include "engine/html/element_binding_helpers.h"
#include "engine/html/html_names.h"
#include "engine/html/elements/image_element.h"
#include "engine/html/window_object.h"

namespace engine {
namespace {

using element_bindings::HolderOf;
using element_bindings::ReturnString;
using element_bindings::TraceNodeWrappersOf;

// Every row of the accessor table below shares this placement: the accessor pair sits on the
// prototype and exists in the main world as well as in the other worlds.
constexpr uint32_t kReader = kMemberOnPrototype | kMemberMainWorld | kMemberOtherWorlds;

// These are named arrays because a string literal cannot be a template argument of type const
// char*. The spelling is the content attribute's, all lowercase; the script names, such as
// crossOrigin and useMap, appear in the accessor table instead.
constexpr char kAlt[] = "alt";
constexpr char kSrcset[] = "srcset";
constexpr char kSizes[] = "sizes";
constexpr char kCrossOrigin[] = "crossorigin";
constexpr char kUseMap[] = "usemap";
constexpr char kIsMap[] = "ismap";
constexpr char kReferrerPolicy[] = "referrerpolicy";
constexpr char kName[] = "name";
constexpr char kAlign[] = "align";
constexpr char kBorder[] = "border";
constexpr char kLowsrc[] = "lowsrc";
constexpr char kLongDesc[] = "longdesc";
constexpr char kHspace[] = "hspace";
constexpr char kVspace[] = "vspace";

// Also a named array so that it can be a template argument; Reflected carries it along with the
// element type.
constexpr char kImageElementInterface[] = "HTMLImageElement";
using Reflected = element_bindings::ReflectedAttributes<ImageElement, kImageElementInterface>;

// Presence alone decides: ismap="" and ismap="false" both read as true.
template <const char* kAttribute>
void BooleanGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  // Without an image behind the receiver the return value is left unset, which script sees as
  // undefined.
  if (ImageElement* image = HolderOf<ImageElement>(info)) {
    info.GetReturnValue().Set(image->HasAttribute(Reflected::Name<kAttribute>()));
  }
}

// No BindingErrorState is needed here, because V8's BooleanValue runs no script and cannot throw.
// It follows JavaScript truthiness: 0 and "" give false, while the string "false" gives true.
template <const char* kAttribute>
void BooleanSetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  ImageElement* image = HolderOf<ImageElement>(info);
  // An argument count of zero is possible when script takes the setter function from its property
  // descriptor and calls it bare; the attribute is then left alone.
  if (image == nullptr || info.Length() < 1) return;
  image->SetBooleanAttribute(Reflected::Name<kAttribute>(),
                             info[0]->BooleanValue(info.GetIsolate()));
}

// An unsigned reflected attribute: the attribute as a non-negative integer within 31 bits, else
// 0; the setter writes the decimal text of the converted number (past 31 bits: 0).
template <const char* kAttribute>
void UnsignedGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  // The parsed number goes out as a number, not as the attribute's text, so hspace="12" reads as
  // 12.
  ImageElement* image = HolderOf<ImageElement>(info);
  if (image == nullptr) return;
  RefString value = image->GetAttributeByQualifiedName(Reflected::Name<kAttribute>());
  // The parser takes a pointer range of UTF-16 units, so the string is copied into one contiguous
  // buffer first.
  std::u16string units;
  for (uint32_t i = 0; i < value.Length(); ++i) units.push_back(value[i]);
  uint32_t parsed = 0;
  // A missing attribute, text that does not parse and a number past 31 bits all end up as 0. For
  // example "2147483647" is returned as it is, while "2147483648" is one past the limit and reads
  // as 0.
  if (value.IsNull() ||
      !ParseHtmlNonNegativeInteger(units.data(), units.data() + units.size(), &parsed) ||
      parsed > 0x7FFFFFFFu) {
    // The reset matters for the last condition above, where the parse succeeded and parsed still
    // holds the number that is out of range.
    parsed = 0;
  }
  info.GetReturnValue().Set(parsed);
}

// Converts first and writes afterwards, so that what is stored reads back through UnsignedGetter
// as the same number.
template <const char* kAttribute>
void UnsignedSetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  ImageElement* image = HolderOf<ImageElement>(info);
  if (image == nullptr || info.Length() < 1) return;
  // The attribute name doubles as the property name in error messages. That works because hspace
  // and vspace are spelled alike in both; an attribute such as longdesc, whose property is
  // longDesc, would need its own name here.
  BindingErrorState errors(info.GetIsolate(), kSetterContext, "HTMLImageElement", kAttribute);
  uint32_t number = ConvertToUnsigned32(info.GetIsolate(), info[0], kWrapConversion, errors);
  // The conversion can run script through valueOf and that script can throw. Leaving here keeps
  // the attribute's earlier value.
  if (errors.HadError()) return;
  // Assigning -1 wraps to 4294967295, which is past the limit, so "0" is written; assigning
  // 2147483647 is kept.
  if (number > 0x7FFFFFFFu) number = 0;
  RefString text;
  MakeRefString(&text, std::to_string(number).c_str());
  image->SetAttribute(Reflected::Name<kAttribute>(), text);
}

// Shared by the getters whose text is a std::string in UTF-8 rather than a RefString. An empty
// text gives script an empty string, not undefined.
void ReturnUtf8(const v8::FunctionCallbackInfo<v8::Value>& info, const std::string& text) {
  v8::Local<v8::String> string;
  // The length is passed explicitly, so V8 does not look for a terminating zero. Creation yields
  // an empty handle when the text is longer than V8 allows for a string, and the return value then
  // stays unset.
  if (v8::String::NewFromUtf8(info.GetIsolate(), text.data(), v8::NewStringType::kNormal,
                              static_cast<int>(text.size()))
          .ToLocal(&string)) {
    info.GetReturnValue().Set(string);
  }
}

// src reads as the resolved URL; without the attribute, the empty string.
void SrcGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  ImageElement* image = HolderOf<ImageElement>(info);
  if (image == nullptr) return;
  // Read up front as the answer for the case where Src() gives no URL: the attribute then reads
  // back as it was written.
  RefString text = image->GetAttributeByQualifiedName(GetHtmlNames().src_attr);
  std::string url = image->Src();
  if (url.empty()) {
    ReturnString(info, text);
    return;
  }
  ReturnUtf8(info, url);
}

// Has its own setter because the new value goes through SetSourceUrl instead of the generic
// Reflected::Set.
void SrcSetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  ImageElement* image = HolderOf<ImageElement>(info);
  if (image == nullptr || info.Length() < 1) return;
  BindingErrorState errors(info.GetIsolate(), kSetterContext, "HTMLImageElement", "src");
  RefString value = ConvertToRefString(info.GetIsolate(), info[0], errors);
  // Converting an object calls its toString, which may throw; the source then stays as it was and
  // no load is started from here.
  if (errors.HadError()) return;
  image->SetSourceUrl(value);
}

// Text is empty until a load has ended, even if src is already set; script sees "" during that
// time.
void CurrentSrcGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  if (ImageElement* image = HolderOf<ImageElement>(info)) ReturnUtf8(info, image->CurrentSrc());
}

// True also for an image that has nothing to load and for one whose load failed, so script cannot
// take it as a sign of success.
void CompleteGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  if (ImageElement* image = HolderOf<ImageElement>(info)) {
    info.GetReturnValue().Set(image->Complete());
  }
}

// Without a box the width attribute is used if it parses, then the natural width, then 0. With an
// image 30 pixels wide, width="x" reads as 30 and width="12" reads as 12.
void WidthGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  if (ImageElement* image = HolderOf<ImageElement>(info)) {
    info.GetReturnValue().Set(image->Width());
  }
}

void HeightGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  if (ImageElement* image = HolderOf<ImageElement>(info)) {
    info.GetReturnValue().Set(image->Height());
  }
}

// Unlike UnsignedSetter, this passes the converted number on to SetWidth as it is, with no 31-bit
// limit applied here.
void WidthSetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  ImageElement* image = HolderOf<ImageElement>(info);
  if (image == nullptr || info.Length() < 1) return;
  BindingErrorState errors(info.GetIsolate(), kSetterContext, "HTMLImageElement", "width");
  uint32_t number = ConvertToUnsigned32(info.GetIsolate(), info[0], kWrapConversion, errors);
  if (errors.HadError()) return;
  image->SetWidth(number);
}

void HeightSetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  ImageElement* image = HolderOf<ImageElement>(info);
  if (image == nullptr || info.Length() < 1) return;
  BindingErrorState errors(info.GetIsolate(), kSetterContext, "HTMLImageElement", "height");
  uint32_t number = ConvertToUnsigned32(info.GetIsolate(), info[0], kWrapConversion, errors);
  // A throwing conversion ends the call before SetHeight, so the element is not touched.
  if (errors.HadError()) return;
  image->SetHeight(number);
}

// Independent of the width attribute: an image 30 pixels wide with width="12" has a width of 12
// and a natural width of 30.
void NaturalWidthGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  if (ImageElement* image = HolderOf<ImageElement>(info)) {
    info.GetReturnValue().Set(image->NaturalWidth());
  }
}

void NaturalHeightGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  if (ImageElement* image = HolderOf<ImageElement>(info)) {
    info.GetReturnValue().Set(image->NaturalHeight());
  }
}

void XGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  if (ImageElement* image = HolderOf<ImageElement>(info)) info.GetReturnValue().Set(image->X());
}

void YGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  if (ImageElement* image = HolderOf<ImageElement>(info)) info.GetReturnValue().Set(image->Y());
}

// Columns are the script name, getter, setter, two entries unused here, and placement. A null
// setter makes the property read-only. The installer takes the row count from the array itself, so
// a new property needs a row here and nothing more.
const MemberEntry kImageAccessors[] = {
    {"alt", &Reflected::Get<kAlt>, &Reflected::Set<kAlt>, nullptr, nullptr, kReader},
    {"src", &SrcGetter, &SrcSetter, nullptr, nullptr, kReader},
    {"srcset", &Reflected::Get<kSrcset>, &Reflected::Set<kSrcset>, nullptr, nullptr, kReader},
    {"sizes", &Reflected::Get<kSizes>, &Reflected::Set<kSizes>, nullptr, nullptr, kReader},
    {"crossOrigin", &Reflected::Get<kCrossOrigin>, &Reflected::Set<kCrossOrigin>, nullptr, nullptr,
     kReader},
    {"useMap", &Reflected::Get<kUseMap>, &Reflected::Set<kUseMap>, nullptr, nullptr, kReader},
    {"isMap", &BooleanGetter<kIsMap>, &BooleanSetter<kIsMap>, nullptr, nullptr, kReader},
    {"referrerPolicy", &Reflected::Get<kReferrerPolicy>, &Reflected::Set<kReferrerPolicy>, nullptr,
     nullptr, kReader},
    {"name", &Reflected::Get<kName>, &Reflected::Set<kName>, nullptr, nullptr, kReader},
    {"align", &Reflected::Get<kAlign>, &Reflected::Set<kAlign>, nullptr, nullptr, kReader},
    {"border", &Reflected::Get<kBorder>, &Reflected::Set<kBorder>, nullptr, nullptr, kReader},
    {"lowsrc", &Reflected::Get<kLowsrc>, &Reflected::Set<kLowsrc>, nullptr, nullptr, kReader},
    {"longDesc", &Reflected::Get<kLongDesc>, &Reflected::Set<kLongDesc>, nullptr, nullptr, kReader},
    {"hspace", &UnsignedGetter<kHspace>, &UnsignedSetter<kHspace>, nullptr, nullptr, kReader},
    {"vspace", &UnsignedGetter<kVspace>, &UnsignedSetter<kVspace>, nullptr, nullptr, kReader},
    {"width", &WidthGetter, &WidthSetter, nullptr, nullptr, kReader},
    {"height", &HeightGetter, &HeightSetter, nullptr, nullptr, kReader},
    {"naturalWidth", &NaturalWidthGetter, nullptr, nullptr, nullptr, kReader},
    {"naturalHeight", &NaturalHeightGetter, nullptr, nullptr, nullptr, kReader},
    {"complete", &CompleteGetter, nullptr, nullptr, nullptr, kReader},
    {"currentSrc", &CurrentSrcGetter, nullptr, nullptr, nullptr, kReader},
    {"x", &XGetter, nullptr, nullptr, nullptr, kReader},
    {"y", &YGetter, nullptr, nullptr, nullptr, kReader},
};

// Builds the interface once per template. The parent template is asked for with the same isolate
// and world, so that the prototype chain to HTMLElement stays within one world.
void InstallImageElement(v8::Isolate* isolate, const ScriptWorld& world,
                         v8::Local<v8::FunctionTemplate> t) {
  SetUpInterfaceTemplate(isolate, t, "HTMLImageElement",
                         HtmlElement::kWrapperTypeRecord.template_getter(isolate, world), 2);
  // A V8 signature limits a callback to receivers created from this template or from one that
  // inherits from it, so it has to be made from the same t that the accessors are defined on.
  v8::Local<v8::Signature> signature = v8::Signature::New(isolate, t);
  DefineAccessors(isolate, world, t->InstanceTemplate(), t->PrototypeTemplate(), t, signature,
                  kImageAccessors, std::size(kImageAccessors));
}

// The record's address is the key under which the template is found again; InstallImageElement is
// what fills in a new one.
v8::Local<v8::FunctionTemplate> ImageElementTemplate(v8::Isolate* isolate,
                                                     const ScriptWorld& world) {
  return FindOrCreateInterfaceTemplate(isolate, world, &ImageElement::kWrapperTypeRecord,
                                       &InstallImageElement);
}

// new Image(width, height): an image element of the window's document, with the width and
// height attributes of the numbers given.
void ConstructImage(const v8::FunctionCallbackInfo<v8::Value>& info) {
  v8::Isolate* isolate = info.GetIsolate();
  BindingErrorState errors(isolate, kConstructorContext, "Image", nullptr);
  // Image() called as a plain function gets a TypeError, since there is no construction to answer.
  if (!info.IsConstructCall()) {
    errors.ThrowTypeError(kConstructorNeedsNew);
    return;
  }
  // Inside a callback this is the context the Image function belongs to, not the caller's. A page
  // calling the Image of a frame therefore gets an element of the frame's document.
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  WrappableObject* global = WindowObjectOfContext(context);
  // The type check has to come before the cast, because a context's global need not be a window.
  // Both a foreign global and a window without a document end in the TypeError below.
  WindowObject* window = IsWindowObject(global) ? static_cast<WindowObject*>(global) : nullptr;
  Document* document = window != nullptr ? window->document() : nullptr;
  if (document == nullptr) {
    errors.ThrowTypeError(kNoScriptConstructor);
    return;
  }
  ImageElement* image = nullptr;
  // An explicit undefined counts as an argument left out, but null does not: new Image(null)
  // converts to 0 and sets a width.
  if (info.Length() >= 1 && !info[0]->IsUndefined()) {
    const uint32_t width = ConvertToUnsigned32(isolate, info[0], kWrapConversion, errors);
    // Each conversion may run script, so its error is checked before the next step: if the width
    // throws, the height is not converted and no element is created.
    if (errors.HadError()) return;
    if (info.Length() >= 2 && !info[1]->IsUndefined()) {
      const uint32_t height = ConvertToUnsigned32(isolate, info[1], kWrapConversion, errors);
      if (errors.HadError()) return;
      // Numbers past 31 bits become "0" in the attribute, so new Image(-1, 7) has width "0" and
      // height "7".
      image = ImageElement::CreateForScript(*document, width, height);
    } else {
      // A separate overload, because the height attribute must be absent here rather than "0".
      image = ImageElement::CreateForScript(*document, width);
    }
  } else {
    image = ImageElement::Create(*document, false);
  }
  // An object returned from a construct call replaces the one V8 allocated for new, so script
  // receives the element's own wrapper, an HTMLImageElement. If wrapping fails, nothing is set.
  v8::Local<v8::Value> wrapper = WrapNative(image, context->Global(), isolate);
  if (!wrapper.IsEmpty()) info.GetReturnValue().Set(wrapper);
}

void InstallImageConstructor(v8::Isolate* isolate, const ScriptWorld&,
                             v8::Local<v8::FunctionTemplate> t) {
  t->SetClassName(v8::String::NewFromUtf8Literal(isolate, "Image"));
  // Both parameters are optional, so Image.length is 0.
  t->SetLength(0);
  t->SetCallHandler(&ConstructImage);
}

// Keyed by the constructor's own record; with ImageElement's record the lookup would confuse this
// template with the interface's.
v8::Local<v8::FunctionTemplate> ImageConstructorTemplate(v8::Isolate* isolate,
                                                         const ScriptWorld& world) {
  return FindOrCreateInterfaceTemplate(isolate, world, &kImageConstructorRecord,
                                       &InstallImageConstructor);
}

// Image.prototype is HTMLImageElement.prototype, so that both name one kind of object.
void InstallImageConstructorObject(v8::Local<v8::Context> context, const ScriptWorld&,
                                   v8::Local<v8::Object>, v8::Local<v8::Function> function,
                                   v8::Local<v8::FunctionTemplate>) {
  // Prototypes are objects of a context, not of a template, so the sharing has to be done for each
  // context once its function exists. It makes an image element an instance of Image too.
  element_bindings::ShareInterfacePrototype(context, function, &ImageElement::kWrapperTypeRecord);
}

}  // namespace

// The class id is shifted left by one to leave the lowest bit for the pending-activity flag, which
// lets a wrapper be treated as in use while its image still loads. The last entry is the parent
// record, matching the parent template in InstallImageElement.
const WrapperTypeRecord ImageElement::kWrapperTypeRecord = {
    kEngineOwnedWrapperTag,
    &ImageElementTemplate,
    nullptr,
    &TraceNodeWrappersOf,
    nullptr,
    "HTMLImageElement",
    (kWrapperClassIdNode << 1) | kWrapperMayHavePendingActivity,
    &HtmlElement::kWrapperTypeRecord};

// There is no tracing function, parent or activity flag, because ConstructImage wraps an
// ImageElement and no object is wrapped under this record. The last entry is the per-context hook
// that shares the prototype.
const WrapperTypeRecord kImageConstructorRecord = {kEngineOwnedWrapperTag,
                                                   &ImageConstructorTemplate,
                                                   nullptr,
                                                   nullptr,
                                                   nullptr,
                                                   "Image",
                                                   kWrapperClassIdOther << 1,
                                                   nullptr,
                                                   &InstallImageConstructorObject};

}  // namespace engine
