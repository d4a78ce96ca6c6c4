// RequestContextGetter: the counted handle through which the network stack's users reach a
// request context and the thread it lives on; LazyRequestContextGetter, the getter of a session,
// which builds its context on the network thread on first use and destroys it there; standalone
// and borrowing getters; and RequestContextBuilder, which makes a context for given threads.
//
//   runtime_base::RequestContextBuilder builder;
//   builder.set_runners(runtime_base::MakeContextRunners(network_runner, file_runner));
//   std::unique_ptr<runtime_base::RequestContext> context = builder.Build();
//
//   auto getter = base::MakeRefCounted<runtime_base::LazyRequestContextGetter>(
//       network_runner, base::BindOnce(&BuildContext, settings));
//   getter->GetNetworkTaskRunner()->PostTask(KILN_FROM_HERE, base::BindOnce(
//       [](base::RefPtr<runtime_base::RequestContextGetter> g) {
//         g->GetContext()->...;                                  // network thread only
//       }, getter));
//
// A getter is counted with an atomic count and may be held and released on any thread;
// GetContext is called on the network thread, which owns the context. A lazy getter runs its
// builder once, on the network thread; its context is deleted on that thread (at once when the
// last reference is dropped there, else by a posted task; when the thread no longer takes tasks
// it is deleted where the reference was dropped, since nothing can use it any more). The builder
// belongs to the thread that uses it. Unless a getter says otherwise, it is destroyed on the
// network thread: the last release posts it there when it happens elsewhere.

#ifndef RUNTIME_BASE_LOADER_REQUEST_CONTEXT_GETTER_H_
#define RUNTIME_BASE_LOADER_REQUEST_CONTEXT_GETTER_H_

#include <functional>
#include <memory>
#include <vector>

#include "base/callback/callback.h"
#include "base/memory/ref_counted_object.h"
#include "base/tasks/task_runner.h"
#include "runtime_base/loader/base_network_delegate.h"
#include "runtime_base/loader/request_context.h"

namespace runtime_base {

class RequestContextGetter : public base::RefCountedObject {
 public:
  // The context, made on first use; network thread only.
  virtual RequestContext* GetContext() = 0;
  // The runner of the network thread.
  virtual base::RefPtr<base::TaskRunner> GetNetworkTaskRunner() const = 0;

 protected:
  ~RequestContextGetter() override = default;
  void OnLastRelease() const override;

 private:
  static void Delete(const RequestContextGetter* getter) { delete getter; }
};

// A getter owning a context of its own, made on the network thread on first use; `setup` (may be
// null) runs once, there, when the context is made (to add handlers and trust settings).
base::RefPtr<RequestContextGetter> MakeStandaloneRequestContextGetter(
    base::RefPtr<base::TaskRunner> network_runner, std::function<void(RequestContext*)> setup);

// A getter for `context`, which it does not own: the context must outlive every request made
// through it.
base::RefPtr<RequestContextGetter> MakeBorrowingRequestContextGetter(
    base::RefPtr<base::TaskRunner> network_runner, RequestContext* context);

class LazyRequestContextGetter : public RequestContextGetter {
 public:
  using Builder = base::Callback<std::unique_ptr<RequestContext>()>;

  // Told once, on the network thread, when the session that owns the context goes: requests
  // that hold the getter stop using the context.
  class ShutdownObserver {
   public:
    virtual void OnContextShuttingDown() = 0;

   protected:
    ~ShutdownObserver() = default;
  };

  LazyRequestContextGetter(base::RefPtr<base::TaskRunner> network_runner, Builder builder);

  // Network thread: the context, built on the first call (a builder that gives null gives a
  // plain context).
  RequestContext* GetContext() override;
  base::RefPtr<base::TaskRunner> GetNetworkTaskRunner() const override { return network_runner_; }
  // Network thread: the context when it was built, else null.
  RequestContext* existing_context() const { return context_.get(); }
  // Network thread: keeps the context's network delegate alive until the context is gone, for a
  // delegate whose first owner went while requests of the context may still use it.
  void AdoptNetworkDelegate(std::unique_ptr<BaseNetworkDelegate> delegate) {
    adopted_delegate_ = std::move(delegate);
  }
  const base::RefPtr<base::TaskRunner>& network_runner() const { return network_runner_; }

  // Network thread. An observer stays until removed, or until the shutdown has told it; adding
  // one after the shutdown does nothing.
  void AddShutdownObserver(ShutdownObserver* observer);
  void RemoveShutdownObserver(ShutdownObserver* observer);
  // Network thread: tells every observer (each may remove itself or others meanwhile), once;
  // afterwards shutting_down() is true. The context itself stays until the getter goes.
  void NotifyContextShuttingDown();
  bool shutting_down() const { return shutting_down_; }

 private:
  ~LazyRequestContextGetter() override;

  base::RefPtr<base::TaskRunner> network_runner_;
  Builder builder_;
  // Declared before the context, so it is destroyed after it.
  std::unique_ptr<BaseNetworkDelegate> adopted_delegate_;
  std::unique_ptr<RequestContext> context_;
  std::vector<ShutdownObserver*> shutdown_observers_;
  bool shutting_down_ = false;
};

// The threads a context works with: network work on the first, blocking file work on the second.
struct ContextRunners {
  base::RefPtr<base::TaskRunner> network_runner;
  base::RefPtr<base::TaskRunner> file_runner;
};

std::unique_ptr<ContextRunners> MakeContextRunners(base::RefPtr<base::TaskRunner> network_runner,
                                                   base::RefPtr<base::TaskRunner> file_runner);

class RequestContextBuilder {
 public:
  // Replaces the runners the built context will use.
  void set_runners(std::unique_ptr<ContextRunners> runners) { runners_ = std::move(runners); }
  const ContextRunners* runners() const { return runners_.get(); }

  // A new context with http, https and data, whose file work goes to the file runner.
  std::unique_ptr<RequestContext> Build();

 private:
  std::unique_ptr<ContextRunners> runners_;
};

}  // namespace runtime_base

#endif  // RUNTIME_BASE_LOADER_REQUEST_CONTEXT_GETTER_H_
