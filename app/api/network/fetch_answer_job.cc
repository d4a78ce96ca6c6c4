/*
 * Turns a script's answer into a second request and passes that request's response off as the
 * first one's. The session member is read from the raw script value on the main thread into a
 * shared, locked object; the converted answer then reaches StartWithAnswer on the network thread,
 * which validates it, picks the context and starts the inner request. From there the job acts as
 * the inner request's delegate, forwarding its results outward while reads are pulled through it.
 * Kill and the destructor share one release path that takes chains of nested requests apart in a
 * loop.
 */
#include "app/api/network/fetch_answer_job.h"

#include <v8-context.h>
#include <v8-exception.h>
#include <v8-isolate.h>
#include <v8-object.h>
#include <v8-primitive.h>

#include <mutex>
#include <vector>

#include "app/api/network/request_context_owner.h"
#include "base/callback/bind.h"
#include "base/tasks/task_runner_handle.h"
#include "base/values/value_dictionary.h"
#include "runtime_base/loader/net_errors.h"

namespace app {

// What the answer's session member chose, written on the main thread before the answer is posted
// and read on the network thread after it arrived; both threads hold it.
class FetchContextChoice final : public base::RefCountedObject {
 public:
  // kKeep is also the outcome for a missing member and for a value that is neither null nor a
  // wrapped context owner.
  enum class Kind { kKeep, kStandalone, kNamed };

  void OnRawAnswer(v8::Isolate* isolate, v8::Local<v8::Value> answer) {
    if (answer.IsEmpty() || !answer->IsObject() || answer->IsFunction()) return;
    v8::Local<v8::Context> context = isolate->GetCurrentContext();
    v8::Local<v8::Object> object = answer.As<v8::Object>();
    // Has and Get can run script, such as a getter or a proxy trap. An exception from it is caught
    // here and the choice stays kKeep.
    v8::TryCatch try_catch(isolate);
    v8::Local<v8::String> key =
        v8::String::NewFromUtf8Literal(isolate, kFetchSessionKey, v8::NewStringType::kInternalized);
    v8::Local<v8::Value> value;
    if (!object->Has(context, key).FromMaybe(false) || !object->Get(context, key).ToLocal(&value)) {
      return;
    }
    // Locked only after the property has been read, so script never runs with the mutex held.
    std::lock_guard<std::mutex> lock(mutex_);
    if (value->IsNull()) {
      kind_ = Kind::kStandalone;
    } else if (auto* owner = UnwrapScriptObject<RequestContextOwner>(isolate, value)) {
      // The kind is set even if the owner yields a null getter; ChooseFetchContext then fails the
      // job instead of falling back to the answered request's context.
      kind_ = Kind::kNamed;
      named_ = owner->GetRequestContextGetter();
    }
  }

  // Moves the getter out, so it can be had once: a second call after kNamed would give a null one.
  Kind Take(base::RefPtr<runtime_base::RequestContextGetter>* named) {
    std::lock_guard<std::mutex> lock(mutex_);
    *named = std::move(named_);
    return kind_;
  }

 private:
  std::mutex mutex_;
  Kind kind_ = Kind::kKeep;
  base::RefPtr<runtime_base::RequestContextGetter> named_;
};

namespace {

// Destroys a nested request (with the context that serves it, which must outlive it) so that the
// requests nested in it are destroyed after it, from the same loop, not from inside its
// destructor: the chain's teardown uses the same stack however long the chain is. Network thread.
void DestroyNestedRequest(std::unique_ptr<runtime_base::UrlRequest> request,
                          base::RefPtr<runtime_base::RequestContextGetter> context) {
  struct Nested {
    std::unique_ptr<runtime_base::UrlRequest> request;
    base::RefPtr<runtime_base::RequestContextGetter> context;
  };
  // Points to the queue of the outermost call while its loop runs, and is null otherwise. With A
  // holding B and B holding C, destroying A only queues B, and destroying B only queues C, so the
  // stack depth stays level.
  thread_local std::vector<Nested>* draining = nullptr;
  if (draining != nullptr) {
    // An outer request's destruction is under way on this thread: its loop takes this one.
    draining->push_back({std::move(request), std::move(context)});
    return;
  }
  std::vector<Nested> queue;
  draining = &queue;
  queue.push_back({std::move(request), std::move(context)});
  while (!queue.empty()) {
    // Moved out and popped before the destruction, which may push to the same vector and
    // reallocate it.
    Nested next = std::move(queue.back());
    queue.pop_back();
    // Reset by hand because members are destroyed in reverse order of declaration, which would
    // release the context ahead of the request it serves.
    next.request.reset();  // its job lets go of its own nested request into `queue`
  }
  draining = nullptr;
}

}  // namespace

std::string ParseFetchMethod(const std::string& method) {
  std::string upper;
  for (char c : method) upper += (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c;
  for (const char* known : {"GET", "POST", "PUT", "DELETE", "HEAD", "PATCH"}) {
    if (upper == known) return upper;
  }
  return "GET";
}

FetchAnswerJob::FetchAnswerJob(runtime_base::UrlRequest* request,
                               base::RefPtr<ScriptFunctionHolder> handler)
    : ScriptAnsweredJob(request, std::move(handler)),
      choice_(base::MakeRefCounted<FetchContextChoice>()) {}

FetchAnswerJob::~FetchAnswerJob() { ReleaseFetch(); }

void FetchAnswerJob::ReleaseFetch() {
  // Kill followed by the destructor comes here twice; the second call finds nothing to release.
  if (!fetch_) return;
  DestroyNestedRequest(std::move(fetch_), std::move(fetch_context_));
}

RawAnswerCallback FetchAnswerJob::MakeRawAnswerCallback() {
  // The callback holds its own reference to the choice, so the main thread can write to it even
  // after the job has been destroyed.
  return base::BindOnce(&FetchContextChoice::OnRawAnswer, choice_);
}

runtime_base::RequestContext* FetchAnswerJob::ChooseFetchContext() {
  base::RefPtr<runtime_base::RequestContextGetter> named;
  switch (choice_->Take(&named)) {
    case FetchContextChoice::Kind::kKeep:
      return request()->context();
    case FetchContextChoice::Kind::kStandalone:
      // fetch_context_ keeps the new getter, and with it the context, for as long as the inner
      // request needs it.
      fetch_context_ =
          runtime_base::MakeStandaloneRequestContextGetter(base::GetCurrentTaskRunner(), nullptr);
      return fetch_context_->GetContext();
    case FetchContextChoice::Kind::kNamed:
      // A context lives on its own network thread; one of another thread cannot serve here.
      if (!named) return nullptr;
      if (base::RefPtr<base::TaskRunner> runner = named->GetNetworkTaskRunner();
          !runner || !runner->IsCurrentSequence()) {
        return nullptr;
      }
      fetch_context_ = std::move(named);
      return fetch_context_->GetContext();
  }
  return nullptr;
}

void FetchAnswerJob::Kill() {
  // The inner request goes first, so it cannot report to this delegate once the base class has
  // ended the job.
  ReleaseFetch();
  ScriptAnsweredJob::Kill();
}

void FetchAnswerJob::StartWithAnswer(std::unique_ptr<base::Value> answer) {
  const base::ValueDictionary* dictionary = nullptr;
  if (!answer->AsDictionary(&dictionary)) return FailWith(runtime_base::kNetNotImplemented);
  std::string url;
  std::string method;
  std::string referrer;
  dictionary->LookupStringForKey(kFetchUrlKey, &url);
  dictionary->LookupStringForKey(kFetchMethodKey, &method);
  dictionary->LookupStringForKey(kFetchReferrerKey, &referrer);
  runtime_base::ParsedUrl target(url);
  if (!target.is_valid()) return FailWith(runtime_base::kNetInvalidUrl);
  // A request at depth 19 may still be answered by a fetch, at depth 20; one at depth 20 would
  // need 21 and fails before a context is chosen.
  const int depth = request()->nesting_depth() + 1;
  if (depth > kMaxFetchAnswerNesting) return FailWith(runtime_base::kNetTooManyRedirects);

  runtime_base::RequestContext* context = ChooseFetchContext();
  if (context == nullptr) return FailWith(runtime_base::kNetFailed);
  fetch_ = std::make_unique<runtime_base::UrlRequest>(context, std::move(target), this);
  fetch_->set_nesting_depth(depth);
  // A kept method goes through the same list, so an answered OPTIONS request is fetched with GET.
  fetch_->set_method(ParseFetchMethod(method.empty() ? request()->method() : method));
  for (const auto& [name, value] : request()->extra_headers()) fetch_->SetExtraHeader(name, value);
  if (!referrer.empty()) fetch_->SetExtraHeader("Referer", referrer);
  const base::ValueDictionary* upload = nullptr;
  // Tests the method settled above, so a POST kept from the answered request sends the upload data
  // too.
  if (fetch_->method() == "POST" && dictionary->LookupDictionaryForKey(kFetchUploadKey, &upload)) {
    std::string content_type;
    std::string data;
    upload->LookupStringForKey(kFetchContentTypeKey, &content_type);
    upload->LookupStringForKey(kAnswerDataKey, &data);
    if (!content_type.empty() && !fetch_->SetExtraHeader("Content-Type", content_type)) {
      // Dropped before it was started; the job then fails with the header error.
      fetch_.reset();
      return FailWith(runtime_base::kNetInvalidHeader);
    }
    auto body = std::make_shared<runtime_base::UploadData>();
    body->AppendBytes(std::move(data));
    fetch_->set_upload(std::move(body));
  }
  fetch_->Start();
}

void FetchAnswerJob::OnResponseStarted(runtime_base::UrlRequest* request, int net_error) {
  // The inner error becomes the job's own, which is how the nesting error travels outward through
  // a chain.
  if (net_error != 0) return FailWith(net_error);
  NotifyHeadersComplete(request->response_headers());
}

int FetchAnswerJob::ReadRawData(char* buffer, int size) {
  // Reached when a read comes after Kill has released the inner request.
  if (!fetch_) return runtime_base::kNetAborted;
  return fetch_->Read(buffer, size);
}

void FetchAnswerJob::OnReadCompleted(runtime_base::UrlRequest*, int result) {
  NotifyReadComplete(result);
}

}  // namespace app
