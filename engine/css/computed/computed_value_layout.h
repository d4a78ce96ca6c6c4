// ComputedValueLayout: what the computed-value conversions read of an element's layout node, so
// that sizes, spacings and insets can report their used values once the element is laid out.
//
//   ComputedValueContext context{&layout_facts, parent_style};
//   const StyleValue* width = StyleValueForProperty(kPropertyWidth, *style, context);
//
// The style code sits below layout, so it reads the node through this interface; layout nodes
// implement it when layout answers these queries itself (until then, tests supply the facts).
// All lengths are in layout units (1/64 pixel) and all sums saturate. Main thread only, after the
// caller has brought layout up to date.

#ifndef ENGINE_CSS_COMPUTED_COMPUTED_VALUE_LAYOUT_H_
#define ENGINE_CSS_COMPUTED_COMPUTED_VALUE_LAYOUT_H_

#include <stdint.h>

#include <vector>

#include "runtime_base/layout/subpixel_geometry.h"
#include "runtime_base/layout/subpixel_length.h"
#include "runtime_base/style/style_length.h"

namespace runtime_base {
class ComputedStyle;
}

namespace engine {

using runtime_base::SubpixelLength;
using runtime_base::SubpixelRect;

class ComputedValueLayout {
 public:
  // How the box is positioned.
  enum Positioning : int32_t {
    kStaticPositioning = 0,
    kRelativePositioning = 1,
    kOutOfFlowPositioning = 2,
    kStickyPositioning = 3,
  };
  // Node flag bits that the used-size test reads.
  static constexpr uint32_t kSizeUnresolvedFlag = 1u << 17;
  static constexpr uint32_t kSizeResolvedAnywayFlag = 1u << 18;
  // Node kinds: a box that has a used size of its own, and one that keeps none (inline boxes).
  static constexpr int32_t kSizedBoxKind = 48;
  static constexpr int32_t kUnsizedBoxKind = 49;
  // A container of grid tracks.
  static constexpr int32_t kTrackContainerKind = 22;

  virtual ~ComputedValueLayout() = default;

  virtual bool IsBox() const = 0;
  virtual Positioning PositioningKind() const = 0;
  virtual SubpixelRect FrameRect() const = 0;
  virtual uint32_t Flags() const = 0;
  virtual bool IsOfKind(int32_t kind) const = 0;
  // Null when the node has none.
  virtual const ComputedValueLayout* ContainingBlock() const = 0;

  virtual SubpixelLength BorderBoxWidth() const = 0;
  virtual SubpixelLength BorderBoxHeight() const = 0;
  virtual SubpixelLength BorderTop() const = 0;
  virtual SubpixelLength BorderLeft() const = 0;
  virtual SubpixelLength MarginTop() const = 0;
  virtual SubpixelLength MarginBottom() const = 0;
  virtual SubpixelLength MarginLeft() const = 0;
  virtual SubpixelLength MarginRight() const = 0;
  virtual SubpixelLength PercentBaseWidth() const = 0;
  virtual SubpixelLength PercentBaseHeight() const = 0;
  virtual bool ScrollbarOnLeft() const = 0;
  virtual SubpixelLength ClientWidth() const = 0;
  virtual SubpixelLength ClientHeight() const = 0;
  // In whole pixels.
  virtual int32_t VerticalScrollbarWidth() const = 0;
  // A track container's used column (or row) sizes in order, and how many of those tracks its
  // automatic repetition made; false when the node has laid out no tracks.
  virtual bool UsedTrackSizes(bool columns, std::vector<SubpixelLength>* sizes,
                              int64_t* repeated_tracks) const {
    return false;
  }

  // The left edge of the client area: the left border, and a scrollbar placed on the left.
  SubpixelLength ClientLeftOffset() const;
  // The content box: the client area less the paddings of `style`.
  SubpixelRect ContentBoxRect(const runtime_base::ComputedStyle& style) const;
  // The rectangle whose size the size properties report: zero for a node that is not a box, the
  // frame size when the style's sizes measure the border box, else the content box.
  SubpixelRect UsedSizeRect(const runtime_base::ComputedStyle& style) const;
  // Whether the node has a size of its own to report.
  bool HasUsedSize() const;
};

// Whether reading `property` of an element with layout node `node` (null: none) and style `style`
// needs layout brought up to date first: the values that report used sizes, insets, origins and
// tracks, and margins and paddings that are not fixed.
bool ComputedValueNeedsLayout(int32_t property, const ComputedValueLayout* node,
                              const runtime_base::ComputedStyle& style);

// A length resolved against `base` in layout units: percentages of the base, calculations
// evaluated, fixed lengths as they are, every other type 0.
SubpixelLength ResolveLayoutLength(const runtime_base::Length& length, SubpixelLength base);

// What a conversion may consult besides the style: the element's layout node and the style of
// the element's parent (both null when absent).
struct ComputedValueContext {
  const ComputedValueLayout* layout = nullptr;
  const runtime_base::ComputedStyle* parent_style = nullptr;
};

}  // namespace engine

#endif  // ENGINE_CSS_COMPUTED_COMPUTED_VALUE_LAYOUT_H_
