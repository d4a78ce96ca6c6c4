// The dump writer, the dump reader and the stack printer together, on a live child process.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <sstream>
#include <string>
#include <thread>

#include "base/check/test/child_process_tests.h"
#include "base/files/temporary_directory.h"
#include "base/process/test/child_launcher.h"
#include "crashlib/dump_format.h"
#include "crashlib/dump_reader.h"
#include "crashlib/dump_writer.h"
#include "crashlib/stack_printer.h"
#include "crashlib/test/crash_test_child.h"

namespace crashlib {
namespace {

// readlink does not terminate its result, so the text is built from the returned length; a failure
// gives an empty string.
std::string OwnExecutable() {
  char path[4096];
  const ssize_t length = readlink("/proc/self/exe", path, sizeof(path) - 1);
  return length > 0 ? std::string(path, static_cast<size_t>(length)) : std::string();
}

// Matches part of the name, so qualifiers or a parameter list around it do not matter.
bool HasFrame(const ThreadStack& stack, const std::string& function) {
  for (const SymbolizedFrame& frame : stack.frames) {
    if (frame.function.find(function) != std::string::npos) return true;
  }
  return false;
}

// The body of the child that the live test starts by this name. In an ordinary run of the test
// binary it skips itself, since no parent would be there to release it.
KILN_CHILD_PROCESS_TEST(DumpWriterChild, WaitsInANamedFunction) {
  if (!base::IsChildTestRun()) GTEST_SKIP() << "runs as a child only";
  std::thread second([] {
    // A second thread, blocked too, so the dump has more than one.
    sleep(120);
  });
  // Destroying a joinable thread would terminate the process, and joining would wait out the
  // sleep. Detached, it simply ends with the child.
  second.detach();
  test::WaitInNamedFunction();
  base::FinishChildTest();
}

// Gives each test its own directory. DumpPath only names a file there, so a test can also check
// that none was created.
class DumpFileTest : public testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(scratch_.CreateUnique()); }
  std::string DumpPath() const { return scratch_.path().ToUtf8Text() + "/live.dmp"; }
  base::TemporaryDirectory scratch_;
};

// Follows one dump through the whole chain: a child blocks in a known function, the writer copies
// it, the reader parses the file, and the symbolizer and printer must find that function and the
// annotations again.
TEST_F(DumpFileTest, ALiveProcessIsWrittenReadAndPrinted) {
  test::TestChild child;
  ASSERT_TRUE(child.Start("DumpWriterChild.WaitsInANamedFunction", {}));
  ASSERT_TRUE(child.AwaitReady());

  CrashDescription request;
  // Only the process is named, not a crashing thread. The dump therefore records thread id 0,
  // which matches no thread, and CrashingThread gives null below.
  request.process_id = static_cast<int32_t>(child.pid());
  const std::vector<DumpAnnotation> annotations = {{"tag", "kiln-test"}, {"empty", ""}};
  std::string error;
  ASSERT_TRUE(WriteProcessDump(request, annotations, DumpPath(), &error)) << error;
  // An existing file is never replaced.
  EXPECT_FALSE(WriteProcessDump(request, annotations, DumpPath(), &error));
  EXPECT_NE(error.find("cannot create"), std::string::npos);
  // Comes after both writes, since the child has to stay blocked in the named function while it is
  // copied. Its normal exit then shows that it was resumed.
  child.Release();
  EXPECT_EQ(child.AwaitExitCode(), base::kChildTestPassed);  // the dump let it go on

  DumpContents dump;
  ASSERT_TRUE(ReadDumpFile(DumpPath(), &dump, &error)) << error;
  ASSERT_TRUE(dump.has_crash);
  EXPECT_EQ(dump.crash.process_id, child.pid());
  EXPECT_EQ(dump.crash.crashing_thread_id, 0u);
  EXPECT_EQ(dump.crash.machine, kMachineX86_64);
  EXPECT_EQ(dump.CrashingThread(), nullptr);
  ASSERT_GE(dump.threads.size(), 2u);
  const DumpThread* main_thread = nullptr;
  for (const DumpThread& thread : dump.threads) {
    EXPECT_TRUE(thread.flags & kThreadRegistersValid);
    EXPECT_FALSE(thread.stack.empty());
    // On Linux the main thread's id equals the process id, which picks it out of the list.
    if (thread.thread_id == child.pid()) main_thread = &thread;
  }
  ASSERT_NE(main_thread, nullptr);
  // The stack copy starts at its lowest address and the stack grows down, so the stack pointer
  // cannot lie below that start.
  EXPECT_GE(main_thread->registers.rsp, main_thread->stack_address);

  bool found_self = false;
  for (const DumpModule& module : dump.modules) {
    // Other mapped files, such as the system libraries, are passed over; only the test binary is
    // certain to be there under a known path.
    if (module.path != OwnExecutable()) continue;
    found_self = true;
    EXPECT_FALSE(module.build_id.empty());
    EXPECT_LT(module.start, module.end);
  }
  EXPECT_TRUE(found_self);
  ASSERT_NE(dump.Annotation("tag"), nullptr);
  EXPECT_EQ(*dump.Annotation("tag"), "kiln-test");
  EXPECT_EQ(*dump.Annotation("empty"), "");

  // The main thread's stack unwinds through the system library to the test's own function.
  std::vector<std::string> notes;
  const std::vector<ThreadStack> stacks = SymbolizeDump(dump, &notes);
  bool found_function = false;
  for (const ThreadStack& stack : stacks) {
    // Only the main thread counts, as the second one sleeps in a different function.
    if (stack.thread_id == child.pid()) found_function = HasFrame(stack, "WaitInNamedFunction");
  }
  EXPECT_TRUE(found_function);
  std::ostringstream report;
  PrintDumpReport(dump, report);
  EXPECT_NE(report.str().find("Thread " + std::to_string(child.pid())), std::string::npos);
  EXPECT_NE(report.str().find("tag: kiln-test"), std::string::npos);
}

TEST_F(DumpFileTest, AProcessThatCannotBeTracedGivesAnError) {
  CrashDescription request;
  // Far above the highest process id Linux hands out (4194304), so no process can have it.
  request.process_id = 999999999;
  std::string error;
  EXPECT_FALSE(WriteProcessDump(request, {}, DumpPath(), &error));
  EXPECT_NE(error.find("cannot trace"), std::string::npos);
  // The refusal must also leave no file behind at the target path.
  EXPECT_NE(access(DumpPath().c_str(), F_OK), 0);
}

TEST_F(DumpFileTest, ModulePathsThatAreNoFilesAreNotOpened) {
  // A pipe named as a module would block whoever opens it for reading.
  const std::string fifo = scratch_.path().ToUtf8Text() + "/not-a-module";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  DumpContents dump;
  // The range covers the instruction pointer 0x1010 set below, so the symbolizer has a reason to
  // look into this module. The second module names a path that does not exist.
  dump.modules.push_back({0x1000, 0x2000, 0x1000, fifo, ""});
  dump.modules.push_back({0x3000, 0x4000, 0x3000, "/no/such/module.so", ""});
  DumpThread thread;
  thread.thread_id = 7;
  thread.flags = kThreadRegistersValid;
  thread.registers.rip = 0x1010;
  // The thread has registers but no stack bytes, so there is nothing to unwind beyond the first
  // frame.
  dump.threads.push_back(thread);
  std::vector<std::string> notes;
  const std::vector<ThreadStack> stacks = SymbolizeDump(dump, &notes);
  ASSERT_EQ(stacks.size(), 1u);
  ASSERT_EQ(stacks[0].frames.size(), 1u);  // the frame the registers name, unnamed
  EXPECT_EQ(stacks[0].frames[0].pc, 0x1010u);
  EXPECT_TRUE(stacks[0].frames[0].function.empty());
  ASSERT_GE(notes.size(), 2u);
  EXPECT_NE(notes[0].find("not-a-module: not a file"), std::string::npos) << notes[0];
}

// Builds dumps by hand, to reach the reader's refusals.
class HandMadeDump {
 public:
  // Room for the header comes first, so the offsets that Add and AddText return are already final
  // when Finish fills it in.
  HandMadeDump() { bytes_.resize(sizeof(FileHeader)); }
  template <typename T>
  uint64_t Add(const T& value) {
    const uint64_t at = bytes_.size();
    bytes_.append(reinterpret_cast<const char*>(&value), sizeof(value));
    return at;
  }
  uint64_t AddText(const std::string& text) {
    const uint64_t at = bytes_.size();
    bytes_ += text;
    return at;
  }
  // Takes any range unchecked, which is how the cases below describe streams that are wrong.
  void AddStream(uint32_t type, uint64_t offset, uint64_t size) {
    streams_.push_back({type, 0, {offset, size}});
  }
  std::string Finish(uint32_t version = kDumpVersion) {
    FileHeader header = {};
    memcpy(header.magic, kDumpMagic, 8);
    header.version = version;
    header.stream_count = static_cast<uint32_t>(streams_.size());
    // Taken before the entries are appended, so it points at the first of them; the file size is
    // taken after them.
    header.directory_offset = bytes_.size();
    for (const StreamEntry& entry : streams_) Add(entry);
    header.file_size = bytes_.size();
    memcpy(bytes_.data(), &header, sizeof(header));
    return bytes_;
  }

 private:
  std::string bytes_;
  std::vector<StreamEntry> streams_;
};

// With a key at 32 and of size 3 the file is: header 0 to 32, "keyvalue" at 32, list header at 40,
// record at 48, directory at 80, end at 104. The key reads as "key"; the value, 5 bytes from 35,
// as "value".
std::string AnnotationDump(uint64_t key_offset, uint64_t key_size, uint32_t count = 1,
                           uint32_t record_size = sizeof(AnnotationRecord)) {
  HandMadeDump dump;
  const uint64_t text = dump.AddText("keyvalue");
  (void)text;
  const uint64_t list = dump.Add(ListHeader{count, record_size});
  // At most four records are written, whatever the header claims. A count of 1000 claims 32000
  // bytes of records in a stream with room for 128.
  for (uint32_t i = 0; i < count && i < 4; ++i) {
    dump.Add(AnnotationRecord{{key_offset, key_size}, {text + 3, 5}});
  }
  dump.AddStream(kAnnotationStream, list,
                 sizeof(ListHeader) + std::min<uint32_t>(count, 4) * sizeof(AnnotationRecord));
  return dump.Finish();
}

TEST(DumpReaderTest, HandMadeDumps) {
  const uint64_t kText = sizeof(FileHeader);
  struct Case {
    const char* name;
    std::string bytes;
    bool readable;
    const char* error;
  } cases[] = {
      {"a sound annotation", AnnotationDump(kText, 3), true, ""},
      {"nothing", "", false, "shorter than a dump header"},
      {"another format", std::string(64, 'x'), false, "not a crash dump"},
      {"a later version", [] { return HandMadeDump().Finish(2); }(), false, "version 2"},
      {"a key outside the file", AnnotationDump(kText, 1 << 20), false, "outside the file"},
      {"a key at a huge offset", AnnotationDump(~uint64_t{0} - 2, 8), false, "outside the file"},
      {"more records than the stream holds", AnnotationDump(kText, 3, 1000), false, "do not fit"},
      {"records smaller than known", AnnotationDump(kText, 3, 1, 8), false, "smaller"},
      {"ranges that overlap past the file's size",
       [] {
         HandMadeDump dump;
         // Every range here lies inside the file, but together they name 2400 bytes of a 492-byte
         // file. The first key uses up 300, which leaves 192, so the value of the first record is
         // already refused.
         const uint64_t text = dump.AddText(std::string(300, 'k'));
         const uint64_t list = dump.Add(ListHeader{4, sizeof(AnnotationRecord)});
         for (int i = 0; i < 4; ++i) dump.Add(AnnotationRecord{{text, 300}, {text, 300}});
         dump.AddStream(kAnnotationStream, list, sizeof(ListHeader) + 4 * sizeof(AnnotationRecord));
         return dump.Finish();
       }(),
       false, "overlaps"},
      {"a stream outside the file",
       [] {
         HandMadeDump dump;
         // Starts inside the file but runs 1 GiB on, so the reader refuses the range before it
         // looks at the records.
         dump.AddStream(kThreadStream, 16, 1 << 30);
         return dump.Finish();
       }(),
       false, "does not fit"},
      {"a stream twice",
       [] {
         HandMadeDump dump;
         // An empty list is valid, so the first stream passes and the repeated type is the only
         // ground for refusal.
         const uint64_t list = dump.Add(ListHeader{0, sizeof(ModuleRecord)});
         dump.AddStream(kModuleStream, list, sizeof(ListHeader));
         dump.AddStream(kModuleStream, list, sizeof(ListHeader));
         return dump.Finish();
       }(),
       false, "twice"},
      {"an unknown stream is skipped",
       [] {
         HandMadeDump dump;
         // The range must still lie inside the file, because the reader checks it before it skips
         // an unknown type.
         dump.AddStream(99, 0, 4);
         return dump.Finish();
       }(),
       true, ""},
      {"a short crash record",
       [] {
         HandMadeDump dump;
         // The 8 bytes exist in the file, but a crash record needs 48.
         dump.AddStream(kCrashStream, 0, 8);
         return dump.Finish();
       }(),
       false, "too short"},
  };
  // Each case starts with an empty dump and error, and the trace names the case that failed. The
  // message is compared only for refused files.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DumpContents dump;
    std::string error;
    const bool read =
        ReadDump(reinterpret_cast<const uint8_t*>(c.bytes.data()), c.bytes.size(), &dump, &error);
    EXPECT_EQ(read, c.readable) << error;
    if (!c.readable) {
      EXPECT_NE(error.find(c.error), std::string::npos) << error;
    }
  }
  DumpContents dump;
  std::string error;
  // The table checks only that the sound file is accepted; this second read checks what came out
  // of it.
  const std::string sound = AnnotationDump(kText, 3);
  ASSERT_TRUE(
      ReadDump(reinterpret_cast<const uint8_t*>(sound.data()), sound.size(), &dump, &error));
  ASSERT_NE(dump.Annotation("key"), nullptr);
  EXPECT_EQ(*dump.Annotation("key"), "value");
}

}  // namespace
}  // namespace crashlib
