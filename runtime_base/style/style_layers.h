// LayerRecord and LayerData: the background layers of a computed style. A style's first layer is
// held inline in its LayerData group; further layers hang off it as a chain of records the first
// one owns.
//
//   StyleGroupRef<LayerData> layers = StyleGroupRef<LayerData>::Create();
//   LayerRecord* second = layers->first.AppendLayer();   // a second layer, owned by the chain
//   LayerData* writable = LayerData::MutableAccess(&layers);
//
// The number of layers is the number of images the style gives; the other fields' lists are
// repeated or cut to that number. Each record notes which of its fields a list reached
// (`is_set`), so a list shorter than the chain can be repeated over the layers it did not reach
// once the cascade is done (RepeatShorterLists), and the painter knows how many layers the image
// list made (ImageLayerCount).
//
// Copying a record copies the whole chain behind it (lengths retain their calculations);
// destroying it frees the chain. Both walk the chain in a loop, so a long list never recurses.
// Main thread only.

#ifndef RUNTIME_BASE_STYLE_STYLE_LAYERS_H_
#define RUNTIME_BASE_STYLE_STYLE_LAYERS_H_

#include <stdint.h>

#include "runtime_base/style/style_color.h"
#include "runtime_base/style/style_data_group.h"
#include "runtime_base/style/style_edges.h"
#include "runtime_base/style/style_length.h"

namespace runtime_base {

// The fields of a layer that style lists set one by one. Bit `1 << field` of a record's `is_set`
// says whether a list reached that field of the record.
enum class LayerField : uint8_t {
  kImage = 0,
  kAttachment,
  kClip,
  kOrigin,
  kRepeatX,
  kRepeatY,
  kBlendMode,
  kSize,
  kComposite,
  kMaskType,
  kPositionX,
  kPositionY,
};
inline constexpr uint8_t kLayerFieldCount = 12;

constexpr uint16_t LayerFieldBit(LayerField field) {
  return static_cast<uint16_t>(1u << static_cast<uint8_t>(field));
}

class LayerRecord {
 public:
  LayerRecord() = default;
  LayerRecord(const LayerRecord& other);
  LayerRecord& operator=(const LayerRecord& other) = delete;
  ~LayerRecord();

  const LayerRecord* next() const { return next_; }
  LayerRecord* next() { return next_; }
  // A new default layer at the end of the chain that starts here.
  LayerRecord* AppendLayer();
  // The number of layers from this one to the end of the chain.
  uint32_t LayerCount() const;
  // The number of layers the image list made, counted from this one: the records its list
  // reached, at least one.
  uint32_t ImageLayerCount() const;

  // Copies `field` of `from` into this record, with whether a list reached it.
  void CopyField(LayerField field, const LayerRecord& from);
  bool FieldEqual(LayerField field, const LayerRecord& other) const;

  // Repeats each field's list (the records its list reached, from this one on) over the records
  // behind them that it did not reach, as the lists' used values are. The image is not repeated:
  // layers past the image list have none. Records that the repetition fills keep their field
  // unset, so repeating again changes nothing.
  void RepeatShorterLists();
  // Whether RepeatShorterLists would change nothing.
  bool ShorterListsRepeated() const;
  // Whether a record behind this one was reached by no list; RemoveEmptyLayers unlinks and frees
  // those records (this one always stays).
  bool HasEmptyLayers() const;
  void RemoveEmptyLayers();

  // Null: no image.
  StyleImage* image = nullptr;
  void* reserved = nullptr;
  Length x_position = Length::Percent(0);
  Length y_position = Length::Percent(0);
  Length width = Length::Auto();
  Length height = Length::Auto();
  // Bits 0-1 and 2-3, 4-5: attachment, clip and origin; 6-8 and 9-11 the two repeat values;
  // 12-15 the blend mode; 16-17 the size kind (0 and 1 the keyword sizes, 2 the two lengths);
  // 18-22 the composite operator; 24-25 and 26-27 the edge keywords of the two positions; 28-29 a
  // mask layer's source type (0 auto, 1 alpha, 2 luminance).
  uint32_t bits = 2u << 16;
  // Bit 4: the x position has an edge keyword; bit 5: the y position.
  uint8_t flags = 0;
  // The fields a list reached (LayerFieldBit of each).
  uint16_t is_set = 0;

  // This layer and the chain behind it, field by field.
  bool operator==(const LayerRecord& other) const;

 private:
  void CopyFieldsFrom(const LayerRecord& other);
  bool FieldsEqual(const LayerRecord& other) const;

  LayerRecord* next_ = nullptr;
};

// Style resolution calls one layer of the background chain a background layer (a mask layer is
// the same record with its mask bit set).
using BackgroundLayer = LayerRecord;

class LayerData : public StyleDataGroup<LayerData> {
 public:
  LayerRecord first;
  StyleColor color = StyleColor::FromArgb(kTransparentColor);
  bool operator==(const LayerData& other) const = default;
};

}  // namespace runtime_base

#endif  // RUNTIME_BASE_STYLE_STYLE_LAYERS_H_
