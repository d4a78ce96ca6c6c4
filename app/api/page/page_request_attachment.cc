#include "app/api/page/page_request_attachment.h"

#include <memory>
#include <utility>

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

}  // namespace app
