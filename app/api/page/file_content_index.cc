/*
 * Turns file contents into trigram ids, keeps for each id a list of the files that hold it, and
 * answers a query by intersecting those lists. StartIndexing posts a chain of tasks to the file
 * runner: CollectStep gathers the files written since they were last indexed, then IndexStep reads
 * them one by one into the shared Store. Each step posts the next, so searches and other jobs can
 * run in between and may see a partly built index. Reports return to the asking thread, where the
 * job's stop flag is tested just before each callback.
 */
#include "app/api/page/file_content_index.h"

#include <algorithm>
#include <array>
#include <utility>

#include "base/callback/bind.h"
#include "base/files/directory_walker.h"
#include "base/files/file.h"
#include "base/tasks/task_runner_handle.h"

namespace app {

namespace {

std::array<uint8_t, 256> BuildClassTable() {
  std::array<uint8_t, 256> table{};
  for (int byte = 0; byte < 256; ++byte) {
    uint8_t byte_class;
    if (byte >= 128 || (byte >= 10 && byte <= 13)) {
      byte_class = FileContentIndex::kUndefinedClass;
    } else if (byte == 9) {
      byte_class = 0;
    } else if (byte < 32 || byte == 127) {
      byte_class = FileContentIndex::kBinaryClass;
    } else {
      // Folding the capitals first leaves a gap of 26 codes, which the two offsets close: 32 to 64
      // become 0 to 32, and 91 to 126 become 33 to 68. So '@' gives 32, '[' gives 33, and both 'A'
      // and 'a' give 39.
      int character = (byte >= 'A' && byte <= 'Z') ? byte - 'A' + 'a' : byte;
      byte_class = static_cast<uint8_t>(character < 'Z' ? character - 32 : character - 58);
    }
    table[byte] = byte_class;
  }
  return table;
}

const std::array<uint8_t, 256>& ClassTable() {
  // C++ initializes a local static once even when two threads arrive together, so the file runner
  // and a caller of ByteClass can share the table.
  static const std::array<uint8_t, 256> table = BuildClassTable();
  return table;
}

// Appends the trigrams of a run of classes; `seen` keeps each trigram listed once when given.
void AppendTrigrams(const uint8_t* classes, size_t count, std::vector<bool>* seen,
                    std::vector<int32_t>* out) {
  // Written as i + 2 < count because count - 2 would wrap around for an unsigned count of 0 or 1.
  for (size_t i = 0; i + 2 < count; ++i) {
    const uint8_t c0 = classes[i], c1 = classes[i + 1], c2 = classes[i + 2];
    if (c0 >= FileContentIndex::kBinaryClass || c1 >= FileContentIndex::kBinaryClass ||
        c2 >= FileContentIndex::kBinaryClass) {
      continue;
    }
    // The three classes are the digits of a base-69 number, with 4761 = 69 * 69. "abc" has classes
    // 39, 40 and 41 and gives 185,679 + 2,760 + 41 = 188,480. The largest id is 328,508, so a
    // table of kTrigramCount entries covers them all.
    const int32_t id = c0 * 4761 + c1 * 69 + c2;
    if (seen != nullptr) {
      if ((*seen)[id]) continue;
      (*seen)[id] = true;
    }
    out->push_back(id);
  }
}

// Reads a file in overlapping chunks; false when it cannot be opened or read (it is then left
// out of the index, so the next run tries it again).
bool ReadTrigrams(const base::FilePath& path, std::vector<bool>* seen,
                  std::vector<int32_t>* trigrams) {
  base::File file(path, base::FileFlagOpenExisting | base::FileFlagReadAccess);
  if (!file.HasHandle()) return false;
  std::vector<char> buffer(FileContentIndex::kChunkSize);
  std::vector<uint8_t> classes(FileContentIndex::kChunkSize);
  const std::array<uint8_t, 256>& table = ClassTable();
  int64_t offset = 0;
  bool ok = true;
  for (;;) {
    const int got = file.ReadAtOffset(offset, buffer.data(), FileContentIndex::kChunkSize);
    // Trigrams of earlier chunks may already be in the list here; the caller must ignore it when
    // the result is false.
    if (got < 0) {
      ok = false;
      break;
    }
    // This is also the normal end of a file: after the last full read only the two overlapping
    // bytes remain, and they cannot form a trigram.
    if (got < 3) break;
    bool binary = false;
    for (int i = 0; i < got; ++i) {
      classes[i] = table[static_cast<uint8_t>(buffer[i])];
      if (classes[i] == FileContentIndex::kBinaryClass) {
        binary = true;
        break;
      }
    }
    if (binary) {
      trigrams->clear();
      break;
    }
    AppendTrigrams(classes.data(), static_cast<size_t>(got), seen, trigrams);
    // Stepping back two bytes keeps trigrams that cross a chunk's end: after a full chunk at 0 the
    // next read starts at 10,238. As got is at least 3, the offset grows on each pass, even after
    // a short read.
    offset += got - 2;
  }
  for (int32_t id : *trigrams) (*seen)[id] = false;
  return ok;
}

// Sends `run` to the asking thread unless the job has been stopped by the time it runs there.
void PostUnlessStopped(const base::RefPtr<base::TaskRunner>& asking,
                       std::shared_ptr<FileContentIndex::Job> job, std::function<void()> run) {
  asking->PostTask(KILN_FROM_HERE,
                   base::BindOnce(
                       [](std::shared_ptr<FileContentIndex::Job> job, std::function<void()> run) {
                         // The flag is read on the asking thread, not when the task is posted. A
                         // Stop() made on that thread therefore also silences reports already
                         // waiting in its queue.
                         if (!job->stopped()) run();
                       },
                       std::move(job), std::move(run)));
}

}  // namespace

uint8_t FileContentIndex::ByteClass(uint8_t byte) { return ClassTable()[byte]; }

std::vector<int32_t> FileContentIndex::TrigramsOf(std::string_view text) {
  std::vector<uint8_t> classes(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    classes[i] = ClassTable()[static_cast<uint8_t>(text[i])];
    if (classes[i] == kBinaryClass) return {};
  }
  std::vector<bool> seen(kTrigramCount, false);
  std::vector<int32_t> trigrams;
  AppendTrigrams(classes.data(), classes.size(), &seen, &trigrams);
  return trigrams;
}

// ---------------------------------------------------------------------------------------------
// Store

FileContentIndex::Store::Store() : postings_(kTrigramCount), normalized_(kTrigramCount, true) {}

// Ids start at 1, which leaves 0 to mean an unknown path.
uint32_t FileContentIndex::Store::IdOf(const base::FilePath& path) const {
  auto found = ids_.find(path.value());
  return found == ids_.end() ? 0 : found->second.id;
}

base::WallTime FileContentIndex::Store::GetFileTime(const base::FilePath& path) const {
  auto found = ids_.find(path.value());
  return found == ids_.end() ? base::WallTime() : found->second.time;
}

void FileContentIndex::Store::RemoveFromPostings(uint32_t id,
                                                 const std::vector<int32_t>& trigrams) {
  for (int32_t trigram : trigrams) {
    std::vector<uint32_t>& list = postings_[trigram];
    // A sorted list allows a binary search; one with ids appended since the last Normalize needs a
    // linear scan. Erasing keeps the order, so the flag stays as it is.
    auto found = normalized_[trigram] ? std::lower_bound(list.begin(), list.end(), id)
                                      : std::find(list.begin(), list.end(), id);
    // lower_bound returns the first id that is not smaller, which may belong to another file,
    // hence the comparison before erasing.
    if (found != list.end() && *found == id) list.erase(found);
  }
}

void FileContentIndex::Store::AddFile(const base::FilePath& path,
                                      const std::vector<int32_t>& trigrams, base::WallTime time) {
  // The ids in trigrams must be distinct: a repeated one would be posted twice, while
  // RemoveFromPostings takes out a single entry.
  auto [entry, added] = ids_.try_emplace(path.value());
  FileEntry& file = entry->second;
  if (added) {
    file.id = ++id_counter_;
    file.path = path;
  } else {
    // Must run before file.trigrams is replaced, since that list is the record of which postings
    // hold this id.
    RemoveFromPostings(file.id, file.trigrams);
  }
  for (int32_t trigram : trigrams) {
    postings_[trigram].push_back(file.id);
    // A re-indexed file keeps its old id, which can be smaller than the ids already in the list,
    // so the list has to be sorted again.
    normalized_[trigram] = false;
  }
  file.trigrams = trigrams;
  file.trigrams.shrink_to_fit();
  file.time = time;
}

void FileContentIndex::Store::Normalize() {
  for (int32_t trigram = 0; trigram < kTrigramCount; ++trigram) {
    if (normalized_[trigram]) continue;
    std::vector<uint32_t>& list = postings_[trigram];
    std::sort(list.begin(), list.end());
    if (list.size() < list.capacity()) list.shrink_to_fit();
    normalized_[trigram] = true;
  }
}

std::vector<base::FilePath> FileContentIndex::Store::Search(std::string_view query) {
  // The intersection and binary search below need sorted lists, and a search can run between two
  // steps of a job that has just appended to some.
  Normalize();
  std::vector<uint8_t> classes(query.size());
  for (size_t i = 0; i < query.size(); ++i) {
    const uint8_t byte_class = ClassTable()[static_cast<uint8_t>(query[i])];
    // A control byte only breaks the query here, whereas TrigramsOf gives up on the whole text.
    // The trigrams on either side of it still count.
    classes[i] = byte_class == kBinaryClass ? kUndefinedClass : byte_class;
  }
  std::vector<int32_t> trigrams;
  // Repeated trigrams are left in, as intersecting with the same list twice changes nothing.
  AppendTrigrams(classes.data(), classes.size(), nullptr, &trigrams);
  std::vector<uint32_t> matching;
  if (!trigrams.empty()) {
    // Starts from the first trigram's files and keeps those also listed under each later one. The
    // match is on trigrams, not on the whole text: "abcd" also finds a file that has "abc" and
    // "bcd" in different places.
    matching = postings_[trigrams[0]];
    std::vector<uint32_t> narrowed;
    for (size_t i = 1; i < trigrams.size() && !matching.empty(); ++i) {
      const std::vector<uint32_t>& list = postings_[trigrams[i]];
      narrowed.clear();
      std::set_intersection(matching.begin(), matching.end(), list.begin(), list.end(),
                            std::back_inserter(narrowed));
      matching.swap(narrowed);
    }
  }
  std::vector<base::FilePath> found;
  for (const auto& [key, file] : ids_) {
    // Without a trigram there is nothing to filter by, so each indexed file matches, including
    // binary and empty ones.
    if (trigrams.empty() || std::binary_search(matching.begin(), matching.end(), file.id)) {
      found.push_back(file.path);
    }
  }
  return found;
}

// ---------------------------------------------------------------------------------------------
// Jobs

struct FileContentIndex::Walk {
  // The queued task holds the Walk through a shared pointer, so a job keeps its state, store and
  // runners alive even if the index object is deleted.
  base::FilePath folder;
  std::shared_ptr<Job> job;
  std::shared_ptr<Store> store;
  base::RefPtr<base::TaskRunner> file_runner;
  base::RefPtr<base::TaskRunner> asking;
  WorkCallback total_work;
  WorkCallback progress;
  DoneCallback done;
  std::unique_ptr<base::DirectoryWalker> walker;
  std::map<std::u16string, std::pair<base::FilePath, base::WallTime>> pending;
  // Points into pending, so pending must not lose entries once collecting has ended.
  std::map<std::u16string, std::pair<base::FilePath, base::WallTime>>::iterator next;
  std::vector<bool> seen = std::vector<bool>(kTrigramCount, false);
  std::vector<int32_t> trigrams;
  bool notified = false;
  base::MonotonicTime last_notified;
  int32_t processed = 0;

  void ReportProgress() {
    const base::MonotonicTime now = base::MonotonicTime::Now();
    // Files are counted even when no report is sent, and the next report carries the sum. If three
    // files finish within 200 ms of a report, the next one sent counts those three as well as its
    // own file.
    ++processed;
    if (notified && (now - last_notified).ToMicroseconds() / 1000 < 200) return;
    notified = true;
    last_notified = now;
    const int32_t count = processed;
    processed = 0;
    WorkCallback callback = progress;
    PostUnlessStopped(asking, job, [callback, count] { callback(count); });
  }
};

FileContentIndex::FileContentIndex(base::RefPtr<base::TaskRunner> file_runner)
    : file_runner_(std::move(file_runner)), store_(std::make_shared<Store>()) {}

FileContentIndex::~FileContentIndex() = default;

void FileContentIndex::CollectStep(std::shared_ptr<Walk> walk) {
  if (walk->job->stopped()) return;
  if (!walk->walker) {
    walk->walker = std::make_unique<base::DirectoryWalker>(walk->folder, /*recursive=*/true,
                                                           base::DirectoryWalker::kFiles);
  }
  const base::FilePath path = walk->walker->Next();
  if (!path.empty()) {
    const base::WallTime written = walk->walker->CurrentEntry().LastWriteTime();
    // An unknown file has the zero time and so counts as changed. An equal time means unchanged.
    if (walk->store->GetFileTime(path) < written) {
      walk->pending[path.value()] = {path, written};
    }
    base::RefPtr<base::TaskRunner> runner = walk->file_runner;
    runner->PostTask(KILN_FROM_HERE, base::BindOnce(&FileContentIndex::CollectStep, walk));
    return;
  }
  walk->walker.reset();
  const int32_t total = static_cast<int32_t>(walk->pending.size());
  WorkCallback callback = walk->total_work;
  PostUnlessStopped(walk->asking, walk->job, [callback, total] { callback(total); });
  walk->next = walk->pending.begin();
  IndexStep(std::move(walk));
}

void FileContentIndex::IndexStep(std::shared_ptr<Walk> walk) {
  if (walk->job->stopped()) return;
  if (walk->next == walk->pending.end()) {
    walk->store->Normalize();
    DoneCallback callback = walk->done;
    PostUnlessStopped(walk->asking, walk->job, [callback] { callback(); });
    return;
  }
  const auto& [path, written] = walk->next->second;
  walk->trigrams.clear();
  // A file that cannot be read keeps its old entry and time, so the next run picks it up again.
  // The time stored is the one seen while collecting, before the read, so a later write to the
  // file still looks newer.
  if (ReadTrigrams(path, &walk->seen, &walk->trigrams)) {
    walk->store->AddFile(path, walk->trigrams, written);
  }
  walk->ReportProgress();
  ++walk->next;
  base::RefPtr<base::TaskRunner> runner = walk->file_runner;
  runner->PostTask(KILN_FROM_HERE, base::BindOnce(&FileContentIndex::IndexStep, walk));
}

std::shared_ptr<FileContentIndex::Job> FileContentIndex::StartIndexing(const base::FilePath& folder,
                                                                       WorkCallback total_work,
                                                                       WorkCallback progress,
                                                                       DoneCallback done) {
  auto walk = std::make_shared<Walk>();
  walk->folder = folder;
  walk->job = std::make_shared<Job>();
  walk->store = store_;
  walk->file_runner = file_runner_;
  // Taken here because this runs on the caller's thread; inside a step it would give the file
  // runner.
  walk->asking = base::GetCurrentTaskRunner();
  walk->total_work = std::move(total_work);
  walk->progress = std::move(progress);
  walk->done = std::move(done);
  // Room for each possible id once.
  walk->trigrams.reserve(kTrigramCount);
  std::shared_ptr<Job> job = walk->job;
  file_runner_->PostTask(KILN_FROM_HERE, base::BindOnce(&FileContentIndex::CollectStep, walk));
  return job;
}

void FileContentIndex::Search(const base::FilePath& folder, const std::string& query,
                              SearchCallback callback) {
  base::RefPtr<base::TaskRunner> asking = base::GetCurrentTaskRunner();
  file_runner_->PostTask(
      KILN_FROM_HERE,
      base::BindOnce(
          [](std::shared_ptr<Store> store, base::FilePath folder, std::string query,
             base::RefPtr<base::TaskRunner> asking, SearchCallback callback) {
            // Runs on the file runner, the one place where the store may be touched. The task
            // holds the store itself, so a search still completes after the index object is gone.
            std::vector<std::string> found;
            for (const base::FilePath& path : store->Search(query)) {
              if (folder.IsAncestorOf(path)) found.push_back(path.ToUtf8Text());
            }
            asking->PostTask(KILN_FROM_HERE,
                             base::BindOnce([](SearchCallback callback,
                                               std::vector<std::string> found) { callback(found); },
                                            std::move(callback), std::move(found)));
          },
          store_, folder, query, asking, std::move(callback)));
}

}  // namespace app
