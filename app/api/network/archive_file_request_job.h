// ArchiveFileRequestJob: serves one request from a local file, which may lie on disk or inside
// an application archive (app/host/archive_file_access.h); and FileUrlProtocolHandler, which
// answers file: URLs with it.
//
//   auto job = std::make_unique<app::ArchiveFileRequestJob>(request);
//   job->Initialize(file_runner, u"/opt/notes/app.kiln/ui/index.html");
//   return job;   // the request starts it
//
// A path whose leading components name an archive is served from the entry the rest names; an
// entry marked unpacked is served from its real file beside the archive. One byte range
// ("Range: bytes=a-b", "a-" or "-n") is honoured and answered 206; more than one range, or one
// outside the file, fails the request with kNetRangeNotSatisfiable. Missing files, directories
// and entries fail with kNetFileNotFound. The MIME type comes from the file name's extension.
// A plain file named "*.lnk" that reads as a shortcut is answered with a redirect (301) to the
// file URL of its absolute target; a file or entry named "*.svgz" is gzip and is read decoded
// (extensions compared whole, without regard to case).
//
// The job lives on the network thread. Opening and reading happen on `file_runner`, which owns
// nothing but the buffers and descriptors handed to it; every completion comes back through a
// weak link, so once the job is killed or gone its completions are dropped.

#ifndef APP_API_NETWORK_ARCHIVE_FILE_REQUEST_JOB_H_
#define APP_API_NETWORK_ARCHIVE_FILE_REQUEST_JOB_H_

#include <stdint.h>

#include <memory>
#include <string>
#include <vector>

#include "app/host/archive_reader.h"
#include "base/memory/ref_counted_object.h"
#include "base/memory/weak_link.h"
#include "base/tasks/task_runner.h"
#include "runtime_base/loader/request_job.h"

namespace app {

// A byte range as asked: first and last positions, or a suffix length; -1 for each part absent.
struct ByteRange {
  int64_t first = -1;
  int64_t last = -1;
  int64_t suffix_length = -1;
  bool IsBounded() const { return first >= 0 || suffix_length >= 0; }
  // Resolves against a file of `size` bytes into [*first, *last]; false when outside it.
  bool ComputeBounds(int64_t size, int64_t* first_out, int64_t* last_out) const;
};

// Reads a "Range" header value: true with the ranges it lists, false when it does not parse.
bool ParseByteRangeHeader(const std::string& value, std::vector<ByteRange>* ranges);

class ArchiveFileRequestJob : public runtime_base::RequestJob {
 public:
  enum class Kind { kError, kArchiveEntry, kPlainFile };

  explicit ArchiveFileRequestJob(runtime_base::UrlRequest* request);
  ~ArchiveFileRequestJob() override;

  // Before Start: what to serve, and where file work runs.
  void Initialize(base::RefPtr<base::TaskRunner> file_runner, std::u16string path);

  void Start() override;
  void Kill() override;
  int ReadRawData(char* buffer, int size) override;
  runtime_base::ContentCoding GetContentCoding(
      const runtime_base::ResponseHeaders& headers) const override;

  Kind kind() const { return kind_; }

 protected:
  // The answer's header block; derived jobs may add to it (on the network thread).
  virtual runtime_base::ResponseHeaders MakeHeaders(int64_t first, int64_t last, int64_t size);

 private:
  struct OpenFile;
  // On the file runner: what the file is, and the file opened for reading.
  static void FetchMetaInfo(std::shared_ptr<OpenFile> file);
  void InitializePlainFile(std::u16string path);
  void DidFetchMetaInfo(std::shared_ptr<OpenFile> file);
  void DidOpen(int result);
  void DidSeek(int64_t result);
  void DidRead(std::shared_ptr<std::vector<char>> data, int result);

  Kind kind_ = Kind::kError;
  std::shared_ptr<ArchiveReader> archive_;
  std::u16string file_path_;
  ArchiveEntryInfo entry_info_;
  std::shared_ptr<OpenFile> file_;
  std::string mime_type_;
  base::RefPtr<base::TaskRunner> file_runner_;
  ByteRange byte_range_;
  int64_t first_ = 0;
  int64_t last_ = -1;
  int64_t size_ = 0;
  int64_t remaining_bytes_ = 0;
  int64_t read_position_ = 0;
  int range_error_ = 0;
  char* pending_buffer_ = nullptr;
  base::WeakLinkIssuerFor<ArchiveFileRequestJob> weak_links_{this};
};

class FileUrlProtocolHandler : public runtime_base::ProtocolHandler {
 public:
  explicit FileUrlProtocolHandler(base::RefPtr<base::TaskRunner> file_runner)
      : file_runner_(std::move(file_runner)) {}
  std::unique_ptr<runtime_base::RequestJob> CreateJob(runtime_base::UrlRequest* request) override;

 private:
  base::RefPtr<base::TaskRunner> file_runner_;
};

// The file: URL of an absolute local path (percent-encoded UTF-8); empty for a relative path.
std::string FileUrlFromFilePath(const std::u16string& path);

// The local path of a file: URL (its path, percent-decoded); empty for any host but localhost.
std::u16string FilePathFromFileUrl(const std::string& path, const std::string& host);

}  // namespace app

#endif  // APP_API_NETWORK_ARCHIVE_FILE_REQUEST_JOB_H_
