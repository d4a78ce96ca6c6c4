// FixedHostRequestJob: serves a request for one of the runtime's fixed hosts from a path inside a
// served root (the application's folder or archive, or the runtime's own resources), and
// ResolveServedPath, which keeps that path inside the root.
//
//   auto job = std::make_unique<app::FixedHostRequestJob>(file_runner, request, "ui/index.html",
//                                                         u"/opt/notes/app.kiln");
//   return job;   // the request starts it
//
// The path is relative to the root (or absolute); a fragment the address carried ("#top" after
// the path, when the request's URL has one) is not part of the file name. Before anything is
// opened the path is resolved on the file runner: `..` and `.` are applied to the text, then
// symbolic links are followed as far as the path exists on disk; a path that ends up outside the
// root, or that names nothing, fails the request with kNetFileNotFound. What remains is served as
// ArchiveFileRequestJob serves it (files, archive entries, byte ranges, MIME types by extension).
//
// Network thread, like every job; the resolution runs on the file runner and comes back through a
// weak link, so a killed job hears nothing.

#ifndef APP_API_NETWORK_FIXED_HOST_REQUEST_JOB_H_
#define APP_API_NETWORK_FIXED_HOST_REQUEST_JOB_H_

#include <string>

#include "app/api/network/archive_file_request_job.h"
#include "base/memory/weak_link.h"

namespace app {

// The real path of `path` under `root` (UTF-8 texts), with symbolic links resolved as far as
// the path exists; empty when it leaves the root, when the root does not exist, or when a part
// that does not exist lies below something other than an archive file. Blocking file work.
std::string ResolveServedPath(const std::string& root, const std::string& path);

class FixedHostRequestJob final : public ArchiveFileRequestJob {
 public:
  FixedHostRequestJob(base::RefPtr<base::TaskRunner> file_runner, runtime_base::UrlRequest* request,
                      std::string path, std::u16string root);
  ~FixedHostRequestJob() override;

  void Start() override;

  // The path as the address gave it, fragment included.
  const std::string& path() const { return path_; }

 private:
  void DidResolve(std::string resolved);

  base::RefPtr<base::TaskRunner> file_runner_;
  std::string path_;
  std::u16string root_;
  base::WeakLinkIssuerFor<FixedHostRequestJob> weak_links_{this};
};

}  // namespace app

#endif  // APP_API_NETWORK_FIXED_HOST_REQUEST_JOB_H_
