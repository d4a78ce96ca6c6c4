// RequestContextGetter: the counted handle through which the network stack's users reach a
// request context and the thread it lives on; and RequestContextBuilder, which makes a context
// for given threads.
//
//   runtime_base::RequestContextBuilder builder;
//   builder.set_runners(runtime_base::MakeContextRunners(network_runner, file_runner));
//   std::unique_ptr<runtime_base::RequestContext> context = builder.Build();
//
//   base::RefPtr<RequestContextGetter> getter = ...;             // any thread
//   getter->GetNetworkTaskRunner()->PostTask(KILN_FROM_HERE, ...);
//   // on that runner's thread: RequestContext* context = getter->GetContext();
//
// A getter is counted with an atomic count and may be held on any thread; GetContext is called
// on the network thread, which owns the context. The builder belongs to the thread that uses it.

#ifndef RUNTIME_BASE_LOADER_REQUEST_CONTEXT_GETTER_H_
#define RUNTIME_BASE_LOADER_REQUEST_CONTEXT_GETTER_H_

#include <memory>

#include "base/memory/ref_counted_object.h"
#include "base/tasks/task_runner.h"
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
