// RequestJobFactory: the registry of a session's scheme handlers, asked by its request context
// for every request; and ScriptSchemeHandler, the handler whose jobs a script answers.
//
//   auto factory = std::make_unique<app::RequestJobFactory>(context);
//   factory->SetSchemeHandler("app", std::make_unique<app::ScriptSchemeHandler>(
//       app::ScriptSchemeHandler::Kind::kText, handler_function, file_runner));
//   context->set_job_factory(std::move(factory));
//
// One handler per scheme; an override displaces the current handler (kept, to be restored) and
// a scheme is overridden once at a time. Every handler given to the registry is owned by it: a
// refused one is deleted at once. A request carrying kExclusionMark is never served by a
// registered handler. Network thread only.

#ifndef APP_API_NETWORK_REQUEST_JOB_FACTORY_H_
#define APP_API_NETWORK_REQUEST_JOB_FACTORY_H_

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>

#include "app/api/binding/script_function_holder.h"
#include "base/tasks/task_runner.h"
#include "runtime_base/loader/request_context.h"
#include "runtime_base/loader/request_job.h"
#include "runtime_base/url/parsed_url.h"

namespace app {

class SchemeHandler {
 public:
  virtual ~SchemeHandler() = default;
  virtual std::unique_ptr<runtime_base::RequestJob> CreateJob(
      runtime_base::UrlRequest* request) = 0;
};

class RequestJobFactory : public runtime_base::JobFactory {
 public:
  // The mark key: a request marked with it bypasses the registered handlers.
  static const char kExclusionMark;

  // `context` answers for the built-in schemes; it must outlive the factory.
  explicit RequestJobFactory(const runtime_base::RequestContext* context) : context_(context) {}
  ~RequestJobFactory() override;

  // With a handler: registers it when the scheme has none (true), else deletes it (false).
  // Without one: removes the scheme's handler (true), false when there was none.
  bool SetSchemeHandler(const std::string& scheme, std::unique_ptr<SchemeHandler> handler);
  // Replaces a registered, not yet overridden scheme's handler, keeping the old one; false (the
  // handler deleted) otherwise.
  bool OverrideSchemeHandler(const std::string& scheme, std::unique_ptr<SchemeHandler> handler);
  // Puts back the handler an override displaced; false when there is none.
  bool RestoreSchemeHandler(const std::string& scheme);
  // Deletes every registered handler (kept displaced handlers stay).
  void ClearHandlers();
  // Removes every registered handler that `matches` accepts; where an override displaced another
  // handler, that one comes back.
  void RemoveHandlersWhere(const std::function<bool(const SchemeHandler&)>& matches);
  // True when the scheme has a registered handler (the context's own do not count).
  bool HasHandler(const std::string& scheme) const { return handlers_.count(scheme) != 0; }

  std::unique_ptr<runtime_base::RequestJob> CreateJobForRequest(
      const std::string& scheme, runtime_base::UrlRequest* request) override;
  // True for a registered scheme or one the context handles itself.
  bool HandlesScheme(const std::string& scheme) const;
  // True for an invalid URL; else HandlesScheme of its scheme.
  virtual bool HandlesUrl(const runtime_base::ParsedUrl& url) const;

 private:
  const runtime_base::RequestContext* context_;
  std::map<std::string, std::unique_ptr<SchemeHandler>> handlers_;
  std::unordered_map<std::string, std::unique_ptr<SchemeHandler>> saved_handlers_;
};

class ScriptSchemeHandler : public SchemeHandler {
 public:
  enum class Kind { kFile, kBuffer, kText, kFetch, kStream };

  // `file_runner` is where the file kind reads (unused by the others).
  ScriptSchemeHandler(Kind kind, base::RefPtr<ScriptFunctionHolder> handler,
                      base::RefPtr<base::TaskRunner> file_runner)
      : kind_(kind), handler_(std::move(handler)), file_runner_(std::move(file_runner)) {}

  std::unique_ptr<runtime_base::RequestJob> CreateJob(runtime_base::UrlRequest* request) override;

 private:
  Kind kind_;
  base::RefPtr<ScriptFunctionHolder> handler_;
  base::RefPtr<base::TaskRunner> file_runner_;
};

}  // namespace app

#endif  // APP_API_NETWORK_REQUEST_JOB_FACTORY_H_
