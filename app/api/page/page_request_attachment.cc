#include "app/api/page/page_request_attachment.h"

#include <v8-primitive.h>

#include <memory>
#include <utility>
#include <vector>

#include "app/api/binding/script_value_conversion.h"
#include "app/api/binding/value_conversion.h"
#include "app/api/page/page_view_object.h"
#include "app/api/printing/print_request.h"
#include "base/callback/bind.h"
#include "base/tasks/post_task_with_reply.h"
#include "runtime_base/ipc/message_dispatch.h"
#include "runtime_base/threads/host_threads.h"

namespace app {
namespace {

const char kPageRequestKey = 0;

}  // namespace

PageRequestAttachment* PageRequestAttachment::Ensure(runtime_base::HostedPageContents* contents) {
  auto* found = static_cast<PageRequestAttachment*>(contents->GetAttachment(&kPageRequestKey));
  if (found != nullptr) return found;
  auto made = std::make_unique<PageRequestAttachment>();
  PageRequestAttachment* attachment = made.get();
  contents->SetAttachment(&kPageRequestKey, std::move(made));
  return attachment;
}

void PageRequestAttachment::Store(int32_t number, base::RefPtr<ScriptFunctionHolder> callback) {
  callbacks_[number] = std::move(callback);
}

base::RefPtr<ScriptFunctionHolder> PageRequestAttachment::Take(int32_t number) {
  auto it = callbacks_.find(number);
  if (it == callbacks_.end()) return nullptr;
  base::RefPtr<ScriptFunctionHolder> callback = std::move(it->second);
  callbacks_.erase(it);
  return callback;
}

bool PageRequestAttachment::Answer(v8::Isolate* isolate, const runtime_base::HostMessage& message) {
  (void)isolate;  // the callbacks run in their own isolates
  switch (message.type()) {
    case DocumentReadyMessage::kType:
      KILN_DISPATCH_HOST_MESSAGE(DocumentReadyMessage, message, this,
                                 &PageRequestAttachment::OnDocumentReady);
      return true;
    case DocumentFailedMessage::kType:
      KILN_DISPATCH_HOST_MESSAGE(DocumentFailedMessage, message, this,
                                 &PageRequestAttachment::OnPreviewFailed);
      return true;
    default:
      return false;
  }
}

void PageRequestAttachment::OnDocumentReady(PrintedDocumentRecord& record) {
  StopPrintWorker(record.cookie);
  // Note: a document of no pages has nothing to copy; its callback gets the error now rather
  // than waiting for an answer that never comes.
  if (record.expected_page_count <= 0) return RunResultCallback(record.request_number, nullptr);
  const int32_t number = record.request_number;
  auto data = std::make_shared<std::unique_ptr<std::vector<uint8_t>>>();
  base::RefPtr<base::TaskRunner> io =
      runtime_base::GetHostThreadRunner(runtime_base::kHostThreadIo);
  if (io == nullptr) return RunResultCallback(number, CopyPdfData(record));
  auto shared_record = std::make_shared<PrintedDocumentRecord>();
  shared_record->region = std::move(record.region);
  shared_record->data_size = record.data_size;
  base::PostTaskWithReply(io.get(), KILN_FROM_HERE,
                          base::BindOnce(
                              [](std::shared_ptr<PrintedDocumentRecord> record,
                                 std::shared_ptr<std::unique_ptr<std::vector<uint8_t>>> data) {
                                *data = CopyPdfData(*record);
                                record->region = runtime_base::SharedMemoryRegion();
                              },
                              shared_record, data),
                          base::BindOnce(
                              [](base::WeakLink<PageRequestAttachment> attachment, int32_t number,
                                 std::shared_ptr<std::unique_ptr<std::vector<uint8_t>>> data) {
                                if (attachment)
                                  attachment->RunResultCallback(number, std::move(*data));
                              },
                              weak_links_.GetWeakLink(), number, data));
}

void PageRequestAttachment::OnPreviewFailed(int32_t cookie, int32_t number) {
  StopPrintWorker(cookie);
  RunResultCallback(number, nullptr);
}

void PageRequestAttachment::RunResultCallback(int32_t number,
                                              std::unique_ptr<std::vector<uint8_t>> data) {
  base::RefPtr<ScriptFunctionHolder> callback = Take(number);
  if (callback == nullptr) return;
  v8::Isolate* isolate = callback->isolate();
  v8::HandleScope scope(isolate);
  if (callback->Get().IsEmpty()) return;
  v8::Local<v8::Value> arguments[2];
  if (data == nullptr) {
    arguments[0] = MakeErrorKindB(isolate, PageViewObject::kPageRequestFailedMessage);
    arguments[1] = v8::Null(isolate);
  } else {
    arguments[0] = v8::Null(isolate);
    arguments[1] = ToScriptValue(isolate, base::Value(std::move(*data)));
  }
  CallHeldFunction(isolate, *callback, 2, arguments);
}

void StopPrintWorker(int32_t cookie) {
  if (cookie <= 0) return;
  PrintJobTracker* tracker = PrintJobTracker::Current();
  if (tracker == nullptr) return;
  base::RefPtr<PrintRequest> request = tracker->GetQueue()->TakeByCookie(cookie);
  if (request == nullptr) return;
  auto stop =
      base::BindOnce([](base::RefPtr<PrintRequest> request) { request->StopWorker(); }, request);
  if (!runtime_base::PostTaskToThread(runtime_base::kHostThreadIo, KILN_FROM_HERE,
                                      std::move(stop))) {
    request->StopWorker();
  }
}

std::unique_ptr<std::vector<uint8_t>> CopyPdfData(const PrintedDocumentRecord& record) {
  // The size comes from the page process: it must lie within the region really shared.
  const uint64_t size = record.region.size();
  if (record.data_size < 0 || static_cast<uint64_t>(record.data_size) > size) return nullptr;
  void* mapped = record.region.Map(/*writable=*/false);
  if (mapped == nullptr) return nullptr;
  const auto* begin = static_cast<const uint8_t*>(mapped);
  auto data = std::make_unique<std::vector<uint8_t>>(begin, begin + record.data_size);
  runtime_base::SharedMemoryRegion::Unmap(mapped, size);
  return data;
}

}  // namespace app
