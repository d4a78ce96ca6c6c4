#include "app/api/application/application_host.h"

#include <stdio.h>

#include <utility>
#include <vector>

#include "app/api/application/early_services.h"
#include "app/api/application/startup_host.h"
#include "app/api/network/login_request.h"
#include "app/host/application_entry.h"
#include "app/host/archive_file_access.h"
#include "app/host/executable_texts.h"
#include "app/host/exit_code_slot.h"
#include "app/services/base_layer_delegates.h"
#include "app/services/file_type_icon_request.h"
#include "app/services/inspection/remote_debugging_port.h"
#include "base/callback/bind.h"
#include "base/check/check.h"
#include "base/files/file_system_queries.h"
#include "base/process/logging.h"
#include "base/text/utf_conversion.h"
#include "base/values/value_dictionary.h"
#include "runtime_base/ui/application_requests.h"
#include "runtime_base/url/scheme_registry.h"

namespace app {

namespace {

ApplicationHost* g_host = nullptr;
// The environments hosts let go of: kept reachable until the process ends.
std::vector<MainScriptEnvironment*>* g_kept_environments = nullptr;
MainScriptEnvironmentFactory g_environment_factory = nullptr;

bool HasArchiveExtension(const base::FilePath& path) {
  std::u16string extension = path.LastExtensionText();
  std::u16string_view wanted = kArchiveFileExtension;
  if (extension.size() != wanted.size()) return false;
  for (size_t i = 0; i < wanted.size(); ++i) {
    char16_t unit = extension[i];
    if (unit >= u'A' && unit <= u'Z') unit = static_cast<char16_t>(unit - u'A' + u'a');
    if (unit != wanted[i]) return false;
  }
  return true;
}

std::string Utf8(const base::FilePath& path) { return path.ToUtf8Text(); }

// The desktop's requests go to the application object; a file counts as taken when a listener
// claimed it, an address or an activation when there is an application to hear it.
bool DeliverDesktopRequest(const runtime_base::ApplicationRequest& request) {
  ApplicationObject* application = g_host != nullptr ? g_host->application() : nullptr;
  if (application == nullptr) return false;
  switch (request.kind) {
    case runtime_base::ApplicationRequest::kOpenFile:
      return application->NotifyOpenFile(request.target);
    case runtime_base::ApplicationRequest::kOpenUrl:
      application->NotifyOpenUrl(request.target);
      return true;
    case runtime_base::ApplicationRequest::kActivate:
      application->NotifyActivate();
      return true;
  }
  return false;
}

}  // namespace

void SetMainScriptEnvironmentFactory(MainScriptEnvironmentFactory factory) {
  g_environment_factory = factory;
}

std::unique_ptr<MainScriptEnvironment> MakeMainScriptEnvironment() {
  return g_environment_factory != nullptr ? g_environment_factory() : nullptr;
}

bool FindApplicationArgument(const base::CommandLine& line, base::FilePath* out) {
  const std::vector<std::u16string>& argv = line.argv();
  for (size_t i = line.first_plain(); i < argv.size(); ++i) {
    if (argv[i] == u"--") continue;
    *out = base::FilePath(argv[i]);
    return true;
  }
  return false;
}

bool ResolveApplicationLocation(const base::FilePath& argument, ApplicationLocation* location,
                                std::string* error) {
  if (!HasArchiveExtension(argument) || base::IsExistingDirectory(argument)) {
    ApplicationEntry entry;
    if (!ResolveApplicationEntry(argument, &entry, error)) return false;
    location->path = entry.folder;
    location->is_archive = false;
    return true;
  }
  base::FilePath archive = argument;
  base::FilePath working;
  if (!archive.HasAbsoluteForm() && base::ReadWorkingDirectory(&working)) {
    archive = working.AddComponent(argument);
  }
  if (GetCachedArchiveReader(archive.value()) == nullptr) {
    *error = Utf8(archive) + ": the application archive cannot be read";
    return false;
  }
  std::string manifest;
  if (!ReadFileAllowingArchive(archive.AddAsciiComponent(kManifestName).value(), &manifest)) {
    *error = Utf8(archive.AddAsciiComponent(kManifestName)) + ": the application has no manifest";
    return false;
  }
  location->path = archive;
  location->is_archive = true;
  return true;
}

ApplicationHost::ApplicationHost(const base::CommandLine& line,
                                 std::unique_ptr<MainScriptEnvironment> script_environment)
    : line_(line),
      application_(std::make_unique<ApplicationObject>()),
      // Owned through the raw pointer from here on, and let go of at destruction.
      script_environment_(script_environment.release()),
      bridge_(
          std::make_unique<RuntimeLoopBridge>(RuntimeLoopBridge::kMainProcess, uv_default_loop())) {
  application_->observers().Add(this);
  SetExitCodeSlot(&result_code_);
  SetOwnerDeleteList(&owner_deletes_);
  g_host = this;
  runtime_base::SchemeRegistry::Get()->AddStandardScheme(kApplicationSchemeName);
  // A page's login questions go to the application's script object.
  runtime_base::SetLoginHandlerFactory(&LoginRequestFactory::Get());
}

ApplicationHost::~ApplicationHost() {
  runtime_base::SetApplicationRequestHandler(nullptr);
  if (runtime_base::GetLoginHandlerFactory() == &LoginRequestFactory::Get()) {
    runtime_base::SetLoginHandlerFactory(nullptr);
  }
  DropThreadArchiveCache();
  // Objects still alive from here on are not deleted by the host.
  SetOwnerDeleteList(nullptr);
  owner_deletes_.Clear();
  // Released, not run.
  shutdown_callbacks_.clear();
  maintenance_timer_.Stop();
  if (environment_created_ && script_environment_ != nullptr) {
    script_environment_->FreeEnvironment();
  }
  bridge_.reset();
  application_->observers().Remove(this);
  application_.reset();
  deferred_tasks_ = nullptr;
  file_icon_cache_.reset();
  if (GetExitCodeSlot() == &result_code_) SetExitCodeSlot(nullptr);
  // Note: the process-wide pointer is cleared, so code that runs later (the engine's own teardown
  // at the end of the process deletes the script objects) finds no host rather than a freed one.
  if (g_host == this) g_host = nullptr;
  // The engine environment stays alive: the engine is never shut down here.
  if (script_environment_ != nullptr) {
    if (g_kept_environments == nullptr)
      g_kept_environments = new std::vector<MainScriptEnvironment*>;
    g_kept_environments->push_back(script_environment_);
  }
  script_environment_ = nullptr;
}

ApplicationHost* ApplicationHost::Get() { return g_host; }

bool ApplicationHost::PreMainLoop(int* exit_code) {
  // Asked for, the usage and the version go to the standard output, and the run ends well.
  if (line_.HasNamedSwitch("help")) {
    fputs(kUsageText, stdout);
    *exit_code = 0;
    return false;
  }
  if (line_.HasNamedSwitch("version")) {
    printf("%s %s\n", GetExecutableNameText().c_str(), GetExecutableVersionText().c_str());
    *exit_code = 0;
    return false;
  }
  base::FilePath argument;
  if (!FindApplicationArgument(line_, &argument)) {
    fputs(kUsageText, stderr);
    *exit_code = kStartupFailedExitCode;
    return false;
  }
  std::string error;
  if (!ResolveApplicationLocation(argument, &location_, &error)) {
    fprintf(stderr, "kiln: cannot start the application: %s\n", error.c_str());
    *exit_code = kStartupFailedExitCode;
    return false;
  }
  KILN_LOG(base::kLogInfo) << "application " << Utf8(location_.path)
                           << (location_.is_archive ? " (archive)" : "");
  EarlyInitialize();
  if (!CreateScriptEnvironment(&error)) {
    fprintf(stderr, "kiln: cannot start the application: %s\n", error.c_str());
    *exit_code = kStartupFailedExitCode;
    return false;
  }
  // The main script may have ended the application already.
  if (quit_finished_) {
    *exit_code = result_code_;
    return false;
  }
  return true;
}

void ApplicationHost::MainLoopStarting(runtime_base::MainLoopControl* control) {
  control_ = control;
  BeforeMainLoop();
  if (quit_finished_) control_->QuitMainLoop(result_code_);
}

void ApplicationHost::PostMainLoop() {
  AfterMainLoop();
  control_ = nullptr;
}

void ApplicationHost::EarlyInitialize() {
  (void)RunPreStartupStep();
  EarlyInitializeServices(line_);
}

bool ApplicationHost::CreateScriptEnvironment(std::string* error) {
  KILN_CHECK(!environment_created_, "the script environment is already created");
  if (script_environment_ == nullptr) {
    *error = "the script runtime is not available";
    return false;
  }
  deferred_tasks_ = base::MakeRefCounted<StartupTaskQueue>();
  // What is posted to this thread while the environment is built is kept for the main loop.
  base::TaskRunnerHandle deferred;
  deferred.Install(deferred_tasks_);
  bool made = script_environment_->Create(bridge_.get(), error);
  if (made) {
    environment_created_ = true;
    bridge_->SetEnvironment(script_environment_->environment(), script_environment_->isolate(),
                            script_environment_->context());
    made = script_environment_->Load(error);
  }
  deferred.Remove();
  return made;
}

void ApplicationHost::BeforeMainLoop() {
  bridge_->PrepareLoop();
  bridge_->StartPolling();
  maintenance_timer_.Start(
      KILN_FROM_HERE, kEngineMaintenanceInterval,
      base::BindRepeating(&ApplicationHost::RunMaintenance, weak_links_.GetWeakLink()));
  RegisterProcessServices(line_);
  if (deferred_tasks_ != nullptr) {
    deferred_tasks_->Flush();
    deferred_tasks_ = nullptr;
  }
  runtime_base::SetApplicationRequestHandler(&DeliverDesktopRequest);
  application_->NotifyLaunchStarting();
  base::ValueDictionary launch_info;
  application_->NotifyLaunched(&launch_info);
  application_->NotifyAfterLaunch();
  // The listeners ran outside an iteration of the runtime loop: the poll must see their timers.
  bridge_->WakeUp();
}

void ApplicationHost::AfterMainLoop() {
  StopRemoteInspectionServer();
  // Each node leaves the list before its callback runs, so a callback that removes itself or
  // another finds nothing to free twice, and a removed callback never runs.
  while (!shutdown_callbacks_.empty()) {
    base::Callback<void()> callback = std::move(shutdown_callbacks_.front().callback);
    shutdown_callbacks_.pop_front();
    callback.RunOnce();
  }
}

base::Callback<void()> ApplicationHost::AddCallback(base::Callback<void()> callback) {
  const uint64_t id = next_callback_id_++;
  shutdown_callbacks_.push_back({id, std::move(callback)});
  return base::BindRepeating(&ApplicationHost::RemoveCallback, weak_links_.GetWeakLink(), id);
}

void ApplicationHost::RemoveCallback(uint64_t id) {
  for (auto it = shutdown_callbacks_.begin(); it != shutdown_callbacks_.end(); ++it) {
    if (it->id != id) continue;
    shutdown_callbacks_.erase(it);
    return;
  }
}

FileIconCache* ApplicationHost::file_icon_cache() {
  if (file_icon_cache_ == nullptr) {
    file_icon_cache_ = std::make_unique<FileIconCache>(MakeFileTypeIconLoader());
  }
  return file_icon_cache_.get();
}

void ApplicationHost::OwnerDeletes::Subscribe(OwnerDeleteSubscription* subscriber) {
  // The subscriber takes its callback out when it is deleted first, so the pointer stays valid.
  removals_[subscriber] =
      host_->AddCallback(base::BindRepeating(&OwnerDeletes::DeleteAtShutdown, this, subscriber));
}

void ApplicationHost::OwnerDeletes::Unsubscribe(OwnerDeleteSubscription* subscriber) {
  auto found = removals_.find(subscriber);
  if (found == removals_.end()) return;
  base::Callback<void()> removal = std::move(found->second);
  removals_.erase(found);
  removal.Run();
}

void ApplicationHost::OwnerDeletes::DeleteAtShutdown(OwnerDeleteSubscription* subscriber) {
  removals_.erase(subscriber);
  subscriber->DeleteForOwner();
}

bool ApplicationHost::SetResultCodeLocation(int32_t* location) {
  result_code_location_ = location;
  return false;
}

void ApplicationHost::RunMaintenance() {
  if (script_environment_ != nullptr) script_environment_->RunMaintenance();
}

void ApplicationHost::OnQuit() {
  quit_finished_ = true;
  if (result_code_location_ != nullptr) *result_code_location_ = result_code_;
  if (control_ != nullptr) control_->QuitMainLoop(result_code_);
}

}  // namespace app
