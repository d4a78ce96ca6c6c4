#include "app/host/plugin_resource_hosts.h"

#include <stdio.h>
#include <stdlib.h>
#include <sys/statvfs.h>

#include <cstring>

#include "app/messages/host_message_kinds.h"
#include "base/callback/bind.h"
#include "base/text/utf_conversion.h"
#include "runtime_base/ipc/message_dispatch.h"
#include "runtime_base/threads/host_threads.h"
#include "win/desktop/desktop_state.h"
#include "win/desktop/monitors.h"
#include "win/system_directories.h"
#include "win/desktop/system_metrics.h"

namespace app {

namespace {

using runtime_base::kPluginResultDone;
using runtime_base::kPluginResultFailed;
using runtime_base::kPluginResultLater;
using runtime_base::kPluginResultNoAccess;

constexpr int32_t kPrivateFileSystemKind = 2;

std::unique_ptr<runtime_base::HostMessage> MakeDoubleReply(const runtime_base::HostMessage& request,
                                                           double value) {
  std::unique_ptr<runtime_base::HostMessage> reply = runtime_base::MakeReply(request);
  reply->WriteFloat64(value);
  return reply;
}

// The file-system id of the volume that holds the system directory.
bool ReadVolumeSerial(uint32_t* serial) {
  char16_t directory[260];
  const win::DWORD length = win::GetSystemDirectoryW(directory, 260);
  if (length == 0 || length >= 260) return false;
  const std::string path = base::ConvertWideToUtf8(std::u16string(directory, length));
  struct statvfs volume;
  if (statvfs(path.c_str(), &volume) != 0) return false;
  const uint64_t id = static_cast<uint64_t>(volume.f_fsid);
  *serial = static_cast<uint32_t>(id ^ (id >> 32));
  return *serial != 0;
}

// The first 32 bits of the machine identifier.
bool ReadMachineSerial(uint32_t* serial) {
  FILE* file = fopen("/etc/machine-id", "re");
  if (file == nullptr) return false;
  char text[9] = {};
  const size_t got = fread(text, 1, 8, file);
  fclose(file);
  if (got != 8) return false;
  char* end = nullptr;
  const unsigned long value = strtoul(text, &end, 16);
  if (end != text + 8) return false;
  *serial = static_cast<uint32_t>(value);
  return true;
}

}  // namespace

// --- File-system filter ---

std::unique_ptr<PluginFileSystemFilter> PluginFileSystemFilter::Create(
    int32_t instance, runtime_base::PluginHost* host) {
  int32_t render_process_id = 0;
  int32_t render_frame_id = 0;
  if (!host->GetInstanceIds(instance, &render_process_id, &render_frame_id)) return nullptr;
  return std::unique_ptr<PluginFileSystemFilter>(
      new PluginFileSystemFilter(render_process_id, host->GetRoutingObject()));
}

PluginFileSystemFilter::PluginFileSystemFilter(int32_t render_process_id,
                                               runtime_base::PluginRoutingObject* routing)
    : render_process_id_(render_process_id), routing_(routing) {}

int32_t PluginFileSystemFilter::ChooseThread(const runtime_base::HostMessage&) const {
  return runtime_base::kHostThreadMain;
}

int32_t PluginFileSystemFilter::OnResourceMessageReceived(const runtime_base::HostMessage& message,
                                                          PluginResourceContext* context) {
  context->request = &message;
  switch (message.type()) {
    case PluginOpenFileSystemMessage::kType:
      return KILN_DISPATCH_HOST_MESSAGE_FOR_RESULT(PluginOpenFileSystemMessage, message, this,
                                                   &PluginFileSystemFilter::OnOpenFileSystem,
                                                   context, kPluginResultFailed);
    default:
      return kPluginResultFailed;
  }
}

int32_t PluginFileSystemFilter::OnOpenFileSystem(PluginResourceContext* context, int32_t kind) {
  if (kind == kPrivateFileSystemKind) return OpenPrivateFileSystem(context);
  // Only the private file system is served; the answer is an empty id.
  context->reply = runtime_base::MakeBytesReply(*context->request, "");
  return kPluginResultFailed;
}

int32_t PluginFileSystemFilter::OpenPrivateFileSystem(PluginResourceContext* context) {
  if (!routing_->HasPermission(runtime_base::kPluginPermissionPrivate)) {
    return kPluginResultNoAccess;
  }
  const std::string root = runtime_base::FileSystemRegistry::RootNameOf(kPrivateFileSystemKind);
  const std::string id = runtime_base::FileSystemRegistry::Get()->RegisterFileSystem(
      runtime_base::kPluginPrivateFileSystemType, root, base::FilePath());
  runtime_base::ProcessGrants::Get()->GrantFileSystem(render_process_id_, id);
  context->reply = runtime_base::MakeBytesReply(*context->request, id);
  return kPluginResultDone;
}

// --- System host ---

PluginSystemHost::PluginSystemHost(runtime_base::PluginHost* host, int32_t instance,
                                   int32_t resource_id)
    : PluginResourceHost(host->GetRoutingObject(), instance, resource_id), host_(host) {}

PluginSystemHost::~PluginSystemHost() { weak_links_.Invalidate(); }

int32_t PluginSystemHost::OnResourceMessageReceived(const runtime_base::HostMessage& message,
                                                    PluginResourceContext* context) {
  context->request = &message;
  switch (message.type()) {
    case PluginRestartScreenSaverMessage::kType:
      return KILN_DISPATCH_HOST_MESSAGE_FOR_RESULT(PluginRestartScreenSaverMessage, message, this,
                                                   &PluginSystemHost::OnRestartScreenSaver, context,
                                                   kPluginResultFailed);
    case PluginConvertTimeMessage::kType:
      return KILN_DISPATCH_HOST_MESSAGE_FOR_RESULT(PluginConvertTimeMessage, message, this,
                                                   &PluginSystemHost::OnConvertTime, context,
                                                   kPluginResultFailed);
    case PluginReplyLaterMessage::kType:
      return KILN_DISPATCH_HOST_MESSAGE_FOR_RESULT(PluginReplyLaterMessage, message, this,
                                                   &PluginSystemHost::OnReplyLater, context,
                                                   kPluginResultFailed);
    default:
      return kPluginResultFailed;
  }
}

int32_t PluginSystemHost::OnRestartScreenSaver(PluginResourceContext*) {
  win::UINT seconds = 0;
  if (win::SystemParametersInfoW(win::kSpiGetScreenSaveTimeout, 0, &seconds, 0)) {
    // Setting the same time-out again restarts the idle count-down.
    win::SystemParametersInfoW(win::kSpiSetScreenSaveTimeout, seconds, nullptr, 0);
  }
  return kPluginResultDone;
}

int32_t PluginSystemHost::OnConvertTime(PluginResourceContext* context, double value) {
  context->reply =
      MakeDoubleReply(*context->request, runtime_base::ConvertPluginTimeToLocal(value));
  return kPluginResultDone;
}

int32_t PluginSystemHost::OnReplyLater(PluginResourceContext* context) {
  PluginResourceContext reply_context(context->resource_id);
  reply_context.request = context->request;
  host_->SendReply(reply_context, runtime_base::MakeInt32Reply(*context->request, 1));
  return kPluginResultLater;
}

// --- Allow-query filter ---

int32_t PluginAllowQueryFilter::ChooseThread(const runtime_base::HostMessage&) const {
  return runtime_base::kHostThreadIo;
}

int32_t PluginAllowQueryFilter::OnResourceMessageReceived(const runtime_base::HostMessage& message,
                                                          PluginResourceContext* context) {
  context->request = &message;
  switch (message.type()) {
    case PluginAllowQueryMessage::kType:
      return KILN_DISPATCH_HOST_MESSAGE_FOR_RESULT(PluginAllowQueryMessage, message, this,
                                                   &PluginAllowQueryFilter::OnAllowQuery, context,
                                                   kPluginResultFailed);
    default:
      return kPluginResultFailed;
  }
}

// --- Window monitor tracker ---

WindowMonitorTracker::WindowMonitorTracker(int32_t render_process_id, int32_t render_frame_id)
    : render_process_id_(render_process_id), render_frame_id_(render_frame_id) {}

uintptr_t WindowMonitorTracker::GetMonitor() {
  int32_t idle = 0;
  if (requested_.compare_exchange_strong(idle, 1)) {
    posted_lookups_.fetch_add(1);
    if (!runtime_base::PostTaskToThread(runtime_base::kHostThreadMain, KILN_FROM_HERE,
                                        base::BindOnce(&WindowMonitorTracker::Lookup,
                                                       base::RefPtr<WindowMonitorTracker>(this)))) {
      requested_.store(0);
    }
  }
  return monitor_.load();
}

void WindowMonitorTracker::Lookup() {
  requested_.exchange(0);
  const runtime_base::NativeWindowHandle window =
      runtime_base::FindFrameWindow(render_process_id_, render_frame_id_);
  if (window == 0) return;
  monitor_.exchange(reinterpret_cast<uintptr_t>(
      win::MonitorFromWindow(reinterpret_cast<win::HWND>(window), win::kMonitorDefaultToNull)));
}

// --- Device host ---

PluginDeviceHost::PluginDeviceHost(runtime_base::PluginHost* host, int32_t instance,
                                   int32_t resource_id)
    : PluginResourceHost(host->GetRoutingObject(), instance, resource_id) {
  int32_t render_process_id = 0;
  int32_t render_frame_id = 0;
  host->GetInstanceIds(instance, &render_process_id, &render_frame_id);
  const base::FilePath granted = host->GetPluginPath().Parent().AddAsciiComponent(kGrantedFileName);
  runtime_base::ProcessGrants::Get()->GrantReadFile(render_process_id, granted);
  tracker_ = base::MakeRefCounted<WindowMonitorTracker>(render_process_id, render_frame_id);
  tracker_->GetMonitor();  // the first lookup starts at once
}

PluginDeviceHost::~PluginDeviceHost() {
  weak_links_.Invalidate();
  tracker_ = nullptr;
}

int32_t PluginDeviceHost::OnResourceMessageReceived(const runtime_base::HostMessage& message,
                                                    PluginResourceContext* context) {
  context->request = &message;
  switch (message.type()) {
    case PluginDeviceIdMessage::kType:
      return KILN_DISPATCH_HOST_MESSAGE_FOR_RESULT(PluginDeviceIdMessage, message, this,
                                                   &PluginDeviceHost::OnDeviceId, context,
                                                   kPluginResultFailed);
    case PluginMonitorMessage::kType:
      return KILN_DISPATCH_HOST_MESSAGE_FOR_RESULT(PluginMonitorMessage, message, this,
                                                   &PluginDeviceHost::OnMonitor, context,
                                                   kPluginResultFailed);
    case PluginMonitorProtectionMessage::kType:
      return KILN_DISPATCH_HOST_MESSAGE_FOR_RESULT(PluginMonitorProtectionMessage, message, this,
                                                   &PluginDeviceHost::OnMonitorProtection, context,
                                                   kPluginResultFailed);
    default:
      return kPluginResultFailed;
  }
}

int32_t PluginDeviceHost::OnDeviceId(PluginResourceContext* context) {
  context->reply = runtime_base::MakeBytesReply(*context->request, GetDeviceIdentifier());
  return kPluginResultDone;
}

int32_t PluginDeviceHost::OnMonitor(PluginResourceContext* context) {
  const uintptr_t monitor = tracker_->GetMonitor();
  if (monitor == 0) return kPluginResultFailed;
  context->reply = runtime_base::MakeUint64Reply(*context->request, static_cast<uint64_t>(monitor));
  return kPluginResultDone;
}

int32_t PluginDeviceHost::OnMonitorProtection(PluginResourceContext* context) {
  if (tracker_->GetMonitor() == 0) return kPluginResultFailed;
  context->reply = runtime_base::MakeInt32Reply(*context->request, 0);
  return kPluginResultDone;
}

// --- Creation ---

FilteredPluginResourceHost::FilteredPluginResourceHost(
    runtime_base::PluginHost* host, int32_t instance, int32_t resource_id,
    std::unique_ptr<runtime_base::PluginResourceFilter> filter)
    : PluginResourceHost(host->GetRoutingObject(), instance, resource_id),
      filter_(std::move(filter)) {}

int32_t FilteredPluginResourceHost::OnResourceMessageReceived(
    const runtime_base::HostMessage& message, PluginResourceContext* context) {
  return filter_->OnResourceMessageReceived(message, context);
}

std::unique_ptr<runtime_base::PluginResourceHost> CreatePluginResourceHost(
    runtime_base::PluginHost* host, uint32_t type, int32_t instance, int32_t resource_id) {
  int32_t render_process_id = 0;
  int32_t render_frame_id = 0;
  if (!host->GetInstanceIds(instance, &render_process_id, &render_frame_id)) return nullptr;
  const runtime_base::PluginRoutingObject* routing = host->GetRoutingObject();
  if (type == kPluginCreateAllowQueryType &&
      routing->HasPermission(runtime_base::kPluginPermissionPrivate)) {
    return std::make_unique<FilteredPluginResourceHost>(
        host, instance, resource_id, std::make_unique<PluginAllowQueryFilter>(instance, host));
  }
  if (routing->HasPermission(runtime_base::kPluginPermissionDevice)) {
    if (type == kPluginCreateSystemType) {
      return std::make_unique<PluginSystemHost>(host, instance, resource_id);
    }
    if (type == kPluginCreateDeviceType) {
      return std::make_unique<PluginDeviceHost>(host, instance, resource_id);
    }
  }
  if (type == kPluginCreateFileSystemType) {
    std::unique_ptr<PluginFileSystemFilter> filter = PluginFileSystemFilter::Create(instance, host);
    if (filter == nullptr) return nullptr;
    return std::make_unique<FilteredPluginResourceHost>(host, instance, resource_id,
                                                        std::move(filter));
  }
  return nullptr;
}

std::string FormatDeviceSerial(uint32_t serial) {
  const int64_t value = static_cast<int32_t>(serial);
  return std::to_string(value < 0 ? -value : value);
}

const std::string& GetDeviceIdentifier() {
  static std::string* identifier = new std::string();
  if (identifier->empty()) {
    uint32_t serial = 0;
    if (ReadVolumeSerial(&serial) || ReadMachineSerial(&serial)) {
      *identifier = FormatDeviceSerial(serial);
    } else {
      *identifier = runtime_base::GenerateFallbackDeviceId();
    }
  }
  return *identifier;
}

}  // namespace app
