// FileContentIndex: indexes the files below a folder and finds the ones that match a query, for
// the front end's search in the folders the user added.
//
//   app::FileContentIndex index(file_runner);
//   auto job = index.StartIndexing(folder, on_total, on_progress, on_done);   // on this thread
//   index.Search(folder, "main", [](std::vector<std::string> paths) { ... });
//   job->Stop();   // no later callback runs
//
// A stand-in doing the least real thing: indexing walks the folder (every file below it, links to
// folders not followed) and reports the number of files as the total work, then that much
// progress, then done; a search walks the folder and answers the UTF-8 paths of the files whose
// names contain the query (an empty query matches none), in the walk's order. The content index
// of the inspection front end's file services replaces it, matching the files' contents. Walks
// run on the file runner; the callbacks run on the thread that asked, which must have a task
// loop. Requests are made on that thread.

#ifndef APP_API_PAGE_FILE_CONTENT_INDEX_H_
#define APP_API_PAGE_FILE_CONTENT_INDEX_H_

#include <stdint.h>

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/memory/ref_counted_object.h"
#include "base/path/file_path.h"
#include "base/tasks/task_runner.h"

namespace app {

class FileContentIndex {
 public:
  using WorkCallback = std::function<void(int32_t)>;
  using DoneCallback = std::function<void()>;
  using SearchCallback = std::function<void(std::vector<std::string>)>;

  // One indexing of a folder; stopping it drops every callback not yet run.
  class Job {
   public:
    void Stop() { stopped_.store(true); }
    bool stopped() const { return stopped_.load(); }

   private:
    std::atomic<bool> stopped_{false};
  };

  explicit FileContentIndex(base::RefPtr<base::TaskRunner> file_runner);

  std::shared_ptr<Job> StartIndexing(const base::FilePath& folder, WorkCallback total_work,
                                     WorkCallback progress, DoneCallback done);
  void Search(const base::FilePath& folder, const std::string& query, SearchCallback callback);

 private:
  base::RefPtr<base::TaskRunner> file_runner_;
};

}  // namespace app

#endif  // APP_API_PAGE_FILE_CONTENT_INDEX_H_
