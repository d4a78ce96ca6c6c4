// DownloadTargetChooser: decides where a session's download goes. In this order: a path the
// engine forces, the save path a script set on the item, or the save dialog, opened on a file
// name made from the response (its Content-Disposition, the suggested name or the address) in
// the session's download folder (SessionContext::kItemsFolderPreference).
//
//   app::DownloadTargetChooser chooser(preferences, &save_paths);
//   chooser.ChooseDownloadTarget(request, [](app::DownloadTargetDecision decision) {
//     // decision.target; empty with interrupt reason 40 when the user cancelled
//   });
//
// A forced or script-set path is answered at once (disposition 0). Otherwise the name is made on
// a thread of the chooser's (it may create the folder), the dialog runs on the asking thread, and
// the folder chosen there is remembered in the preference and set as the item's save path
// (disposition 1). Answers are bound to the chooser: none arrives once it was detached or
// destroyed. The preferences and the save-path store are borrowed; main thread only.
//
// Attached to an item manager (AttachItems, or EnsureDownloadTargetChooser for a session) the
// chooser is the manager's target delegate: every item it starts asks here, once its response
// started and before a byte is written, and a cancelled dialog cancels the item. An item that
// went while its name was made is dropped. The generated name is made unique in the folder with
// " (1)", " (2)" and so on, so that the dialog's default never names a file already there.

#ifndef APP_API_PAGE_DOWNLOAD_TARGET_CHOOSER_H_
#define APP_API_PAGE_DOWNLOAD_TARGET_CHOOSER_H_

#include <stdint.h>

#include <functional>
#include <memory>
#include <string>

#include "base/memory/weak_link.h"
#include "base/path/file_path.h"
#include "base/tasks/task_runner.h"
#include "runtime_base/loader/item_manager.h"

namespace base {
class LoopThread;
}

namespace v8 {
class Isolate;
}

namespace app {

class PartitionPreferences;

// The save paths scripts set on download items, by item id.
class DownloadSavePathStore {
 public:
  virtual base::FilePath GetSavePath(uint32_t item_id) = 0;
  virtual void SetSavePath(uint32_t item_id, const base::FilePath& path) = 0;

 protected:
  virtual ~DownloadSavePathStore() = default;
};

// The save paths of the items' script objects (ItemObject, class FileTransfer) of one item manager.
class ScriptItemSavePaths final : public DownloadSavePathStore {
 public:
  // Both are borrowed and must outlive this.
  ScriptItemSavePaths(v8::Isolate* isolate, runtime_base::ItemManager* items)
      : isolate_(isolate), items_(items) {}
  // Empty for an item that is gone or has no script object.
  base::FilePath GetSavePath(uint32_t item_id) override;
  // Nothing for an item that is gone or has no script object.
  void SetSavePath(uint32_t item_id, const base::FilePath& path) override;

 private:
  v8::Isolate* isolate_;
  runtime_base::ItemManager* items_;
};

struct DownloadTargetRequest {
  uint32_t item_id = 0;
  base::FilePath forced_path;
  std::string url;
  std::string content_disposition;
  std::string suggested_name;
  std::string mime_type;
  // The native handle of the page's window (0: none).
  uint64_t owner_window = 0;
};

inline constexpr int32_t kDownloadTargetKept = 0;
inline constexpr int32_t kDownloadTargetAsked = 1;
inline constexpr int32_t kDownloadCancelledByUser = 40;
// The file name when nothing better can be made.
inline constexpr char kDefaultDownloadName[] = "download";

struct DownloadTargetDecision {
  base::FilePath target;
  int32_t disposition = kDownloadTargetKept;
  int32_t danger = 0;
  base::FilePath intermediate;
  int32_t interrupt_reason = 0;
};

using DownloadTargetCallback = std::function<void(DownloadTargetDecision)>;

class DownloadTargetChooser final : private runtime_base::ItemManager::TargetDelegate {
 public:
  DownloadTargetChooser(PartitionPreferences* preferences, DownloadSavePathStore* save_paths);
  DownloadTargetChooser(const DownloadTargetChooser&) = delete;
  DownloadTargetChooser& operator=(const DownloadTargetChooser&) = delete;
  ~DownloadTargetChooser() override;

  // Becomes `items`' target delegate (borrowed; Detach or destruction unsets it).
  void AttachItems(runtime_base::ItemManager* items);
  // What the chooser is asked about an item of the manager.
  static DownloadTargetRequest RequestForItem(const runtime_base::Item& item);

  // Always true: the decision is made, possibly later.
  bool ChooseDownloadTarget(const DownloadTargetRequest& request, DownloadTargetCallback callback);
  // The next download id (counting from 1 over the process).
  void NextDownloadId(const std::function<void(uint32_t)>& callback);
  // No answer arrives after this, and the item manager has no delegate any more.
  void Detach();

  // The name made for a request in `folder` (the file thread's work; the folder is created when
  // missing).
  static base::FilePath GenerateDownloadPath(const DownloadTargetRequest& request,
                                             const base::FilePath& folder);

 private:
  // runtime_base::ItemManager::TargetDelegate.
  void ChooseItemTarget(runtime_base::Item* item,
                        runtime_base::ItemManager::TargetCallback done) override;
  void OnDownloadPathReady(const DownloadTargetRequest& request, DownloadTargetCallback callback,
                           const base::FilePath& default_path);

  PartitionPreferences* preferences_;
  runtime_base::ItemManager* items_ = nullptr;
  DownloadSavePathStore* save_paths_;
  std::unique_ptr<base::LoopThread> file_thread_;
  base::WeakLinkIssuerFor<DownloadTargetChooser> weak_links_{this};
};

class SessionContext;

// The chooser of `session`'s items, made on first use over the session's preferences and the save
// paths of the items' script objects in `isolate`, and attached to its item manager; it lives
// with the session.
DownloadTargetChooser* EnsureDownloadTargetChooser(SessionContext* session, v8::Isolate* isolate);

}  // namespace app

#endif  // APP_API_PAGE_DOWNLOAD_TARGET_CHOOSER_H_
