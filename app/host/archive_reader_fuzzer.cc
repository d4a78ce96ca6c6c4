// Feeds arbitrary archives and queries to the archive reader. The input is
//
//   mode byte | archive part | "\n@@\n" | queries, one per line
//
// With an odd mode byte the archive part is the whole archive file; with an even one it is the
// header text, wrapped into a well-formed archive with a small data area, so that the fuzzer
// spends its time in the header tree rather than in the records. Every query runs through every
// operation; the reader must not crash, must keep packed entries inside the file, must answer a
// second real-path request from its cache and must keep unpacked paths inside their directory.

#include <stddef.h>
#include <stdint.h>
#include <sys/mman.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "app/host/archive_reader.h"
#include "app/host/test/archive_writer.h"
#include "base/check/check.h"
#include "base/path/file_path.h"
#include "base/process/logging.h"
#include "base/text/utf_conversion.h"

namespace {

constexpr char kQuerySeparator[] = "\n@@\n";
constexpr size_t kMaxQueries = 8;
constexpr char kDataArea[] = "0123456789abcdefghijklmnopqrstuvwxyz";

bool SwallowLog(int32_t, const char*, int32_t, size_t, const std::string&) { return true; }

// The archive lives in one memory file, rewritten for every input.
int ArchiveDescriptor() {
  static const int descriptor = [] {
    base::InstallLogHandler(&SwallowLog);
    return memfd_create("archive", MFD_CLOEXEC);
  }();
  return descriptor;
}

void Query(app::ArchiveReader* reader, const std::u16string& path, uint64_t file_size) {
  app::ArchiveEntryInfo info;
  const bool found = reader->GetEntryData(path, &info);
  if (found && !info.unpacked) {
    KILN_CHECK(info.offset <= file_size && info.size <= file_size - info.offset,
               "a packed entry reaches past the archive");
  }
  app::ArchiveEntryStat stat;
  reader->StatEntry(path, &stat);
  std::vector<std::u16string> names;
  reader->ListDirectory(path, &names);
  std::u16string target;
  reader->ResolveLink(path, &target);

  std::u16string real;
  if (!reader->ResolvePathCached(path, &real)) return;
  KILN_CHECK(found, "a real path for an entry without data");
  std::u16string again;
  KILN_CHECK(reader->ResolvePathCached(path, &again) && again == real,
             "a second real-path request gave another answer");
  if (info.unpacked) {
    const std::u16string directory =
        reader->Path() + app::ArchiveReader::kUnpackedDirectoryExtension + u"/";
    KILN_CHECK(real.compare(0, directory.size(), directory) == 0,
               "an unpacked path outside its directory");
    KILN_CHECK(!base::FilePath(real.substr(directory.size())).ReferencesParent(),
               "an unpacked path with a parent reference");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const std::string input(reinterpret_cast<const char*>(data) + 1, size - 1);
  const size_t separator = input.find(kQuerySeparator);
  const std::string archive_part = input.substr(0, separator);
  const std::string archive =
      (data[0] & 1) != 0 ? archive_part : app::test::WrapArchive(archive_part, kDataArea);

  const int descriptor = ArchiveDescriptor();
  if (descriptor < 0 || ftruncate(descriptor, 0) != 0 ||
      pwrite(descriptor, archive.data(), archive.size(), 0) !=
          static_cast<ssize_t>(archive.size())) {
    return 0;
  }
  std::vector<std::u16string> queries;
  if (separator != std::string::npos) {
    size_t start = separator + sizeof(kQuerySeparator) - 1;
    while (queries.size() < kMaxQueries && start <= input.size()) {
      size_t end = input.find('\n', start);
      if (end == std::string::npos) end = input.size();
      queries.push_back(base::ConvertUtf8ToWide(input.substr(start, end - start)));
      start = end + 1;
    }
  }

  app::ArchiveReader reader(base::ConvertUtf8ToWide("/proc/self/fd/" + std::to_string(descriptor)));
  if (!reader.ReadHeader()) return 0;
  for (const std::u16string& path : queries) Query(&reader, path, archive.size());
  return 0;
}
