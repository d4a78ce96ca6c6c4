#include "app/api/network/archive_file_request_job.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

#include "app/host/archive_file_access.h"
#include "base/callback/bind.h"
#include "base/callback/code_location.h"
#include "base/path/file_path.h"
#include "base/tasks/post_task_with_reply.h"
#include "base/tasks/task_runner_handle.h"
#include "base/text/ascii_case.h"
#include "base/text/utf_conversion.h"
#include "base/windows/shortcut_link.h"
#include "runtime_base/loader/mime_types.h"
#include "runtime_base/loader/net_errors.h"
#include "runtime_base/loader/url_request.h"

namespace app {

using runtime_base::kNetContentLengthMismatch;
using runtime_base::kNetFileNotFound;
using runtime_base::kNetIoPending;
using runtime_base::kNetRangeNotSatisfiable;
using runtime_base::ResponseHeaders;

// An open file as the file runner found it. The descriptor is closed with the last holder
// unless it belongs to an archive reader (which the holder keeps alive instead).
struct ArchiveFileRequestJob::OpenFile {
  ~OpenFile() {
    if (owned && descriptor >= 0) close(descriptor);
  }
  std::string path;
  int descriptor = -1;
  bool owned = true;
  std::shared_ptr<ArchiveReader> archive;
  int64_t size = 0;
  bool exists = false;
  bool is_directory = false;
  std::string mime_type;
  bool mime_type_found = false;
  // The target of a shortcut file, when the file is one that resolves.
  std::u16string shortcut_target;
};

namespace {

bool ParseNumber(const std::string& text, int64_t* out) {
  if (text.empty() || text.size() > 18) return false;
  int64_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + (c - '0');
  }
  *out = value;
  return true;
}

std::string Trim(const std::string& text) {
  size_t begin = text.find_first_not_of(" \t");
  if (begin == std::string::npos) return {};
  size_t end = text.find_last_not_of(" \t");
  return text.substr(begin, end - begin + 1);
}

// The extension of the last component of `path` without its dot; empty when there is none.
std::string ExtensionOf(const std::string& path) {
  size_t slash = path.find_last_of("/\\");
  std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  size_t dot = name.rfind('.');
  if (dot == std::string::npos || dot + 1 == name.size()) return {};
  return name.substr(dot + 1);
}

// The extension of the last component of `path` with its dot, when it is `size` characters long
// and, lower-cased, equals `wanted`.
bool HasExactExtension(const std::string& path, std::string_view wanted) {
  size_t slash = path.find_last_of("/\\");
  std::string_view name(path);
  if (slash != std::string::npos) name.remove_prefix(slash + 1);
  size_t dot = name.rfind('.');
  return dot != std::string_view::npos && base::EqualIgnoringAsciiCase(name.substr(dot), wanted);
}

// Shortcut files are answered as redirects to their targets.
constexpr char kShortcutExtension[] = ".lnk";
// Files of this extension are gzip-compressed and served decoded.
constexpr char kCompressedFileExtension[] = ".svgz";

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

bool ByteRange::ComputeBounds(int64_t size, int64_t* first_out, int64_t* last_out) const {
  if (!IsBounded()) {
    *first_out = 0;
    *last_out = size - 1;
    return true;
  }
  if (suffix_length >= 0) {
    if (suffix_length == 0 || size == 0) return false;
    *first_out = std::max<int64_t>(0, size - suffix_length);
    *last_out = size - 1;
    return true;
  }
  if (first >= size || (last >= 0 && last < first)) return false;
  *first_out = first;
  *last_out = last < 0 ? size - 1 : std::min(last, size - 1);
  return true;
}

bool ParseByteRangeHeader(const std::string& value, std::vector<ByteRange>* ranges) {
  std::string text = Trim(value);
  if (text.rfind("bytes=", 0) != 0) return false;
  text = text.substr(6);
  ranges->clear();
  size_t at = 0;
  while (at <= text.size()) {
    size_t comma = text.find(',', at);
    std::string part =
        Trim(text.substr(at, comma == std::string::npos ? std::string::npos : comma - at));
    size_t dash = part.find('-');
    if (dash == std::string::npos) return false;
    ByteRange range;
    std::string left = Trim(part.substr(0, dash));
    std::string right = Trim(part.substr(dash + 1));
    if (left.empty()) {
      if (!ParseNumber(right, &range.suffix_length)) return false;
    } else {
      if (!ParseNumber(left, &range.first)) return false;
      if (!right.empty() && !ParseNumber(right, &range.last)) return false;
      if (range.last >= 0 && range.last < range.first) return false;
    }
    ranges->push_back(range);
    if (comma == std::string::npos) break;
    at = comma + 1;
  }
  return !ranges->empty();
}

void ArchiveFileRequestJob::FetchMetaInfo(std::shared_ptr<OpenFile> file) {
  // Opened without waiting: a named pipe without a writer would hold the file thread, and every
  // file load behind it, for as long as the pipe likes. Only regular files and directories are
  // served; anything else reads as missing.
  int descriptor = open(file->path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  struct stat info;
  if (descriptor < 0 || fstat(descriptor, &info) != 0 ||
      (!S_ISREG(info.st_mode) && !S_ISDIR(info.st_mode))) {
    if (descriptor >= 0) close(descriptor);
    return;
  }
  file->descriptor = descriptor;
  file->exists = true;
  file->is_directory = S_ISDIR(info.st_mode);
  file->size = info.st_size;
  std::string extension = ExtensionOf(file->path);
  file->mime_type_found =
      !extension.empty() && runtime_base::GetMimeTypeFromExtension(extension, &file->mime_type);
  if (!file->is_directory && HasExactExtension(file->path, kShortcutExtension)) {
    std::u16string target;
    if (base::ResolveShortcut(base::FilePath(base::ConvertUtf8ToWide(file->path)), &target,
                              nullptr)) {
      file->shortcut_target = std::move(target);
    }
  }
}

ArchiveFileRequestJob::ArchiveFileRequestJob(runtime_base::UrlRequest* request)
    : RequestJob(request) {}

ArchiveFileRequestJob::~ArchiveFileRequestJob() { weak_links_.Invalidate(); }

void ArchiveFileRequestJob::Initialize(base::RefPtr<base::TaskRunner> file_runner,
                                       std::u16string path) {
  file_runner_ = std::move(file_runner);
  std::u16string archive_path;
  std::u16string inner_path;
  if (!SplitArchivePath(path, &archive_path, &inner_path)) return InitializePlainFile(path);
  std::shared_ptr<ArchiveReader> archive = GetCachedArchiveReader(archive_path);
  ArchiveEntryInfo info;
  if (!archive || !IsPlainInnerPath(inner_path) || !archive->GetEntryData(inner_path, &info)) {
    return;  // Kind stays kError: Start fails the request.
  }
  if (info.unpacked) {
    std::u16string real_path;
    if (!archive->ResolvePathCached(inner_path, &real_path)) return;
    return InitializePlainFile(std::move(real_path));
  }
  kind_ = Kind::kArchiveEntry;
  archive_ = std::move(archive);
  file_path_ = std::move(inner_path);
  entry_info_ = info;
  std::string extension = ExtensionOf(base::ConvertWideToUtf8(file_path_));
  if (!extension.empty()) runtime_base::GetMimeTypeFromExtension(extension, &mime_type_);
}

void ArchiveFileRequestJob::InitializePlainFile(std::u16string path) {
  kind_ = Kind::kPlainFile;
  file_path_ = std::move(path);
}

void ArchiveFileRequestJob::Start() {
  std::string range_text;
  if (request()->GetExtraHeader("Range", &range_text)) {
    std::vector<ByteRange> ranges;
    if (ParseByteRangeHeader(range_text, &ranges)) {
      if (ranges.size() == 1) {
        byte_range_ = ranges[0];
      } else {
        range_error_ = kNetRangeNotSatisfiable;
      }
    }
  }
  switch (kind_) {
    case Kind::kError:
      base::GetCurrentTaskRunner()->PostTask(
          KILN_FROM_HERE, base::BindOnce(&ArchiveFileRequestJob::DidOpen, weak_links_.GetWeakLink(),
                                         kNetFileNotFound));
      return;
    case Kind::kArchiveEntry: {
      file_ = std::make_shared<OpenFile>();
      file_->descriptor = archive_->FileDescriptor();
      file_->owned = false;
      file_->archive = archive_;
      DidOpen(file_->descriptor >= 0 ? 0 : kNetFileNotFound);
      return;
    }
    case Kind::kPlainFile: {
      auto file = std::make_shared<OpenFile>();
      file->path = base::ConvertWideToUtf8(file_path_);
      base::PostTaskWithReply(file_runner_.get(), KILN_FROM_HERE,
                              base::BindOnce(&ArchiveFileRequestJob::FetchMetaInfo, file),
                              base::BindOnce(&ArchiveFileRequestJob::DidFetchMetaInfo,
                                             weak_links_.GetWeakLink(), file));
      return;
    }
  }
}

void ArchiveFileRequestJob::DidFetchMetaInfo(std::shared_ptr<OpenFile> file) {
  file_ = std::move(file);
  if (!file_->exists || file_->is_directory) return NotifyStartError(kNetFileNotFound);
  if (!file_->shortcut_target.empty()) {
    std::string location = FileUrlFromFilePath(file_->shortcut_target);
    if (!location.empty()) {
      ResponseHeaders headers = ResponseHeaders::FromStatus(301);
      headers.AddHeader("Location", location);
      return NotifyHeadersComplete(std::move(headers));
    }
  }
  if (file_->mime_type_found) mime_type_ = file_->mime_type;
  DidOpen(0);
}

void ArchiveFileRequestJob::DidOpen(int result) {
  if (result != 0) return NotifyStartError(result);
  if (range_error_ != 0) return NotifyStartError(range_error_);
  int64_t base_offset = 0;
  if (kind_ == Kind::kArchiveEntry) {
    size_ = entry_info_.size;
    base_offset = static_cast<int64_t>(entry_info_.offset);
  } else {
    size_ = file_->size;
  }
  if (size_ == 0 && !byte_range_.IsBounded()) {
    first_ = 0;
    last_ = -1;
  } else if (!byte_range_.ComputeBounds(size_, &first_, &last_)) {
    return NotifyStartError(kNetRangeNotSatisfiable);
  }
  remaining_bytes_ = last_ - first_ + 1;
  read_position_ = first_ + base_offset;
  // Reads are positioned, so the seek is only the position itself: passing it on lets a seek
  // that finishes at once count as the success it is.
  DidSeek(read_position_);
}

void ArchiveFileRequestJob::DidSeek(int64_t result) {
  if (result != read_position_) return NotifyStartError(kNetRangeNotSatisfiable);
  NotifyHeadersComplete(MakeHeaders(first_, last_, size_));
}

ResponseHeaders ArchiveFileRequestJob::MakeHeaders(int64_t first, int64_t last, int64_t size) {
  bool partial = byte_range_.IsBounded();
  ResponseHeaders headers = ResponseHeaders::FromStatus(partial ? 206 : 200);
  headers.AddHeader("Content-Length", std::to_string(remaining_bytes_));
  if (partial) {
    headers.AddHeader("Content-Range", "bytes " + std::to_string(first) + "-" +
                                           std::to_string(last) + "/" + std::to_string(size));
  }
  if (!mime_type_.empty()) headers.AddHeader("Content-Type", mime_type_);
  return headers;
}

void ArchiveFileRequestJob::Kill() {
  weak_links_.Invalidate();
  pending_buffer_ = nullptr;
  RequestJob::Kill();
}

int ArchiveFileRequestJob::ReadRawData(char* buffer, int size) {
  int64_t count = std::min<int64_t>(size, remaining_bytes_);
  if (count <= 0) return 0;
  auto data = std::make_shared<std::vector<char>>(static_cast<size_t>(count));
  auto result = std::make_shared<int>(0);
  std::shared_ptr<OpenFile> file = file_;
  int64_t position = read_position_;
  pending_buffer_ = buffer;
  base::PostTaskWithReply(
      file_runner_.get(), KILN_FROM_HERE, base::BindOnce([file, data, result, position] {
        ssize_t got = pread(file->descriptor, data->data(), data->size(), position);
        *result = got < 0 ? runtime_base::kNetFailed : static_cast<int>(got);
      }),
      base::BindOnce(
          [](base::WeakLink<ArchiveFileRequestJob> job, std::shared_ptr<std::vector<char>> data,
             std::shared_ptr<int> result) {
            if (job) job->DidRead(std::move(data), *result);
          },
          weak_links_.GetWeakLink(), data, result));
  return kNetIoPending;
}

void ArchiveFileRequestJob::DidRead(std::shared_ptr<std::vector<char>> data, int result) {
  char* buffer = std::exchange(pending_buffer_, nullptr);
  if (buffer == nullptr) return;
  // A file that ends before the size it had when opened fails instead of ending early.
  if (result == 0) result = kNetContentLengthMismatch;
  if (result > 0) {
    std::memcpy(buffer, data->data(), static_cast<size_t>(result));
    remaining_bytes_ -= result;
    read_position_ += result;
  }
  NotifyReadComplete(result);
}

runtime_base::ContentCoding ArchiveFileRequestJob::GetContentCoding(
    const ResponseHeaders& /*headers*/) const {
  return HasExactExtension(base::ConvertWideToUtf8(file_path_), kCompressedFileExtension)
             ? runtime_base::ContentCoding::kGzip
             : runtime_base::ContentCoding::kNone;
}

std::string FileUrlFromFilePath(const std::u16string& path) {
  std::string text = base::ConvertWideToUtf8(path);
  if (text.empty() || text[0] != '/') return {};
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string url = "file://";
  for (unsigned char c : text) {
    bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                 c == '/' || c == '-' || c == '.' || c == '_' || c == '~';
    if (plain) {
      url += static_cast<char>(c);
    } else {
      url += '%';
      url += kHex[c >> 4];
      url += kHex[c & 15];
    }
  }
  return url;
}

std::u16string FilePathFromFileUrl(const std::string& path, const std::string& host) {
  if (!host.empty() && host != "localhost") return {};
  std::string decoded;
  for (size_t i = 0; i < path.size(); ++i) {
    if (path[i] == '%' && i + 2 < path.size() && HexValue(path[i + 1]) >= 0 &&
        HexValue(path[i + 2]) >= 0) {
      decoded += static_cast<char>(HexValue(path[i + 1]) * 16 + HexValue(path[i + 2]));
      i += 2;
    } else {
      decoded += path[i];
    }
  }
  // A NUL would cut the path short on its way to the system.
  if (decoded.find('\0') != std::string::npos) return {};
  return base::ConvertUtf8ToWide(decoded);
}

std::unique_ptr<runtime_base::RequestJob> FileUrlProtocolHandler::CreateJob(
    runtime_base::UrlRequest* request) {
  auto job = std::make_unique<ArchiveFileRequestJob>(request);
  std::u16string path = FilePathFromFileUrl(request->url().path(), request->url().host());
  if (!path.empty()) job->Initialize(file_runner_, std::move(path));
  return job;
}

}  // namespace app
