// Listing and reading every file of an application, once from an application archive through
// ArchiveReader and once from a plain folder holding the same files. No packaged library reads
// the archive format, so the folder, read with plain POSIX calls (opendir/readdir, open, fstat,
// read), is the peer.
//
//   build/bench/archive_reader_benchmark --benchmark_counters_tabular=true
//
// The generated application has 2,000 small files (100 bytes to 4 KiB, in 40 directories) and
// 4 large ones (4 MiB each). Each iteration opens the archive (reading its header) or starts a
// walk of the folder, visits every entry and reads every file's bytes; both report bytes per
// second and files per second. The files are in the page cache after the first iteration, so the
// comparison is of the per-file work, not of the disk.

#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <memory>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "app/host/archive_reader.h"
#include "app/host/test/archive_writer.h"
#include "base/files/file_operations.h"
#include "base/files/temporary_directory.h"
#include "base/files/whole_file_io.h"
#include "base/text/utf_conversion.h"

namespace {

constexpr int kSmallFiles = 2000;
constexpr int kDirectories = 40;
constexpr int kLargeFiles = 4;
constexpr int kLargeFileBytes = 4 << 20;

struct Application {
  base::TemporaryDirectory root;
  base::FilePath folder;
  std::u16string archive;
  int64_t total_bytes = 0;
  int64_t file_count = 0;
};

bool WriteFileAt(const base::FilePath& path, const std::string& contents) {
  return base::MakeDirectory(path.Parent()) &&
         base::WriteWholeFile(path, contents.data(), static_cast<int>(contents.size())) ==
             static_cast<int>(contents.size());
}

// Generated once: the same files as a folder and as an archive.
const Application& GetApplication() {
  static Application* application = [] {
    auto* made = new Application;
    if (!made->root.CreateUnique()) {
      fprintf(stderr, "cannot make the benchmark directory\n");
      return made;
    }
    made->folder = made->root.path().AddAsciiComponent("app");
    app::test::ArchiveWriter writer;
    auto add = [&](const std::string& relative, const std::string& contents) {
      writer.AddFile(relative, contents);
      if (!WriteFileAt(base::FilePath::FromUtf8Text(made->folder.ToUtf8Text() + "/" + relative),
                       contents)) {
        fprintf(stderr, "cannot write %s\n", relative.c_str());
      }
      made->total_bytes += static_cast<int64_t>(contents.size());
      ++made->file_count;
    };
    for (int i = 0; i < kSmallFiles; ++i) {
      const size_t size = 100 + static_cast<size_t>(i * 7919) % 4000;
      add("dir" + std::to_string(i % kDirectories) + "/file" + std::to_string(i) + ".js",
          std::string(size, static_cast<char>('a' + i % 26)));
    }
    for (int i = 0; i < kLargeFiles; ++i) {
      add("media/large" + std::to_string(i) + ".bin",
          std::string(kLargeFileBytes, static_cast<char>('A' + i)));
    }
    const base::FilePath archive = made->root.path().AddAsciiComponent("app.kar");
    if (!WriteFileAt(archive, writer.Bytes())) fprintf(stderr, "cannot write the archive\n");
    made->archive = archive.Text();
    return made;
  }();
  return *application;
}

void Finish(benchmark::State& state, const Application& application, int64_t files_seen) {
  if (files_seen != application.file_count) state.SkipWithError("not every file was read");
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * application.total_bytes);
  state.counters["files"] = benchmark::Counter(static_cast<double>(application.file_count),
                                               benchmark::Counter::kIsIterationInvariantRate);
}

// Lists the directory at `path` and everything below it, reading every file's bytes from the
// reader's descriptor; gives the number of files read.
int64_t VisitArchive(app::ArchiveReader* reader, const std::u16string& path, std::string* buffer) {
  std::vector<std::u16string> names;
  if (!reader->ListDirectory(path, &names)) return 0;
  int64_t files = 0;
  for (const std::u16string& name : names) {
    const std::u16string child = path.empty() ? name : path + u"/" + name;
    app::ArchiveEntryStat stat;
    if (!reader->StatEntry(child, &stat)) continue;
    if (stat.is_directory) {
      files += VisitArchive(reader, child, buffer);
      continue;
    }
    app::ArchiveEntryInfo info;
    if (!reader->GetEntryData(child, &info)) continue;
    buffer->resize(info.size);
    if (pread(reader->FileDescriptor(), buffer->data(), info.size,
              static_cast<off_t>(info.offset)) == static_cast<ssize_t>(info.size)) {
      ++files;
    }
    benchmark::DoNotOptimize(buffer->data());
  }
  return files;
}

void BM_ArchiveListAndRead(benchmark::State& state) {
  const Application& application = GetApplication();
  std::string buffer;
  int64_t files = 0;
  for (auto _ : state) {
    app::ArchiveReader reader(application.archive);
    if (!reader.ReadHeader()) {
      state.SkipWithError("the archive does not read");
      return;
    }
    // Packed bytes are read through the reader's own descriptor.
    files = VisitArchive(&reader, u"", &buffer);
  }
  Finish(state, application, files);
}
BENCHMARK(BM_ArchiveListAndRead)->Unit(benchmark::kMillisecond);

// Lists the directory open at `directory` and everything below it with plain POSIX calls,
// reading every file's bytes; gives the number of files read. Takes the descriptor.
int64_t VisitFolder(int directory, std::string* buffer) {
  DIR* listing = fdopendir(directory);
  if (listing == nullptr) {
    close(directory);
    return 0;
  }
  int64_t files = 0;
  while (const dirent* entry = readdir(listing)) {
    if (entry->d_name[0] == '.' &&
        (entry->d_name[1] == 0 || (entry->d_name[1] == '.' && entry->d_name[2] == 0))) {
      continue;
    }
    const int child = openat(dirfd(listing), entry->d_name, O_RDONLY | O_CLOEXEC);
    if (child < 0) continue;
    struct stat info;
    if (fstat(child, &info) != 0) {
      close(child);
      continue;
    }
    if (S_ISDIR(info.st_mode)) {
      files += VisitFolder(child, buffer);
      continue;
    }
    buffer->resize(static_cast<size_t>(info.st_size));
    if (read(child, buffer->data(), buffer->size()) == static_cast<ssize_t>(info.st_size)) ++files;
    benchmark::DoNotOptimize(buffer->data());
    close(child);
  }
  closedir(listing);
  return files;
}

void BM_FolderListAndRead(benchmark::State& state) {
  const Application& application = GetApplication();
  const std::string folder = application.folder.ToUtf8Text();
  std::string buffer;
  int64_t files = 0;
  for (auto _ : state) {
    const int root = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    files = root < 0 ? 0 : VisitFolder(root, &buffer);
  }
  Finish(state, application, files);
}
BENCHMARK(BM_FolderListAndRead)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
