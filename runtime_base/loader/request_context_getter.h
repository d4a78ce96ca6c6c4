// RequestContextGetter: a counted handle to a RequestContext that any thread may hold and pass
// on, while the context itself is only touched on its network thread.
//
//   auto getter = runtime_base::MakeStandaloneRequestContextGetter(network_runner, nullptr);
//   // ... on the network thread:
//   runtime_base::UrlRequest request(getter->GetRequestContext(), url, &delegate);
//
// A standalone getter owns a context of its own, made on the network thread on first use (then
// given to `setup`, which may add handlers and trust settings); a borrowing getter names a
// context someone else owns, which must outlive every request made through it. Handles are
// copied and released on any thread; the getter (and a standalone context with it) is destroyed
// on the network thread, where the last release posts it when it happens elsewhere.

#ifndef RUNTIME_BASE_LOADER_REQUEST_CONTEXT_GETTER_H_
#define RUNTIME_BASE_LOADER_REQUEST_CONTEXT_GETTER_H_

#include <functional>
#include <memory>

#include "base/memory/ref_counted_object.h"
#include "base/tasks/task_runner.h"
#include "runtime_base/loader/request_context.h"

namespace runtime_base {

class RequestContextGetter : public base::RefCountedObject {
 public:
  // The context; network thread only. Never null.
  virtual RequestContext* GetRequestContext() = 0;
  // The runner of the thread the context lives on.
  const base::RefPtr<base::TaskRunner>& network_runner() const { return network_runner_; }

 protected:
  explicit RequestContextGetter(base::RefPtr<base::TaskRunner> network_runner)
      : network_runner_(std::move(network_runner)) {}
  ~RequestContextGetter() override = default;

 private:
  void OnLastRelease() const override;
  static void Delete(const RequestContextGetter* getter) { delete getter; }

  base::RefPtr<base::TaskRunner> network_runner_;
};

// A getter owning a context of its own; `setup` (may be null) runs once, on the network thread,
// when the context is made.
base::RefPtr<RequestContextGetter> MakeStandaloneRequestContextGetter(
    base::RefPtr<base::TaskRunner> network_runner, std::function<void(RequestContext*)> setup);

// A getter for `context`, which it does not own.
base::RefPtr<RequestContextGetter> MakeBorrowingRequestContextGetter(
    base::RefPtr<base::TaskRunner> network_runner, RequestContext* context);

}  // namespace runtime_base

#endif  // RUNTIME_BASE_LOADER_REQUEST_CONTEXT_GETTER_H_
