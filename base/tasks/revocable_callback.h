// RevocableCallback: a callback that can be posted and later revoked. Reset holds a new callback
// and makes a wrapper for posting that runs it only while this object has not cancelled it (nor
// been destroyed); Cancel revokes every wrapper made so far.
//
//   base::RevocableCallback pending;
//   pending.Reset(base::BindRepeating(&Timer::OnTick, weak_timer));
//   runner->PostTaskAfter(KILN_FROM_HERE, pending.callback(), delay);
//   pending.Cancel();                       // the posted copy now does nothing when it runs
//
// Lives on one thread: the posted wrapper must run on the thread that owns this object.

#ifndef BASE_TASKS_REVOCABLE_CALLBACK_H_
#define BASE_TASKS_REVOCABLE_CALLBACK_H_

#include "base/callback/bind.h"
#include "base/callback/callback.h"
#include "base/memory/weak_link.h"

namespace base {

class RevocableCallback {
 public:
  RevocableCallback() = default;
  RevocableCallback(const RevocableCallback&) = delete;
  RevocableCallback& operator=(const RevocableCallback&) = delete;
  ~RevocableCallback() { weak_links_.Invalidate(); }

  // Revokes the wrappers made so far and drops the held callback.
  void Cancel() {
    weak_links_.Invalidate();
    held_.Reset();
    wrapper_.Reset();
  }
  // Holds `callback` and makes a new wrapper for posting (earlier wrappers are revoked).
  void Reset(Callback<void()> callback) {
    Cancel();
    held_ = std::move(callback);
    wrapper_ = BindRepeating(&RevocableCallback::RunHeld, weak_links_.GetWeakLink());
  }
  // A copy of the wrapper to post; empty before Reset and after Cancel.
  Callback<void()> callback() const { return wrapper_; }
  bool IsCancelled() const { return !held_; }

 private:
  void RunHeld() {
    if (held_) held_.Run();
  }

  Callback<void()> held_;
  Callback<void()> wrapper_;
  WeakLinkIssuerFor<RevocableCallback> weak_links_{this};
};

}  // namespace base

#endif  // BASE_TASKS_REVOCABLE_CALLBACK_H_
