// MediaList: the script view of a media query list (a sheet's media, or a media rule's). Every
// change is bracketed by the owning sheet's mutation protocol, so a list inside a shared parsed
// sheet makes the sheet copy its rules first.
//
//   MediaList* media = sheet->Media();
//   media->AppendMedium(text, &errors);   // a medium already there, or two media: no change
//   media->DeleteMedium(text, &errors);   // code 6 when no such medium
//
// Collected; main thread.

#ifndef ENGINE_CSS_CSSOM_MEDIA_LIST_H_
#define ENGINE_CSS_CSSOM_MEDIA_LIST_H_

#include <stdint.h>

#include "engine/bindings/core/wrappable_object.h"
#include "engine/heap/ref_string.h"
#include "runtime_base/heap/gc_tracer.h"

namespace engine {

using runtime_base::GcTracer;

class BindingErrorState;
class ParsedMediaQueryList;
class RuleWrapper;
class StyleSheet;

class MediaList final : public WrappableObject {
 public:
  static const WrapperTypeRecord kWrapperTypeRecord;
  const WrapperTypeRecord* GetWrapperTypeRecord() const override { return &kWrapperTypeRecord; }

  // Adds a reference to `queries`; one of `sheet` and `rule` is the owner.
  MediaList(ParsedMediaQueryList* queries, StyleSheet* sheet, RuleWrapper* rule);
  ~MediaList() override;
  MediaList(const MediaList&) = delete;
  MediaList& operator=(const MediaList&) = delete;

  RefString MediaText() const;
  void SetMediaText(const RefString& text);
  void AppendMedium(const RefString& text, BindingErrorState* errors);
  void DeleteMedium(const RefString& text, BindingErrorState* errors);
  uint32_t Length() const;
  // The text of query `index`; a null string past the end.
  RefString Item(uint32_t index) const;
  // Takes a new reference to `queries` and drops the old one.
  void Reattach(ParsedMediaQueryList* queries);
  ParsedMediaQueryList* queries() const { return queries_; }

  void Trace(GcTracer* tracer) const override;

 private:
  // The sheet whose mutation protocol brackets a change: the owner rule's sheet.
  StyleSheet* MutationScope() const;

  ParsedMediaQueryList* queries_;  // counted
  StyleSheet* parent_sheet_;
  RuleWrapper* parent_rule_;
};

}  // namespace engine

#endif  // ENGINE_CSS_CSSOM_MEDIA_LIST_H_
