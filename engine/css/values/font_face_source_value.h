// FontFaceSourceValue (class 24): one source of a font-face rule's src descriptor, a URL with an
// optional format, or a locally installed face named by its family name.
//
//   auto* remote = FontFaceSourceValue::CreateUrl(absolute, relative, referrer, world);
//   remote->set_format(format);
//   auto* local = FontFaceSourceValue::CreateLocal(name, world);
//
// Immutable once its grammar has set the format. Main thread (the values' heap).

#ifndef ENGINE_CSS_VALUES_FONT_FACE_SOURCE_VALUE_H_
#define ENGINE_CSS_VALUES_FONT_FACE_SOURCE_VALUE_H_

#include <stdint.h>

#include "engine/css/values/style_value.h"

namespace engine {

class StringAccumulator;

class FontFaceSourceValue : public StyleValue {
 public:
  static FontFaceSourceValue* CreateUrl(InternedString absolute, InternedString relative,
                                        InternedString referrer, int32_t world) {
    return MakeStyleValue<FontFaceSourceValue>(std::move(absolute), std::move(relative),
                                               std::move(referrer), world, false);
  }
  static FontFaceSourceValue* CreateLocal(InternedString name, int32_t world) {
    return MakeStyleValue<FontFaceSourceValue>(std::move(name), InternedString(), InternedString(),
                                               world, true);
  }

  FontFaceSourceValue(InternedString absolute_or_name, InternedString relative,
                      InternedString referrer, int32_t world, bool local)
      : StyleValue(StyleValueClass::kFontFaceSource),
        absolute_or_name_(std::move(absolute_or_name)),
        relative_(std::move(relative)),
        referrer_(std::move(referrer)),
        world_(world),
        local_(local) {}
  ~FontFaceSourceValue() = default;

  bool is_local() const { return local_; }
  // The completed URL of a url source, the family name of a local one.
  const InternedString& absolute_or_name() const { return absolute_or_name_; }
  const InternedString& relative() const { return relative_; }
  const InternedString& referrer() const { return referrer_; }
  const RefString& format() const { return format_; }
  void set_format(RefString format) { format_ = std::move(format); }
  int32_t world() const { return world_; }

  void AppendText(StringAccumulator* out) const;
  static bool Equals(const FontFaceSourceValue& a, const FontFaceSourceValue& b);

 private:
  InternedString absolute_or_name_;
  InternedString relative_;
  InternedString referrer_;
  RefString format_;
  int32_t world_;
  bool local_;
};

}  // namespace engine

#endif  // ENGINE_CSS_VALUES_FONT_FACE_SOURCE_VALUE_H_
