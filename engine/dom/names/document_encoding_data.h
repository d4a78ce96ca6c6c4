// DocumentEncodingData: how a document's bytes became its text: the encoding, whether it was
// guessed from the content, and whether decoding met invalid bytes. A document made without
// bytes (by script, or empty) is UTF-8.
//
//   engine::DocumentEncodingData data;
//   data.encoding = runtime_base::FindTextEncoding("shift_jis");
//   document->SetEncodingData(data);

#ifndef ENGINE_DOM_NAMES_DOCUMENT_ENCODING_DATA_H_
#define ENGINE_DOM_NAMES_DOCUMENT_ENCODING_DATA_H_

#include "runtime_base/text/text_encoding.h"

namespace engine {

struct DocumentEncodingData {
  runtime_base::TextEncoding encoding = runtime_base::Utf8Encoding();
  bool detected_from_content = false;
  bool saw_decoding_error = false;
};

// Whether text of `encoding` is stored in visual order (the visual Hebrew encoding) rather than
// in logical order.
bool UsesVisualOrdering(runtime_base::TextEncoding encoding);

}  // namespace engine

#endif  // ENGINE_DOM_NAMES_DOCUMENT_ENCODING_DATA_H_
