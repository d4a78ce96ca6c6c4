/*
 * Keeps the records that plugin code shares: the page process and frame of each plugin instance,
 * what each child process may read or use, the isolated file systems, and the window that shows a
 * frame. PluginHost has no lock of its own, while ProcessGrants, FileSystemRegistry and the window
 * map are process-wide and take a mutex around each access. A file URL check runs from
 * CanReadFileUrl through ConfinedPathOfFileUrl to CanReadPath, which compares the decoded path
 * with the stored grants.
 */
#include "runtime_base/plugins/plugin_host.h"

#include <math.h>
#include <time.h>

#include "base/tasks/random_id_text.h"
#include "runtime_base/url/url_unescape.h"

namespace runtime_base {

PluginHost::PluginHost(uint32_t permissions, base::FilePath plugin_path,
                       HostMessageSender* reply_channel)
    : plugin_path_(std::move(plugin_path)), reply_channel_(reply_channel) {
  routing_.permissions = permissions;
}

PluginHost::~PluginHost() = default;

bool PluginHost::GetInstanceIds(int32_t instance, int32_t* render_process_id,
                                int32_t* render_frame_id) const {
  auto found = instances_.find(instance);
  if (found == instances_.end()) return false;
  *render_process_id = found->second.first;
  *render_frame_id = found->second.second;
  return true;
}

// Uses only reply_channel_, which is fixed at construction, so a call from another thread does not
// meet AddInstance changing the map. A null channel gives false.
bool PluginHost::SendReply(const PluginResourceContext&, std::unique_ptr<HostMessage> reply) {
  return reply_channel_ != nullptr && reply_channel_->Send(std::move(reply));
}

void PluginHost::AddInstance(int32_t instance, int32_t render_process_id, int32_t render_frame_id) {
  instances_[instance] = {render_process_id, render_frame_id};
}

ProcessGrants* ProcessGrants::Get() {
  // Allocated once and never deleted, so code that runs during process exit can still use it.
  static ProcessGrants* policy = new ProcessGrants();
  return policy;
}

void ProcessGrants::GrantReadFile(int32_t process_id, const base::FilePath& file) {
  std::lock_guard<std::mutex> hold(lock_);
  files_.insert({process_id, file.Text()});
}

void ProcessGrants::GrantFileSystem(int32_t process_id, const std::string& file_system_id) {
  std::lock_guard<std::mutex> hold(lock_);
  file_systems_.insert({process_id, file_system_id});
}

bool ProcessGrants::CanReadFile(int32_t process_id, const base::FilePath& file) const {
  std::lock_guard<std::mutex> hold(lock_);
  return files_.count({process_id, file.Text()}) != 0;
}

bool ProcessGrants::CanReadFileUrl(int32_t process_id, const ParsedUrl& url) const {
  base::FilePath path;
  return ConfinedPathOfFileUrl(url, &path) && CanReadPath(process_id, path);
}

bool ProcessGrants::CanReadPath(int32_t process_id, const base::FilePath& path) const {
  if (path.empty() || !path.HasAbsoluteForm() || path.ReferencesParent()) return false;
  std::lock_guard<std::mutex> hold(lock_);
  // Pairs sort by process id first and the empty string sorts before other text, so for process 7
  // the scan starts at its first grant and ends at the first entry of a higher id.
  for (auto it = files_.lower_bound({process_id, std::u16string()});
       it != files_.end() && it->first == process_id; ++it) {
    base::FilePath granted = base::FilePath::FromUtf16(it->second);
    if (granted == path || granted.IsAncestorOf(path)) return true;
  }
  return false;
}

bool ConfinedPathOfFileUrl(const ParsedUrl& url, base::FilePath* out) {
  if (!url.is_valid() || !url.SchemeIs("file")) return false;
  // An empty host and "localhost" both mean this machine. With another host the path would belong
  // to a different machine, yet be checked against local grants.
  if (!url.host().empty() && url.host() != "localhost") return false;
  // Escaped separators and dots are decoded before the check, so "%2F..%2F" cannot slip a
  // parent step past it.
  base::FilePath path =
      base::FilePath::FromUtf8Text(UnescapeUrlComponent(url.path(), kUnescapeFilePathRules));
  if (path.empty() || !path.HasAbsoluteForm() || path.ReferencesParent()) return false;
  *out = std::move(path);
  return true;
}

bool ProcessGrants::CanUseFileSystem(int32_t process_id, const std::string& file_system_id) const {
  std::lock_guard<std::mutex> hold(lock_);
  return file_systems_.count({process_id, file_system_id}) != 0;
}

void ProcessGrants::GrantSpecialPermissionRight(int32_t process_id) {
  std::lock_guard<std::mutex> hold(lock_);
  // The set holds a process once while the counter rises on each call: granting process 5 twice
  // leaves one entry and a count of 2.
  special_rights_.insert(process_id);
  ++special_grants_;
}

bool ProcessGrants::HasSpecialPermissionRight(int32_t process_id) const {
  std::lock_guard<std::mutex> hold(lock_);
  return special_rights_.count(process_id) != 0;
}

int64_t ProcessGrants::special_permission_grants() const {
  std::lock_guard<std::mutex> hold(lock_);
  return special_grants_;
}

FileSystemRegistry* FileSystemRegistry::Get() {
  static FileSystemRegistry* registry = new FileSystemRegistry();
  return registry;
}

std::string FileSystemRegistry::RootNameOf(int32_t kind) {
  return kind == 2 ? "pluginprivate" : std::string();
}

std::string FileSystemRegistry::RegisterFileSystem(int32_t type, const std::string& root_name,
                                                   const base::FilePath&) {
  // RootNameOf gives an empty name for each kind but 2, so passing its result on stops such a
  // registration here, before an id is made.
  if (root_name.empty()) return std::string();
  std::string id = base::GenerateRandomIdText();
  std::lock_guard<std::mutex> hold(lock_);
  file_systems_[id] = {type, root_name};
  return id;
}

// Copies type and name out under the lock, so the caller holds nothing that points into the map.
bool FileSystemRegistry::Find(const std::string& id, int32_t* type, std::string* root_name) const {
  std::lock_guard<std::mutex> hold(lock_);
  auto found = file_systems_.find(id);
  if (found == file_systems_.end()) return false;
  *type = found->second.first;
  *root_name = found->second.second;
  return true;
}

namespace {
std::mutex g_windows_lock;
std::map<std::pair<int32_t, int32_t>, NativeWindowHandle>* g_windows =
    new std::map<std::pair<int32_t, int32_t>, NativeWindowHandle>();
}  // namespace

void SetFrameWindow(int32_t process_id, int32_t frame_id, NativeWindowHandle window) {
  std::lock_guard<std::mutex> hold(g_windows_lock);
  (*g_windows)[{process_id, frame_id}] = window;
}

void ClearFrameWindow(int32_t process_id, int32_t frame_id) {
  std::lock_guard<std::mutex> hold(g_windows_lock);
  g_windows->erase({process_id, frame_id});
}

NativeWindowHandle FindFrameWindow(int32_t process_id, int32_t frame_id) {
  std::lock_guard<std::mutex> hold(g_windows_lock);
  // Uses find because operator[] would add an entry for each unknown frame asked about.
  auto found = g_windows->find({process_id, frame_id});
  return found == g_windows->end() ? 0 : found->second;
}

std::string GenerateFallbackDeviceId() { return base::GenerateRandomIdText(); }

double ConvertPluginTimeToLocal(double utc_seconds) {
  // Years 1 to 9999 in seconds around 1970.
  if (!isfinite(utc_seconds) || utc_seconds < -62135596800.0 || utc_seconds > 253402300799.0) {
    return utc_seconds;
  }
  // Rounding down, not toward zero, keeps times before 1970 in the right second: -0.5 becomes -1.
  // The fraction survives because the offset is added to the original value: 1000.5 at two hours
  // ahead of UTC gives 1000.5 + 7200 = 8200.5.
  const time_t whole = static_cast<time_t>(floor(utc_seconds));
  struct tm local;
  if (localtime_r(&whole, &local) == nullptr) return utc_seconds;
  return utc_seconds + static_cast<double>(local.tm_gmtoff);
}

}  // namespace runtime_base
