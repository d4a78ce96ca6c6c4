// NamedGridAreaMap: the named areas of a grid template, from an area name to the rectangle of
// grid lines it covers, used by grid-template-areas values and by computed grid styles.
//
//   NamedGridAreaMap areas;
//   areas.Add(name, GridCellRect{{0, 2, true}, {0, 1, true}});   // an existing name keeps its area
//   if (const GridCellRect* rect = areas.Find(name)) ...
//   NamedGridAreaMap copy;
//   NamedGridAreaMap::Copy(&copy, areas);   // sized for the source's names
//
// Names are compared by their text and hold one reference each. The table is an open hash table
// of at least 8 buckets in a plain block; maps belong to one thread.

#ifndef ENGINE_CSS_VALUES_GRID_AREA_NAMES_H_
#define ENGINE_CSS_VALUES_GRID_AREA_NAMES_H_

#include <stdint.h>

#include <utility>

#include "engine/heap/open_hash_table.h"
#include "engine/heap/ref_string.h"

namespace engine {

// Grid lines of one axis: [start, end), starts clamped to -1000..999, ends to -999..1000.
struct GridSpan {
  int32_t start = 0;
  int32_t end = 0;
  bool definite = false;
  bool operator==(const GridSpan& other) const {
    return start == other.start && end == other.end && definite == other.definite;
  }
};

// The columns, then the rows, an area covers.
struct GridCellRect {
  GridSpan columns;
  GridSpan rows;
  bool operator==(const GridCellRect& other) const {
    return columns == other.columns && rows == other.rows;
  }
};

class NamedGridAreaMap {
 public:
  using Table = OpenHashTable<RefStringKeyTraits, GridCellRect>;
  using Bucket = Table::Bucket;

  NamedGridAreaMap() = default;
  NamedGridAreaMap(const NamedGridAreaMap&) = delete;
  NamedGridAreaMap& operator=(const NamedGridAreaMap&) = delete;

  // Makes `destination` an independent copy of `source`, with room for twice the smallest power
  // of two above the source's name count (at least 8 buckets).
  static void Copy(NamedGridAreaMap* destination, const NamedGridAreaMap& source);
  // The same names with the same rectangles, whatever the capacity or insertion order.
  static bool Equals(const NamedGridAreaMap& a, const NamedGridAreaMap& b);

  // Adds `name` (not null) with `area`; a present name keeps its area. Returns (bucket, is new).
  std::pair<Bucket*, bool> Add(const RefString& name, const GridCellRect& area);
  Bucket* FindBucket(const RefString& name) const;
  const GridCellRect* Find(const RefString& name) const;
  GridCellRect* FindMutable(const RefString& name);

  uint32_t size() const { return table_.size(); }
  uint32_t capacity() const { return table_.table_size(); }
  // Calls `visit(name record, rect)` for every area, in bucket order.
  template <typename Visitor>
  void ForEach(Visitor&& visit) const {
    const_cast<Table&>(table_).ForEach(
        [&](const Bucket& bucket) { visit(bucket.key, bucket.value); });
  }

 private:
  Table table_;
};

}  // namespace engine

#endif  // ENGINE_CSS_VALUES_GRID_AREA_NAMES_H_
