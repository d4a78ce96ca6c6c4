/*
 * Implements the image values of styles: url images, cross-fades, paint images, gradient stops and
 * image sets. The functions at the end switch on the value class to compare, write, trace and
 * finalize a value, so a class must be handled in each of them. A cross-fade also has a loading
 * path: LoadSubimages fetches the operands and observes their contents, and later changes reach
 * the cross-fade's clients through its observer. Its size and opacity are worked out from both
 * operands.
 */
#include "engine/css/values/image_style_values.h"

#include <float.h>
#include <math.h>
#include <stdint.h>

#include <atomic>

#include "base/check/check.h"
#include "engine/css/properties/style_serialization.h"
#include "engine/css/properties/style_tables.h"
#include "engine/css/values/gradient_value_text.h"
#include "engine/css/values/numeric_style_value.h"
#include "engine/css/values/style_image.h"
#include "engine/css/values/token_sequence.h"
#include "engine/heap/gc_collection.h"
#include "engine/heap/ref_string_utf8.h"
#include "engine/heap/string_accumulator.h"
#include "runtime_base/url/parsed_url.h"

namespace engine {

namespace {

// True when the stop cannot be resolved without the element's style: a colour keyword such as
// currentcolor, or an offset in a font-relative unit such as em. AppendStop uses this to clear the
// gradient's font-independent bit.
bool DependsOnFont(const GradientStop& stop) {
  if (stop.color != nullptr && stop.color->IsA(StyleValueClass::kIdentifier)) {
    int32_t keyword = To<IdentifierStyleValue>(*stop.color).keyword();
    if (keyword == kKeywordWebkitLink || keyword == kKeywordWebkitActivelink ||
        keyword == kKeywordCurrentcolor || keyword == kKeywordWebkitText) {
      return true;
    }
  }
  if (stop.offset != nullptr && stop.offset->IsA(StyleValueClass::kNumeric)) {
    int32_t unit = To<NumericStyleValue>(*stop.offset).stored_unit();
    return unit == kUnitEms || unit == kUnitExs || unit == kUnitRems || unit == kUnitChs ||
           unit == kUnitQuirkyEms;
  }
  return false;
}

// `value` must not be null, as it is asked for its text at once.
void AppendValue(const StyleValue* value, StringAccumulator* out) {
  RefString text = value->ToText();
  out->AppendSpan(RefStringSpan::FromRefString(text));
}

}  // namespace

// --- Url images ---

ImageStyleValue* ImageStyleValue::CreateFromUrl(const runtime_base::ParsedUrl& url,
                                                const StyleImage* cached_image) {
  RefString text;
  MakeRefStringFromUtf8(&text, url.text().data(), url.text().size());
  InternedString interned(text);
  // The same interned text is passed twice, so a value made from a parsed url has no separate
  // relative spelling.
  auto* value = MakeStyleValue<ImageStyleValue>(interned, interned, InternedString(""), 1);
  value->cached_image_ = cached_image;
  return value;
}

// Returns a new value and leaves this one alone. The cached image is handed on, so the new value
// does not start out pending if this one was loaded.
ImageStyleValue* ImageStyleValue::WithAbsoluteUrl() const {
  std::string text = RefStringToUtf8(absolute_.string());
  return CreateFromUrl(runtime_base::ParsedUrl(text), cached_image_);
}

// --- Cross-fades ---

CrossFadeImageValue::CrossFadeImageValue(const StyleValue* from, const StyleValue* to,
                                         const StyleValue* amount)
    : GeneratedImageValue(StyleValueClass::kCrossFade), from_(from), to_(to), amount_(amount) {
  // PreFinalize has to run before the value goes away, because the contents may hold a pointer to
  // observer_, which lives inside this value.
  RegisterPreFinalizer(this);
}

void CrossFadeImageValue::PreFinalize() {
  if (from_content_ != nullptr) from_content_->RemoveObserver(&observer_);
  if (to_content_ != nullptr) to_content_->RemoveObserver(&observer_);
  from_content_ = nullptr;
  to_content_ = nullptr;
}

void CrossFadeImageValue::TraceMembers(GcTracer* tracer) const {
  tracer->TraceMember(from_);
  tracer->TraceMember(to_);
  tracer->TraceMember(amount_);
  tracer->TraceMember(from_content_);
  tracer->TraceMember(to_content_);
}

// Only operands that are url images themselves are replaced. The other operands and the amount are
// shared with the new value.
CrossFadeImageValue* CrossFadeImageValue::WithAbsoluteUrls() const {
  auto absolute = [](const StyleValue* operand) -> const StyleValue* {
    if (operand == nullptr || !operand->IsA(StyleValueClass::kImage)) return operand;
    return To<ImageStyleValue>(*operand).WithAbsoluteUrl();
  };
  return Create(absolute(from_), absolute(to_), amount_);
}

namespace {

bool IsOperandPending(const StyleValue* operand) {
  if (operand == nullptr) return false;
  switch (operand->value_class()) {
    // A url image is pending until it has a cached image; a nested cross-fade asks its own
    // operands in turn.
    case StyleValueClass::kImage:
      return To<ImageStyleValue>(*operand).cached_image() == nullptr;
    case StyleValueClass::kCrossFade:
      return To<CrossFadeImageValue>(*operand).IsPending();
    case StyleValueClass::kPaintImage:
      return true;
    default:
      return false;
  }
}

// Anything not yet known, such as an image that is not loaded or has no content, answers false. A
// nested generated image decides for itself, which makes this recursive for cross-fades.
bool IsOperandOpaque(const StyleValue* operand, const GeneratedImageClient* client) {
  if (operand == nullptr) return false;
  if (operand->IsA(StyleValueClass::kImage)) {
    const StyleImage* image = To<ImageStyleValue>(*operand).cached_image();
    return image != nullptr && image->Content() != nullptr && image->Content()->KnownToBeOpaque();
  }
  if (GeneratedImageValue::IsGeneratedImageClass(operand->value_class())) {
    return static_cast<const GeneratedImageValue*>(operand)->KnownToBeOpaque(client);
  }
  return false;
}

// The operand's image content for `document`: a url image is fetched (once) for it; a nested
// cross-fade loads its own operands and has no content of its own.
StyleImageContent* OperandContentFor(const StyleValue* operand, Document& document) {
  if (operand == nullptr) return nullptr;
  if (operand->IsA(StyleValueClass::kImage)) {
    const StyleImage* image = To<ImageStyleValue>(*operand).CacheImage(document, kNoCrossOrigin);
    return image != nullptr ? image->Content() : nullptr;
  }
  if (operand->IsA(StyleValueClass::kCrossFade)) {
    // Operands are held as const, but loading fills in the nested cross-fade's contents and its
    // loaded flag.
    const_cast<CrossFadeImageValue&>(To<CrossFadeImageValue>(*operand)).LoadSubimages(document);
  }
  return nullptr;
}

// Toward zero, saturated to the 32-bit range (NaN gives 0).
int32_t TruncatedInt(float value) {
  if (isnan(value)) return 0;
  float integral = truncf(value);
  // As a float this limit is 2147483648, one above INT32_MAX, so the comparison catches each value
  // that the cast below could not represent.
  if (integral >= 2147483647.0f) return INT32_MAX;
  if (integral <= -2147483648.0f) return INT32_MIN;
  return static_cast<int32_t>(integral);
}

// Rounds down where TruncatedInt rounds toward zero: -1.5 gives -2 here and -1 there. Limits and
// NaN are treated alike.
int32_t SaturatedInt(float value) {
  if (isnan(value)) return 0;
  float integral = floorf(value);
  if (integral >= 2147483647.0f) return INT32_MAX;
  if (integral <= -2147483648.0f) return INT32_MIN;
  return static_cast<int32_t>(integral);
}

}  // namespace

// One pending operand is enough here, whereas KnownToBeOpaque needs both operands to be opaque,
// since each shows through the other.
bool CrossFadeImageValue::IsPending() const {
  return IsOperandPending(from_) || IsOperandPending(to_);
}

bool CrossFadeImageValue::KnownToBeOpaque(const GeneratedImageClient* client) const {
  return IsOperandOpaque(from_, client) && IsOperandOpaque(to_, client);
}

// Moves the observer from the slot's old content to the new one. Loading again with unchanged
// content returns early, so the observer is not registered a second time for that slot.
void CrossFadeImageValue::Observe(StyleImageContent** slot, StyleImageContent* content) {
  if (*slot == content) return;
  if (*slot != nullptr) (*slot)->RemoveObserver(&observer_);
  if (content != nullptr) content->AddObserver(&observer_);
  *slot = content;
}

void CrossFadeImageValue::LoadSubimages(Document& document) {
  StyleImageContent* from = OperandContentFor(from_, document);
  StyleImageContent* to = OperandContentFor(to_, document);
  Observe(&from_content_, from);
  Observe(&to_content_, to);
  // Set last, so that on the first load a change reported while the observers are being attached
  // is ignored by the Observer methods.
  loaded_ = true;
}

// Gives the content only if it can be measured, and null for a failed, empty or missing image. A
// nested cross-fade also gives null, though asking for it loads its operands.
StyleImageContent* CrossFadeImageValue::OperandContent(const StyleValue* operand,
                                                       const GeneratedImageClient& client) const {
  StyleImageContent* content = OperandContentFor(operand, client.ClientDocument());
  if (content == nullptr) return nullptr;
  int32_t state = content->LoadingState();
  if (state == StyleImageContent::kLoadFailed || state == StyleImageContent::kDecodeFailed) {
    return nullptr;
  }
  gfx2d::ISize size = content->ImageSize();
  // An image sized by its container is exempt from the empty test; FixedSize asks it for a
  // concrete size instead.
  if (!content->HasContainerDependentSize() && (size.width < 1 || size.height < 1)) {
    return nullptr;
  }
  return content;
}

// Blends the two sizes by the amount and drops the fraction: 100x50 and 200x100 at 0.25 give 125 x
// 62.5, so 125x62. If either operand has no usable content the size is empty.
gfx2d::ISize CrossFadeImageValue::FixedSize(const GeneratedImageClient& client,
                                            ImageFloatSize default_object_size) const {
  StyleImageContent* from = OperandContent(from_, client);
  StyleImageContent* to = OperandContent(to_, client);
  if (from == nullptr || to == nullptr) return {};
  auto size_of = [default_object_size](const StyleImageContent* content) {
    if (!content->HasContainerDependentSize()) return content->ImageSize();
    return IntSizeFromFloatSize(content->ConcreteSize(default_object_size));
  };
  gfx2d::ISize from_size = size_of(from);
  gfx2d::ISize to_size = size_of(to);
  // Equal sizes skip the float blend, whose rounding could fall just below the whole number and
  // lose a pixel when truncated.
  if (from_size == to_size) return from_size;
  // With no plain numeric amount p stays 0, which yields the size of the first operand.
  float p = amount_ != nullptr && amount_->IsA(StyleValueClass::kNumeric)
                ? To<NumericStyleValue>(*amount_).FloatValueClamped()
                : 0;
  auto blend = [p](int32_t a, int32_t b) {
    return TruncatedInt(static_cast<float>(a) * (1 - p) + static_cast<float>(b) * p);
  };
  return {blend(from_size.width, to_size.width), blend(from_size.height, to_size.height)};
}

// Passes a change in either operand on to the clients of the whole cross-fade, but not before
// LoadSubimages has finished once.
void CrossFadeImageValue::Observer::StyleImageChanged() {
  if (value_->loaded_) value_->NotifyClientsImageChanged();
}

// An operand's content counts as about to be rendered when any client of the cross-fade will
// render it.
bool CrossFadeImageValue::Observer::StyleImageWillRender() {
  return value_->loaded_ && value_->AnyClientWillRenderImage();
}

gfx2d::ISize IntSizeFromFloatSize(ImageFloatSize size) {
  return {SaturatedInt(size.width), SaturatedInt(size.height)};
}

// Less than one whole pixel on either side is empty, so 0.5 x 100 is empty while 1 x 1 is not.
bool SizeIsEmpty(ImageFloatSize size) { return size.width < 1 || size.height < 1; }

// --- Paint images ---

namespace {
// Null until SetStylePainterFactory is called, so users of the getter must expect null.
StylePainterFactory g_painter_factory = nullptr;
}  // namespace

void SetStylePainterFactory(StylePainterFactory factory) { g_painter_factory = factory; }
StylePainterFactory GetStylePainterFactory() { return g_painter_factory; }

void PaintImageObserver::NotifyClients() const { value_->NotifyClientsImageChanged(); }

PaintImageValue::PaintImageValue(InternedString name)
    : GeneratedImageValue(StyleValueClass::kPaintImage), name_(std::move(name)), observer_(this) {}

// The value owns one reference to each argument and gives it back here.
PaintImageValue::~PaintImageValue() {
  for (TokenSequenceData* argument : arguments_) argument->Release();
}

namespace {
std::atomic<PaintImageValue::ArgumentTrace> g_argument_trace{nullptr};
}  // namespace

// Install the trace before any value gets parsed arguments, because TraceMembers calls it without
// a null test once parsed_ is not empty. Relaxed order is enough for the pointer to a function, as
// no other data is published through it.
void PaintImageValue::SetArgumentTrace(ArgumentTrace trace) {
  g_argument_trace.store(trace, std::memory_order_relaxed);
}

void PaintImageValue::TraceMembers(GcTracer* tracer) const {
  tracer->TraceMember(painter_);
  // Arguments are only ever parsed by the code that installed the trace.
  if (!parsed_.empty()) g_argument_trace.load(std::memory_order_relaxed)(tracer, parsed_);
}

// A single dependent stop clears the bit, and later independent stops do not set it again. Going
// past kMaxStops is a failed check, so callers must limit the count first.
void GradientStyleValue::AppendStop(const GradientStop& stop) {
  KILN_CHECK(stops_.size() < kMaxStops, "too many gradient stops");
  stops_.Append(stop);
  if (DependsOnFont(stop)) header_ &= ~kFontIndependentBit;
}

// Both values must be of one class: the switch looks at a's class alone and b is cast to match.
bool ImageValuesEqual(const StyleValue& a, const StyleValue& b) {
  switch (a.value_class()) {
    case StyleValueClass::kImage:
      // Urls are compared in absolute form, so two spellings that resolve to the same address are
      // equal even though their texts differ.
      return To<ImageStyleValue>(a).absolute() == To<ImageStyleValue>(b).absolute();
    case StyleValueClass::kCrossFade: {
      const auto& x = To<CrossFadeImageValue>(a);
      const auto& y = To<CrossFadeImageValue>(b);
      return StyleValue::MembersEqual(x.from(), y.from()) &&
             StyleValue::MembersEqual(x.to(), y.to()) &&
             StyleValue::MembersEqual(x.amount(), y.amount());
    }
    case StyleValueClass::kPaintImage: {
      const auto& x = To<PaintImageValue>(a);
      const auto& y = To<PaintImageValue>(b);
      // The counts are compared first because the loop indexes both argument lists by the same i.
      if (!(x.name() == y.name()) || x.arguments().size() != y.arguments().size()) return false;
      for (uint32_t i = 0; i < x.arguments().size(); ++i) {
        // Arguments are compared by their serialized text, so separate token sequences with the
        // same text are equal.
        if (!(x.arguments()[i]->Serialize() == y.arguments()[i]->Serialize())) return false;
      }
      return true;
    }
    case StyleValueClass::kLinearGradient:
    case StyleValueClass::kRadialGradient:
    case StyleValueClass::kConicGradient:
      return GradientValuesEqual(To<GradientStyleValue>(a), To<GradientStyleValue>(b));
    case StyleValueClass::kImageSet:
      return StyleValueList::ItemsEqual(To<StyleValueList>(a), To<StyleValueList>(b));
    default:
      return false;
  }
}

void AppendImageValueText(const StyleValue& value, StringAccumulator* out) {
  switch (value.value_class()) {
    case StyleValueClass::kImage: {
      // Writes the relative form, the one that equality does not look at.
      RefString url = SerializeStyleUrl(
          RefStringSpan::FromRefString(To<ImageStyleValue>(value).relative().string()));
      out->AppendSpan(RefStringSpan::FromRefString(url));
      return;
    }
    case StyleValueClass::kCrossFade: {
      const auto& fade = To<CrossFadeImageValue>(value);
      out->AppendCString("-webkit-cross-fade(");
      AppendValue(fade.from(), out);
      out->AppendCString(", ");
      AppendValue(fade.to(), out);
      out->AppendCString(", ");
      AppendValue(fade.amount(), out);
      out->AppendByte(')');
      return;
    }
    case StyleValueClass::kPaintImage: {
      const auto& paint = To<PaintImageValue>(value);
      out->AppendCString("paint(");
      SerializeStyleIdentifier(RefStringSpan::FromRefString(paint.name().string()), out);
      for (const TokenSequenceData* argument : paint.arguments()) {
        out->AppendCString(", ");
        RefString text = argument->Serialize();
        out->AppendSpan(RefStringSpan::FromRefString(text));
      }
      out->AppendByte(')');
      return;
    }
    case StyleValueClass::kLinearGradient:
    case StyleValueClass::kRadialGradient:
    case StyleValueClass::kConicGradient:
      AppendGradientText(To<GradientStyleValue>(value), out);
      return;
    case StyleValueClass::kImageSet: {
      const auto& set = To<StyleValueList>(value);
      out->AppendCString("-webkit-image-set(");
      for (uint32_t i = 0; i < set.size(); ++i) {
        // The list is flat, with an image at each even index and its scale at the odd index after
        // it. Items a, 1, b, 2 are written as "-webkit-image-set(a 1x, b 2x)".
        if (i != 0) out->AppendCString(i % 2 == 0 ? ", " : " ");
        AppendValue(set.item(i), out);
        if (i % 2 == 1) out->AppendByte('x');
      }
      out->AppendByte(')');
      return;
    }
    default:
      return;
  }
}

// Reports the heap members of a value to the collector; one left out could be freed while the
// value still points to it. Generated images have their computed images traced ahead of the
// switch, and url images trace theirs in their own case.
void TraceImageValue(const StyleValue& value, GcTracer* tracer) {
  if (GeneratedImageValue::IsGeneratedImageClass(value.value_class())) {
    static_cast<const GeneratedImageValue&>(value).computed_images().Trace(tracer);
  }
  switch (value.value_class()) {
    case StyleValueClass::kImage:
      tracer->TraceMember(To<ImageStyleValue>(value).cached_image());
      To<ImageStyleValue>(value).computed_images().Trace(tracer);
      return;
    case StyleValueClass::kCrossFade:
      To<CrossFadeImageValue>(value).TraceMembers(tracer);
      return;
    case StyleValueClass::kLinearGradient:
    case StyleValueClass::kRadialGradient:
    case StyleValueClass::kConicGradient: {
      const auto& g = To<GradientStyleValue>(value);
      // Goes by index, so a field added below kGradientFieldCount is traced without a change here.
      for (int32_t f = 0; f < kGradientFieldCount; ++f) {
        tracer->TraceMember(g.field(static_cast<GradientField>(f)));
      }
      // Each stop holds two heap pointers of its own, which tracing the fields does not reach.
      for (const GradientStop& stop : g.stops()) {
        tracer->TraceMember(stop.offset);
        tracer->TraceMember(stop.color);
      }
      return;
    }
    case StyleValueClass::kImageSet:
      To<ImageSetValue>(value).TraceMembers(tracer);
      return;
    case StyleValueClass::kPaintImage:
      To<PaintImageValue>(value).TraceMembers(tracer);
      return;
    default:
      return;
  }
}

// Runs the destructor of the concrete class, chosen by the class tag, and does not free the
// value's storage. A class without a case here is left undestroyed, so what its members own would
// not be released.
void FinalizeImageValue(StyleValue* value) {
  switch (value->value_class()) {
    case StyleValueClass::kImage:
      static_cast<ImageStyleValue*>(value)->~ImageStyleValue();
      return;
    case StyleValueClass::kCrossFade:
      static_cast<CrossFadeImageValue*>(value)->~CrossFadeImageValue();
      return;
    case StyleValueClass::kPaintImage:
      static_cast<PaintImageValue*>(value)->~PaintImageValue();
      return;
    case StyleValueClass::kLinearGradient:
    case StyleValueClass::kRadialGradient:
    case StyleValueClass::kConicGradient:
      static_cast<GradientStyleValue*>(value)->~GradientStyleValue();
      return;
    case StyleValueClass::kImageSet:
      static_cast<ImageSetValue*>(value)->~ImageSetValue();
      return;
    default:
      return;
  }
}

}  // namespace engine
