// ShadowRecordList: the box or text shadows of a computed style, in the order they were given.
//
//   StyleGroupRef<ShadowRecordList> shadows = StyleGroupRef<ShadowRecordList>::Create();
//   ShadowRecordList::MutableAccess(&shadows)->shadows.push_back({2, 2, 4, 0,
//   StyleColor::CurrentColor()});
//
// Offsets, blur and spread are in zoomed pixels. A style without shadows holds no list at all
// (a null reference), so "none" costs nothing. Shared between styles like the other groups.

#ifndef RUNTIME_BASE_STYLE_STYLE_SHADOW_DATA_H_
#define RUNTIME_BASE_STYLE_STYLE_SHADOW_DATA_H_

#include <vector>

#include "runtime_base/style/style_color.h"
#include "runtime_base/style/style_data_group.h"

namespace runtime_base {

struct ShadowRecord {
  float x = 0;
  float y = 0;
  float blur = 0;
  float spread = 0;
  StyleColor color = StyleColor::CurrentColor();
  bool inset = false;

  bool operator==(const ShadowRecord& other) const = default;
};

class ShadowRecordList : public StyleDataGroup<ShadowRecordList> {
 public:
  std::vector<ShadowRecord> shadows;

  bool operator==(const ShadowRecordList& other) const = default;
};

// Style resolution's name for one shadow record is ShadowSpec: its converters turn a shadow value
// into a ShadowSpec and a shadow list into a ShadowSpecList, the very records the style keeps and
// animations mix.
using ShadowSpec = ShadowRecord;
using ShadowSpecList = ShadowRecordList;

}  // namespace runtime_base

#endif  // RUNTIME_BASE_STYLE_STYLE_SHADOW_DATA_H_
