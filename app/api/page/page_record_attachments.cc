#include "app/api/page/page_record_attachments.h"

#include <utility>

namespace app {

namespace {

const char kZoomRecordKey = 0;
const char kPreferenceRecordKey = 0;

// The zoom record is no attachment itself; this one owns it for the contents.
class ZoomRecordAttachment final : public runtime_base::PageAttachment {
 public:
  explicit ZoomRecordAttachment(std::unique_ptr<PageZoomRecord> record)
      : record_(std::move(record)) {}
  PageZoomRecord* record() const { return record_.get(); }

 private:
  std::unique_ptr<PageZoomRecord> record_;
};

}  // namespace

PageZoomRecord* AttachPageZoomRecord(runtime_base::HostedPageContents* contents,
                                     std::unique_ptr<PageZoomRecord> record) {
  PageZoomRecord* attached = record.get();
  contents->SetAttachment(&kZoomRecordKey,
                          std::make_unique<ZoomRecordAttachment>(std::move(record)));
  return attached;
}

PageZoomRecord* FindPageZoomRecord(const runtime_base::HostedPageContents* contents) {
  if (contents == nullptr) return nullptr;
  auto* attachment = static_cast<ZoomRecordAttachment*>(contents->GetAttachment(&kZoomRecordKey));
  return attachment == nullptr ? nullptr : attachment->record();
}

PagePreferenceRecord* AttachPagePreferenceRecord(runtime_base::HostedPageContents* contents,
                                                 std::unique_ptr<PagePreferenceRecord> record) {
  PagePreferenceRecord* attached = record.get();
  contents->SetAttachment(&kPreferenceRecordKey, std::move(record));
  return attached;
}

PagePreferenceRecord* FindPagePreferenceRecord(const runtime_base::HostedPageContents* contents) {
  if (contents == nullptr) return nullptr;
  return static_cast<PagePreferenceRecord*>(contents->GetAttachment(&kPreferenceRecordKey));
}

}  // namespace app
