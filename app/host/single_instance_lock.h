// One running instance per user-data directory: the first process to start with a directory
// holds the lock; a later one hands its current directory and command line to it and learns
// whether to go on.
//
//   app::SingleInstanceLock lock(user_data, [](const std::vector<std::u16string>& arguments,
//                                              const std::u16string& directory) {
//     ...open what the later launch asked for...
//     return true;
//   });
//   if (!lock.Create()) {
//     switch (lock.NotifyOtherProcess()) {
//       case app::SingleInstanceLock::kProcessNotified: quit;          // handed over
//       case app::SingleInstanceLock::kNoRunningInstance: lock.Create(); break;  // go on as first
//       case app::SingleInstanceLock::kLockError: ...;
//     }
//   }
//
// The rendezvous is a message-only window named by the directory that other processes find
// (win/desktop/remote_message_window.h), a lock (flock) on a fixed file in the user's private runtime
// directory that serialises the check across processes, and the lock file kLockFileName in the
// directory, locked (flock) while the first instance runs and removed when it closes. A running
// instance that does not answer within the answer time and shows no visible window on its
// window's thread (or whose end the kill-decision callback approves) is ended with exit code 2.
// The first instance's window serves launches on the thread that called Create (its message
// loop must run); the lock belongs to that thread.

#ifndef APP_HOST_SINGLE_INSTANCE_LOCK_H_
#define APP_HOST_SINGLE_INSTANCE_LOCK_H_

#include <stdint.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/path/file_path.h"
#include "win/desktop/remote_message_window.h"

namespace app {

inline constexpr char kLockFileName[] = "lockfile";
inline constexpr char16_t kMessageWindowClass[] = u"KilnSingleInstanceWindow";

class SingleInstanceLock {
 public:
  enum NotifyResult : int32_t {
    kNoRunningInstance = 0,
    kProcessNotified = 1,
    kLockError = 3,
  };

  using NotificationCallback = std::function<bool(const std::vector<std::u16string>& arguments,
                                                  const std::u16string& current_directory)>;
  using KillDecisionCallback = std::function<bool()>;

  // Makes the directory and its missing parents.
  SingleInstanceLock(const base::FilePath& user_data_directory, NotificationCallback callback);
  SingleInstanceLock(const SingleInstanceLock&) = delete;
  SingleInstanceLock& operator=(const SingleInstanceLock&) = delete;
  // Removes the lock file and withdraws and destroys the own window.
  ~SingleInstanceLock();

  // True when this process holds the lock (its own window exists); false when another instance
  // runs (it is remembered for NotifyOtherProcess) or the lock cannot be taken.
  bool Create();
  NotifyResult NotifyOtherProcess();

  void set_kill_decision(KillDecisionCallback decision) { kill_decision_ = std::move(decision); }
  // The wait for the running instance's answer (20 s unless changed).
  void set_answer_milliseconds(win::UINT milliseconds) { answer_milliseconds_ = milliseconds; }

  // The own window's message handling: copy-data launches only. Sets `*result` and answers
  // whether the message was handled.
  bool OnMessage(win::UINT message, win::WPARAM wparam, win::LPARAM lparam, win::LRESULT* result);

  bool has_running_instance() const { return running_ != nullptr; }
  win::HWND own_window() const { return own_window_; }

 private:
  static win::LRESULT WindowProcedure(win::HWND window, win::UINT message, win::WPARAM wparam,
                                      win::LPARAM lparam);
  void CreateLockFile();
  void CreateOwnWindow();

  NotificationCallback callback_;
  std::unique_ptr<win::RemoteMessageWindow> running_;
  win::HWND own_window_ = nullptr;
  int lock_file_ = -1;
  base::FilePath user_data_directory_;
  KillDecisionCallback kill_decision_;
  win::UINT answer_milliseconds_ = 20000;
};

}  // namespace app

#endif  // APP_HOST_SINGLE_INSTANCE_LOCK_H_
