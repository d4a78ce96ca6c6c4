#include "app/api/page/download_target_chooser.h"

#include <atomic>
#include <memory>
#include <string>
#include <utility>

#include "app/api/page/file_dialogs.h"
#include "app/api/partition/item_object.h"
#include "app/api/session/session_context.h"
#include "app/services/partitions/partition_preferences.h"
#include "base/callback/bind.h"
#include "base/files/file_operations.h"
#include "base/files/file_system_queries.h"
#include "base/tasks/loop_thread.h"
#include "base/tasks/task_runner_handle.h"
#include "base/text/ascii_case.h"
#include "base/text/utf_conversion.h"
#include "base/values/value.h"
#include "runtime_base/loader/item_manager.h"
#include "runtime_base/url/parsed_url.h"

namespace app {
namespace {

constexpr char kFileThreadName[] = "Download path thread";

// The file name a Content-Disposition value gives (filename="x" or filename=x), or empty.
std::string DispositionFileName(const std::string& disposition) {
  const std::string lower = base::LowerAsciiLetters(disposition);
  const size_t at = lower.find("filename=");
  if (at == std::string::npos) return std::string();
  std::string name = disposition.substr(at + 9);
  if (!name.empty() && name[0] == '"') {
    const size_t end = name.find('"', 1);
    name = name.substr(1, end == std::string::npos ? std::string::npos : end - 1);
  } else {
    name = name.substr(0, name.find(';'));
  }
  return name;
}

}  // namespace

base::FilePath ScriptItemSavePaths::GetSavePath(uint32_t item_id) {
  runtime_base::Item* item = items_->FindItem(item_id);
  ItemObject* object = item != nullptr ? ItemObject::FindForItem(isolate_, item) : nullptr;
  return object != nullptr ? base::FilePath(object->GetSavePath()) : base::FilePath();
}

void ScriptItemSavePaths::SetSavePath(uint32_t item_id, const base::FilePath& path) {
  runtime_base::Item* item = items_->FindItem(item_id);
  ItemObject* object = item != nullptr ? ItemObject::FindForItem(isolate_, item) : nullptr;
  if (object != nullptr) object->SetSavePathText(path.Text());
}

DownloadTargetChooser::DownloadTargetChooser(PartitionPreferences* preferences,
                                             DownloadSavePathStore* save_paths)
    : preferences_(preferences), save_paths_(save_paths) {}

DownloadTargetChooser::~DownloadTargetChooser() {
  Detach();
  file_thread_.reset();
}

void DownloadTargetChooser::Detach() {
  weak_links_.Invalidate();
  preferences_ = nullptr;
  if (items_ != nullptr && items_->target_delegate() == this) items_->SetTargetDelegate(nullptr);
  items_ = nullptr;
}

void DownloadTargetChooser::AttachItems(runtime_base::ItemManager* items) {
  if (items_ != nullptr && items_->target_delegate() == this) items_->SetTargetDelegate(nullptr);
  items_ = items;
  if (items_ != nullptr) items_->SetTargetDelegate(this);
}

DownloadTargetRequest DownloadTargetChooser::RequestForItem(const runtime_base::Item& item) {
  DownloadTargetRequest request;
  request.item_id = item.id();
  request.forced_path = item.GetForcedPath();
  request.url = item.GetAddress().text();
  request.content_disposition = item.GetContentDisposition();
  request.mime_type = item.GetMimeType();
  request.owner_window = item.owner_window();
  request.suggested_name = item.suggested_name();
  return request;
}

void DownloadTargetChooser::ChooseItemTarget(runtime_base::Item* item,
                                             runtime_base::ItemManager::TargetCallback done) {
  ChooseDownloadTarget(RequestForItem(*item),
                       [done = std::move(done)](DownloadTargetDecision decision) {
                         done(std::move(decision.target));
                       });
}

base::FilePath DownloadTargetChooser::GenerateDownloadPath(const DownloadTargetRequest& request,
                                                           const base::FilePath& folder) {
  // The names are made safe, so none can leave the folder.
  std::string name = DispositionFileName(request.content_disposition);
  if (name.empty()) name = request.suggested_name;
  std::string safe = name.empty() ? std::string() : runtime_base::ItemManager::SafeFileName(name);
  if (safe.empty() || safe == kDefaultDownloadName) {
    safe = runtime_base::ItemManager::FileNameForUrl(runtime_base::ParsedUrl(request.url));
  }
  if (safe.empty()) safe = kDefaultDownloadName;
  base::FileError error;
  (void)base::CreateDirectoryTree(folder, &error);  // a folder that cannot be made fails the save
  const base::FilePath first = folder.AddComponent(base::ConvertUtf8ToWide(safe));
  base::FilePath path = first;
  for (int n = 1; base::IsExistingPath(path); ++n) {
    path = first.WithAsciiSuffixBeforeExtension(" (" + std::to_string(n) + ")");
  }
  return path;
}

bool DownloadTargetChooser::ChooseDownloadTarget(const DownloadTargetRequest& request,
                                                 DownloadTargetCallback callback) {
  if (!request.forced_path.empty()) {
    callback({request.forced_path, kDownloadTargetKept, 0, request.forced_path, 0});
    return true;
  }
  const base::FilePath script_path =
      save_paths_ != nullptr ? save_paths_->GetSavePath(request.item_id) : base::FilePath();
  if (!script_path.empty()) {
    callback({script_path, kDownloadTargetKept, 0, script_path, 0});
    return true;
  }
  base::FilePath folder;
  std::u16string kept;
  if (preferences_ != nullptr) {
    const base::Value* value = preferences_->GetValue(SessionContext::kItemsFolderPreference);
    if (value != nullptr && value->AsString(&kept)) folder = base::FilePath(kept);
  }
  // Without a folder of its own the session's items folder is the download folder.
  if (folder.empty() && items_ != nullptr) folder = items_->folder();
  if (file_thread_ == nullptr) {
    file_thread_ = std::make_unique<base::LoopThread>(kFileThreadName);
    if (!file_thread_->Launch()) file_thread_.reset();
  }
  if (file_thread_ == nullptr || !base::HasCurrentTaskRunner()) {
    OnDownloadPathReady(request, std::move(callback), GenerateDownloadPath(request, folder));
    return true;
  }
  base::RefPtr<base::TaskRunner> origin = base::GetCurrentTaskRunner();
  base::WeakLink<DownloadTargetChooser> self = weak_links_.GetWeakLink();
  file_thread_->Runner()->PostTask(
      KILN_FROM_HERE, base::BindOnce([request, folder, origin, self, callback]() {
        base::FilePath path = GenerateDownloadPath(request, folder);
        origin->PostTask(KILN_FROM_HERE, base::BindOnce([self, request, callback, path]() {
                           if (DownloadTargetChooser* chooser = self.get()) {
                             chooser->OnDownloadPathReady(request, callback, path);
                           }
                         }));
      }));
  return true;
}

void DownloadTargetChooser::OnDownloadPathReady(const DownloadTargetRequest& request,
                                                DownloadTargetCallback callback,
                                                const base::FilePath& default_path) {
  // An item that went while its name was made needs no target.
  if (items_ != nullptr && items_->FindItem(request.item_id) == nullptr) return;
  base::FilePath path =
      save_paths_ != nullptr ? save_paths_->GetSavePath(request.item_id) : base::FilePath();
  if (path.empty()) {
    FileDialogSettings settings;
    settings.owner_window = request.owner_window;
    settings.title = request.url;
    settings.default_path = default_path;
    base::FilePath chosen;
    if (RunSaveDialog(settings, &chosen) && !chosen.empty()) {
      path = chosen;
      if (preferences_ != nullptr) {
        preferences_->SetValue(SessionContext::kItemsFolderPreference,
                               base::Value(path.Parent().Text()));
      }
      if (save_paths_ != nullptr) save_paths_->SetSavePath(request.item_id, path);
    }
  }
  callback({path, kDownloadTargetAsked, 0, path, path.empty() ? kDownloadCancelledByUser : 0});
}

void DownloadTargetChooser::NextDownloadId(const std::function<void(uint32_t)>& callback) {
  static std::atomic<uint32_t> next{1};
  callback(next.fetch_add(1));
}

namespace {

// The chooser a session keeps, with the save paths it reads.
class SessionDownloadChooser final : public SessionContext::Service {
 public:
  SessionDownloadChooser(SessionContext* session, v8::Isolate* isolate)
      : save_paths_(isolate, session->GetItemManager()),
        chooser_(session->GetPreferences(), &save_paths_) {
    chooser_.AttachItems(session->GetItemManager());
  }
  DownloadTargetChooser* chooser() { return &chooser_; }

 private:
  ScriptItemSavePaths save_paths_;
  DownloadTargetChooser chooser_;
};

}  // namespace

DownloadTargetChooser* EnsureDownloadTargetChooser(SessionContext* session, v8::Isolate* isolate) {
  if (session->download_chooser() == nullptr) {
    session->set_download_chooser(std::make_unique<SessionDownloadChooser>(session, isolate));
  }
  return static_cast<SessionDownloadChooser*>(session->download_chooser())->chooser();
}

}  // namespace app
