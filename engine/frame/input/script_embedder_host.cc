/*
 * Carries calls from page script to an embedder's client, and the client's menu answers back to
 * the page as script. A call enters through the V8 callbacks near the end, which check the
 * receiver and convert the arguments before they touch the host. The host escapes and forwards a
 * message, or wraps the parsed items in a provider that it keeps as its one current menu and hands
 * to the client. For an answer, the provider builds a short script text and has the host evaluate
 * it. Host and provider point at each other, so replacing a menu, closing it or disconnecting cuts
 * the provider's link, after which it runs no script.
 */
#include "engine/frame/input/script_embedder_host.h"

#include <string>

#include "engine/bindings/compilation/script_compiler.h"
#include "engine/bindings/conversions/binding_error_state.h"
#include "engine/bindings/conversions/script_value_conversion.h"
#include "engine/bindings/core/interface_template.h"
#include "engine/bindings/core/script_context_state.h"
#include "engine/bindings/core/script_string_cache.h"
#include "engine/bindings/core/script_world.h"
#include "engine/dom/events/user_gesture_token.h"
#include "engine/frame/frame_script_controller.h"
#include "engine/frame/in_process_frame.h"
#include "engine/frame/window_proxy.h"
#include "engine/heap/gc_allocation.h"
#include "engine/heap/heap_write_barrier.h"
#include "engine/heap/string_accumulator.h"

namespace engine {
namespace {

// Shared by every host in the process. It stops only script evaluation: messages and menu requests
// still reach the client.
bool g_embedder_scripts_suppressed = false;

constexpr char kHexDigits[] = "0123456789ABCDEF";

}  // namespace

void SetEmbedderScriptsSuppressed(bool suppressed) { g_embedder_scripts_suppressed = suppressed; }
bool EmbedderScriptsSuppressed() { return g_embedder_scripts_suppressed; }

RefString EscapeHighCodeUnits(const RefString& text) {
  uint32_t length = text.Length();
  // Optimization: 8-bit text has no unit near the surrogates, and most text has none at all.
  uint32_t first = 0;
  if (!text.Is8Bit()) {
    while (first < length && text[first] < 0xD800) ++first;
  } else {
    first = length;
  }
  // Also taken by empty text, where both are 0.
  if (first == length) return text;
  StringAccumulator escaped;
  for (uint32_t i = 0; i < length; ++i) {
    char16_t unit = text[i];
    if (unit < 0xD800) {
      escaped.AppendUnit16(unit);
      continue;
    }
    escaped.AppendByte('\\');
    escaped.AppendByte('u');
    // Four hex digits, highest first: for 0xD83D the shifts 12, 8, 4 and 0 pick D, 8, 3 and D.
    for (int shift = 12; shift >= 0; shift -= 4) {
      escaped.AppendByte(static_cast<uint8_t>(kHexDigits[(unit >> shift) & 0xF]));
    }
  }
  RefString result;
  escaped.ToString(&result);
  return result;
}

// ScriptEmbedderHost. ---------------------------------------------------------------------------

ScriptEmbedderHost* ScriptEmbedderHost::Create(InProcessFrame* frame,
                                               ScriptEmbedderClient* client) {
  return MakeGarbageCollected<ScriptEmbedderHost>(frame, client);
}

ScriptEmbedderHost::ScriptEmbedderHost(InProcessFrame* frame, ScriptEmbedderClient* client)
    : client_(client), frame_(frame) {}

// The client is not traced because the host does not own it and it is no collected object of the
// host's.
void ScriptEmbedderHost::Trace(GcTracer* tracer) const {
  tracer->TraceMember(frame_);
  tracer->TraceMember(current_menu_);
}

void ScriptEmbedderHost::ShowContextMenuAtPoint(float x, float y,
                                                const BufferVector<ContextMenuItem>& items) {
  if (client_ == nullptr || frame_ == nullptr) return;
  // A menu still shown is replaced: it no longer answers for the host.
  if (current_menu_ != nullptr) current_menu_->ForgetHost();
  // The menu becomes current before the client sees it, so a client that clears it during the call
  // below still finds it registered here.
  current_menu_ = ScriptContextMenuProvider::Create(this, items);
  // The collector must learn of a reference stored into an object that it may already have marked.
  HeapWriteBarrier(this, current_menu_);
  // Script gives unzoomed coordinates: at a zoom of 1.5, x = 10 reaches the client as 15.
  float zoom = frame_->page_zoom_factor();
  client_->ShowContextMenu(frame_, x * zoom, y * zoom, current_menu_);
}

void ScriptEmbedderHost::SendMessageToEmbedder(const RefString& message) {
  if (client_ == nullptr) return;
  client_->SendMessageToEmbedder(EscapeHighCodeUnits(message));
}

void ScriptEmbedderHost::EvaluateScript(const RefString& script) {
  if (EmbedderScriptsSuppressed() || frame_ == nullptr) return;
  v8::Isolate* isolate = frame_->isolate();
  v8::HandleScope handles(isolate);
  // The main world's context as it stands: the embedder's answers never make one.
  WindowProxy* proxy = frame_->script().window_proxies().ForWorld(MainScriptWorld());
  ScriptContextState* state = proxy != nullptr ? proxy->script_context() : nullptr;
  if (state == nullptr || !state->IsUsable()) return;
  v8::Local<v8::Context> context = state->GetContext();
  v8::Context::Scope context_scope(context);
  // What the embedder's answer runs may do what needs the user's activation: it comes from the
  // user's choice in the menu.
  GestureTokenScope gesture(UserGestureToken::Create());
  // Declared last, so destroyed first: when this is the outermost such scope, promise reactions
  // queued by the script run while the context is still entered and the gesture still holds.
  v8::MicrotasksScope microtasks(isolate, v8::MicrotasksScope::kRunMicrotasks);
  (void)frame_->script().ExecuteScriptAndReturnValue(
      context, ScriptSourceText(script, std::string()), kNotSharableCrossOrigin);
}

// The client may keep the provider after this, so the menu is told to forget the host; a late
// selection then does nothing.
void ScriptEmbedderHost::Disconnect() {
  client_ = nullptr;
  frame_ = nullptr;
  if (current_menu_ != nullptr) current_menu_->ForgetHost();
  current_menu_ = nullptr;
}

// ScriptContextMenuProvider. --------------------------------------------------------------------

ScriptContextMenuProvider* ScriptContextMenuProvider::Create(
    ScriptEmbedderHost* host, const BufferVector<ContextMenuItem>& items) {
  return MakeGarbageCollected<ScriptContextMenuProvider>(host, items);
}

ScriptContextMenuProvider::ScriptContextMenuProvider(ScriptEmbedderHost* host,
                                                     const BufferVector<ContextMenuItem>& items)
    : host_(host), items_(items) {}

void ScriptContextMenuProvider::Trace(GcTracer* tracer) const { tracer->TraceMember(host_); }

// The items stay in the provider, so this can be repeated until the menu is cleared; after that it
// appends nothing.
void ScriptContextMenuProvider::PopulateContextMenu(BufferVector<ContextMenuItem>* items) const {
  for (const ContextMenuItem& item : items_) items->Append(item);
}

void ScriptContextMenuProvider::ContextMenuItemSelected(const ContextMenuItem& item) {
  if (host_ == nullptr) return;
  // Note: 64-bit, so that an action number near the bottom of the 32-bit range gives its true
  // (negative) script id.
  int64_t script_id = static_cast<int64_t>(item.action_id) - kContextMenuIdOffset;
  // Only the number is taken from the item, so none of its other contents can end up in the script
  // text. Action 5003 gives "embedderHostEvents.contextMenuItemSelected(3)".
  std::string script =
      kContextMenuSelectedPrefix + std::to_string(script_id) + kContextMenuSelectedSuffix;
  RefString text;
  MakeRefString(&text, script.c_str());
  host_->EvaluateScript(text);
}

void ScriptContextMenuProvider::ContextMenuCleared() {
  // The local copy is needed because the script run below may open another menu or lead to a
  // disconnect, and both set host_ to null.
  if (ScriptEmbedderHost* host = host_) {
    RefString text;
    MakeRefString(&text, kContextMenuClearedScript);
    host->EvaluateScript(text);
    // If the cleared script opened a new menu, that one is current now and must stay.
    if (host->current_menu() == this) host->ClearCurrentMenu();
    host_ = nullptr;
  }
  items_.ClearAndFree();
}

// The script interface. -------------------------------------------------------------------------

namespace {

constexpr uint32_t kMethod = kMemberOnPrototype | kMethodMainWorld | kMethodOtherWorlds;

// Returns null when the receiver is not a wrapper of this type; the callbacks then return without
// throwing, and script sees undefined.
ScriptEmbedderHost* HolderOf(const v8::FunctionCallbackInfo<v8::Value>& info) {
  v8::Local<v8::Object> holder = info.Holder();
  // Checked before the native pointer is read from the internal fields; the interface template
  // sets up two of them.
  if (holder->InternalFieldCount() < 2) return nullptr;
  WrappableObject* native = NativeOfWrapper(holder);
  // The record's address identifies the type, which is what makes the static_cast below valid.
  if (native == nullptr ||
      native->GetWrapperTypeRecord() != &ScriptEmbedderHost::kWrapperTypeRecord) {
    return nullptr;
  }
  return static_cast<ScriptEmbedderHost*>(native);
}

void SendMessageMethod(const v8::FunctionCallbackInfo<v8::Value>& info) {
  ScriptEmbedderHost* host = HolderOf(info);
  if (host == nullptr) return;
  BindingErrorState errors(info.GetIsolate(), kOperationContext, "ScriptEmbedderHost",
                           "sendMessageToEmbedder");
  if (info.Length() < 1) {
    // The count given can be a literal 0, since fewer than one argument means none.
    errors.ThrowTypeError(BuildArgumentCountMessage(1, 0));
    return;
  }
  RefString message = ConvertToRefString(info.GetIsolate(), info[0], errors);
  // After a failed conversion the exception is pending, so nothing may be sent.
  if (errors.HadError()) return;
  host->SendMessageToEmbedder(message);
}

void ShowContextMenuMethod(const v8::FunctionCallbackInfo<v8::Value>& info) {
  ScriptEmbedderHost* host = HolderOf(info);
  if (host == nullptr) return;
  v8::Isolate* isolate = info.GetIsolate();
  BindingErrorState errors(isolate, kOperationContext, "ScriptEmbedderHost",
                           "showContextMenuAtPoint");
  if (info.Length() < 3) {
    errors.ThrowTypeError(BuildArgumentCountMessage(3, static_cast<uint32_t>(info.Length())));
    return;
  }
  // Restricted: a point that is not a finite number is a type error.
  float x = ConvertToRestrictedFloat(isolate, info[0], errors);
  if (errors.HadError()) return;
  float y = ConvertToRestrictedFloat(isolate, info[1], errors);
  if (errors.HadError()) return;
  // As<v8::Array>() casts without converting, so the type has to be established first.
  if (!info[2]->IsArray()) {
    errors.ThrowTypeError("The menu items must be an array.");
    return;
  }
  BufferVector<ContextMenuItem> items;
  // A failed parse shows no menu, not even with the items read before the failure.
  if (!ParseContextMenuItems(isolate, info[2].As<v8::Array>(), &items, errors)) return;
  host->ShowContextMenuAtPoint(x, y, items);
}

const MethodEntry kHostMethods[] = {
    {"sendMessageToEmbedder", &SendMessageMethod, 1, kMethod},
    {"showContextMenuAtPoint", &ShowContextMenuMethod, 3, kMethod},
};

void InstallScriptEmbedderHost(v8::Isolate* isolate, const ScriptWorld& world,
                               v8::Local<v8::FunctionTemplate> t) {
  SetUpInterfaceTemplate(isolate, t, "ScriptEmbedderHost", {}, 2);
  // With a signature, V8 itself rejects a call whose receiver was not made from this template.
  v8::Local<v8::Signature> signature = v8::Signature::New(isolate, t);
  DefineMethods(isolate, world, t->InstanceTemplate(), t->PrototypeTemplate(), t, signature,
                kHostMethods, std::size(kHostMethods));
}

v8::Local<v8::FunctionTemplate> ScriptEmbedderHostTemplate(v8::Isolate* isolate,
                                                           const ScriptWorld& world) {
  return FindOrCreateInterfaceTemplate(isolate, world, &ScriptEmbedderHost::kWrapperTypeRecord,
                                       &InstallScriptEmbedderHost);
}

}  // namespace

// Only the pages an embedder gave a host see the interface, through their host object.
const WrapperTypeRecord ScriptEmbedderHost::kWrapperTypeRecord = {
    kEngineOwnedWrapperTag,
    &ScriptEmbedderHostTemplate,
    nullptr,
    nullptr,
    nullptr,
    "ScriptEmbedderHost",
    (kWrapperClassIdOther << 1) | kWrapperNotExposedOnWindow};

// DontEnum keeps the property out of enumeration, but page script can still overwrite or delete
// it. False means that no wrapper could be made or that the definition failed or threw.
bool ScriptEmbedderHost::ExposeOnWindow(v8::Local<v8::Context> context, const char* name) {
  v8::Isolate* isolate = context->GetIsolate();
  v8::Local<v8::Value> wrapper = WrapNative(this, context->Global(), isolate);
  if (wrapper.IsEmpty()) return false;
  return context->Global()
      ->DefineOwnProperty(context, MemberName(isolate, name), wrapper, v8::DontEnum)
      .FromMaybe(false);
}

}  // namespace engine
