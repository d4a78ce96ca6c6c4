// The encoding a meta element's attributes declare, by the HTML Standard: the charset attribute,
// or http-equiv="content-type" together with a content value naming a charset.
//
//   std::vector<engine::MetaAttribute> attributes = {{name, value}, ...};
//   runtime_base::TextEncoding encoding = engine::EncodingFromMetaAttributes(attributes);
//   engine::RefString label = engine::ExtractCharsetFromContent(content);   // "utf-8" or ""

#ifndef ENGINE_DOM_PARSER_META_CHARSET_H_
#define ENGINE_DOM_PARSER_META_CHARSET_H_

#include <vector>

#include "engine/heap/ref_string.h"
#include "runtime_base/text/text_encoding.h"

namespace engine {

struct MetaAttribute {
  RefString name;
  RefString value;
};

// The label after "charset=" in a content value (quoted or not), or the empty string when there
// is none or a quoted label is not closed.
RefString ExtractCharsetFromContent(const RefString& content);

// The encoding the attributes name, or the invalid encoding. The first charset or content
// attribute that yields a label decides; a content label counts only when an http-equiv
// attribute with the content-type text stands anywhere in the list.
runtime_base::TextEncoding EncodingFromMetaAttributes(const std::vector<MetaAttribute>& attributes);

// Same record, or equal 24-bit hashes and equal texts.
bool MarkupNameMatches(const RefStringRecord* a, const RefStringRecord* b);

}  // namespace engine

#endif  // ENGINE_DOM_PARSER_META_CHARSET_H_
