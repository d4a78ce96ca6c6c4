#include "app/startup/dump_annotations.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "base/files/whole_file_io.h"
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

// The units AppendNarrowed wrote the bytes for: one unit per byte, "\uXXXX" (four hexadecimal
// digits) one unit.
std::u16string Widened(std::string_view bytes) {
  auto hex = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  };
  std::u16string text;
  for (size_t at = 0; at < bytes.size(); ++at) {
    if (bytes[at] == '\\' && at + 6 <= bytes.size() && bytes[at + 1] == 'u') {
      int unit = 0;
      for (size_t i = at + 2; i < at + 6 && unit >= 0; ++i) {
        const int digit = hex(bytes[i]);
        unit = digit < 0 ? -1 : unit * 16 + digit;
      }
      if (unit >= 0) {
        text.push_back(static_cast<char16_t>(unit));
        at += 5;
        continue;
      }
    }
    text.push_back(static_cast<char16_t>(static_cast<unsigned char>(bytes[at])));
  }
  return text;
}

// The annotation file's path for a dump: everything from the last '.' replaced.
bool AnnotationFilePath(const std::u16string& dump_path, std::u16string* path) {
  const size_t dot = dump_path.rfind(u'.');
  if (dot == std::u16string::npos) return false;
  *path = dump_path.substr(0, dot) + std::u16string(kAnnotationFileExtension);
  return true;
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
  std::u16string path;
  if (!AnnotationFilePath(dump_path, &path)) return false;
  std::string lines;
  for (const auto& [key, value] : annotations) {
    AppendNarrowed(CleanAnnotationText(key, /*is_key=*/true), &lines);
    lines.push_back(':');
    AppendNarrowed(CleanAnnotationText(value, /*is_key=*/false), &lines);
    lines.push_back('\n');
  }
  return AppendToFile(path, lines);
}

bool ReadAnnotationFile(const std::u16string& dump_path, DumpAnnotations* annotations) {
  std::u16string path;
  std::string text;
  if (!AnnotationFilePath(dump_path, &path) ||
      !base::ReadRegularFileUpTo(base::FilePath(path), &text, kMaximumAnnotationFileBytes)) {
    return false;
  }
  std::string_view rest(text);
  while (!rest.empty()) {
    const size_t end = rest.find('\n');
    const std::string_view line = rest.substr(0, end);
    rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
    const size_t colon = line.find(':');
    if (colon == std::string_view::npos) continue;
    (*annotations)[Widened(line.substr(0, colon))] = Widened(line.substr(colon + 1));
  }
  return true;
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
