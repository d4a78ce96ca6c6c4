// FileContentIndex: indexes the contents of the files below a folder by their three-character
// sequences (trigrams) and finds the files that contain every trigram of a query, for the front
// end's search in the folders the user added.
//
//   app::FileContentIndex index(file_runner);
//   auto job = index.StartIndexing(folder, on_total, on_progress, on_done);   // on this thread
//   index.Search(folder, "main", [](std::vector<std::string> paths) { ... });
//   job->Stop();   // no later callback runs
//
// Bytes map to 69 printable classes (letters fold to lower case, a tab counts as a space); line
// breaks and bytes above 127 break a trigram, a control byte marks the whole file binary and
// leaves it with no trigrams. A job walks the folder one file per task, reads only files written
// since they were last indexed (in 10,240-byte chunks overlapping by two bytes), reports the
// number of changed files as the total work, progress at most every 200 ms (the first file always)
// and done. Re-indexing a file replaces its trigrams. A query of fewer than three characters has
// no trigram and matches every indexed file below the folder. File ids are 32-bit.
//
// All index state lives on the file runner, which runs one task at a time; the callbacks run on
// the thread that asked, which must have a task loop. Requests are made on that thread.

#ifndef APP_API_PAGE_FILE_CONTENT_INDEX_H_
#define APP_API_PAGE_FILE_CONTENT_INDEX_H_

#include <stdint.h>

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/memory/ref_counted_object.h"
#include "base/path/file_path.h"
#include "base/tasks/task_runner.h"
#include "base/time/time_values.h"

namespace app {

class FileContentIndex {
 public:
  using WorkCallback = std::function<void(int32_t)>;
  using DoneCallback = std::function<void()>;
  using SearchCallback = std::function<void(std::vector<std::string>)>;

  static constexpr int32_t kTrigramCount = 69 * 69 * 69;  // 328,509
  static constexpr int32_t kChunkSize = 10240;
  static constexpr uint8_t kUndefinedClass = 255;
  static constexpr uint8_t kBinaryClass = 254;

  // One indexing of a folder; stopping it drops every callback not yet run.
  class Job {
   public:
    void Stop() { stopped_.store(true); }
    bool stopped() const { return stopped_.load(); }

   private:
    std::atomic<bool> stopped_{false};
  };

  explicit FileContentIndex(base::RefPtr<base::TaskRunner> file_runner);
  ~FileContentIndex();

  std::shared_ptr<Job> StartIndexing(const base::FilePath& folder, WorkCallback total_work,
                                     WorkCallback progress, DoneCallback done);
  void Search(const base::FilePath& folder, const std::string& query, SearchCallback callback);

  // The class of a byte (0-68 printable, 254 binary, 255 undefined).
  static uint8_t ByteClass(uint8_t byte);
  // The distinct trigram ids of a text, in order of first appearance; empty when the text holds a
  // binary byte.
  static std::vector<int32_t> TrigramsOf(std::string_view text);

  // The state the file runner keeps; exposed for tests that drive it directly on one thread.
  class Store {
   public:
    Store();
    // Enters or re-enters a file with its distinct trigram ids; trigrams of an older version
    // that the new one lacks are dropped.
    void AddFile(const base::FilePath& path, const std::vector<int32_t>& trigrams,
                 base::WallTime time);
    // The time the file's content was indexed at; the zero time for an unknown file.
    base::WallTime GetFileTime(const base::FilePath& path) const;
    // Sorts the posting lists changed since the last call.
    void Normalize();
    // Every indexed file, in path order, that holds every trigram of the query.
    std::vector<base::FilePath> Search(std::string_view query);
    uint32_t IdOf(const base::FilePath& path) const;
    size_t file_count() const { return ids_.size(); }

   private:
    struct FileEntry {
      uint32_t id = 0;
      base::WallTime time;
      std::vector<int32_t> trigrams;  // what the file was last entered with
      base::FilePath path;
    };
    void RemoveFromPostings(uint32_t id, const std::vector<int32_t>& trigrams);

    std::map<std::u16string, FileEntry> ids_;
    uint32_t id_counter_ = 0;
    std::vector<std::vector<uint32_t>> postings_;
    std::vector<bool> normalized_;
  };

 private:
  struct Walk;
  static void CollectStep(std::shared_ptr<Walk> walk);
  static void IndexStep(std::shared_ptr<Walk> walk);

  base::RefPtr<base::TaskRunner> file_runner_;
  // Touched only on the file runner; tasks hold it, so it outlives this object while they run.
  std::shared_ptr<Store> store_;
};

}  // namespace app

#endif  // APP_API_PAGE_FILE_CONTENT_INDEX_H_
