/*
 * Turns the path from an address into a real file path inside the served root and has the base
 * class serve it. Start cuts off the fragment and posts ResolveServedPath to the file runner,
 * because it blocks on the disk. DidResolve takes the answer back on the job's thread and either
 * fails the request or passes the path on. An empty text stands for refusal throughout, whatever
 * the reason was.
 */
#include "app/api/network/fixed_host_request_job.h"

#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <memory>
#include <vector>

#include "base/callback/bind.h"
#include "base/callback/code_location.h"
#include "base/tasks/post_task_with_reply.h"
#include "base/tasks/task_runner_handle.h"
#include "base/text/utf_conversion.h"
#include "runtime_base/loader/net_errors.h"
#include "runtime_base/loader/url_request.h"

namespace app {
namespace {

bool RealPath(const std::string& path, std::string* out) {
  char buffer[PATH_MAX];
  if (realpath(path.c_str(), buffer) == nullptr) return false;
  *out = buffer;
  return true;
}

// The components of an absolute path after '.' and '..' are applied; false when '..' climbs
// above the top.
bool NormalizeComponents(const std::string& path, std::vector<std::string>* out) {
  // "/srv/app/./sub/../x" gives srv, app, x. Empty parts from leading, doubled or trailing slashes
  // are dropped.
  size_t at = 0;
  while (at <= path.size()) {
    size_t slash = path.find('/', at);
    std::string part = path.substr(at, slash == std::string::npos ? std::string::npos : slash - at);
    if (part == "..") {
      if (out->empty()) return false;
      out->pop_back();
    } else if (!part.empty() && part != ".") {
      out->push_back(std::move(part));
    }
    if (slash == std::string::npos) break;
    at = slash + 1;
  }
  return true;
}

std::string JoinComponents(const std::vector<std::string>& parts, size_t count) {
  std::string path;
  for (size_t i = 0; i < count; ++i) path += "/" + parts[i];
  return path.empty() ? "/" : path;
}

bool IsInside(const std::string& path, const std::string& root) {
  if (path == root) return true;
  // The slash keeps "/srv/app-sibling" out of "/srv/app". The root "/" already ends in one, and a
  // second would match nothing.
  std::string prefix = root == "/" ? root : root + "/";
  return path.compare(0, prefix.size(), prefix) == 0;
}

}  // namespace

std::string ResolveServedPath(const std::string& root, const std::string& path) {
  std::string real_root;
  // realpath and stat take C strings, which end at the first NUL, so a path holding one would be
  // checked under a shorter name than the one returned.
  if (root.empty() || path.find('\0') != std::string::npos || !RealPath(root, &real_root)) {
    return {};
  }
  // An absolute path is taken as it is, not put below the root, and then has to pass the same
  // inside check.
  std::string candidate = !path.empty() && path[0] == '/' ? path : root + "/" + path;
  std::vector<std::string> parts;
  if (candidate[0] != '/' || !NormalizeComponents(candidate, &parts)) return {};
  // The longest leading part that exists, with its links resolved; the rest does not exist on
  // disk, so it holds no link, and it may only be an entry inside an archive file.
  size_t existing = parts.size();
  std::string real_prefix;
  while (!RealPath(JoinComponents(parts, existing), &real_prefix)) {
    if (existing == 0) return {};
    --existing;
  }
  // Both sides have their links resolved by now; comparing the text alone would let a link inside
  // the root lead out of it.
  if (!IsInside(real_prefix, real_root)) return {};
  if (existing == parts.size()) return real_prefix;
  struct stat info;
  // For res.kiln/ui/page.html the existing part is the regular file res.kiln, so the rest is kept
  // as an entry name. For missing/deeper.txt it is the root folder, so the result is empty.
  if (stat(real_prefix.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return {};
  std::string resolved = real_prefix;
  for (size_t i = existing; i < parts.size(); ++i) resolved += "/" + parts[i];
  return resolved;
}

FixedHostRequestJob::FixedHostRequestJob(base::RefPtr<base::TaskRunner> file_runner,
                                         runtime_base::UrlRequest* request, std::string path,
                                         std::u16string root)
    : ArchiveFileRequestJob(request),
      file_runner_(std::move(file_runner)),
      path_(std::move(path)),
      root_(std::move(root)) {}

FixedHostRequestJob::~FixedHostRequestJob() { weak_links_.Invalidate(); }

void FixedHostRequestJob::Start() {
  std::string file_path = path_;
  const runtime_base::ParsedUrl& url = request()->url();
  // An address ending in "a.txt#top" gives the file a.txt. A '#' that was escaped as %23 belongs
  // to the name and stays, because the URL has no fragment then.
  std::string fragment_suffix = "#" + url.fragment();
  if (url.has_fragment() && file_path.size() >= fragment_suffix.size() &&
      file_path.compare(file_path.size() - fragment_suffix.size(), fragment_suffix.size(),
                        fragment_suffix) == 0) {
    file_path.resize(file_path.size() - fragment_suffix.size());
  }
  if (!file_runner_) return DidResolve({});
  // Filled on the file runner and read by the reply, which runs after it, so no lock is needed.
  auto resolved = std::make_shared<std::string>();
  bool posted = base::PostTaskWithReply(
      file_runner_.get(), KILN_FROM_HERE,
      base::BindOnce([](std::string root, std::string path,
                        std::shared_ptr<std::string> out) { *out = ResolveServedPath(root, path); },
                     base::ConvertWideToUtf8(root_), std::move(file_path), resolved),
      base::BindOnce(
          [](base::WeakLink<FixedHostRequestJob> job, std::shared_ptr<std::string> out) {
            if (job) job->DidResolve(std::move(*out));
          },
          weak_links_.GetWeakLink(), resolved));
  if (!posted) DidResolve({});
}

void FixedHostRequestJob::DidResolve(std::string resolved) {
  if (killed()) return;
  if (resolved.empty()) return NotifyStartError(runtime_base::kNetFileNotFound);
  // The base class learns its file here, before its own Start; the constructor could not name it
  // because the path was not resolved yet.
  Initialize(file_runner_, base::ConvertUtf8ToWide(resolved));
  ArchiveFileRequestJob::Start();
}

}  // namespace app
