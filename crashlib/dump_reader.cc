/*
 * Turns the bytes of a dump file into a DumpContents, or into an error with the offset where
 * parsing stopped. ReadDumpFile loads the file and passes it to ReadDump, which runs a DumpParser
 * over the header, the directory and then each stream. The parser reaches the bytes through a
 * DumpCursor, which checks ranges and counts how much has been copied. The first failure ends the
 * parse, and ReadDump then empties the result, so callers do not see half a dump.
 */
#include "crashlib/dump_reader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace crashlib {
namespace {

// A read cursor over the whole file; every access is checked against its size.
class DumpCursor {
 public:
  DumpCursor(const uint8_t* data, size_t size) : data_(data), size_(size) {}

  bool Contains(uint64_t offset, uint64_t length) const {
    // Compares without adding the two, since a sum could wrap: offset 2^64 - 3 with length 8 would
    // come to 5 and seem to fit. The first test keeps the subtraction from going below zero.
    return offset <= size_ && length <= size_ - offset;
  }
  bool Contains(const Location& location) const { return Contains(location.offset, location.size); }

  template <typename Record>
  bool ReadAt(uint64_t offset, Record* record) const {
    if (!Contains(offset, sizeof(Record))) return false;
    // Copied rather than read through a cast pointer, because a record may start at any offset,
    // aligned or not.
    memcpy(record, data_ + offset, sizeof(Record));
    return true;
  }

  // Copies a byte range. Writers never name a byte twice, so all copies together stay within
  // the file's size; a dump whose ranges overlap to exceed it is refused, which keeps the
  // reader's memory in proportion to the file.
  bool TextAt(const Location& location, std::string* text) {
    // `copied_` grows only by amounts that passed this test, so it stays at or below `size_` and
    // the subtraction cannot wrap. In a 492-byte file with 300 bytes copied, a range of 192 still
    // passes and one of 193 does not.
    if (!Contains(location) || location.size > size_ - copied_) return false;
    copied_ += location.size;
    text->assign(reinterpret_cast<const char*>(data_) + location.offset, location.size);
    return true;
  }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t copied_ = 0;
};

// Fills `dump_` as it goes and leaves it partly filled on failure; clearing it is up to the
// caller. Data, dump and error are borrowed and must outlive the parser.
class DumpParser {
 public:
  DumpParser(const uint8_t* data, size_t size, DumpContents* dump, std::string* error)
      : cursor_(data, size), dump_(dump), error_(error) {}

  bool Parse() {
    FileHeader header;
    if (!cursor_.ReadAt(0, &header)) return Fail("the file is shorter than a dump header", 0);
    if (memcmp(header.magic, kDumpMagic, sizeof(header.magic)) != 0) {
      return Fail("the file is not a crash dump", 0);
    }
    if (header.version != kDumpVersion) {
      return Fail("dump version " + std::to_string(header.version) + " is not known", 8);
    }
    // The count is limited first, and the product is taken in 64 bits, so it cannot wrap before it
    // is compared with the file's size.
    if (header.stream_count > kMaximumStreams ||
        !cursor_.Contains(header.directory_offset,
                          uint64_t{header.stream_count} * sizeof(StreamEntry))) {
      return Fail("the stream directory does not fit in the file", 12);
    }
    // Indexed by stream type, with place 0 unused.
    bool seen[kAnnotationStream + 1] = {};
    for (uint32_t i = 0; i < header.stream_count; ++i) {
      const uint64_t entry_offset = header.directory_offset + uint64_t{i} * sizeof(StreamEntry);
      StreamEntry entry;
      // The result needs no check, as the whole directory was found to lie inside the file above.
      cursor_.ReadAt(entry_offset, &entry);
      if (!cursor_.Contains(entry.location)) {
        return Fail("stream " + std::to_string(entry.type) + " does not fit in the file",
                    entry_offset);
      }
      // Also keeps the index into `seen` within its bounds, so it has to come before the lookup.
      if (entry.type < kCrashStream || entry.type > kAnnotationStream) continue;  // unknown
      if (seen[entry.type]) {
        return Fail("stream " + std::to_string(entry.type) + " appears twice", entry_offset);
      }
      seen[entry.type] = true;
      if (!ParseStream(static_cast<StreamType>(entry.type), entry.location)) return false;
    }
    return true;
  }

 private:
  // More streams than a writer of any version would use.
  static constexpr uint32_t kMaximumStreams = 1024;

  // Returns false so that a caller can report and leave in one statement.
  bool Fail(const std::string& message, uint64_t offset) {
    *error_ = message + " (at offset " + std::to_string(offset) + ")";
    return false;
  }

  bool ParseStream(StreamType type, const Location& location) {
    switch (type) {
      case kCrashStream:
        // A longer record is accepted, and only the fields known here are read from its front.
        if (location.size < sizeof(CrashRecord)) {
          return Fail("the crash record is too short", location.offset);
        }
        cursor_.ReadAt(location.offset, &dump_->crash);
        dump_->has_crash = true;
        return true;
      case kThreadStream:
        return ParseList<ThreadRecord>(
            "thread", location,
            [this](const ThreadRecord& r, uint64_t offset) { return AddThread(r, offset); });
      case kModuleStream:
        return ParseList<ModuleRecord>(
            "module", location,
            [this](const ModuleRecord& r, uint64_t offset) { return AddModule(r, offset); });
      case kAnnotationStream:
        return ParseList<AnnotationRecord>("annotation", location,
                                           [this](const AnnotationRecord& r, uint64_t offset) {
                                             return AddAnnotation(r, offset);
                                           });
    }
    return true;
  }

  // Walks the records of a list stream: the header's count and record size must describe
  // records that lie inside the stream, each at least as large as `Record`.
  template <typename Record, typename Take>
  bool ParseList(const char* what, const Location& location, Take take) {
    ListHeader list;
    if (location.size < sizeof(list)) {
      return Fail(std::string("the ") + what + " list is too short", location.offset);
    }
    cursor_.ReadAt(location.offset, &list);
    if (list.record_size < sizeof(Record)) {
      return Fail(std::string("the ") + what + " records are smaller than known ones",
                  location.offset);
    }
    const uint64_t room = location.size - sizeof(list);
    // Two 32-bit factors cannot overflow the 64-bit product. The list header's size was subtracted
    // only after the stream was known to hold one.
    if (uint64_t{list.count} * list.record_size > room) {
      return Fail(std::string("the ") + what + " records do not fit in their stream",
                  location.offset);
    }
    for (uint32_t i = 0; i < list.count; ++i) {
      // Steps by the record size the file gives, not by sizeof(Record), so longer records stay in
      // step. With annotation records of 40 bytes the second starts 48 bytes into the stream, and
      // its last 8 bytes are ignored.
      const uint64_t offset = location.offset + sizeof(list) + uint64_t{i} * list.record_size;
      Record record;
      cursor_.ReadAt(offset, &record);
      if (!take(record, offset)) return false;
    }
    return true;
  }

  bool AddThread(const ThreadRecord& record, uint64_t offset) {
    DumpThread thread;
    thread.thread_id = record.thread_id;
    thread.flags = record.flags;
    // A name that fills all 16 bytes has no zero at its end, so the search is bounded by the
    // field.
    thread.name.assign(record.name, strnlen(record.name, sizeof(record.name)));
    thread.registers = record.registers;
    thread.stack_address = record.stack_address;
    if (!cursor_.TextAt(record.stack, &thread.stack)) {
      return Fail("the stack of thread " + std::to_string(record.thread_id) +
                      " lies outside the file or overlaps other data",
                  offset);
    }
    dump_->threads.push_back(std::move(thread));
    return true;
  }

  bool AddModule(const ModuleRecord& record, uint64_t offset) {
    DumpModule module;
    module.start = record.start;
    module.end = record.end;
    module.load_bias = record.load_bias;
    if (!cursor_.TextAt(record.path, &module.path) ||
        !cursor_.TextAt(record.build_id, &module.build_id)) {
      return Fail("a module's path or build id lies outside the file or overlaps other data",
                  offset);
    }
    // An empty range, with start and end equal, is accepted.
    if (module.end < module.start) return Fail("a module ends before it starts", offset);
    dump_->modules.push_back(std::move(module));
    return true;
  }

  bool AddAnnotation(const AnnotationRecord& record, uint64_t offset) {
    std::pair<std::string, std::string> annotation;
    if (!cursor_.TextAt(record.key, &annotation.first) ||
        !cursor_.TextAt(record.value, &annotation.second)) {
      return Fail("an annotation lies outside the file or overlaps other data", offset);
    }
    dump_->annotations.push_back(std::move(annotation));
    return true;
  }

  DumpCursor cursor_;
  DumpContents* dump_;
  std::string* error_;
};

}  // namespace

// Gives null without a crash record, and also when the recorded id matches no thread, as in a dump
// taken without naming one. The pointer goes into `threads` and lasts only while that vector is
// unchanged.
const DumpThread* DumpContents::CrashingThread() const {
  if (!has_crash) return nullptr;
  for (const DumpThread& thread : threads) {
    if (thread.thread_id == crash.crashing_thread_id) return &thread;
  }
  return nullptr;
}

// With duplicate keys the first one in file order wins. An annotation with an empty value gives a
// pointer to an empty string, while null means the key is absent.
const std::string* DumpContents::Annotation(const std::string& key) const {
  for (const auto& [name, value] : annotations) {
    if (name == key) return &value;
  }
  return nullptr;
}

bool ReadDump(const uint8_t* data, size_t size, DumpContents* dump, std::string* error) {
  *dump = DumpContents();
  // The result is reset before this, so a reused DumpContents keeps nothing from an earlier file,
  // and again after a failure.
  DumpParser parser(data, size, dump, error);
  if (parser.Parse()) return true;
  *dump = DumpContents();
  return false;
}

bool ReadDumpFile(const std::string& path, DumpContents* dump, std::string* error) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    *error = "cannot open " + path + ": " + strerror(errno);
    return false;
  }
  struct stat status;
  // Asked of the open descriptor, so the answer concerns the very file that is read below. The
  // size limit is checked before the buffer is allocated.
  if (fstat(fd, &status) != 0 || !S_ISREG(status.st_mode) ||
      static_cast<uint64_t>(status.st_size) > kMaximumDumpFileBytes) {
    close(fd);
    *error = path + " is not a regular file of at most " + std::to_string(kMaximumDumpFileBytes) +
             " bytes";
    return false;
  }
  std::string bytes(static_cast<size_t>(status.st_size), '\0');
  size_t done = 0;
  // read may return less than was asked for, so it is repeated until the buffer is full, the file
  // ends or an error occurs.
  while (done < bytes.size()) {
    const ssize_t got = read(fd, bytes.data() + done, bytes.size() - done);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    done += static_cast<size_t>(got);
  }
  close(fd);
  // If the file shrank in the meantime, the parser checks ranges against the bytes really read and
  // not against zero padding.
  bytes.resize(done);
  return ReadDump(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), dump, error);
}

}  // namespace crashlib
