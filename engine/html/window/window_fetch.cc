/*
 * Gives page scripts fetch() and the Headers, Request and Response objects it works with.
 * BuildRequest turns a call's arguments into a FetchRequest, FetchMethod checks it against the
 * page's policy and origin and hands a plain description to the frame hooks, and the loader's
 * later answer goes through ResponseOfFetch to settle the promise returned at the start.
 * Converting script values can run page code, so those steps report a StepResult and leave
 * exceptions to the caller's TryCatch. FetchHeaderList keeps the header rules for script and
 * engine alike. A body is held whole as bytes beside a flag that it was used.
 */
#include "engine/html/window/window_fetch.h"

#include <v8.h>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "engine/bindings/callbacks/pending_promise.h"
#include "engine/bindings/conversions/binding_error_state.h"
#include "engine/bindings/core/interface_template.h"
#include "engine/bindings/core/script_context_state.h"
#include "engine/bindings/core/window_proxy_lookups.h"
#include "engine/bindings/support/plain_ref_pointer.h"
#include "engine/dom/nodes/document.h"
#include "engine/heap/gc_allocation.h"
#include "engine/heap/gc_root_handle.h"
#include "engine/html/html_frame_hooks.h"
#include "engine/html/window/window_kept_object.h"
#include "engine/html/window/window_text_coding.h"
#include "engine/html/window_object.h"
#include "runtime_base/url/parsed_url.h"

namespace engine {
namespace {

// The most a request's body may hold: the loader takes no larger one.
constexpr size_t kMaxScriptRequestBodyBytes = size_t{16} << 20;

constexpr char kHeadersInterface[] = "Headers";
constexpr char kRequestInterface[] = "Request";
constexpr char kResponseInterface[] = "Response";
// Accessors and methods of the three interfaces go on the prototype, in the main world and the
// others. Only fetch itself, at the end, goes on the instance.
constexpr uint32_t kReader = kMemberOnPrototype | kMemberMainWorld | kMemberOtherWorlds;
constexpr uint32_t kMethod = kMemberOnPrototype | kMethodMainWorld | kMethodOtherWorlds;

// Changes only A to Z, whatever the process locale, and leaves bytes of 0x80 and above as they
// are, so header names compare the same everywhere.
char LowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

std::string LowerCase(std::string_view text) {
  std::string lower(text);
  for (char& c : lower) c = LowerAscii(c);
  return lower;
}

// Compares without building lowered copies; used for header names and methods, where only ASCII
// letters have case. "Content-Type" equals "content-type", and texts of different length never
// match.
bool EqualIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (LowerAscii(a[i]) != LowerAscii(b[i])) return false;
  }
  return true;
}

// Tells whether a byte may stand in a header name or a method. strchr also finds the terminating
// zero of its list, so a zero byte has to be ruled out by its own test or it would pass as a token
// character.
bool IsTokenChar(char c) {
  if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return true;
  return std::strchr("!#$%&'*+-.^_`|~", c) != nullptr && c != '\0';
}

// The four bytes trimmed from the ends of a header value; inside a value, space and tab are
// allowed and the line breaks are refused by IsFetchHeaderValue.
bool IsFieldSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// A failure of a step, told to the page as a TypeError (or a RangeError) with this sentence.
struct FetchFailure {
  // Empty means no sentence was set. Callers of ToByteString rely on this to tell a script
  // exception from a refusal of ours, so a failure must start empty and be filled only when a step
  // really fails.
  std::string message;
  // Chooses RangeError over TypeError; only a Response status outside its limits sets it.
  bool range = false;
};

// Reads the text as UTF-8. Header bytes and status texts go through ByteText instead: a lone byte
// 0xE9 is no valid UTF-8 and would come out replaced.
v8::Local<v8::String> ScriptText(v8::Isolate* isolate, std::string_view text) {
  return v8::String::NewFromUtf8(isolate, text.data(), v8::NewStringType::kNormal,
                                 static_cast<int>(text.size()))
      .ToLocalChecked();
}

// Makes the error without throwing it, so the same failure can be thrown by a constructor or used
// to reject a promise. V8 creates the error in the current context, so one must be entered.
v8::Local<v8::Value> ErrorValue(v8::Isolate* isolate, const FetchFailure& failure) {
  v8::Local<v8::String> message = ScriptText(isolate, failure.message);
  return failure.range ? v8::Exception::RangeError(message) : v8::Exception::TypeError(message);
}

// A script value as text: strings and everything else through its string conversion; false
// when that threw (the exception is left for the caller's TryCatch).
bool ToUtf8(v8::Isolate* isolate, v8::Local<v8::Value> value, std::string* out) {
  // The conversion calls an object's own toString, so page code may run here; whatever the caller
  // still needs from the collected heap must be rooted before.
  v8::Local<v8::String> text;
  if (!value->ToString(isolate->GetCurrentContext()).ToLocal(&text)) return false;
  // Utf8Value holds a null pointer when its conversion failed; that case becomes an empty text
  // instead of a read through null.
  v8::String::Utf8Value utf8(isolate, text);
  out->assign(*utf8 != nullptr ? *utf8 : "", *utf8 != nullptr ? utf8.length() : 0);
  return true;
}

// A script value as a byte string (every unit below 256, one byte each); false with `failure`
// set for a unit above, or when the conversion threw.
bool ToByteString(v8::Isolate* isolate, v8::Local<v8::Value> value, std::string* out,
                  FetchFailure* failure) {
  v8::Local<v8::String> text;
  // This return leaves the failure's message empty, which is how callers know that the script
  // threw and that no sentence of ours exists.
  if (!value->ToString(isolate->GetCurrentContext()).ToLocal(&text)) return false;
  std::u16string units(static_cast<size_t>(text->Length()), u'\0');
  if (!units.empty()) {
    text->Write(isolate, reinterpret_cast<uint16_t*>(units.data()), 0, text->Length(),
                v8::String::NO_NULL_TERMINATION);
  }
  out->clear();
  // Narrows each unit to the byte of the same number: "é" (U+00E9) becomes the single byte 0xE9,
  // not the two bytes of its UTF-8 form, while "€" (U+20AC) is above 0xFF and fails.
  for (char16_t unit : units) {
    if (unit > 0xff) {
      failure->message = "A header field holds a character that is not a single byte.";
      return false;
    }
    out->push_back(static_cast<char>(unit));
  }
  return true;
}

// The bytes of a buffer or a view of one; false for any other value.
bool BufferBytes(v8::Local<v8::Value> value, std::string* out) {
  std::shared_ptr<v8::BackingStore> store;
  size_t offset = 0;
  size_t length = 0;
  if (value->IsArrayBuffer()) {
    v8::Local<v8::ArrayBuffer> buffer = value.As<v8::ArrayBuffer>();
    store = buffer->GetBackingStore();
    length = buffer->ByteLength();
  } else if (value->IsArrayBufferView()) {
    v8::Local<v8::ArrayBufferView> view = value.As<v8::ArrayBufferView>();
    // A view covers only part of its buffer, so its offset and length are kept: a Uint8Array over
    // bytes 4 to 7 of a 16-byte buffer gives offset 4 and length 4, and only those four bytes are
    // copied.
    store = view->Buffer()->GetBackingStore();
    offset = view->ByteOffset();
    length = view->ByteLength();
  } else {
    return false;
  }
  // An empty buffer may have no store or no data; the text then becomes empty without arithmetic
  // on a null pointer. The bytes are copied, so script that writes to the buffer later does not
  // change the body.
  const char* data = store != nullptr ? static_cast<const char*>(store->Data()) : nullptr;
  out->assign(data != nullptr && length > 0 ? data + offset : "", data != nullptr ? length : 0);
  return true;
}

// Gives the native object behind a script value, or null when the value is not a wrapper of
// exactly T. The type is told by the address of the wrapper type record, of which each type here
// has its own, and the static_cast is right only because of that comparison.
template <typename T>
T* NativeOf(v8::Local<v8::Value> value) {
  if (!value->IsObject()) return nullptr;
  v8::Local<v8::Object> object = value.As<v8::Object>();
  // Plain script objects have no internal fields; they must be turned away before NativeOfWrapper
  // reads the slots of a wrapper.
  if (object->InternalFieldCount() < 2) return nullptr;
  WrappableObject* native = NativeOfWrapper(object);
  if (native == nullptr || native->GetWrapperTypeRecord() != &T::kWrapperTypeRecord) return nullptr;
  return static_cast<T*>(native);
}

// The native object a method or getter was called on. Callers return at once on null, which leaves
// the script with undefined.
template <typename T>
T* HolderOf(const v8::FunctionCallbackInfo<v8::Value>& info) {
  return NativeOf<T>(info.Holder());
}

// The document of the window whose script is running; null outside a window.
Document* CurrentDocument(v8::Isolate* isolate) {
  WrappableObject* object = CurrentWindowObject(isolate);
  if (object == nullptr || !IsWindowObject(object)) return nullptr;
  return static_cast<WindowObject*>(object)->document();
}

// Reads a member of a dictionary; an absent one (undefined) leaves `*out` empty. False when the
// read threw.
bool ReadMember(v8::Isolate* isolate, v8::Local<v8::Value> dictionary, const char* name,
                v8::Local<v8::Value>* out) {
  *out = v8::Local<v8::Value>();
  // A missing or non-object dictionary counts as one without members and is no error, so callers
  // that must refuse a non-object test for it themselves.
  if (dictionary.IsEmpty() || !dictionary->IsObject()) return true;
  v8::Local<v8::Value> value;
  if (!dictionary.As<v8::Object>()
           ->Get(isolate->GetCurrentContext(), MemberName(isolate, name))
           .ToLocal(&value)) {
    return false;
  }
  // Only undefined counts as absent. A null stays a value, so {mode: null} is later converted to
  // the text "null" and refused, while {body: null} is recognized by the caller as no body.
  if (!value->IsUndefined()) *out = value;
  return true;
}

// The outcome of a step that may throw a script exception (left in the TryCatch) or fail with a
// sentence of ours.
enum class StepResult { kDone, kThrew, kFailed };

// Fills `list` from a Headers object, a sequence of [name, value] pairs or a record.
StepResult FillHeaders(v8::Isolate* isolate, v8::Local<v8::Value> init, FetchHeaderList* list,
                       FetchFailure* failure) {
  if (init.IsEmpty() || init->IsUndefined()) return StepResult::kDone;
  // Copying goes through Append, so the target's guard applies to the copied fields: a Headers
  // object holding Set-Cookie loses it when given to a Response.
  if (FetchHeaders* other = NativeOf<FetchHeaders>(init)) {
    for (const auto& [name, value] : other->list().fields()) {
      if (!list->Append(name, value, &failure->message)) return StepResult::kFailed;
    }
    return StepResult::kDone;
  }
  // A null arrives here too, since only undefined was let through above, and it fails like a
  // number or a text does.
  if (!init->IsObject()) {
    failure->message = "The header fields must be given as an object or a list of pairs.";
    return StepResult::kFailed;
  }
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  v8::Local<v8::Object> object = init.As<v8::Object>();
  // Converts one name and value and appends them. Both conversions may run script, and an empty
  // message after a false return means the script threw.
  auto add = [&](v8::Local<v8::Value> name, v8::Local<v8::Value> value) {
    std::string name_bytes;
    std::string value_bytes;
    if (!ToByteString(isolate, name, &name_bytes, failure) ||
        !ToByteString(isolate, value, &value_bytes, failure)) {
      return failure->message.empty() ? StepResult::kThrew : StepResult::kFailed;
    }
    return list->Append(name_bytes, value_bytes, &failure->message) ? StepResult::kDone
                                                                    : StepResult::kFailed;
  };
  if (init->IsArray()) {
    v8::Local<v8::Array> pairs = init.As<v8::Array>();
    // The length is read again on every turn, because reading an element or converting it may run
    // script that shortens or extends the array.
    for (uint32_t i = 0; i < pairs->Length(); ++i) {
      v8::Local<v8::Value> pair;
      if (!pairs->Get(context, i).ToLocal(&pair)) return StepResult::kThrew;
      // A pair must be an array of exactly two elements; ["a"] and ["a", "1", "2"] both end the
      // filling. Fields appended before the bad one stay in the list, which the constructors then
      // drop along with the whole object.
      if (!pair->IsArray() || pair.As<v8::Array>()->Length() != 2) {
        failure->message = "Each header field must be a pair of a name and a value.";
        return StepResult::kFailed;
      }
      v8::Local<v8::Value> name;
      v8::Local<v8::Value> value;
      if (!pair.As<v8::Array>()->Get(context, 0).ToLocal(&name) ||
          !pair.As<v8::Array>()->Get(context, 1).ToLocal(&value)) {
        return StepResult::kThrew;
      }
      if (StepResult result = add(name, value); result != StepResult::kDone) return result;
    }
    return StepResult::kDone;
  }
  v8::Local<v8::Array> keys;
  // Takes the object's own enumerable properties with text keys; V8 leaves out inherited and
  // symbol ones by default. {"X-A": 1} therefore gives the field X-A with the value "1".
  if (!object->GetOwnPropertyNames(context).ToLocal(&keys)) return StepResult::kThrew;
  for (uint32_t i = 0; i < keys->Length(); ++i) {
    v8::Local<v8::Value> key;
    v8::Local<v8::Value> value;
    if (!keys->Get(context, i).ToLocal(&key) || !object->Get(context, key).ToLocal(&value)) {
      return StepResult::kThrew;
    }
    if (StepResult result = add(key, value); result != StepResult::kDone) return result;
  }
  return StepResult::kDone;
}

// A body from script: text (sent as UTF-8, typed text/plain), a buffer or view (untyped), or
// anything else by its string conversion; null and undefined give none.
StepResult ExtractBody(v8::Isolate* isolate, v8::Local<v8::Value> value, FetchBody* body,
                       std::string* content_type) {
  // An empty type tells the caller to add no Content-Type, so it is cleared before the paths that
  // leave without setting it.
  content_type->clear();
  // The body's bytes stay unset here, which is different from an empty text: "" gives a body of
  // zero bytes, and a response with status 204 accepts the first but not the second.
  if (value.IsEmpty() || value->IsNullOrUndefined()) return StepResult::kDone;
  std::string bytes;
  // Buffers are tried before the string conversion, which would succeed on them too and send the
  // text "[object ArrayBuffer]" instead of the bytes.
  if (BufferBytes(value, &bytes)) {
    body->bytes = std::move(bytes);
    return StepResult::kDone;
  }
  if (!ToUtf8(isolate, value, &bytes)) return StepResult::kThrew;
  body->bytes = std::move(bytes);
  *content_type = "text/plain;charset=UTF-8";
  return StepResult::kDone;
}

// The method as a request keeps it: the standard ones upper-cased, others as given; false with
// the failure for what is no method or one no page may send.
bool NormalizeMethod(const std::string& given, std::string* out, FetchFailure* failure) {
  // The emptiness test is needed because all_of holds for an empty text.
  if (given.empty() || !std::all_of(given.begin(), given.end(), IsTokenChar)) {
    failure->message = "The method is not a valid method name.";
    return false;
  }
  if (runtime_base::IsForbiddenFetchMethod(given)) {
    failure->message = "Pages may not send requests with this method.";
    return false;
  }
  *out = given;
  // The comparison ignores case for these six only: "post" becomes "POST", while "patch" stays
  // "patch", as other methods are kept as the page wrote them.
  for (const char* standard : {"DELETE", "GET", "HEAD", "OPTIONS", "POST", "PUT"}) {
    if (EqualIgnoringCase(given, standard)) *out = standard;
  }
  return true;
}

// One of `allowed`, or false with the failure.
bool ReadChoice(v8::Isolate* isolate, v8::Local<v8::Value> value,
                std::initializer_list<const char*> allowed, const char* what, std::string* out,
                FetchFailure* failure, bool* threw) {
  // An option that was not given leaves the output alone, so a request made from another keeps
  // that one's mode and credentials.
  if (value.IsEmpty()) return true;
  std::string text;
  if (!ToUtf8(isolate, value, &text)) {
    *threw = true;
    return false;
  }
  for (const char* choice : allowed) {
    // The match is exact, case included: "CORS" is refused where "cors" is taken. When false comes
    // back, the threw flag tells an exception of the conversion from a value outside the list.
    if (text == choice) {
      *out = text;
      return true;
    }
  }
  failure->message = std::string("The ") + what + " is not one a page may ask for.";
  return false;
}

// Builds a request from fetch's or Request's arguments: `input` a URL (resolved against the
// document's base) or a Request, `init` the options.
StepResult BuildRequestFrom(v8::Isolate* isolate, v8::Local<v8::Value> input,
                            v8::Local<v8::Value> init, FetchRequest* request, FetchFailure* failure,
                            bool* body_from_init) {
  Document* document = CurrentDocument(isolate);
  // The request gets its header list before any conversion, so it has one on every path out, and
  // the caller's root on the request keeps the list alive through it.
  auto* headers = MakeGarbageCollected<FetchHeaders>(FetchHeaderGuard::kRequest);
  request->headers = headers;
  if (FetchRequest* from = NativeOf<FetchRequest>(input)) {
    // A used body cannot be handed on, since its bytes count as consumed. This is tested before
    // anything is copied from the other request.
    if (from->body.used) {
      failure->message = "The request's body was read already.";
      return StepResult::kFailed;
    }
    request->url = from->url;
    request->method = from->method;
    request->mode = from->mode;
    request->credentials = from->credentials;
    // Copies the bytes; the other request is marked as used only by BuildRequest, once the whole
    // construction has succeeded.
    request->body = from->body;
    // These fields passed the name, value and guard checks when the other request took them, so
    // they are added unchecked. They go into a list of the new request's own, so later changes to
    // one do not show in the other.
    for (const auto& [name, value] : from->headers->list().fields()) {
      headers->list().AppendTrusted(name, value);
    }
  } else {
    std::string text;
    if (!ToUtf8(isolate, input, &text)) return StepResult::kThrew;
    runtime_base::ParsedUrl url =
        document != nullptr ? document->base_url().Resolve(text) : runtime_base::ParsedUrl(text);
    // When resolving against the document's base gives nothing valid, the text is tried once more
    // by itself, which still accepts a complete address.
    if (!url.is_valid()) url = runtime_base::ParsedUrl(text);
    if (!url.is_valid()) {
      failure->message = "The address is not a valid URL.";
      return StepResult::kFailed;
    }
    if (!url.username().empty() || !url.password().empty()) {
      failure->message = "The address may not carry a user name or password.";
      return StepResult::kFailed;
    }
    request->url = url.text();
  }
  // Without options the request is complete: either the copy made above or the address with the
  // members' initial values.
  if (init.IsEmpty() || init->IsNullOrUndefined()) return StepResult::kDone;
  if (!init->IsObject()) {
    failure->message = "The options must be an object.";
    return StepResult::kFailed;
  }
  v8::Local<v8::Value> method;
  v8::Local<v8::Value> mode;
  v8::Local<v8::Value> credentials;
  v8::Local<v8::Value> headers_init;
  v8::Local<v8::Value> body_init;
  // All members are read, in alphabetical order, before any of them is converted or checked. Each
  // read may run a getter of the page, so the order can be seen by script and should stay as it
  // is.
  if (!ReadMember(isolate, init, "body", &body_init) ||
      !ReadMember(isolate, init, "credentials", &credentials) ||
      !ReadMember(isolate, init, "headers", &headers_init) ||
      !ReadMember(isolate, init, "method", &method) || !ReadMember(isolate, init, "mode", &mode)) {
    return StepResult::kThrew;
  }
  if (!method.IsEmpty()) {
    std::string text;
    if (!ToUtf8(isolate, method, &text)) return StepResult::kThrew;
    if (!NormalizeMethod(text, &request->method, failure)) return StepResult::kFailed;
  }
  bool threw = false;
  if (!mode.IsEmpty()) {
    std::string text;
    if (!ToUtf8(isolate, mode, &text)) return StepResult::kThrew;
    // ReadChoice would refuse this mode as well; testing it here only gives the page a more exact
    // sentence.
    if (text == "navigate") {
      failure->message = "A script's request cannot be of the navigate mode.";
      return StepResult::kFailed;
    }
  }
  if (!ReadChoice(isolate, mode, {"cors", "no-cors", "same-origin"}, "mode", &request->mode,
                  failure, &threw) ||
      !ReadChoice(isolate, credentials, {"omit", "same-origin", "include"}, "credentials mode",
                  &request->credentials, failure, &threw)) {
    return threw ? StepResult::kThrew : StepResult::kFailed;
  }
  // Tested after both the method and the mode are settled, whichever source they came from. Making
  // a request from a PUT one with {mode: "no-cors"} therefore fails although the options name no
  // method.
  if (request->mode == "no-cors" && request->method != "GET" && request->method != "HEAD" &&
      request->method != "POST") {
    failure->message = "A no-cors request is sent with GET, HEAD or POST only.";
    return StepResult::kFailed;
  }
  // The headers option replaces all fields taken from another request and does not add to them.
  // After this block the local variable may point at the replaced list, so later steps must go
  // through request->headers.
  if (!headers_init.IsEmpty()) {
    // Held by the request (which the caller keeps) while the fields' conversions run script.
    request->headers = MakeGarbageCollected<FetchHeaders>(FetchHeaderGuard::kRequest);
    if (StepResult result = FillHeaders(isolate, headers_init, &request->headers->list(), failure);
        result != StepResult::kDone) {
      return result;
    }
  }
  if (!body_init.IsEmpty() && !body_init->IsNull()) {
    // Tested against the final method, so {method: "POST", body: "x"} passes whatever the order of
    // the two options in the object.
    if (request->method == "GET" || request->method == "HEAD") {
      failure->message = "A GET or HEAD request cannot have a body.";
      return StepResult::kFailed;
    }
    std::string content_type;
    // Starting from a fresh body drops the bytes and the used flag copied from another request;
    // ExtractBody only fills the bytes.
    request->body = FetchBody();
    *body_from_init = true;
    // Throwing is the only way ExtractBody can fail, so each outcome other than done is passed on
    // as an exception.
    if (ExtractBody(isolate, body_init, &request->body, &content_type) != StepResult::kDone) {
      return StepResult::kThrew;
    }
    // The type that follows from the body gives way to the page's own: a text body is sent as
    // text/plain only if no Content-Type field is there already, in any spelling of the name.
    if (!content_type.empty() && !request->headers->list().Has("content-type")) {
      request->headers->list().AppendTrusted("Content-Type", content_type);
    }
  }
  return StepResult::kDone;
}

// The same, and a request made from another takes that one's body: the other's body is used
// from then on (it is sent, or read, once), unless the options gave a body of their own.
StepResult BuildRequest(v8::Isolate* isolate, v8::Local<v8::Value> input, v8::Local<v8::Value> init,
                        FetchRequest* request, FetchFailure* failure) {
  FetchRequest* from = NativeOf<FetchRequest>(input);
  bool body_from_init = false;
  const StepResult result =
      BuildRequestFrom(isolate, input, init, request, failure, &body_from_init);
  // The other request is marked only after success, so a failed construction leaves its body
  // readable. Nothing is marked when it had no bytes or when the options brought a body: after new
  // Request(r, {body: "x"}), r can still be read.
  if (result == StepResult::kDone && from != nullptr && from != request && from->body.bytes &&
      !body_from_init) {
    from->body.used = true;
  }
  return result;
}

// A promise of the current context settled now with `value` (rejected when `reject`).
void ReturnSettledPromise(const v8::FunctionCallbackInfo<v8::Value>& info,
                          v8::Local<v8::Value> value, bool reject) {
  v8::Local<v8::Context> context = info.GetIsolate()->GetCurrentContext();
  v8::Local<v8::Promise::Resolver> resolver;
  // When V8 cannot make the resolver, no return value is set and the exception V8 raised, if there
  // is one, goes on to the script.
  if (!v8::Promise::Resolver::New(context).ToLocal(&resolver)) return;
  if (reject) {
    (void)resolver->Reject(context, value).FromMaybe(false);
  } else {
    (void)resolver->Resolve(context, value).FromMaybe(false);
  }
  info.GetReturnValue().Set(resolver->GetPromise());
}

// How a body is read.
enum class BodyRead { kText, kJson, kArrayBuffer };

// Answers text(), json() and arrayBuffer() for requests and responses alike. The bytes are all in
// memory, so the promise is settled before it is returned, and a second read is told through a
// rejection instead of a throw.
void ReadBody(const v8::FunctionCallbackInfo<v8::Value>& info, FetchBody* body, BodyRead kind) {
  v8::Isolate* isolate = info.GetIsolate();
  if (body->used) {
    ReturnSettledPromise(info, ErrorValue(isolate, {"The body was read already."}), true);
    return;
  }
  // Set before the bytes are looked at, so a body whose JSON turns out to be malformed is used up
  // as well and cannot be read again as text.
  body->used = true;
  // A body without bytes reads as an empty one: text() gives "", arrayBuffer() a buffer of length
  // 0, and json() rejects, as an empty text is no JSON.
  const std::string bytes = body->bytes.value_or(std::string());
  if (kind == BodyRead::kArrayBuffer) {
    v8::Local<v8::ArrayBuffer> buffer = v8::ArrayBuffer::New(isolate, bytes.size());
    // Skipped for an empty body, whose buffer may have no data to point at.
    if (!bytes.empty()) std::memcpy(buffer->GetBackingStore()->Data(), bytes.data(), bytes.size());
    ReturnSettledPromise(info, buffer, false);
    return;
  }
  // Bodies are read as UTF-8, a leading byte-order mark dropped, bad bytes replaced.
  std::u16string text;
  TextDecoder decoder(runtime_base::FindTextEncoding("utf-8"), false, false);
  (void)decoder.Decode(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), false, &text);
  v8::Local<v8::String> string;
  if (!v8::String::NewFromTwoByte(isolate, reinterpret_cast<const uint16_t*>(text.data()),
                                  v8::NewStringType::kNormal, static_cast<int>(text.size()))
           .ToLocal(&string)) {
    return;
  }
  if (kind == BodyRead::kText) {
    ReturnSettledPromise(info, string, false);
    return;
  }
  // Catches the syntax error of the parser so that it can become the promise's rejection instead
  // of an exception thrown out of json().
  v8::TryCatch try_catch(isolate);
  v8::Local<v8::Value> parsed;
  if (!v8::JSON::Parse(isolate->GetCurrentContext(), string).ToLocal(&parsed)) {
    v8::Local<v8::Value> error = try_catch.Exception();
    // The caught error is cleared before the promise is made, because that calls into V8 again;
    // the value taken from it above is what rejects the promise.
    try_catch.Reset();
    ReturnSettledPromise(info, error, true);
    return;
  }
  ReturnSettledPromise(info, parsed, false);
}

// Headers. ----------------------------------------------------------------------------------------

// Throws what a step left, past the caller's TryCatch: its sentence, or the script exception the
// step caught.
void ThrowFailure(v8::Isolate* isolate, v8::TryCatch& try_catch, StepResult result,
                  const FetchFailure& failure) {
  // An exception thrown here is caught by the caller's TryCatch, just like one a conversion threw
  // earlier. Both cases therefore meet in the rethrow below, without which the TryCatch would
  // swallow them and the constructor would return as if it had worked.
  if (result == StepResult::kFailed) isolate->ThrowException(ErrorValue(isolate, failure));
  if (try_catch.HasCaught()) try_catch.ReThrow();
}

void ConstructHeaders(const v8::FunctionCallbackInfo<v8::Value>& info) {
  v8::Isolate* isolate = info.GetIsolate();
  BindingErrorState errors(isolate, kConstructorContext, kHeadersInterface, nullptr);
  if (!BeginScriptConstructor(info, errors)) return;
  auto* headers = MakeGarbageCollected<FetchHeaders>(FetchHeaderGuard::kNone);
  // The new list has no wrapper yet and nothing on the heap refers to it, while FillHeaders may
  // run script and so a collection; the root keeps it alive until the wrapper is tied to it.
  GcRootHandle<FetchHeaders> keep(headers);
  v8::TryCatch try_catch(isolate);
  FetchFailure failure;
  StepResult result = FillHeaders(isolate, info.Length() > 0 ? info[0] : v8::Local<v8::Value>(),
                                  &headers->list(), &failure);
  if (result != StepResult::kDone) return ThrowFailure(isolate, try_catch, result, failure);
  // The wrapper is joined to the native list only after filling succeeded, so script never gets a
  // half-filled Headers object from here.
  info.GetReturnValue().Set(
      AssociateWrapperWithNative(isolate, headers, &FetchHeaders::kWrapperTypeRecord, info.This()));
}

// Reads the name argument (and the value one when `with_value`) of a Headers method.
bool HeaderArguments(const v8::FunctionCallbackInfo<v8::Value>& info, bool with_value,
                     std::string* name, std::string* value) {
  v8::Isolate* isolate = info.GetIsolate();
  const int needed = with_value ? 2 : 1;
  if (info.Length() < needed) {
    isolate->ThrowException(ErrorValue(isolate, {with_value ? "A header name and value are needed."
                                                            : "A header name is needed."}));
    return false;
  }
  // Opened after the argument count was checked, so that error goes straight to the script, while
  // errors of the conversions below are caught and thrown again by ThrowFailure.
  v8::TryCatch try_catch(isolate);
  FetchFailure failure;
  // The value pointer may be null for methods that take only a name; it is touched only when
  // with_value is set.
  if (!ToByteString(isolate, info[0], name, &failure) ||
      (with_value && !ToByteString(isolate, info[1], value, &failure))) {
    ThrowFailure(isolate, try_catch,
                 failure.message.empty() ? StepResult::kThrew : StepResult::kFailed, failure);
    return false;
  }
  return true;
}

// Serves append and set, whose list methods share one signature; the template argument picks which
// of them runs. A field dropped by the guard counts as success, so the script sees no error for
// it.
template <bool (FetchHeaderList::*kChange)(std::string_view, std::string_view, std::string*)>
void ChangeHeaderMethod(const v8::FunctionCallbackInfo<v8::Value>& info) {
  FetchHeaders* headers = HolderOf<FetchHeaders>(info);
  if (headers == nullptr) return;
  std::string name;
  std::string value;
  if (!HeaderArguments(info, true, &name, &value)) return;
  std::string error;
  if (!(headers->list().*kChange)(name, value, &error)) {
    info.GetIsolate()->ThrowException(ErrorValue(info.GetIsolate(), {error}));
  }
}

void DeleteHeaderMethod(const v8::FunctionCallbackInfo<v8::Value>& info) {
  FetchHeaders* headers = HolderOf<FetchHeaders>(info);
  if (headers == nullptr) return;
  std::string name;
  if (!HeaderArguments(info, false, &name, nullptr)) return;
  std::string error;
  if (!headers->list().Delete(name, &error)) {
    info.GetIsolate()->ThrowException(ErrorValue(info.GetIsolate(), {error}));
  }
}

void GetHeaderMethod(const v8::FunctionCallbackInfo<v8::Value>& info) {
  FetchHeaders* headers = HolderOf<FetchHeaders>(info);
  if (headers == nullptr) return;
  std::string name;
  if (!HeaderArguments(info, false, &name, nullptr)) return;
  // The list's Get does not check names and would answer an invalid one as absent, so the check is
  // made here to throw for it and give null only for a valid name that has no field.
  if (!IsFetchHeaderName(name)) {
    info.GetIsolate()->ThrowException(
        ErrorValue(info.GetIsolate(), {"The header name is not a valid field name."}));
    return;
  }
  std::optional<std::string> value = headers->list().Get(name);
  if (!value) {
    info.GetReturnValue().SetNull();
    return;
  }
  // Makes one unit of each byte, the reverse of ToByteString, so a value comes back as the page
  // gave it apart from the trimmed ends.
  info.GetReturnValue().Set(
      v8::String::NewFromOneByte(info.GetIsolate(), reinterpret_cast<const uint8_t*>(value->data()),
                                 v8::NewStringType::kNormal, static_cast<int>(value->size()))
          .ToLocalChecked());
}

void HasHeaderMethod(const v8::FunctionCallbackInfo<v8::Value>& info) {
  FetchHeaders* headers = HolderOf<FetchHeaders>(info);
  if (headers == nullptr) return;
  std::string name;
  if (!HeaderArguments(info, false, &name, nullptr)) return;
  // As in get, an invalid name throws; without this it would quietly answer false.
  if (!IsFetchHeaderName(name)) {
    info.GetIsolate()->ThrowException(
        ErrorValue(info.GetIsolate(), {"The header name is not a valid field name."}));
    return;
  }
  info.GetReturnValue().Set(headers->list().Has(name));
}

// The counterpart of ToByteString: the byte 0xE9 becomes "é". Used wherever text is kept as header
// bytes and not as UTF-8.
v8::Local<v8::String> ByteText(v8::Isolate* isolate, const std::string& bytes) {
  return v8::String::NewFromOneByte(isolate, reinterpret_cast<const uint8_t*>(bytes.data()),
                                    v8::NewStringType::kNormal, static_cast<int>(bytes.size()))
      .ToLocalChecked();
}

// What iteration gives of each field.
enum class FieldPart { kPair, kName, kValue };

// An iterator over the fields as they are now (sorted and combined), made by the script
// engine's own array iterator over a list of them.
template <FieldPart kPart>
void IterateHeadersMethod(const v8::FunctionCallbackInfo<v8::Value>& info) {
  FetchHeaders* headers = HolderOf<FetchHeaders>(info);
  if (headers == nullptr) return;
  v8::Isolate* isolate = info.GetIsolate();
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  // The fields are copied here, so changes script makes to the Headers object while it iterates do
  // not reach an iterator it already holds.
  const FetchHeaderFields fields = headers->list().SortedAndCombined();
  v8::Local<v8::Array> list = v8::Array::New(isolate, static_cast<int>(fields.size()));
  for (uint32_t i = 0; i < fields.size(); ++i) {
    v8::Local<v8::Value> item;
    if (kPart == FieldPart::kPair) {
      v8::Local<v8::Value> pair[] = {ByteText(isolate, fields[i].first),
                                     ByteText(isolate, fields[i].second)};
      item = v8::Array::New(isolate, pair, 2);
    } else {
      item = ByteText(isolate, kPart == FieldPart::kName ? fields[i].first : fields[i].second);
    }
    if (!list->Set(context, i, item).FromMaybe(false)) return;
  }
  v8::Local<v8::Value> values;
  // The iterator method is an ordinary property found through the array's prototype, which script
  // can replace; hence the test that it is a function before the call.
  if (!list->Get(context, v8::Symbol::GetIterator(isolate)).ToLocal(&values) ||
      !values->IsFunction()) {
    return;
  }
  v8::Local<v8::Value> iterator;
  if (values.As<v8::Function>()->Call(context, list, 0, nullptr).ToLocal(&iterator)) {
    info.GetReturnValue().Set(iterator);
  }
}

void ForEachHeaderMethod(const v8::FunctionCallbackInfo<v8::Value>& info) {
  FetchHeaders* headers = HolderOf<FetchHeaders>(info);
  if (headers == nullptr) return;
  v8::Isolate* isolate = info.GetIsolate();
  if (info.Length() < 1 || !info[0]->IsFunction()) {
    isolate->ThrowException(ErrorValue(isolate, {"forEach needs a function to call."}));
    return;
  }
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  v8::Local<v8::Function> callback = info[0].As<v8::Function>();
  v8::Local<v8::Value> receiver =
      info.Length() > 1 ? info[1] : v8::Undefined(isolate).As<v8::Value>();
  // Walks a sorted copy, so the callback may append or delete fields without disturbing the loop.
  // Each call gets the value first and the name second: a field "a: 1" calls callback("1", "a",
  // headers).
  for (const auto& [name, value] : headers->list().SortedAndCombined()) {
    v8::Local<v8::Value> arguments[] = {ByteText(isolate, value), ByteText(isolate, name),
                                        info.Holder()};
    // An empty result means the callback threw; the loop stops and the exception goes on to the
    // script that called forEach.
    if (callback->Call(context, receiver, 3, arguments).IsEmpty()) return;
  }
}

const MethodEntry kHeadersMethods[] = {
    {"append", &ChangeHeaderMethod<&FetchHeaderList::Append>, 2, kMethod},
    {"delete", &DeleteHeaderMethod, 1, kMethod},
    {"get", &GetHeaderMethod, 1, kMethod},
    {"has", &HasHeaderMethod, 1, kMethod},
    {"set", &ChangeHeaderMethod<&FetchHeaderList::Set>, 2, kMethod},
    {"entries", &IterateHeadersMethod<FieldPart::kPair>, 0, kMethod},
    {"keys", &IterateHeadersMethod<FieldPart::kName>, 0, kMethod},
    {"values", &IterateHeadersMethod<FieldPart::kValue>, 0, kMethod},
    {"forEach", &ForEachHeaderMethod, 1, kMethod},
};

// A function and not a constant, because the symbol's handle belongs to an isolate and has to be
// fetched from the one the template is made for.
v8::Local<v8::Name> IteratorKey(v8::Isolate* isolate) { return v8::Symbol::GetIterator(isolate); }

void InstallHeaders(v8::Isolate* isolate, const ScriptWorld& world,
                    v8::Local<v8::FunctionTemplate> t) {
  SetUpInterfaceTemplate(isolate, t, kHeadersInterface, {}, 2);
  t->SetCallHandler(&ConstructHeaders);
  // With this signature V8 itself refuses a call on an object that was not made from this
  // template, before the callback runs.
  v8::Local<v8::Signature> signature = v8::Signature::New(isolate, t);
  DefineMethods(isolate, world, t->InstanceTemplate(), t->PrototypeTemplate(), t, signature,
                kHeadersMethods, std::size(kHeadersMethods));
  // Gives Headers its Symbol.iterator method, so a for...of loop over the object yields the same
  // [name, value] pairs as entries().
  DefineKeyedMethod(isolate, t->InstanceTemplate(), t->PrototypeTemplate(), t, signature,
                    {&IteratorKey, &IterateHeadersMethod<FieldPart::kPair>, 0, kMethod});
}

// The type record at the end of the namespace points back to this function, so code that holds
// only the record can reach the template.
v8::Local<v8::FunctionTemplate> HeadersTemplate(v8::Isolate* isolate, const ScriptWorld& world) {
  return FindOrCreateInterfaceTemplate(isolate, world, &FetchHeaders::kWrapperTypeRecord,
                                       &InstallHeaders);
}

// Request. ----------------------------------------------------------------------------------------

void ConstructRequest(const v8::FunctionCallbackInfo<v8::Value>& info) {
  v8::Isolate* isolate = info.GetIsolate();
  BindingErrorState errors(isolate, kConstructorContext, kRequestInterface, nullptr);
  if (!BeginScriptConstructor(info, errors)) return;
  if (info.Length() < 1) {
    errors.ThrowTypeError("The request's address is needed.");
    return;
  }
  auto* request = MakeGarbageCollected<FetchRequest>();
  // Rooted while the options' conversions run script.
  GcRootHandle<FetchRequest> keep(request);
  v8::TryCatch try_catch(isolate);
  FetchFailure failure;
  StepResult result = BuildRequest(
      isolate, info[0], info.Length() > 1 ? info[1] : v8::Local<v8::Value>(), request, &failure);
  if (result != StepResult::kDone) return ThrowFailure(isolate, try_catch, result, failure);
  info.GetReturnValue().Set(
      AssociateWrapperWithNative(isolate, request, &FetchRequest::kWrapperTypeRecord, info.This()));
}

// One getter for all text members; the template argument names the member to return, so each entry
// of the table below gets a function of its own.
template <std::string FetchRequest::*kMember>
void RequestTextGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  if (FetchRequest* request = HolderOf<FetchRequest>(info)) {
    info.GetReturnValue().Set(ScriptText(info.GetIsolate(), request->*kMember));
  }
}

// Hands out the request's own list and not a copy: a field added through request.headers is sent
// by a later fetch(request).
void RequestHeadersGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  FetchRequest* request = HolderOf<FetchRequest>(info);
  if (request == nullptr) return;
  ReturnKept(info, "Request#headers", [&]() -> WrappableObject* { return request->headers; });
}

void RequestBodyUsedGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  if (FetchRequest* request = HolderOf<FetchRequest>(info)) {
    info.GetReturnValue().Set(request->body.used);
  }
}

template <BodyRead kKind>
void RequestReadMethod(const v8::FunctionCallbackInfo<v8::Value>& info) {
  if (FetchRequest* request = HolderOf<FetchRequest>(info)) ReadBody(info, &request->body, kKind);
}

// A new header list with the same guard and fields, for a clone of a request or response.
FetchHeaders* CopyOfHeaders(FetchHeaders* headers) {
  auto* copy = MakeGarbageCollected<FetchHeaders>(headers->list().guard());
  for (const auto& [name, value] : headers->list().fields()) {
    // Append would not do here: it refuses to change an immutable list, so the clone of a fetched
    // response would end up without its fields.
    copy->list().AppendTrusted(name, value);
  }
  return copy;
}

void RequestCloneMethod(const v8::FunctionCallbackInfo<v8::Value>& info) {
  FetchRequest* request = HolderOf<FetchRequest>(info);
  if (request == nullptr) return;
  v8::Isolate* isolate = info.GetIsolate();
  // Cloning has to come before reading. Once the copy is made, each of the two holds the bytes and
  // a used flag of its own, so both can be read once.
  if (request->body.used) {
    isolate->ThrowException(ErrorValue(isolate, {"The request's body was read already."}));
    return;
  }
  auto* copy = MakeGarbageCollected<FetchRequest>();
  copy->url = request->url;
  copy->method = request->method;
  copy->mode = request->mode;
  copy->credentials = request->credentials;
  copy->body = request->body;
  copy->headers = CopyOfHeaders(request->headers);
  info.GetReturnValue().Set(WrapNative(copy, info.Holder(), isolate));
}

const MemberEntry kRequestAccessors[] = {
    {"url", &RequestTextGetter<&FetchRequest::url>, nullptr, nullptr, nullptr, kReader},
    {"method", &RequestTextGetter<&FetchRequest::method>, nullptr, nullptr, nullptr, kReader},
    {"mode", &RequestTextGetter<&FetchRequest::mode>, nullptr, nullptr, nullptr, kReader},
    {"credentials", &RequestTextGetter<&FetchRequest::credentials>, nullptr, nullptr, nullptr,
     kReader},
    {"headers", &RequestHeadersGetter, nullptr, nullptr, nullptr, kReader},
    {"bodyUsed", &RequestBodyUsedGetter, nullptr, nullptr, nullptr, kReader},
};
const MethodEntry kRequestMethods[] = {
    {"text", &RequestReadMethod<BodyRead::kText>, 0, kMethod},
    {"json", &RequestReadMethod<BodyRead::kJson>, 0, kMethod},
    {"arrayBuffer", &RequestReadMethod<BodyRead::kArrayBuffer>, 0, kMethod},
    {"clone", &RequestCloneMethod, 0, kMethod},
};

void InstallRequest(v8::Isolate* isolate, const ScriptWorld& world,
                    v8::Local<v8::FunctionTemplate> t) {
  SetUpInterfaceTemplate(isolate, t, kRequestInterface, {}, 2);
  t->SetCallHandler(&ConstructRequest);
  // Gives the constructor a length of 1, for its one required argument; the constructors of
  // Headers and Response need none and leave it unset.
  t->SetLength(1);
  v8::Local<v8::Signature> signature = v8::Signature::New(isolate, t);
  DefineAccessors(isolate, world, t->InstanceTemplate(), t->PrototypeTemplate(), t, signature,
                  kRequestAccessors, std::size(kRequestAccessors));
  DefineMethods(isolate, world, t->InstanceTemplate(), t->PrototypeTemplate(), t, signature,
                kRequestMethods, std::size(kRequestMethods));
}

v8::Local<v8::FunctionTemplate> RequestTemplate(v8::Isolate* isolate, const ScriptWorld& world) {
  return FindOrCreateInterfaceTemplate(isolate, world, &FetchRequest::kWrapperTypeRecord,
                                       &InstallRequest);
}

// Response. ---------------------------------------------------------------------------------------

bool IsNullBodyStatus(int32_t status) {
  return status == 101 || status == 204 || status == 205 || status == 304;
}

// The steps of the constructor and Response.json after the body: status, status text and
// header fields from `init`.
StepResult InitializeResponse(v8::Isolate* isolate, v8::Local<v8::Value> init,
                              FetchResponse* response, const std::string& content_type,
                              FetchFailure* failure) {
  response->headers = MakeGarbageCollected<FetchHeaders>(FetchHeaderGuard::kResponse);
  // ReadMember would treat a number or a text as options without members and ignore it silently,
  // so it is refused here first.
  if (!init.IsEmpty() && !init->IsNullOrUndefined() && !init->IsObject()) {
    failure->message = "The options must be an object.";
    return StepResult::kFailed;
  }
  v8::Local<v8::Value> status;
  v8::Local<v8::Value> status_text;
  v8::Local<v8::Value> headers;
  if (!ReadMember(isolate, init, "headers", &headers) ||
      !ReadMember(isolate, init, "status", &status) ||
      !ReadMember(isolate, init, "statusText", &status_text)) {
    return StepResult::kThrew;
  }
  if (!status.IsEmpty()) {
    double number = 0;
    if (!status->NumberValue(isolate->GetCurrentContext()).To(&number)) return StepResult::kThrew;
    // Written as a negated range so that NaN, for which every comparison is false, is refused too:
    // a status of "abc" ends here.
    if (!(number >= 200 && number <= 599)) {
      failure->message = "The status must be from 200 to 599.";
      failure->range = true;
      return StepResult::kFailed;
    }
    // Drops the fraction, so 204.7 is kept as 204 and counts as a status without a body below.
    response->status = static_cast<int32_t>(number);
  }
  if (!status_text.IsEmpty()) {
    std::string text;
    if (!ToByteString(isolate, status_text, &text, failure)) {
      return failure->message.empty() ? StepResult::kThrew : StepResult::kFailed;
    }
    // A byte string may still hold line breaks, which would end a status line early.
    if (std::any_of(text.begin(), text.end(), [](char c) { return c == '\r' || c == '\n'; })) {
      failure->message = "The status text may not hold a line break.";
      return StepResult::kFailed;
    }
    response->status_text = text;
  }
  if (StepResult result = FillHeaders(isolate, headers, &response->headers->list(), failure);
      result != StepResult::kDone) {
    return result;
  }
  // Needs the body to be in place already, so both callers fill it before they call this. With
  // status 204, null passes because it leaves the bytes unset, while "" fails because it is a
  // body, though an empty one.
  if (response->body.bytes && IsNullBodyStatus(response->status)) {
    failure->message = "A response of this status cannot have a body.";
    return StepResult::kFailed;
  }
  // The page's own Content-Type wins over the one derived from the body; Response.json in the same
  // way adds application/json only when the options gave no type.
  if (!content_type.empty() && !response->headers->list().Has("content-type")) {
    response->headers->list().AppendTrusted("Content-Type", content_type);
  }
  return StepResult::kDone;
}

void ConstructResponse(const v8::FunctionCallbackInfo<v8::Value>& info) {
  v8::Isolate* isolate = info.GetIsolate();
  BindingErrorState errors(isolate, kConstructorContext, kResponseInterface, nullptr);
  if (!BeginScriptConstructor(info, errors)) return;
  auto* response = MakeGarbageCollected<FetchResponse>();
  // Rooted while the body's and options' conversions run script.
  GcRootHandle<FetchResponse> keep(response);
  v8::TryCatch try_catch(isolate);
  FetchFailure failure;
  std::string content_type;
  // The body is converted before the options are read, because InitializeResponse needs to know
  // whether there is a body and what type goes with it.
  StepResult result = ExtractBody(isolate, info.Length() > 0 ? info[0] : v8::Local<v8::Value>(),
                                  &response->body, &content_type);
  if (result == StepResult::kDone) {
    result = InitializeResponse(isolate, info.Length() > 1 ? info[1] : v8::Local<v8::Value>(),
                                response, content_type, &failure);
  }
  if (result != StepResult::kDone) return ThrowFailure(isolate, try_catch, result, failure);
  info.GetReturnValue().Set(AssociateWrapperWithNative(
      isolate, response, &FetchResponse::kWrapperTypeRecord, info.This()));
}

// Response.error(): a network error's response.
void ResponseErrorMethod(const v8::FunctionCallbackInfo<v8::Value>& info) {
  auto* response = MakeGarbageCollected<FetchResponse>();
  response->type = "error";
  response->status = 0;
  // An immutable list makes append, set and delete throw on the headers of this response.
  response->headers = MakeGarbageCollected<FetchHeaders>(FetchHeaderGuard::kImmutable);
  info.GetReturnValue().Set(
      WrapNative(response, info.GetIsolate()->GetCurrentContext()->Global(), info.GetIsolate()));
}

// Response.json(data, init): a response of the data's JSON text.
void ResponseJsonMethod(const v8::FunctionCallbackInfo<v8::Value>& info) {
  v8::Isolate* isolate = info.GetIsolate();
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  if (info.Length() == 0 || info[0]->IsUndefined()) {
    isolate->ThrowException(ErrorValue(isolate, {"The data has no JSON text."}));
    return;
  }
  v8::TryCatch try_catch(isolate);
  v8::Local<v8::String> text;
  // Stringify can run script, through toJSON methods and getters, and throws for a cyclic value;
  // the exception caught here is passed on to the caller.
  if (!v8::JSON::Stringify(context, info[0]).ToLocal(&text)) {
    if (try_catch.HasCaught()) try_catch.ReThrow();
    return;
  }
  auto* response = MakeGarbageCollected<FetchResponse>();
  GcRootHandle<FetchResponse> keep(response);
  v8::String::Utf8Value utf8(isolate, text);
  response->body.bytes = std::string(*utf8 != nullptr ? *utf8 : "", utf8.length());
  FetchFailure failure;
  StepResult result =
      InitializeResponse(isolate, info.Length() > 1 ? info[1] : v8::Local<v8::Value>(), response,
                         "application/json", &failure);
  if (result != StepResult::kDone) return ThrowFailure(isolate, try_catch, result, failure);
  info.GetReturnValue().Set(WrapNative(response, context->Global(), isolate));
}

template <std::string FetchResponse::*kMember>
void ResponseTextGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  if (FetchResponse* response = HolderOf<FetchResponse>(info)) {
    info.GetReturnValue().Set(ScriptText(info.GetIsolate(), response->*kMember));
  }
}

// The status text is stored as bytes, one for each character, so it must not go through the UTF-8
// path that type and url use.
void ResponseStatusTextGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  if (FetchResponse* response = HolderOf<FetchResponse>(info)) {
    info.GetReturnValue().Set(ByteText(info.GetIsolate(), response->status_text));
  }
}

void ResponseStatusGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  if (FetchResponse* response = HolderOf<FetchResponse>(info)) {
    info.GetReturnValue().Set(response->status);
  }
}

void ResponseOkGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  if (FetchResponse* response = HolderOf<FetchResponse>(info)) {
    // True from 200 to 299 inclusive. The error and opaque responses have status 0 and so are
    // never ok.
    info.GetReturnValue().Set(response->status >= 200 && response->status <= 299);
  }
}

void ResponseRedirectedGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  if (HolderOf<FetchResponse>(info) != nullptr) info.GetReturnValue().Set(false);
}

void ResponseHeadersGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  FetchResponse* response = HolderOf<FetchResponse>(info);
  if (response == nullptr) return;
  ReturnKept(info, "Response#headers", [&]() -> WrappableObject* { return response->headers; });
}

void ResponseBodyUsedGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  if (FetchResponse* response = HolderOf<FetchResponse>(info)) {
    info.GetReturnValue().Set(response->body.used);
  }
}

template <BodyRead kKind>
void ResponseReadMethod(const v8::FunctionCallbackInfo<v8::Value>& info) {
  if (FetchResponse* response = HolderOf<FetchResponse>(info)) {
    ReadBody(info, &response->body, kKind);
  }
}

void ResponseCloneMethod(const v8::FunctionCallbackInfo<v8::Value>& info) {
  FetchResponse* response = HolderOf<FetchResponse>(info);
  if (response == nullptr) return;
  v8::Isolate* isolate = info.GetIsolate();
  // A used body cannot be doubled. An unused one is copied with its bytes, so that reading the
  // clone leaves the original unread.
  if (response->body.used) {
    isolate->ThrowException(ErrorValue(isolate, {"The response's body was read already."}));
    return;
  }
  auto* copy = MakeGarbageCollected<FetchResponse>();
  copy->type = response->type;
  copy->url = response->url;
  copy->status = response->status;
  copy->status_text = response->status_text;
  copy->body = response->body;
  // The guard is copied with the fields, so the clone of a fetched response has headers that
  // cannot be changed either.
  copy->headers = CopyOfHeaders(response->headers);
  info.GetReturnValue().Set(WrapNative(copy, info.Holder(), isolate));
}

const MemberEntry kResponseAccessors[] = {
    {"type", &ResponseTextGetter<&FetchResponse::type>, nullptr, nullptr, nullptr, kReader},
    {"url", &ResponseTextGetter<&FetchResponse::url>, nullptr, nullptr, nullptr, kReader},
    {"redirected", &ResponseRedirectedGetter, nullptr, nullptr, nullptr, kReader},
    {"status", &ResponseStatusGetter, nullptr, nullptr, nullptr, kReader},
    {"ok", &ResponseOkGetter, nullptr, nullptr, nullptr, kReader},
    {"statusText", &ResponseStatusTextGetter, nullptr, nullptr, nullptr, kReader},
    {"headers", &ResponseHeadersGetter, nullptr, nullptr, nullptr, kReader},
    {"bodyUsed", &ResponseBodyUsedGetter, nullptr, nullptr, nullptr, kReader},
};
const MethodEntry kResponseMethods[] = {
    {"text", &ResponseReadMethod<BodyRead::kText>, 0, kMethod},
    {"json", &ResponseReadMethod<BodyRead::kJson>, 0, kMethod},
    {"arrayBuffer", &ResponseReadMethod<BodyRead::kArrayBuffer>, 0, kMethod},
    {"clone", &ResponseCloneMethod, 0, kMethod},
};

void InstallResponse(v8::Isolate* isolate, const ScriptWorld& world,
                     v8::Local<v8::FunctionTemplate> t) {
  SetUpInterfaceTemplate(isolate, t, kResponseInterface, {}, 2);
  t->SetCallHandler(&ConstructResponse);
  v8::Local<v8::Signature> signature = v8::Signature::New(isolate, t);
  DefineAccessors(isolate, world, t->InstanceTemplate(), t->PrototypeTemplate(), t, signature,
                  kResponseAccessors, std::size(kResponseAccessors));
  DefineMethods(isolate, world, t->InstanceTemplate(), t->PrototypeTemplate(), t, signature,
                kResponseMethods, std::size(kResponseMethods));
  // Set on the function template and not on the prototype, so error and json are called on
  // Response itself and not on its instances.
  t->Set(MemberName(isolate, "error"), v8::FunctionTemplate::New(isolate, &ResponseErrorMethod));
  v8::Local<v8::FunctionTemplate> json =
      v8::FunctionTemplate::New(isolate, &ResponseJsonMethod, {}, {}, 1);
  t->Set(MemberName(isolate, "json"), json);
}

v8::Local<v8::FunctionTemplate> ResponseTemplate(v8::Isolate* isolate, const ScriptWorld& world) {
  return FindOrCreateInterfaceTemplate(isolate, world, &FetchResponse::kWrapperTypeRecord,
                                       &InstallResponse);
}

// fetch(). ----------------------------------------------------------------------------------------

void RejectNow(PendingPromise* pending, v8::Isolate* isolate, ScriptContextState* state,
               const FetchFailure& failure) {
  pending->SettleWithScriptValue(
      ContextualScriptValue::CreateFromHandle(state, ErrorValue(isolate, failure)),
      PendingPromise::kToBeRejected);
}

// The response of a fetch the loader answered, or null when the page learns only that it failed.
FetchResponse* ResponseOfFetch(const FetchRequest& request, bool ok, const std::string& bytes,
                               runtime_base::FetchResponseType type,
                               const FetchedResponseFacts& facts) {
  const bool no_cors = request.mode == "no-cors";
  auto* response = MakeGarbageCollected<FetchResponse>();
  response->headers = MakeGarbageCollected<FetchHeaders>(FetchHeaderGuard::kImmutable);
  // For an answer script may not read there are three ways on: a cors or same-origin request fails
  // unless its address is a data: URL, a no-cors one gets a response of type "opaque" with status
  // 0 and nothing else, and a data: URL continues as a basic one.
  if (ok && type == runtime_base::FetchResponseType::kOpaque) {
    // Another origin's answer the page may not read: a CORS-mode request may read a data: URL's
    // (every origin's), and fails for everything else; a no-cors one gets an empty answer.
    if (!no_cors && !runtime_base::ParsedUrl(request.url).SchemeIs("data")) return nullptr;
    if (no_cors) {
      response->type = "opaque";
      response->status = 0;
      return response;
    }
    // Kept as opaque, the answer would lose all its fields in FetchHeadersPageMayRead.
    type = runtime_base::FetchResponseType::kBasic;
  }
  // Neither success nor a status line means that no answer came at all; null makes the caller
  // reject the promise.
  if (!ok && facts.status_code == 0) return nullptr;
  response->type = type == runtime_base::FetchResponseType::kCors ? "cors" : "basic";
  response->url = request.url;
  // A response of no status line (a data: or file: URL) is a plain success.
  response->status = facts.status_code != 0 ? facts.status_code : 200;
  response->status_text = facts.status_code != 0 ? facts.status_text : std::string(ok ? "OK" : "");
  // Fields the page may not see are left out here, before the response exists for script, so its
  // getters and iterators need no filter of their own.
  for (const auto& [name, value] :
       FetchHeadersPageMayRead(type, request.credentials == "include", facts.headers)) {
    response->headers->list().AppendTrusted(name, value);
  }
  if (ok) response->body.bytes = bytes;
  return response;
}

// Starts a request and returns its promise. The promise is set as the return value before anything
// can go wrong, so a missing argument, a bad option or a refused address rejects it and is not
// thrown at the caller.
void FetchMethod(const v8::FunctionCallbackInfo<v8::Value>& info) {
  v8::Isolate* isolate = info.GetIsolate();
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  ScriptContextState* state = ScriptContextState::FromContext(context);
  if (state == nullptr) return;
  auto* pending = MakeGarbageCollected<PendingPromise>(state);
  info.GetReturnValue().Set(pending->Promise().V8Promise(isolate));
  if (info.Length() < 1) {
    return RejectNow(pending, isolate, state, {"fetch needs the address of a resource."});
  }
  auto* request = MakeGarbageCollected<FetchRequest>();
  // Rooted while the options' conversions run script.
  GcRootHandle<FetchRequest> keep(request);
  FetchFailure failure;
  {
    // Keeps exceptions of the page's getters and conversions from leaving fetch as throws; they
    // become the reason of the rejection, as the very value that was thrown.
    v8::TryCatch try_catch(isolate);
    StepResult result = BuildRequest(
        isolate, info[0], info.Length() > 1 ? info[1] : v8::Local<v8::Value>(), request, &failure);
    if (result == StepResult::kThrew) {
      v8::Local<v8::Value> thrown =
          try_catch.HasCaught() ? try_catch.Exception() : v8::Undefined(isolate).As<v8::Value>();
      // Cleared before the promise is settled, because settling calls into V8 again.
      try_catch.Reset();
      pending->SettleWithScriptValue(ContextualScriptValue::CreateFromHandle(state, thrown),
                                     PendingPromise::kToBeRejected);
      return;
    }
    if (result == StepResult::kFailed) return RejectNow(pending, isolate, state, failure);
  }
  // BuildRequest has succeeded by now, so the body of a request passed to fetch already counts as
  // used, even if one of the checks below refuses to send it.
  Document* document = CurrentDocument(isolate);
  HtmlFrameHooks* hooks = GetHtmlFrameHooks();
  if (document == nullptr || hooks == nullptr) {
    return RejectNow(pending, isolate, state, {"This page cannot send requests."});
  }
  const runtime_base::ParsedUrl url(request->url);
  // This and the two later refusals, by origin and by size, come before the hook is called, so a
  // refused request never reaches the loader.
  if (!document->policy().CheckConnectToSource(request->url)) {
    return RejectNow(pending, isolate, state,
                     {"The page's security policy refuses requests to this address."});
  }
  // A data: URL carries its own content and contacts no other origin, so it is let through
  // although it has no origin in common with the page.
  if (request->mode == "same-origin" && !url.SchemeIs("data") &&
      !runtime_base::IsSameOriginResource(document->origin(), url)) {
    return RejectNow(pending, isolate, state,
                     {"A same-origin request may not go to another origin."});
  }
  // Plain values copied out of the request, so what is sent does not change if script later
  // touches the Request or its headers.
  ScriptFetchRequest sent;
  sent.url = request->url;
  sent.mode = FetchCorsModeOfRequest(request->mode, request->credentials);
  sent.method = request->method;
  sent.body = request->body.bytes;
  // A no-cors request carries only the fields any origin takes without being asked.
  for (const auto& [name, value] : request->headers->list().fields()) {
    // Other fields are left out silently; the page gets no error for them and the request still
    // goes out.
    if (request->mode == "no-cors" && !runtime_base::IsSafelistedFetchRequestField(name, value)) {
      continue;
    }
    sent.headers.emplace_back(name, value);
  }
  // A body of exactly 16777216 bytes is still sent; one byte more is refused. The test is on
  // bytes, so a text counts by its UTF-8 length.
  if (sent.body && sent.body->size() > kMaxScriptRequestBodyBytes) {
    return RejectNow(pending, isolate, state, {"The request's body is too large to send."});
  }
  // The answer comes back through the callback, which holds all it needs itself: roots on the
  // promise and the request, since this function's own root ends with it, and a reference to the
  // context state. The request is kept because its mode, credentials and address decide what the
  // page may see.
  hooks->FetchScriptRequest(
      *document, sent,
      [pending = GcRootHandle<PendingPromise>(pending),
       request = GcRootHandle<FetchRequest>(request),
       state = PlainRefPointer<ScriptContextState>(state)](bool ok, const std::string& bytes,
                                                           runtime_base::FetchResponseType type,
                                                           const FetchedResponseFacts& facts) {
        FetchResponse* response = ResponseOfFetch(*request.Get(), ok, bytes, type, facts);
        if (response != nullptr) {
          pending.Get()->Settle(response, PendingPromise::kToBeResolved);
          return;
        }
        // The error is made in the context; a gone context detached the promise.
        if (pending.Get()->state() != PendingPromise::kPending || !state->IsUsable()) return;
        v8::Isolate* isolate = state->isolate();
        // The callback is not called from script, so it has to open its own handle scope and enter
        // the context before it can create an error object.
        v8::HandleScope scope(isolate);
        v8::Local<v8::Context> context = state->GetContext();
        if (context.IsEmpty()) return;
        v8::Context::Scope entered(context);
        RejectNow(pending.Get(), isolate, state.get(),
                  {"The request failed: its address could not be reached, or it refused the "
                   "page."});
      });
}

}  // namespace

// An empty name is ruled out separately, because all_of holds for it.
bool IsFetchHeaderName(std::string_view name) {
  return !name.empty() && std::all_of(name.begin(), name.end(), IsTokenChar);
}

// An empty value is valid. Append and Set trim the value first, so for them only a zero byte or a
// line break inside it can fail here; a line break would let one value pass for several fields.
bool IsFetchHeaderValue(std::string_view value) {
  if (!value.empty() && (IsFieldSpace(value.front()) || IsFieldSpace(value.back()))) return false;
  return std::none_of(value.begin(), value.end(),
                      [](char c) { return c == '\0' || c == '\r' || c == '\n'; });
}

// Trims both ends and keeps the inside: " \ta b\r\n" becomes "a b". For a value of spaces only,
// begin runs up to end, the second loop does not start, and the result is empty.
std::string NormalizeFetchHeaderValue(std::string_view value) {
  size_t begin = 0;
  size_t end = value.size();
  while (begin < end && IsFieldSpace(value[begin])) ++begin;
  while (end > begin && IsFieldSpace(value[end - 1])) --end;
  return std::string(value.substr(begin, end - begin));
}

bool IsForbiddenRequestHeaderName(std::string_view name) {
  return runtime_base::IsForbiddenFetchRequestField(name);
}

// Called after the name and value were checked, so a bad name on an immutable list is reported as
// a bad name. Append, Set and Delete all need it before they touch the fields.
bool FetchHeaderList::CheckMutable(std::string* error) const {
  if (guard_ != FetchHeaderGuard::kImmutable) return true;
  *error = "These header fields cannot be changed.";
  return false;
}

// Tells whether the guard makes the list ignore a change to this field. Callers then return true
// without changing anything, so a page sees no error. An immutable list never gets this far, as
// CheckMutable comes first.
bool FetchHeaderList::Dropped(std::string_view name) const {
  if (guard_ == FetchHeaderGuard::kRequest) return IsForbiddenRequestHeaderName(name);
  if (guard_ == FetchHeaderGuard::kResponse) {
    return EqualIgnoringCase(name, "set-cookie") || EqualIgnoringCase(name, "set-cookie2");
  }
  return false;
}

// Adds a field even when the name is there already: appending "a: 1" and "A: 2" keeps two fields,
// which Get later joins as "1, 2".
bool FetchHeaderList::Append(std::string_view name, std::string_view value, std::string* error) {
  const std::string normalized = NormalizeFetchHeaderValue(value);
  if (!IsFetchHeaderName(name)) {
    *error = "The header name is not a valid field name.";
    return false;
  }
  if (!IsFetchHeaderValue(normalized)) {
    *error = "The header value holds a character a field value may not.";
    return false;
  }
  if (!CheckMutable(error)) return false;
  if (Dropped(name)) return true;
  fields_.emplace_back(std::string(name), normalized);
  return true;
}

bool FetchHeaderList::Set(std::string_view name, std::string_view value, std::string* error) {
  const std::string normalized = NormalizeFetchHeaderValue(value);
  if (!IsFetchHeaderName(name)) {
    *error = "The header name is not a valid field name.";
    return false;
  }
  if (!IsFetchHeaderValue(normalized)) {
    *error = "The header value holds a character a field value may not.";
    return false;
  }
  if (!CheckMutable(error)) return false;
  if (Dropped(name)) return true;
  // The first field of the name takes the value, in its place; the others go.
  bool placed = false;
  // Rebuilds the list in one pass. Setting "A" to 9 in [a: 1, b: 2, A: 3] gives [a: 9, b: 2]: the
  // first match keeps its place and its spelling, and the later one is left out. Fields are moved
  // out of fields_, so there must be no early return before the new list is stored.
  FetchHeaderFields kept;
  for (auto& field : fields_) {
    if (!EqualIgnoringCase(field.first, name)) {
      kept.push_back(std::move(field));
    } else if (!placed) {
      kept.emplace_back(std::move(field.first), normalized);
      placed = true;
    }
  }
  if (!placed) kept.emplace_back(std::string(name), normalized);
  fields_ = std::move(kept);
  return true;
}

bool FetchHeaderList::Delete(std::string_view name, std::string* error) {
  if (!IsFetchHeaderName(name)) {
    *error = "The header name is not a valid field name.";
    return false;
  }
  if (!CheckMutable(error)) return false;
  if (Dropped(name)) return true;
  // Removes every field of the name, in any spelling. Deleting a name that is not there is a
  // success as well.
  std::erase_if(fields_, [&](const auto& field) { return EqualIgnoringCase(field.first, name); });
  return true;
}

// Joins all values of the name in the order they were added, separated by a comma and a space. An
// empty optional means there is no such field, unlike a field whose value is the empty text.
std::optional<std::string> FetchHeaderList::Get(std::string_view name) const {
  std::optional<std::string> joined;
  for (const auto& [field, value] : fields_) {
    if (!EqualIgnoringCase(field, name)) continue;
    joined = joined ? *joined + ", " + value : value;
  }
  return joined;
}

bool FetchHeaderList::Has(std::string_view name) const {
  return std::any_of(fields_.begin(), fields_.end(),
                     [&](const auto& field) { return EqualIgnoringCase(field.first, name); });
}

// The set sorts the lowered names and drops repeats: [B: 1, a: 2, b: 3] gives [a: 2, b: "1, 3"].
// Each name comes from the fields themselves, so Get finds a value for it and the dereference
// holds.
FetchHeaderFields FetchHeaderList::SortedAndCombined() const {
  std::set<std::string> names;
  for (const auto& field : fields_) names.insert(LowerCase(field.first));
  FetchHeaderFields combined;
  for (const std::string& name : names) combined.emplace_back(name, *Get(name));
  return combined;
}

// Skips the name, value and guard checks, so it can fill an immutable list. It is meant for fields
// that were checked before or come from the engine, never for text straight from script.
void FetchHeaderList::AppendTrusted(std::string name, std::string value) {
  fields_.emplace_back(std::move(name), std::move(value));
}

// Chooses the fields of an answer that script may read: none for an opaque one, all but the cookie
// fields for a basic one, and for any other type a fixed set plus what the server exposes.
FetchHeaderFields FetchHeadersPageMayRead(runtime_base::FetchResponseType type,
                                          bool with_credentials, const FetchHeaderFields& fields) {
  FetchHeaderFields readable;
  if (type == runtime_base::FetchResponseType::kOpaque) return readable;
  auto is_cookie = [](const std::string& name) {
    return EqualIgnoringCase(name, "set-cookie") || EqualIgnoringCase(name, "set-cookie2");
  };
  if (type == runtime_base::FetchResponseType::kBasic) {
    for (const auto& field : fields) {
      if (!is_cookie(field.first)) readable.push_back(field);
    }
    return readable;
  }
  // These names can be read across origins without the server's consent. They are in lower case,
  // as the lookup below lowers each field's name first.
  std::set<std::string> exposed = {"cache-control", "content-language", "content-length",
                                   "content-type",  "expires",          "last-modified",
                                   "pragma"};
  bool every = false;
  for (const auto& [name, value] : fields) {
    if (!EqualIgnoringCase(name, "access-control-expose-headers")) continue;
    size_t start = 0;
    // Splits the value at commas: "X-A, ,x-b" gives x-a, an empty item that is skipped, and x-b.
    // With no comma left, the item runs to the end and start becomes size + 1, which ends the
    // loop; a value that is empty takes one turn.
    while (start <= value.size()) {
      size_t comma = value.find(',', start);
      if (comma == std::string::npos) comma = value.size();
      const std::string item =
          LowerCase(NormalizeFetchHeaderValue(value.substr(start, comma - start)));
      // With credentials the star is no wildcard. It is then only added below as a literal name,
      // which exposes nothing but a field called "*".
      if (item == "*" && !with_credentials) every = true;
      if (!item.empty()) exposed.insert(item);
      start = comma + 1;
    }
  }
  for (const auto& field : fields) {
    // Tested before the exposed names, so neither a star nor an explicit mention by the server
    // makes the cookie fields readable.
    if (is_cookie(field.first)) continue;
    if (every || exposed.count(LowerCase(field.first)) != 0) readable.push_back(field);
  }
  return readable;
}

runtime_base::FetchCorsMode FetchCorsModeOfRequest(const std::string& mode,
                                                   const std::string& credentials) {
  // Decided first, so the credentials option has no effect on the mode of a no-cors request.
  if (mode == "no-cors") return runtime_base::FetchCorsMode::kNoCors;
  return credentials == "include" ? runtime_base::FetchCorsMode::kUseCredentials
                                  : runtime_base::FetchCorsMode::kAnonymous;
}

// The header list is the request's one pointer into the collected heap shown here; untraced, it
// would be freed while the request still uses it. A member added later that points to a collected
// object has to be traced here as well.
void FetchRequest::Trace(GcTracer* tracer) const { tracer->TraceMember(headers); }

void FetchResponse::Trace(GcTracer* tracer) const { tracer->TraceMember(headers); }

void InstallWindowFetchMembers(v8::Isolate* isolate, const ScriptWorld& world,
                               v8::Local<v8::FunctionTemplate> t) {
  // Defined on the window itself and, below, without a signature: FetchMethod finds its document
  // through the running script's window and not through the receiver, so a bare fetch(...) call
  // works.
  const MethodEntry fetch = {"fetch", &FetchMethod, 1,
                             kMemberOnInstance | kMethodMainWorld | kMethodOtherWorlds};
  DefineMethods(isolate, world, t->InstanceTemplate(), t->PrototypeTemplate(), t, {}, &fetch, 1);
}

// The address of each record identifies its type: NativeOf compares against it before casting, so
// two types must never share one.
const WrapperTypeRecord FetchHeaders::kWrapperTypeRecord = {
    kEngineOwnedWrapperTag, &HeadersTemplate,         nullptr, nullptr, nullptr,
    kHeadersInterface,      kWrapperClassIdOther << 1};
const WrapperTypeRecord FetchRequest::kWrapperTypeRecord = {
    kEngineOwnedWrapperTag, &RequestTemplate,         nullptr, nullptr, nullptr,
    kRequestInterface,      kWrapperClassIdOther << 1};
const WrapperTypeRecord FetchResponse::kWrapperTypeRecord = {
    kEngineOwnedWrapperTag, &ResponseTemplate,        nullptr, nullptr, nullptr,
    kResponseInterface,     kWrapperClassIdOther << 1};

}  // namespace engine
