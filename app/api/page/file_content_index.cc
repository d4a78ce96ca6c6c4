#include "app/api/page/file_content_index.h"

#include <utility>

#include "base/callback/bind.h"
#include "base/files/directory_walker.h"
#include "base/tasks/task_runner_handle.h"

namespace app {

namespace {

std::vector<base::FilePath> FilesBelow(const base::FilePath& folder) {
  std::vector<base::FilePath> files;
  base::DirectoryWalker walker(folder, /*recursive=*/true, base::DirectoryWalker::kFiles);
  for (base::FilePath path = walker.Next(); !path.empty(); path = walker.Next()) {
    files.push_back(path);
  }
  return files;
}

}  // namespace

FileContentIndex::FileContentIndex(base::RefPtr<base::TaskRunner> file_runner)
    : file_runner_(std::move(file_runner)) {}

std::shared_ptr<FileContentIndex::Job> FileContentIndex::StartIndexing(const base::FilePath& folder,
                                                                       WorkCallback total_work,
                                                                       WorkCallback progress,
                                                                       DoneCallback done) {
  auto job = std::make_shared<Job>();
  base::RefPtr<base::TaskRunner> asking = base::GetCurrentTaskRunner();
  file_runner_->PostTask(
      KILN_FROM_HERE,
      base::BindOnce(
          [](base::FilePath folder, std::shared_ptr<Job> job, base::RefPtr<base::TaskRunner> asking,
             WorkCallback total_work, WorkCallback progress, DoneCallback done) {
            if (job->stopped()) return;
            const int32_t count = static_cast<int32_t>(FilesBelow(folder).size());
            asking->PostTask(
                KILN_FROM_HERE,
                base::BindOnce(
                    [](std::shared_ptr<Job> job, int32_t count, WorkCallback total_work,
                       WorkCallback progress, DoneCallback done) {
                      // Each callback may stop the job for the next.
                      if (!job->stopped()) total_work(count);
                      if (!job->stopped()) progress(count);
                      if (!job->stopped()) done();
                    },
                    job, count, std::move(total_work), std::move(progress), std::move(done)));
          },
          folder, job, asking, std::move(total_work), std::move(progress), std::move(done)));
  return job;
}

void FileContentIndex::Search(const base::FilePath& folder, const std::string& query,
                              SearchCallback callback) {
  base::RefPtr<base::TaskRunner> asking = base::GetCurrentTaskRunner();
  file_runner_->PostTask(
      KILN_FROM_HERE,
      base::BindOnce(
          [](base::FilePath folder, std::string query, base::RefPtr<base::TaskRunner> asking,
             SearchCallback callback) {
            std::vector<std::string> found;
            if (!query.empty()) {
              for (const base::FilePath& path : FilesBelow(folder)) {
                if (path.LastComponent().ToUtf8Text().find(query) != std::string::npos) {
                  found.push_back(path.ToUtf8Text());
                }
              }
            }
            asking->PostTask(KILN_FROM_HERE,
                             base::BindOnce([](SearchCallback callback,
                                               std::vector<std::string> found) { callback(found); },
                                            std::move(callback), std::move(found)));
          },
          folder, query, asking, std::move(callback)));
}

}  // namespace app
