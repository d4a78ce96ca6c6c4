#include "app/api/network/request_job_factory.h"

#include "app/api/network/fetch_answer_job.h"
#include "app/api/network/script_answered_job.h"
#include "app/api/network/stream_answer_job.h"
#include "runtime_base/loader/url_request.h"

namespace app {

const char RequestJobFactory::kExclusionMark = 0;

RequestJobFactory::~RequestJobFactory() {
  ClearHandlers();
  saved_handlers_.clear();
}

bool RequestJobFactory::SetSchemeHandler(const std::string& scheme,
                                         std::unique_ptr<SchemeHandler> handler) {
  auto it = handlers_.find(scheme);
  if (!handler) {
    if (it == handlers_.end()) return false;
    handlers_.erase(it);
    return true;
  }
  if (it != handlers_.end()) return false;  // `handler` is deleted on return.
  handlers_.emplace(scheme, std::move(handler));
  return true;
}

bool RequestJobFactory::OverrideSchemeHandler(const std::string& scheme,
                                              std::unique_ptr<SchemeHandler> handler) {
  auto it = handlers_.find(scheme);
  if (!handler || it == handlers_.end() || saved_handlers_.count(scheme) != 0) return false;
  std::unique_ptr<SchemeHandler> displaced = std::exchange(it->second, std::move(handler));
  saved_handlers_[scheme] = std::move(displaced);
  return true;
}

bool RequestJobFactory::RestoreSchemeHandler(const std::string& scheme) {
  auto saved = saved_handlers_.find(scheme);
  if (saved == saved_handlers_.end()) return false;
  std::unique_ptr<SchemeHandler> overriding =
      std::exchange(handlers_[scheme], std::move(saved->second));
  saved_handlers_.erase(saved);
  return true;
}

void RequestJobFactory::ClearHandlers() { handlers_.clear(); }

void RequestJobFactory::RemoveHandlersWhere(
    const std::function<bool(const SchemeHandler&)>& matches) {
  for (auto it = handlers_.begin(); it != handlers_.end();) {
    if (!matches(*it->second)) {
      ++it;
      continue;
    }
    auto saved = saved_handlers_.find(it->first);
    if (saved != saved_handlers_.end()) {
      // The displaced handler comes back and is checked in turn.
      it->second = std::move(saved->second);
      saved_handlers_.erase(saved);
    } else {
      it = handlers_.erase(it);
    }
  }
}

std::unique_ptr<runtime_base::RequestJob> RequestJobFactory::CreateJobForRequest(
    const std::string& scheme, runtime_base::UrlRequest* request) {
  if (request->HasMark(&kExclusionMark)) return nullptr;
  auto it = handlers_.find(scheme);
  if (it == handlers_.end()) return nullptr;
  return it->second->CreateJob(request);
}

bool RequestJobFactory::HandlesScheme(const std::string& scheme) const {
  return handlers_.count(scheme) != 0 || context_->GetProtocolHandler(scheme) != nullptr;
}

bool RequestJobFactory::HandlesUrl(const runtime_base::ParsedUrl& url) const {
  return !url.is_valid() || HandlesScheme(url.scheme());
}

std::unique_ptr<runtime_base::RequestJob> ScriptSchemeHandler::CreateJob(
    runtime_base::UrlRequest* request) {
  switch (kind_) {
    case Kind::kFile:
      return std::make_unique<FileAnswerJob>(request, handler_, file_runner_);
    case Kind::kBuffer:
      return std::make_unique<BufferAnswerJob>(request, handler_);
    case Kind::kText:
      return std::make_unique<TextAnswerJob>(request, handler_);
    case Kind::kFetch:
      return std::make_unique<FetchAnswerJob>(request, handler_);
    case Kind::kStream:
      return std::make_unique<StreamAnswerJob>(request, handler_);
  }
  return nullptr;
}

}  // namespace app
