// StorageArea: what one partition stores for the origins it visits, and the clearing of it. The
// area covers the partition's cookies (the cookie store of its request context) and seven kinds
// of per-origin data kept as files: one file per kind, quota and origin under the partition's
// folder, at Storage/<kind name>/<quota name>/<origin file name>. An in-memory partition keeps
// those entries in memory only.
//
//   runtime_base::StorageArea area(folder, getter, file_runner);    // owning thread
//   area.Write(runtime_base::kStorageKeyedEntries, runtime_base::kQuotaPersisting, origin, "{}");
//   area.Flush({});                                     // written on the file runner now
//   area.ClearData(runtime_base::kStorageAllKinds, runtime_base::kStorageAllQuotas,
//                  runtime_base::ParsedUrl(), {}, base::WallTime(), base::WallTime::Max(),
//                  base::BindOnce(&OnCleared));         // runs on the owning thread when done
//
// Writes wait in memory until Flush (a persistent area writes each entry as a whole file, so a
// reader sees the old or the new bytes). Clearing drops the waiting writes it covers, deletes the
// matching files on the file runner (a file counts by its last write time) and, when the cookie
// bit is asked, the matching cookies on the network thread (a cookie counts by its creation time);
// an origin limits files to that origin's and cookies to those its host would receive. The done
// callback always runs, on the owning thread, once every part has finished, even when the area
// went meanwhile. Files that are not in the layout above are left alone.
//
// The area belongs to the thread that made it (it needs a current task runner there).

#ifndef RUNTIME_BASE_LOADER_STORAGE_AREA_H_
#define RUNTIME_BASE_LOADER_STORAGE_AREA_H_

#include <stdint.h>

#include <map>
#include <string>
#include <tuple>

#include "base/callback/callback.h"
#include "base/path/file_path.h"
#include "base/tasks/task_runner.h"
#include "base/time/time_values.h"
#include "runtime_base/loader/request_context_getter.h"
#include "runtime_base/url/parsed_url.h"

namespace runtime_base {

// The kinds of stored data, one bit each.
inline constexpr uint32_t kStorageAppFiles = 0x01;
inline constexpr uint32_t kStorageCookies = 0x02;
inline constexpr uint32_t kStorageFileStores = 0x04;
inline constexpr uint32_t kStorageRecords = 0x08;
inline constexpr uint32_t kStorageKeyedEntries = 0x10;
inline constexpr uint32_t kStorageObjectCache = 0x20;
inline constexpr uint32_t kStorageTables = 0x40;
inline constexpr uint32_t kStorageBackgroundJobs = 0x80;
inline constexpr uint32_t kStorageAllKinds = 0xFFFFFFFF;
// The quotas a per-origin entry is kept under.
inline constexpr uint32_t kQuotaTransient = 0x1;
inline constexpr uint32_t kQuotaPersisting = 0x2;
inline constexpr uint32_t kQuotaMirrored = 0x4;
inline constexpr uint32_t kStorageAllQuotas = 0xFFFFFFFF;

// The names of the kinds and quotas, by bit: the folder names of the layout and the names
// scripts use. A name of a bit outside the tables is null.
const char* StorageKindName(uint32_t kind_bit);
const char* QuotaKindName(uint32_t quota_bit);
inline constexpr uint32_t kStorageKindBits[] = {0x01, 0x02, 0x04, 0x08, 0x10, 0x20, 0x40, 0x80};
inline constexpr uint32_t kQuotaKindBits[] = {0x1, 0x2, 0x4};

// The file name of an origin's entries: scheme, host and effective port joined by '_', with
// every byte of the scheme and host outside [a-z0-9.-] written as %XX ("http_a.test_80").
std::string StorageOriginFileName(const ParsedUrl& url);

class StorageArea {
 public:
  using Done = base::Callback<void()>;
  // Asked for every origin a clearing covers; an empty predicate covers all.
  using OriginPredicate = base::Callback<bool(const std::string& origin_file_name)>;

  // `folder` empty: the per-origin entries live in memory only. `getter` (may be null) reaches
  // the cookie store on the network thread; file work runs on `file_runner`.
  StorageArea(base::FilePath folder, base::RefPtr<RequestContextGetter> getter,
              base::RefPtr<base::TaskRunner> file_runner);
  StorageArea(const StorageArea&) = delete;
  StorageArea& operator=(const StorageArea&) = delete;
  ~StorageArea();

  // Stores the bytes of one entry (one kind bit, one quota bit); false for a bit outside the
  // tables, the cookie kind, or a URL without an origin.
  bool Write(uint32_t kind_bit, uint32_t quota_bit, const ParsedUrl& origin, std::string bytes);
  // The entry's bytes: a waiting write, the in-memory entry, or the file (read here, on the
  // owning thread). False when there is none.
  bool Read(uint32_t kind_bit, uint32_t quota_bit, const ParsedUrl& origin,
            std::string* bytes) const;

  // Writes the waiting entries now, and the cookie store's waiting changes; `done` (may be
  // empty) runs on the owning thread afterwards.
  void Flush(Done done);

  // Clears the kinds and quotas of the masks for `origin` (empty: every origin) whose time lies
  // in [begin, end].
  void ClearData(uint32_t kind_mask, uint32_t quota_mask, const ParsedUrl& origin,
                 OriginPredicate predicate, base::WallTime begin, base::WallTime end, Done done);

  const base::FilePath& folder() const { return folder_; }
  // The folder of one kind and quota.
  base::FilePath EntryFolder(uint32_t kind_bit, uint32_t quota_bit) const;

 private:
  using Key = std::tuple<uint32_t, uint32_t, std::string>;

  base::FilePath folder_;
  base::RefPtr<RequestContextGetter> getter_;
  base::RefPtr<base::TaskRunner> file_runner_;
  base::RefPtr<base::TaskRunner> owner_runner_;
  // Waiting writes of a persistent area; every entry of an in-memory one.
  std::map<Key, std::string> entries_;
};

}  // namespace runtime_base

#endif  // RUNTIME_BASE_LOADER_STORAGE_AREA_H_
