/*
 * Turns canvas calls into dictionaries of values and passes the calls on to the wrapped canvas.
 * Small helpers convert geometry, colours, filters and paths, and the overrides share one pattern:
 * construct an Op, add the arguments under their keys, then forward. The Op is a local object, so
 * its destructor runs after the forwarded call has returned; there it works out the elapsed time
 * and appends the finished entry to ops_. An entry holds cmd_string, info (a list of one-key
 * dictionaries) and cmd_time, which GetOpTime reads back by index.
 */
#include "app/graphics/debug_canvas.h"

#include <string>

#include "base/time/time_values.h"
#include "gfx2d/blend_mode.h"
#include "gfx2d/color_filter.h"
#include "gfx2d/image_filter.h"
#include "gfx2d/path.h"
#include "gfx2d/picture.h"
#include "gfx2d/region.h"
#include "gfx2d/rounded_rectangle.h"
#include "gfx2d/text_blob.h"
#include "gfx2d/text_encoding.h"

namespace app {
namespace {

using base::Value;
using base::ValueDictionary;
using base::ValueList;

std::unique_ptr<Value> Number(double v) { return base::MakeDoubleValue(v); }

// Wraps a finished local container in the heap-allocated Value that StoreForKey and AddLast take.
// Callers hand the container over with std::move and don't touch it afterwards; List does the same
// for lists.
std::unique_ptr<Value> Dict(ValueDictionary&& dict) {
  return std::make_unique<Value>(Value::CopyFrom(dict));
}
std::unique_ptr<Value> List(ValueList&& list) {
  return std::make_unique<Value>(Value::CopyFrom(list));
}

std::unique_ptr<Value> PointToValue(gfx2d::Point p) {
  ValueDictionary d;
  d.StoreForKey("x", Number(p.x));
  d.StoreForKey("y", Number(p.y));
  return Dict(std::move(d));
}

// Stores the four edges, not an origin and a size, so a reader gets the width as right minus left.
std::unique_ptr<Value> RectToValue(const gfx2d::Rect& r) {
  ValueDictionary d;
  d.StoreForKey("left", Number(r.left));
  d.StoreForKey("top", Number(r.top));
  d.StoreForKey("right", Number(r.right));
  d.StoreForKey("bottom", Number(r.bottom));
  return Dict(std::move(d));
}

std::unique_ptr<Value> SizeToValue(float width, float height) {
  ValueDictionary d;
  d.StoreForKey("width", Number(width));
  d.StoreForKey("height", Number(height));
  return Dict(std::move(d));
}

// Corner indices 0 to 3 run clockwise from the upper left. Each radius is a point because its x
// and y parts can differ.
std::unique_ptr<Value> RRectToValue(const gfx2d::RoundedRectangle& rr) {
  ValueDictionary radii;
  radii.StoreForKey("upper-left", PointToValue(rr.radii(gfx2d::RoundedRectangle::Corner(0))));
  radii.StoreForKey("upper-right", PointToValue(rr.radii(gfx2d::RoundedRectangle::Corner(1))));
  radii.StoreForKey("lower-right", PointToValue(rr.radii(gfx2d::RoundedRectangle::Corner(2))));
  radii.StoreForKey("lower-left", PointToValue(rr.radii(gfx2d::RoundedRectangle::Corner(3))));
  ValueDictionary d;
  d.StoreForKey("rect", RectToValue(rr.rect()));
  d.StoreForKey("radii", Dict(std::move(radii)));
  return Dict(std::move(d));
}

std::unique_ptr<Value> MatrixToValue(const gfx2d::Matrix& m) {
  ValueList l;
  for (float v : m.entries()) l.AddDouble(v);
  return List(std::move(l));
}

// Splits the packed colour into 0 to 255 channels: red is bits 16 to 23, green 8 to 15, blue 0 to
// 7. For 0xff336699 that gives r 51, g 102 and b 153.
std::unique_ptr<Value> ColorToValue(gfx2d::Color c) {
  ValueDictionary d;
  d.StoreIntegerForKey("a", static_cast<int32_t>(gfx2d::ColorGetA(c)));
  d.StoreIntegerForKey("r", static_cast<int32_t>((c >> 16) & 0xff));
  d.StoreIntegerForKey("g", static_cast<int32_t>((c >> 8) & 0xff));
  d.StoreIntegerForKey("b", static_cast<int32_t>(c & 0xff));
  return Dict(std::move(d));
}

// The key tells the reader which kind of filter it was: color_matrix, color_mode or
// component_table.
std::unique_ptr<Value> ColorFilterToValue(const gfx2d::ColorFilter& f) {
  ValueDictionary d;
  switch (f.kind()) {
    case gfx2d::ColorFilter::Kind::kMatrix: {
      ValueList l;
      for (float v : f.matrix()) l.AddDouble(v);
      d.StoreForKey("color_matrix", List(std::move(l)));
      break;
    }
    case gfx2d::ColorFilter::Kind::kMode: {
      ValueDictionary mode;
      mode.StoreForKey("color", ColorToValue(f.mode_color()));
      mode.StoreStringForKey("mode", gfx2d::BlendModeName(f.mode()));
      d.StoreForKey("color_mode", Dict(std::move(mode)));
      break;
    }
    // Only the presence of a table is recorded; its contents are left out, so the value is an
    // empty dictionary.
    case gfx2d::ColorFilter::Kind::kTable:
      d.StoreForKey("component_table", Dict(ValueDictionary()));
      break;
    // A composed filter adds no key, so it shows up as an empty dictionary.
    case gfx2d::ColorFilter::Kind::kCompose:
      break;
  }
  return Dict(std::move(d));
}

// Records how many inputs the filter has but does not descend into them. The colour filter is
// added only when the kind matches and the pointer is set, since it is dereferenced.
std::unique_ptr<Value> ImageFilterToValue(const gfx2d::ImageFilter& f) {
  ValueDictionary d;
  d.StoreIntegerForKey("inputs", static_cast<int32_t>(f.inputs().size()));
  if (f.kind() == gfx2d::ImageFilter::Kind::kColorFilter && f.color_filter()) {
    d.StoreForKey("color_filter", ColorFilterToValue(*f.color_filter()));
  }
  return Dict(std::move(d));
}

const char* StyleName(gfx2d::Paint::Style style) {
  switch (style) {
    case gfx2d::Paint::Style::kFill:
      return "Fill";
    case gfx2d::Paint::Style::kStroke:
      return "Stroke";
    case gfx2d::Paint::Style::kStrokeAndFill:
      return "StrokeAndFill";
  }
  // Reached only by a value outside the enumerators above. Leaving out a default case lets
  // compilers warn when a new style is not handled.
  return "Unknown";
}

const char* QualityName(gfx2d::FilterQuality quality) {
  static constexpr const char* kNames[] = {"None", "Low", "Medium", "High"};
  int32_t i = static_cast<int32_t>(quality);
  // The range check comes before the lookup, so a value outside 0 to 3 gives Unknown and never
  // indexes past the table.
  return i >= 0 && i < 4 ? kNames[i] : "Unknown";
}

const char* ClipOpName(gfx2d::ClipOp op) {
  return op == gfx2d::ClipOp::kIntersect ? "Intersect" : "Difference";
}

// Only the bounding rectangle is kept, so an L-shaped region and a full rectangle with the same
// bounds look alike in the record.
std::unique_ptr<Value> RegionToValue(const gfx2d::Region& region) {
  ValueDictionary d;
  d.StoreForKey("bounds", RectToValue(gfx2d::Rect::Make(region.GetBounds())));
  return Dict(std::move(d));
}

// Walks the verbs once while two cursors advance through the path's flat point and weight arrays.
// The tables are indexed by enum value, so their order must follow the numbering of Path::Verb and
// the fill type.
std::unique_ptr<Value> PathToValue(const gfx2d::Path& path) {
  static constexpr const char* kVerbs[] = {"Move", "Line", "Quad", "Conic", "Cubic", "Close"};
  // Counts only the points a verb adds; its starting point is the end of the previous verb. Move,
  // Line, Close over two points gives Move the first, Line the second and Close an empty list.
  static constexpr int kPointsOf[] = {1, 1, 2, 2, 3, 0};
  static constexpr const char* kFills[] = {"Winding", "EvenOdd", "InverseWinding",
                                           "InverseEvenOdd"};
  ValueDictionary d;
  // The mask keeps the index within the four names, whatever the fill type's value.
  d.StoreStringForKey("fillType", kFills[static_cast<int32_t>(path.fill_type()) & 3]);
  d.StoreStringForKey("convexity", "Unknown");
  d.StoreBooleanForKey("isRect", false);
  d.StoreForKey("bounds", RectToValue(path.GetBounds()));
  ValueList verbs;
  // Both cursors live outside the loop because each verb continues where the one before it
  // stopped.
  size_t point = 0, weight = 0;
  for (gfx2d::Path::Verb verb : path.verbs()) {
    int v = static_cast<int>(verb);
    ValueList points;
    // The second condition ends the list early if the points run out, so a verb may show fewer
    // points than its table entry.
    for (int k = 0; k < kPointsOf[v] && point < path.points().size(); ++k) {
      points.AddLast(PointToValue(path.points()[point++]));
    }
    ValueDictionary entry;
    entry.StoreForKey(kVerbs[v], List(std::move(points)));
    // Conics alone carry a weight, so the weight cursor moves only on them and stays in step with
    // the conics seen so far.
    if (verb == gfx2d::Path::Verb::kConic && weight < path.conic_weights().size()) {
      entry.StoreDoubleForKey("weight", path.conic_weights()[weight++]);
    }
    verbs.AddLast(Dict(std::move(entry)));
  }
  d.StoreForKey("verbs", List(std::move(verbs)));
  return Dict(std::move(d));
}

// Bitmaps and images are described by their size alone; no pixels go into the record.
std::unique_ptr<Value> ImageSizeToValue(int32_t width, int32_t height) {
  ValueDictionary d;
  d.StoreForKey("size", SizeToValue(static_cast<float>(width), static_cast<float>(height)));
  return Dict(std::move(d));
}

std::unique_ptr<Value> PointListToValue(size_t count, const gfx2d::Point points[]) {
  ValueList l;
  for (size_t i = 0; i < count; ++i) l.AddLast(PointToValue(points[i]));
  return List(std::move(l));
}

}  // namespace

// A missing key means the field has its usual value. Colour and the text fields are compared with
// fixed values, the others with a default-constructed paint, so a changed paint default would need
// the fixed values checked here.
std::unique_ptr<Value> PaintToValue(const gfx2d::Paint& paint) {
  const gfx2d::Paint defaults;
  ValueDictionary d;
  if (paint.color() != gfx2d::kColorBlack) d.StoreForKey("color", ColorToValue(paint.color()));
  if (paint.style() != defaults.style()) d.StoreStringForKey("style", StyleName(paint.style()));
  if (paint.blend_mode() != defaults.blend_mode()) {
    d.StoreStringForKey("blendMode", gfx2d::BlendModeName(paint.blend_mode()));
  }
  std::string flags;
  // Joins the names with a bar only between entries: both flags set give AntiAlias|FakeBoldText,
  // one gives its name alone, and none leaves the string empty so that no key is stored.
  auto flag = [&flags](bool set, const char* name) {
    if (!set) return;
    if (!flags.empty()) flags += '|';
    flags += name;
  };
  flag(paint.anti_alias(), "AntiAlias");
  flag(paint.fake_bold_text(), "FakeBoldText");
  if (!flags.empty()) d.StoreStringForKey("flags", flags);
  if (paint.filter_quality() != defaults.filter_quality()) {
    d.StoreStringForKey("filterLevel", QualityName(paint.filter_quality()));
  }
  if (paint.text_size() != 12) d.StoreDoubleForKey("textSize", paint.text_size());
  if (paint.text_scale_x() != 1) d.StoreDoubleForKey("textScaleX", paint.text_scale_x());
  if (paint.text_skew_x() != 0) d.StoreDoubleForKey("textSkewX", paint.text_skew_x());
  if (paint.color_filter()) d.StoreForKey("colorFilter", ColorFilterToValue(*paint.color_filter()));
  if (paint.image_filter()) d.StoreForKey("imageFilter", ImageFilterToValue(*paint.image_filter()));
  return Dict(std::move(d));
}

// One recorded call: opened with the name (and the paint), parameters appended, closed with
// the time the conversion and the target call took.
class DebugCanvas::Op {
 public:
  // A null paint means the call had none: no paint entry is written, and paint_ is a default paint
  // that stands for nothing the caller passed.
  Op(DebugCanvas* canvas, const char* name, const gfx2d::Paint* paint = nullptr)
      : canvas_(canvas), paint_(paint ? *paint : gfx2d::Paint()) {
    op_.StoreStringForKey("cmd_string", name);
    if (paint) Add("paint", PaintToValue(*paint));
    // The clock starts after the paint has been converted, so that conversion is not counted.
    // Arguments added later are.
    start_ = base::MonotonicTime::Now();
  }
  // Runs when the override returns, which is after the forwarded call. Entries are appended here,
  // so ops_ is ordered by when calls finish, and an Op alive during other recorded calls lands
  // after them with their time included in its own.
  ~Op() {
    op_.StoreForKey("info", List(std::move(params_)));
    // Divides as a double to keep fractions of a millisecond: 1500 microseconds become 1.5, where
    // integer division would give 1.
    double ms = static_cast<double>((base::MonotonicTime::Now() - start_).ToMicroseconds()) / 1000;
    op_.StoreDoubleForKey("cmd_time", ms);
    canvas_->ops_.AddLast(Dict(std::move(op_)));
  }
  // Each argument becomes its own one-key dictionary in a list, which keeps the arguments in the
  // order they were added. ClipRect, for example, yields rect, op, softEdge.
  void Add(const char* key, std::unique_ptr<Value> value) {
    ValueDictionary d;
    d.StoreForKey(key, std::move(value));
    params_.AddLast(Dict(std::move(d)));
  }
  // The Op's own copy, valid as long as the Op. Overrides with an optional paint must test the
  // caller's pointer first, because this returns a default paint when there was none.
  const gfx2d::Paint& paint() const { return paint_; }

 private:
  // Not owned. The Op is a local of one of this canvas's methods, so the canvas outlives it.
  DebugCanvas* canvas_;
  ValueDictionary op_;
  ValueList params_;
  base::MonotonicTime start_;
  gfx2d::Paint paint_;
};

// The target is dereferenced for its size before it is added, so it must not be null. Matching its
// device bounds gives this canvas the same extent as the one it forwards to.
DebugCanvas::DebugCanvas(gfx2d::Canvas* target)
    : ForwardingCanvas(target->device_bounds().width(), target->device_bounds().height()) {
  AddCanvas(target);
}

// Each failed step ends in 0: an index past the end, an entry that is not a dictionary, or a
// cmd_time that is not a number. A loop that sums times therefore needs no checks of its own.
double DebugCanvas::GetOpTime(size_t index) const {
  const Value* op = nullptr;
  const ValueDictionary* dict = nullptr;
  if (!ops_.ElementAt(index, &op) || !op->AsDictionary(&dict)) return 0;
  double ms = 0;
  if (dict->LookupDoubleForKey("cmd_time", &ms)) return ms;
  int32_t whole = 0;
  // Falls back to an integer entry when the lookup as a double fails.
  return dict->LookupIntegerForKey("cmd_time", &whole) ? whole : 0;
}

// With no arguments to add, the Op is never used by name, but it must stay a named local: a
// temporary would be destroyed before the forwarded call and time nothing.
void DebugCanvas::WillSave() {
  Op op(this, "Save");
  ForwardingCanvas::WillSave();
}

// The paint and bounds are optional and are recorded only when present. The strategy returned is
// the base class's, computed before the Op is destroyed, so the entry covers that call as well.
gfx2d::Canvas::SaveLayerStrategy DebugCanvas::GetSaveLayerStrategy(const LayerToSave& rec) {
  Op op(this, "SaveLayer", rec.paint);
  if (rec.bounds) op.Add("bounds", RectToValue(*rec.bounds));
  if (rec.flags) {
    std::string names;
    // Bit 1 and bit 2 are named, joined by a bar when both are set: flags 3 gives
    // IsOpaque|PreserveLCDText. With only other bits set, such as 4, the string stays empty and no
    // flags entry is added.
    if (rec.flags & 1) names = "IsOpaque";
    if (rec.flags & 2) names += names.empty() ? "PreserveLCDText" : "|PreserveLCDText";
    if (!names.empty()) op.Add("flags", base::MakeStringValue(names));
  }
  return ForwardingCanvas::GetSaveLayerStrategy(rec);
}

void DebugCanvas::WillRestore() {
  Op op(this, "Restore");
  ForwardingCanvas::WillRestore();
}

// Records the matrix being concatenated, not the total that results; a reader has to combine it
// with the earlier entries. SetMatrix below records the replacement matrix.
void DebugCanvas::DidConcat(const gfx2d::Matrix& matrix) {
  Op op(this, "Concat");
  op.Add("matrix", MatrixToValue(matrix));
  ForwardingCanvas::DidConcat(matrix);
}

void DebugCanvas::DidSetMatrix(const gfx2d::Matrix& matrix) {
  Op op(this, "SetMatrix");
  op.Add("matrix", MatrixToValue(matrix));
  ForwardingCanvas::DidSetMatrix(matrix);
}

void DebugCanvas::OnClipRect(const gfx2d::Rect& rect, gfx2d::ClipOp clip, bool anti_alias) {
  Op op(this, "ClipRect");
  op.Add("rect", RectToValue(rect));
  op.Add("op", base::MakeStringValue(ClipOpName(clip)));
  // The bool is wrapped in a Value directly, so it is stored as a true or false and not as text.
  op.Add("softEdge", std::make_unique<Value>(anti_alias));
  ForwardingCanvas::OnClipRect(rect, clip, anti_alias);
}

void DebugCanvas::OnClipRRect(const gfx2d::RoundedRectangle& rrect, gfx2d::ClipOp clip,
                              bool anti_alias) {
  Op op(this, "ClipRRect");
  op.Add("rrect", RRectToValue(rrect));
  op.Add("op", base::MakeStringValue(ClipOpName(clip)));
  op.Add("softEdge", std::make_unique<Value>(anti_alias));
  ForwardingCanvas::OnClipRRect(rrect, clip, anti_alias);
}

void DebugCanvas::OnClipPath(const gfx2d::Path& path, gfx2d::ClipOp clip, bool anti_alias) {
  Op op(this, "ClipPath");
  op.Add("path", PathToValue(path));
  op.Add("op", base::MakeStringValue(ClipOpName(clip)));
  op.Add("softEdge", std::make_unique<Value>(anti_alias));
  ForwardingCanvas::OnClipPath(path, clip, anti_alias);
}

// Unlike the other clips, this one takes no anti-aliasing argument and so has no softEdge entry.
void DebugCanvas::OnClipRegion(const gfx2d::Region& region, gfx2d::ClipOp clip) {
  Op op(this, "ClipRegion");
  op.Add("region", RegionToValue(region));
  op.Add("op", base::MakeStringValue(ClipOpName(clip)));
  ForwardingCanvas::OnClipRegion(region, clip);
}

// Draws on each target directly with the Op's copy of the paint. The rectangle, oval, rounded
// rectangle and path draws do the same, while the remaining draws go through the base class.
void DebugCanvas::OnDrawPaint(const gfx2d::Paint& paint) {
  Op op(this, "DrawPaint", &paint);
  for (Canvas* c : targets()) c->DrawPaint(op.paint());
}

void DebugCanvas::OnDrawPoints(PointMode mode, size_t count, const gfx2d::Point points[],
                               const gfx2d::Paint& paint) {
  // Indexed by the mode's numeric value, so the names must stay in the order of PointMode.
  static constexpr const char* kModes[] = {"Points", "Lines", "Polygon"};
  Op op(this, "DrawPoints", &paint);
  op.Add("mode", base::MakeStringValue(kModes[static_cast<int32_t>(mode)]));
  op.Add("points", PointListToValue(count, points));
  ForwardingCanvas::OnDrawPoints(mode, count, points, op.paint());
}

void DebugCanvas::OnDrawRect(const gfx2d::Rect& rect, const gfx2d::Paint& paint) {
  Op op(this, "DrawRect", &paint);
  op.Add("rect", RectToValue(rect));
  for (Canvas* c : targets()) c->DrawRect(rect, op.paint());
}

void DebugCanvas::OnDrawOval(const gfx2d::Rect& oval, const gfx2d::Paint& paint) {
  Op op(this, "DrawOval", &paint);
  op.Add("rect", RectToValue(oval));
  for (Canvas* c : targets()) c->DrawOval(oval, op.paint());
}

void DebugCanvas::OnDrawRRect(const gfx2d::RoundedRectangle& rrect, const gfx2d::Paint& paint) {
  Op op(this, "DrawRRect", &paint);
  op.Add("rrect", RRectToValue(rrect));
  for (Canvas* c : targets()) c->DrawRRect(rrect, op.paint());
}

// Outer and inner shapes are stored under separate keys, since the area drawn is the one between
// them.
void DebugCanvas::OnDrawDRRect(const gfx2d::RoundedRectangle& outer,
                               const gfx2d::RoundedRectangle& inner, const gfx2d::Paint& paint) {
  Op op(this, "DrawDRRect", &paint);
  op.Add("outer", RRectToValue(outer));
  op.Add("inner", RRectToValue(inner));
  ForwardingCanvas::OnDrawDRRect(outer, inner, op.paint());
}

// The angles are stored in degrees as received, with no normalising, so a negative or over-large
// sweep appears unchanged.
void DebugCanvas::OnDrawArc(const gfx2d::Rect& oval, float start_degrees, float sweep_degrees,
                            bool use_center, const gfx2d::Paint& paint) {
  Op op(this, "DrawArc", &paint);
  op.Add("oval", RectToValue(oval));
  op.Add("start", Number(start_degrees));
  op.Add("sweep", Number(sweep_degrees));
  op.Add("useCenter", std::make_unique<Value>(use_center));
  ForwardingCanvas::OnDrawArc(oval, start_degrees, sweep_degrees, use_center, op.paint());
}

void DebugCanvas::OnDrawPath(const gfx2d::Path& path, const gfx2d::Paint& paint) {
  Op op(this, "DrawPath", &paint);
  op.Add("path", PathToValue(path));
  for (Canvas* c : targets()) c->DrawPath(path, op.paint());
}

void DebugCanvas::OnDrawRegion(const gfx2d::Region& region, const gfx2d::Paint& paint) {
  Op op(this, "DrawRegion", &paint);
  op.Add("region", RegionToValue(region));
  ForwardingCanvas::OnDrawRegion(region, op.paint());
}

// Only whether a picture was given is recorded, not its contents. The caller's matrix and paint
// pointers are forwarded as they came, so null stays null for the base class.
void DebugCanvas::OnDrawPicture(const gfx2d::Picture* picture, const gfx2d::Matrix* matrix,
                                const gfx2d::Paint* paint) {
  Op op(this, "DrawPicture", paint);
  op.Add("picture", std::make_unique<Value>(picture != nullptr));
  if (matrix) op.Add("matrix", MatrixToValue(*matrix));
  // The picture plays into this canvas, so its own ops are recorded after this one.
  ForwardingCanvas::OnDrawPicture(picture, matrix, paint);
}

void DebugCanvas::OnDrawBitmap(const gfx2d::Bitmap& bitmap, float left, float top,
                               const gfx2d::Paint* paint) {
  Op op(this, "DrawBitmap", paint);
  op.Add("bitmap", ImageSizeToValue(bitmap.width(), bitmap.height()));
  op.Add("left", Number(left));
  op.Add("top", Number(top));
  // Passes null on when the caller gave no paint, so the target sees the call as it was made and
  // not one with a default paint. The image draws below do the same.
  ForwardingCanvas::OnDrawBitmap(bitmap, left, top, paint ? &op.paint() : nullptr);
}

void DebugCanvas::OnDrawImage(const gfx2d::Image* image, float left, float top,
                              const gfx2d::Paint* paint) {
  Op op(this, "DrawImage", paint);
  // Reads the size through the pointer, so the image must not be null here or in OnDrawImageRect.
  op.Add("image", ImageSizeToValue(image->width(), image->height()));
  op.Add("left", Number(left));
  op.Add("top", Number(top));
  ForwardingCanvas::OnDrawImage(image, left, top, paint ? &op.paint() : nullptr);
}

void DebugCanvas::OnDrawImageRect(const gfx2d::Image* image, const gfx2d::Rect* src,
                                  const gfx2d::Rect& dst, const gfx2d::Paint* paint,
                                  SrcRectConstraint constraint) {
  Op op(this, "DrawImageRect", paint);
  op.Add("image", ImageSizeToValue(image->width(), image->height()));
  // A missing src key means the caller passed null, which drawing calls of this kind treat as the
  // whole image. The constraint is forwarded but not recorded.
  if (src) op.Add("src", RectToValue(*src));
  op.Add("dst", RectToValue(dst));
  ForwardingCanvas::OnDrawImageRect(image, src, dst, paint ? &op.paint() : nullptr, constraint);
}

void DebugCanvas::OnDrawText(const void* text, size_t byte_length, float x, float y,
                             const gfx2d::Paint& paint) {
  Op op(this, "DrawText", &paint);
  // The number of characters depends on the paint's text encoding: the same byte length covers
  // fewer characters in a two-byte encoding than in a one-byte one. The text itself is not stored.
  op.Add("count",
         base::MakeIntegerValue(gfx2d::CountText(text, byte_length, paint.text_encoding())));
  op.Add("x", Number(x));
  op.Add("y", Number(y));
  ForwardingCanvas::OnDrawText(text, byte_length, x, y, op.paint());
}

void DebugCanvas::OnDrawPosText(const void* text, size_t byte_length,
                                const gfx2d::Point positions[], const gfx2d::Paint& paint) {
  Op op(this, "DrawPosText", &paint);
  // The count also sets how many positions are read below, so the array needs at least one point
  // for each character counted, not for each byte.
  int count = gfx2d::CountText(text, byte_length, paint.text_encoding());
  op.Add("count", base::MakeIntegerValue(count));
  op.Add("pos", PointListToValue(static_cast<size_t>(count), positions));
  ForwardingCanvas::OnDrawPosText(text, byte_length, positions, op.paint());
}

// The blob must not be null, as its bounds are read before forwarding. They are stored as the blob
// gives them; x and y are separate entries and are not added in.
void DebugCanvas::OnDrawTextBlob(const gfx2d::TextBlob* blob, float x, float y,
                                 const gfx2d::Paint& paint) {
  Op op(this, "DrawTextBlob", &paint);
  ValueDictionary d;
  d.StoreForKey("bounds", RectToValue(blob->bounds()));
  op.Add("blob", Dict(std::move(d)));
  op.Add("x", Number(x));
  op.Add("y", Number(y));
  ForwardingCanvas::OnDrawTextBlob(blob, x, y, op.paint());
}

}  // namespace app
