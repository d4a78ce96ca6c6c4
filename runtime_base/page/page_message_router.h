// PageMessageRouter: the named messages between an internal page's script and the main
// process. Handlers register callbacks by message name; the page's messages (a name and a list
// of arguments) are dispatched to them; handlers answer the script by resolving the callback id
// it sent, or call its functions. PageMessageHandler is the base of those handlers.
//
//   class ViewerHandler : public runtime_base::PageMessageHandler {
//     void RegisterMessages() override {
//       router()->RegisterMessageCallback("reload", [this](const base::ValueList& args) { ... });
//     }
//   };
//   runtime_base::PageMessageRouter router(&contents);
//   router.AddHandler(std::make_unique<ViewerHandler>());
//   router.DispatchMessage("reload", base::ValueList());
//
// The router owns its handlers (destroyed with it, after each is told that script calls are no
// longer allowed) and serves one page, whose contents outlives it. A handler may call the
// page's script only while script calls are allowed (AllowScriptCalls, from the first message
// it answers); a call outside that is refused and logged. Callback ids and arguments come from
// the page's script, which is outside input: handlers check them before use. Main thread only.

#ifndef RUNTIME_BASE_PAGE_PAGE_MESSAGE_ROUTER_H_
#define RUNTIME_BASE_PAGE_PAGE_MESSAGE_ROUTER_H_

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/values/value.h"
#include "base/values/value_list.h"
#include "runtime_base/page/internal_page_contents.h"

namespace runtime_base {

class PageMessageRouter;

// The script function of the page that receives answers: (callback id, success, result).
inline constexpr char kResolveCallbackFunction[] = "kiln.resolveCallback";

class PageMessageHandler {
 public:
  PageMessageHandler() = default;
  PageMessageHandler(const PageMessageHandler&) = delete;
  PageMessageHandler& operator=(const PageMessageHandler&) = delete;
  virtual ~PageMessageHandler() = default;

  // Registers the handler's message callbacks with router(); called once, by AddHandler.
  virtual void RegisterMessages() = 0;

  // Script calls from this handler to the page become allowed or not; the hooks run on each
  // change.
  void AllowScriptCalls();
  void DisallowScriptCalls();
  bool IsScriptAllowed() const { return script_allowed_ != 0; }

  // Answers the script's request `callback_id` with `result` (a successful answer). False, and
  // logged, when script calls are not allowed.
  bool ResolveCallback(const base::Value& callback_id, const base::Value& result);
  // Calls the page's script function `name`. False, and logged, when script calls are not
  // allowed.
  bool CallScriptFunction(const std::string& name, const base::ValueList& arguments);

  PageMessageRouter* router() const { return router_; }

 protected:
  virtual void OnScriptCallsAllowed() {}
  virtual void OnScriptCallsDisallowed() {}

 private:
  friend class PageMessageRouter;

  uint8_t script_allowed_ = 0;
  PageMessageRouter* router_ = nullptr;
};

class PageMessageRouter {
 public:
  using MessageCallback = std::function<void(const base::ValueList& arguments)>;

  explicit PageMessageRouter(InternalPageContents* contents);
  PageMessageRouter(const PageMessageRouter&) = delete;
  PageMessageRouter& operator=(const PageMessageRouter&) = delete;
  ~PageMessageRouter();

  InternalPageContents* contents() const { return contents_; }

  // Takes `handler` over and lets it register its messages.
  void AddHandler(std::unique_ptr<PageMessageHandler> handler);
  // Registers `callback` for `name`, replacing an earlier one.
  void RegisterMessageCallback(std::string_view name, MessageCallback callback);
  // Runs the callback of `name` with `arguments`; false (and logged) for an unknown name.
  bool DispatchMessage(std::string_view name, const base::ValueList& arguments);
  bool HasMessage(std::string_view name) const;

  // Every script call of the handlers passes here to the contents.
  void CallScriptFunction(const std::string& name, const base::ValueList& arguments);

 private:
  InternalPageContents* contents_;
  std::vector<std::unique_ptr<PageMessageHandler>> handlers_;
  std::map<std::string, MessageCallback, std::less<>> callbacks_;
};

}  // namespace runtime_base

#endif  // RUNTIME_BASE_PAGE_PAGE_MESSAGE_ROUTER_H_
