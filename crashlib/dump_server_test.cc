// The dump server with real clients: child processes of this test program that register with it
// through CrashDumpClient and crash.

#include "crashlib/dump_server.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

#include "base/check/test/child_process_tests.h"
#include "base/files/directory_walker.h"
#include "base/files/temporary_directory.h"
#include "base/process/test/child_launcher.h"
#include "base/tasks/random_id_text.h"
#include "base/text/utf_conversion.h"
#include "crashlib/crash_dump_client.h"
#include "crashlib/dump_reader.h"
#include "crashlib/service_messages.h"
#include "crashlib/stack_printer.h"
#include "crashlib/test/crash_test_child.h"
#include "win/kernel/named_pipe_path.h"
#include "win/test/scoped_runtime_directory.h"

namespace crashlib {
namespace {

// The parent passes the pipe name and the dump directory to the child under these switches; see
// ChildSwitches and RunCrashingClient.
constexpr char kPipeSwitch[] = "dump-test-pipe";
constexpr char kDirectorySwitch[] = "dump-test-directory";

// What the server's callbacks saw, with waits for it.
class CallbackLog {
 public:
  // Static, since DumpServer takes plain function pointers; the log itself arrives as the context.
  // The member pointer tells Note which of the three lists to extend.
  static void OnStarted(void* self, const ClientRecord* client) {
    static_cast<CallbackLog*>(self)->Note(&CallbackLog::started_, client, nullptr);
  }
  static void OnDumpWritten(void* self, const ClientRecord* client, const std::u16string* path) {
    static_cast<CallbackLog*>(self)->Note(&CallbackLog::dumps_, client, path);
  }
  static void OnEnded(void* self, const ClientRecord* client) {
    static_cast<CallbackLog*>(self)->Note(&CallbackLog::ended_, client, nullptr);
  }

  // Positional, so the order has to match the fields of DumpServer::Callbacks: started, dump
  // written, ended, context. Started and ended have the same type, and swapping them would still
  // compile.
  DumpServer::Callbacks Callbacks() {
    return {&CallbackLog::OnStarted, &CallbackLog::OnDumpWritten, &CallbackLog::OnEnded, this};
  }

  // Waits until the list holds `count` entries; false after 60 s.
  bool AwaitStarted(size_t count) { return Await(&CallbackLog::started_, count); }
  bool AwaitDumps(size_t count) { return Await(&CallbackLog::dumps_, count); }
  bool AwaitEnded(size_t count) { return Await(&CallbackLog::ended_, count); }

  // A copy of what the tests compare, because the server may release the client record once the
  // callback has returned.
  struct Entry {
    uint32_t process_id;
    std::vector<CustomInfoEntry> entries;
    std::string path;
  };
  // Returns a copy made under the lock, so a test can look through it while pool threads add
  // entries.
  std::vector<Entry> started() {
    std::lock_guard<std::mutex> lock(mutex_);
    return started_;
  }
  std::vector<Entry> dumps() {
    std::lock_guard<std::mutex> lock(mutex_);
    return dumps_;
  }

 private:
  void Note(std::vector<Entry> CallbackLog::*list, const ClientRecord* client,
            const std::u16string* path) {
    std::lock_guard<std::mutex> lock(mutex_);
    (this->*list)
        .push_back({client->process_id(), client->CustomEntries(),
                    path != nullptr ? base::ConvertWideToUtf8(*path) : std::string()});
    changed_.notify_all();
  }
  // Entries are not removed, so the count is the total since the log was made: a test that runs
  // two clients waits for 1 and then for 2.
  bool Await(std::vector<Entry> CallbackLog::*list, size_t count) {
    std::unique_lock<std::mutex> lock(mutex_);
    return changed_.wait_for(lock, std::chrono::seconds(60),
                             [&] { return (this->*list).size() >= count; });
  }

  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<Entry> started_, dumps_, ended_;
};

// The marker for a missing entry differs from an empty value, so a failed comparison shows which
// of the two it was.
std::u16string EntryValue(const std::vector<CustomInfoEntry>& entries, std::u16string_view name) {
  for (const CustomInfoEntry& entry : entries) {
    if (EntryFieldText(entry.name) == name) return EntryFieldText(entry.value);
  }
  return u"(absent)";
}

const std::vector<CustomInfoEntry>& ChildEntries() {
  // Static because CustomInfo refers to the entries by pointer and count, and they must outlive
  // the call.
  static const std::vector<CustomInfoEntry> entries = {MakeCustomInfoEntry(u"prod", u"kiln-test"),
                                                       MakeCustomInfoEntry(u"ver", u"1.0")};
  return entries;
}

bool MarkHandled(const char16_t*, const char16_t*, void*, const win::ExceptionPointers*,
                 bool succeeded) {
  // Reports the crash as handled just when the dump succeeded, so the exit code the parent sees
  // also shows whether the client learned of the dump.
  return succeeded;
}

// A client that registers, waits for the parent and crashes; the dump-done callback of the
// "handled" variant ends it with the exception code instead.
void RunCrashingClient(CrashDumpClient::DumpDoneCallback dump_done) {
  const CustomInfo info{ChildEntries().data(), ChildEntries().size()};
  // The constructor runs before SignalReady, so a parent that has seen the child ready knows that
  // the client object exists. The crash waits for the release, which gives the parent time to look
  // at the registration first.
  CrashDumpClient client(base::FilePath(test::ChildSwitch(kDirectorySwitch)), nullptr, dump_done,
                         nullptr, test::ChildSwitch(kPipeSwitch), &info);
  test::SignalReady();
  test::AwaitRelease();
  test::CrashHereOnPurpose();
}

KILN_CHILD_PROCESS_TEST(DumpClientChild, RegistersAndCrashes) {
  // These tests crash on purpose, so a normal run of the test program skips them; the server tests
  // start them by name in a child process.
  if (!base::IsChildTestRun()) GTEST_SKIP() << "runs as a child only";
  RunCrashingClient(nullptr);
}

KILN_CHILD_PROCESS_TEST(DumpClientChild, CrashIsHandled) {
  if (!base::IsChildTestRun()) GTEST_SKIP() << "runs as a child only";
  RunCrashingClient(&MarkHandled);
}

class DumpServerTest : public testing::Test {
 protected:
  void SetUp() override {
    // The children inherit it, and find the server's socket there.
    ASSERT_TRUE(runtime_.Create());
    ASSERT_TRUE(dumps_.CreateUnique());
    // The random part keeps tests that run at the same time from meeting on one pipe.
    pipe_ =
        u"\\\\.\\pipe\\dump-server-test-" + base::ConvertUtf8ToWide(base::GenerateRandomIdText());
  }

  std::vector<std::pair<std::string, std::u16string>> ChildSwitches() const {
    return {{kPipeSwitch, pipe_}, {kDirectorySwitch, dumps_.path().value()}};
  }

  std::vector<std::string> DumpFiles() const {
    std::vector<std::string> files;
    base::DirectoryWalker walker(dumps_.path(), false, base::DirectoryWalker::kFiles);
    // The walker signals its end with an empty path.
    for (base::FilePath path = walker.Next(); !path.value().empty(); path = walker.Next()) {
      files.push_back(path.ToUtf8Text());
    }
    return files;
  }

  win::test::ScopedRuntimeDirectory runtime_;
  base::TemporaryDirectory dumps_;
  std::u16string pipe_;
  // The servers are locals of the test bodies, so they are destroyed before the fixture, and their
  // destructors wait for running callbacks. No callback can therefore reach a destroyed log.
  CallbackLog log_;
};

TEST_F(DumpServerTest, ACrashingClientIsDumped) {
  struct Case {
    const char* child_test;
    // A shell-style code for death by signal, 128 + 11 = 139 for SIGSEGV on Linux, or the low byte
    // of the exception code: 0xC0000005 & 0xFF = 5.
    int exit_code;
  } cases[] = {
      {"DumpClientChild.RegistersAndCrashes", 128 + SIGSEGV},
      // The exception code of an access violation, cut to 8 bits.
      {"DumpClientChild.CrashIsHandled", 5},
  };
  // One server for both cases, so the second round also shows that it goes on serving after a
  // client has crashed. The counts in the log run on from round to round.
  DumpServer server(pipe_, log_.Callbacks(), dumps_.path());
  ASSERT_TRUE(server.Start());
  size_t round = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.child_test);
    ++round;
    test::TestChild child;
    ASSERT_TRUE(child.Start(c.child_test, ChildSwitches()));
    ASSERT_TRUE(child.AwaitReady());
    ASSERT_TRUE(log_.AwaitStarted(round));
    EXPECT_EQ(log_.started().back().process_id, child.pid());
    child.Release();
    ASSERT_TRUE(log_.AwaitDumps(round));
    // A process descriptor reports the end of a process before its parent has reaped it, so this
    // wait does not depend on AwaitExitCode below.
    ASSERT_TRUE(log_.AwaitEnded(round));
    EXPECT_EQ(child.AwaitExitCode(), c.exit_code);

    // The newest entry is this round's, since each round has one child and the wait above has seen
    // its dump.
    const CallbackLog::Entry dumped = log_.dumps().back();
    EXPECT_EQ(dumped.process_id, child.pid());
    EXPECT_EQ(EntryValue(dumped.entries, u"prod"), u"kiln-test");
    EXPECT_EQ(EntryValue(dumped.entries, u"ver"), u"1.0");
    const std::string running =
        base::ConvertWideToUtf8(EntryValue(dumped.entries, kRunningTimeEntryName));
    // Needed beside the digit check below, which an empty string would pass.
    EXPECT_FALSE(running.empty());
    EXPECT_EQ(running.find_first_not_of("0123456789"), std::string::npos) << running;

    // "<dump directory>/<random id>.dmp"
    const std::string name = dumped.path.substr(dumped.path.rfind('/') + 1);
    EXPECT_EQ(dumped.path.substr(0, dumped.path.rfind('/')), dumps_.path().ToUtf8Text());
    // 36 characters of id and 4 of extension, 40 in all. Asserted, because the substr calls below
    // cut the name at 36.
    ASSERT_EQ(name.size(), 36u + 4u);
    EXPECT_TRUE(base::IsValidRandomIdText(name.substr(0, 36)));
    EXPECT_EQ(name.substr(36), ".dmp");

    DumpContents dump;
    std::string error;
    ASSERT_TRUE(ReadDumpFile(dumped.path, &dump, &error)) << error;
    EXPECT_EQ(dump.crash.process_id, child.pid());
    EXPECT_EQ(dump.crash.signal_number, SIGSEGV);
    EXPECT_EQ(dump.crash.fault_address, 0u);
    // Compares just this bit, so other flags in the record do not matter.
    EXPECT_EQ(dump.crash.flags & kCrashContextFromSignal, kCrashContextFromSignal);
    const DumpThread* crashed = dump.CrashingThread();
    ASSERT_NE(crashed, nullptr);
    EXPECT_TRUE(crashed->flags & kThreadCrashed);
    EXPECT_EQ(*dump.Annotation("prod"), "kiln-test");
    EXPECT_NE(dump.Annotation("running-time-ms"), nullptr);

    std::vector<std::string> notes;
    for (const ThreadStack& stack : SymbolizeDump(dump, &notes)) {
      // A dump holds the stacks of all threads it recorded; just the crashed one must have the
      // crashing function on top.
      if (stack.thread_id != crashed->thread_id) continue;
      ASSERT_FALSE(stack.frames.empty());
      EXPECT_NE(stack.frames[0].function.find("CrashHereOnPurpose"), std::string::npos)
          << stack.frames[0].function;
    }
  }
  // One file per round and nothing left over: the client whose dump the server wrote did not write
  // a second one itself.
  EXPECT_EQ(DumpFiles().size(), 2u);
}

TEST_F(DumpServerTest, WithoutAServiceTheClientWritesItsOwnDump) {
  test::TestChild child;
  // No server listens on the pipe.
  ASSERT_TRUE(child.Start("DumpClientChild.RegistersAndCrashes", ChildSwitches()));
  ASSERT_TRUE(child.AwaitReady());
  child.Release();
  // Waiting for the exit before listing the directory means that the child has finished writing.
  // It still dies by the signal, as it would have without a crash client.
  EXPECT_EQ(child.AwaitExitCode(), 128 + SIGSEGV);
  const std::vector<std::string> files = DumpFiles();
  ASSERT_EQ(files.size(), 1u);
  DumpContents dump;
  std::string error;
  ASSERT_TRUE(ReadDumpFile(files[0], &dump, &error)) << error;
  EXPECT_EQ(dump.crash.process_id, child.pid());
  EXPECT_EQ(dump.crash.signal_number, SIGSEGV);
  EXPECT_EQ(*dump.Annotation("ver"), "1.0");
  const DumpThread* crashed = dump.CrashingThread();
  ASSERT_NE(crashed, nullptr);
  std::vector<std::string> notes;
  for (const ThreadStack& stack : SymbolizeDump(dump, &notes)) {
    if (stack.thread_id == crashed->thread_id) {
      ASSERT_FALSE(stack.frames.empty());
      EXPECT_NE(stack.frames[0].function.find("CrashHereOnPurpose"), std::string::npos);
    }
  }
}

// A raw connection to the server, speaking the protocol by hand.
class RawConnection {
 public:
  explicit RawConnection(const std::string& path) {
    fd_ = socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0);
    sockaddr_un address = {};
    address.sun_family = AF_UNIX;
    memcpy(address.sun_path, path.c_str(), path.size() + 1);
    // Kept for the test to check, because the ASSERT macros return from the function they are in
    // and cannot be used in a constructor.
    connected_ = connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0;
  }
  ~RawConnection() { close(fd_); }
  bool connected() const { return connected_; }
  void Send(const void* data, size_t size) {
    // A sequenced packet is sent whole or not at all, so any other result is a failure.
    ASSERT_EQ(send(fd_, data, size, MSG_NOSIGNAL), static_cast<ssize_t>(size));
  }
  // The next packet's size: 0 when the server closed the connection.
  ssize_t Receive(void* buffer, size_t size) { return recv(fd_, buffer, size, 0); }

 private:
  int fd_ = -1;
  bool connected_ = false;
};

TEST_F(DumpServerTest, BadMessagesCloseTheConnection) {
  DumpServer server(pipe_, log_.Callbacks(), dumps_.path());
  ASSERT_TRUE(server.Start());
  const std::string registration = EncodeRegistration({ChildEntries().data(), 2});
  // Another process's thread: the test's parent process is never one of ours.
  const DumpRequestMessage foreign = MakeDumpRequestMessage(1, SIGSEGV, 0, 0, nullptr);
  // A well-formed request for this process. It is refused in one case for coming before the
  // registration and in another for being cut to 20 bytes.
  const DumpRequestMessage own =
      MakeDumpRequestMessage(static_cast<uint32_t>(getpid()), SIGSEGV, 0, 0, nullptr);
  struct Case {
    const char* name;
    bool register_first;
    std::string message;
    // The total in the log after the case, not the number it adds: the first three cases never
    // register and leave 0, and the last three bring it to 1, 2 and 3.
    size_t registrations_after;
  } cases[] = {
      {"a dump request before registering", false,
       std::string(reinterpret_cast<const char*>(&own), sizeof(own)), 0},
      {"a registration with a wrong count", false, registration.substr(0, 16 + 256), 0},
      {"bytes of no message", false, "hello", 0},
      {"a second registration", true, registration, 1},
      {"a dump request for another process's thread", true,
       std::string(reinterpret_cast<const char*>(&foreign), sizeof(foreign)), 2},
      {"a cut dump request", true, std::string(reinterpret_cast<const char*>(&own), 20), 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RawConnection connection(server.socket_path());
    ASSERT_TRUE(connection.connected());
    uint8_t answer[256];
    if (c.register_first) {
      connection.Send(registration.data(), registration.size());
      // Reading the answer first takes it out of the way, so the next Receive can return 0 just
      // for a closed connection. The answer also follows the started callback, so the log already
      // holds this registration.
      ASSERT_EQ(connection.Receive(answer, sizeof(answer)),
                static_cast<ssize_t>(sizeof(RegisteredMessage)));
    }
    connection.Send(c.message.data(), c.message.size());
    EXPECT_EQ(connection.Receive(answer, sizeof(answer)), 0);  // closed without an answer
    // The wait shows that there are at least this many registrations, and the comparison below
    // that there are no more.
    EXPECT_TRUE(log_.AwaitStarted(c.registrations_after));
    EXPECT_EQ(log_.started().size(), c.registrations_after);
  }
  // No case got as far as a dump, not even those on a registered connection.
  EXPECT_TRUE(log_.dumps().empty());
  EXPECT_TRUE(DumpFiles().empty());
  // The registrations of this process were taken from the socket's credentials.
  for (const CallbackLog::Entry& entry : log_.started()) {
    EXPECT_EQ(entry.process_id, static_cast<uint32_t>(getpid()));
  }
}

TEST_F(DumpServerTest, OneServerPerPipe) {
  std::string path;
  ASSERT_TRUE(win::GetNamedPipeSocketPath(pipe_, &path));
  // A socket file whose server is gone is replaced.
  {
    const int stale = socket(AF_UNIX, SOCK_SEQPACKET, 0);
    sockaddr_un address = {};
    address.sun_family = AF_UNIX;
    memcpy(address.sun_path, path.c_str(), path.size() + 1);
    ASSERT_EQ(bind(stale, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
    // Closing a bound socket leaves its file behind. Nothing listens on it, so the probe in Start
    // is refused and the file is replaced.
    close(stale);
  }
  DumpServer first(pipe_, log_.Callbacks(), dumps_.path());
  ASSERT_TRUE(first.Start());
  DumpServer second(pipe_, log_.Callbacks(), dumps_.path());
  // The first server answers the probe, so the second gives up before it unlinks or binds
  // anything.
  EXPECT_FALSE(second.Start());
  // A new connection by path, which would fail if the second server's attempt had removed or
  // replaced the socket file.
  RawConnection still_first(first.socket_path());
  EXPECT_TRUE(still_first.connected());
}

}  // namespace
}  // namespace crashlib
