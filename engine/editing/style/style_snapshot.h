// StyleSnapshot: a style an edit carries: the typing style the next typed text takes, or the style an
// apply-style command applies. It holds its own mutable copy of a property set and a font-size
// delta (kNoFontSizeDelta when none).
//
//   StyleSnapshot* style = StyleSnapshot::FromPropertySet(set);   // copies `set`
//   StyleSnapshot* block = style->TakeBlockProperties();       // moves text-align and the like out
//
// Collected heap; main thread only.

#ifndef ENGINE_EDITING_STYLE_STYLE_SNAPSHOT_H_
#define ENGINE_EDITING_STYLE_STYLE_SNAPSHOT_H_

#include <stdint.h>

#include "engine/heap/ref_string.h"
#include "runtime_base/heap/gc_tracer.h"

namespace engine {

class MutablePropertySet;
class PropertySet;

inline constexpr float kNoFontSizeDelta = 0.0f;

class StyleSnapshot final {
 public:
  explicit StyleSnapshot(MutablePropertySet* properties) : properties_(properties) {}

  // A record with a copy of `set` (null stays null).
  static StyleSnapshot* FromPropertySet(const PropertySet* set);

  MutablePropertySet* properties() const { return properties_; }
  float font_size_delta() const { return font_size_delta_; }
  // No entries and no font-size delta.
  bool IsEmpty() const;
  // `set`'s properties override this style's, one by one.
  void OverrideWith(const PropertySet& set);
  // The paragraph-level properties (alignment, indent, line height), taken out of this style into
  // a new one (empty when there are none).
  StyleSnapshot* TakeBlockProperties();
  // The declarations as style-attribute text (empty for none).
  RefString AsText() const;

  void Trace(runtime_base::GcTracer* tracer) const;

 private:
  MutablePropertySet* properties_;
  uint32_t words_[2] = {0, 0};
  float font_size_delta_ = kNoFontSizeDelta;
};

}  // namespace engine

#endif  // ENGINE_EDITING_STYLE_STYLE_SNAPSHOT_H_
