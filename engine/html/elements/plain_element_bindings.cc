// The script interfaces of the HTML elements whose members only reflect their attributes:
// HTMLDivElement, HTMLSpanElement, HTMLParagraphElement, HTMLBRElement, HTMLHeadElement,
// HTMLParamElement, HTMLMapElement, HTMLMetaElement, HTMLTableCaptionElement,
// HTMLHeadingElement, HTMLPreElement, HTMLQuoteElement, HTMLModElement, HTMLDListElement,
// HTMLDataElement, HTMLTimeElement, HTMLDirectoryElement, HTMLMenuElement and
// HTMLUnknownElement. A text attribute
// reads as its text (absent: the empty string), a boolean one as its presence, a URL one as its
// value resolved against the document (a text that does not resolve reads as itself) and a long
// one as its integer (absent or unreadable: 0). Main thread only.

#include <v8.h>

#include <stdint.h>

#include <string>

#include "engine/bindings/conversions/binding_error_state.h"
#include "engine/bindings/conversions/script_value_conversion.h"
#include "engine/bindings/core/interface_template.h"
#include "engine/bindings/core/wrappable_object.h"
#include "engine/dom/names/dom_names.h"
#include "engine/dom/names/html_microsyntax.h"
#include "engine/dom/nodes/document.h"
#include "engine/heap/ref_string_utf8.h"
#include "engine/html/element_binding_helpers.h"
#include "engine/html/elements/html_element_classes.h"
#include "engine/html/elements/map_element.h"
#include "engine/html/elements/meta_element.h"
#include "engine/html/elements/table_element.h"

namespace engine {
namespace {

using element_bindings::HolderOf;
using element_bindings::ReturnString;
using element_bindings::TraceNodeWrappersOf;

// Shared by every member of these interfaces: an accessor on the prototype, present in the main
// world and in the others.
constexpr uint32_t kReader = kMemberOnPrototype | kMemberMainWorld | kMemberOtherWorlds;

// The attributes the interfaces reflect, by their content attribute names.
constexpr char kAlign[] = "align";
constexpr char kClear[] = "clear";
constexpr char kName[] = "name";
constexpr char kValue[] = "value";
constexpr char kType[] = "type";
// Content attribute names are lower case here, while script sees valueType; the member tables
// below pair the two spellings.
constexpr char kValueType[] = "valuetype";
constexpr char kHttpEquiv[] = "http-equiv";
constexpr char kContent[] = "content";
constexpr char kScheme[] = "scheme";
constexpr char kWidth[] = "width";
constexpr char kCite[] = "cite";
constexpr char kDateTime[] = "datetime";
constexpr char kCompact[] = "compact";

// Gives Reflect::Name a lookup under a name of its own, as the text is only known there as a
// template argument.
QualifiedName* NameOf(const char* attribute) { return AttributeName(attribute); }

// Reflection of one attribute of T, whose interface is named `kInterface` in error messages.
template <typename T, const char* kInterface, const char* kAttribute>
struct Reflect {
  // Each instantiation keeps its own name, looked up at the first call and not during static
  // initialization. Later calls reuse the pointer.
  static QualifiedName* Name() {
    static QualifiedName* const name = NameOf(kAttribute);
    return name;
  }
  // Without an element behind the receiver no return value is set, so script reads undefined.
  static void GetText(const v8::FunctionCallbackInfo<v8::Value>& info) {
    if (T* element = HolderOf<T>(info)) {
      ReturnString(info, element->GetAttributeByQualifiedName(Name()));
    }
  }
  static void SetText(const v8::FunctionCallbackInfo<v8::Value>& info) {
    T* element = HolderOf<T>(info);
    // Nothing to store without an element or an argument; the call then ends without touching the
    // attribute.
    if (element == nullptr || info.Length() < 1) return;
    // Carries the interface and attribute names, so that a failed conversion can be reported
    // against the property being set.
    BindingErrorState errors(info.GetIsolate(), kSetterContext, kInterface, kAttribute);
    RefString value = ConvertToRefString(info.GetIsolate(), info[0], errors);
    // Converting an object may run script that throws. Leaving here keeps the old attribute value.
    if (errors.HadError()) return;
    element->SetAttribute(Name(), value);
  }
  // Only presence counts, so an attribute written as compact="false" still reads as true.
  static void GetBoolean(const v8::FunctionCallbackInfo<v8::Value>& info) {
    if (T* element = HolderOf<T>(info)) info.GetReturnValue().Set(element->HasAttribute(Name()));
  }
  // Turns the converted truth value into presence or absence: assigning 1 adds the attribute and
  // assigning 0 removes it.
  static void SetBoolean(const v8::FunctionCallbackInfo<v8::Value>& info) {
    T* element = HolderOf<T>(info);
    if (element == nullptr || info.Length() < 1) return;
    BindingErrorState errors(info.GetIsolate(), kSetterContext, kInterface, kAttribute);
    const bool on = ConvertToBoolean(info.GetIsolate(), info[0], errors);
    if (errors.HadError()) return;
    if (on) {
      // GetBoolean looks at presence alone, so the text stored here makes no difference to it.
      element->SetAttribute(Name(), InternedString("").string());
    } else {
      (void)element->RemoveAttribute(Name());
    }
  }
  // Resolves at each read, so the result follows the document's current state and the attribute
  // keeps the text it was given.
  static void GetUrl(const v8::FunctionCallbackInfo<v8::Value>& info) {
    T* element = HolderOf<T>(info);
    if (element == nullptr) return;
    RefString text = element->GetAttributeByQualifiedName(Name());
    Document* document = element->document();
    // An absent attribute must not reach CompleteUrl, which would be asked to resolve a null text.
    // Without a document there is nothing to resolve against, so the text is returned as it
    // stands.
    if (text.IsNull() || document == nullptr) {
      ReturnString(info, text);
      return;
    }
    runtime_base::ParsedUrl url = document->CompleteUrl(text);
    if (!url.is_valid()) {
      ReturnString(info, text);
      return;
    }
    v8::Local<v8::String> resolved;
    // The length is passed explicitly, so V8 does not search for a terminator. V8 gives an empty
    // result for a string beyond its length limit, and the return value is then left unset.
    if (v8::String::NewFromUtf8(info.GetIsolate(), url.text().data(), v8::NewStringType::kNormal,
                                static_cast<int>(url.text().size()))
            .ToLocal(&resolved)) {
      info.GetReturnValue().Set(resolved);
    }
  }
  static void GetLong(const v8::FunctionCallbackInfo<v8::Value>& info) {
    T* element = HolderOf<T>(info);
    if (element == nullptr) return;
    std::string text = RefStringToUtf8(element->GetAttributeByQualifiedName(Name()));
    int32_t value = 0;
    // The parser takes a byte range from first up to, but not including, first plus the size; for
    // an empty text both ends are equal.
    const auto* first = reinterpret_cast<const uint8_t*>(text.data());
    // Resets the number on failure, so whatever the parser may have left in it does not reach
    // script.
    if (!ParseHtmlInteger(first, first + text.size(), &value)) value = 0;
    info.GetReturnValue().Set(value);
  }
  // Stores the integer as decimal text that GetLong can parse again: assigning 120 writes "120",
  // and assigning -5 writes "-5".
  static void SetLong(const v8::FunctionCallbackInfo<v8::Value>& info) {
    T* element = HolderOf<T>(info);
    if (element == nullptr || info.Length() < 1) return;
    BindingErrorState errors(info.GetIsolate(), kSetterContext, kInterface, kAttribute);
    const int32_t value = ConvertToInt32(info.GetIsolate(), info[0], kWrapConversion, errors);
    // As in the other setters, a failed conversion leaves before the attribute is written.
    if (errors.HadError()) return;
    const std::string text = std::to_string(value);
    RefString made;
    MakeRefStringFromUtf8(&made, text.data(), text.size());
    element->SetAttribute(Name(), made);
  }
};

// The member table entries of a text, boolean, URL or long attribute.
template <typename T, const char* kInterface, const char* kAttribute>
constexpr MemberEntry Text(const char* member) {
  using R = Reflect<T, kInterface, kAttribute>;
  // `member` is the property name in script and kAttribute the content attribute behind it; they
  // differ for members such as httpEquiv.
  return {member, &R::GetText, &R::SetText, nullptr, nullptr, kReader};
}
// Pairs the presence getter with the setter that adds or removes the attribute.
template <typename T, const char* kInterface, const char* kAttribute>
constexpr MemberEntry Boolean(const char* member) {
  using R = Reflect<T, kInterface, kAttribute>;
  return {member, &R::GetBoolean, &R::SetBoolean, nullptr, nullptr, kReader};
}
// Shares the text setter, so a URL is stored as assigned and resolved only when read. Assigning
// "a.html" leaves "a.html" in the attribute, while reading the property gives the full address.
template <typename T, const char* kInterface, const char* kAttribute>
constexpr MemberEntry Url(const char* member) {
  using R = Reflect<T, kInterface, kAttribute>;
  return {member, &R::GetUrl, &R::SetText, nullptr, nullptr, kReader};
}
// Both directions go through integers here, so a text without a readable number gives 0 rather
// than the text itself.
template <typename T, const char* kInterface, const char* kAttribute>
constexpr MemberEntry Long(const char* member) {
  using R = Reflect<T, kInterface, kAttribute>;
  return {member, &R::GetLong, &R::SetLong, nullptr, nullptr, kReader};
}

// One interface: its name, its members and the template maker of its record.
template <typename T, const char* kInterface, const MemberEntry* kMembers, size_t kCount>
struct PlainInterface {
  // Interfaces without members pass a null table with a count of 0, so the two template arguments
  // must always be changed together.
  static void Install(v8::Isolate* isolate, const ScriptWorld& world,
                      v8::Local<v8::FunctionTemplate> t) {
    element_bindings::SetUpHtmlElementInterface(isolate, world, t, kInterface, kMembers, kCount,
                                                nullptr, 0);
  }
  // Refers to the record of T, which in turn holds the address of this function. The circle is
  // harmless because only addresses are taken until a template is asked for.
  static v8::Local<v8::FunctionTemplate> Template(v8::Isolate* isolate, const ScriptWorld& world) {
    return FindOrCreateInterfaceTemplate(isolate, world, &T::kWrapperTypeRecord, &Install);
  }
};

// These are the names script sees, and they also appear in the setters' errors. They are named
// arrays because a string literal cannot be a template argument, and several differ from the C++
// class, as with LineBreakElement and HTMLBRElement.
constexpr char kDivInterface[] = "HTMLDivElement";
constexpr char kSpanInterface[] = "HTMLSpanElement";
constexpr char kParagraphInterface[] = "HTMLParagraphElement";
constexpr char kBreakInterface[] = "HTMLBRElement";
constexpr char kHeadInterface[] = "HTMLHeadElement";
constexpr char kParamInterface[] = "HTMLParamElement";
constexpr char kMapInterface[] = "HTMLMapElement";
constexpr char kMetaInterface[] = "HTMLMetaElement";
constexpr char kCaptionInterface[] = "HTMLTableCaptionElement";
constexpr char kHeadingInterface[] = "HTMLHeadingElement";
constexpr char kPreInterface[] = "HTMLPreElement";
constexpr char kQuoteInterface[] = "HTMLQuoteElement";
constexpr char kModInterface[] = "HTMLModElement";
constexpr char kDescriptionListInterface[] = "HTMLDListElement";
constexpr char kDataInterface[] = "HTMLDataElement";
constexpr char kTimeInterface[] = "HTMLTimeElement";
constexpr char kDirectoryInterface[] = "HTMLDirectoryElement";
constexpr char kMenuInterface[] = "HTMLMenuElement";
constexpr char kUnknownInterface[] = "HTMLUnknownElement";

// Every table repeats the element type and interface name in each entry. A wrong type would make
// HolderOf look for another class, and a wrong name would show up in error messages.
const MemberEntry kDivMembers[] = {Text<DivElement, kDivInterface, kAlign>("align")};
const MemberEntry kParagraphMembers[] = {
    Text<ParagraphElement, kParagraphInterface, kAlign>("align")};
const MemberEntry kBreakMembers[] = {Text<LineBreakElement, kBreakInterface, kClear>("clear")};
// The last entry joins the property valueType to the attribute valuetype.
const MemberEntry kParamMembers[] = {
    Text<ParamElement, kParamInterface, kName>("name"),
    Text<ParamElement, kParamInterface, kValue>("value"),
    Text<ParamElement, kParamInterface, kType>("type"),
    Text<ParamElement, kParamInterface, kValueType>("valueType"),
};
const MemberEntry kMapMembers[] = {Text<MapElement, kMapInterface, kName>("name")};
// httpEquiv reads and writes the attribute http-equiv, whose hyphen could not appear in a plain
// property name.
const MemberEntry kMetaMembers[] = {
    Text<MetaElement, kMetaInterface, kName>("name"),
    Text<MetaElement, kMetaInterface, kHttpEquiv>("httpEquiv"),
    Text<MetaElement, kMetaInterface, kContent>("content"),
    Text<MetaElement, kMetaInterface, kScheme>("scheme"),
};
const MemberEntry kCaptionMembers[] = {
    Text<TableCaptionElement, kCaptionInterface, kAlign>("align")};
const MemberEntry kHeadingMembers[] = {Text<HeadingElement, kHeadingInterface, kAlign>("align")};
// The width is a long, so script reads 0 for a pre element that has no width attribute.
const MemberEntry kPreMembers[] = {Long<PreElement, kPreInterface, kWidth>("width")};
// Reading cite gives the resolved address; getAttribute would give the text as written.
const MemberEntry kQuoteMembers[] = {Url<QuoteElement, kQuoteInterface, kCite>("cite")};
// Mixes two kinds: cite is resolved as a URL, while dateTime passes through as text and is not
// checked to be a date.
const MemberEntry kModMembers[] = {
    Url<ModElement, kModInterface, kCite>("cite"),
    Text<ModElement, kModInterface, kDateTime>("dateTime"),
};
// compact is a presence flag here, as it is for the directory and menu elements below.
const MemberEntry kDescriptionListMembers[] = {
    Boolean<DescriptionListElement, kDescriptionListInterface, kCompact>("compact")};
const MemberEntry kDataMembers[] = {Text<DataElement, kDataInterface, kValue>("value")};
const MemberEntry kTimeMembers[] = {Text<TimeElement, kTimeInterface, kDateTime>("dateTime")};
const MemberEntry kDirectoryMembers[] = {
    Boolean<DirectoryElement, kDirectoryInterface, kCompact>("compact")};
const MemberEntry kMenuMembers[] = {Boolean<MenuElement, kMenuInterface, kCompact>("compact")};

// Builds the record from the same arguments as PlainInterface, so the name in the record and the
// name on the template cannot differ. The fields are positional and must follow the order of
// WrapperTypeRecord; the last one makes HtmlElement the parent of every interface here.
template <typename T, const char* kInterface, const MemberEntry* kMembers, size_t kCount>
constexpr WrapperTypeRecord RecordOf() {
  return {kEngineOwnedWrapperTag,
          &PlainInterface<T, kInterface, kMembers, kCount>::Template,
          nullptr,
          &TraceNodeWrappersOf,
          nullptr,
          kInterface,
          kWrapperClassIdNode << 1,
          &HtmlElement::kWrapperTypeRecord};
}

}  // namespace

// Each definition names its own type twice, as the owner and as the first argument. The count
// comes from std::size, so a member added to a table is picked up without another edit.
const WrapperTypeRecord DivElement::kWrapperTypeRecord =
    RecordOf<DivElement, kDivInterface, kDivMembers, std::size(kDivMembers)>();
// No table of its own: script finds only what the parent interface offers. The head and unknown
// elements are defined in the same way.
const WrapperTypeRecord SpanElement::kWrapperTypeRecord =
    RecordOf<SpanElement, kSpanInterface, nullptr, 0>();
const WrapperTypeRecord ParagraphElement::kWrapperTypeRecord =
    RecordOf<ParagraphElement, kParagraphInterface, kParagraphMembers,
             std::size(kParagraphMembers)>();
const WrapperTypeRecord LineBreakElement::kWrapperTypeRecord =
    RecordOf<LineBreakElement, kBreakInterface, kBreakMembers, std::size(kBreakMembers)>();
const WrapperTypeRecord HeadElement::kWrapperTypeRecord =
    RecordOf<HeadElement, kHeadInterface, nullptr, 0>();
const WrapperTypeRecord ParamElement::kWrapperTypeRecord =
    RecordOf<ParamElement, kParamInterface, kParamMembers, std::size(kParamMembers)>();
const WrapperTypeRecord MapElement::kWrapperTypeRecord =
    RecordOf<MapElement, kMapInterface, kMapMembers, std::size(kMapMembers)>();
const WrapperTypeRecord MetaElement::kWrapperTypeRecord =
    RecordOf<MetaElement, kMetaInterface, kMetaMembers, std::size(kMetaMembers)>();
// The C++ type and the script name differ, so the interface constant is what ties this record to
// HTMLTableCaptionElement.
const WrapperTypeRecord TableCaptionElement::kWrapperTypeRecord =
    RecordOf<TableCaptionElement, kCaptionInterface, kCaptionMembers, std::size(kCaptionMembers)>();
const WrapperTypeRecord HeadingElement::kWrapperTypeRecord =
    RecordOf<HeadingElement, kHeadingInterface, kHeadingMembers, std::size(kHeadingMembers)>();
const WrapperTypeRecord PreElement::kWrapperTypeRecord =
    RecordOf<PreElement, kPreInterface, kPreMembers, std::size(kPreMembers)>();
const WrapperTypeRecord QuoteElement::kWrapperTypeRecord =
    RecordOf<QuoteElement, kQuoteInterface, kQuoteMembers, std::size(kQuoteMembers)>();
const WrapperTypeRecord ModElement::kWrapperTypeRecord =
    RecordOf<ModElement, kModInterface, kModMembers, std::size(kModMembers)>();
// Has the same single compact member as the directory and menu records, but a table of its own,
// because the entries are bound to the element type and interface name.
const WrapperTypeRecord DescriptionListElement::kWrapperTypeRecord =
    RecordOf<DescriptionListElement, kDescriptionListInterface, kDescriptionListMembers,
             std::size(kDescriptionListMembers)>();
const WrapperTypeRecord DataElement::kWrapperTypeRecord =
    RecordOf<DataElement, kDataInterface, kDataMembers, std::size(kDataMembers)>();
const WrapperTypeRecord TimeElement::kWrapperTypeRecord =
    RecordOf<TimeElement, kTimeInterface, kTimeMembers, std::size(kTimeMembers)>();
const WrapperTypeRecord DirectoryElement::kWrapperTypeRecord =
    RecordOf<DirectoryElement, kDirectoryInterface, kDirectoryMembers,
             std::size(kDirectoryMembers)>();
const WrapperTypeRecord MenuElement::kWrapperTypeRecord =
    RecordOf<MenuElement, kMenuInterface, kMenuMembers, std::size(kMenuMembers)>();
// Even without members this interface needs its own record, as the record is what gives its
// wrappers the name HTMLUnknownElement.
const WrapperTypeRecord UnknownElement::kWrapperTypeRecord =
    RecordOf<UnknownElement, kUnknownInterface, nullptr, 0>();

}  // namespace engine
