/*
 * Brackets a page callback between the construction and destruction of a scope. The constructors
 * differ in how they fill the record and end in the same entry step, which tells the thread's DOM
 * probes first and the installed hooks second; the destructor tells the hooks alone. The hook
 * table is one borrowed pointer shared by all scopes.
 */
#include "engine/dom/hooks/user_callback_probe.h"

#include <utility>

#include "engine/dom/hooks/dom_probes.h"
#include "engine/dom/hooks/dom_services.h"

namespace engine {
namespace {

const UserCallbackHooks* g_hooks = nullptr;

}  // namespace

void SetUserCallbackHooks(const UserCallbackHooks* hooks) { g_hooks = hooks; }

ScopedUserCallback::ScopedUserCallback(ExecutionContext* context, const char* name, bool recurring)
    : record_{context, name, RefString(), recurring} {
  Enter();
}

ScopedUserCallback::ScopedUserCallback(ExecutionContext* context, RefString interned_name,
                                       bool recurring)
    : record_{context, nullptr, std::move(interned_name), recurring} {
  Enter();
}

ScopedUserCallback::ScopedUserCallback(ExecutionContext* context, RefString interned_name,
                                       EventTarget* target)
    : record_{context, nullptr, std::move(interned_name), false, target} {
  Enter();
}

void ScopedUserCallback::Enter() {
  if (DomProbes* probes = DomServices::Current().probes) probes->WillRunUserCallback(record_);
  // The hooks are read once: the ones told of the start are the ones told of the end.
  hooks_ = g_hooks;
  // Without an enter function the token stays null, and leave, if there is one, is handed that
  // null.
  if (hooks_ != nullptr && hooks_->enter != nullptr) token_ = hooks_->enter(&record_);
}

ScopedUserCallback::~ScopedUserCallback() {
  if (hooks_ != nullptr && hooks_->leave != nullptr) hooks_->leave(token_, &record_);
}

}  // namespace engine
