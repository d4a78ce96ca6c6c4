// ItemManager and Item: files fetched into a folder through a session's request stack. An item
// fetches its URL on the network thread and writes the bytes to its file there; its progress,
// completion, pause, resumption (by byte range), cancellation and interruption (with the reason)
// reach the item and its observers on the thread that owns the manager.
//
//   runtime_base::ItemManager items(getter, folder);         // owning thread: has a task runner
//   items.AddObserver(&created);                              // OnItemCreated(item)
//   runtime_base::Item* item = items.StartItem(runtime_base::ParsedUrl(url));
//   item->AddObserver(&watcher);                              // OnItemUpdated, OnItemDestroyed
//   item->Pause();  item->Resume();  item->Cancel();
//
// An item's file is named from the URL's last path segment (only the characters that are safe in
// a file name are kept; "download" when nothing is left), made unique in the folder with " (1)",
// " (2)" and so on. Resuming asks for the bytes from the received count with If-Range; a server
// that answers 200 instead restarts the file. A cancelled item's file is deleted; an interrupted
// one keeps its bytes so that Resume can go on. RestoreItem makes an interrupted item from a saved
// description without fetching anything.
//
// Items belong to the manager and to its thread; Remove (or the manager's destruction) deletes
// them, telling their observers first. Observers must outlive their registration.

#ifndef RUNTIME_BASE_LOADER_ITEM_MANAGER_H_
#define RUNTIME_BASE_LOADER_ITEM_MANAGER_H_

#include <stdint.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "base/memory/ref_counted_object.h"
#include "base/memory/weak_link.h"
#include "base/path/file_path.h"
#include "base/tasks/task_runner.h"
#include "base/time/time_values.h"
#include "runtime_base/loader/request_context_getter.h"
#include "runtime_base/url/parsed_url.h"

namespace runtime_base {

enum ItemState : int32_t {
  kItemInProgress = 0,
  kItemComplete = 1,
  kItemCancelled = 2,
  kItemInterrupted = 3,
};

// Why an item was interrupted.
enum ItemInterruptReason : int32_t {
  kItemReasonNone = 0,
  kItemReasonFileFailed = 1,     // the file could not be opened or written
  kItemReasonNetworkFailed = 2,  // the request failed (the net error is kept too)
  kItemReasonServerFailed = 3,   // the server answered with an error status
  kItemReasonServerShort = 4,    // the body ended before the announced length
};
const char* ItemInterruptReasonText(int32_t reason);

class Item;

class ItemObserver {
 public:
  virtual ~ItemObserver() = default;
  virtual void OnItemUpdated(Item* item) {}
  // The item is being deleted; it must not be used after this returns.
  virtual void OnItemDestroyed(Item* item) {}
};

class ItemTransfer;
class ItemManager;

// How an item is started.
struct ItemStartOptions {
  // The path its starter decided on (empty: the target delegate, or the folder, decides).
  base::FilePath forced_path;
  // The native handle of the window of the page that started it (0: none).
  uint64_t owner_window = 0;
  // The file name its starter suggests (UTF-8; empty: none), which the target delegate weighs
  // after the response's; the manager's own naming takes the URL's.
  std::string suggested_name;
};

class Item {
 public:
  Item(const Item&) = delete;
  Item& operator=(const Item&) = delete;
  ~Item();

  void AddObserver(ItemObserver* observer);
  void RemoveObserver(ItemObserver* observer);

  // Stops the transfer and keeps the bytes; nothing unless in progress and not paused.
  void Pause();
  // Goes on from the received count: a paused item, or an interrupted one.
  void Resume();
  // Stops for good and deletes the file; nothing once complete or cancelled.
  void Cancel();
  // Deletes the item (through its manager).
  void Remove();

  uint32_t id() const { return id_; }
  // The lasting identifier a restored item was given; empty otherwise.
  const std::string& GetGuid() const { return guid_; }
  int32_t GetState() const { return state_; }
  bool IsPaused() const { return paused_; }
  // A transfer can go on from where it stopped (paused or interrupted with bytes kept).
  bool CanResume() const;
  bool IsFinished() const { return state_ == kItemComplete || state_ == kItemCancelled; }
  const ParsedUrl& GetAddress() const { return url_chain_.back(); }
  const std::vector<ParsedUrl>& GetAddressChain() const { return url_chain_; }
  const std::string& GetMimeType() const { return mime_type_; }
  const std::string& GetEntityTag() const { return etag_; }
  const std::string& GetLastModified() const { return last_modified_; }
  // The response's Content-Disposition value, or empty.
  const std::string& GetContentDisposition() const { return content_disposition_; }
  // Empty while the target delegate has not answered.
  const base::FilePath& GetPath() const { return path_; }
  const base::FilePath& GetForcedPath() const { return forced_path_; }
  uint64_t owner_window() const { return owner_window_; }
  const std::string& suggested_name() const { return suggested_name_; }
  // The target delegate was asked and has not answered yet.
  bool IsAwaitingTarget() const { return awaiting_target_; }
  int64_t GetReceivedBytes() const { return received_; }
  // -1 while unknown.
  int64_t GetTotalBytes() const { return total_; }
  base::WallTime GetStartTime() const { return start_time_; }
  int32_t interrupt_reason() const { return interrupt_reason_; }
  int net_error() const { return net_error_; }

  // Called by the transfer (through posted tasks).
  void OnResponse(std::vector<ParsedUrl> chain, std::string mime_type, int64_t total,
                  std::string etag, std::string last_modified, std::string disposition,
                  bool restarted, bool needs_target);
  void OnProgress(int64_t received);
  void OnDone(int32_t reason, int net_error, int64_t received);

 private:
  friend class ItemManager;
  friend class ItemTransfer;
  Item(ItemManager* manager, uint32_t id, ParsedUrl url, base::FilePath path);

  void StartTransfer(int64_t offset);
  void StopTransfer();
  void Notify();
  void AskForTarget();
  void OnTargetChosen(const base::RefPtr<ItemTransfer>& transfer, base::FilePath path);

  ItemManager* manager_;
  uint32_t id_;
  std::string guid_;
  std::vector<ParsedUrl> url_chain_;
  base::FilePath path_;
  base::FilePath forced_path_;
  uint64_t owner_window_ = 0;
  std::string suggested_name_;
  bool awaiting_target_ = false;
  std::string mime_type_;
  std::string etag_;
  std::string last_modified_;
  std::string content_disposition_;
  int32_t state_ = kItemInProgress;
  bool paused_ = false;
  int64_t received_ = 0;
  int64_t total_ = -1;
  base::WallTime start_time_;
  int32_t interrupt_reason_ = kItemReasonNone;
  int net_error_ = 0;
  base::RefPtr<ItemTransfer> transfer_;
  std::vector<ItemObserver*> observers_;
  base::WeakLinkIssuerFor<Item> weak_links_{this};
};

// What a saved item is restored from.
struct ItemDescription {
  // The item's lasting identifier (empty: none).
  std::string guid;
  std::vector<ParsedUrl> url_chain;
  base::FilePath path;
  std::string mime_type;
  std::string etag;
  std::string last_modified;
  int64_t received = 0;
  int64_t total = -1;
  base::WallTime start_time;
};

class ItemManager {
 public:
  class Observer {
   public:
    virtual ~Observer() = default;
    virtual void OnItemCreated(ItemManager* manager, Item* item) = 0;
  };
  // Decides where started items are written.
  using TargetCallback = std::function<void(base::FilePath path)>;
  class TargetDelegate {
   public:
    // `item`'s response has started and nothing is written yet: `done` gets the path to write
    // to, or an empty path to cancel the item. It may run later, on the manager's thread.
    virtual void ChooseItemTarget(Item* item, TargetCallback done) = 0;

   protected:
    virtual ~TargetDelegate() = default;
  };

  ItemManager(base::RefPtr<RequestContextGetter> getter, base::FilePath folder);
  ItemManager(const ItemManager&) = delete;
  ItemManager& operator=(const ItemManager&) = delete;
  ~ItemManager();

  void AddObserver(Observer* observer);
  void RemoveObserver(Observer* observer);

  // Starts fetching `url`: into the forced path, else where the target delegate says, else into a
  // new file of the folder; null for a URL that is not valid.
  Item* StartItem(const ParsedUrl& url, const ItemStartOptions& options);
  Item* StartItem(const ParsedUrl& url) { return StartItem(url, ItemStartOptions()); }
  // Borrowed (null: none); the delegate unsets itself before it goes.
  void SetTargetDelegate(TargetDelegate* delegate) { target_delegate_ = delegate; }
  TargetDelegate* target_delegate() const { return target_delegate_; }
  // An interrupted item from a description; null when it names no valid URL, or its path is not
  // absolute or has a ".." component.
  Item* RestoreItem(const ItemDescription& description);
  // Deletes the item, telling its observers.
  void RemoveItem(Item* item);

  Item* FindItem(uint32_t id) const;
  base::WeakLink<ItemManager> GetWeakLink() { return weak_links_.GetWeakLink(); }
  size_t size() const { return items_.size(); }
  const base::FilePath& folder() const { return folder_; }
  // Items started from now on go to `folder`.
  void set_folder(base::FilePath folder) { folder_ = std::move(folder); }
  const base::RefPtr<RequestContextGetter>& getter() const { return getter_; }
  const base::RefPtr<base::TaskRunner>& owner_runner() const { return owner_runner_; }

  // The file name for a URL: its last path segment with unsafe characters dropped.
  static std::string FileNameForUrl(const ParsedUrl& url);
  // `segment` with every character but letters, digits, '.', '-' and '_' dropped, and leading
  // dots; "download" when nothing is left.
  static std::string SafeFileName(const std::string& segment);
  // `name` in the folder, made unique against the files there and the items' files with " (1)",
  // " (2)" and so on before its extension. Others writing into the folder name their files so too.
  base::FilePath UniquePath(const std::string& name) const;

 private:
  Item* Add(std::unique_ptr<Item> item);

  base::RefPtr<RequestContextGetter> getter_;
  base::FilePath folder_;
  base::RefPtr<base::TaskRunner> owner_runner_;
  uint32_t next_id_ = 1;
  std::map<uint32_t, std::unique_ptr<Item>> items_;
  std::vector<Observer*> observers_;
  TargetDelegate* target_delegate_ = nullptr;
  base::WeakLinkIssuerFor<ItemManager> weak_links_{this};
};

}  // namespace runtime_base

#endif  // RUNTIME_BASE_LOADER_ITEM_MANAGER_H_
