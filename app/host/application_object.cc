/*
 * Runs the end of the application as a state machine over three flags, and passes launch, login
 * and desktop events on to the observers. With windows open, Quit and ExitWithCode only start the
 * work; the window list's callbacks carry it on, and OnAllWindowsClosed chooses the next step from
 * the flags. Once under way, both routes meet in FinishQuit, where `quit_finished_` lets OnQuit go
 * out a single time.
 */
#include "app/host/application_object.h"

#include <stdlib.h>

#include <utility>

#include "app/host/executable_texts.h"
#include "app/host/exit_code_slot.h"
#include "base/callback/code_location.h"
#include "base/files/file_error.h"
#include "base/files/file_operations.h"
#include "base/files/path_keys.h"
#include "base/path/file_path.h"
#include "base/tasks/task_loop.h"
#include "base/tasks/task_runner_handle.h"
#include "runtime_base/ui/desktop_run.h"

namespace app {
namespace {

// Top of a chain kept in the objects: a constructor saves the previous value and the destructor
// puts it back, so a second object hides the first only while it lives.
ApplicationObject* g_current = nullptr;

// An orderly end: the exit callbacks run.
[[noreturn]] void EndProcess(int32_t code) { exit(code); }

}  // namespace

ApplicationObject::ApplicationObject()
    : ApplicationObject({&GetExecutableVersionText, &GetExecutableNameText}) {}

ApplicationObject::ApplicationObject(ExecutableTextSources sources)
    : sources_(sources), previous_current_(g_current) {
  g_current = this;
  WindowList::Observers().Add(this);
}

ApplicationObject::~ApplicationObject() {
  WindowList::Observers().Remove(this);
  if (g_current == this) g_current = previous_current_;
}

ApplicationObject* ApplicationObject::Current() { return g_current; }

void ApplicationObject::Quit() {
  // A quit that waits for its windows is left alone: a repeated call neither asks the observers
  // nor closes the windows again.
  if (quit_requested_) return;
  quit_requested_ = NotifyQuitRequested();
  if (!quit_requested_) return;
  // The quit goes on in OnAllWindowsClosed once the last window is gone, or stops in
  // OnWindowCloseCancelled.
  if (WindowList::IsEmpty()) {
    // With no window open there is no last close to bring OnAllWindowsClosed, so the quit must go
    // on from here.
    NotifyQuitImminent();
  } else {
    // The dump shows the windows as the application leaves them, before they close.
    runtime_base::CaptureDesktopBeforeWindowsClose();
    WindowList::CloseAllWindows();
  }
}

void ApplicationObject::Exit(ArgumentCursor* cursor) {
  int32_t code = 0;
  if (!cursor->HasNext()) {
    cursor->SetInsufficient();
  } else if (cursor->PeekNext()->IsInt32()) {
    // 42 is taken as it is. 3000000000 does not fit 32 bits and fails the check above, so it stays
    // unread and the code is 0, as for a text.
    code = cursor->PeekNext().As<v8::Int32>()->Value();
    cursor->Advance();
  }
  ExitWithCode(code);
}

void ApplicationObject::ExitWithCode(int32_t code) {
  int32_t* slot = GetExitCodeSlot();
  if (slot == nullptr) EndProcess(code);
  *slot = code;
  // Both flags must stand before the windows are destroyed, because the last one to go can call
  // OnAllWindowsClosed from inside DestroyAllWindows.
  quit_requested_ = true;
  exit_requested_ = true;
  if (WindowList::IsEmpty()) {
    FinishQuit();
  } else {
    runtime_base::CaptureDesktopBeforeWindowsClose();
    WindowList::DestroyAllWindows();
  }
}

bool ApplicationObject::NotifyQuitRequested() {
  bool prevent = false;
  // The observers share one flag, so one that leaves it untouched does not undo an earlier
  // prevention.
  observers_.Notify(&ApplicationObserver::OnQuitRequested, &prevent);
  return !prevent;
}

void ApplicationObject::NotifyQuitImminent() {
  // `quit_requested_` stays set after the end, so a window that opens and closes later leads here
  // again.
  if (quit_finished_) return;
  bool prevent = false;
  observers_.Notify(&ApplicationObserver::OnQuitImminent, &prevent);
  if (prevent) {
    quit_requested_ = false;
  } else {
    FinishQuit();
  }
}

void ApplicationObject::FinishQuit() {
  if (quit_finished_) return;
  // Set before the observers are told, so that an OnQuit handler which leads back here returns at
  // once.
  quit_finished_ = true;
  quit_requested_ = true;
  observers_.Notify(&ApplicationObserver::OnQuit);
  // Note: the stop is posted, not done here, so the notification's callers finish their work
  // before the loop winds down.
  if (!base::HasCurrentTaskRunner()) EndProcess(0);
  base::GetCurrentTaskRunner()->PostTask(KILN_FROM_HERE, base::MakeStopCurrentWhenIdleCallback());
}

void ApplicationObject::OnWindowCloseCancelled(WindowBase*) {
  // The picture was taken for a quit that is now off. `exit_requested_` is not touched, so an exit
  // still finishes with the last window.
  if (quit_requested_) runtime_base::ForgetDesktopCaptureBeforeWindowsClose();
  quit_requested_ = false;
}

void ApplicationObject::OnAllWindowsClosed() {
  // Tested first because ExitWithCode sets both flags. In the other order an exit would raise
  // OnQuitImminent, where an observer could prevent it.
  if (exit_requested_) {
    FinishQuit();
  } else if (quit_requested_) {
    NotifyQuitImminent();
  } else {
    observers_.Notify(&ApplicationObserver::OnAllWindowsClosed);
  }
}

void ApplicationObject::NotifyLaunchStarting() {
  observers_.Notify(&ApplicationObserver::OnLaunchStarting);
}

void ApplicationObject::NotifyLaunched(const base::ValueDictionary* launch_info) {
  base::FilePath directory;
  // Done before the notification, so that OnLaunched handlers run after the attempt to make the
  // directory. Without a path for the key the step is skipped.
  if (base::GetPathForKey(kLaunchDirectoryPathKey, &directory)) {
    base::FileError ignored;
    base::CreateDirectoryTree(directory, &ignored);
  }
  launched_ = true;
  observers_.Notify(&ApplicationObserver::OnLaunched, launch_info);
}

void ApplicationObject::NotifyAfterLaunch() {
  observers_.Notify(&ApplicationObserver::OnAfterLaunch);
}

void ApplicationObject::NotifyLogin(LoginRequest* request,
                                    std::unique_ptr<base::ValueDictionary> details) {
  // The pointer is good only during the walk; `details` is freed on return.
  const base::ValueDictionary* view = details.get();
  observers_.Notify(&ApplicationObserver::OnLogin, request, view);
}

void ApplicationObject::NotifyAccessibilitySupportChanged() {
  observers_.Notify(&ApplicationObserver::OnAccessibilitySupportChanged);
}

bool ApplicationObject::NotifyOpenFile(const std::u16string& path) {
  bool prevent = false;
  observers_.Notify(&ApplicationObserver::OnOpenFile, path, &prevent);
  return prevent;
}

void ApplicationObject::NotifyOpenUrl(const std::u16string& url) {
  observers_.Notify(&ApplicationObserver::OnOpenUrl, url);
}

void ApplicationObject::NotifyActivate() {
  observers_.Notify(&ApplicationObserver::OnActivate,
                    static_cast<int32_t>(WindowList::GetWindows().size()));
}

std::string ApplicationObject::GetVersion() const {
  // Empty means not set, so setting "" brings the executable's text back. The source is asked on
  // each such call.
  if (!version_.empty()) return version_;
  return sources_.version();
}

std::string ApplicationObject::GetName() const {
  if (!name_.empty()) return name_;
  return sources_.name();
}

}  // namespace app
