/*
 * Answers script's questions about the user agent and preferred languages by asking the frame
 * hooks on every read, so nothing is cached here. The native methods cope with a missing window,
 * frame, hooks or page by returning a null string or the default language. The getters below them
 * turn those results into script values, and the template functions at the end attach the getters
 * to the interface's prototype.
 */
#include "engine/html/navigator.h"

#include <iterator>
#include <string>

#include "engine/bindings/conversions/script_value_conversion.h"
#include "engine/bindings/core/interface_template.h"
#include "engine/bindings/core/script_string_cache.h"
#include "engine/dom/hooks/dom_frame_hooks.h"
#include "engine/dom/hooks/dom_services.h"
#include "engine/dom/nodes/document.h"
#include "engine/html/window_object.h"
#include "runtime_base/loader/user_agent.h"

namespace engine {
namespace {

RefString TextOf(std::string_view text) {
  RefString result;
  MakeRefStringFromUtf8(&result, text.data(), text.size());
  return result;
}

bool IsHtmlSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '\r'; }

}  // namespace

// Keeps the order of the text and does not remove duplicates. For example, "en_US, ,fr" gives
// "en-US" and "fr".
std::vector<RefString> SplitAcceptLanguages(std::string_view text) {
  std::vector<RefString> languages;
  size_t start = 0;
  // The last piece sets start to size + 1, which ends the loop. Start may equal the size after a
  // trailing comma; substr allows that and gives an empty piece, which is dropped.
  while (start <= text.size()) {
    size_t comma = text.find(',', start);
    if (comma == std::string_view::npos) comma = text.size();
    std::string_view piece = text.substr(start, comma - start);
    start = comma + 1;
    while (!piece.empty() && IsHtmlSpace(piece.front())) piece.remove_prefix(1);
    while (!piece.empty() && IsHtmlSpace(piece.back())) piece.remove_suffix(1);
    if (piece.empty()) continue;
    // The view cannot be written through, so the piece is copied before its third character is
    // changed.
    std::string language(piece);
    // "en_US" is written the way language tags are: "en-US".
    if (language.size() > 2 && language[2] == '_') language[2] = '-';
    languages.push_back(TextOf(language));
  }
  return languages;
}

// The window is held by a plain pointer, so the collector learns of it only from here.
void Navigator::Trace(GcTracer* tracer) const { tracer->TraceMember(window_); }

RefString Navigator::UserAgent() const {
  InProcessFrame* frame = window_ != nullptr ? window_->frame() : nullptr;
  DomFrameHooks* frames = DomServices::Current().frame;
  // The frame and the hooks are tested before HasPage, which is called through one with the other.
  if (frame == nullptr || frames == nullptr || !frames->HasPage(frame)) return RefString();
  RefString agent = frames->UserAgent(frame);
  // A frame whose loader was told no agent reports the one the network stack starts from.
  if (agent.IsNull() || agent.IsEmpty()) return TextOf(runtime_base::kUserAgentPlatformPart);
  return agent;
}

std::vector<RefString> Navigator::Languages() const {
  InProcessFrame* frame = window_ != nullptr ? window_->frame() : nullptr;
  DomFrameHooks* frames = DomServices::Current().frame;
  Document* document = window_ != nullptr ? window_->document() : nullptr;
  std::string accepted;
  // The order matters: every pointer is known to be non-null before the page test and the header
  // lookup use it. A failed lookup and an empty text both fall through to the default language.
  if (frame != nullptr && frames != nullptr && document != nullptr && frames->HasPage(frame) &&
      frames->LoaderHeaderField(frame, *document, false, "Accept-Language", &accepted) &&
      !accepted.empty()) {
    return SplitAcceptLanguages(accepted);
  }
  return {TextOf(kDefaultNavigatorLanguage)};
}

// The script interface. --------------------------------------------------------------------------

namespace {

constexpr uint32_t kReader = kMemberOnPrototype | kMemberMainWorld | kMemberOtherWorlds;

// The cast is unchecked, so this may be used only by getters whose receiver is known to be a
// Navigator wrapper.
Navigator* NavigatorHolder(const v8::FunctionCallbackInfo<v8::Value>& info) {
  return static_cast<Navigator*>(NativeOfWrapper(info.Holder()));
}

void UserAgentGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  RefString agent = NavigatorHolder(info)->UserAgent();
  // Script reads an empty string where the native method reports null.
  SetReturnString(info.GetReturnValue(), agent.IsNull() ? TextOf("") : agent);
}

void LanguageGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  std::vector<RefString> languages = NavigatorHolder(info)->Languages();
  // The list can be empty even though Languages() has a default: a text such as " , " is not empty
  // but has no pieces. Calling front() on an empty vector would be undefined.
  SetReturnString(info.GetReturnValue(),
                  languages.empty() ? TextOf(kDefaultNavigatorLanguage) : languages.front());
}

// A frozen array of the languages, made afresh at each read.
void LanguagesGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  v8::Isolate* isolate = info.GetIsolate();
  v8::Local<v8::Array> array;
  // If the array cannot be made, the getter returns without setting a value.
  if (!RefStringsToEngineArray(isolate, NavigatorHolder(info)->Languages()).ToLocal(&array)) return;
  (void)array->SetIntegrityLevel(isolate->GetCurrentContext(), v8::IntegrityLevel::kFrozen);
  info.GetReturnValue().Set(array);
}

const MemberEntry kAccessors[] = {
    {"userAgent", &UserAgentGetter, nullptr, nullptr, nullptr, kReader},
    {"language", &LanguageGetter, nullptr, nullptr, nullptr, kReader},
    {"languages", &LanguagesGetter, nullptr, nullptr, nullptr, kReader},
};

void InstallNavigator(v8::Isolate* isolate, const ScriptWorld& world,
                      v8::Local<v8::FunctionTemplate> t) {
  SetUpInterfaceTemplate(isolate, t, "Navigator", {}, 2);
  // The signature ties the accessors to objects made from this template, which NavigatorHolder's
  // unchecked cast depends on.
  v8::Local<v8::Signature> signature = v8::Signature::New(isolate, t);
  DefineAccessors(isolate, world, t->InstanceTemplate(), t->PrototypeTemplate(), t, signature,
                  kAccessors, std::size(kAccessors));
}

v8::Local<v8::FunctionTemplate> NavigatorTemplate(v8::Isolate* isolate, const ScriptWorld& world) {
  return FindOrCreateInterfaceTemplate(isolate, world, &Navigator::kWrapperTypeRecord,
                                       &InstallNavigator);
}

}  // namespace

const WrapperTypeRecord Navigator::kWrapperTypeRecord = {
    kEngineOwnedWrapperTag,   &NavigatorTemplate, nullptr, nullptr, nullptr, "Navigator",
    kWrapperClassIdOther << 1};

}  // namespace engine
