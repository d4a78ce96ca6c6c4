// PagePreferenceRecord: the options a page view was made with, kept with its page contents as a
// keyed attachment, so that code holding only the contents (a window reusing the view, the
// view's preference queries) finds them.
//
//   app::AttachPagePreferenceRecord(contents, std::move(options));   // at the view's creation
//   if (app::PagePreferenceRecord* record = app::FindPagePreferenceRecord(contents)) {
//     record->mutable_options()->ClearEntries();
//     record->mutable_options()->DeepMerge(replacement);
//   }
//
// The record belongs to the contents and dies with them (or when a newer record is attached).
// Main thread only.

#ifndef APP_API_PAGE_PAGE_PREFERENCE_RECORD_H_
#define APP_API_PAGE_PAGE_PREFERENCE_RECORD_H_

#include <utility>

#include "base/values/value_dictionary.h"
#include "runtime_base/page/hosted_page_contents.h"

namespace app {

class PagePreferenceRecord final : public runtime_base::PageAttachment {
 public:
  explicit PagePreferenceRecord(base::ValueDictionary options) : options_(std::move(options)) {}

  // The page's options: a copy of the view's creation options without the keys that name
  // script objects (the embedder, the partition object) and without the subview flag.
  const base::ValueDictionary& options() const { return options_; }
  base::ValueDictionary* mutable_options() { return &options_; }
  // The preferences worked out from the options.
  base::ValueDictionary* mutable_derived() { return &derived_; }

 private:
  base::ValueDictionary options_;
  base::ValueDictionary derived_;
};

// Attaches a record holding `options` to `contents` (not null), replacing one attached before.
PagePreferenceRecord* AttachPagePreferenceRecord(runtime_base::HostedPageContents* contents,
                                                 base::ValueDictionary options);

// The record attached to `contents`, or null (also for null contents).
PagePreferenceRecord* FindPagePreferenceRecord(const runtime_base::HostedPageContents* contents);

}  // namespace app

#endif  // APP_API_PAGE_PAGE_PREFERENCE_RECORD_H_
