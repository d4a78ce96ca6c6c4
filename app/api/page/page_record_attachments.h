// The records a page view keeps with its hosted page contents, as keyed attachments of the
// contents (runtime_base/page/hosted_page_contents.h): the page's zoom record and its preference
// record. Each lives as long as the contents, or until another record of its kind replaces it.
//
//   app::AttachPageZoomRecord(contents, std::make_unique<app::PageZoomRecord>(&view));
//   if (app::PageZoomRecord* zoom = app::FindPageZoomRecord(contents)) zoom->set_default_factor(2);
//   app::PagePreferenceRecord* record = app::FindPagePreferenceRecord(contents);  // null: none
//
// The finders answer null for a null contents and for contents without the record. Main thread
// only, like the contents.

#ifndef APP_API_PAGE_PAGE_RECORD_ATTACHMENTS_H_
#define APP_API_PAGE_PAGE_RECORD_ATTACHMENTS_H_

#include <memory>

#include "app/api/page/page_zoom_record.h"
#include "base/values/value_dictionary.h"
#include "runtime_base/page/hosted_page_contents.h"

namespace app {

// The page's preferences: the options the page was made with (the first dictionary) and the
// preferences worked out from them (the second).
class PagePreferenceRecord final : public runtime_base::PageAttachment {
 public:
  PagePreferenceRecord() = default;
  explicit PagePreferenceRecord(base::ValueDictionary options) : options_(std::move(options)) {}

  base::ValueDictionary* options() { return &options_; }
  base::ValueDictionary* derived() { return &derived_; }

 private:
  base::ValueDictionary options_;
  base::ValueDictionary derived_;
};

// Attach: the record is owned by the contents from then on (a record attached before is
// destroyed); answers the record.
PageZoomRecord* AttachPageZoomRecord(runtime_base::HostedPageContents* contents,
                                     std::unique_ptr<PageZoomRecord> record);
PageZoomRecord* FindPageZoomRecord(const runtime_base::HostedPageContents* contents);

PagePreferenceRecord* AttachPagePreferenceRecord(runtime_base::HostedPageContents* contents,
                                                 std::unique_ptr<PagePreferenceRecord> record);
PagePreferenceRecord* FindPagePreferenceRecord(const runtime_base::HostedPageContents* contents);

}  // namespace app

#endif  // APP_API_PAGE_PAGE_RECORD_ATTACHMENTS_H_
