// The arguments of what a page contents tells its load observers beyond the loads themselves
// (PageLoadObserver in runtime_base/page/hosted_page_contents.h): a frame of the page as the main
// process knows it, the record of a frame's navigation, and an entry of the page's URL list.
//
//   runtime_base::ContentsFrame main_frame;                  // no parent
//   runtime_base::ContentsFrame child(&main_frame, u"");     // a frame element's frame
//   observer->OnFrameDone(&child, url);                      // a child frame's document loaded
//
// Plain records: whoever notifies owns them, and an observer may read them only during the call.
// Main thread only.

#ifndef RUNTIME_BASE_PAGE_CONTENTS_NOTICES_H_
#define RUNTIME_BASE_PAGE_CONTENTS_NOTICES_H_

#include <stdint.h>

#include <functional>
#include <optional>
#include <string>
#include <utility>

#include "base/values/value_dictionary.h"
#include "runtime_base/url/parsed_url.h"

namespace runtime_base {

// A frame of a page: the main frame has no parent.
class ContentsFrame {
 public:
  ContentsFrame() = default;
  // `parent` is not owned and must outlive this frame.
  ContentsFrame(const ContentsFrame* parent, std::u16string text)
      : parent_(parent), text_(std::move(text)) {}

  // The frame that holds this one; null for the main frame.
  const ContentsFrame* GetParent() const { return parent_; }
  // The text the frame shows (empty when the page keeps none for it).
  const std::u16string& GetFrameText() const { return text_; }

 private:
  const ContentsFrame* parent_ = nullptr;
  std::u16string text_;
};

// What a frame's navigation reports, as the page engine fills it. The flags and values are the
// engine's; observers pass them on as they are.
struct FrameNavigationRecord {
  // The first flag, reported with every kind of record.
  bool first_flag = false;
  ParsedUrl url;
  ParsedUrl second_url;
  // The pair that marks a navigation ending without a new document (set and clear), and the
  // flag that says such a navigation moved within the document.
  bool flag_p = false;
  bool flag_q = false;
  bool flag_c = false;
  int32_t value = 0;
  std::string text_a;
  std::string text_b;
  // The navigation's error code (a network error; 0 for none).
  int32_t error_code = 0;
  // The record's own fields, as the engine lists them.
  base::ValueDictionary fields;
  // Two further flags, and the record's object operation, which answers a URL.
  bool flag_d = false;
  bool flag_e = false;
  std::function<ParsedUrl()> object_operation;
};

// An entry of the page's URL list.
struct UrlListEntry {
  int32_t kind = 0;
  std::optional<ParsedUrl> url;
};

}  // namespace runtime_base

#endif  // RUNTIME_BASE_PAGE_CONTENTS_NOTICES_H_
