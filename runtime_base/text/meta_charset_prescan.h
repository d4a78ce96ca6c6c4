// The HTML Standard's encoding prescan: looks through the first 1024 bytes of a markup document
// for a meta element that declares the encoding (a charset attribute, or http-equiv content-type
// with a content attribute), skipping comments and the attributes of other tags; and the
// extraction of a charset from a meta element's content value, which the tree builder uses too.
//
//   runtime_base::MetaCharsetPrescanner prescanner;
//   if (prescanner.Scan(bytes, n) == runtime_base::MetaCharsetPrescanner::kFound)
//     encoding = prescanner.encoding();
//
// The prescanner decides within the first kPrescanLimit bytes of the document: Scan is given the
// document's first bytes (all of them every time, as more arrive) and answers kFound with the
// declared encoding, kNotFound once it has seen kPrescanLimit bytes without a declaration, and
// kNeedMoreBytes while fewer bytes are known and nothing was found. UTF-16 declarations give
// UTF-8 and x-user-defined gives windows-1252, as the standard says. A plain value of one caller.

#ifndef RUNTIME_BASE_TEXT_META_CHARSET_PRESCAN_H_
#define RUNTIME_BASE_TEXT_META_CHARSET_PRESCAN_H_

#include <stddef.h>
#include <stdint.h>

#include <string_view>

#include "runtime_base/text/text_encoding.h"

namespace runtime_base {

class MetaCharsetPrescanner {
 public:
  static constexpr size_t kPrescanLimit = 1024;
  enum Result { kNeedMoreBytes, kFound, kNotFound };

  // Scans the document's first `length` bytes (only the first kPrescanLimit are read).
  // `end_of_data`: these are all the document's bytes, so kNeedMoreBytes is never the answer.
  Result Scan(const uint8_t* bytes, size_t length, bool end_of_data = false);
  // The declared encoding after kFound.
  TextEncoding encoding() const { return encoding_; }

 private:
  TextEncoding encoding_;
};

// The charset a meta element's content value names ("text/html; charset=koi8-r" gives koi8-r's
// encoding), or the invalid encoding.
TextEncoding ExtractCharsetFromMetaContent(std::string_view content);
TextEncoding ExtractCharsetFromMetaContent(std::u16string_view content);

}  // namespace runtime_base

#endif  // RUNTIME_BASE_TEXT_META_CHARSET_PRESCAN_H_
