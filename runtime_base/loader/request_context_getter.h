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
#include "runtime_base/loader/request_context.h"

namespace runtime_base {

class RequestContextGetter : public base::RefCountedObject {
 public:
  using Builder = base::Callback<std::unique_ptr<RequestContext>()>;

  RequestContextGetter(base::RefPtr<base::TaskRunner> network_runner, Builder builder);

  // Network thread: the context, built on the first call (a builder that gives null gives a
  // plain context).
  RequestContext* GetRequestContext();
  const base::RefPtr<base::TaskRunner>& network_runner() const { return network_runner_; }

 private:
  ~RequestContextGetter() override;
  void OnLastRelease() const override;

  base::RefPtr<base::TaskRunner> network_runner_;
  Builder builder_;
  std::unique_ptr<RequestContext> context_;
};

}  // namespace runtime_base

#endif  // RUNTIME_BASE_LOADER_REQUEST_CONTEXT_GETTER_H_
