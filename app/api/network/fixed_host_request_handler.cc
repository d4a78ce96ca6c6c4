/*
 * Maps requests for two fixed hosts to jobs that serve files from a folder or archive. HandlerFor
 * and CreateJob both test the host; CreateJob then builds the file path from the query and
 * fragment and hands it to a job with a copy of the root. The root is guarded by a mutex because
 * it may be set on one thread while jobs are made on another.
 */
#include "app/api/network/fixed_host_request_handler.h"

#include "app/api/network/fixed_host_request_job.h"
#include "base/memory/lazy_instance.h"
#include "base/text/split_text.h"
#include "runtime_base/loader/request_context.h"
#include "runtime_base/loader/url_request.h"
#include "runtime_base/url/url_components.h"
#include "runtime_base/url/url_unescape.h"

namespace app {
namespace {

constinit base::LazySingletonWord g_fixed_host_handler;
constinit base::LazySingletonWord g_native_fixed_host_handler;

// The singleton protocol: the creating thread makes and publishes the object; the exit callbacks
// take it out of the request machinery, clear the word and delete it.
template <typename Handler>
Handler* InstanceOf(base::LazySingletonWord* word) {
  if (void* object = word->Get()) return static_cast<Handler*>(object);
  // A failed claim means that another thread has taken on the creation, so its object is used.
  if (!word->Claim()) return static_cast<Handler*>(word->Get());
  auto* handler = new Handler();
  word->Publish(handler, word, [](void* argument) {
    auto* own_word = static_cast<base::LazySingletonWord*>(argument);
    auto* made = static_cast<Handler*>(own_word->Get());
    // Unregistered before the delete, so the request machinery cannot be left with a pointer to a
    // deleted handler.
    runtime_base::UnregisterRequestHandler(made);
    own_word->Reset();
    delete made;
  });
  return handler;
}

}  // namespace

FixedHostRequestHandler* FixedHostRequestHandler::Instance() {
  return InstanceOf<FixedHostRequestHandler>(&g_fixed_host_handler);
}

NativeFixedHostRequestHandler* NativeFixedHostRequestHandler::Instance() {
  return InstanceOf<NativeFixedHostRequestHandler>(&g_native_fixed_host_handler);
}

bool FixedHostHandlerBase::HostMatches(const runtime_base::ParsedUrl& url) const {
  return UrlComponentText(url.text(), runtime_base::HostComponent(url)) == host_;
}

const void* FixedHostHandlerBase::HandlerFor(const void* handler_value,
                                             const runtime_base::ParsedUrl& url) const {
  return HostMatches(url) ? handler_value : kNotHandled;
}

std::unique_ptr<runtime_base::RequestJob> FixedHostHandlerBase::CreateJob(
    runtime_base::UrlRequest* request, const runtime_base::ParsedUrl& url) {
  if (!HostMatches(url)) return nullptr;
  std::string query = UrlComponentText(url.text(), runtime_base::QueryComponent(url));
  base::KeyValueList pairs;
  base::ParseKeyValueList(query, '=', '&', &pairs);
  std::string path;
  // Runs through all pairs without stopping, so the last key wins: "src=a&src=b" gives "b".
  for (const auto& [key, value] : pairs) {
    if (key == kFixedHostPathKey) {
      path = runtime_base::UnescapeUrlComponent(value, runtime_base::kUnescapeFilePathRules);
    }
  }
  runtime_base::UrlComponent fragment = runtime_base::FragmentComponent(url);
  // An unescaped '#' in a file name is parsed as the start of a fragment; "?src=a#b.txt" becomes
  // "a#b.txt" again.
  if (fragment.is_present()) path += "#" + UrlComponentText(url.text(), fragment);
  base::RefPtr<base::TaskRunner> file_runner =
      request->context() ? request->context()->file_task_runner() : nullptr;
  if (!file_runner) return nullptr;
  return std::make_unique<FixedHostRequestJob>(std::move(file_runner), request, std::move(path),
                                               served_root());
}

void FixedHostHandlerBase::SetServedRoot(std::u16string root) {
  std::lock_guard<std::mutex> hold(mutex_);
  root_ = std::move(root);
}

std::u16string FixedHostHandlerBase::served_root() const {
  std::lock_guard<std::mutex> hold(mutex_);
  // Returned by value: the copy is made under the lock, and a later SetServedRoot does not alter
  // it.
  return root_;
}

}  // namespace app
