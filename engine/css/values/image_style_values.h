// The image value classes: url images (class 13), cross-fades (15), paint images (16), linear,
// radial and conic gradients (17, 18, 19) and image sets (41). The generic StyleValue operations
// (equality, text, tracing, finalisation) reach them through the functions at the end.
//
//   auto* gradient = GradientStyleValue::Create(StyleValueClass::kLinearGradient,
//                                               kGradientTypeLinear, /*repeating=*/false);
//   gradient->AppendStop({nullptr, red});
//   gradient->AppendStop({percent_50, blue});
//   gradient->IsFontIndependent();        // false once a stop depends on the font or colour
//
// Values are built by one grammar and immutable afterwards. Main thread (the values' heap).

#ifndef ENGINE_CSS_VALUES_IMAGE_STYLE_VALUES_H_
#define ENGINE_CSS_VALUES_IMAGE_STYLE_VALUES_H_

#include <stdint.h>

#include "engine/css/values/style_value.h"
#include "engine/heap/buffer_vector.h"

namespace engine {

class Document;
class StringAccumulator;
class StyleImage;
class TokenSequenceData;

// --- Class 13: an image named by a URL ---
class ImageStyleValue : public StyleValue {
 public:
  ImageStyleValue(InternedString relative, InternedString absolute, InternedString referrer,
                  int32_t referrer_policy)
      : StyleValue(StyleValueClass::kImage),
        relative_(std::move(relative)),
        absolute_(std::move(absolute)),
        referrer_(std::move(referrer)),
        referrer_policy_(referrer_policy) {}
  const InternedString& relative() const { return relative_; }
  const InternedString& absolute() const { return absolute_; }
  const InternedString& referrer() const { return referrer_; }
  int32_t referrer_policy() const { return referrer_policy_; }
  // Empty: the default style initiator name.
  const InternedString& initiator_name() const { return initiator_name_; }
  void set_initiator_name(InternedString name) { initiator_name_ = std::move(name); }

  // Fetching (style_image.cc). The value keeps the image its first fetch made, the invalid
  // image when the fetch gave no content; later calls answer it without fetching again.
  const StyleImage* CacheImage(Document& document, int32_t cross_origin) const;
  // Completes the relative URL against the document again; a different result replaces the
  // absolute URL and drops the kept image (the next CacheImage fetches again).
  void ReResolveUrl(Document& document) const;
  // Tells the document's fetcher of the load the kept image stands for (for inspection tools).
  void RestoreCachedResourceIfNeeded(Document& document) const;
  const StyleImage* cached_image() const { return cached_image_; }

 private:
  InternedString relative_;
  // Note: the resolved URL and the fetched image are a cache of the value, not part of it:
  // equality and text read only the URLs as parsed.
  mutable InternedString absolute_;
  InternedString referrer_;
  int32_t referrer_policy_;
  InternedString initiator_name_;
  mutable const StyleImage* cached_image_ = nullptr;
};

// --- Class 15: two images and the amount of the second (a number 0..1) ---
class CrossFadeImageValue : public StyleValue {
 public:
  CrossFadeImageValue(const StyleValue* from, const StyleValue* to, const StyleValue* amount)
      : StyleValue(StyleValueClass::kCrossFade), from_(from), to_(to), amount_(amount) {}
  const StyleValue* from() const { return from_; }
  const StyleValue* to() const { return to_; }
  const StyleValue* amount() const { return amount_; }

 private:
  const StyleValue* from_;
  const StyleValue* to_;
  const StyleValue* amount_;
};

// --- Class 16: an image drawn by a named painter, with its arguments as token lists ---
class PaintImageValue : public StyleValue {
 public:
  explicit PaintImageValue(InternedString name)
      : StyleValue(StyleValueClass::kPaintImage), name_(std::move(name)) {}
  ~PaintImageValue();
  const InternedString& name() const { return name_; }
  const BufferVector<TokenSequenceData*>& arguments() const { return arguments_; }
  // Takes over the caller's reference.
  void AppendArgument(TokenSequenceData* argument) { arguments_.Append(argument); }

 private:
  InternedString name_;
  BufferVector<TokenSequenceData*> arguments_;
};

// --- Classes 17, 18, 19: gradients ---
inline constexpr int32_t kGradientTypeLegacyLinear = 0;
inline constexpr int32_t kGradientTypeLegacyRadial = 1;
inline constexpr int32_t kGradientTypePrefixedLinear = 2;
inline constexpr int32_t kGradientTypePrefixedRadial = 3;
inline constexpr int32_t kGradientTypeLinear = 4;
inline constexpr int32_t kGradientTypeRadial = 5;
inline constexpr int32_t kGradientTypeConic = 6;

struct GradientStop {
  const StyleValue* offset = nullptr;  // null for a stop at an implied position
  const StyleValue* color = nullptr;   // null for a colour hint
};

// Fields a gradient class does not use stay null.
enum GradientField : int32_t {
  kGradientFirstX = 0,
  kGradientFirstY,
  kGradientSecondX,
  kGradientSecondY,
  kGradientAngle,         // linear: the angle; conic: the starting angle
  kGradientFirstRadius,   // radial
  kGradientSecondRadius,  // radial
  kGradientShape,         // radial
  kGradientSizeKeyword,   // radial
  kGradientHorizontalSize,
  kGradientVerticalSize,
  kGradientFieldCount,
};

class GradientStyleValue : public StyleValue {
 public:
  // Header bit 0: repeating; bit 1: the legacy stops are sorted; bit 2: no stop depends on the
  // font or the current colour (so the value's images may be cached per size).
  static constexpr uint32_t kRepeatingBit = 1;
  static constexpr uint32_t kDeprecatedStopsSortedBit = 2;
  static constexpr uint32_t kFontIndependentBit = 4;
  static constexpr uint32_t kMaxStops = 0x800000;

  GradientStyleValue(StyleValueClass c, int32_t type, bool repeating)
      : StyleValue(c, kFontIndependentBit | (repeating ? kRepeatingBit : 0)), type_(type) {}
  static GradientStyleValue* Create(StyleValueClass c, int32_t type, bool repeating) {
    return MakeStyleValue<GradientStyleValue>(c, type, repeating);
  }

  int32_t type() const { return type_; }
  bool repeating() const { return (header_ & kRepeatingBit) != 0; }
  bool IsFontIndependent() const { return (header_ & kFontIndependentBit) != 0; }
  bool IsCacheable() const { return IsFontIndependent(); }
  bool deprecated_stops_sorted() const { return (header_ & kDeprecatedStopsSortedBit) != 0; }
  const BufferVector<GradientStop>& stops() const { return stops_; }
  const StyleValue* field(GradientField f) const { return fields_[f]; }
  void SetField(GradientField f, const StyleValue* value) { fields_[f] = value; }
  // Appends a stop and clears the font-independence bit when the stop depends on the font.
  void AppendStop(const GradientStop& stop);
  // Sorts the stops of a legacy gradient by position once, stably (equal positions keep their
  // order), and marks them sorted; later calls change nothing (gradient_stops.cc).
  void SortDeprecatedStopsOnce() const;

 private:
  int32_t type_;
  BufferVector<GradientStop> stops_;
  const StyleValue* fields_[kGradientFieldCount] = {};
};

// --- Class 41: images and their scale numbers, alternating ---
class ImageSetValue : public StyleValueList {
 public:
  ImageSetValue() : StyleValueList(StyleValueClass::kImageSet, kCommaSeparator) {}
  static ImageSetValue* Create() { return MakeStyleValue<ImageSetValue>(); }
};

// The generic operations of these classes (called by StyleValue's own).
bool ImageValuesEqual(const StyleValue& a, const StyleValue& b);
void AppendImageValueText(const StyleValue& value, StringAccumulator* out);
void TraceImageValue(const StyleValue& value, GcTracer* tracer);
void FinalizeImageValue(StyleValue* value);

}  // namespace engine

#endif  // ENGINE_CSS_VALUES_IMAGE_STYLE_VALUES_H_
