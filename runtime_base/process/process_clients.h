// The per-process-type clients that the application's delegate supplies to the main routine, and
// the application host the main-process client makes.
//
//   class MyMainClient : public runtime_base::MainProcessClientInterface {
//     std::unique_ptr<runtime_base::MainProcessHost> CreateApplicationHost(
//         const runtime_base::ApplicationMainParams& params) override { ... }
//   };
//
// The delegate owns its clients; the main routine only calls them, on the main thread. The main
// process's host is made before the main thread's loop exists and lives until the loop has
// ended; it decides when the loop stops and with which exit code (MainLoopControl).

#ifndef RUNTIME_BASE_PROCESS_PROCESS_CLIENTS_H_
#define RUNTIME_BASE_PROCESS_PROCESS_CLIENTS_H_

#include <stdint.h>

#include <memory>
#include <string>
#include <vector>

#include "base/memory/ref_counted_object.h"

namespace base {
class ValueList;
}

namespace base {
class CommandLine;
}  // namespace base

namespace runtime_base {

struct ApplicationMainParams;
class ChildProcessHost;
class HostedPage;
class HostMessage;
class ParsedUrl;
class RequestContextGetter;
class SiteProcessGroup;
class PageProcessThread;

// Ends the main process's loop.
class MainLoopControl {
 public:
  // The loop stops once the current task returns; the main routine answers `exit_code`. Main
  // thread only; the first call decides the exit code.
  virtual void QuitMainLoop(int exit_code) = 0;

 protected:
  virtual ~MainLoopControl() = default;
};

// The main process's application host as the main routine drives it.
class MainProcessHost {
 public:
  virtual ~MainProcessHost() = default;
  // Before the main loop exists. False ends the process with `*exit_code`; the loop never runs.
  virtual bool PreMainLoop(int* exit_code) = 0;
  // The host threads run and the main loop runs as soon as this returns; `control` lives until
  // PostMainLoop.
  virtual void MainLoopStarting(MainLoopControl* control) = 0;
  // The loop has ended; the host threads still run.
  virtual void PostMainLoop() {}
};

class MainProcessClientInterface {
 public:
  virtual ~MainProcessClientInterface() = default;
  // The main process's host; called once, before the main loop exists.
  virtual std::unique_ptr<MainProcessHost> CreateApplicationHost(
      const ApplicationMainParams& params) = 0;
  // Called once, just before CreateApplicationHost: the schemes to append to `schemes`, which the
  // main routine then registers as standard schemes (SchemeRegistry; names that are no scheme are
  // refused there).
  virtual void AddExtraSchemes(std::vector<std::string>* schemes) {}
  // A child process of `child_id` is about to start with `command_line` (its program, type and
  // channel already on it): the switches it should get from this process.
  virtual void AppendChildSwitches(base::CommandLine* command_line, int32_t child_id) {}
  // The child `child` runs, in the task that launched it, before any message of its is handled:
  // the message filters it gets (ChildProcessHost::AddMessageFilter).
  virtual void PrepareChildProcess(ChildProcessHost* child) {}
  // A main-frame navigation of `page` to `url` that the main side starts (a load or a history
  // move), while the page's documents render in `current`'s process; `browsing_context` is the
  // session the page loads through. Leave `*new_instance` null to keep the process, or give it an
  // instance made by SiteProcessGroup::CreateForNavigation: the page then starts that instance's
  // process and the navigation commits there.
  virtual void DecideNavigationInstance(HostedPage* page, RequestContextGetter* browsing_context,
                                        SiteProcessGroup* current, const ParsedUrl& url,
                                        base::RefPtr<SiteProcessGroup>* new_instance) {}
  // A child's request, from its frame `frame_routing_id`, to open `target` in a new page named
  // `name` (with `disposition`, its feature texts and its request's entries, null for none): true
  // with `*forward` false when the child is to open it itself; false when the client took the
  // request (it answers it later, or refuses it). The default leaves it to the child.
  virtual bool DecideOpenRequest(int32_t child_id, int32_t frame_routing_id,
                                 const ParsedUrl& target, const std::string& name,
                                 int32_t disposition, const std::vector<std::string>& features,
                                 const base::ValueList* entries, bool* forward) const {
    *forward = false;
    return true;
  }
};

class PageProcessClientInterface {
 public:
  virtual ~PageProcessClientInterface() = default;
  // The page process has joined its parent: its thread object exists and its loop runs next.
  virtual void OnProcessStarted(PageProcessThread* thread) {}
  // The process's loop has ended; its thread object still exists and goes after this returns.
  virtual void OnProcessEnding() {}
};

class AuxiliaryProcessClientInterface {
 public:
  virtual ~AuxiliaryProcessClientInterface() = default;
  // A host message that the base layer does not handle itself; true when handled.
  virtual bool OnMessageReceived(const HostMessage& message) = 0;
};

// The main process's client while the main routine runs (null elsewhere); child-process hosts ask
// it for the switches of their children. Main thread.
MainProcessClientInterface* GetMainProcessClient();
void SetMainProcessClient(MainProcessClientInterface* client);

}  // namespace runtime_base

#endif  // RUNTIME_BASE_PROCESS_PROCESS_CLIENTS_H_
