/*
 * Turns text into positioned glyph runs, and those into bounds, outlines and widths. LayOutRun
 * does the layout for MakeFromText, MakeFromPosText and MeasureText: it decodes the bytes, shapes
 * them in units of one em and scales the result by the font. Runs then go through TextBlob::Make,
 * which checks them and computes the bounds before the immutable blob is built. Font holds the
 * scaling rules, so that layout, bounds and outlines agree on where a glyph lies.
 */
#include "gfx2d/text_blob.h"

#include <atomic>

#include "gfx2d/internal/text_shaper.h"
#include "gfx2d/text_encoding.h"
#include "win/desktop/font_service.h"

namespace gfx2d {
namespace {

// Relaxed order is enough because callers need distinct numbers, not ordering with other memory.
// Counting starts at 1, so 0 is not handed out unless the counter wraps.
uint32_t NextBlobId() {
  static std::atomic<uint32_t> next{1};
  return next.fetch_add(1, std::memory_order_relaxed);
}

// The text shaped from (0, 0): glyphs with their positions and, per glyph, the index of the
// character it starts at. Glyph IDs are taken as they are and placed by advance.
TextBlob::Run LayOutRun(const void* text, size_t byte_length, const Paint& paint, float* advance,
                        std::vector<uint32_t>* clusters = nullptr) {
  TextBlob::Run run;
  run.font = Font::FromPaint(paint);
  *advance = 0;
  base::RefPtr<Typeface> face = run.font.ResolvedTypeface();
  // Without a face the run stays empty and the advance 0; Make then drops the run and returns
  // null.
  if (!face) return run;
  std::vector<uint32_t> code_points = TextToCodePoints(text, byte_length, paint.text_encoding());
  std::vector<ShapedGlyph> shaped;
  float em_advance = 0;
  if (paint.text_encoding() == TextEncoding::kGlyphId) {
    for (size_t i = 0; i < code_points.size(); ++i) {
      const auto glyph = static_cast<uint16_t>(code_points[i]);
      // The glyph is placed at the pen before its own advance is added, so advances of 0.5 and
      // 0.25 em give positions 0 and 0.5 and a total of 0.75. The index serves as cluster, as each
      // ID is its own character.
      shaped.push_back({glyph, static_cast<uint32_t>(i), em_advance, 0});
      em_advance += face->face().GlyphAdvance(glyph);
    }
  } else {
    em_advance = ShapeCodePoints(*face, code_points, &shaped);
  }
  // Shaped positions are for a 1-unit em: the font's size, scale-x and skew-x place them.
  const Matrix to_local = run.font.GlyphMatrix();
  for (const ShapedGlyph& g : shaped) {
    run.glyphs.push_back(g.glyph);
    run.positions.push_back(to_local.MapPoint({g.x, g.y}));
    if (clusters) clusters->push_back(g.cluster);
  }
  *advance = em_advance * run.font.size * run.font.scale_x;
  return run;
}

}  // namespace

Font Font::FromPaint(const Paint& paint) {
  return Font{paint.typeface(), paint.text_size(), paint.text_scale_x(), paint.text_skew_x(),
              paint.fake_bold_text()};
}

base::RefPtr<Typeface> Font::ResolvedTypeface() const {
  return typeface ? typeface : Typeface::MakeDefault();
}

float Font::Advance(const Typeface& face, uint16_t glyph) const {
  return face.face().GlyphAdvance(glyph) * size * scale_x;
}

// Maps (x, y) to (size * (scale_x * x + skew_x * y), size * y). With size 20, scale 1 and skew
// -0.25, the point (0.5, -1) above the baseline goes to (15, -20), so a negative skew leans glyphs
// to the right.
Matrix Font::GlyphMatrix() const {
  return Matrix::MakeAll(size * scale_x, size * skew_x, 0, 0, size, 0, 0, 0, 1);
}

Rect Font::GlyphBounds(const Typeface& face) const {
  float l, t, r, b;
  face.face().FontBounds(&l, &t, &r, &b);
  Rect bounds = GlyphMatrix().MapRect(Rect::MakeLTRB(l, t, r, b));
  // Fake bold grows every edge by a twenty-fourth of the em; a pixel more covers antialiasing.
  float grow = (embolden ? size / 24 : 0) + 1;
  bounds.Outset(grow, grow);
  return bounds;
}

TextBlob::TextBlob(std::vector<Run> runs, const Rect& bounds)
    : unique_id_(NextBlobId()), runs_(std::move(runs)), bounds_(bounds) {}

// One bad run refuses the whole blob. The counts are compared before empty runs are skipped, so a
// run with positions but no glyphs is an error, while a truly empty run needs no typeface.
base::RefPtr<TextBlob> TextBlob::Make(std::vector<Run> runs) {
  std::vector<Run> kept;
  Rect bounds;
  bool first = true;
  for (Run& run : runs) {
    if (run.glyphs.size() != run.positions.size()) return nullptr;
    if (run.glyphs.empty()) continue;
    base::RefPtr<Typeface> face = run.font.ResolvedTypeface();
    if (!face) return nullptr;
    // The box covers the whole face, so it is computed once per run and only moved for each glyph.
    // That makes the bounds wider than the ink, but no glyph has to be loaded.
    Rect glyph = run.font.GlyphBounds(*face);
    for (Point p : run.positions) {
      Rect at = glyph.MakeOffset(p.x, p.y);
      // The first box is copied, not joined to the default Rect, so the result does not depend on
      // how Join treats an empty one.
      if (first) {
        bounds = at;
        first = false;
      } else {
        bounds.Join(at);
      }
    }
    kept.push_back(std::move(run));
  }
  if (kept.empty()) return nullptr;
  return base::RefPtr<TextBlob>(new TextBlob(std::move(kept), bounds));
}

base::RefPtr<TextBlob> TextBlob::MakeFromText(const void* text, size_t byte_length,
                                              const Paint& paint) {
  float advance = 0;
  std::vector<Run> runs;
  runs.push_back(LayOutRun(text, byte_length, paint, &advance));
  return Make(std::move(runs));
}

// The caller must supply one position per character, not per glyph; the array's length cannot be
// checked here.
base::RefPtr<TextBlob> TextBlob::MakeFromPosText(const void* text, size_t byte_length,
                                                 const Point positions[], const Paint& paint) {
  if (!positions) return nullptr;
  float advance = 0;
  std::vector<uint32_t> clusters;
  TextBlob::Run run = LayOutRun(text, byte_length, paint, &advance, &clusters);
  // Each glyph goes to its character's position, keeping its offset from the first glyph of the
  // character (a mark stays on its base, a ligature starts at its first character).
  const size_t characters = TextToCodePoints(text, byte_length, paint.text_encoding()).size();
  Point cluster_start{0, 0};
  for (size_t i = 0; i < run.positions.size(); ++i) {
    // Cluster values index the caller's array, so one past the character count refuses the text
    // before anything is read.
    if (clusters[i] >= characters) return nullptr;
    // Must read the laid-out position before it is overwritten below. If a base at (0, 0) and its
    // mark at (5, -4) share a cluster placed at (10, 30), they end at (10, 30) and (15, 26).
    if (i == 0 || clusters[i] != clusters[i - 1]) cluster_start = run.positions[i];
    const Point p = positions[clusters[i]];
    run.positions[i] = {p.x + run.positions[i].x - cluster_start.x,
                        p.y + run.positions[i].y - cluster_start.y};
  }
  std::vector<Run> runs;
  runs.push_back(std::move(run));
  return Make(std::move(runs));
}

size_t TextBlob::glyph_count() const {
  size_t n = 0;
  for (const Run& run : runs_) n += run.glyphs.size();
  return n;
}

namespace {

// A glyph's outline under `matrix` (glyph em to local space).
void AddGlyphOutline(const win::GlyphOutline& outline, const Matrix& matrix, Path* out) {
  // Index into the flat x, y list. Verbs and points advance together: a move or line takes one
  // point, a quad two, a cubic three and a close none, so the outline must hold that many.
  size_t p = 0;
  auto next = [&] {
    const Point local = matrix.MapPoint({outline.points[p], outline.points[p + 1]});
    p += 2;
    return local;
  };
  for (uint8_t verb : outline.verbs) {
    switch (verb) {
      case win::GlyphOutline::kMove: {
        const Point a = next();
        out->MoveTo(a.x, a.y);
        break;
      }
      case win::GlyphOutline::kLine: {
        const Point a = next();
        out->LineTo(a.x, a.y);
        break;
      }
      case win::GlyphOutline::kQuad: {
        // Separate declarators are evaluated left to right. Calling next() inside the argument
        // list would leave the order of the points unspecified.
        const Point a = next(), b = next();
        out->QuadTo(a.x, a.y, b.x, b.y);
        break;
      }
      case win::GlyphOutline::kCubic: {
        const Point a = next(), b = next(), c = next();
        out->CubicTo(a.x, a.y, b.x, b.y, c.x, c.y);
        break;
      }
      case win::GlyphOutline::kClose:
        out->Close();
        break;
    }
  }
}

}  // namespace

Path TextBlobOutlines(const TextBlob& blob, float x, float y) {
  Path path;
  for (const TextBlob::Run& run : blob.runs()) {
    base::RefPtr<Typeface> face = run.font.ResolvedTypeface();
    if (!face) continue;
    const Matrix glyph_matrix = run.font.GlyphMatrix();
    win::GlyphOutline outline;
    for (size_t i = 0; i < run.glyphs.size(); ++i) {
      if (!face->face().LoadGlyphOutline(run.glyphs[i], run.font.embolden, &outline)) continue;
      // The glyph matrix applies first and the translation second. Positions are already in local
      // units, so the other order would scale them by the font size again.
      const Matrix placed = Matrix::Concat(
          Matrix::MakeTranslate(run.positions[i].x + x, run.positions[i].y + y), glyph_matrix);
      AddGlyphOutline(outline, placed, &path);
    }
  }
  return path;
}

// The advance is returned even when no blob can be made, for instance for empty text; the bounds
// are then left empty.
float MeasureText(const void* text, size_t byte_length, const Paint& paint, Rect* bounds) {
  float advance = 0;
  TextBlob::Run run = LayOutRun(text, byte_length, paint, &advance);
  if (bounds) {
    *bounds = {};
    std::vector<TextBlob::Run> runs;
    runs.push_back(std::move(run));
    if (base::RefPtr<TextBlob> blob = TextBlob::Make(std::move(runs))) *bounds = blob->bounds();
  }
  return advance;
}

}  // namespace gfx2d
