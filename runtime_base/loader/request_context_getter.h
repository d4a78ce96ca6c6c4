// RequestContextGetter: the counted holder through which a session's objects reach its request
// context: the context is built on the network thread on first use, and destroyed there when
// the last reference goes.
//
//   auto getter = base::MakeRefCounted<runtime_base::RequestContextGetter>(
//       network_runner, base::BindOnce(&BuildContext, settings));
//   network_runner->PostTask(KILN_FROM_HERE, base::BindOnce([](RefPtr<Getter> g) {
//     g->GetRequestContext()->...;                   // network thread only
//   }, getter));
//
// References may be taken and dropped on any thread. GetRequestContext runs the builder once,
// on the network thread; the context is deleted on that thread (at once when the last reference
// is dropped there, else by a posted task; when the thread no longer takes tasks it is deleted
// where the reference was dropped, since nothing can use it any more).

#ifndef RUNTIME_BASE_LOADER_REQUEST_CONTEXT_GETTER_H_
#define RUNTIME_BASE_LOADER_REQUEST_CONTEXT_GETTER_H_

#include <memory>

#include "base/callback/callback.h"
#include "base/memory/ref_counted_object.h"
#include "base/tasks/task_runner.h"
#include "runtime_base/loader/base_network_delegate.h"
#include "runtime_base/loader/request_context.h"

namespace runtime_base {

class RequestContextGetter : public base::RefCountedObject {
 public:
  using Builder = base::Callback<std::unique_ptr<RequestContext>()>;

  RequestContextGetter(base::RefPtr<base::TaskRunner> network_runner, Builder builder);

  // Network thread: the context, built on the first call (a builder that gives null gives a
  // plain context).
  RequestContext* GetRequestContext();
  // Network thread: the context when it was built, else null.
  RequestContext* existing_context() const { return context_.get(); }
  // Network thread: keeps the context's network delegate alive until the context is gone, for a
  // delegate whose first owner went while requests of the context may still use it.
  void AdoptNetworkDelegate(std::unique_ptr<BaseNetworkDelegate> delegate) {
    adopted_delegate_ = std::move(delegate);
  }
  const base::RefPtr<base::TaskRunner>& network_runner() const { return network_runner_; }

 private:
  ~RequestContextGetter() override;
  void OnLastRelease() const override;

  base::RefPtr<base::TaskRunner> network_runner_;
  Builder builder_;
  // Declared before the context, so it is destroyed after it.
  std::unique_ptr<BaseNetworkDelegate> adopted_delegate_;
  std::unique_ptr<RequestContext> context_;
};

}  // namespace runtime_base

#endif  // RUNTIME_BASE_LOADER_REQUEST_CONTEXT_GETTER_H_
