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

#include <vector>

#include "engine/css/values/generated_image_value.h"
#include "engine/css/values/style_image.h"
#include "engine/css/values/style_painter.h"
#include "engine/css/values/style_value.h"
#include "engine/heap/buffer_vector.h"

namespace runtime_base {
class ParsedUrl;
}  // namespace runtime_base

namespace engine {

class Document;
class StringAccumulator;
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
  ComputedImageCache& computed_images() const { return computed_images_; }

  // A value for a parsed URL: written and absolute text both the URL's text, no referrer,
  // referrer policy 1, and `cached_image` (may be null) as the fetched image.
  static ImageStyleValue* CreateFromUrl(const runtime_base::ParsedUrl& url,
                                        const StyleImage* cached_image);
  // The value of this one's absolute URL parsed again, keeping the fetched image.
  ImageStyleValue* WithAbsoluteUrl() const;

 private:
  InternedString relative_;
  // Note: the resolved URL and the fetched image are a cache of the value, not part of it:
  // equality and text read only the URLs as parsed.
  mutable InternedString absolute_;
  InternedString referrer_;
  int32_t referrer_policy_;
  InternedString initiator_name_;
  mutable const StyleImage* cached_image_ = nullptr;
  mutable ComputedImageCache computed_images_;
};

// --- Class 15: two images and the amount of the second (a number 0..1) ---
class CrossFadeImageValue : public GeneratedImageValue {
 public:
  // Registers the value's pre-finalizer with the calling thread's heap (it detaches the value
  // from the images it observes).
  CrossFadeImageValue(const StyleValue* from, const StyleValue* to, const StyleValue* amount);
  static CrossFadeImageValue* Create(const StyleValue* from, const StyleValue* to,
                                     const StyleValue* amount) {
    return MakeStyleValue<CrossFadeImageValue>(from, to, amount);
  }
  const StyleValue* from() const { return from_; }
  const StyleValue* to() const { return to_; }
  const StyleValue* amount() const { return amount_; }

  // A copy whose url operands are replaced by their absolute-url forms.
  CrossFadeImageValue* WithAbsoluteUrls() const;
  // Whether an operand still waits for its image: a url image not yet fetched, a pending
  // cross-fade, or a paint image.
  bool IsPending() const;
  // Both operands paint opaque pixels for `client`.
  bool KnownToBeOpaque(const GeneratedImageClient* client) const;
  // Fetches the operands' images for `document` (nested cross-fades load their own) and observes
  // them; afterwards image changes reach this value's clients.
  void LoadSubimages(Document& document);
  // The size of the blend for a client, from both operands' images (container-sized ones taking
  // `default_object_size`): their size when equal, else the size between them at the amount;
  // (0, 0) while an operand has no image.
  gfx2d::ISize FixedSize(const GeneratedImageClient& client,
                         ImageFloatSize default_object_size) const;
  bool loaded() const { return loaded_; }
  StyleImageContent* from_content() const { return from_content_; }
  StyleImageContent* to_content() const { return to_content_; }

  void PreFinalize();
  void TraceMembers(GcTracer* tracer) const;

 private:
  // Forwards the observed images' changes to the value's clients once it has loaded.
  class Observer final : public StyleImageObserver {
   public:
    explicit Observer(CrossFadeImageValue* value) : value_(value) {}
    void StyleImageChanged() override;
    bool StyleImageWillRender() override;

   private:
    CrossFadeImageValue* value_;
  };

  // The operand's image content for a client's document, when it shows something.
  StyleImageContent* OperandContent(const StyleValue* operand,
                                    const GeneratedImageClient& client) const;
  void Observe(StyleImageContent** slot, StyleImageContent* content);

  const StyleValue* from_;
  const StyleValue* to_;
  const StyleValue* amount_;
  StyleImageContent* from_content_ = nullptr;
  StyleImageContent* to_content_ = nullptr;
  Observer observer_{this};
  bool loaded_ = false;
};

// --- Class 16: an image drawn by a named painter, with its arguments as token lists ---
// The painter (style_painter.h) is made on the first image request, through the factory the
// scripting layer installs, for the client's document. Arguments are parsed against the syntaxes
// the painter declares once it is ready (kept from then on); a count or a syntax that does not
// fit makes the value invalid for good, and an invalid value gives no image. The painter gets the
// arguments' typed values (what scripts see of style values). While painted image
// arguments are switched off the painter is asked without arguments.
class PaintImageValue : public GeneratedImageValue {
 public:
  explicit PaintImageValue(InternedString name);
  ~PaintImageValue();
  const InternedString& name() const { return name_; }
  const BufferVector<TokenSequenceData*>& arguments() const { return arguments_; }
  // Takes over the caller's reference.
  void AppendArgument(TokenSequenceData* argument) { arguments_.Append(argument); }

  // The painter's image for `client` at `size`; null without a painter, while it is not ready
  // or when the arguments do not fit. This and ParseArguments are defined above the values, with
  // the parse and the typed values they use (engine/css/cssom/paint_image_value_arguments.cc).
  base::RefPtr<gfx2d::Image> Image(const GeneratedImageClient& client, gfx2d::ISize size,
                                   int32_t zoom) const;
  // Whether the painter may be asked (parsing the arguments first when they are not yet).
  bool ParseArguments() const;
  bool invalid_arguments() const { return invalid_arguments_; }
  StylePainter* painter() const { return painter_; }
  // The typed values of the parsed arguments, null until they parsed.
  const std::vector<TypedStyleValue*>* parsed_arguments() const {
    return has_parsed_ ? &parsed_ : nullptr;
  }
  PaintImageObserver* observer() const { return &observer_; }
  void TraceMembers(GcTracer* tracer) const;

  // Traces the typed values of parsed arguments. The values' class lies above the style values, so
  // the code that parses the arguments into them (ParseArguments) installs the trace before any
  // value holds one.
  using ArgumentTrace = void (*)(GcTracer* tracer, const std::vector<TypedStyleValue*>& values);
  static void SetArgumentTrace(ArgumentTrace trace);

 private:
  InternedString name_;
  BufferVector<TokenSequenceData*> arguments_;
  mutable bool invalid_arguments_ = false;
  mutable StylePainter* painter_ = nullptr;
  mutable PaintImageObserver observer_;
  mutable bool has_parsed_ = false;
  mutable std::vector<TypedStyleValue*> parsed_;
};

// An integer size from a fractional one: each side floored, saturated to the 32-bit range (NaN
// gives 0).
gfx2d::ISize IntSizeFromFloatSize(ImageFloatSize size);
// Whether a size has a side below 1.
bool SizeIsEmpty(ImageFloatSize size);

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

class GradientImage;

class GradientStyleValue : public GeneratedImageValue {
 public:
  // Header bit 0: repeating; bit 1: the legacy stops are sorted; bit 2: no stop depends on the
  // font or the current colour (so the value's images may be cached per size).
  static constexpr uint32_t kRepeatingBit = 1;
  static constexpr uint32_t kDeprecatedStopsSortedBit = 2;
  static constexpr uint32_t kFontIndependentBit = 4;
  static constexpr uint32_t kMaxStops = 0x800000;

  GradientStyleValue(StyleValueClass c, int32_t type, bool repeating)
      : GeneratedImageValue(c, kFontIndependentBit | (repeating ? kRepeatingBit : 0)),
        type_(type) {}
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

  // The image cache of a gradient holds gradient images (gradient_image.cc): as CachedImage
  // and CacheImage, for the shader-backed kind.
  GradientImage* CachedGradientImage(GeneratedImageClient* client, gfx2d::ISize size);
  void CacheGradientImage(gfx2d::ISize size, base::RefPtr<GradientImage> image);

 private:
  int32_t type_;
  BufferVector<GradientStop> stops_;
  const StyleValue* fields_[kGradientFieldCount] = {};
};

// One image of an image set, as it is fetched: its URL, referrer and resolution factor.
struct ImageSetCandidate {
  InternedString url;
  InternedString referrer;
  int32_t referrer_policy = 0;
  float scale_factor = 1;
};

// --- Class 41: images and their scale numbers, alternating ---
// Of its images, the set loads the one that fits a device scale factor best: the smallest
// factor at least the scale, else the largest. It keeps the image of the last scale asked for.
class ImageSetValue : public StyleValueList {
 public:
  ImageSetValue() : StyleValueList(StyleValueClass::kImageSet, kCommaSeparator) {}
  static ImageSetValue* Create() { return MakeStyleValue<ImageSetValue>(); }

  // The image for `scale_factor` (never null: a fetch without content gives the invalid image
  // of the candidate's URL), fetched with `cross_origin` unless the same scale was asked last.
  const StyleImage* CachedImage(Document& document, float scale_factor, int32_t cross_origin) const;
  // A new set whose images are remade from their absolute URLs (keeping their fetched images).
  ImageSetValue* WithAbsoluteUrls() const;
  // The candidates by ascending factor (built on first use; equal factors keep their order).
  const std::vector<ImageSetCandidate>& Candidates() const;
  const ImageSetCandidate& BestCandidate(float scale_factor) const;
  const StyleImage* cached_image() const { return cached_image_; }
  // The scale factor the held image was chosen for.
  float cached_scale() const { return cached_scale_; }
  ComputedImageCache& computed_images() const { return computed_images_; }
  void TraceMembers(GcTracer* tracer) const;

 private:
  mutable float cached_scale_ = 1;
  mutable const StyleImage* cached_image_ = nullptr;
  mutable ComputedImageCache computed_images_;
  mutable std::vector<ImageSetCandidate> candidates_;
};

// The generic operations of these classes (called by StyleValue's own).
bool ImageValuesEqual(const StyleValue& a, const StyleValue& b);
void AppendImageValueText(const StyleValue& value, StringAccumulator* out);
void TraceImageValue(const StyleValue& value, GcTracer* tracer);
void FinalizeImageValue(StyleValue* value);

}  // namespace engine

#endif  // ENGINE_CSS_VALUES_IMAGE_STYLE_VALUES_H_
