/*
 * Connects an internal page's script with the main-process handlers. A message goes by name
 * through the callback map to a handler, and its answer returns through the handler's script-call
 * check, the router and the page contents. The callbacks may point into the handlers, so the
 * router keeps both and drops the callbacks first.
 */
#include "runtime_base/page/page_message_router.h"

#include <utility>

#include "base/process/logging.h"

namespace runtime_base {

void PageMessageHandler::AllowScriptCalls() {
  if (script_allowed_ != 0) return;
  // The flag changes before the hook runs, so the hook may already call the script; in
  // DisallowScriptCalls the same order makes a call from the hook fail.
  script_allowed_ = 1;
  OnScriptCallsAllowed();
}

void PageMessageHandler::DisallowScriptCalls() {
  if (script_allowed_ == 0) return;
  script_allowed_ = 0;
  OnScriptCallsDisallowed();
}

bool PageMessageHandler::ResolveCallback(const base::Value& callback_id,
                                         const base::Value& result) {
  // The script function receives three arguments in this order: the id, true for success, and the
  // result.
  base::ValueList arguments;
  arguments.AddLast(callback_id.Clone());
  arguments.AddBoolean(true);
  arguments.AddLast(result.Clone());
  return CallScriptFunction(kResolveCallbackFunction, arguments);
}

bool PageMessageHandler::CallScriptFunction(const std::string& name,
                                            const base::ValueList& arguments) {
  // The router pointer is null until AddHandler sets it, so a handler that was never added is
  // refused too.
  if (script_allowed_ == 0 || router_ == nullptr) {
    KILN_LOG(base::kLogError) << "a page message handler called " << name
                              << " while script calls are not allowed; not called";
    return false;
  }
  router_->CallScriptFunction(name, arguments);
  return true;
}

PageMessageRouter::PageMessageRouter(InternalPageContents* contents) : contents_(contents) {}

PageMessageRouter::~PageMessageRouter() {
  // The callbacks point into the handlers: drop them first, then let each handler leave what it
  // observes before it goes.
  callbacks_.clear();
  for (auto& handler : handlers_) handler->DisallowScriptCalls();
  handlers_.clear();
}

void PageMessageRouter::AddHandler(std::unique_ptr<PageMessageHandler> handler) {
  PageMessageHandler* added = handler.get();
  // Must be set before RegisterMessages, which reaches the router through router().
  added->router_ = this;
  handlers_.push_back(std::move(handler));
  added->RegisterMessages();
}

void PageMessageRouter::RegisterMessageCallback(std::string_view name, MessageCallback callback) {
  // Replacing an entry destroys the old function object, which is why DispatchMessage runs a copy.
  callbacks_[std::string(name)] = std::move(callback);
}

bool PageMessageRouter::DispatchMessage(std::string_view name, const base::ValueList& arguments) {
  auto it = callbacks_.find(name);
  if (it == callbacks_.end()) {
    KILN_LOG(base::kLogError) << "the page sent the unknown message \"" << name << "\"; ignored";
    return false;
  }
  // A copy: the callback may register again under its own name.
  MessageCallback callback = it->second;
  callback(arguments);
  // True means a callback ran, not that it accepted the arguments.
  return true;
}

bool PageMessageRouter::HasMessage(std::string_view name) const {
  return callbacks_.find(name) != callbacks_.end();
}

void PageMessageRouter::CallScriptFunction(const std::string& name,
                                           const base::ValueList& arguments) {
  contents_->CallScriptFunction(name, arguments);
}

}  // namespace runtime_base
