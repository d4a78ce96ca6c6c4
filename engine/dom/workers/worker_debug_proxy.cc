/*
 * Keeps the process-wide list of live worker proxies and carries debugger traffic between a
 * connected client and the worker's queue. Messages to the worker pass only while its thread is
 * marked as running and the queue takes them; messages from it are dropped when no client is
 * connected. Opening and closing of sessions follows the client pointer, so the queue sees them in
 * pairs.
 */
#include "engine/dom/workers/worker_debug_proxy.h"

#include <stdint.h>

#include <algorithm>
#include <memory>
#include <string>
#include <utility>

#include "base/trace/trace_argument.h"
#include "base/trace/trace_category.h"
#include "base/trace/trace_event.h"
#include "base/trace/trace_recorder.h"
#include "base/trace/traced_value.h"
#include "engine/dom/hooks/dom_probes.h"
#include "engine/dom/hooks/dom_services.h"
#include "engine/heap/ref_string_utf8.h"

namespace engine {
namespace {

std::vector<WorkerDebugProxy*>& Proxies() {
  // Allocated once and never deleted, so a proxy destroyed late in process exit can still remove
  // itself.
  static std::vector<WorkerDebugProxy*>* proxies = new std::vector<WorkerDebugProxy*>();
  return *proxies;
}

}  // namespace

WorkerDebugProxy::WorkerDebugProxy(RefString id, RefString url, Document* document,
                                   WorkerDebuggerQueue* queue)
    : id_(std::move(id)), url_(std::move(url)), document_(document), queue_(queue) {
  Proxies().push_back(this);
}

WorkerDebugProxy::~WorkerDebugProxy() {
  std::vector<WorkerDebugProxy*>& proxies = Proxies();
  proxies.erase(std::remove(proxies.begin(), proxies.end(), this), proxies.end());
}

const std::vector<WorkerDebugProxy*>& WorkerDebugProxy::All() { return Proxies(); }

bool WorkerDebugProxy::AnnounceStart() {
  // Stays false unless a probe changes it.
  bool hold = false;
  DomProbes* probes = DomServices::Current().probes;
  probes->ShouldHoldWorkerAtStart(document_, &hold);
  probes->DidStartWorker(this, hold);
  return hold;
}

void WorkerDebugProxy::AnnounceEnd() {
  // Cleared before the probes hear of the end, so a message they try to post is refused. The
  // client stays connected until they have been told.
  thread_running_ = false;
  DomServices::Current().probes->WorkerEnded(this);
  Disconnect();
}

void WorkerDebugProxy::Connect(WorkerDebugProxyClient* client) {
  // Replacing a client closes the old session before opening the next; passing null just closes
  // it.
  if (client_ != nullptr && queue_ != nullptr) queue_->CloseDebuggerSession();
  client_ = client;
  if (client_ != nullptr && queue_ != nullptr) queue_->OpenDebuggerSession();
}

void WorkerDebugProxy::Disconnect() {
  // Makes a repeated call harmless, such as AnnounceEnd after an explicit Disconnect: the session
  // is not closed twice.
  if (client_ == nullptr) return;
  client_ = nullptr;
  if (queue_ != nullptr) queue_->CloseDebuggerSession();
}

bool WorkerDebugProxy::PostMessageToWorker(const RefString& message) {
  if (!thread_running_ || queue_ == nullptr || !queue_->TakesDebuggerMessages()) return false;
  queue_->PostDebuggerMessage(message);
  return true;
}

void WorkerDebugProxy::RelayFromWorker(const RefString& message) {
  if (client_ != nullptr) client_->RelayMessageFromWorker(this, message);
}

void WorkerDebugProxy::WriteTimelineStarted(const RefString& capture_id) {
  static const base::TraceCategory* const category =
      base::GetCategoryEnabled(kWorkerTimelineCategory);
  if (!category->IsEnabledForScope()) return;
  auto data = std::make_unique<base::TracedValue>();
  // Named locals keep the UTF-8 text alive for the spans made from it.
  const std::string capture = RefStringToUtf8(capture_id);
  const std::string worker = RefStringToUtf8(id_);
  const std::string url = RefStringToUtf8(url_);
  data->SetString("captureId", base::StringSpan(capture));
  data->SetString("workerId", base::StringSpan(worker));
  data->SetString("url", base::StringSpan(url));
  const char* names[] = {"data"};
  uint8_t types[] = {base::kTraceArgObject};
  base::TraceArgumentValue values[] = {base::TraceArgumentValue::FromUint(0)};
  std::unique_ptr<base::TraceArgumentObject> objects[] = {std::move(data)};
  (void)base::GetTraceRecorder()->AddTraceEventNow('I', category, kWorkerTimelineStartedEventName,
                                                   nullptr, 0, 1, names, types, values, objects, 0);
}

}  // namespace engine
