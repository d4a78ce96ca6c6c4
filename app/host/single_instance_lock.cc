/*
 * Makes one process per user data directory the first instance and lets later ones pass their
 * launch on to it. Create looks for a published message window and, when there is none, takes a
 * lock file and publishes its own. If it finds another instance, NotifyOtherProcess sends the
 * launch there and may end an instance that does not answer. In the first instance, launches
 * arrive as copy-data messages, which the window procedure routes to the lock object and its
 * callback.
 */
#include "app/host/single_instance_lock.h"

#include <errno.h>
#include <fcntl.h>
#include <string.h>
#include <sys/file.h>
#include <unistd.h>

#include "app/host/running_instance.h"
#include "base/files/file_operations.h"
#include "base/process/logging.h"
#include "win/kernel/named_pipe_path.h"

namespace app {

namespace {

// The wait for a hung instance to end.
constexpr win::UINT kTerminateMilliseconds = 60000;
constexpr int kHungInstanceExitCode = 2;

// The lock across processes over steps 3 to 5 of Create, held for its scope.
class CheckMutex {
 public:
  // On failure fd_ stays at or returns to -1, which held() reports; the constructor has no other
  // way to tell the caller.
  CheckMutex() {
    std::string path;
    if (!win::GetNamedPipeSocketPath(u"\\\\.\\pipe\\kiln-single-instance-check.lock", &path)) {
      return;
    }
    // Processes must lock the same file, so it is created if absent and never removed here.
    // Close-on-exec keeps a started program from inheriting the descriptor and with it the lock.
    fd_ = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd_ < 0) return;
    // Waits until the lock is free. A signal can interrupt the wait, so only other errors give up.
    while (flock(fd_, LOCK_EX) != 0) {
      if (errno != EINTR) {
        close(fd_);
        fd_ = -1;
        return;
      }
    }
  }
  CheckMutex(const CheckMutex&) = delete;
  CheckMutex& operator=(const CheckMutex&) = delete;
  ~CheckMutex() {
    if (fd_ < 0) return;
    flock(fd_, LOCK_UN);
    close(fd_);
  }
  bool held() const { return fd_ >= 0; }

 private:
  int fd_ = -1;
};

win::ATOM RegisterWindowClass(win::WNDPROC procedure) {
  // The initializer runs once per process, so the class keeps the procedure of the first call, and
  // a failed registration stays 0 for later calls.
  static const win::ATOM atom = [procedure] {
    win::WNDCLASSEXW window_class = {};
    window_class.cbSize = sizeof(window_class);
    window_class.lpfnWndProc = procedure;
    window_class.lpszClassName = kMessageWindowClass;
    return win::RegisterClassExW(&window_class);
  }();
  return atom;
}

}  // namespace

SingleInstanceLock::SingleInstanceLock(const base::FilePath& user_data_directory,
                                       NotificationCallback callback)
    : callback_(std::move(callback)),
      user_data_directory_(user_data_directory),
      kill_decision_([] { return false; }) {
  // The lock file is created in this directory, so the directory must exist before Create runs.
  base::CreateDirectoryTree(user_data_directory_, nullptr);
}

SingleInstanceLock::~SingleInstanceLock() {
  if (lock_file_ >= 0) {
    // The file goes with the lock, as a file deleted on close would.
    unlink(user_data_directory_.AddAsciiComponent(kLockFileName).ToUtf8Text().c_str());
    // Closing releases the file lock, so the name is already gone when the lock becomes free.
    close(lock_file_);
  }
  if (own_window_ != nullptr) {
    // Withdrawn first, so that others stop finding the window before it is destroyed. It must not
    // outlive this object, because its user data points here.
    win::WithdrawMessageWindow(own_window_);
    win::DestroyWindow(own_window_);
  }
}

bool SingleInstanceLock::Create() {
  if (own_window_ != nullptr) return true;
  // This first look needs no mutex and settles the common case of an instance already running.
  // Here false comes with running_ set; after a failure to become first, running_ is null.
  running_ = win::RemoteMessageWindow::Find(kMessageWindowClass, user_data_directory_.value());
  if (running_ != nullptr) return false;
  CheckMutex mutex;
  if (!mutex.held()) return false;
  // Another process may have become the first instance while this one waited.
  running_ = win::RemoteMessageWindow::Find(kMessageWindowClass, user_data_directory_.value());
  if (running_ == nullptr) {
    CreateLockFile();
    if (lock_file_ >= 0) CreateOwnWindow();
  }
  return own_window_ != nullptr;
}

void SingleInstanceLock::CreateLockFile() {
  if (lock_file_ >= 0) return;
  const std::string path = user_data_directory_.AddAsciiComponent(kLockFileName).ToUtf8Text();
  // Exclusive creation tells a fresh file from a leftover one. Only the leftover is reopened
  // without that flag.
  int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (fd < 0 && errno == EEXIST) {
    KILN_LOG(base::kLogInfo) << "The lock file " << path << " was left by an earlier instance";
    fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  }
  // A leftover file does not block the start, but one still locked by a live process fails at
  // once. The error is set after close, which may change it, because the log below reads it.
  if (fd >= 0 && flock(fd, LOCK_EX | LOCK_NB) != 0) {
    close(fd);
    fd = -1;
    errno = EWOULDBLOCK;
  }
  if (fd < 0) {
    KILN_LOG(base::kLogError) << "The lock file " << path << " cannot be made: " << strerror(errno);
    return;
  }
  lock_file_ = fd;
}

void SingleInstanceLock::CreateOwnWindow() {
  const win::ATOM atom = RegisterWindowClass(&SingleInstanceLock::WindowProcedure);
  if (atom == 0) return;
  // Passing this as the creation parameter lets WindowProcedure find the object.
  win::HWND window =
      win::CreateWindowExW(0, win::MakeIntAtom(atom), user_data_directory_.value().c_str(), 0, 0, 0,
                           0, 0, win::kHwndMessage, nullptr, nullptr, this);
  if (window == nullptr) return;
  // Copy-data messages reach the window from any of the user's processes.
  if (!win::PublishMessageWindow(window, kMessageWindowClass, user_data_directory_.value())) {
    // Other processes could not find an unpublished window, so it is dropped, and own_window_
    // stays null to make Create fail.
    win::DestroyWindow(window);
    return;
  }
  own_window_ = window;
}

SingleInstanceLock::NotifyResult SingleInstanceLock::NotifyOtherProcess() {
  // With no instance found, the lock file tells the cases apart: not held is a lock error, held
  // means no instance is running.
  if (running_ == nullptr) return lock_file_ < 0 ? kLockError : kNoRunningInstance;
  switch (NotifyRunningInstance(running_.get(), answer_milliseconds_)) {
    case kRunningInstanceTookLaunch:
      return kProcessNotified;
    case kRunningInstanceFailed:
      running_.reset();
      return kNoRunningInstance;
    case kRunningInstanceNotResponding:
      break;
  }
  // A zero id means there is no longer a thread or process to ask or to end.
  if (running_->thread_id() == 0 || running_->process_id() == 0) {
    running_.reset();
    return kNoRunningInstance;
  }
  // Note: the visibility question is answered by the running process's own serving thread, so
  // it is answered even while that process's window thread is stuck.
  if (running_->ThreadHasVisibleWindow() && !kill_decision_()) return kProcessNotified;
  // Reached when the hung instance shows no window, in which case kill_decision_ is not asked, or
  // when kill_decision_ agreed. The default decision is false, so an instance with a visible
  // window is then kept.
  running_->TerminateProcess(kHungInstanceExitCode, kTerminateMilliseconds);
  running_.reset();
  return kNoRunningInstance;
}

bool SingleInstanceLock::OnMessage(win::UINT message, win::WPARAM, win::LPARAM lparam,
                                   win::LRESULT* result) {
  // Returning false leaves the message to the default procedure.
  if (message != win::kWmCopyData) return false;
  const auto* data = reinterpret_cast<const win::COPYDATASTRUCT*>(lparam);
  std::vector<std::u16string> arguments;
  std::u16string directory;
  // A malformed launch is answered as taken, so that its sender does not think this instance
  // hung.
  *result = 1;
  if (data != nullptr && ParseLaunchMessage(data->lpData, data->cbData, &arguments, &directory)) {
    *result = callback_(arguments, directory) ? 1 : 0;
  }
  return true;
}

win::LRESULT SingleInstanceLock::WindowProcedure(win::HWND window, win::UINT message,
                                                 win::WPARAM wparam, win::LPARAM lparam) {
  // Messages that arrive before this one find no stored pointer and go to the default procedure.
  // This one goes there too once the pointer is stored, since OnMessage declines it, and the
  // default answer lets creation continue.
  if (message == win::kWmNcCreate) {
    const auto* create = reinterpret_cast<const win::CREATESTRUCTW*>(lparam);
    win::SetWindowLongPtrW(window, win::kGwlpUserData,
                           reinterpret_cast<win::LONG_PTR>(create->lpCreateParams));
  }
  auto* lock =
      reinterpret_cast<SingleInstanceLock*>(win::GetWindowLongPtrW(window, win::kGwlpUserData));
  win::LRESULT result = 0;
  if (lock != nullptr && lock->OnMessage(message, wparam, lparam, &result)) return result;
  return win::DefWindowProcW(window, message, wparam, lparam);
}

}  // namespace app
