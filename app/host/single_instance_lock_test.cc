/*
 * Runs the single-instance hand-over between real processes: a parent test starts this same
 * executable again with a role in its environment, and the child's exit code tells how its side
 * went. Each Child object has a thread that waits for one such process, so the test thread stays
 * free to serve the launches sent to a lock it holds. A FIFO orders the two sides: a first
 * instance writes a byte once it is ready, and in some roles waits for one before it ends.
 * Malformed launches are sent from a second thread of the test process instead.
 */
#include "app/host/single_instance_lock.h"

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "app/host/running_instance.h"
#include "base/check/test/child_process_tests.h"
#include "base/check/test/child_test_run.h"
#include "base/files/file_system_queries.h"
#include "base/files/temporary_directory.h"
#include "base/text/utf_conversion.h"
#include "gtest/gtest.h"
#include "win/desktop/non_client_metrics.h"
#include "win/test/scoped_runtime_directory.h"
#include "win/desktop/window_state.h"

namespace app {
namespace {

constexpr char kRoleVariable[] = "KILN_SINGLE_INSTANCE_ROLE";
constexpr char kDirectoryVariable[] = "KILN_SINGLE_INSTANCE_DIR";
constexpr char kReadyVariable[] = "KILN_SINGLE_INSTANCE_READY";
// Exit codes of the children: 10 + a result, or these.
constexpr int kResultBase = 10;
// These two lie above kResultBase plus the largest NotifyResult (10 + 3 = 13), so the number alone
// tells a first instance's end from a later launch's result.
constexpr int kExitTookLaunch = 20;
constexpr int kExitRefusedLaunch = 21;

// Empty when the variable is unset, which is the ordinary test run: SingleInstanceChild then skips
// and the fixture's tests go ahead. In a child it is the other way round.
std::string Role() {
  const char* role = getenv(kRoleVariable);
  return role == nullptr ? std::string() : role;
}

// Needs the variable to be set, so it is called only after Role() was found non-empty; Child sets
// all three variables together.
base::FilePath ChildDirectory() { return base::FilePath::FromUtf8Text(getenv(kDirectoryVariable)); }

// Tells the parent that this child holds what it should (the parent waits on the FIFO).
void SignalReady() {
  // This open blocks until a reader has the FIFO open, so the child gets no further before the
  // other side is there.
  const int fd = open(getenv(kReadyVariable), O_WRONLY | O_CLOEXEC);
  if (fd < 0) _exit(99);
  const char byte = 'r';
  if (write(fd, &byte, 1) != 1) _exit(99);
  close(fd);
}

// Serves the calling thread's messages until `done` is set (and a message wakes the loop).
void PumpUntil(const std::atomic<bool>& done) {
  win::MSG message;
  // A sent message, such as a launch, is served inside GetMessageW without making it return; only
  // a posted one brings the loop back to `done`. Whoever sets `done` must therefore post a message
  // to this thread afterwards. A quit message (0) or an error (-1) ends the loop too.
  while (!done.load() && win::GetMessageW(&message, nullptr, 0, 0) > 0) {
    win::DispatchMessageW(&message);
  }
}

// pause returns after a handled signal, hence the loop; the process ends only from outside.
[[noreturn]] void HangForever() {
  while (true) pause();
}

// The roles the parent tests start this executable in.
KILN_CHILD_PROCESS_TEST(SingleInstanceChild, Role) {
  const std::string role = Role();
  if (role.empty()) GTEST_SKIP() << "run by the single-instance tests";
  std::atomic<bool> done{false};
  // What the callback returns to the sender of a launch: false only in the role that is to refuse
  // it.
  bool answer = role != "refusing-first";
  // The callback needs the lock's window but is made before the lock is. It captures this pointer
  // by reference, and the pointer is filled in before any message is served.
  SingleInstanceLock* self = nullptr;
  SingleInstanceLock lock(ChildDirectory(),
                          [&](const std::vector<std::u16string>&, const std::u16string&) {
                            done.store(true);
                            // Wakes the message loop once this message has been served.
                            win::PostMessageW(self->own_window(), win::kWmNull, 0, 0);
                            return answer;
                          });
  self = &lock;
  if (role == "second") {
    // _exit runs no destructors, here and in the other roles, so the exit code is all that a child
    // leaves to say. 98 means that the lock was free although the parent should hold it; 96, 97
    // and 99 mark other failed steps.
    if (lock.Create()) _exit(98);
    _exit(kResultBase + lock.NotifyOtherProcess());
  }
  if (role == "notify") {
    // Goes round SingleInstanceLock to get the bare result of the hand-over. A window that is not
    // found gives kRunningInstanceFailed, as NotifyRunningInstance answers that for null.
    auto window = win::RemoteMessageWindow::Find(kMessageWindowClass, ChildDirectory().value());
    _exit(kResultBase + NotifyRunningInstance(window.get()));
  }
  if (role == "together") {
    // The second tells the first through the FIFO once it has its answer, so that the first
    // does not end while its answer is on the way.
    if (!lock.Create()) {
      const int result = lock.NotifyOtherProcess();
      SignalReady();
      _exit(kResultBase + result);
    }
    PumpUntil(done);
    // This open and the loser's in SignalReady each block until the other side arrives, so it does
    // not matter which child reaches the FIFO first.
    const int fd = open(getenv(kReadyVariable), O_RDONLY | O_CLOEXEC);
    char byte = 0;
    if (fd < 0 || read(fd, &byte, 1) != 1) _exit(96);
    _exit(kExitTookLaunch);
  }
  if (!lock.Create()) _exit(97);
  if (role == "hung-first-visible") {
    // Made on the thread that also owns the lock's window, because that thread's windows are the
    // ones looked at before a silent instance is ended.
    win::WNDCLASSEXW window_class = {};
    window_class.cbSize = sizeof(window_class);
    window_class.lpfnWndProc = &win::DefWindowProcW;
    window_class.lpszClassName = u"SingleInstanceChildWindow";
    const win::HWND window = win::CreateWindowExW(
        0, win::MakeIntAtom(win::RegisterClassExW(&window_class)), u"visible",
        win::kWsOverlappedWindow, 0, 0, 100, 100, nullptr, nullptr, nullptr, nullptr);
    win::ShowWindow(window, win::kSwShowNormal);
  }
  // Comes after Create and after the visible window is shown, so that the parent finds both as
  // soon as it has the byte.
  SignalReady();
  if (role == "refusing-first") {
    // Serves the one launch that the callback refuses; the parent then writes to the same FIFO
    // that carried the ready byte the other way.
    PumpUntil(done);
    // Ends only when the parent has its answer.
    const int fd = open(getenv(kReadyVariable), O_RDONLY | O_CLOEXEC);
    char byte = 0;
    if (fd < 0 || read(fd, &byte, 1) != 1) _exit(96);
    _exit(kExitRefusedLaunch);
  }
  HangForever();  // "hung-first", "hung-first-visible": its window thread never serves again
}

// A child of this executable in one role, run on a thread of its own.
class Child {
 public:
  // The role, directory and FIFO travel as environment variables, so `arguments` holds just what
  // should turn up in the launch's command line.
  Child(const std::string& role, const std::string& directory, const std::string& fifo,
        std::vector<std::string> arguments = {})
      : thread_([this, role, directory, fifo, arguments] {
          status_ = base::test::RunTestInChild("SingleInstanceChild.Role", arguments,
                                               {std::string(kRoleVariable) + "=" + role,
                                                std::string(kDirectoryVariable) + "=" + directory,
                                                std::string(kReadyVariable) + "=" + fifo});
          // Sets finished_ first and reads wake_ second, while Wait sets wake_ first and reads
          // finished_ second. Whichever thread is quicker, either Wait sees the end or this thread
          // sees the window and posts to it, so the pump cannot sleep through the child's end.
          finished_.store(true);
          if (wake_ != nullptr) win::PostMessageW(wake_, win::kWmNull, 0, 0);
        }) {}
  ~Child() {
    if (thread_.joinable()) thread_.join();
  }

  // Waits for the child's end, serving this thread's messages meanwhile when `window` is given.
  int Wait(win::HWND window = nullptr) {
    // A window is needed when the child launches against a lock of this thread: without the pump
    // its message would go unanswered until its answer time ran out. A child that sends nothing
    // here needs only the join.
    if (window != nullptr) {
      wake_ = window;
      if (!finished_.load()) PumpUntil(finished_);
    }
    // The join also orders the thread's write of the plain int status_ before the read below. The
    // thread can be joined once, so Wait is called once per child.
    thread_.join();
    return status_;
  }
  void set_wake(win::HWND window) { wake_ = window; }
  bool finished() const { return finished_.load(); }

 private:
  std::atomic<bool> finished_{false};
  std::atomic<win::HWND> wake_{nullptr};
  int status_ = -1;
  // Must stay the last member: members are initialised in the order of declaration, and the thread
  // uses the ones above as soon as it starts.
  std::thread thread_;
};

class SingleInstanceLockTest : public testing::Test {
 protected:
  void SetUp() override {
    // In a child process the fixture's tests must not run, or they would start children of their
    // own.
    if (!Role().empty()) GTEST_SKIP();
    ASSERT_TRUE(runtime_.Create());
    ASSERT_TRUE(scratch_.CreateUnique());
    // The directory does not exist yet; the lock's constructor makes it.
    directory_ = scratch_.path().AddAsciiComponent("profile").ToUtf8Text();
    fifo_ = runtime_.path() + "/ready";
    ASSERT_EQ(mkfifo(fifo_.c_str(), 0600), 0);
  }

  // Waits until the child opened the FIFO and wrote its byte. A child that ends without writing
  // it (one that could not start) fails the test rather than leaving it waiting for ever.
  void WaitForReady(const Child& child) {
    // With O_NONBLOCK a read-only open succeeds before there is a writer, and from then on the
    // child's blocking open can go through. A read gives 0 while nobody has the FIFO open for
    // writing, and -1 while a writer has sent nothing.
    const int fd = open(fifo_.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    char byte = 0;
    while (read(fd, &byte, 1) != 1) {
      if (child.finished() && read(fd, &byte, 1) != 1) {
        close(fd);
        FAIL() << "the child ended before it was ready";
      }
      // Waits at most 100 ms at a time, so that the child's end is noticed even if no byte comes.
      pollfd readable = {fd, POLLIN, 0};
      poll(&readable, 1, 100);
    }
    close(fd);
  }

  base::FilePath Directory() const { return base::FilePath::FromUtf8Text(directory_); }

  win::test::ScopedRuntimeDirectory runtime_;
  base::TemporaryDirectory scratch_;
  std::string directory_;
  std::string fifo_;
};

TEST_F(SingleInstanceLockTest, TheSecondHandsOverItsDirectoryAndArguments) {
  std::vector<std::vector<std::u16string>> launches;
  std::vector<std::u16string> directories;
  SingleInstanceLock lock(Directory(), [&](const std::vector<std::u16string>& arguments,
                                           const std::u16string& directory) {
    launches.push_back(arguments);
    directories.push_back(directory);
    return true;
  });
  ASSERT_TRUE(lock.Create());
  EXPECT_TRUE(base::IsExistingPath(Directory().AddAsciiComponent(kLockFileName)));
  // Creating again changes nothing.
  EXPECT_TRUE(lock.Create());

  Child second("second", directory_, fifo_, {"open me.txt", "--flag=\"q\""});
  // The child's launch is answered by this thread inside Wait. The expected code is 10 + 1 = 11.
  EXPECT_EQ(second.Wait(lock.own_window()), kResultBase + SingleInstanceLock::kProcessNotified);
  Child notifier("notify", directory_, fifo_);
  EXPECT_EQ(notifier.Wait(lock.own_window()), kResultBase + kRunningInstanceTookLaunch);

  ASSERT_EQ(launches.size(), 2u);
  base::FilePath working;
  ASSERT_TRUE(base::ReadWorkingDirectory(&working));
  EXPECT_EQ(directories[0], working.value());
  const std::vector<std::u16string>& arguments = launches[0];
  // The program itself, the filter that picks the child test, and the two arguments given above.
  // The space and the quotes have to survive being joined into one command line and split again.
  ASSERT_EQ(arguments.size(), 4u);
  EXPECT_EQ(arguments[1], u"--gtest_filter=SingleInstanceChild.Role");
  EXPECT_EQ(arguments[2], u"open me.txt");
  EXPECT_EQ(arguments[3], u"--flag=\"q\"");
}

TEST_F(SingleInstanceLockTest, TheLockFileGoesWithTheLock) {
  {
    // No launch is sent in this test, so the callback may be null.
    SingleInstanceLock lock(Directory(), nullptr);
    ASSERT_TRUE(lock.Create());
    // A second lock of this very process finds the first.
    SingleInstanceLock other(Directory(), nullptr);
    EXPECT_FALSE(other.Create());
    EXPECT_TRUE(other.has_running_instance());
  }
  EXPECT_FALSE(base::IsExistingPath(Directory().AddAsciiComponent(kLockFileName)));
  SingleInstanceLock again(Directory(), nullptr);
  EXPECT_TRUE(again.Create());
}

TEST_F(SingleInstanceLockTest, MalformedLaunchesAreAnsweredWithoutTheCallback) {
  std::vector<std::u16string> seen;
  SingleInstanceLock lock(Directory(), [&](const std::vector<std::u16string>& arguments,
                                           const std::u16string& directory) {
    seen.push_back(directory);
    seen.insert(seen.end(), arguments.begin(), arguments.end());
    return true;
  });
  ASSERT_TRUE(lock.Create());
  // The payload is raw UTF-16, two bytes a unit. The texts below are built with explicit lengths
  // because they contain NULs, at which a plain literal would be cut: START, NUL, /dir, NUL, a,
  // NUL is 13 units or 26 bytes, and the added "x" makes an odd 27.
  auto bytes = [](std::u16string text) {
    return std::string(reinterpret_cast<const char*>(text.data()), text.size() * 2);
  };
  const struct {
    const char* what;
    std::string payload;
  } kCases[] = {
      {"12 bytes", bytes(std::u16string(u"START\0/a", 6))},
      {"an odd size", bytes(std::u16string(u"START\0/dir\0a\0", 13)) + "x"},
      {"a wrong marker", bytes(std::u16string(u"STARX\0/dir\0a\0", 13))},
      {"the marker and one more", bytes(std::u16string(u"STARTX\0/dir\0a\0", 14))},
      {"no NUL after the directory", bytes(std::u16string(u"START\0/directory", 16))},
      {"nothing after the marker", bytes(std::u16string(u"START\0\0\0\0\0\0\0", 7))},
      {"no marker", bytes(std::u16string(u"\0START\0/dir\0a\0", 14))},
  };
  std::atomic<bool> done{false};
  std::vector<win::LRESULT> answers;
  // The sends need a thread of their own, since each waits for an answer that only the thread
  // which called Create can give.
  std::thread sender([&] {
    auto window = win::RemoteMessageWindow::Find(kMessageWindowClass, Directory().value());
    if (window != nullptr) {
      for (const auto& c : kCases) {
        // Starts at -1, so that a send which left it untouched could not pass for the expected 1.
        win::LRESULT answer = -1;
        window->SendCopyData(c.payload.data(), c.payload.size(), 20000, &answer);
        answers.push_back(answer);
      }
      // Without a third NUL the command line runs to the end.
      const std::string last = bytes(std::u16string(u"START\0/dir\0a \"b c\"", 18));
      win::LRESULT answer = -1;
      window->SendCopyData(last.data(), last.size(), 20000, &answer);
      answers.push_back(answer);
    }
    // Reached even when no window was found: the pump below then still ends, and the empty
    // `answers` fails the test.
    done.store(true);
    win::PostMessageW(lock.own_window(), win::kWmNull, 0, 0);
  });
  PumpUntil(done);
  sender.join();
  // Seven malformed launches and the good one make eight answers of 1. A malformed launch thus
  // counts as handled for its sender, and `seen` shows that just the last reached the callback.
  EXPECT_EQ(answers, std::vector<win::LRESULT>(std::size(kCases) + 1, 1));
  EXPECT_EQ(seen, (std::vector<std::u16string>{u"/dir", u"a", u"b c"}));
}

TEST_F(SingleInstanceLockTest, AHungFirstInstanceWithoutVisibleWindowsIsEnded) {
  Child first("hung-first", directory_, fifo_);
  WaitForReady(first);
  int launches = 0;
  SingleInstanceLock lock(Directory(), [&](const std::vector<std::u16string>&,
                                           const std::u16string&) { return ++launches > 0; });
  ASSERT_FALSE(lock.Create());
  // The child never answers, so the whole time is waited out; 200 ms replaces the default of 20 s
  // to keep the test short.
  lock.set_answer_milliseconds(200);
  EXPECT_EQ(lock.NotifyOtherProcess(), SingleInstanceLock::kNoRunningInstance);
  // 2 is the exit code that the lock gives an instance it ends.
  EXPECT_EQ(first.Wait(), 2);
  // This process goes on as the first instance.
  EXPECT_TRUE(lock.Create());
  EXPECT_EQ(lock.NotifyOtherProcess(), SingleInstanceLock::kNoRunningInstance);
}

TEST_F(SingleInstanceLockTest, AHungFirstInstanceWithAVisibleWindowIsLeftAlone) {
  Child first("hung-first-visible", directory_, fifo_);
  WaitForReady(first);
  SingleInstanceLock lock(Directory(), nullptr);
  ASSERT_FALSE(lock.Create());
  lock.set_answer_milliseconds(200);
  // kProcessNotified tells the caller to quit here, not that the launch arrived: the hung child
  // never served it.
  EXPECT_EQ(lock.NotifyOtherProcess(), SingleInstanceLock::kProcessNotified);
  // Unless the decision says to end it.
  lock.set_kill_decision([] { return true; });
  EXPECT_EQ(lock.NotifyOtherProcess(), SingleInstanceLock::kNoRunningInstance);
  EXPECT_EQ(first.Wait(), 2);
}

TEST_F(SingleInstanceLockTest, OfTwoStartedTogetherExactlyOneIsFirst) {
  Child one("together", directory_, fifo_);
  Child two("together", directory_, fifo_);
  // Neither child launches against this process, so no window is passed. Which child wins is open,
  // hence the comparison of the smaller code (10 + 1 = 11, the loser) and the larger (20, the
  // winner).
  const int a = one.Wait();
  const int b = two.Wait();
  EXPECT_EQ(std::min(a, b), kResultBase + SingleInstanceLock::kProcessNotified);
  EXPECT_EQ(std::max(a, b), kExitTookLaunch);
}

TEST_F(SingleInstanceLockTest, WithoutARunningInstanceOrLockFile) {
  // No running instance, no lock file made: a lock error.
  SingleInstanceLock lock(Directory(), nullptr);
  // The test above that ends a hung instance gets kNoRunningInstance from the same call, because
  // Create had succeeded there first.
  EXPECT_EQ(lock.NotifyOtherProcess(), SingleInstanceLock::kLockError);
}

TEST_F(SingleInstanceLockTest, HandOverResultsFromAnotherProcess) {
  // A receiver answering 0 fails the hand-over; it does not hang.
  {
    Child refusing("refusing-first", directory_, fifo_);
    WaitForReady(refusing);
    auto window = win::RemoteMessageWindow::Find(kMessageWindowClass, Directory().value());
    ASSERT_NE(window, nullptr);
    EXPECT_NE(window->thread_id(), 0u);
    EXPECT_EQ(NotifyRunningInstance(window.get()), kRunningInstanceFailed);
    // Still there: the failure was its answer.
    EXPECT_TRUE(window->IsAlive());
    // Blocks until the child, having refused the launch, opens its reading end; the byte then lets
    // it go. The checks that need a living process have to come before this.
    const int fd = open(fifo_.c_str(), O_WRONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(write(fd, "x", 1), 1);
    close(fd);
    EXPECT_EQ(refusing.Wait(), kExitRefusedLaunch);
    // Its process has gone: failed, not hung.
    EXPECT_EQ(NotifyRunningInstance(window.get(), 200), kRunningInstanceFailed);
  }
  // One that does not answer in time is not responding while its window exists.
  Child hung("hung-first", directory_, fifo_);
  WaitForReady(hung);
  auto window = win::RemoteMessageWindow::Find(kMessageWindowClass, Directory().value());
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(NotifyRunningInstance(window.get(), 200), kRunningInstanceNotResponding);
  EXPECT_TRUE(window->IsAlive());
  EXPECT_FALSE(window->ThreadHasVisibleWindow());
  // This child never ends by itself, so it has to be terminated before Wait joins its thread. The
  // 2 comes back as its exit status.
  EXPECT_TRUE(window->TerminateProcess(2, 60000));
  EXPECT_EQ(hung.Wait(), 2);
}

TEST_F(SingleInstanceLockTest, AWindowOfNoThreadFailsWithoutSending) {
  EXPECT_EQ(NotifyRunningInstance(nullptr), kRunningInstanceFailed);
  // A published window that has since been destroyed belongs to no thread.
  win::WNDCLASSEXW window_class = {};
  window_class.cbSize = sizeof(window_class);
  window_class.lpfnWndProc = &win::DefWindowProcW;
  window_class.lpszClassName = u"NoThreadWindowTest";
  const win::ATOM atom = win::RegisterClassExW(&window_class);
  ASSERT_NE(atom, 0);
  const win::HWND window = win::CreateWindowExW(0, win::MakeIntAtom(atom), u"x", 0, 0, 0, 0, 0,
                                                win::kHwndMessage, nullptr, nullptr, nullptr);
  ASSERT_TRUE(win::PublishMessageWindow(window, u"NoThreadWindowTest", u"gone"));
  win::DestroyWindow(window);
  // Destroying a window does not unpublish it: it is still found by name, now with thread id 0,
  // until WithdrawMessageWindow is called.
  auto found = win::RemoteMessageWindow::Find(u"NoThreadWindowTest", u"gone");
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(found->thread_id(), 0u);
  EXPECT_EQ(NotifyRunningInstance(found.get()), kRunningInstanceFailed);
  win::WithdrawMessageWindow(window);
  EXPECT_EQ(win::RemoteMessageWindow::Find(u"NoThreadWindowTest", u"gone"), nullptr);
  win::UnregisterClassW(u"NoThreadWindowTest", nullptr);
}

TEST(ParseLaunchMessageTest, ReadsDirectoryAndArguments) {
  std::u16string text;
  ASSERT_TRUE(BuildLaunchMessage(&text));
  std::vector<std::u16string> arguments;
  std::u16string directory;
  // The size is in bytes and takes in the terminating NUL, hence one more unit than size() and the
  // factor 2.
  ASSERT_TRUE(ParseLaunchMessage(text.c_str(), (text.size() + 1) * 2, &arguments, &directory));
  base::FilePath working;
  ASSERT_TRUE(base::ReadWorkingDirectory(&working));
  EXPECT_EQ(directory, working.value());
  ASSERT_FALSE(arguments.empty());
  EXPECT_EQ(text.substr(0, 6), std::u16string(u"START\0", 6));
}

}  // namespace
}  // namespace app
