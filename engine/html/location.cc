/*
 * Implements the script-visible location of a window: reading its URL in parts and navigating by
 * changing it. Reads parse the document's URL anew on each access, so no part is stored here.
 * Writes to `href`, `protocol` and `hash` and the calls `assign` and `replace` convert their
 * argument to text and all end in SetLocation. That method checks access, resolves the URL, and
 * hands the navigation to the HtmlFrameHooks. The hooks must be installed for navigation to work,
 * and the access check for script of another security token to reach a location.
 */
#include "engine/html/location.h"

#include <string_view>
#include <utility>
#include <vector>

#include "engine/bindings/conversions/binding_error_state.h"
#include "engine/bindings/conversions/script_value_conversion.h"
#include "engine/bindings/core/interface_template.h"
#include "engine/bindings/core/script_context_state.h"
#include "engine/bindings/core/script_string_cache.h"
#include "engine/bindings/core/script_world.h"
#include "engine/bindings/core/window_proxy_lookups.h"
#include "engine/bindings/support/world_activity_logger.h"
#include "engine/dom/nodes/document.h"
#include "engine/heap/gc_allocation.h"
#include "engine/heap/ref_string_utf8.h"
#include "engine/html/html_frame_hooks.h"
#include "engine/html/string_list.h"
#include "engine/html/window_object.h"
#include "runtime_base/process/script_engine_support.h"
#include "runtime_base/url/parsed_url.h"

namespace engine {
namespace {

// While this is null, LocationAccessCheckCallback refuses everyone; there is no fallback to
// comparing origins as there is for windows.
LocationAccessCheck g_access_check = nullptr;

constexpr char kLocationChangeEvent[] = "Location.change";

RefString TextOf(std::string_view text) {
  RefString result;
  MakeRefStringFromUtf8(&result, text.data(), text.size());
  return result;
}

// A scheme by the URL rules: a letter, then letters, digits, '+', '-' and '.'.
bool IsSchemeText(std::string_view text) {
  // Needed before text[0] is read. An empty value, or one that starts with ':', leaves an empty
  // scheme and is refused here.
  if (text.empty()) return false;
  auto letter = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
  if (!letter(text[0])) return false;
  for (char c : text) {
    if (!letter(c) && !(c >= '0' && c <= '9') && c != '+' && c != '-' && c != '.') return false;
  }
  return true;
}

}  // namespace

// The address of this record also serves as the type test in LocationOfHolder, so there must be
// exactly one.
const WrapperTypeRecord Location::kWrapperTypeRecord = {
    kEngineOwnedWrapperTag,   &LocationInterfaceTemplate, nullptr, nullptr, nullptr, "Location",
    kWrapperClassIdOther << 1};

void Location::Trace(GcTracer* tracer) const { tracer->TraceMember(window_); }

// Gives an empty text when there is no window or no document, so callers need no null test of
// their own.
std::string Location::Url() const {
  const Document* document = window_ != nullptr ? window_->document() : nullptr;
  return document != nullptr ? document->url() : std::string();
}

// Makes a new list on each call and never returns null: without a frame or without hooks the list
// is simply empty.
StringList* Location::AncestorOrigins() const {
  auto* list = MakeGarbageCollected<StringList>();
  HtmlFrameHooks* hooks = GetHtmlFrameHooks();
  if (window_ == nullptr || window_->frame() == nullptr || hooks == nullptr) return list;
  for (const std::string& origin : hooks->AncestorOriginsOf(*window_)) list->Append(TextOf(origin));
  return list;
}

// Replaces the scheme and keeps the rest of the URL as it is. A document URL that does not parse,
// a malformed scheme and a result that does not parse are all reported as the same syntax error. A
// null value is treated as empty text.
void Location::SetProtocol(WindowObject* current, WindowObject* entered, const RefString& value,
                           BindingErrorState* errors) {
  runtime_base::ParsedUrl url(Url());
  // The scheme is the value up to its first ':', and replaces the one the URL has.
  std::string text = value.IsNull() ? std::string() : RefStringToUtf8(value);
  // `scheme` is a view into `text`, so `text` must stay unchanged while it is in use. The error
  // message below quotes the whole value, not just the part before the ':'.
  std::string_view scheme(text);
  if (size_t colon = scheme.find(':'); colon != std::string_view::npos) {
    scheme = scheme.substr(0, colon);
  }
  runtime_base::ParsedUrl changed;
  if (url.is_valid() && IsSchemeText(scheme)) {
    // The new scheme goes in front of everything after the old one: for "http" the first 4
    // characters are dropped and the text from the ':' on is kept. This relies on the URL text
    // starting with its scheme, hence the validity test before it.
    changed = runtime_base::ParsedUrl(std::string(scheme) + url.text().substr(url.scheme().size()));
  }
  if (!changed.is_valid()) {
    if (errors != nullptr) {
      errors->ThrowDomException(kSyntaxErrorCode,
                                ("'" + text + "' is an invalid protocol.").c_str());
    }
    return;
  }
  SetLocation(changed.text(), current, entered, errors, false);
}

// Changes only the fragment. Unlike SetProtocol, it gives up without an error when the document's
// URL does not parse.
void Location::SetHash(WindowObject* current, WindowObject* entered, const RefString& value,
                       BindingErrorState* errors) {
  runtime_base::ParsedUrl url(Url());
  if (!url.is_valid()) return;
  std::string fragment = value.IsNull() ? std::string() : RefStringToUtf8(value);
  // Only one '#' is removed, since one is added back below: "a" and "#a" mean the same, while
  // "##a" keeps its second '#' as part of the fragment.
  if (!fragment.empty() && fragment[0] == '#') fragment.erase(0, 1);
  // The parser encodes the fragment as the URL rules say, so the comparison is of like texts.
  runtime_base::ParsedUrl changed(url.SpecWithoutFragment() + "#" + fragment);
  // Setting the fragment that the URL already has starts no navigation. Setting "" or "#" on a URL
  // without a fragment also ends here.
  if (changed.fragment() == url.fragment()) return;
  SetLocation(changed.text(), current, entered, errors, false);
}

// The common end of every navigation from script. Three windows take part: `window_` is the one
// navigated, `current` is the one whose right to do so is checked and whose document is named as
// requester, and `entered` supplies the base for relative URLs. `errors` may be null; refusals are
// then silent. `replace` is only passed on to the hooks.
void Location::SetLocation(const std::string& url_text, WindowObject* current,
                           WindowObject* entered, BindingErrorState* errors, bool replace) {
  HtmlFrameHooks* hooks = GetHtmlFrameHooks();
  // A location whose window has lost its frame, or a caller without one, does nothing and raises
  // no error.
  if (hooks == nullptr || window_ == nullptr || window_->frame() == nullptr || current == nullptr ||
      current->frame() == nullptr) {
    return;
  }
  // This comes before the URL is resolved, so a caller without access gets the security error
  // whether or not its URL is valid.
  if (!hooks->CanAccessWindow(*current, *window_)) {
    if (errors != nullptr) {
      std::string message =
          "This window may not send the frame it cannot reach to '" + url_text + "'.";
      errors->ThrowSecurityError(message.c_str(), message.c_str());
    }
    return;
  }
  Document* entered_document = entered != nullptr ? entered->document() : nullptr;
  Document* requester = current->document();
  if (entered_document == nullptr || requester == nullptr) return;
  // A relative text is resolved against the entered window's document, not the one being
  // navigated. SetProtocol and SetHash pass a complete URL, so the base does not alter theirs.
  runtime_base::ParsedUrl url = entered_document->ResolveUrl(TextOf(url_text));
  // An empty text resolves to the document's own URL; only a null result stops here.
  if (url.is_empty()) return;
  if (!url.is_valid()) {
    if (errors != nullptr) {
      errors->ThrowDomException(kSyntaxErrorCode,
                                ("'" + url_text + "' is not a valid URL.").c_str());
    }
    return;
  }
  // A script URL runs in the target's document: the current window must be let in (the check
  // writes its own console error).
  if (url.SchemeIs("javascript") && !hooks->CanAccessWindow(*current, *window_)) {
    window_->AddConsoleError("A script URL may run only in a frame of the same origin.");
    return;
  }
  // Logged after all the checks, so the logger sees only navigations that are handed on. Outside
  // an isolated world with a logger nothing is recorded.
  if (WorldActivityLogger* logger = CurrentIsolatedWorldActivityLogger()) {
    logger->LogEvent(kLocationChangeEvent,
                     {"location", "navigate", entered_document->url(), url.text()});
  }
  // The hooks get the resolved URL, not the text script gave, and carry out the navigation; this
  // method does not change the document's URL itself.
  hooks->NavigateLocation(*window_, *requester, url.text(), replace);
}

// The script interface. --------------------------------------------------------------------------

namespace {

// Gives the native location behind a script object, or null when the object is something else. The
// field count must be tested before NativeOfWrapper, and the record compared before the cast.
// Callbacks that get null return without setting a value, so script sees undefined.
Location* LocationOfHolder(v8::Local<v8::Object> holder) {
  if (holder->InternalFieldCount() < 2) return nullptr;
  WrappableObject* native = NativeOfWrapper(holder);
  if (native == nullptr || native->GetWrapperTypeRecord() != &Location::kWrapperTypeRecord) {
    return nullptr;
  }
  return static_cast<Location*>(native);
}

// V8 asks this when the two contexts have different security tokens. The caller must be a window,
// the object a location, and a check must be installed; otherwise access is refused.
bool LocationAccessCheckCallback(v8::Local<v8::Context> accessing_context,
                                 v8::Local<v8::Object> accessed, v8::Local<v8::Value>) {
  WrappableObject* accessing = WindowObjectOfContext(accessing_context);
  const Location* target = LocationOfHolder(accessed);
  if (accessing == nullptr || !IsWindowObject(accessing) || target == nullptr ||
      g_access_check == nullptr) {
    return false;
  }
  return g_access_check(static_cast<WindowObject*>(accessing), target);
}

// Passes null through, which SetLocation accepts for either of its windows.
WindowObject* WindowOf(WrappableObject* object) {
  return object != nullptr && IsWindowObject(object) ? static_cast<WindowObject*>(object) : nullptr;
}

void ReturnText(v8::Isolate* isolate, v8::ReturnValue<v8::Value> result, const std::string& text) {
  result.Set(EngineStringFromText(isolate, text.c_str()));
}

// The URL parts, read from the document's URL as it is now.
using UrlPart = std::string (*)(const runtime_base::ParsedUrl& url);

std::string HrefPart(const runtime_base::ParsedUrl& url) { return url.text(); }
// The scheme is stored without its ':', which is added for script. SetProtocol cuts at the first
// ':', so a value read here can be written back.
std::string ProtocolPart(const runtime_base::ParsedUrl& url) { return url.scheme() + ":"; }
// The port is added only when the URL has one: host "h" with port "8080" reads as "h:8080",
// without a port as "h".
std::string HostPart(const runtime_base::ParsedUrl& url) {
  return url.port().empty() ? url.host() : url.host() + ":" + url.port();
}
std::string HostnamePart(const runtime_base::ParsedUrl& url) { return url.host(); }
std::string PortPart(const runtime_base::ParsedUrl& url) { return url.port(); }
std::string PathnamePart(const runtime_base::ParsedUrl& url) { return url.path(); }
// An empty query gives an empty text, so a URL ending in a bare "?" reads the same as one without
// it. HashPart treats '#' alike.
std::string SearchPart(const runtime_base::ParsedUrl& url) {
  return url.query().empty() ? std::string() : "?" + url.query();
}
std::string HashPart(const runtime_base::ParsedUrl& url) {
  return url.fragment().empty() ? std::string() : "#" + url.fragment();
}

// The part is a template argument because V8 takes a plain function pointer: each property gets
// its own instance of this getter.
template <UrlPart kPart>
void PartGetter(v8::Local<v8::Name>, const v8::PropertyCallbackInfo<v8::Value>& info) {
  const Location* location = LocationOfHolder(info.Holder());
  if (location == nullptr) return;
  runtime_base::ParsedUrl url(location->Url());
  // A URL that does not parse reads as its text, with empty parts.
  ReturnText(info.GetIsolate(), info.GetReturnValue(),
             url.is_valid() ? kPart(url) : (kPart == &HrefPart ? location->Url() : std::string()));
}

// Asks the document for its origin and does not work it out from the URL, since the two can
// differ, as in a sandboxed document. Without a document the text is "null".
void OriginGetter(v8::Local<v8::Name>, const v8::PropertyCallbackInfo<v8::Value>& info) {
  const Location* location = LocationOfHolder(info.Holder());
  if (location == nullptr) return;
  const Document* document = location->window()->document();
  ReturnText(info.GetIsolate(), info.GetReturnValue(),
             document != nullptr ? document->origin().ToString() : std::string("null"));
}

// Each read wraps a newly made list, so two reads give script two different objects.
void AncestorOriginsGetter(v8::Local<v8::Name>, const v8::PropertyCallbackInfo<v8::Value>& info) {
  const Location* location = LocationOfHolder(info.Holder());
  if (location == nullptr) return;
  v8::Local<v8::Value> list =
      WrapNative(location->AncestorOrigins(), info.Holder(), info.GetIsolate());
  if (!list.IsEmpty()) info.GetReturnValue().Set(list);
}

// The setters convert the value to text first; a failed conversion changes nothing.
template <int kWhich>
void ChangeSetter(v8::Local<v8::Name>, v8::Local<v8::Value> value,
                  const v8::PropertyCallbackInfo<void>& info) {
  v8::Isolate* isolate = info.GetIsolate();
  // Indexed by kWhich. The order must match the branches below and the ChangeSetter numbers in
  // InstallLocation, or an error would name the wrong property.
  static constexpr const char* kNames[] = {"href", "protocol", "hash"};
  BindingErrorState errors(isolate, kSetterContext, "Location", kNames[kWhich]);
  Location* location = LocationOfHolder(info.Holder());
  if (location == nullptr) return;
  // The conversion can run script, such as an object's toString, and that script can throw. The
  // error state then holds the failure and the navigation is not started.
  RefString text = ConvertToRefString(isolate, value, errors);
  if (errors.HadError()) return;
  // The current window is that of the running function and the entered one that of the script
  // which was entered first; they differ when one window calls a function of another.
  WindowObject* current = WindowOf(CurrentWindowObject(isolate));
  WindowObject* entered = WindowOf(EnteredWindowObject(isolate));
  if (kWhich == 0) {
    location->SetLocation(RefStringToUtf8(text), current, entered, &errors, false);
  } else if (kWhich == 1) {
    location->SetProtocol(current, entered, text, &errors);
  } else {
    location->SetHash(current, entered, text, &errors);
  }
}

// assign(url) and replace(url); replace takes the place of the current history entry.
template <bool kReplace>
void NavigateMethod(const v8::FunctionCallbackInfo<v8::Value>& info) {
  v8::Isolate* isolate = info.GetIsolate();
  BindingErrorState errors(isolate, kOperationContext, "Location", kReplace ? "replace" : "assign");
  Location* location = LocationOfHolder(info.Holder());
  if (location == nullptr) return;
  // Checked only after the receiver has proved to be a location, so a call on any other object
  // returns undefined and does not throw.
  if (info.Length() < 1) {
    errors.ThrowTypeError(BuildArgumentCountMessage(1, 0));
    return;
  }
  RefString text = ConvertToRefString(isolate, info[0], errors);
  if (errors.HadError()) return;
  location->SetLocation(RefStringToUtf8(text), WindowOf(CurrentWindowObject(isolate)),
                        WindowOf(EnteredWindowObject(isolate)), &errors, kReplace);
}

// Returns the document's URL text without parsing it, while `href` goes through the parser when
// the URL is valid.
void ToStringMethod(const v8::FunctionCallbackInfo<v8::Value>& info) {
  const Location* location = LocationOfHolder(info.Holder());
  if (location == nullptr) return;
  ReturnText(info.GetIsolate(), info.GetReturnValue(), location->Url());
}

// Everything is placed on the instance template, so these are properties of each location object
// and not of a shared prototype.
void InstallLocation(v8::Isolate* isolate, const ScriptWorld&, v8::Local<v8::FunctionTemplate> t) {
  SetUpInterfaceTemplate(isolate, t, "Location", {}, 2);
  v8::Local<v8::ObjectTemplate> instance = t->InstanceTemplate();
  instance->SetAccessCheckCallback(&LocationAccessCheckCallback);
  const auto read_only = static_cast<v8::PropertyAttribute>(v8::ReadOnly);
  // These three are the writable properties. They take the default attributes, while the readers
  // below have no setter and are marked read-only.
  instance->SetAccessor(MemberName(isolate, "href"), &PartGetter<&HrefPart>, &ChangeSetter<0>);
  instance->SetAccessor(MemberName(isolate, "protocol"), &PartGetter<&ProtocolPart>,
                        &ChangeSetter<1>);
  instance->SetAccessor(MemberName(isolate, "hash"), &PartGetter<&HashPart>, &ChangeSetter<2>);
  const std::pair<const char*, v8::AccessorNameGetterCallback> readers[] = {
      {"host", &PartGetter<&HostPart>},           {"hostname", &PartGetter<&HostnamePart>},
      {"port", &PartGetter<&PortPart>},           {"pathname", &PartGetter<&PathnamePart>},
      {"search", &PartGetter<&SearchPart>},       {"origin", &OriginGetter},
      {"ancestorOrigins", &AncestorOriginsGetter}};
  for (const auto& [name, getter] : readers) {
    instance->SetAccessor(MemberName(isolate, name), getter, nullptr, {}, v8::DEFAULT, read_only);
  }
  const std::pair<const char*, v8::FunctionCallback> methods[] = {
      {"assign", &NavigateMethod<false>},
      {"replace", &NavigateMethod<true>},
      {"toString", &ToStringMethod}};
  for (const auto& [name, callback] : methods) {
    // The signature argument is left empty, so V8 does not check the receiver; LocationOfHolder
    // does that in each method. DontEnum keeps the methods out of for-in loops.
    instance->Set(MemberName(isolate, name),
                  v8::FunctionTemplate::New(isolate, callback, {}, {}, 1), v8::DontEnum);
  }
}

}  // namespace

v8::Local<v8::FunctionTemplate> LocationInterfaceTemplate(v8::Isolate* isolate,
                                                          const ScriptWorld& world) {
  return FindOrCreateInterfaceTemplate(isolate, world, &Location::kWrapperTypeRecord,
                                       &InstallLocation);
}

// Replaces the check for the whole process; passing null goes back to refusing access between
// different security tokens.
void SetLocationAccessCheck(LocationAccessCheck check) { g_access_check = check; }

}  // namespace engine
