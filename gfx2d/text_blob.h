// TextBlob: positioned glyphs ready to draw, in runs that each carry their font (typeface, size,
// horizontal scale and skew, fake bold), with conservative bounds. Font is the text part of a
// paint as a run keeps it.
//
//   base::RefPtr<gfx2d::TextBlob> blob = gfx2d::TextBlob::MakeFromText("Hello", 5, paint);
//   canvas.DrawTextBlob(blob.get(), 10, 20, paint);   // baseline origin at (10, 20)
//   gfx2d::Rect area = blob->bounds().MakeOffset(10, 20);
//
// Blobs are immutable and shared through counted references; any thread may read them.

#ifndef GFX2D_TEXT_BLOB_H_
#define GFX2D_TEXT_BLOB_H_

#include <stddef.h>
#include <stdint.h>

#include <vector>

#include "base/memory/ref_counted_object.h"
#include "gfx2d/geometry.h"
#include "gfx2d/matrix.h"
#include "gfx2d/paint.h"
#include "gfx2d/path.h"
#include "gfx2d/typeface.h"

namespace gfx2d {

struct Font {
  base::RefPtr<Typeface> typeface;  // none: the default face
  float size = 12;
  float scale_x = 1;
  float skew_x = 0;
  bool embolden = false;

  static Font FromPaint(const Paint& paint);
  // The typeface, or the default face; null only when no font is installed at all.
  base::RefPtr<Typeface> ResolvedTypeface() const;
  // The glyph's advance in local units.
  float Advance(const Typeface& face, uint16_t glyph) const;
  // The glyph space to local space: (x, y) of a 1-unit em goes to this matrix times (x, y).
  Matrix GlyphMatrix() const;
  // Bounds that contain any glyph of `face` drawn at the origin.
  Rect GlyphBounds(const Typeface& face) const;
  friend bool operator==(const Font&, const Font&) = default;
};

class TextBlob : public base::RefCountedObject {
 public:
  struct Run {
    Font font;
    std::vector<uint16_t> glyphs;
    std::vector<Point> positions;  // one per glyph: its baseline origin
  };

  // Null when no run holds a glyph (empty runs are dropped) or a run's counts differ.
  static base::RefPtr<TextBlob> Make(std::vector<Run> runs);
  // The text laid out along the baseline from (0, 0) by the glyphs' advances.
  static base::RefPtr<TextBlob> MakeFromText(const void* text, size_t byte_length,
                                             const Paint& paint);
  // One glyph per character at the given positions (as many positions as characters).
  static base::RefPtr<TextBlob> MakeFromPosText(const void* text, size_t byte_length,
                                                const Point positions[], const Paint& paint);

  uint32_t unique_id() const { return unique_id_; }
  const std::vector<Run>& runs() const { return runs_; }
  const Rect& bounds() const { return bounds_; }
  size_t glyph_count() const;

 private:
  TextBlob(std::vector<Run> runs, const Rect& bounds);

  const uint32_t unique_id_;
  const std::vector<Run> runs_;
  const Rect bounds_;
};

// The outlines of the blob's glyphs as a path in local space, each glyph where DrawTextBlob at
// (x, y) puts it (fake bold thickens them). Glyphs without an outline add nothing.
Path TextBlobOutlines(const TextBlob& blob, float x, float y);

// The advance width of the text under the paint's text settings; `bounds` (when given) receives
// conservative bounds of the drawn text relative to the origin.
float MeasureText(const void* text, size_t byte_length, const Paint& paint, Rect* bounds = nullptr);

}  // namespace gfx2d

#endif  // GFX2D_TEXT_BLOB_H_
