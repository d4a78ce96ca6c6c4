/*
 * Gives the main script its application object: a class, an instance and two command-line
 * functions in one module, and archive reading in another. Calls from script go either to the
 * process's application object or to the native object behind the instance, which keeps the
 * application path, the single-instance lock, a meter per process and the icon loads under way. In
 * the other direction, notifications from the observer lists it joins become script events, after
 * which the runtime loop is woken. The native object joins those lists on construction and must
 * leave them on destruction. Both modules have to be registered before scripts can load them.
 */
#include "app/api/application/application_module.h"

#include <unistd.h>

#include <v8-container.h>
#include <v8-exception.h>
#include <v8-function.h>
#include <v8-template.h>

#include <memory>
#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

#include "app/api/application/app_path_provider.h"
#include "app/api/application/application_host.h"
#include "app/api/application/page_request_events.h"
#include "app/api/application/shell_members.h"
#include "app/api/binding/argument_cursor.h"
#include "app/api/binding/bound_method_dispatch.h"
#include "app/api/binding/builtin_modules.h"
#include "app/api/binding/per_isolate_templates.h"
#include "app/api/binding/script_dictionary.h"
#include "app/api/binding/script_events.h"
#include "app/api/binding/script_exposed_object.h"
#include "app/api/binding/script_function_holder.h"
#include "app/api/binding/script_value_conversion.h"
#include "app/api/binding/value_conversion.h"
#include "app/api/image/app_image.h"
#include "app/api/page/main_process_hooks.h"
#include "app/api/process/process_metrics.h"
#include "app/host/application_object.h"
#include "app/host/archive_file_access.h"
#include "app/host/exit_code_slot.h"
#include "app/host/file_icon_cache.h"
#include "app/host/shell_integration.h"
#include "app/host/single_instance_lock.h"
#include "app/services/file_type_icon_request.h"
#include "base/callback/bind.h"
#include "base/files/path_keys.h"
#include "base/process/command_line.h"
#include "base/tasks/task_cancel_registry.h"
#include "base/tasks/task_runner_handle.h"
#include "base/text/utf_conversion.h"
#include "runtime_base/process/child_process_observer.h"
#include "runtime_base/process/process_service.h"
#include "runtime_base/process/process_types.h"
#include "runtime_base/resources/application_locale.h"
#include "runtime_base/ui/assistive_support_state.h"

namespace app {

namespace {

constexpr char kClassName[] = "App";
constexpr char kInstanceName[] = "app";
constexpr char kAppendSwitchName[] = "appendSwitch";
constexpr char kAppendArgumentName[] = "appendArgument";

// Events.
constexpr char kBeforeQuitEvent[] = "before-quit";
constexpr char kWillQuitEvent[] = "will-quit";
constexpr char kAllWindowsClosedEvent[] = "window-all-closed";
constexpr char kQuitEvent[] = "quit";
constexpr char kWillFinishLaunchingEvent[] = "will-finish-launching";
constexpr char kReadyEvent[] = "ready";
constexpr char kOpenFileEvent[] = "open-file";
constexpr char kOpenUrlEvent[] = "open-url";
constexpr char kActivateEvent[] = "activate";
constexpr char kAssistiveSupportEvent[] = "accessibility-support-changed";
constexpr char kDrawingProcessEvent[] = "gpu-process-crashed";

// Texts of the members.
constexpr char kRelativePathMessage[] = "Path must be absolute";
constexpr char kUnknownOverrideMessage[] = "No path of that name can be set";
constexpr char kUnknownPathPrefix[] = "The application has no path named '";
constexpr char kUnknownPathSuffix[] = "'";
constexpr char kIconCallbackMessage[] = "getFileIcon needs a callback last.";
constexpr char kHardwareAfterReadyMessage[] =
    "app.disableHardwareAcceleration() must be called before the ready event.";
constexpr char kDomainBlockingAfterReadyMessage[] =
    "app.disableDomainBlockingFor3DAPIs() must be called before the ready event.";
constexpr char kMixedSandboxAfterReadyMessage[] =
    "app.enableMixedSandbox() must be called before the ready event.";
// Pins the lengths of the three texts without their terminators, so an edit that changes a length
// does not compile until the number is changed as well.
static_assert(sizeof(kHardwareAfterReadyMessage) - 1 == 72 &&
              sizeof(kDomainBlockingAfterReadyMessage) - 1 == 75 &&
              sizeof(kMixedSandboxAfterReadyMessage) - 1 == 63);
// The before-ready command-line change: with sandboxing switched off as a whole, that switch's
// written form is taken out again, and pages are asked to sandbox the mixed way instead.
constexpr char kNoSandboxSwitch[] = "no-sandbox";
constexpr char16_t kNoSandboxArgument[] = u"--no-sandbox";
constexpr char kMixedSandboxSwitch[] = "enable-mixed-sandbox";
// The size of a char16_t array is in bytes, so it is divided first: 26 / 2 - 1 = 12 characters for
// the written switch.
static_assert(sizeof(kNoSandboxArgument) / sizeof(char16_t) - 1 == 12 &&
              sizeof(kMixedSandboxSwitch) - 1 == 20);
constexpr char kIconFailedMessage[] = "The file's icon could not be read.";
constexpr char kIconSizeKey[] = "size";
constexpr char kSmallIconText[] = "small";
constexpr char kLargeIconText[] = "large";
constexpr FileIconSize kLargeIconSize = 2;
// Switches whose value is read as wide text: those ending in the suffix, and one more.
constexpr char kPathSwitchSuffix[] = "-path";
// Listed by itself because it does not end in the suffix above.
constexpr char kWideValueSwitch[] = "user-data-dir";

// Keys of the metrics records.
constexpr char kMemoryKey[] = "memory";
constexpr char kWorkingSetKey[] = "workingSetSize";
constexpr char kPeakWorkingSetKey[] = "peakWorkingSetSize";
constexpr char kPrivateBytesKey[] = "privateBytes";
constexpr char kSharedBytesKey[] = "sharedBytes";
constexpr char kCpuKey[] = "cpu";
constexpr char kProcessorUsageKey[] = "percentCPUUsage";
constexpr char kWakeupsKey[] = "idleWakeupsPerSecond";
constexpr char kPidKey[] = "pid";
constexpr char kTypeKey[] = "type";
// The path names, in the order they are tried.
struct PathName {
  std::string_view name;
  int32_t key;
};
// Names are matched exactly, case included. Several share a key, such as "desktop" and
// "userDesktop" (9) or "appData" and "cache" (109), so setting a path under one name also changes
// what the other answers.
constexpr PathName kPathNames[] = {
    {"appData", 109},
    {"userData", 11000},
    {"cache", 109},
    {"userCache", 11001},
    {"logs", 11002},
    {"home", 5},
    {"temp", 4},
    {"userDesktop", 9},
    {"desktop", 9},
    {"exe", 6},
    {"module", 7},
    {"documents", 1008},
    {"downloads", 1013},
    {"music", 1009},
    {"pictures", 1010},
    {"videos", 1011},
    {"machinePluginFolderPath", 1023},
};

// Prefers the living host's object and falls back to the current one when there is no host. The
// answer can be null, so callers test it on every use instead of keeping it.
ApplicationObject* Application() {
  ApplicationHost* host = ApplicationHost::Get();
  return host != nullptr ? host->application() : ApplicationObject::Current();
}

// One process of the application, with its meter.
struct ProcessEntry {
  int32_t type;
  int32_t pid;
  // Owned by the entry and kept between calls, so it lives exactly as long as the process is
  // listed.
  std::unique_ptr<ProcessMetrics> metrics;
};

// The optional path and argument list after a protocol: each read only when it converts.
using ProtocolHandlerCall = bool (*)(const std::string&, const std::optional<std::u16string>&,
                                     const std::optional<std::vector<std::u16string>>&);
// Serves the three protocol members, which differ only in `call`. An argument is consumed only
// once it has converted: a path and a list give both, a path alone leaves the list unset, and a
// first argument that does not convert leaves both unset. An empty protocol answers false without
// reaching the system.
bool CallProtocolHandler(ProtocolHandlerCall call, const std::string& protocol,
                         ArgumentCursor* cursor) {
  if (protocol.empty()) return false;
  std::optional<std::u16string> executable;
  std::optional<std::vector<std::u16string>> arguments;
  std::string text;
  if (cursor->HasNext() && ScriptValueToUtf8String(cursor->PeekNext(), &text)) {
    executable = base::ConvertUtf8ToWide(text);
    cursor->Advance();
    std::vector<std::u16string> list;
    // Looked at only after a path was read, so a list given in the path's place is not taken as
    // the arguments.
    if (cursor->HasNext() &&
        ScriptArrayToWideStringList(cursor->isolate(), cursor->PeekNext(), &list)) {
      arguments = std::move(list);
      cursor->Advance();
    }
  }
  return call(protocol, executable, arguments);
}

// Its address, not its value, identifies the cached class template.
const int kClassTemplateKey = 0;

// The native object behind the scripts' application instance.
class ApplicationScriptObject final : public ApplicationScriptClient,
                                      public ScriptExposedObject,
                                      private ApplicationObserver,
                                      private runtime_base::ProcessServiceObserver,
                                      private runtime_base::ChildProcessObserver {
 public:
  static const ScriptClassTag kScriptClass;

  static v8::Local<v8::FunctionTemplate> GetClassTemplate(v8::Isolate* isolate);
  // Makes the object and its wrapper; an empty handle when the engine makes no instance.
  static v8::Local<v8::Object> Create(v8::Isolate* isolate);

  // Undoes what the constructor joined, since the slot and the lists hold plain pointers to this
  // object. The application is looked up afresh because it may have gone before this object.
  ~ApplicationScriptObject() override {
    if (ApplicationObjectSlot* client = ApplicationObjectSlot::Get()) {
      client->ClearCurrentApplicationObject(this);
    }
    if (ApplicationObject* application = Application()) application->observers().Remove(this);
    runtime_base::ProcessService::Get()->RemoveObserver(this);
    runtime_base::RemoveChildProcessObserver(this);
    // Icon loads still under way are called off, as their replies are meant for this object.
    icon_loads_.CancelEverything();
  }

  // Stored as given, without a check; CurrentApplicationPathText hands the same text to native
  // callers.
  void SetAppPath(const std::u16string& text) { app_path_ = text; }
  std::u16string GetAppPath() { return app_path_; }

  // ApplicationScriptClient:
  void OnCertificateProblem(runtime_base::HostedPageContents* contents, int net_error,
                            const std::string& url,
                            const base::RefPtr<runtime_base::X509Certificate>& certificate,
                            base::Callback<void(bool)> decide) override {
    // Passes the decision by address so that the event code can take it over. A callback still set
    // afterwards is therefore unanswered, and the line below it settles the matter.
    EmitCertificateErrorEvent(this, contents, url, net_error, certificate, &decide);
    // What no listener took is refused.
    if (decide) decide.RunOnce(false);
  }
  void OnClientCertificateChoice(
      runtime_base::HostedPageContents* contents,
      const runtime_base::ClientCertificateRequest& request,
      std::unique_ptr<runtime_base::ClientCertificateReply> reply) override {
    // The reply is moved along, so from here the event code owns it and has to see to its answer.
    EmitClientCertificateEvent(this, contents, request, std::move(reply));
  }
  std::u16string AppPathText() const override { return app_path_; }
  void SetPath(v8::Isolate* isolate, const std::string& name, const base::FilePath& path);
  std::u16string GetPath(v8::Isolate* isolate, const std::string& name);
  void GetFileIcon(const base::FilePath& path, ArgumentCursor* cursor);
  bool MakeSingleInstance(const base::RefPtr<ScriptFunctionHolder>& callback);
  // Does nothing when no lock is held; afterwards MakeSingleInstance can be called again with
  // another callback.
  void ReleaseSingleInstance() { instance_lock_.reset(); }
  v8::Local<v8::Value> GetAppMetrics(v8::Isolate* isolate);
  void SetAssistiveSupportEnabled(bool enabled);
  // The before-ready operations: each throws once the application is ready.
  void DisableHardwareAcceleration(v8::Isolate* isolate);
  void DisableDomainBlockingFor3DApis(v8::Isolate* isolate);
  void EnableMixedSandbox(v8::Isolate* isolate);

 private:
  // Private, so Create is the way in. The object joins the application's observers only if an
  // application exists at this moment; there is no later attempt.
  ApplicationScriptObject() : ScriptExposedObject(&kScriptClass) {
    if (ApplicationObjectSlot* client = ApplicationObjectSlot::Get()) {
      client->set_current_application_object(this);
    }
    if (ApplicationObject* application = Application()) application->observers().Add(this);
    runtime_base::ProcessService::Get()->AddObserver(this);
    runtime_base::AddChildProcessObserver(this);
    // The main process is entered by hand; the other entries come from the child process
    // notifications.
    AddProcess(runtime_base::kMainProcessKind, static_cast<int32_t>(getpid()));
  }

  // Records a process with a meter of its own, replacing an entry of the same id.
  void AddProcess(int32_t kind, int32_t pid) {
    // Replacing the whole entry matters when the system reuses a process id: the new process
    // starts with a fresh meter, not with figures of the old one.
    processes_.insert_or_assign(
        pid, ProcessEntry{kind, pid, std::make_unique<ProcessMetrics>(static_cast<pid_t>(pid))});
  }

  // Emits and lets the runtime loop see what the listeners scheduled.
  template <typename... Payload>
  bool Emit(const char* name, const Payload&... payload) {
    // Callers that ask a question, such as the two quit events and open-file, pass this result on
    // as their `prevent` answer.
    bool handled = EmitEvent(this, name, payload...);
    if (ApplicationHost* host = ApplicationHost::Get()) host->bridge()->WakeUp();
    return handled;
  }

  void OnIconLoaded(base::RefPtr<ScriptFunctionHolder> callback, FileIconImage* image);
  // Runs the single-instance callback with a later launch's arguments and working directory.
  static void RunInstanceCallback(base::RefPtr<ScriptFunctionHolder> callback,
                                  std::vector<std::u16string> arguments, std::u16string directory);

  // ApplicationObserver:
  void OnQuitRequested(bool* prevent) override { *prevent = Emit(kBeforeQuitEvent); }
  void OnQuitImminent(bool* prevent) override { *prevent = Emit(kWillQuitEvent); }
  void OnAllWindowsClosed() override { Emit(kAllWindowsClosedEvent); }
  void OnQuit() override {
    // Read at the moment of the quit, so listeners get the code that an exit has stored by then,
    // or 0 when there is no slot.
    int32_t* slot = GetExitCodeSlot();
    Emit(kQuitEvent, slot != nullptr ? *slot : 0);
    // Released after the event, so the lock is still held while the quit listeners run.
    instance_lock_.reset();
  }
  void OnOpenFile(const std::u16string& path, bool* prevent) override {
    *prevent = Emit(kOpenFileEvent, base::ConvertWideToUtf8(path));
  }
  void OnOpenUrl(const std::u16string& url) override {
    Emit(kOpenUrlEvent, base::ConvertWideToUtf8(url));
  }
  void OnActivate(int32_t window_count) override { Emit(kActivateEvent, window_count); }
  void OnLogin(LoginRequest* request, const base::ValueDictionary* details) override {
    EmitLoginEvent(this, request, details);
  }
  void OnAccessibilitySupportChanged() override {
    // Carries the state as it is now, so whoever sends the notification must have changed the
    // state first.
    Emit(kAssistiveSupportEvent, runtime_base::AssistiveSupportState::Get()->IsEnabled());
  }

  // runtime_base::ProcessServiceObserver:
  void OnProcessStatus(int32_t status) override {
    // Emitted for every status reported; the payload is true for a killed process and false for
    // any other status.
    Emit(kDrawingProcessEvent, status == runtime_base::kProcessStatusKilled);
  }
  void OnLaunchStarting() override { Emit(kWillFinishLaunchingEvent); }

  // runtime_base::ChildProcessObserver:
  void OnChildProcessLaunched(const runtime_base::ChildProcessData& child) override {
    AddProcess(child.process_kind, child.process_id);
  }
  void OnChildProcessExited(const runtime_base::ChildProcessData& child) override {
    // An id that was never recorded is simply not found, and nothing happens.
    processes_.erase(child.process_id);
  }
  void OnLaunched(const base::ValueDictionary* launch_info) override {
    const base::ValueDictionary empty;
    // Listeners get an empty dictionary when there is no launch information. `info` is a
    // reference, so `empty` needs its own variable that lives until the event has been emitted.
    const base::Value& info = launch_info != nullptr ? *launch_info : empty;
    Emit(kReadyEvent, info);
  }

  std::u16string app_path_;
  // Set while this process counts as the running instance; its presence makes a second
  // MakeSingleInstance return at once.
  std::unique_ptr<SingleInstanceLock> instance_lock_;
  // Keyed by process id, the one value that launch and exit notifications share.
  std::unordered_map<int32_t, ProcessEntry> processes_;
  // Collects the loads started by GetFileIcon, so that the destructor can cancel them together.
  base::TaskCancelRegistry icon_loads_;
  // Declared last and so destroyed first: links handed out stop working before the other members
  // go.
  base::WeakLinkIssuerFor<ApplicationScriptObject> weak_links_{this};
};

const ScriptClassTag ApplicationScriptObject::kScriptClass = {kClassName, nullptr};

void ApplicationScriptObject::SetPath(v8::Isolate* isolate, const std::string& name,
                                      const base::FilePath& path) {
  // Checked here because the override below is told that the path is absolute and does not get to
  // decide it.
  if (!path.HasAbsoluteForm()) {
    ThrowErrorKindB(isolate, kRelativePathMessage);
    return;
  }
  const int32_t key = PathNameToKey(name);
  // Nothing is created on disk. An unknown name (-1) and a refused override both fall through to
  // the same error.
  if (key != -1 && base::OverridePathForKey(key, path, /*is_absolute=*/true, /*create=*/false)) {
    return;
  }
  ThrowErrorKindB(isolate, kUnknownOverrideMessage);
}

// For an unknown name such as "foo" it throws "The application has no path named 'foo'"; a known
// name whose path cannot be found gives the same text. The empty string returned then is not seen
// by the script, which gets the exception.
std::u16string ApplicationScriptObject::GetPath(v8::Isolate* isolate, const std::string& name) {
  const int32_t key = PathNameToKey(name);
  base::FilePath path;
  if (key != -1 && base::GetPathForKey(key, &path)) return path.value();
  ThrowErrorKindB(isolate, std::string(kUnknownPathPrefix) + name + kUnknownPathSuffix);
  return std::u16string();
}

void ApplicationScriptObject::GetFileIcon(const base::FilePath& path, ArgumentCursor* cursor) {
  v8::Isolate* isolate = cursor->isolate();
  FileIconSize size = kFileIconNormal;
  // A function is an object to the engine as well, so without the last test a callback given right
  // after the path would be swallowed as the options.
  if (cursor->HasNext() && cursor->PeekNext()->IsObject() && !cursor->PeekNext()->IsFunction()) {
    ScriptDictionary options(isolate, cursor->PeekNext().As<v8::Object>());
    cursor->Advance();
    std::string text;
    // A missing size, or a text other than the two known ones, leaves the normal size in place.
    if (options.GetString(kIconSizeKey, &text)) {
      if (text == kSmallIconText) size = kFileIconSmall;
      if (text == kLargeIconText) size = kLargeIconSize;
    }
  }
  if (!cursor->HasNext() || !cursor->PeekNext()->IsFunction()) {
    ThrowErrorKindB(isolate, kIconCallbackMessage);
    return;
  }
  base::RefPtr<ScriptFunctionHolder> callback =
      ScriptFunctionHolder::Create(isolate, cursor->PeekNext().As<v8::Function>());
  cursor->Advance();
  FileIconCache* cache = ApplicationHost::Get()->file_icon_cache();
  // An icon already in the cache is delivered before getFileIcon returns; otherwise the callback
  // runs when the load is done. Scripts may see either order.
  if (FileIconImage* icon = cache->Lookup(path, size)) {
    OnIconLoaded(callback, icon);
    return;
  }
  // The load holds the callback itself but this object only through a weak link, and is noted in
  // the registry so that destruction can cancel it.
  cache->Load(
      path, size,
      base::BindOnce(&ApplicationScriptObject::OnIconLoaded, weak_links_.GetWeakLink(), callback),
      &icon_loads_);
}

void ApplicationScriptObject::OnIconLoaded(base::RefPtr<ScriptFunctionHolder> callback,
                                           FileIconImage* image) {
  v8::Isolate* isolate = this->isolate();
  // Without an isolate there is nowhere to run the callback, so the result is dropped.
  if (isolate == nullptr) return;
  // A finished load arrives from the task loop, where no script call has opened a handle scope.
  v8::HandleScope handles(isolate);
  v8::Local<v8::Function> function = callback->Get();
  if (function.IsEmpty()) return;
  // Enters the function's own context, so the error and image objects made below belong to it.
  v8::Context::Scope context_scope(function->GetCreationContextChecked());
  // Relies on the cache holding images of this type; storing another kind there would make the
  // cast invalid.
  const auto* icon = static_cast<const FileTypeIconImage*>(image);
  v8::Local<v8::Value> arguments[2];
  // The callback takes an error first and an image second. A null icon and an icon with an empty
  // image both count as failures, and even then the second argument is an image object, though an
  // empty one.
  if (icon != nullptr && !icon->image().IsEmpty()) {
    arguments[0] = v8::Null(isolate);
    arguments[1] = AppImage::Wrap(isolate, icon->image()).first;
  } else {
    arguments[0] = v8::Exception::Error(MakeScriptString(isolate, kIconFailedMessage));
    arguments[1] = AppImage::CreateEmpty(isolate).first;
  }
  CallHeldFunction(isolate, *callback, 2, arguments);
  if (ApplicationHost* host = ApplicationHost::Get()) host->bridge()->WakeUp();
}

// True tells the script that another process takes over and this one should end; false means carry
// on. If Create succeeds the code stays 0, the lock is kept and the answer is false. If it fails
// and no running instance is found, the code becomes 2, the lock is dropped and the answer is
// true.
bool ApplicationScriptObject::MakeSingleInstance(
    const base::RefPtr<ScriptFunctionHolder>& callback) {
  // While a lock is held, a further call changes nothing: its callback is not used and the first
  // one stays in force.
  if (instance_lock_ != nullptr) return false;
  base::FilePath directory;
  // Without the application's directory there is nothing to place the lock in; the script carries
  // on as if it were the first instance.
  if (!base::GetPathForKey(kApplicationDirectoryKey, &directory)) return false;
  // The handler copies the holder, so the script function stays reachable for as long as the lock
  // exists. It captures no pointer to this object.
  instance_lock_ = std::make_unique<SingleInstanceLock>(
      directory, [callback](const std::vector<std::u16string>& arguments,
                            const std::u16string& current_directory) {
        ApplicationObject* application = Application();
        // Before the application is ready the callback is not run from inside the handler but
        // posted to the thread, with its own copies of the arguments and directory.
        if (application != nullptr && application->launched()) {
          RunInstanceCallback(callback, arguments, current_directory);
        } else {
          base::GetCurrentTaskRunner()->PostTask(
              KILN_FROM_HERE, base::BindOnce(&ApplicationScriptObject::RunInstanceCallback,
                                             callback, arguments, current_directory));
        }
        // Once a quit is requested the answer turns false, because this instance will not be there
        // to serve the later launch.
        return application == nullptr || !application->quit_requested();
      });
  int32_t code = 0;
  if (!instance_lock_->Create()) {
    code = instance_lock_->NotifyOtherProcess();
    // No running instance to hand over to, yet no lock either: this process ends as well.
    if (code == SingleInstanceLock::kNoRunningInstance) code = 2;
  }
  // Codes 1 to 3 end this process's claim. With any other code the lock object stays and the
  // script goes on.
  if (code >= 1 && code <= 3) {
    instance_lock_.reset();
    return true;
  }
  return false;
}

// Static, so a posted call needs nothing but the callback holder, even if the application script
// object has been deleted meanwhile.
void ApplicationScriptObject::RunInstanceCallback(base::RefPtr<ScriptFunctionHolder> callback,
                                                  std::vector<std::u16string> arguments,
                                                  std::u16string directory) {
  v8::Isolate* isolate = callback->isolate();
  v8::HandleScope handles(isolate);
  v8::Local<v8::Function> function = callback->Get();
  // The held function may be gone by the time a posted call runs; then nothing is called.
  if (function.IsEmpty()) return;
  v8::Local<v8::Context> context = function->GetCreationContextChecked();
  v8::Context::Scope context_scope(context);
  v8::Local<v8::Array> list = v8::Array::New(isolate, static_cast<int>(arguments.size()));
  // A store that yields nothing means the engine has an exception pending, so filling stops there.
  for (size_t i = 0; i < arguments.size(); ++i) {
    if (list->Set(context, static_cast<uint32_t>(i), MakeScriptWideString(isolate, arguments[i]))
            .IsNothing()) {
      break;
    }
  }
  v8::Local<v8::Value> values[2] = {list, MakeScriptWideString(isolate, directory)};
  CallHeldFunction(isolate, *callback, 2, values);
  if (ApplicationHost* host = ApplicationHost::Get()) host->bridge()->WakeUp();
}

// Makes one record per known process. The order is that of the hash map and so unspecified;
// scripts must find a process by its pid, not by its position.
v8::Local<v8::Value> ApplicationScriptObject::GetAppMetrics(v8::Isolate* isolate) {
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  v8::Local<v8::Array> list = v8::Array::New(isolate, static_cast<int>(processes_.size()));
  uint32_t index = 0;
  for (auto& [pid, entry] : processes_) {
    ScriptDictionary process = ScriptDictionary::Create(isolate);
    ScriptDictionary memory = ScriptDictionary::Create(isolate);
    ProcessMemoryFigures figures;
    // A process may have ended before its exit notification arrives. A failed read then gives
    // zeros for the working set instead of an error for the whole list.
    const bool read = entry.metrics->ReadMemory(&figures);
    memory.SetUnsignedNumber(kWorkingSetKey, read ? figures.working_set_kb : 0);
    memory.SetUnsignedNumber(kPeakWorkingSetKey, read ? figures.peak_working_set_kb : 0);
    // Left out rather than set to 0 when the figures are not available, so scripts have to expect
    // these two keys to be missing.
    if (read && figures.has_page_figures) {
      memory.SetUnsignedNumber(kPrivateBytesKey, figures.private_kb);
      memory.SetUnsignedNumber(kSharedBytesKey, figures.shared_kb);
    }
    process.SetObject(kMemoryKey, memory);
    ScriptDictionary cpu = ScriptDictionary::Create(isolate);
    cpu.SetValue(kProcessorUsageKey, v8::Number::New(isolate, entry.metrics->ProcessorUsage()));
    // A fixed 0: no wake-ups are measured here, but the key is present in each record.
    cpu.SetInteger(kWakeupsKey, 0);
    process.SetObject(kCpuKey, cpu);
    process.SetInteger(kPidKey, entry.pid);
    process.SetString(kTypeKey, runtime_base::ProcessKindText(entry.type));
    if (list->Set(context, index++, process.GetHandle()).IsNothing()) break;
  }
  return list;
}

void ApplicationScriptObject::SetAssistiveSupportEnabled(bool enabled) {
  // Set before the notification, because this object's own observer method reads the state back to
  // fill the event.
  runtime_base::AssistiveSupportState::Get()->SetEnabled(enabled);
  if (ApplicationObject* application = Application()) {
    application->NotifyAccessibilitySupportChanged();
  }
}

namespace {

// The gate of the before-ready operations. With no application object it answers false, so the
// operations are let through.
bool IsLaunched() {
  ApplicationObject* application = Application();
  return application != nullptr && application->launched();
}

}  // namespace

void ApplicationScriptObject::DisableHardwareAcceleration(v8::Isolate* isolate) {
  if (IsLaunched()) {
    ThrowErrorKindB(isolate, kHardwareAfterReadyMessage);
    return;
  }
  runtime_base::ProcessService::Get()->DisableHardwareAcceleration();
}

void ApplicationScriptObject::DisableDomainBlockingFor3DApis(v8::Isolate* isolate) {
  if (IsLaunched()) {
    ThrowErrorKindB(isolate, kDomainBlockingAfterReadyMessage);
    return;
  }
  runtime_base::ProcessService::Get()->DisableDomainBlockingFor3DApis();
}

void ApplicationScriptObject::EnableMixedSandbox(v8::Isolate* isolate) {
  if (IsLaunched()) {
    ThrowErrorKindB(isolate, kMixedSandboxAfterReadyMessage);
    return;
  }
  base::CommandLine* line = base::CommandLine::MutableProcessInstance();
  if (line == nullptr) return;
  // Handles a line such as {"kiln", "--no-sandbox", "app"}: it is reloaded as {"kiln", "app"} and
  // the mixed switch is added after that. Arguments are compared whole, so only the exact written
  // form is dropped.
  if (line->ContainsSwitch(kNoSandboxSwitch)) {
    // A separate list, because reloading the line replaces the very arguments being walked
    // through.
    std::vector<std::u16string> kept;
    for (const std::u16string& argument : line->argv()) {
      if (argument != kNoSandboxArgument) kept.push_back(argument);
    }
    line->LoadFromArgumentList(kept);
  }
  line->AddSwitch(kMixedSandboxSwitch, std::u16string());
}

v8::Local<v8::FunctionTemplate> ApplicationScriptObject::GetClassTemplate(v8::Isolate* isolate) {
  // The builder runs once per isolate. The exported constructor and the instance therefore come
  // from the same template, which lets `instanceof` work in scripts.
  return GetCachedTemplate<v8::FunctionTemplate>(isolate, &kClassTemplateKey, [&] {
    v8::Local<v8::FunctionTemplate> class_template = v8::FunctionTemplate::New(isolate);
    // Room for the native pointer that ties an instance to its object; members that read the
    // receiver depend on it.
    class_template->InstanceTemplate()->SetInternalFieldCount(1);
    class_template->SetClassName(
        v8::String::NewFromUtf8(isolate, kClassName, v8::NewStringType::kNormal).ToLocalChecked());
    v8::Local<v8::ObjectTemplate> prototype = class_template->PrototypeTemplate();
    auto add = [&](const char* name, v8::Local<v8::FunctionTemplate> member) {
      prototype->Set(
          v8::String::NewFromUtf8(isolate, name, v8::NewStringType::kInternalized).ToLocalChecked(),
          member);
    };
    // Members of the application object; the receiver is not read.
    auto application = [&](const char* name, auto function) {
      // The functions capture nothing and look the application up on each call, since the cached
      // template can outlive the application object.
      add(name, CreateFunctionTemplate(isolate, base::BindRepeating(function)));
    };
    application("quit", [] {
      if (ApplicationObject* a = Application()) a->Quit();
    });
    // Hands over the cursor, so reading the exit code is left to the application object.
    application("exit", [](ArgumentCursor* cursor) {
      if (ApplicationObject* a = Application()) a->Exit(cursor);
    });
    application("focus", [] { FocusOwnWindow(); });
    // Without an application object the getters answer an empty string, false or 0 instead of
    // throwing.
    application("getVersion", [] {
      ApplicationObject* a = Application();
      return a != nullptr ? a->GetVersion() : std::string();
    });
    application("setVersion", [](const std::string& text) {
      if (ApplicationObject* a = Application()) a->SetVersion(text);
    });
    application("getName", [] {
      ApplicationObject* a = Application();
      return a != nullptr ? a->GetName() : std::string();
    });
    application("setName", [](const std::string& text) {
      if (ApplicationObject* a = Application()) a->SetName(text);
      // Done even when there is no application object, so the directory name follows the last name
      // set.
      SetApplicationDirectoryName(text);
    });
    application("isReady", [] {
      ApplicationObject* a = Application();
      return a != nullptr && a->launched();
    });
    application("addRecentDocument", [](const std::u16string& path) {
      if (ApplicationObject* a = Application()) AddToRecentDocuments(a, path);
    });
    application("clearRecentDocuments", [] {
      if (ApplicationObject* a = Application()) ClearRecentDocumentList(a);
    });
    application("setAppUserModelId", [](const std::u16string& id) {
      if (ApplicationObject* a = Application()) SetProcessAppModelId(a, id);
    });
    application("isDefaultProtocolClient", [](const std::string& protocol, ArgumentCursor* cursor) {
      return CallProtocolHandler(&IsUrlProtocolRegistered, protocol, cursor);
    });
    application("setAsDefaultProtocolClient",
                [](const std::string& protocol, ArgumentCursor* cursor) {
                  return CallProtocolHandler(&RegisterUrlProtocol, protocol, cursor);
                });
    application("removeAsDefaultProtocolClient",
                [](const std::string& protocol, ArgumentCursor* cursor) {
                  return CallProtocolHandler(&UnregisterUrlProtocol, protocol, cursor);
                });
    application("isInAppFolder", [] { return false; });
    // The count is the integer the application object stores; nothing is asked of the desktop.
    application("getBadgeCount", [] {
      ApplicationObject* a = Application();
      return a != nullptr ? a->GetStoredInteger() : 0;
    });
    application("setLoginItemSettings", [](const StartupRegistration& registration) {
      WriteStartupRegistration(Application(), registration);
    });
    application("setUserTasks", [](const std::vector<ShellTaskEntry>& tasks) {
      ApplicationObject* a = Application();
      // False both when there is no application object, and so no model id to file the tasks
      // under, and when replacing them fails.
      return a != nullptr && ReplaceUserTasks(GetProcessAppModelId(a), tasks);
    });
    // Members of the native object behind the receiver.
    add("setAppPath",
        CreateMemberTemplate(isolate, BindMethod(&ApplicationScriptObject::SetAppPath)));
    add("getAppPath",
        CreateMemberTemplate(isolate, BindMethod(&ApplicationScriptObject::GetAppPath)));
    add("setPath", CreateMemberTemplate(isolate, BindMethod(&ApplicationScriptObject::SetPath)));
    add("getPath", CreateMemberTemplate(isolate, BindMethod(&ApplicationScriptObject::GetPath)));
    // Does nothing and reads no argument; the member exists, so calling it raises no error.
    add("setDesktopName",
        CreateMemberTemplate(isolate, base::BindRepeating([](ApplicationScriptObject*) {})));
    add("getFileIcon",
        CreateMemberTemplate(isolate, BindMethod(&ApplicationScriptObject::GetFileIcon)));
    add("makeSingleInstance",
        CreateMemberTemplate(isolate, BindMethod(&ApplicationScriptObject::MakeSingleInstance)));
    add("releaseSingleInstance",
        CreateMemberTemplate(isolate, BindMethod(&ApplicationScriptObject::ReleaseSingleInstance)));
    add("getAppMetrics",
        CreateMemberTemplate(isolate, BindMethod(&ApplicationScriptObject::GetAppMetrics)));
    // A second name for getAppMetrics: same method, same records.
    add("getAppMemoryInfo",
        CreateMemberTemplate(isolate, BindMethod(&ApplicationScriptObject::GetAppMetrics)));
    add("getLocale",
        CreateMemberTemplate(isolate, base::BindRepeating([](ApplicationScriptObject*) {
                               return runtime_base::GetApplicationLocale("");
                             })));
    add("isAccessibilitySupportEnabled",
        CreateMemberTemplate(isolate, base::BindRepeating([](ApplicationScriptObject*) {
                               return runtime_base::AssistiveSupportState::Get()->IsEnabled();
                             })));
    add("setAccessibilitySupportEnabled",
        CreateMemberTemplate(isolate,
                             BindMethod(&ApplicationScriptObject::SetAssistiveSupportEnabled)));
    add("disableHardwareAcceleration",
        CreateMemberTemplate(isolate,
                             BindMethod(&ApplicationScriptObject::DisableHardwareAcceleration)));
    add("disableDomainBlockingFor3DAPIs",
        CreateMemberTemplate(isolate,
                             BindMethod(&ApplicationScriptObject::DisableDomainBlockingFor3DApis)));
    add("getGPUFeatureStatus",
        CreateMemberTemplate(isolate,
                             base::BindRepeating([](ApplicationScriptObject*, v8::Isolate* i) {
                               // The status can be null; scripts then get an empty object, so they
                               // can read keys without testing for null.
                               std::unique_ptr<base::ValueDictionary> features =
                                   runtime_base::ProcessService::Get()->GetFeatureStatus();
                               const base::ValueDictionary empty;
                               return ToScriptValue(i, features != nullptr ? *features : empty);
                             })));
    add("enableMixedSandbox",
        CreateMemberTemplate(isolate, BindMethod(&ApplicationScriptObject::EnableMixedSandbox)));
    add("getLoginItemSettings",
        CreateMemberTemplate(isolate,
                             base::BindRepeating([](ApplicationScriptObject*, ArgumentCursor* c) {
                               return QueryStartupRegistration(Application(), c);
                             })));
    add("getJumpListSettings",
        CreateMemberTemplate(isolate,
                             base::BindRepeating([](ApplicationScriptObject*, v8::Isolate* i) {
                               ApplicationObject* a = Application();
                               // An empty model id stands in when there is no application object;
                               // setJumpList does the same.
                               JumpList list(a != nullptr ? GetProcessAppModelId(a) : u"");
                               return JumpListSettings(i, &list);
                             })));
    add("setJumpList",
        CreateMemberTemplate(
            isolate, base::BindRepeating([](ApplicationScriptObject*, ArgumentCursor* c) {
              ApplicationObject* a = Application();
              return ReplaceJumpList(a != nullptr ? GetProcessAppModelId(a) : u"", c);
            })));
    add("relaunch", CreateMemberTemplate(isolate, base::BindRepeating([](ApplicationScriptObject*,
                                                                         ArgumentCursor* c) {
                                           return RelaunchApplication(c);
                                         })));
    return class_template;
  });
}

// Needs an entered context. The wrapper comes first because constructing the native object joins
// the observer lists: if the engine fails to make an instance, nothing has been registered and
// nothing needs undoing.
v8::Local<v8::Object> ApplicationScriptObject::Create(v8::Isolate* isolate) {
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  v8::Local<v8::Function> constructor;
  v8::Local<v8::Object> wrapper;
  if (!GetClassTemplate(isolate)->GetFunction(context).ToLocal(&constructor) ||
      !constructor->NewInstance(context).ToLocal(&wrapper)) {
    return {};
  }
  auto* object = new ApplicationScriptObject();
  object->AttachWrapper(isolate, wrapper);
  return wrapper;
}

// appendSwitch(name, value?).
void AppendSwitch(const std::string& name, ArgumentCursor* cursor) {
  base::CommandLine* line = base::CommandLine::MutableProcessInstance();
  if (line == nullptr) return;
  std::string_view suffix = kPathSwitchSuffix;
  // Decides how the value is stored. "user-data-dir" and names ending in "-path" take wide text;
  // others are added as narrow text.
  bool wide = name == kWideValueSwitch;
  // Also keeps the substr below in range. For "Log-PATH" the tail is "-PATH", which folds to
  // "-path" and matches; "path" has four characters and is skipped.
  if (name.size() > 4 && name.size() >= suffix.size()) {
    std::string_view tail = std::string_view(name).substr(name.size() - suffix.size());
    bool same = true;
    for (size_t i = 0; i < suffix.size(); ++i) {
      char c = tail[i];
      // Folds ASCII letters only, so the outcome does not depend on the locale.
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
      same &= c == suffix[i];
    }
    wide |= same;
  }
  // A missing value still adds the switch: with an empty value for the wide names, bare for the
  // others.
  if (!cursor->HasNext()) {
    cursor->SetInsufficient();
    if (wide) {
      line->AddSwitch(name, std::u16string());
    } else {
      line->AddBareSwitch(name);
    }
    return;
  }
  std::u16string wide_value;
  std::string narrow_value;
  if (wide) {
    std::string text;
    // A value that does not convert is left on the cursor, and the switch is then added with an
    // empty value.
    if (ScriptValueToUtf8String(cursor->PeekNext(), &text)) {
      wide_value = base::ConvertUtf8ToWide(text);
      cursor->Advance();
    }
    line->AddSwitch(name, wide_value);
  } else if (ScriptValueToUtf8String(cursor->PeekNext(), &narrow_value)) {
    cursor->Advance();
    // For example, appendSwitch("lang", "de") ends here, while a path given for "user-data-dir"
    // goes through the wide branch above.
    line->AddSwitchAscii(name, narrow_value);
  } else {
    line->AddBareSwitch(name);
  }
}

void AppendArgument(const std::string& text) {
  // Changes the line of the whole process, as appendSwitch does, and does nothing when that line
  // does not exist.
  if (base::CommandLine* line = base::CommandLine::MutableProcessInstance()) {
    line->AddArgumentUtf8(text);
  }
}

v8::Local<v8::Value> ReadArchiveFile(v8::Isolate* isolate, const std::u16string& path) {
  std::string bytes;
  // Unreadable files give undefined, which keeps them apart from an empty file, whose result is an
  // empty string.
  if (!ReadFileAllowingArchive(path, &bytes)) return v8::Undefined(isolate);
  return MakeScriptString(isolate, bytes);
}

bool IsInArchive(const std::u16string& path) {
  std::u16string archive, inner;
  // Only the yes or no is wanted; the two parts the split produces are thrown away.
  return SplitArchivePath(path, &archive, &inner);
}

// Registration takes the addresses of these records, so they have static storage and last as long
// as the process.
const BuiltinModuleRecord kApplicationModule = {kApplicationModuleName, &InstallApplicationModule};
const BuiltinModuleRecord kArchiveModule = {kArchiveModuleName, &InstallArchiveModule};

}  // namespace

std::optional<std::u16string> CurrentApplicationPathText() {
  ApplicationObjectSlot* client = ApplicationObjectSlot::Get();
  // No value means that no application object exists. An empty text is a different answer: the
  // object is there, but its path has not been set.
  if (client == nullptr || client->current_application_object() == nullptr) return std::nullopt;
  return client->current_application_object()->AppPathText();
}

// Answers -1 for an unknown name, which SetPath and GetPath test before using the key. "cache",
// for instance, gives 109.
int32_t PathNameToKey(std::string_view name) {
  for (const PathName& entry : kPathNames) {
    if (entry.name == name) return entry.key;
  }
  return -1;
}

void RegisterApplicationModules() {
  RegisterBuiltinModule(&kApplicationModule);
  RegisterBuiltinModule(&kArchiveModule);
}

void InstallApplicationModule(v8::Local<v8::Object> exports, v8::Local<v8::Value>,
                              v8::Local<v8::Context> context) {
  v8::Isolate* isolate = context->GetIsolate();
  v8::Local<v8::Function> constructor;
  // If the class cannot be made, its name is missing from the exports and the installation goes on
  // with the rest.
  if (ApplicationScriptObject::GetClassTemplate(isolate)->GetFunction(context).ToLocal(
          &constructor)) {
    exports->Set(context, MakeScriptString(isolate, kClassName), constructor).Check();
  }
  // Each installation makes a new instance, and its constructor puts it in the slot as the current
  // application object.
  v8::Local<v8::Object> instance = ApplicationScriptObject::Create(isolate);
  if (!instance.IsEmpty()) {
    exports->Set(context, MakeScriptString(isolate, kInstanceName), instance).Check();
  }
  SetModuleFunction(context, exports, kAppendSwitchName, &AppendSwitch);
  SetModuleFunction(context, exports, kAppendArgumentName, &AppendArgument);
}

void InstallArchiveModule(v8::Local<v8::Object> exports, v8::Local<v8::Value>,
                          v8::Local<v8::Context> context) {
  // Both functions take plain paths and keep no state, so this module needs no native object of
  // its own.
  SetModuleFunction(context, exports, "readFile", &ReadArchiveFile);
  SetModuleFunction(context, exports, "isInArchive", &IsInArchive);
}

}  // namespace app
