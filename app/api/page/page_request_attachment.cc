#include "app/api/page/page_request_attachment.h"

#include <v8-primitive.h>

#include <memory>
#include <utility>
#include <vector>

#include "app/api/binding/script_value_conversion.h"
#include "app/api/binding/value_conversion.h"
#include "app/api/page/page_view_object.h"
#include "app/messages/host_message_kinds.h"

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
  int32_t number = 0;
  std::vector<uint8_t> bytes;
  bool failed = false;
  if (message.type() == DocumentReadyMessage::kType) {
    DocumentReadyMessage::Params fields;
    if (!DocumentReadyMessage::Read(message, &fields)) return false;
    const PrintedDocumentRecord& record = std::get<0>(fields);
    number = record.request_number;
    const uint64_t size = record.region.size();
    void* mapped = nullptr;
    if (record.data_size < 0 || static_cast<uint64_t>(record.data_size) > size ||
        (mapped = record.region.Map(/*writable=*/false)) == nullptr) {
      failed = true;
    } else {
      const auto* begin = static_cast<const uint8_t*>(mapped);
      bytes.assign(begin, begin + record.data_size);
      runtime_base::SharedMemoryRegion::Unmap(mapped, size);
    }
  } else if (message.type() == DocumentFailedMessage::kType) {
    DocumentFailedMessage::Params fields;
    if (!DocumentFailedMessage::Read(message, &fields)) return false;
    number = std::get<1>(fields);
    failed = true;
  } else {
    return false;
  }
  base::RefPtr<ScriptFunctionHolder> callback = Take(number);
  if (callback == nullptr || isolate == nullptr) return true;
  v8::HandleScope scope(isolate);
  if (callback->Get().IsEmpty()) return true;
  v8::Local<v8::Value> arguments[2];
  if (failed) {
    arguments[0] = MakeErrorKindB(isolate, PageViewObject::kPageRequestFailedMessage);
    arguments[1] = v8::Null(isolate);
  } else {
    arguments[0] = v8::Null(isolate);
    arguments[1] = ToScriptValue(isolate, base::Value(std::move(bytes)));
  }
  CallHeldFunction(isolate, *callback, 2, arguments);
  return true;
}

}  // namespace app
