/*
 * Gives script its desktop window class: a native object that joins a HostWindow, the page view
 * shown in it and the script wrapper. ConstructFromScript checks the call, Construct settles the
 * options and the page view, and Init makes the host window, applies the options and only then
 * observes it and attaches the wrapper. From there script calls go down to host_window_, while the
 * window's notifications come back up as script events. The object ends in one of three ways:
 * OnClosed posts its deletion, its wrapper is collected, or DeleteForOwner runs at shutdown.
 * Handles to the page view, parent, attached view and menu are dropped in the destructor at the
 * latest.
 */
#include "app/api/window/script_window_object.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include <v8-array-buffer.h>
#include <v8-container.h>
#include <v8-function-callback.h>
#include <v8-function.h>
#include <v8-primitive.h>

#include "app/api/binding/bound_method_dispatch.h"
#include "app/api/binding/builtin_modules.h"
#include "app/api/binding/geometry_conversion.h"
#include "app/api/binding/one_shot_function.h"
#include "app/api/binding/per_isolate_templates.h"
#include "app/api/binding/registered_index.h"
#include "app/api/binding/script_events.h"
#include "app/api/binding/script_value_conversion.h"
#include "app/api/binding/value_conversion.h"
#include "app/api/image/app_image.h"
#include "app/api/image/image_loading.h"
#include "app/api/menu/menu_object.h"
#include "app/api/page/page_preference_record.h"
#include "app/api/page/page_view_object.h"
#include "app/api/window/image_command_record.h"
#include "app/api/window/internal/script_window_members.h"
#include "app/api/window/taskbar_integration.h"
#include "app/host/application_object.h"
#include "app/host/window_options.h"
#include "base/callback/bind.h"
#include "base/callback/code_location.h"
#include "base/tasks/task_runner_handle.h"
#include "base/text/utf_conversion.h"
#include "base/values/value_dictionary.h"
#include "runtime_base/ui/views/dip_conversion.h"
#include "runtime_base/ui/views/shell_properties.h"
#include "win/com/com.h"
#include "win/geometry.h"
#include "win/desktop/non_client_metrics.h"
#include "win/shell/taskbar_list.h"
#include "win/desktop/system_metrics.h"

namespace app {

namespace {
// Null until SetAttachedViewAccess is called; until then SetAttachedView treats every value as no
// container and the window shows no attached view.
const AttachedViewAccess* g_attached_view_access = nullptr;
}  // namespace

// Only the pointer is kept, so the table must outlive the windows that look containers up through
// it.
void SetAttachedViewAccess(const AttachedViewAccess* access) { g_attached_view_access = access; }

const ScriptClassTag ScriptWindowObject::kScriptClass = {"ScriptWindowObject", nullptr};

namespace {

// Only the address counts: it is the key under which GetClassTemplate caches the class template,
// and the value is not read.
const char kWindowClassKey = 0;

// RegisterModule hands out the address of this record, so it has to have static storage.
const BuiltinModuleRecord kWindowModule = {ScriptWindowObject::kModuleName,
                                           &ScriptWindowObject::InitializeModule};

// The optional animate flag of the geometry setters.
bool ReadAnimate(ArgumentCursor* cursor) {
  // Stays false when the script gives no flag, so the setters then move or size the window without
  // animation.
  bool animate = false;
  ReadOptionalArgument(cursor, &animate);
  return animate;
}

// The options object of setClickThrough and setTaskbarProgress: an object that is not a
// function, consumed when present.
bool ReadOptionalOptions(ArgumentCursor* cursor, v8::Local<v8::Object>* out) {
  // On every false return the cursor has not moved, so an argument of another kind is still there
  // for whoever reads next.
  if (!cursor->HasNext()) return false;
  v8::Local<v8::Value> value = cursor->PeekNext();
  if (!value->IsObject() || value->IsFunction()) return false;
  cursor->Advance();
  *out = value.As<v8::Object>();
  return true;
}

// The property `key` of `options` when it is present (has-property, then get).
bool GetOptionProperty(v8::Isolate* isolate, v8::Local<v8::Object> options, const char* key,
                       v8::Local<v8::Value>* out) {
  // A property that exists but holds undefined still answers true, so callers check the type of
  // the value themselves. When a proxy trap or accessor throws, the answer is false and the
  // exception stays pending.
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  v8::Local<v8::String> name = MakeScriptString(isolate, key);
  bool present = false;
  if (!options->Has(context, name).To(&present) || !present) return false;
  return options->Get(context, name).ToLocal(out);
}

// An 8-byte script buffer holding `bits` little-endian; empty when none could be made.
v8::Local<v8::Value> MakeEightByteBuffer(v8::Isolate* isolate, uint64_t bits) {
  // Shifting, rather than copying memory, fixes the byte order whatever the machine's own is:
  // 0x0102 gives the bytes 02 01 00 00 00 00 00 00.
  v8::Local<v8::ArrayBuffer> buffer = v8::ArrayBuffer::New(isolate, sizeof(bits));
  if (buffer.IsEmpty()) return {};
  uint8_t* bytes = static_cast<uint8_t*>(buffer->GetBackingStore()->Data());
  for (size_t i = 0; i < sizeof(bits); ++i) bytes[i] = static_cast<uint8_t>(bits >> (8 * i));
  return buffer;
}

// Installed by GetClassTemplate as the menus' way from a script value to a window they can pop up
// over. The return converts the unwrapped window to its MenuPopupWindow base.
MenuPopupWindow* ResolveMenuWindow(v8::Isolate* isolate, v8::Local<v8::Value> value) {
  return UnwrapScriptObject<ScriptWindowObject>(isolate, value);
}

// The nested page-view options of step one of construction: the script's own object when it
// gave one (changed in place), else a new one.
ScriptDictionary NestedPageOptions(v8::Isolate* isolate, const ScriptDictionary& options) {
  // Because the script's own object may be returned, whatever Construct writes into the result is
  // then visible to the script as well.
  ScriptDictionary nested;
  if (options.GetDictionary(ScriptWindowObject::kPageOptionsOption, &nested)) return nested;
  return ScriptDictionary::Create(isolate);
}

// Empties the reused view's preference record and merges the nested options into it; a view
// whose contents carry no record (or options that do not convert) keep what they have.
void ReplacePreferences(v8::Isolate* isolate, PageViewObject* view,
                        const ScriptDictionary& nested) {
  // The conversion comes before the clearing, so options that fail to convert cannot leave the
  // record empty. Clearing before merging drops the old keys: a record {a: 1, b: 2} with nested
  // options {b: 3} ends as {b: 3}, where a merge alone would have kept a.
  base::ValueDictionary replacement;
  if (!ToValueDictionary(isolate, nested.GetHandle(), &replacement)) return;
  PagePreferenceRecord* record = FindPagePreferenceRecord(view->contents());
  if (record == nullptr) return;
  record->mutable_options()->ClearEntries();
  record->mutable_options()->DeepMerge(replacement);
}

}  // namespace

ScriptWindowObject::ScriptWindowObject() : RegisteredScriptObject(&kScriptClass) {}

// Settles the options and the page view before anything native is allocated, and returns null when
// there is no page view. It writes into the options it is given, and Init then reads those changed
// options.
ScriptWindowObject* ScriptWindowObject::Construct(v8::Isolate* isolate,
                                                  v8::Local<v8::Object> wrapper,
                                                  const ScriptDictionary& options) {
  ScriptDictionary nested = NestedPageOptions(isolate, options);

  // The window's look is the page's too.
  v8::Local<v8::Value> value;
  // A value given for the window replaces one of the same name in the nested options; when the
  // window has none, the nested value stands.
  if (options.GetValue(window_options::kBackgroundShade, &value)) {
    nested.SetValue(window_options::kBackgroundShade, value);
  }
  if (options.GetValue(window_options::kTranslucent, &value)) {
    nested.SetValue(window_options::kTranslucent, value);
  }
  // A page rendered off the screen needs no window on it.
  bool offscreen = false;
  // Has to be written before Init, which hands these options to the host window. It overrides a
  // true the script gave, since the temporary dictionary refers to the same script object.
  if (nested.GetBoolean(PageViewObject::kOffscreenOption, &offscreen) && offscreen) {
    ScriptDictionary(options).SetBoolean(window_options::kShow, false);
  }

  v8::Local<v8::Object> page_wrapper;
  PageViewObject* reused = nullptr;
  // A value that does not unwrap to a page view leaves reused null, and a new page view is made
  // from the nested options as if none had been given.
  if (options.GetValue(kPageViewOption, &value)) {
    reused = UnwrapScriptObject<PageViewObject>(isolate, value);
  }
  // A reused view already has its page, so it only gets its preferences replaced; a new one takes
  // the nested options as it is made.
  if (reused != nullptr) {
    ReplacePreferences(isolate, reused, nested);
    page_wrapper = reused->GetWrapper();
  } else {
    page_wrapper = PageViewObject::CreatePageViewObject(isolate, nested).first;
  }
  // Nothing has been allocated or attached yet, so the wrapper stays without a native object and
  // there is nothing to undo.
  if (page_wrapper.IsEmpty()) return nullptr;

  // No smart pointer owns the object: it is deleted by DeleteForOwner, by the task OnClosed posts,
  // or when its wrapper goes.
  auto* object = new ScriptWindowObject;
  object->Init(isolate, wrapper, options, page_wrapper);
  return object;
}

// The order matters: the page view and parent are found first because the HostWindow constructor
// takes both, and the wrapper, the index and the parent's registry come last, when there is a
// complete window to be found through them.
void ScriptWindowObject::Init(v8::Isolate* isolate, v8::Local<v8::Object> wrapper,
                              const ScriptDictionary& options, v8::Local<v8::Object> page_wrapper) {
  page_view_handle_.Reset(isolate, page_wrapper);
  PageViewObject* view = UnwrapScriptObject<PageViewObject>(isolate, page_wrapper);
  // Stored before the host window is made, so that the options it receives already name the page
  // view really shown, whether reused or new.
  ScriptDictionary(options).SetValue(kShownPageViewOption, page_wrapper);

  ScriptWindowObject* parent = nullptr;
  v8::Local<v8::Value> value;
  if (options.GetValue(kParentOption, &value)) {
    parent = UnwrapScriptObject<ScriptWindowObject>(isolate, value);
  }
  HostWindow* parent_window = nullptr;
  if (parent != nullptr) {
    // There are two ties to the parent. The handle holds its script object for GetParentWindow,
    // while the weak link turns null when the native parent is deleted, so
    // RemoveFromParentRegistry cannot reach a freed one.
    parent_handle_.Reset(isolate, parent->GetWrapper());
    parent_ = parent->weak_links_.GetWeakLink();
    parent_window = parent->host_window();
  }

  // Without a page host the window is still made, with no contents holder.
  PageHost* page_host = view != nullptr ? view->host() : nullptr;
  host_window_ = std::make_unique<HostWindow>(page_host != nullptr ? page_host->holder() : nullptr,
                                              options, parent_window);
  // The other half of the link: the window got the page's holder in its constructor, and the page
  // host now learns which window shows it.
  if (page_host != nullptr) page_host->SetHostWindow(host_window_.get());
  host_window_->set_offscreen(view != nullptr && view->mode() == kPageViewOffscreen);

  AppImage::Wrapped icon;
  if (options.GetValue(kIconOption, &value) && ConvertImageArgument(isolate, value, &icon)) {
    SetFrameIcon(icon.second);
  }

  // The options are applied before this object becomes an observer, so notifications they set off
  // emit no script events; the wrapper to emit on is attached only afterwards.
  ApplyWindowOptions(host_window_.get(), options);
  host_window_->AddObserver(this);
  AttachWrapper(isolate, wrapper);
  // Ties the host window to this object's id, which is how FromHostWindow gets from a HostWindow
  // back to its script object.
  SetRegisteredIndex(id(), host_window_.get());
  if (parent != nullptr) parent->child_registry_.Add(id(), this);
}

// Reached from the task OnClosed posts, from collection of the wrapper and from DeleteForOwner.
// After OnClosed the window is closed already, so only its deletion is left; in the other cases an
// open window is closed here first.
ScriptWindowObject::~ScriptWindowObject() {
  if (host_window_ != nullptr) {
    // The wrapper went while the window was open: close it now, and let it go in a later task
    // (the notification that brought us here may still be walking its observers).
    if (!host_window_->IsClosed()) host_window_->CloseWithoutAsking();
    // Comes after the close, so a closed notification sent during it still reaches OnClosed. A
    // deletion task posted from there finds its weak link empty once this object is gone.
    host_window_->RemoveObserver(this);
    // At the host's shutdown (or with no task runner left) no later task runs: the window goes
    // now.
    if (deleted_at_shutdown_ || !base::HasCurrentTaskRunner()) host_window_.reset();
  }
  // Tested again because the branch above may have deleted the window already. Otherwise ownership
  // moves into the task, and the window outlives this object until that task runs.
  if (host_window_ != nullptr) {
    base::GetCurrentTaskRunner()->PostTask(
        KILN_FROM_HERE, base::BindOnce([](std::unique_ptr<HostWindow> window) { window.reset(); },
                                       std::move(host_window_)));
  }
  // Needed when the object goes without OnClosed having run; after OnClosed the parent link is
  // empty and this does nothing.
  RemoveFromParentRegistry();
  parent_handle_.Reset();
  page_view_handle_.Reset();
  attached_view_handle_.Reset();
  menu_handle_.Reset();
}

void ScriptWindowObject::DeleteForOwner() {
  // Has to be set before the delete, since the destructor reads it to decide whether the window
  // goes at once or in a later task.
  deleted_at_shutdown_ = true;
  delete this;
}

v8::Local<v8::FunctionTemplate> ScriptWindowObject::GetClassTemplate(v8::Isolate* isolate) {
  // The function runs when the isolate has no cached template yet; later calls get the same
  // template, so all windows of an isolate share one prototype.
  return GetCachedTemplate<v8::FunctionTemplate>(isolate, &kWindowClassKey, [isolate] {
    v8::Local<v8::FunctionTemplate> tmpl =
        v8::FunctionTemplate::New(isolate, &ScriptWindowObject::ConstructFromScript);
    tmpl->SetClassName(MakeScriptString(isolate, kClassName));
    // This one field holds the pointer to the native object; OnClosed sets it to null to cut the
    // wrapper off.
    tmpl->InstanceTemplate()->SetInternalFieldCount(1);
    v8::Local<v8::ObjectTemplate> prototype = tmpl->PrototypeTemplate();
    InstallCommonTemplateMembers(isolate, prototype);
    InstallWindowMembers(isolate, prototype);
    // From now on menus can pop up over windows of this class.
    SetMenuPopupWindowResolver(&ResolveMenuWindow);
    return tmpl;
  });
}

// Goes from the window to its index and from the index to the registry, so once OnClosed has
// removed the id the answer is null even while the HostWindow still exists.
ScriptWindowObject* ScriptWindowObject::FromHostWindow(v8::Isolate* isolate, HostWindow* window) {
  if (window == nullptr) return nullptr;
  return FindRegisteredObject<ScriptWindowObject>(isolate, FindRegisteredIndex(window));
}

// Compares the windows of all registered objects one by one, because a WindowBase that is not
// known to be a HostWindow cannot be looked up by index. Gives an empty handle when none matches.
v8::Local<v8::Object> ScriptWindowObject::FindWrapperForWindow(v8::Isolate* isolate,
                                                               WindowBase* window) {
  if (window == nullptr) return {};
  for (v8::Local<v8::Object> wrapper : ListRegisteredWrappers<ScriptWindowObject>(isolate)) {
    ScriptWindowObject* object = UnwrapScriptObject<ScriptWindowObject>(isolate, wrapper);
    if (object != nullptr && object->host_window() != nullptr &&
        static_cast<WindowBase*>(object->host_window()) == window) {
      return wrapper;
    }
  }
  return {};
}

PageViewObject* ScriptWindowObject::page_view() const {
  // May be called with no handle scope open, hence its own. The answer is also null when the page
  // view's wrapper is still held but its native object is gone.
  v8::Isolate* isolate = this->isolate();
  if (isolate == nullptr || page_view_handle_.IsEmpty()) return nullptr;
  v8::HandleScope scope(isolate);
  return UnwrapScriptObject<PageViewObject>(isolate, page_view_handle_.Get(isolate));
}

// A closed window counts as none, although the HostWindow may live on until a later task.
win::HWND ScriptWindowObject::GetMenuHostHandle() {
  if (host_window_ == nullptr || host_window_->IsClosed()) return nullptr;
  return host_window_->handle();
}

win::POINT ScriptWindowObject::GetMenuOrigin() {
  if (host_window_ == nullptr) return {0, 0};
  const WindowPoint point = host_window_->GetPosition();
  return {point.x, point.y};
}

v8::Local<v8::Value> ScriptWindowObject::GetPageView(v8::Isolate* isolate) {
  // Answers the wrapper even after the native page view has gone; page_view() is the call that
  // gives null then.
  if (page_view_handle_.IsEmpty()) return v8::Null(isolate);
  return page_view_handle_.Get(isolate);
}

v8::Local<v8::Value> ScriptWindowObject::GetParentWindow(v8::Isolate* isolate) {
  if (parent_handle_.IsEmpty()) return v8::Null(isolate);
  return parent_handle_.Get(isolate);
}

std::vector<v8::Local<v8::Object>> ScriptWindowObject::GetChildWindows(v8::Isolate* isolate) {
  return child_registry_.ListWrappers(isolate);
}

// Walks a list of handles taken beforehand, because a child that closes removes itself from
// child_registry_. Each wrapper is unwrapped only at its turn, so a child already closed as a
// result of an earlier one is skipped: OnClosed has cleared its field.
void ScriptWindowObject::CloseChildWindows() {
  v8::Isolate* isolate = this->isolate();
  if (isolate == nullptr) return;
  v8::HandleScope scope(isolate);
  for (v8::Local<v8::Object> wrapper : child_registry_.ListWrappers(isolate)) {
    ScriptWindowObject* child = UnwrapScriptObject<ScriptWindowObject>(isolate, wrapper);
    if (child != nullptr && child->host_window() != nullptr) child->host_window()->Close();
  }
}

void ScriptWindowObject::OnCloseRequested(bool* prevent) {
  // The flag is only ever raised, so a refusal already noted by another observer is not undone
  // when the script lets the close go on.
  if (EmitEvent(this, kCloseEvent)) *prevent = true;
}

void ScriptWindowObject::OnClosed() {
  // The object is taken apart in steps while the host window is still notifying: page first, then
  // registry, observer, attached view and hooks, then the wrapper's pointer, then the closed
  // event, and deletion in a later task.
  v8::Isolate* isolate = this->isolate();
  if (isolate == nullptr) return;
  v8::HandleScope scope(isolate);
  // The page goes with its window, in a later task.
  if (PageViewObject* view = page_view()) {
    // Emitted before the holder is released, so listeners hear it while the page still exists.
    EmitEvent(view, PageViewObject::kClosingEvent);
    if (view->host() != nullptr) view->host()->ReleaseContentsHolder(/*later=*/true);
  }
  // From here FromId and ListAll no longer give this window, which a handler of the closed event
  // can therefore rely on.
  Registry().Remove(id());
  host_window_->RemoveObserver(this);
  DetachAttachedView();
  // Lets go of the script callbacks now instead of when the object is deleted.
  message_hooks_.clear();
  // From here on script calls on the wrapper no longer reach this object.
  v8::Local<v8::Object> wrapper = GetWrapper();
  if (!wrapper.IsEmpty() && wrapper->InternalFieldCount() > 0) {
    wrapper->SetAlignedPointerInInternalField(0, nullptr);
  }
  // Emitted through this object, which still has its wrapper even though the wrapper's pointer to
  // it has been cleared.
  EmitEvent(this, kClosedEvent);
  RemoveFromParentRegistry();
  // With no task runner left, the engine instance's teardown is under way and deletes the object.
  if (!base::HasCurrentTaskRunner()) return;
  // Deleting here would free an object the host window is in the middle of calling. The weak link
  // makes the task harmless if the object has gone before it runs, for example at shutdown.
  base::GetCurrentTaskRunner()->PostTask(
      KILN_FROM_HERE,
      base::BindOnce([](base::WeakLink<ScriptWindowObject> window) { delete window.get(); },
                     weak_links_.GetWeakLink()));
}

// Can run twice, from OnClosed and again from the destructor: clearing parent_ makes the second
// run do nothing. A parent deleted earlier gives null and is skipped.
void ScriptWindowObject::RemoveFromParentRegistry() {
  if (ScriptWindowObject* parent = parent_.get()) parent->child_registry_.Remove(id());
  parent_ = {};
}

// Drops EmitEvent's answer, so script cannot prevent what these events report; OnCloseRequested
// uses the answer and calls EmitEvent directly.
void ScriptWindowObject::EmitWindowEvent(const char* name) { EmitEvent(this, name); }

void ScriptWindowObject::OnSessionEnd() { EmitWindowEvent(kSessionEndEvent); }
void ScriptWindowObject::OnBlur() { EmitWindowEvent(kBlurEvent); }
void ScriptWindowObject::OnFocus() { EmitWindowEvent(kFocusEvent); }
void ScriptWindowObject::OnShown() { EmitWindowEvent(kShowEvent); }
void ScriptWindowObject::OnHidden() { EmitWindowEvent(kHideEvent); }
void ScriptWindowObject::OnContentsRevealed() { EmitWindowEvent(kReadyToShowEvent); }
void ScriptWindowObject::OnMaximize() { EmitWindowEvent(kMaximizeEvent); }
void ScriptWindowObject::OnUnmaximize() { EmitWindowEvent(kUnmaximizeEvent); }
void ScriptWindowObject::OnMinimize() { EmitWindowEvent(kMinimizeEvent); }
void ScriptWindowObject::OnRestore() { EmitWindowEvent(kRestoreEvent); }
void ScriptWindowObject::OnResize() { EmitWindowEvent(kResizeEvent); }
void ScriptWindowObject::OnMove() { EmitWindowEvent(kMoveEvent); }
void ScriptWindowObject::OnResponsive() { EmitWindowEvent(kResponsiveEvent); }
void ScriptWindowObject::OnEnterFullScreen() { EmitWindowEvent(kEnterFullScreenEvent); }
void ScriptWindowObject::OnLeaveFullScreen() { EmitWindowEvent(kLeaveFullScreenEvent); }
void ScriptWindowObject::OnEnterContentFullScreen() { EmitWindowEvent(kEnterPageFullScreenEvent); }
void ScriptWindowObject::OnLeaveContentFullScreen() { EmitWindowEvent(kLeavePageFullScreenEvent); }
void ScriptWindowObject::OnUnresponsive() { EmitWindowEvent(kUnresponsiveEvent); }
void ScriptWindowObject::OnAppCommand(const std::string& name) {
  // The one notification here that passes an argument to its listeners, the command's name.
  EmitEvent(this, kApplicationCommandEvent, name);
}

// ---- The module and the constructor.

void ScriptWindowObject::RegisterModule() { RegisterBuiltinModule(&kWindowModule); }

void ScriptWindowObject::InitializeModule(v8::Local<v8::Object> exports, v8::Local<v8::Value>,
                                          v8::Local<v8::Context> context) {
  v8::Isolate* isolate = context->GetIsolate();
  // When the function cannot be made, the module is left without its class and the exception stays
  // pending. The two finders are set on the constructor itself, so script calls them as statics of
  // the class and not as exports of the module.
  v8::Local<v8::Function> constructor;
  if (!GetClassTemplate(isolate)->GetFunction(context).ToLocal(&constructor)) return;
  SetModuleFunction(context, constructor, "findById", &ScriptWindowObject::FromId);
  SetModuleFunction(context, constructor, "listAll", &ScriptWindowObject::ListAll);
  exports->Set(context, MakeScriptString(isolate, kClassName), constructor).Check();
}

void ScriptWindowObject::ConstructFromScript(const v8::FunctionCallbackInfo<v8::Value>& info) {
  v8::Isolate* isolate = info.GetIsolate();
  // Called without new, the receiver is no fresh instance with room for a native object.
  if (!info.IsConstructCall()) {
    ThrowErrorKindB(isolate, "DesktopWindow must be called with new.");
    return;
  }
  // Checked before the arguments are read, so an early call always gets the not-ready error,
  // however many arguments it has.
  ApplicationObject* application = ApplicationObject::Current();
  if (application == nullptr || !application->launched()) {
    ThrowErrorKindB(isolate, kNotReadyMessage);
    return;
  }
  ArgumentCursor cursor(info);
  // The cursor is moved past the first argument so that it stands at the surplus one when the
  // error is thrown.
  if (info.Length() >= 2) {
    cursor.Advance();
    cursor.ThrowError();
    return;
  }
  ScriptDictionary options;
  // A function is an object to the engine too, so it is ruled out by name. A single argument of
  // any other kind, such as 5, is ignored without an error and the window is built as if from {}.
  if (info.Length() == 1 && info[0]->IsObject() && !info[0]->IsFunction()) {
    options = ScriptDictionary(isolate, info[0].As<v8::Object>());
  } else {
    options = ScriptDictionary::Create(isolate);
  }
  // A failure leaves an instance without a native object (its members throw) and any exception
  // of the options' accessors pending.
  Construct(isolate, info.This(), options);
}

ScriptWindowObject* ScriptWindowObject::FromId(v8::Isolate* isolate, int32_t id) {
  return FindRegisteredObject<ScriptWindowObject>(isolate, id);
}

std::vector<v8::Local<v8::Object>> ScriptWindowObject::ListAll(v8::Isolate* isolate) {
  return ListRegisteredWrappers<ScriptWindowObject>(isolate);
}

// ---- Members with their own logic.

void ScriptWindowObject::RevealWithoutFocus() {
  // For a modal window the call does nothing and reports nothing.
  if (!IsModal()) host_window_->ShowWithoutActivating();
}

void ScriptWindowObject::LockAspectRatio(double ratio, ArgumentCursor* cursor) {
  // The extra size is optional: an argument that does not convert is not consumed, and the size
  // keeps its initial value.
  GeometrySize extra;
  if (cursor->HasNext() && ScriptObjectToSize(cursor->isolate(), cursor->PeekNext(), &extra)) {
    cursor->Advance();
  }
  host_window_->SetAspectRatio(ratio, {extra.width, extra.height});
}

void ScriptWindowObject::ShowPreview(const std::string& path, ArgumentCursor* cursor) {
  // The path doubles as the label when the script gives none.
  std::string label = path;
  ReadOptionalArgument(cursor, &label);
  host_window_->ShowPreview(path, label);
}

v8::Local<v8::Value> ScriptWindowObject::GetAttachedView(v8::Isolate* isolate) {
  if (attached_view_handle_.IsEmpty()) return v8::Null(isolate);
  return attached_view_handle_.Get(isolate);
}

// Ends the tie between this object and the container, but leaves the host window's own attached
// view alone; SetAttachedView replaces that itself. The container may have been disposed while its
// wrapper is still held here, so its owner is cleared only when it still has a view host.
void ScriptWindowObject::DetachAttachedView() {
  v8::Isolate* isolate = this->isolate();
  if (attached_view_handle_.IsEmpty() || isolate == nullptr) return;
  v8::HandleScope scope(isolate);
  v8::Local<v8::Value> view = attached_view_handle_.Get(isolate);
  if (g_attached_view_access != nullptr &&
      g_attached_view_access->find_view_host(isolate, view) != nullptr) {
    g_attached_view_access->set_owner_window(isolate, view, nullptr);
  }
  attached_view_handle_.Reset();
}

void ScriptWindowObject::SetAttachedView(v8::Local<v8::Value> view) {
  v8::Isolate* isolate = this->isolate();
  // The old container is let go before the new one is linked. The other way round, attaching the
  // container already shown would set its owner window and then clear it again.
  DetachAttachedView();
  ContainerViewHost* container = nullptr;
  if (!view->IsNull() && g_attached_view_access != nullptr) {
    container = g_attached_view_access->find_view_host(isolate, view);
  }
  // Null, and anything that is no container, leave the window without an attached view: it
  // never shows a view whose script object it does not hold.
  host_window_->SetAttachedView(container);
  // A container is only ever found through the access table, so past this line the table is known
  // to be installed.
  if (container == nullptr) return;
  g_attached_view_access->set_owner_window(isolate, view, host_window_.get());
  // Holding the script object keeps the container from being collected while the window shows its
  // view.
  attached_view_handle_.Reset(isolate, view);
  host_window_->RefreshAttachedView();
}

v8::Local<v8::Value> ScriptWindowObject::GetNativeHandle(v8::Isolate* isolate) {
  // The handle is a 64-bit value, which a script number cannot hold exactly in full, so it is
  // handed over as eight bytes.
  v8::Local<v8::Value> buffer = MakeEightByteBuffer(isolate, host_window_->GetNativeHandle());
  if (buffer.IsEmpty()) return v8::Null(isolate);
  return buffer;
}

void ScriptWindowObject::SetFrameBounds(const WindowRect& bounds, ArgumentCursor* cursor) {
  host_window_->SetBounds(bounds, ReadAnimate(cursor));
}

void ScriptWindowObject::SetClientBounds(const WindowRect& bounds, ArgumentCursor* cursor) {
  host_window_->SetContentBounds(bounds, ReadAnimate(cursor));
}

void ScriptWindowObject::SetFrameSize(int32_t width, int32_t height, ArgumentCursor* cursor) {
  // Negative sizes become 0, each side on its own: -20 by 300 is passed on as 0 by 300.
  // SetClientSize and the smallest and largest size setters do the same, while positions go
  // through unchanged.
  host_window_->SetSize({std::max(width, 0), std::max(height, 0)}, ReadAnimate(cursor));
}

void ScriptWindowObject::SetClientSize(int32_t width, int32_t height, ArgumentCursor* cursor) {
  host_window_->SetContentSize({std::max(width, 0), std::max(height, 0)}, ReadAnimate(cursor));
}

void ScriptWindowObject::SetSmallestSize(int32_t width, int32_t height) {
  host_window_->SetMinimumSize({std::max(width, 0), std::max(height, 0)});
}

void ScriptWindowObject::SetLargestSize(int32_t width, int32_t height) {
  host_window_->SetMaximumSize({std::max(width, 0), std::max(height, 0)});
}

void ScriptWindowObject::SetFramePosition(int32_t x, int32_t y, ArgumentCursor* cursor) {
  host_window_->SetPosition({x, y}, ReadAnimate(cursor));
}

void ScriptWindowObject::SetOffsetHint(double y, ArgumentCursor* cursor) {
  // Script gives y first and x as an optional second argument, the reverse of the order the host
  // window takes them in.
  double x = 0;
  ReadOptionalArgument(cursor, &x);
  host_window_->SetOffsetHint(x, y);
}

void ScriptWindowObject::SetTopmost(bool on, ArgumentCursor* cursor) {
  // A second argument that is no string is read again as the relative level.
  std::string level = kDefaultTopmostLevel;
  // For the arguments (true, 2) the level keeps its default, the 2 stays on the cursor and the
  // next read takes it as the relative level.
  ReadOptionalArgument(cursor, &level);
  int32_t relative_level = 0;
  ReadOptionalArgument(cursor, &relative_level);
  std::string error;
  host_window_->SetTopmost(on, level, relative_level, &error);
  // The host window reports a failure as text; only a non-empty one becomes a script exception.
  if (!error.empty()) ThrowErrorKindB(cursor->isolate(), error);
}

void ScriptWindowObject::SetClickThrough(bool on, ArgumentCursor* cursor) {
  bool forward_moves = false;
  v8::Local<v8::Object> options;
  v8::Local<v8::Value> value;
  // Only a real boolean counts: {forwardMoves: 1} leaves the flag false, just as missing options
  // do.
  if (ReadOptionalOptions(cursor, &options) &&
      GetOptionProperty(cursor->isolate(), options, "forwardMoves", &value) && value->IsBoolean()) {
    forward_moves = value.As<v8::Boolean>()->Value();
  }
  host_window_->SetClickThrough(on, forward_moves);
}

void ScriptWindowObject::SetTaskbarProgress(double progress, ArgumentCursor* cursor) {
  // Stays 4 when the options or their mode are missing and also when the mode is a string not
  // listed below, so an unknown name raises no error.
  int32_t mode = 4;
  v8::Local<v8::Object> options;
  v8::Local<v8::Value> value;
  std::string text;
  if (ReadOptionalOptions(cursor, &options) &&
      GetOptionProperty(cursor->isolate(), options, "mode", &value) &&
      ScriptValueToUtf8String(value, &text)) {
    if (text == kProgressModeIndeterminate) {
      mode = 1;
    } else if (text == kProgressModeError) {
      mode = 2;
    } else if (text == kProgressModePaused) {
      mode = 3;
    } else if (text == kProgressModeNone) {
      mode = 0;
    }
  }
  host_window_->SetProgress(progress, mode);
}

void ScriptWindowObject::SetOverlayImage(OptionalAppImage image, const std::string& description) {
  host_window_->SetOverlayImage(image.image, description);
}

// All elements are converted before the taskbar is called, so one bad record throws and leaves the
// buttons as they were. A missing argument is marked as insufficient first, which tells it apart
// from one of the wrong type.
bool ScriptWindowObject::SetTaskbarButtons(ArgumentCursor* cursor) {
  v8::Isolate* isolate = cursor->isolate();
  win::HWND window = host_window_->GetNativeWindowHandle();
  v8::Local<v8::Value> value;
  if (cursor->HasNext()) value = cursor->PeekNext();
  if (value.IsEmpty() || !value->IsArray()) {
    if (value.IsEmpty()) cursor->SetInsufficient();
    cursor->ThrowError();
    return false;
  }
  v8::Local<v8::Array> array = value.As<v8::Array>();
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  std::vector<TaskbarButtonSpec> buttons(array->Length());
  for (uint32_t i = 0; i < array->Length(); ++i) {
    v8::Local<v8::Value> element;
    if (!array->Get(context, i).ToLocal(&element) ||
        !ConvertImageCommandRecord(isolate, element, &buttons[i])) {
      cursor->ThrowError();
      return false;
    }
  }
  cursor->Advance();
  // Too many buttons are refused with a plain false and no exception, and none of them is set.
  if (buttons.size() > static_cast<size_t>(TaskbarIntegration::kButtonCount)) return false;
  return host_window_->taskbar()->SetThumbnailButtons(window, buttons);
}

void ScriptWindowObject::AttachMenu(v8::Isolate* isolate, v8::Local<v8::Value> menu) {
  if (menu->IsNull()) {
    menu_handle_.Reset();
    host_window_->SetMenu(nullptr);
    return;
  }
  MenuObject* object = UnwrapScriptObject<MenuObject>(isolate, menu);
  // The menu set before stays in place when the value is not a menu, because neither the handle
  // nor the host window has been touched yet.
  if (object == nullptr) {
    isolate->ThrowException(MakeErrorKindA(isolate, kNotAMenuMessage));
    return;
  }
  // Keeps the menu's script object from being collected while the host window uses the model that
  // belongs to it.
  menu_handle_.Reset(isolate, menu.As<v8::Object>());
  host_window_->SetMenu(object->model());
}

void ScriptWindowObject::SetSurfaceStyle(ArgumentCursor* cursor) {
  // Without an argument the host window is given an empty style.
  std::string style;
  ReadOptionalArgument(cursor, &style);
  host_window_->SetSurfaceStyle(style);
}

void ScriptWindowObject::SetAccessoryItems(const std::vector<PersistentObjectRef>& items) {
  std::vector<ScriptDictionary> views;
  views.reserve(items.size());
  // Each item becomes a dictionary over the script's own object, in the order given.
  for (const PersistentObjectRef& item : items) views.emplace_back(isolate(), item.Get());
  host_window_->SetAccessoryItems(views);
}

void ScriptWindowObject::SetFallbackAccessoryItem(const PersistentObjectRef& item) {
  host_window_->SetFallbackAccessoryItem(ScriptDictionary(isolate(), item.Get()));
}

// There is one callback for each message number: hooking the same number again replaces the
// earlier callback.
bool ScriptWindowObject::AddMessageHook(uint32_t message, const TwoValueScriptCallback& callback) {
  // The copy takes its reference before the one it replaces is released.
  message_hooks_[message] = callback;
  return true;
}

void ScriptWindowObject::DispatchHookedMessage(uint32_t message, uint64_t first, uint64_t second) {
  // A message nobody has hooked returns here, before a handle scope is opened or a buffer is made.
  auto found = message_hooks_.find(message);
  if (found == message_hooks_.end()) return;
  v8::Isolate* isolate = this->isolate();
  if (isolate == nullptr) return;
  // Our own reference: a callback that removes its hook stays valid until it returns.
  TwoValueScriptCallback callback = found->second;
  v8::HandleScope scope(isolate);
  v8::Local<v8::Value> first_buffer = MakeEightByteBuffer(isolate, first);
  v8::Local<v8::Value> second_buffer = MakeEightByteBuffer(isolate, second);
  // The callback gets two arguments in every case, with null in place of a buffer that could not
  // be made.
  if (first_buffer.IsEmpty()) first_buffer = v8::Null(isolate);
  if (second_buffer.IsEmpty()) second_buffer = v8::Null(isolate);
  callback.Run(first_buffer, second_buffer);
}

bool ScriptWindowObject::SetTaskbarPreviewClip(const WindowRect& clip) {
  win::HWND window = host_window_->GetNativeWindowHandle();
  TaskbarIntegration* taskbar = host_window_->taskbar();
  if (!taskbar->EnsureInitialized()) return false;
  win::RECT pixels{};
  win::RECT* passed = nullptr;
  // A clip with no width or no height is passed on as a null rectangle instead of an empty one.
  if (clip.width != 0 && clip.height != 0) {
    const runtime_base::UiRect rect =
        runtime_base::DipToScreenRect(window, {clip.x, clip.y, clip.width, clip.height});
    // The taskbar takes edges, not a size: a converted rectangle at 10, 20 that is 100 wide and 50
    // high becomes left 10, top 20, right 110, bottom 70.
    pixels = {rect.x, rect.y, rect.x + rect.width, rect.y + rect.height};
    passed = &pixels;
  }
  return win::Succeeded(taskbar->taskbar()->SetThumbnailClip(window, passed));
}

bool ScriptWindowObject::SetTaskbarPreviewTooltip(const std::string& text) {
  win::HWND window = host_window_->GetNativeWindowHandle();
  TaskbarIntegration* taskbar = host_window_->taskbar();
  if (!taskbar->EnsureInitialized()) return false;
  // Kept in a local so that the pointer from c_str stays valid for the whole call.
  const std::u16string wide = base::ConvertUtf8ToWide(text);
  return win::Succeeded(taskbar->taskbar()->SetThumbnailTooltip(window, wide.c_str()));
}

void ScriptWindowObject::SetShellProperties(const ScriptDictionary& properties) {
  // Properties the script leaves out stay empty and are passed on that way, so one call sets the
  // whole group and not just the keys it names.
  std::u16string identity;
  base::FilePath icon_file;
  int32_t icon_number = 0;
  std::u16string restart_command;
  std::u16string restart_label;
  properties.GetWideString("identity", &identity);
  properties.GetFilePath("iconFile", &icon_file);
  properties.GetInteger("iconNumber", &icon_number);
  properties.GetWideString("restartCommand", &restart_command);
  properties.GetWideString("restartLabel", &restart_label);
  win::HWND window = host_window_->GetNativeWindowHandle();
  runtime_base::SetWindowAppId(window, identity);
  // The relaunch icon is the usual "file,index" resource text.
  std::u16string icon;
  // An icon file C:\a.dll with number 2 gives "C:\a.dll,2", and without a number the index is 0.
  // With no file the text stays empty and a number given alone has no effect.
  if (!icon_file.empty()) {
    icon = icon_file.value() + u"," + base::ConvertUtf8ToWide(std::to_string(icon_number));
  }
  runtime_base::SetWindowRelaunchDetails(window, restart_command, icon, restart_label);
}

void ScriptWindowObject::SetFrameIcon(AppImage* image) {
  // The big icon is looked up first.
  win::HICON big = image->GetIcon(win::GetSystemMetrics(win::kSmCxIcon));
  win::HICON small = image->GetIcon(win::GetSystemMetrics(win::kSmCxSmIcon));
  // SetIcons takes the small icon first, the reverse of the order they are looked up in.
  host_window_->SetIcons(small, big);
}

}  // namespace app
