#include "app/api/page/page_preference_record.h"

#include <memory>
#include <utility>

namespace app {
namespace {

// The attachment key: the address is what counts.
constexpr char kPreferenceRecordKey = 0;

}  // namespace

PagePreferenceRecord* AttachPagePreferenceRecord(runtime_base::HostedPageContents* contents,
                                                 base::ValueDictionary options) {
  auto record = std::make_unique<PagePreferenceRecord>(std::move(options));
  PagePreferenceRecord* result = record.get();
  contents->SetAttachment(&kPreferenceRecordKey, std::move(record));
  return result;
}

PagePreferenceRecord* FindPagePreferenceRecord(const runtime_base::HostedPageContents* contents) {
  if (contents == nullptr) return nullptr;
  return static_cast<PagePreferenceRecord*>(contents->GetAttachment(&kPreferenceRecordKey));
}

}  // namespace app
