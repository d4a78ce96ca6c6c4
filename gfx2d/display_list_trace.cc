// The trace description of a display list: op descriptions, the layer rectangle and the list as
// picture text.

#include <cinttypes>

#include "base/text/format_string.h"
#include "base/trace/trace_category.h"
#include "base/trace/trace_event.h"
#include "base/trace/traced_value.h"
#include "gfx2d/display_list.h"
#include "gfx2d/picture_trace.h"
#include "gfx2d/trace_snapshot.h"
#include "gfx2d/traced_geometry.h"

namespace gfx2d {
namespace {

// These strings are the keys of the emitted JSON, and the tests search for several of them
// literally, so renaming one changes what readers of a trace have to look for.
constexpr char kParamsKey[] = "params";
constexpr char kOpsKey[] = "ops";
// Written at two levels: inside a drawing op's dictionary for that op's own picture, and beside
// the params dictionary for the whole list.
constexpr char kPictureKey[] = "skp64";
constexpr char kLayerRectKey[] = "layer_rect";
constexpr char kDrawingClassName[] = "DrawingPaintOpItem";

// Origin first, then size: {5, 5, 20, 10} becomes "5,5 20x10".
std::string IntRectText(const IntRect& r) {
  return base::FormatString("%d,%d %dx%d", r.x, r.y, r.width, r.height);
}

// %g drops trailing zeros and keeps six significant digits, so 50 prints as "50" and 1234567 as
// "1.23457e+06".
std::string FloatRectText(float x, float y, float w, float h) {
  return base::FormatString("%g,%g %gx%g", x, y, w, h);
}

// Rect holds edges, while the other rectangle types here hold sizes, so width and height are
// derived: edges 10, 20, 30, 30 print as "10,20 20x10".
std::string RectText(const Rect& r) {
  return FloatRectText(r.left, r.top, r.right - r.left, r.bottom - r.top);
}

// Writes the matrix row by row, with a bar between rows. The identity gives "[1 0 0 0 | 0 1 0 0 |
// 0 0 1 0 | 0 0 0 1]".
std::string TransformText(const Matrix44& m) {
  std::string text = "[";
  for (int row = 0; row < 4; ++row) {
    for (int column = 0; column < 4; ++column) {
      base::AppendFormat(&text, "%s%g", row || column ? " " : "", m.Get(row, column));
    }
    if (row < 3) text += " |";
  }
  return text + "]";
}

// Appends one element to the list the caller has already opened in `value`: a dictionary for a
// drawing op, a plain string for the other kinds. Each downcast is unchecked and relies on kind()
// matching the concrete op type, so a new kind needs a case that casts to its own class.
void DescribeOp(const PaintOp& op, const IntRect& visual, base::TracedValue* value) {
  std::string v = IntRectText(visual);
  switch (op.kind()) {
    case PaintOpKind::kClipBegin: {
      const auto& clip = static_cast<const ClipBeginOp&>(op);
      std::string text = base::FormatString("ClipBegin rect: [%s] visual: [%s]",
                                            IntRectText(clip.clip_rect).c_str(), v.c_str());
      for (const RoundedRectangle& rrect : clip.rounded_clip_rects) {
        base::AppendFormat(&text, " rounded_rect: [rect: [%s]", RectText(rrect.rect()).c_str());
        text += " radii: [";
        Point r[4];
        // The corners are read by enumerator value, 0 to 3, so the order of the pairs in the text
        // is the order of the Corner enum.
        for (int c = 0; c < 4; ++c) r[c] = rrect.radii(static_cast<RoundedRectangle::Corner>(c));
        // Radii use %f and so carry six decimals, unlike the %g of the rectangles: a radius of 2
        // by 3 reads "[2.000000,3.000000]".
        base::AppendFormat(&text, "[%f,%f]", static_cast<double>(r[0].x),
                           static_cast<double>(r[0].y));
        base::AppendFormat(&text, " [%f,%f]", static_cast<double>(r[1].x),
                           static_cast<double>(r[1].y));
        base::AppendFormat(&text, " [%f,%f]", static_cast<double>(r[2].x),
                           static_cast<double>(r[2].y));
        // The three closing brackets end this last pair, the radii list and the rounded_rect group
        // opened above.
        base::AppendFormat(&text, " [%f,%f]]]", static_cast<double>(r[3].x),
                           static_cast<double>(r[3].y));
      }
      value->AppendString(text);
      return;
    }
    case PaintOpKind::kClipPathBegin: {
      const auto& clip = static_cast<const ClipPathBeginOp&>(op);
      value->AppendString(base::FormatString("ClipPathBegin with %d points, visual: [%s]",
                                             static_cast<int32_t>(clip.path->points().size()),
                                             v.c_str()));
      return;
    }
    case PaintOpKind::kCompositingBegin: {
      const auto& c = static_cast<const CompositingBeginOp&>(op);
      std::string text = base::FormatString("CompositingBegin alpha: %d, mode: %d, visual: [%s]",
                                            c.alpha, static_cast<int>(c.blend_mode), v.c_str());
      // Bounds are printed just when the op has them, so a missing bounds part differs from an
      // empty rectangle.
      if (c.has_bounds) base::AppendFormat(&text, ", bounds: [%s]", RectText(c.bounds).c_str());
      value->AppendString(text);
      return;
    }
    case PaintOpKind::kDrawing: {
      const auto& d = static_cast<const DrawingOp&>(op);
      value->BeginDictInList();
      value->SetString("name", kDrawingClassName);
      value->BeginList("visual_rect");
      value->AppendInt(visual.x);
      value->AppendInt(visual.y);
      value->AppendInt(visual.width);
      value->AppendInt(visual.height);
      value->EndList();
      // A drawing op without a picture still writes both keys, with the cull rectangle taken from
      // a default Rect and the picture text left empty.
      Rect cull = d.picture() ? d.picture()->cull_rect() : Rect();
      value->BeginList("cull_rect");
      value->AppendInt(static_cast<int32_t>(cull.left));
      value->AppendInt(static_cast<int32_t>(cull.top));
      // The subtraction comes before the truncation, so edges -0.5 and 20.7 give a width of 21
      // (from 21.2), not the 20 that truncating each edge first would give.
      value->AppendInt(static_cast<int32_t>(cull.right - cull.left));
      value->AppendInt(static_cast<int32_t>(cull.bottom - cull.top));
      value->EndList();
      std::string text;
      if (d.picture()) SerializePictureToText(*d.picture(), &text);
      value->SetString(kPictureKey, text);
      value->EndDict();
      return;
    }
    case PaintOpKind::kFilterBegin: {
      const auto& f = static_cast<const FilterBeginOp&>(op);
      value->AppendString(base::FormatString(
          "FilterBegin bounds: [%s] visual: [%s]",
          FloatRectText(f.bounds.x, f.bounds.y, f.bounds.width, f.bounds.height).c_str(),
          v.c_str()));
      return;
    }
    case PaintOpKind::kFloatClipBegin: {
      const auto& f = static_cast<const FloatClipBeginOp&>(op);
      const FloatRect& r = f.clip_rect;
      value->AppendString(base::FormatString("FloatClipBegin rect: [%s] visual: [%s]",
                                             FloatRectText(r.x, r.y, r.width, r.height).c_str(),
                                             v.c_str()));
      return;
    }
    case PaintOpKind::kTransformBegin: {
      const auto& t = static_cast<const TransformBeginOp&>(op);
      value->AppendString(base::FormatString("TransformBegin %s visual: [%s]",
                                             TransformText(t.transform).c_str(), v.c_str()));
      return;
    }
    // The end kinds print nothing but the visual rectangle, so they need no downcast.
    case PaintOpKind::kClipEnd:
      value->AppendString(base::FormatString("ClipEnd visual: [%s]", v.c_str()));
      return;
    case PaintOpKind::kClipPathEnd:
      value->AppendString(base::FormatString("ClipPathEnd visual: [%s]", v.c_str()));
      return;
    case PaintOpKind::kCompositingEnd:
      value->AppendString(base::FormatString("CompositingEnd visual: [%s]", v.c_str()));
      return;
    case PaintOpKind::kFilterEnd:
      value->AppendString(base::FormatString("FilterEnd visual: [%s]", v.c_str()));
      return;
    case PaintOpKind::kFloatClipEnd:
      value->AppendString(base::FormatString("FloatClipEnd visual: [%s]", v.c_str()));
      return;
    case PaintOpKind::kTransformEnd:
      value->AppendString(base::FormatString("TransformEnd visual: [%s]", v.c_str()));
      return;
  }
  // Kinds past the last known one describe nothing.
}

}  // namespace

// Builds {"params": {"ops": [...], "layer_rect": [...]}, "skp64": "..."}, with "ops" left out
// unless asked for. The whole list is replayed and serialized on each call, so callers should
// check that tracing is on first.
std::unique_ptr<base::TracedValue> DisplayList::AsTraceArgumentPayload(bool include_ops) const {
  auto value = std::make_unique<base::TracedValue>();
  value->BeginDict(kParamsKey);
  if (include_ops) {
    value->BeginList(kOpsKey);
    for (size_t i = 0; i < op_count(); ++i) {
      // Visual rectangles pair with ops by index, but the vector may be shorter than the op list
      // when they were not retained. Such ops report "0,0 0x0".
      IntRect visual = i < visual_rects_.size() ? visual_rects_[i] : IntRect();
      DescribeOp(*op(i), visual, value.get());
    }
    value->EndList();
  }
  // The bounds come from the index rather than from visual_rects_, so they are known even when the
  // visual rectangles were not retained.
  IntRect bounds = op_index_.GetBounds();
  TraceIntRect(kLayerRectKey, bounds, value.get());
  // Closed before the picture is written, which makes the picture text a sibling of params and not
  // a member of it.
  value->EndDict();

  // The whole list, recorded into a picture of its bounds.
  PictureRecorder recorder;
  Canvas* canvas = recorder.BeginRecording(
      Rect::MakeWH(static_cast<float>(bounds.width), static_cast<float>(bounds.height)));
  // Moves the layer's corner to the picture's origin: with bounds at 5,5 the point (5, 5) lands on
  // (0, 0), inside the recording rectangle, which starts at zero.
  canvas->Translate(static_cast<float>(-bounds.x), static_cast<float>(-bounds.y));
  // Set after the translation, so the clip is given in the list's own coordinates. Issued earlier,
  // the same rectangle would be shifted off the layer by its origin.
  canvas->ClipRect(
      Rect::MakeXYWH(static_cast<float>(bounds.x), static_cast<float>(bounds.y),
                     static_cast<float>(bounds.width), static_cast<float>(bounds.height)),
      ClipOp::kIntersect, false);
  PlayScaled(canvas, IntRect(), 1);
  base::RefPtr<Picture> picture = recorder.FinishRecordingAsPicture();
  std::string text;
  SerializePictureToText(*picture, &text);
  value->SetString(kPictureKey, text);
  return value;
}

void DisplayList::TraceSnapshot() const {
  // The category pointers are looked up once and kept, while their flags are read on each call, so
  // switching a category on or off later still takes effect.
  static const base::TraceCategory* ops_category = base::GetCategoryEnabled(kOpsCategory);
  static const base::TraceCategory* snapshot_category = base::GetCategoryEnabled(kSnapshotCategory);
  // The ops category only adds detail; the snapshot category alone decides whether an event is
  // emitted. This mask tests bits 0 and 3, and the one below also bit 4, so flags of 0x10 alone
  // allow a snapshot but do not add ops.
  bool include_ops = (ops_category->flags() & 9) != 0;
  // Returning here, before the payload is built, spares the replay and serialization when nobody
  // is recording.
  if ((snapshot_category->flags() & 0x19) == 0) return;
  // The list's address is the event id, so snapshots of one list group together. An address means
  // something only within its process, hence the process-scoped flag.
  AddObjectSnapshotEvent(snapshot_category, reinterpret_cast<uintptr_t>(this),
                         base::kTraceFlagHasId | base::kTraceFlagProcessScopedId,
                         AsTraceArgumentPayload(include_ops));
}

}  // namespace gfx2d
