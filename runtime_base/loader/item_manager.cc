/*
 * Downloads URLs to files and tracks each download as an Item that can be paused, resumed,
 * cancelled and restored. ItemManager owns the items and picks file names; an Item holds the state
 * and tells its observers on the owner's thread; an ItemTransfer does one request and its file
 * writes on the network thread. Commands reach the transfer as posted tasks, and its answers
 * return the same way through OnResponse, OnProgress and OnDone. Pausing drops the transfer, and
 * resuming makes a new one at the byte count the item last heard of. Observers may remove an item
 * while being told about it, so code that notifies must check before touching the item again.
 */
#include "runtime_base/loader/item_manager.h"

#include <stdio.h>

#include <algorithm>
#include <atomic>
#include <utility>

#include "base/callback/bind.h"
#include "base/callback/code_location.h"
#include "base/files/file_operations.h"
#include "base/files/file_system_queries.h"
#include "base/files/whole_file_io.h"
#include "base/tasks/task_runner_handle.h"
#include "runtime_base/loader/net_errors.h"
#include "runtime_base/loader/url_request.h"

namespace runtime_base {

// An unknown reason gives the same empty text as kItemReasonNone, so the text alone does not prove
// success.
const char* ItemInterruptReasonText(int32_t reason) {
  switch (reason) {
    case kItemReasonNone:
      return "";
    case kItemReasonFileFailed:
      return "file-failed";
    case kItemReasonNetworkFailed:
      return "network-failed";
    case kItemReasonServerFailed:
      return "server-failed";
    case kItemReasonServerShort:
      return "server-short";
  }
  return "";
}

// One fetch of an item, from `offset`: made and stopped on the owner's thread, run on the
// network thread. Answers go back to the item through posted tasks that check, on the owner's
// thread, that the item still exists and that this is still its transfer.
class ItemTransfer final : public base::RefCountedObject, public UrlRequest::Delegate {
 public:
  ItemTransfer(base::WeakLink<Item> item, base::RefPtr<base::TaskRunner> owner,
               base::RefPtr<RequestContextGetter> getter, ParsedUrl url, base::FilePath path,
               int64_t offset, std::string validator, bool await_target)
      : item_(std::move(item)),
        owner_(std::move(owner)),
        getter_(std::move(getter)),
        url_(std::move(url)),
        path_(std::move(path)),
        offset_(offset),
        validator_(std::move(validator)),
        await_target_(await_target) {}

  // The reference bound into the task keeps the transfer alive until the task has run, even if the
  // item lets go of it first. WriteTo and Stop rely on the same.
  void Start() {
    base::RefPtr<ItemTransfer> self(this);
    getter_->GetNetworkTaskRunner()->PostTask(
        KILN_FROM_HERE,
        base::BindOnce([](const base::RefPtr<ItemTransfer>& t) { t->Begin(); }, self));
  }
  // The path chosen for a transfer that waits for its target: the body is written there.
  void WriteTo(base::FilePath path) {
    base::RefPtr<ItemTransfer> self(this);
    getter_->GetNetworkTaskRunner()->PostTask(
        KILN_FROM_HERE, base::BindOnce([](const base::RefPtr<ItemTransfer>& t,
                                          const base::FilePath& path) { t->BeginWriting(path); },
                                       self, std::move(path)));
  }
  // The flag is set at once, before the posted Close runs: a Begin still in the queue then does
  // nothing, and PostToItem stops sending answers. Request and file are left to Close because they
  // belong to the network thread.
  void Stop() {
    stopped_ = true;
    base::RefPtr<ItemTransfer> self(this);
    getter_->GetNetworkTaskRunner()->PostTask(
        KILN_FROM_HERE,
        base::BindOnce([](const base::RefPtr<ItemTransfer>& t) { t->Close(); }, self));
  }

 private:
  ~ItemTransfer() override { CloseFile(); }

  // Network thread.
  void Begin() {
    // Stop may have been called between Start and this task.
    if (stopped_) return;
    RequestContext* context = getter_->GetContext();
    if (context == nullptr) return Finish(kItemReasonNetworkFailed, kNetFailed);
    request_ = std::make_unique<UrlRequest>(context, url_, this);
    // An offset of 500 asks for "bytes=500-". If-Range makes the server send the whole file
    // instead when it no longer matches the validator, so that two versions are not joined in one
    // file.
    if (offset_ > 0) {
      request_->SetExtraHeader("Range", "bytes=" + std::to_string(offset_) + "-");
      if (!validator_.empty()) request_->SetExtraHeader("If-Range", validator_);
    }
    request_->Start();
  }

  // Settles where writing starts before any body byte is read. For offset 500, a 206 with length
  // 300 keeps the offset and gives a total of 800; a 200 with length 800 sets the offset to 0 and
  // also gives 800.
  void OnResponseStarted(UrlRequest* request, int net_error) override {
    if (net_error != 0) return Finish(kItemReasonNetworkFailed, net_error);
    const ResponseHeaders& headers = request->response_headers();
    const int status = headers.status_code();
    if (status < 200 || status >= 300) return Finish(kItemReasonServerFailed, kNetFailed);
    // A range answer goes on at the offset; any other success starts the file again.
    const bool restarted = !(offset_ > 0 && status == 206);
    if (restarted) offset_ = 0;
    // A transfer without its target opens no file until the item knows where it goes.
    if (!await_target_) {
      // "wb" empties the file, while "r+b" keeps the bytes already there and needs the file to
      // exist: a partial file deleted in the meantime ends as file-failed.
      file_ = base::OpenFile(path_, restarted ? "wb" : "r+b");
      if (file_ == nullptr || fseeko(file_, offset_, SEEK_SET) != 0) {
        return Finish(kItemReasonFileFailed, kNetFailed);
      }
    }
    received_ = offset_;
    const int64_t length = headers.ContentLength();
    // -1 stands for an unknown length; Take then cannot tell a short body by counting.
    total_ = length < 0 ? -1 : length + offset_;
    std::string etag;
    std::string last_modified;
    headers.GetValue("ETag", &etag);
    headers.GetValue("Last-Modified", &last_modified);
    std::string disposition;
    headers.GetValue("Content-Disposition", &disposition);
    PostToItem(base::BindOnce(
        [](const base::WeakLink<Item>& item, const base::RefPtr<ItemTransfer>& transfer,
           const std::vector<ParsedUrl>& chain, const std::string& mime, int64_t total,
           const std::string& etag, const std::string& last_modified,
           const std::string& disposition, bool restarted, bool needs_target) {
          // Checked when the task runs, not when it is posted: the item may have been paused or
          // destroyed while the task was queued.
          if (!transfer->IsCurrentFor(item)) return;
          item->OnResponse(chain, mime, total, etag, last_modified, disposition, restarted,
                           needs_target);
        },
        item_, base::RefPtr<ItemTransfer>(this), request->url_chain(), headers.MimeType(), total_,
        std::move(etag), std::move(last_modified), std::move(disposition), restarted,
        await_target_));
    // Without a target the body stays unread until BeginWriting, which makes the first read.
    if (!await_target_) ReadMore();
  }

  // Network thread: the target is known; the body, unread so far, goes there.
  void BeginWriting(const base::FilePath& path) {
    // The request is gone if the transfer failed or was closed while the choice was pending. The
    // last test ignores a second path, which would otherwise open another file over the first.
    if (stopped_ || request_ == nullptr || !await_target_) return;
    await_target_ = false;
    path_ = path;
    file_ = base::OpenFile(path_, "wb");
    if (file_ == nullptr) return Finish(kItemReasonFileFailed, kNetFailed);
    ReadMore();
  }

  void OnReadCompleted(UrlRequest*, int result) override {
    if (Take(result)) ReadMore();
  }

  // Reads that finish at once are handled in this loop, not by recursion. On kNetIoPending it
  // leaves, and OnReadCompleted takes the result and comes back here.
  void ReadMore() {
    while (request_ != nullptr) {
      int result = request_->Read(buffer_, sizeof(buffer_));
      if (result == kNetIoPending) return;
      if (!Take(result)) return;
    }
  }

  // False when the transfer is over.
  bool Take(int result) {
    if (result < 0) {
      // A body cut short by the server is told apart from a failing network.
      const bool short_body =
          result == kNetContentLengthMismatch || result == kNetIncompleteChunkedEncoding;
      Finish(short_body ? kItemReasonServerShort : kItemReasonNetworkFailed, result);
      return false;
    }
    if (result == 0) {
      // With a total of 800 and 600 received, a clean end of stream still counts as short, so the
      // item becomes interrupted and can be resumed.
      const bool short_body = total_ >= 0 && received_ < total_;
      Finish(short_body ? kItemReasonServerShort : kItemReasonNone,
             short_body ? kNetContentLengthMismatch : kNetOk);
      return false;
    }
    if (fwrite(buffer_, 1, static_cast<size_t>(result), file_) != static_cast<size_t>(result)) {
      Finish(kItemReasonFileFailed, kNetFailed);
      return false;
    }
    received_ += result;
    PostToItem(base::BindOnce(
        [](const base::WeakLink<Item>& item, const base::RefPtr<ItemTransfer>& transfer,
           int64_t received) {
          if (transfer->IsCurrentFor(item)) item->OnProgress(received);
        },
        item_, base::RefPtr<ItemTransfer>(this), received_));
    return true;
  }

  // Ends the transfer from its own side. The file is closed before the result is posted, so an
  // observer told of completion finds the data written out.
  void Finish(int32_t reason, int net_error) {
    const bool flushed = CloseFile();
    // fwrite may only have filled a buffer, so a full disk can first show when the file is flushed
    // or closed; that must not pass as success.
    if (reason == kItemReasonNone && !flushed) {
      reason = kItemReasonFileFailed;
      net_error = kNetFailed;
    }
    DropRequest();
    PostToItem(base::BindOnce(
        [](const base::WeakLink<Item>& item, const base::RefPtr<ItemTransfer>& transfer,
           int32_t reason, int net_error, int64_t received) {
          if (transfer->IsCurrentFor(item)) item->OnDone(reason, net_error, received);
        },
        item_, base::RefPtr<ItemTransfer>(this), reason, net_error, received_));
  }

  // Ends the transfer on behalf of Stop, so it reports nothing. It may follow a Finish, as both
  // calls below do nothing the second time.
  void Close() {
    DropRequest();
    CloseFile();
  }

  // The request may be the caller of this delegate: it is deleted by a later task. That task
  // holds the getter too, and deletes the request first: the transfer may be gone by then, and
  // with it the last other hold on the context the request still speaks to as it goes.
  void DropRequest() {
    if (request_ == nullptr) return;
    request_->Cancel();
    getter_->GetNetworkTaskRunner()->PostTask(
        KILN_FROM_HERE,
        base::BindOnce([](std::unique_ptr<UrlRequest> request,
                          const base::RefPtr<RequestContextGetter>&) { request.reset(); },
                       std::move(request_), getter_));
  }

  bool CloseFile() {
    if (file_ == nullptr) return true;
    bool ok = fflush(file_) == 0;
    // The close comes first in the expression so that it also runs when the flush failed; the
    // other order would leak the file.
    ok = base::CloseFile(file_) && ok;
    file_ = nullptr;
    return ok;
  }

  // This check only saves needless tasks. One posted just before Stop still arrives, and
  // IsCurrentFor is what turns it away.
  void PostToItem(base::BoundCallback task) {
    if (!stopped_) owner_->PostTask(KILN_FROM_HERE, std::move(task));
  }

  // Owner's thread.
  bool IsCurrentFor(const base::WeakLink<Item>& item) const;

  base::WeakLink<Item> item_;
  base::RefPtr<base::TaskRunner> owner_;
  base::RefPtr<RequestContextGetter> getter_;
  ParsedUrl url_;
  base::FilePath path_;
  int64_t offset_;
  std::string validator_;
  // Network thread, once started.
  bool await_target_;
  std::atomic<bool> stopped_{false};
  // Network thread.
  std::unique_ptr<UrlRequest> request_;
  FILE* file_ = nullptr;
  int64_t received_ = 0;
  int64_t total_ = -1;
  char buffer_[32 * 1024];

  friend class Item;
};

// The weak link is tested before it is followed. A transfer replaced by Pause and Resume fails the
// comparison, so its late progress cannot overwrite the count of the new one.
bool ItemTransfer::IsCurrentFor(const base::WeakLink<Item>& item) const {
  return item && item->transfer_.get() == this;
}

Item::Item(ItemManager* manager, uint32_t id, ParsedUrl url, base::FilePath path)
    : manager_(manager), id_(id), path_(std::move(path)), start_time_(base::WallTime::Now()) {
  url_chain_.push_back(std::move(url));
}

// Stops the transfer but leaves the file on disk; only Cancel deletes it. The list is copied
// because an observer may unregister itself during the call.
Item::~Item() {
  StopTransfer();
  std::vector<ItemObserver*> observers = observers_;
  for (ItemObserver* observer : observers) observer->OnItemDestroyed(this);
}

void Item::AddObserver(ItemObserver* observer) {
  if (std::find(observers_.begin(), observers_.end(), observer) == observers_.end()) {
    observers_.push_back(observer);
  }
}

void Item::RemoveObserver(ItemObserver* observer) {
  observers_.erase(std::remove(observers_.begin(), observers_.end(), observer), observers_.end());
}

// Walks a copy of the list, since observers may add or remove entries while being told, and looks
// each one up again so that one just removed, and perhaps deleted, is not called. After this
// returns the item itself may be gone, so callers must do their own work first or hold a weak
// link.
void Item::Notify() {
  base::WeakLink<Item> self = weak_links_.GetWeakLink();
  std::vector<ItemObserver*> observers = observers_;
  for (ItemObserver* observer : observers) {
    if (!self) return;  // an observer removed the item
    if (std::find(observers_.begin(), observers_.end(), observer) == observers_.end()) continue;
    observer->OnItemUpdated(this);
  }
}

// A paused item is still in progress; pausing is a flag beside the state, not a state of its own.
bool Item::CanResume() const {
  return (state_ == kItemInProgress && paused_) || state_ == kItemInterrupted;
}

void Item::StartTransfer(int64_t offset) {
  // The entity tag is preferred, and the modification date serves when there is none. Both come
  // from the last response, so they describe the bytes already on disk.
  std::string validator = !etag_.empty() ? etag_ : last_modified_;
  transfer_ = base::MakeRefCounted<ItemTransfer>(
      weak_links_.GetWeakLink(), manager_->owner_runner(), manager_->getter(), GetAddress(), path_,
      offset, validator, /*await_target=*/path_.empty());
  transfer_->Start();
}

// Once `transfer_` is cleared, any answer still queued from the old transfer fails IsCurrentFor.
// Clearing `awaiting_target_` makes a late choice of path count for nothing as well.
void Item::StopTransfer() {
  awaiting_target_ = false;
  if (transfer_ == nullptr) return;
  transfer_->Stop();
  transfer_ = nullptr;
}

// Keeps `received_` at the last progress heard. The file may already hold more, and the next
// transfer writes over that part from `received_` on.
void Item::Pause() {
  if (state_ != kItemInProgress || paused_) return;
  StopTransfer();
  paused_ = true;
  Notify();
}

// Error and pause marks are cleared before the transfer starts, so observers told at the end see a
// plain item in progress.
void Item::Resume() {
  if (!CanResume()) return;
  paused_ = false;
  state_ = kItemInProgress;
  interrupt_reason_ = kItemReasonNone;
  net_error_ = 0;
  // Note: the address chain restarts from the original address; redirects are followed again.
  url_chain_.resize(1);
  StartTransfer(received_);
  Notify();
}

void Item::Cancel() {
  if (IsFinished()) return;
  StopTransfer();
  paused_ = false;
  state_ = kItemCancelled;
  // The path is empty while the target is still being chosen, and then no file has been written.
  if (!path_.empty()) base::DeletePath(path_, false);
  Notify();
}

// Deletes this object, so nothing may use the item after the call.
void Item::Remove() { manager_->RemoveItem(this); }

void Item::OnResponse(std::vector<ParsedUrl> chain, std::string mime_type, int64_t total,
                      std::string etag, std::string last_modified, std::string disposition,
                      bool restarted, bool needs_target) {
  content_disposition_ = std::move(disposition);
  if (!chain.empty()) url_chain_ = std::move(chain);
  mime_type_ = std::move(mime_type);
  total_ = total;
  etag_ = std::move(etag);
  last_modified_ = std::move(last_modified);
  // The server sent the file from its beginning, so the earlier count no longer describes what is
  // on disk.
  if (restarted) received_ = 0;
  // Taken before Notify because `this` may be deleted in it; below, `self` is tested before any
  // member is read.
  base::WeakLink<Item> self = weak_links_.GetWeakLink();
  Notify();
  // An observer may have removed, paused or cancelled the item when it heard of the response.
  if (needs_target && self && transfer_ != nullptr) AskForTarget();
}

// Asks the delegate for a path, which may answer during the call or later. For that reason
// `awaiting_target_` is set first, and nothing after the call reads the item.
void Item::AskForTarget() {
  awaiting_target_ = true;
  base::RefPtr<ItemTransfer> transfer = transfer_;
  ItemManager::TargetDelegate* delegate = manager_->target_delegate();
  if (delegate == nullptr) {
    // The delegate went since the item started: the folder decides, as without one.
    base::FilePath path = forced_path_.empty()
                              ? manager_->UniquePath(ItemManager::FileNameForUrl(GetAddress()))
                              : forced_path_;
    return OnTargetChosen(transfer, std::move(path));
  }
  base::WeakLink<Item> self = weak_links_.GetWeakLink();
  // The weak link covers an item removed before the answer comes. The transfer is captured to tell
  // which request the answer belongs to, as the item may have started another since.
  delegate->ChooseItemTarget(this, [self, transfer](base::FilePath path) {
    if (Item* item = self.get()) item->OnTargetChosen(transfer, std::move(path));
  });
}

void Item::OnTargetChosen(const base::RefPtr<ItemTransfer>& transfer, base::FilePath path) {
  // Paused, cancelled, finished or started again since it asked: a new transfer asks anew.
  if (!awaiting_target_ || transfer_ == nullptr || transfer_ != transfer) return;
  awaiting_target_ = false;
  // An empty path is the delegate's way of refusing the download.
  if (path.empty()) return Cancel();
  path_ = std::move(path);
  transfer_->WriteTo(path_);
  Notify();
}

void Item::OnProgress(int64_t received) {
  received_ = received;
  Notify();
}

// The transfer has already closed its file and dropped its request, so it is only released here,
// not stopped. Everything but kItemReasonNone leads to the interrupted state, from which Resume is
// possible.
void Item::OnDone(int32_t reason, int net_error, int64_t received) {
  transfer_ = nullptr;
  received_ = received;
  interrupt_reason_ = reason;
  net_error_ = net_error;
  state_ = reason == kItemReasonNone ? kItemComplete : kItemInterrupted;
  // Gives a size to downloads whose length was unknown: a total of -1 becomes the count received.
  if (state_ == kItemComplete) total_ = received_;
  Notify();
}

// The thread that makes the manager becomes the owner's thread, and all item callbacks are posted
// to its task runner.
ItemManager::ItemManager(base::RefPtr<RequestContextGetter> getter, base::FilePath folder)
    : getter_(std::move(getter)),
      folder_(std::move(folder)),
      owner_runner_(base::GetCurrentTaskRunner()) {}

// Starts from the first entry each time instead of iterating, since an observer told of one item's
// end may remove others.
ItemManager::~ItemManager() {
  while (!items_.empty()) RemoveItem(items_.begin()->second.get());
}

// Takes duplicates, unlike Item::AddObserver: an observer added twice is told twice, and one
// RemoveObserver call drops both entries.
void ItemManager::AddObserver(Observer* observer) { observers_.push_back(observer); }

void ItemManager::RemoveObserver(Observer* observer) {
  observers_.erase(std::remove(observers_.begin(), observers_.end(), observer), observers_.end());
}

// Takes what follows the last slash: "/files/a b.txt" gives "ab.txt", and "/files/" has an empty
// segment and gives "download".
std::string ItemManager::FileNameForUrl(const ParsedUrl& url) {
  const std::string& path = url.path();
  std::string segment = path.substr(path.rfind('/') == std::string::npos ? 0 : path.rfind('/') + 1);
  return SafeFileName(segment);
}

// Unsafe characters are dropped, not replaced. Leading dots go afterwards, so ones uncovered by
// dropping characters are caught too: "/..x" becomes "x", and "..." becomes "download".
std::string ItemManager::SafeFileName(const std::string& segment) {
  std::string name;
  for (char c : segment) {
    const bool safe = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                      c == '.' || c == '-' || c == '_';
    if (safe) name += c;
  }
  // Leading dots would make hidden files or name the folder itself.
  name.erase(0, name.find_first_not_of('.'));
  return name.empty() ? "download" : name;
}

// Tries the plain name, then adds " (1)", " (2)" and so on until one is free. The name is not
// reserved on disk; it counts as taken once an item holds the path.
base::FilePath ItemManager::UniquePath(const std::string& name) const {
  base::FilePath path = folder_.AddAsciiComponent(name);
  auto taken = [this](const base::FilePath& candidate) {
    if (base::IsExistingPath(candidate)) return true;
    // A file is not opened until its response arrives, so the disk alone would let two new items
    // share one name.
    for (const auto& [id, item] : items_) {
      if (item->GetPath() == candidate) return true;
    }
    return false;
  };
  for (int n = 1; taken(path); ++n) {
    path = folder_.AddAsciiComponent(name).WithAsciiSuffixBeforeExtension(" (" + std::to_string(n) +
                                                                          ")");
  }
  return path;
}

// Puts the item in the map before announcing it, so observers can find it by id. Returns null if
// one of them removed it.
Item* ItemManager::Add(std::unique_ptr<Item> item) {
  Item* added = item.get();
  // Note: an observer may delete the item; only its id, never reused, is read afterwards.
  const uint32_t id = item->id();
  items_[id] = std::move(item);
  std::vector<Observer*> observers = observers_;
  for (Observer* observer : observers) {
    // Compares the address as well as asking for the id, and stops telling the rest once the item
    // is gone, as they would get a dangling pointer.
    if (FindItem(id) != added) break;
    observer->OnItemCreated(this, added);
  }
  return FindItem(id);
}

// Order matters: the item is filled in, then announced, and only then started, so observers see
// its options and can stop it before any request is made. Null means the address was invalid or an
// observer removed the item.
Item* ItemManager::StartItem(const ParsedUrl& url, const ItemStartOptions& options) {
  if (!url.is_valid()) return nullptr;
  uint32_t id = next_id_++;
  // With a delegate the path stays empty until it answered (a forced path included: it decides).
  base::FilePath path;
  // An empty path is what later makes StartTransfer wait for a target.
  if (target_delegate_ == nullptr) {
    path = options.forced_path.empty() ? UniquePath(FileNameForUrl(url)) : options.forced_path;
  }
  std::unique_ptr<Item> item(new Item(this, id, url, std::move(path)));
  item->forced_path_ = options.forced_path;
  item->owner_window_ = options.owner_window;
  item->suggested_name_ = options.suggested_name;
  Item* added = Add(std::move(item));
  // An observer may have cancelled or removed the item when it was announced.
  if (added != nullptr && added->GetState() == kItemInProgress && !added->IsPaused()) {
    added->StartTransfer(0);
  }
  return added;
}

// Rebuilds an item from stored data without starting it. It comes back as interrupted by the
// network, the state in which Resume goes on from the stored byte count with the stored
// validators.
Item* ItemManager::RestoreItem(const ItemDescription& description) {
  // The stored path is later written to and, on Cancel, deleted, so it must be absolute and must
  // not climb through parent folders.
  if (description.url_chain.empty() || !description.url_chain.back().is_valid() ||
      !description.path.HasAbsoluteForm() || description.path.ReferencesParent()) {
    return nullptr;
  }
  uint32_t id = next_id_++;
  std::unique_ptr<Item> item(new Item(this, id, description.url_chain.front(), description.path));
  item->guid_ = description.guid;
  // Replaces the single address set by the constructor with the full stored chain.
  item->url_chain_ = description.url_chain;
  item->mime_type_ = description.mime_type;
  item->etag_ = description.etag;
  item->last_modified_ = description.last_modified;
  item->received_ = description.received;
  item->total_ = description.total;
  item->start_time_ = description.start_time;
  item->state_ = kItemInterrupted;
  item->interrupt_reason_ = kItemReasonNetworkFailed;
  return Add(std::move(item));
}

// Taken out of the map before it is destroyed: observers told of its end no longer find it, and a
// second RemoveItem for it from there does nothing. `item` must still be alive on entry, since its
// id is read.
void ItemManager::RemoveItem(Item* item) {
  auto found = items_.find(item->id());
  if (found == items_.end() || found->second.get() != item) return;
  std::unique_ptr<Item> owned = std::move(found->second);
  items_.erase(found);
  owned.reset();
}

Item* ItemManager::FindItem(uint32_t id) const {
  auto found = items_.find(id);
  return found == items_.end() ? nullptr : found->second.get();
}

}  // namespace runtime_base
