// The handlers a session registers for its built-in schemes: PlainSchemeHandler (every request
// answered by an EmptyResponseJob), NamedSchemeHandler (the network stack's own job for the
// scheme it was made with), ProtocolSchemeHandler (a handler of the network stack's own, held)
// and FileSchemeHandler (local files and archive entries).
//
//   factory->SetSchemeHandler("kiln-extension", std::make_unique<app::PlainSchemeHandler>());
//   factory->SetSchemeHandler("data", std::make_unique<app::NamedSchemeHandler>("data"));
//   factory->SetSchemeHandler("file", std::make_unique<app::FileSchemeHandler>(file_runner));
//
// The handlers never refuse a request: a named scheme the network stack has no handler for, or
// a file URL that names no local path, gives a job that fails the request. Network thread only;
// the handlers are owned by the registry they are given to.

#ifndef APP_API_NETWORK_BUILTIN_SCHEME_HANDLERS_H_
#define APP_API_NETWORK_BUILTIN_SCHEME_HANDLERS_H_

#include <memory>
#include <string>

#include "app/api/network/archive_file_request_job.h"
#include "app/api/network/request_job_factory.h"
#include "base/memory/ref_counted_object.h"
#include "base/tasks/task_runner.h"

namespace app {

class PlainSchemeHandler : public SchemeHandler {
 public:
  std::unique_ptr<runtime_base::RequestJob> CreateJob(runtime_base::UrlRequest* request) override;
};

class NamedSchemeHandler : public SchemeHandler {
 public:
  explicit NamedSchemeHandler(std::string scheme) : scheme_(std::move(scheme)) {}
  std::unique_ptr<runtime_base::RequestJob> CreateJob(runtime_base::UrlRequest* request) override;
  const std::string& scheme() const { return scheme_; }

 private:
  std::string scheme_;
};

// A handler of the network stack's own, serving a scheme from a session's registry.
class ProtocolSchemeHandler : public SchemeHandler {
 public:
  explicit ProtocolSchemeHandler(std::unique_ptr<runtime_base::ProtocolHandler> handler)
      : handler_(std::move(handler)) {}
  // A failing job when the handler gives none.
  std::unique_ptr<runtime_base::RequestJob> CreateJob(runtime_base::UrlRequest* request) override;

 private:
  std::unique_ptr<runtime_base::ProtocolHandler> handler_;
};

class FileSchemeHandler : public SchemeHandler {
 public:
  // `file_runner` is where files are opened and read.
  explicit FileSchemeHandler(base::RefPtr<base::TaskRunner> file_runner)
      : files_(std::move(file_runner)) {}
  std::unique_ptr<runtime_base::RequestJob> CreateJob(runtime_base::UrlRequest* request) override {
    return files_.CreateJob(request);
  }

 private:
  FileUrlProtocolHandler files_;
};

}  // namespace app

#endif  // APP_API_NETWORK_BUILTIN_SCHEME_HANDLERS_H_
