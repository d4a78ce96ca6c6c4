#include "runtime_base/loader/request_handler.h"

#include <algorithm>
#include <mutex>
#include <vector>

#include "runtime_base/loader/url_request.h"

namespace runtime_base {
namespace {

struct HandlerList {
  std::mutex mutex;
  std::vector<RequestHandler*> handlers;
};

HandlerList& Handlers() {
  static HandlerList* list = new HandlerList();
  return *list;
}

}  // namespace

void RegisterRequestHandler(RequestHandler* handler) {
  HandlerList& list = Handlers();
  std::lock_guard<std::mutex> hold(list.mutex);
  if (std::find(list.handlers.begin(), list.handlers.end(), handler) == list.handlers.end()) {
    list.handlers.push_back(handler);
  }
}

void UnregisterRequestHandler(RequestHandler* handler) {
  HandlerList& list = Handlers();
  std::lock_guard<std::mutex> hold(list.mutex);
  std::erase(list.handlers, handler);
}

bool CreateJobFromRequestHandlers(UrlRequest* request, std::unique_ptr<RequestJob>* job) {
  RequestHandler* taker = nullptr;
  {
    HandlerList& list = Handlers();
    std::lock_guard<std::mutex> hold(list.mutex);
    for (RequestHandler* handler : list.handlers) {
      if (handler->Handles(request->url())) {
        taker = handler;
        break;
      }
    }
  }
  if (taker == nullptr) return false;
  *job = taker->ForwardCreateJob(request, request->url());
  return true;
}

}  // namespace runtime_base
