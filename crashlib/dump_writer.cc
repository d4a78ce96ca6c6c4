/*
 * Collects one process's threads, modules and annotations into a dump image held in memory, then
 * writes it out as one file. WriteProcessDump drives this: while the threads are suspended it adds
 * stacks, module paths and build ids to a DumpBuilder as loose bytes, and keeps the records that
 * name them in vectors. Once the threads run again it adds the annotations and the crash record,
 * appends the vectors as streams, and hands the finished string to WriteNewFile. Locations are
 * offsets into that string, so content may only be appended until Finish puts the header in place.
 */
#include "crashlib/dump_writer.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>

#include "crashlib/dump_format.h"
#include "crashlib/internal/module_scan.h"
#include "crashlib/internal/process_memory.h"
#include "crashlib/internal/thread_suspension.h"

namespace crashlib {
namespace {

using internal::Mapping;
using internal::ScannedModule;
using internal::StoppedThread;

// Below the stack pointer, the bytes a function may use without moving it.
constexpr uint64_t kRedZoneBytes = 128;

// Assembles the file in memory: byte ranges first, then the streams whose records name them,
// then the directory, and last the header at the front.
class DumpBuilder {
 public:
  // Reserves the header's room first, so the offsets AddBytes hands out are already true file
  // offsets.
  DumpBuilder() { bytes_.resize(sizeof(FileHeader)); }

  Location AddBytes(const void* data, size_t size) {
    Location location{bytes_.size(), size};
    bytes_.append(static_cast<const char*>(data), size);
    return location;
  }
  Location AddText(const std::string& text) { return AddBytes(text.data(), text.size()); }

  // The stream is a ListHeader with the records back to back behind it, and its Location covers
  // both. An empty vector still leaves a stream with count 0. Records are copied as they lie in
  // memory, so the Locations in them must be filled in before this call.
  template <typename Record>
  void AddList(StreamType type, const std::vector<Record>& records) {
    ListHeader list{static_cast<uint32_t>(records.size()), sizeof(Record)};
    const uint64_t start = bytes_.size();
    bytes_.append(reinterpret_cast<const char*>(&list), sizeof(list));
    if (!records.empty()) {
      bytes_.append(reinterpret_cast<const char*>(records.data()), records.size() * sizeof(Record));
    }
    streams_.push_back({type, 0, {start, bytes_.size() - start}});
  }

  template <typename Record>
  void AddRecord(StreamType type, const Record& record) {
    streams_.push_back({type, 0, AddBytes(&record, sizeof(record))});
  }

  // Call once, last: it moves the buffer out of the builder. The header is filled in here because
  // the directory offset and the file size are not known earlier. With 1001 bytes of content, the
  // directory starts at 1008.
  std::string Finish() {
    // Keeps the directory 8-byte aligned for readers that map the file.
    bytes_.resize((bytes_.size() + 7) & ~size_t{7});
    const uint64_t directory = bytes_.size();
    bytes_.append(reinterpret_cast<const char*>(streams_.data()),
                  streams_.size() * sizeof(StreamEntry));
    FileHeader header = {};
    memcpy(header.magic, kDumpMagic, sizeof(header.magic));
    header.version = kDumpVersion;
    header.stream_count = static_cast<uint32_t>(streams_.size());
    header.directory_offset = directory;
    header.file_size = bytes_.size();
    memcpy(bytes_.data(), &header, sizeof(header));
    return std::move(bytes_);
  }

 private:
  std::string bytes_;
  std::vector<StreamEntry> streams_;
};

// The stack bytes above the stack pointer, within the mapping that holds it.
std::string ReadStack(pid_t pid, const std::vector<Mapping>& mappings, uint64_t stack_pointer,
                      uint64_t* start) {
  const uint64_t low = stack_pointer > kRedZoneBytes ? stack_pointer - kRedZoneBytes : 0;
  const Mapping* mapping = internal::FindMapping(mappings, stack_pointer);
  if (mapping == nullptr || !mapping->readable) return std::string();
  // The red zone may reach below the mapping: with a stack pointer of 0x7010 and a mapping that
  // starts at 0x7000, the copy begins at 0x7000, not at 0x6f90.
  const uint64_t from = low < mapping->start ? mapping->start : low;
  uint64_t size = mapping->end - from;
  // The limit cuts off the high addresses, so the innermost frames are the ones kept. The red zone
  // counts toward it.
  if (size > kMaximumStackBytes) size = kMaximumStackBytes;
  std::string bytes(size, '\0');
  bytes.resize(internal::ReadProcessMemory(pid, from, bytes.data(), size));
  *start = from;
  return bytes;
}

bool WriteNewFile(const std::string& path, const std::string& bytes, std::string* error) {
  // O_EXCL makes the call fail when the path exists, so the unlink calls below run only after this
  // call has created the file.
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) {
    *error = "cannot create " + path + ": " + strerror(errno);
    return false;
  }
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t wrote = write(fd, bytes.data() + done, bytes.size() - done);
    if (wrote < 0 && errno == EINTR) continue;
    if (wrote <= 0) {
      *error = "cannot write " + path + ": " + strerror(errno);
      close(fd);
      unlink(path.c_str());
      return false;
    }
    done += static_cast<size_t>(wrote);
  }
  // Some file systems report a failed write only at close, so its result counts as well.
  if (close(fd) != 0) {
    *error = "cannot write " + path + ": " + strerror(errno);
    unlink(path.c_str());
    return false;
  }
  return true;
}

int64_t NowUnixMilliseconds() {
  timespec now;
  clock_gettime(CLOCK_REALTIME, &now);
  // For example, 2 s and 345678901 ns give 2345.
  return static_cast<int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

}  // namespace

bool WriteProcessDump(const CrashDescription& crash, const std::vector<DumpAnnotation>& annotations,
                      const std::string& path, std::string* error) {
  const pid_t pid = crash.process_id;
  DumpBuilder builder;
  std::vector<ThreadRecord> thread_records;
  std::vector<ModuleRecord> module_records;
  {
    // Everything is read while the threads stand still; the file is written after they go on.
    internal::ThreadSuspension suspension(pid);
    // The destructor of `suspension` detaches the threads when this block ends, on the early
    // returns too.
    if (!suspension.Suspend(error)) return false;
    std::vector<Mapping> mappings;
    if (!internal::ReadMappings(pid, &mappings)) {
      *error = "cannot read the mappings of process " + std::to_string(pid);
      return false;
    }
    for (const StoppedThread& thread : suspension.threads()) {
      ThreadRecord record = {};
      record.thread_id = static_cast<uint32_t>(thread.thread_id);
      // The record starts zeroed and its last byte is left alone, so a longer name is cut but
      // still ends in a null byte.
      strncpy(record.name, thread.name.c_str(), sizeof(record.name) - 1);
      record.registers = thread.registers;
      if (thread.stopped) record.flags |= kThreadRegistersValid;
      if (thread.thread_id == crash.crashing_thread_id) {
        record.flags |= kThreadCrashed;
        if (crash.has_context) {
          // This has to come before ReadStack: a signal handler may run on a stack of its own, and
          // the stack to save is the one in use at the fault. It also gives registers to a
          // crashing thread that could not be stopped.
          OverlayContextRegisters(crash.context, &record.registers);
          record.flags |= kThreadRegistersValid;
        }
      }
      // Without registers there is no stack pointer to start from; the thread is still listed,
      // with an empty stack.
      if (record.flags & kThreadRegistersValid) {
        const std::string stack =
            ReadStack(pid, mappings, record.registers.rsp, &record.stack_address);
        record.stack = builder.AddText(stack);
      }
      thread_records.push_back(record);
    }
    for (const ScannedModule& module : internal::ScanModules(pid, mappings)) {
      ModuleRecord record = {};
      record.start = module.start;
      record.end = module.end;
      record.load_bias = module.load_bias;
      record.path = builder.AddText(module.path);
      record.build_id = builder.AddText(module.build_id);
      module_records.push_back(record);
    }
  }

  std::vector<AnnotationRecord> annotation_records;
  for (const DumpAnnotation& annotation : annotations) {
    AnnotationRecord record;
    record.key = builder.AddText(annotation.key);
    record.value = builder.AddText(annotation.value);
    annotation_records.push_back(record);
  }

  CrashRecord crash_record = {};
  crash_record.process_id = static_cast<uint32_t>(pid);
  crash_record.crashing_thread_id = static_cast<uint32_t>(crash.crashing_thread_id);
  crash_record.signal_number = crash.signal_number;
  crash_record.signal_code = crash.signal_code;
  crash_record.fault_address = crash.fault_address;
  crash_record.dump_time_unix_ms = NowUnixMilliseconds();
  crash_record.machine = kMachineX86_64;
  crash_record.flags = crash.has_context ? kCrashContextFromSignal : 0;
  builder.AddRecord(kCrashStream, crash_record);
  builder.AddList(kThreadStream, thread_records);
  builder.AddList(kModuleStream, module_records);
  builder.AddList(kAnnotationStream, annotation_records);
  return WriteNewFile(path, builder.Finish(), error);
}

}  // namespace crashlib
