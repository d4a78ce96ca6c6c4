/*
 * Keeps per-origin entries in a map until Flush hands them to the file runner, and clears entries,
 * files and cookies by kind, quota, origin and time. Write, Read, Flush and ClearData work on the
 * map on the owning thread; the tasks they post carry their own data and references and never the
 * area itself, so they can finish after it is gone. Flush and ClearData each count two parts,
 * files and cookies, in a PartsLeft object. Each part reports back by a task on the owning thread,
 * and the last report runs the caller's callback.
 */
#include "runtime_base/loader/storage_area.h"

#include <utility>
#include <vector>

#include "base/callback/bind.h"
#include "base/callback/code_location.h"
#include "base/files/atomic_file_write.h"
#include "base/files/directory_walker.h"
#include "base/files/file_error.h"
#include "base/files/file_operations.h"
#include "base/files/whole_file_io.h"
#include "base/memory/ref_counted_object.h"
#include "base/tasks/task_runner_handle.h"
#include "base/text/utf_conversion.h"
#include "runtime_base/loader/cookie_store.h"
#include "runtime_base/loader/request_context.h"

namespace runtime_base {

namespace {

constexpr char kStorageFolderName[] = "Storage";

// Runs `done` on the owning thread once every part has reported.
class PartsLeft final : public base::RefCountedObject {
 public:
  PartsLeft(int parts, StorageArea::Done done) : parts_(parts), done_(std::move(done)) {}
  void OnePartDone() {
    // The count needs no lock because it is changed on the owning thread alone: reports from other
    // threads arrive there as tasks. A change that calls this straight from the file or network
    // thread would break that.
    if (--parts_ != 0) return;
    if (done_) done_.Run();
  }

 private:
  // Private, so that the reference count decides when the object ends: it has to live until the
  // last report has run.
  ~PartsLeft() override = default;
  int parts_;
  StorageArea::Done done_;
};

// A task that, run on any thread, tells `left` on the owning thread.
base::BoundCallback ReportTo(base::RefPtr<base::TaskRunner> owner, base::RefPtr<PartsLeft> left) {
  // Running the result does not touch the count on the calling thread; it just posts OnePartDone
  // to the owner. The bound references keep both the runner and the count alive until then.
  return base::BindOnce(
      [](const base::RefPtr<base::TaskRunner>& owner, const base::RefPtr<PartsLeft>& left) {
        owner->PostTask(KILN_FROM_HERE, base::BindOnce(&PartsLeft::OnePartDone, left));
      },
      std::move(owner), std::move(left));
}

// Takes single bits, not masks: 0x03 matches no case in StorageKindName, gets a null name and is
// refused. Cookies have a name but are excluded, since they live in the cookie store and have no
// entry folder.
bool InTables(uint32_t kind_bit, uint32_t quota_bit) {
  return StorageKindName(kind_bit) != nullptr && kind_bit != kStorageCookies &&
         QuotaKindName(quota_bit) != nullptr;
}

// Since '_' is escaped as well (0x5F becomes "%5F"), the underscores that join scheme, host and
// port cannot be confused with one in the host. Path separators and colons cannot reach the file
// name either: "[::1]" becomes "%5B%3A%3A1%5D".
void AppendEscaped(const std::string& text, std::string* out) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  // The unsigned type matters: for a byte of 0x80 or more, a signed char would give a negative
  // index into kHex.
  for (unsigned char c : text) {
    const bool plain = (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' || c == '-';
    if (plain) {
      *out += static_cast<char>(c);
      continue;
    }
    *out += '%';
    *out += kHex[c >> 4];
    *out += kHex[c & 15];
  }
}

bool HostReceivesCookie(const std::string& host, const CookieRecord& cookie) {
  std::string domain = cookie.domain;
  if (!domain.empty() && domain[0] == '.') domain.erase(0, 1);
  if (host == domain) return true;
  return host.size() > domain.size() &&
         host.compare(host.size() - domain.size(), domain.size(), domain) == 0 &&
         host[host.size() - domain.size() - 1] == '.';
}

// What a clearing needs on the file runner, held by value so that the task does not reach back
// into the area.
struct FileClearing {
  base::FilePath folder;
  std::vector<base::FilePath> entry_folders;
  std::string origin_file;  // empty: every origin
  StorageArea::OriginPredicate predicate;
  base::WallTime begin;
  base::WallTime end;
};

// File runner: deletes the files the clearing covers.
void ClearFiles(const FileClearing& clearing) {
  for (const base::FilePath& entry_folder : clearing.entry_folders) {
    base::DirectoryWalker walker(entry_folder, /*recursive=*/false, base::DirectoryWalker::kFiles);
    // Paths are collected first and deleted once the walk is over, so the folder does not change
    // under the walker.
    std::vector<base::FilePath> doomed;
    for (base::FilePath path = walker.Next(); !path.empty(); path = walker.Next()) {
      const std::string name = base::ConvertWideToUtf8(path.LastComponent().value());
      if (!clearing.origin_file.empty() && name != clearing.origin_file) continue;
      // The predicate runs here on the file runner, while ClearData runs it on the owning thread
      // for entries in memory, so a caller's predicate has to work on both.
      if (clearing.predicate && !clearing.predicate.Run(name)) continue;
      const base::WallTime written = walker.CurrentEntry().LastWriteTime();
      // Both ends belong to the range: a file written exactly at begin or at end is deleted.
      if (written < clearing.begin || written > clearing.end) continue;
      doomed.push_back(path);
    }
    for (const base::FilePath& path : doomed) base::DeletePath(path, /*recursive=*/false);
  }
}

// The cookie side of a clearing, with its times already in the microseconds since 1601 that
// CookieRecord uses.
struct CookieClearing {
  std::string host;  // empty: every host
  int64_t begin = 0;
  int64_t end = 0;
};

// Network thread.
void ClearCookies(const base::RefPtr<RequestContextGetter>& getter,
                  const CookieClearing& clearing) {
  // Without a context or a cookie store there is nothing to delete; the task that called this
  // still reports its part, so the caller's callback is not held up.
  RequestContext* context = getter->GetContext();
  CookieStore* store = context != nullptr ? context->cookie_store() : nullptr;
  if (store == nullptr) return;
  store->DeleteMatching([&](const CookieRecord& cookie) {
    if (cookie.creation < clearing.begin || cookie.creation > clearing.end) return false;
    return clearing.host.empty() || HostReceivesCookie(clearing.host, cookie);
  });
}

void FlushCookies(const base::RefPtr<RequestContextGetter>& getter) {
  RequestContext* context = getter->GetContext();
  if (context != nullptr && context->cookie_store() != nullptr) context->cookie_store()->Flush();
}

struct FileWrite {
  base::FilePath path;
  std::string bytes;
};

// File runner: each entry is written whole.
void WriteFiles(const std::vector<FileWrite>& writes) {
  for (const FileWrite& write : writes) {
    base::FileError error;
    // A folder that cannot be made skips this entry alone; the rest are still tried.
    if (!base::CreatePrivateDirectoryTree(write.path.Parent(), &error)) continue;
    base::WriteFileAtomically(write.path, write.bytes);
  }
}

}  // namespace

// These strings are folder names on disk as well, so changing one makes the entries already stored
// under the old name unreachable. The null for other values is what InTables relies on.
const char* StorageKindName(uint32_t kind_bit) {
  switch (kind_bit) {
    case kStorageAppFiles:
      return "appfiles";
    case kStorageCookies:
      return "cookies";
    case kStorageFileStores:
      return "filestores";
    case kStorageRecords:
      return "records";
    case kStorageKeyedEntries:
      return "keyedentries";
    case kStorageObjectCache:
      return "objectcache";
    case kStorageTables:
      return "tables";
    case kStorageBackgroundJobs:
      return "backgroundjobs";
    default:
      return nullptr;
  }
}

// As with the kinds, one bit at a time: a mask such as 0x3 has no name and gives null.
const char* QuotaKindName(uint32_t quota_bit) {
  switch (quota_bit) {
    case kQuotaTransient:
      return "transient";
    case kQuotaPersisting:
      return "persisting";
    case kQuotaMirrored:
      return "mirrored";
    default:
      return nullptr;
  }
}

std::string StorageOriginFileName(const ParsedUrl& url) {
  // An empty name means that the URL has no origin to store under; Write and Read turn it into
  // false.
  if (!url.is_valid() || url.host().empty()) return std::string();
  std::string name;
  AppendEscaped(url.scheme(), &name);
  name += '_';
  AppendEscaped(url.host(), &name);
  name += '_';
  name += std::to_string(url.EffectivePort());
  return name;
}

// The task runner of the constructing thread is taken here and kept, so that later callbacks
// return to this thread.
StorageArea::StorageArea(base::FilePath folder, base::RefPtr<RequestContextGetter> getter,
                         base::RefPtr<base::TaskRunner> file_runner)
    : folder_(std::move(folder)),
      getter_(std::move(getter)),
      file_runner_(std::move(file_runner)),
      owner_runner_(base::GetCurrentTaskRunner()) {}

// Does not flush: entries still waiting go with the area. Tasks already posted hold what they need
// and run to their end.
StorageArea::~StorageArea() = default;

// For keyed entries under the persisting quota this gives Storage/keyedentries/persisting below
// the folder. An in-memory area, or a bit outside the tables, gives an empty path.
base::FilePath StorageArea::EntryFolder(uint32_t kind_bit, uint32_t quota_bit) const {
  if (folder_.empty() || !InTables(kind_bit, quota_bit)) return base::FilePath();
  return folder_.AddAsciiComponent(kStorageFolderName)
      .AddAsciiComponent(StorageKindName(kind_bit))
      .AddAsciiComponent(QuotaKindName(quota_bit));
}

bool StorageArea::Write(uint32_t kind_bit, uint32_t quota_bit, const ParsedUrl& origin,
                        std::string bytes) {
  std::string name = StorageOriginFileName(origin);
  if (!InTables(kind_bit, quota_bit) || name.empty()) return false;
  // A second write for the same kind, quota and origin replaces the first, so a flush writes the
  // latest bytes once.
  entries_[Key(kind_bit, quota_bit, std::move(name))] = std::move(bytes);
  return true;
}

bool StorageArea::Read(uint32_t kind_bit, uint32_t quota_bit, const ParsedUrl& origin,
                       std::string* bytes) const {
  std::string name = StorageOriginFileName(origin);
  if (!InTables(kind_bit, quota_bit) || name.empty()) return false;
  // The map is asked before the disk because a waiting write is newer than the file it will
  // replace.
  auto found = entries_.find(Key(kind_bit, quota_bit, name));
  if (found != entries_.end()) {
    *bytes = found->second;
    return true;
  }
  if (folder_.empty()) return false;
  return base::ReadWholeFile(EntryFolder(kind_bit, quota_bit).AddAsciiComponent(name), bytes);
}

void StorageArea::Flush(Done done) {
  // One part for the files and one for the cookies; each path below has to report both exactly
  // once, or `done` would run early or not at all.
  auto left = base::MakeRefCounted<PartsLeft>(2, std::move(done));
  std::vector<FileWrite> writes;
  // An in-memory area keeps its entries, as the map is the only place they exist.
  if (!folder_.empty()) {
    for (auto& [key, bytes] : entries_) {
      const auto& [kind, quota, name] = key;
      // The bytes are moved out of the map, leaving hollow entries behind, which is why the map is
      // cleared right after the loop.
      writes.push_back({EntryFolder(kind, quota).AddAsciiComponent(name), std::move(bytes)});
    }
    entries_.clear();
  }
  base::BoundCallback write_done = ReportTo(owner_runner_, left);
  // Posted even when there is nothing to write, because its report is one of the two parts.
  file_runner_->PostTask(KILN_FROM_HERE,
                         base::BindOnce(
                             [](const std::vector<FileWrite>& writes, base::BoundCallback report) {
                               WriteFiles(writes);
                               std::move(report).RunOnce();
                             },
                             std::move(writes), std::move(write_done)));
  // With no cookies to flush, that part is counted at once. This cannot run `done` inside the
  // call: the file part reports through a task on this same thread, which has to wait until Flush
  // returns.
  if (getter_ == nullptr) return left->OnePartDone();
  base::BoundCallback cookies_done = ReportTo(owner_runner_, left);
  getter_->GetNetworkTaskRunner()->PostTask(
      KILN_FROM_HERE,
      base::BindOnce(
          [](const base::RefPtr<RequestContextGetter>& getter, base::BoundCallback report) {
            FlushCookies(getter);
            // Reported after the flush call, so the caller's callback does not come before it.
            std::move(report).RunOnce();
          },
          getter_, std::move(cookies_done)));
}

void StorageArea::ClearData(uint32_t kind_mask, uint32_t quota_mask, const ParsedUrl& origin,
                            OriginPredicate predicate, base::WallTime begin, base::WallTime end,
                            Done done) {
  FileClearing files;
  files.folder = folder_;
  files.origin_file = origin.is_empty() ? std::string() : StorageOriginFileName(origin);
  // Copied, not moved: the loop below still asks the same predicate about the entries in memory.
  files.predicate = predicate;
  files.begin = begin;
  files.end = end;
  // The waiting writes are as old as now.
  const base::WallTime now = base::WallTime::Now();
  // Inclusive at both ends, like the test on files. A range that ended an hour ago leaves the
  // waiting writes alone, even where it deletes an older file of the same origin.
  const bool waiting_in_range = !(now < begin) && !(end < now);
  // Going through the known bits, not the mask, keeps the all-ones masks harmless: bits without a
  // name never reach EntryFolder. The cookie bit is skipped here and handled at the end.
  for (uint32_t kind : kStorageKindBits) {
    if ((kind_mask & kind) == 0 || kind == kStorageCookies) continue;
    for (uint32_t quota : kQuotaKindBits) {
      if ((quota_mask & quota) == 0) continue;
      if (!folder_.empty()) files.entry_folders.push_back(EntryFolder(kind, quota));
      for (auto entry = entries_.begin(); entry != entries_.end();) {
        const auto& [entry_kind, entry_quota, name] = entry->first;
        // The predicate stands last, so it is asked just about entries that the kind, quota, time
        // and origin tests have let through.
        const bool covered = entry_kind == kind && entry_quota == quota && waiting_in_range &&
                             (files.origin_file.empty() || name == files.origin_file) &&
                             (!predicate || predicate.Run(name));
        // Erasing hands back the next entry, so the iterator is never advanced from a removed one.
        // The name refers into the entry's key and must not be used after this.
        entry = covered ? entries_.erase(entry) : std::next(entry);
      }
    }
  }

  auto left = base::MakeRefCounted<PartsLeft>(2, std::move(done));
  base::BoundCallback files_done = ReportTo(owner_runner_, left);
  // Posted after the loop because the task takes `files` over, and the loop still reads its origin
  // name.
  file_runner_->PostTask(KILN_FROM_HERE,
                         base::BindOnce(
                             [](const FileClearing& clearing, base::BoundCallback report) {
                               ClearFiles(clearing);
                               std::move(report).RunOnce();
                             },
                             std::move(files), std::move(files_done)));
  // No cookie part to wait for, so it is counted here; the file part's task still comes later and
  // runs `done`.
  if (getter_ == nullptr || (kind_mask & kStorageCookies) == 0) return left->OnePartDone();
  CookieClearing cookies;
  // Cookies are matched by host alone, so the scheme and port of the origin do not narrow this
  // part as they do for files.
  cookies.host = origin.is_empty() ? std::string() : origin.host();
  cookies.begin = begin.ToMicrosecondsSince1601();
  cookies.end = end.ToMicrosecondsSince1601();
  base::BoundCallback cookies_done = ReportTo(owner_runner_, left);
  // The file and cookie parts may finish in either order; whichever reports last runs `done`.
  getter_->GetNetworkTaskRunner()->PostTask(
      KILN_FROM_HERE, base::BindOnce(
                          [](const base::RefPtr<RequestContextGetter>& getter,
                             const CookieClearing& clearing, base::BoundCallback report) {
                            ClearCookies(getter, clearing);
                            std::move(report).RunOnce();
                          },
                          getter_, std::move(cookies), std::move(cookies_done)));
}

}  // namespace runtime_base
