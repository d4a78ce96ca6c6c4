// ApplicationObject: the one native object behind the scripts' application object. It carries
// the quit and exit state, the launched state and the version and name texts, and tells its
// observers of every application-level event: quit negotiation, quitting, all windows closed,
// launching, a login request, a change of accessibility support, and the desktop's requests to
// open a file or an address or to activate the application again. (A page's certificate questions
// go to the scripts' application object through the main process's client instead:
// app/api/main_process_client.h.)
//
//   app::ApplicationObject application;         // made once, by the application host
//   application.observers().Add(&script_app);   // script-side observers turn events into events
//   application.Quit();   // asks the observers, then closes every window; the quit goes on when
//                         // the last window has gone, or stops when one refuses to close
//
// The quit sequence:
//   Quit: when no quit is under way, OnQuitRequested goes to every observer; any of them may
//     prevent it (every observer is still called) and nothing else happens. Otherwise, with no
//     window open, NotifyQuitImminent runs at once, else every window is asked to close.
//   A window that refuses to close turns the quit off again; when the last window has gone,
//     NotifyQuitImminent runs for a quit under way, FinishQuit for an exit, and otherwise the
//     observers hear OnAllWindowsClosed and decide themselves.
//   NotifyQuitImminent: OnQuitImminent to every observer; a prevention turns the quit off,
//     otherwise FinishQuit.
//   FinishQuit (at most once in the object's life): OnQuit to every observer, then a task that
//     stops the thread's loop once it is idle (without a task runner the process ends with 0).
//   Exit(code): stores the code in the host's exit-code slot (without one the process ends at
//     once with the code), then finishes at once with no window open or destroys every window.
//     Neither OnQuitRequested nor OnQuitImminent is raised.
//
// The object observes the WindowList from construction to destruction. Observers are not owned;
// they may come and go, and the object may be destroyed, during a notification
// (app/host/listener_list.h). Main thread only.

#ifndef APP_HOST_APPLICATION_OBJECT_H_
#define APP_HOST_APPLICATION_OBJECT_H_

#include <stdint.h>

#include <memory>
#include <string>
#include <vector>

#include "app/api/binding/argument_cursor.h"
#include "app/host/embedded_contents_registry.h"
#include "app/host/listener_list.h"
#include "app/host/window_list.h"
#include "base/callback/callback.h"
#include "base/memory/ref_counted_object.h"
#include "base/values/value_dictionary.h"
#include "runtime_base/loader/client_identity.h"

namespace runtime_base {
class HostedPageContents;
class X509Certificate;
}  // namespace runtime_base

namespace app {

class LoginRequest;

class ApplicationObserver {
 public:
  // A quit is asked for; setting `*prevent` (false on entry) stops it.
  virtual void OnQuitRequested(bool* prevent) {}
  // Every window has closed for the quit; setting `*prevent` stops it.
  virtual void OnQuitImminent(bool* prevent) {}
  // The last window has gone while no quit or exit was under way.
  virtual void OnAllWindowsClosed() {}
  // The application quits; raised once.
  virtual void OnQuit() {}
  // The desktop asks the running application to open a file; setting `*prevent` (false on entry)
  // claims it.
  virtual void OnOpenFile(const std::u16string& path, bool* prevent) {}
  // The desktop asks the running application to open an address.
  virtual void OnOpenUrl(const std::u16string& url) {}
  // The desktop activates the running application again; `window_count` windows are open.
  virtual void OnActivate(int32_t window_count) {}
  virtual void OnLaunchStarting() {}
  // `launch_info` describes the launch.
  virtual void OnLaunched(const base::ValueDictionary* launch_info) {}
  // A page's request needs credentials; `details` describes the request.
  virtual void OnLogin(LoginRequest* request, const base::ValueDictionary* details) {}
  virtual void OnAccessibilitySupportChanged() {}
  virtual void OnAfterLaunch() {}

 protected:
  virtual ~ApplicationObserver() = default;
};

class ApplicationObject : public WindowListObserver {
 public:
  // The path key of the directory made when the application has launched.
  static constexpr int32_t kLaunchDirectoryPathKey = 11000;
  // The client certificate store's folder in the directory of kLaunchDirectoryPathKey (see
  // runtime_base/loader/client_identity.h): the identities a page's server may be offered.
  static constexpr char kClientCertificateFolder[] = "ClientCertificates";

  // Where the fallbacks of the version and name texts come from.
  struct ExecutableTextSources {
    std::string (*version)();
    std::string (*name)();
  };

  ApplicationObject();
  explicit ApplicationObject(ExecutableTextSources sources);
  ApplicationObject(const ApplicationObject&) = delete;
  ApplicationObject& operator=(const ApplicationObject&) = delete;
  ~ApplicationObject() override;

  // The object made last that still lives, or null.
  static ApplicationObject* Current();

  void Quit();
  // Reads the exit code: a 32-bit integer argument is taken (and consumed); any other argument
  // gives 0 and stays; no argument gives 0 and marks the cursor short. Then ExitWithCode.
  void Exit(ArgumentCursor* cursor);
  void ExitWithCode(int32_t code);

  // OnQuitRequested to every observer; true when none prevented.
  bool NotifyQuitRequested();
  void NotifyQuitImminent();
  void FinishQuit();

  // WindowListObserver:
  void OnWindowCloseCancelled(WindowBase* window) override;
  void OnAllWindowsClosed() override;

  void NotifyLaunchStarting();
  // Makes the launch directory (a failure is ignored), sets launched, tells every observer.
  void NotifyLaunched(const base::ValueDictionary* launch_info);
  void NotifyAfterLaunch();
  // Tells every observer, then frees the details.
  void NotifyLogin(LoginRequest* request, std::unique_ptr<base::ValueDictionary> details);
  void NotifyAccessibilitySupportChanged();
  // The desktop's requests (runtime_base/ui/application_requests.h). NotifyOpenFile answers
  // whether an observer claimed the file.
  bool NotifyOpenFile(const std::u16string& path);
  void NotifyOpenUrl(const std::u16string& url);
  void NotifyActivate();

  // The texts set by script; when empty, the executable's text, else the empty text.
  std::string GetVersion() const;
  void SetVersion(const std::string& version) { version_ = version; }
  std::string GetName() const;
  void SetName(const std::string& name) { name_ = name; }
  int32_t GetStoredInteger() const { return stored_integer_; }

  bool quit_requested() const { return quit_requested_; }
  bool exit_requested() const { return exit_requested_; }
  bool launched() const { return launched_; }
  bool quit_finished() const { return quit_finished_; }
  // The cached application identifier of the shell integration; empty until it fills it.
  std::u16string& identifier_cache() { return identifier_cache_; }
  // The pages embedded in other pages of the application, by guest id.
  EmbeddedContentsRegistry* embedded_contents() { return &embedded_contents_; }

  ListenerList<ApplicationObserver>& observers() { return observers_; }

 private:
  bool quit_requested_ = false;
  ListenerList<ApplicationObserver> observers_;
  bool exit_requested_ = false;
  bool launched_ = false;
  bool quit_finished_ = false;
  std::string version_;
  std::string name_;
  int32_t stored_integer_ = 0;
  std::u16string identifier_cache_;
  EmbeddedContentsRegistry embedded_contents_;
  ExecutableTextSources sources_;
  ApplicationObject* previous_current_ = nullptr;
};

}  // namespace app

#endif  // APP_HOST_APPLICATION_OBJECT_H_
