// Message-only windows that other processes of the user can find by class and name, and the
// copy-data message (WM_COPYDATA) between processes.
//
//   // The process that owns the window:
//   win::PublishMessageWindow(window, u"KilnMessageWindow", u"/home/me/.config/notes");
//   ...its thread serves WM_COPYDATA (lparam: a COPYDATASTRUCT) in its message loop...
//
//   // Another process:
//   std::unique_ptr<win::RemoteMessageWindow> running =
//       win::RemoteMessageWindow::Find(u"KilnMessageWindow", u"/home/me/.config/notes");
//   win::LRESULT answer = 0;
//   if (running && running->SendCopyData(bytes, size, 20000, &answer) ==
//                      win::RemoteMessageWindow::kAnswered) ...
//
// A published window listens on a Unix socket in the user's private runtime directory, named
// from its class and name as a named pipe is (win/kernel/named_pipe_path.h: escaped, hashed past the
// socket address limit). Every request is one connection, served on a thread of its own, so the
// requests that do not need the window's thread (is the window alive, does its thread show a
// visible window, end the process) are answered while that thread is stuck. A copy-data request
// is sent to the window (SendMessageW) and answers with its result. Both ends check the peer's
// user id (SO_PEERCRED) and refuse others. The finder reads the peer's process id from the
// socket and takes a pidfd for it at once, so that a later end of the process goes to that very
// process even when its id has been reused. Any thread may call.

#ifndef WIN_DESKTOP_REMOTE_MESSAGE_WINDOW_H_
#define WIN_DESKTOP_REMOTE_MESSAGE_WINDOW_H_

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "win/desktop/message_queue.h"
#include "win/desktop/window.h"

namespace win {

inline constexpr UINT kWmCopyData = 0x004A;  // WM_COPYDATA

struct COPYDATASTRUCT {
  std::uintptr_t dwData;
  DWORD cbData;
  void* lpData;
};

// Makes the window (of the calling thread) findable by the pair until it is withdrawn; a stale
// socket of an ended process is replaced. False when the socket cannot be made or another live
// window of this process or another holds the pair.
bool PublishMessageWindow(HWND window, const std::u16string& class_name,
                          const std::u16string& name);
// Stops answering for the window (also when it is destroyed); requests under way finish.
void WithdrawMessageWindow(HWND window);

class RemoteMessageWindow {
 public:
  enum SendResult { kAnswered, kFailed, kTimedOut };

  // The published window of the pair, or null when there is none (no socket, an ended owner, a
  // peer of another user).
  static std::unique_ptr<RemoteMessageWindow> Find(const std::u16string& class_name,
                                                   const std::u16string& name);
  RemoteMessageWindow(const RemoteMessageWindow&) = delete;
  RemoteMessageWindow& operator=(const RemoteMessageWindow&) = delete;
  ~RemoteMessageWindow();

  // The ids of the window's thread and process, as read when it was found (0 once it is known
  // to be gone).
  DWORD thread_id() const { return thread_id_; }
  DWORD process_id() const { return process_id_; }

  // Sends WM_COPYDATA with the bytes (dwData 0) and waits up to `milliseconds` for the answer.
  // kFailed when the window's process cannot be reached or the window is gone.
  SendResult SendCopyData(const void* data, std::size_t size, UINT milliseconds, LRESULT* answer);
  // Whether the window still exists (its process answers that it does).
  bool IsAlive();
  // Whether a top-level window of the window's thread is visible.
  bool ThreadHasVisibleWindow();
  // Ends the window's process with the exit code and waits up to `milliseconds` for its end; the
  // process is killed outright when it does not end by itself in time. True when it has ended.
  bool TerminateProcess(int exit_code, UINT milliseconds);

 private:
  RemoteMessageWindow(std::string path, int pidfd, DWORD process_id, DWORD thread_id);
  // One request; false when it could not be made or answered in time.
  bool Ask(std::uint32_t kind, const void* data, std::size_t size, int milliseconds,
           std::int64_t* answer);

  std::string path_;
  int pidfd_;
  DWORD process_id_;
  DWORD thread_id_;
};

}  // namespace win

#endif  // WIN_DESKTOP_REMOTE_MESSAGE_WINDOW_H_
