// FontFaceSourceValue (class 24): one source of a font-face rule's src descriptor, a URL with an
// optional format, or a locally installed face named by its family name. A url source fetches
// its font file once, through the document's font fetcher, and keeps the resource in a
// FetchedFontHolder; later fetches reuse it.
//
//   auto* remote = FontFaceSourceValue::CreateUrl(absolute, relative, referrer, world);
//   remote->set_format(format);
//   if (remote->IsSupportedFormat()) FontResource* font = remote->Fetch(*document);
//   auto* local = FontFaceSourceValue::CreateLocal(name, world);
//
// Immutable once its grammar has set the format (the fetched font aside). Main thread (the
// values' heap).

#ifndef ENGINE_CSS_VALUES_FONT_FACE_SOURCE_VALUE_H_
#define ENGINE_CSS_VALUES_FONT_FACE_SOURCE_VALUE_H_

#include <stdint.h>

#include "engine/css/values/font_resource.h"
#include "engine/css/values/style_value.h"

namespace engine {

class Document;
class StringAccumulator;

// Keeps the font resource a source value fetched, as one of the resource's clients; before it
// is collected it stops being one.
class FetchedFontHolder final : public FontResourceClient {
 public:
  explicit FetchedFontHolder(FontResource* resource);
  FontResource* resource() const { return resource_; }
  const char* DebugName() const override { return "FetchedFontHolder"; }
  void PreFinalize();
  void Trace(GcTracer* tracer) const;

 private:
  FontResource* resource_ = nullptr;
};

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
  int32_t referrer_policy() const { return referrer_policy_; }
  void set_referrer_policy(int32_t policy) { referrer_policy_ = policy; }
  int32_t fetch_options() const { return fetch_options_; }
  void set_fetch_options(int32_t options) { fetch_options_ = options; }

  // Whether the font decoder reads the source: its format hint when it has one, else its URL
  // (data URLs are read; other URLs of SVG fonts are not).
  bool IsSupportedFormat() const;
  // The font file of a url source for `document`: fetched on the first call (null, and nothing
  // kept, when the fetch is refused), the same resource afterwards.
  FontResource* Fetch(Document& document) const;
  // The holder of the fetched font, null before the first fetch.
  FetchedFontHolder* fetched() const { return fetched_; }

  void AppendText(StringAccumulator* out) const;
  void TraceMembers(GcTracer* tracer) const;
  static bool Equals(const FontFaceSourceValue& a, const FontFaceSourceValue& b);

 private:
  InternedString absolute_or_name_;
  InternedString relative_;
  InternedString referrer_;
  RefString format_;
  int32_t referrer_policy_ = 0;
  int32_t world_;
  bool local_;
  int32_t fetch_options_ = 0;
  mutable FetchedFontHolder* fetched_ = nullptr;
};

}  // namespace engine

#endif  // ENGINE_CSS_VALUES_FONT_FACE_SOURCE_VALUE_H_
