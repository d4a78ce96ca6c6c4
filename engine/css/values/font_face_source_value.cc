#include "engine/css/values/font_face_source_value.h"

#include "engine/css/cssom/style_serialization.h"
#include "engine/heap/string_accumulator.h"

namespace engine {

void FontFaceSourceValue::AppendText(StringAccumulator* out) const {
  if (local_) {
    out->AppendCString("local(");
    SerializeStyleString(RefStringSpan::FromRefString(absolute_or_name_.string()), out);
    out->AppendByte(')');
    return;
  }
  RefString url = SerializeStyleUrl(RefStringSpan::FromRefString(relative_.string()));
  out->AppendSpan(RefStringSpan::FromRefString(url));
  if (!format_.IsEmpty()) {
    out->AppendCString(" format(");
    SerializeStyleString(RefStringSpan::FromRefString(format_), out);
    out->AppendByte(')');
  }
}

bool FontFaceSourceValue::Equals(const FontFaceSourceValue& a, const FontFaceSourceValue& b) {
  return a.local_ == b.local_ && a.absolute_or_name_ == b.absolute_or_name_ &&
         a.format_ == b.format_;
}

}  // namespace engine
