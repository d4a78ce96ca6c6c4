#include "app/startup/dump_annotations.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "base/path/file_path.h"
#include "base/text/utf_conversion.h"
#include "base/time/time_values.h"

namespace app {
namespace {

// Units below 256 as one byte each, others as "\uXXXX".
void AppendNarrowed(std::u16string_view text, std::string* out) {
  for (char16_t unit : text) {
    if (unit < 256) {
      out->push_back(static_cast<char>(unit));
    } else {
      char escape[8];
      snprintf(escape, sizeof(escape), "\\u%04X", static_cast<unsigned>(unit));
      out->append(escape);
    }
  }
}

// Appends the bytes in one write to the file, made with mode 0600 when it is missing.
bool AppendToFile(const std::u16string& path, const std::string& bytes) {
  const std::string native = base::FilePath(path).ToUtf8Text();
  const int fd = open(native.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  size_t done = 0;
  bool written = true;
  while (done < bytes.size()) {
    const ssize_t wrote = write(fd, bytes.data() + done, bytes.size() - done);
    if (wrote < 0 && errno == EINTR) continue;
    if (wrote <= 0) {
      written = false;
      break;
    }
    done += static_cast<size_t>(wrote);
  }
  return close(fd) == 0 && written;
}

}  // namespace

std::u16string CleanAnnotationText(std::u16string_view text, bool is_key) {
  std::u16string clean;
  for (char16_t unit : text) {
    if (unit == u'\r' || unit == u'\n' || (is_key && unit == u':')) continue;
    clean.push_back(unit);
  }
  return clean;
}

bool CollectDumpAnnotations(const crashlib::ClientRecord& client,
                            const std::u16string& reporter_tag, DumpAnnotations* annotations) {
  for (const crashlib::CustomInfoEntry& entry : client.CustomEntries()) {
    (*annotations)[crashlib::EntryFieldText(entry.name)] = crashlib::EntryFieldText(entry.value);
  }
  (*annotations)[std::u16string(kReporterTagKey)] = reporter_tag;
  return !annotations->empty();
}

bool WriteAnnotationFile(const std::u16string& dump_path, const DumpAnnotations& annotations) {
  const size_t dot = dump_path.rfind(u'.');
  if (dot == std::u16string::npos) return false;
  const std::u16string path = dump_path.substr(0, dot) + std::u16string(kAnnotationFileExtension);
  std::string lines;
  for (const auto& [key, value] : annotations) {
    AppendNarrowed(CleanAnnotationText(key, /*is_key=*/true), &lines);
    lines.push_back(':');
    AppendNarrowed(CleanAnnotationText(value, /*is_key=*/false), &lines);
    lines.push_back('\n');
  }
  return AppendToFile(path, lines);
}

bool AppendUploadRecord(const std::u16string& dump_path, const std::u16string& report_id) {
  const size_t separator = dump_path.rfind(u'/');
  if (separator == std::u16string::npos) return false;
  const std::u16string path =
      dump_path.substr(0, separator) + std::u16string(kUploadRecordFileText);
  const int64_t seconds =
      (base::WallTime::Now() - base::WallTime::UnixEpoch()).ToMicroseconds() / 1000000;
  std::string line = std::to_string(seconds) + ",";
  AppendNarrowed(CleanAnnotationText(report_id, /*is_key=*/false), &line);
  line.push_back('\n');
  return AppendToFile(path, line);
}

}  // namespace app
