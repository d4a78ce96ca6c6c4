#include "gfx2d/text_blob.h"

#include <atomic>

#include "gfx2d/text_encoding.h"
#include "win/font_service.h"

namespace gfx2d {
namespace {

uint32_t NextBlobId() {
  static std::atomic<uint32_t> next{1};
  return next.fetch_add(1, std::memory_order_relaxed);
}

// Glyphs laid out by advance from (0, 0).
TextBlob::Run LayOutRun(const void* text, size_t byte_length, const Paint& paint, float* advance) {
  TextBlob::Run run;
  run.font = Font::FromPaint(paint);
  *advance = 0;
  base::RefPtr<Typeface> face = run.font.ResolvedTypeface();
  if (!face) return run;
  run.glyphs = TextToGlyphs(text, byte_length, paint.text_encoding(), *face);
  float x = 0;
  for (uint16_t glyph : run.glyphs) {
    run.positions.push_back({x, 0});
    x += run.font.Advance(*face, glyph);
  }
  *advance = x;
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

base::RefPtr<TextBlob> TextBlob::Make(std::vector<Run> runs) {
  std::vector<Run> kept;
  Rect bounds;
  bool first = true;
  for (Run& run : runs) {
    if (run.glyphs.size() != run.positions.size()) return nullptr;
    if (run.glyphs.empty()) continue;
    base::RefPtr<Typeface> face = run.font.ResolvedTypeface();
    if (!face) return nullptr;
    Rect glyph = run.font.GlyphBounds(*face);
    for (Point p : run.positions) {
      Rect at = glyph.MakeOffset(p.x, p.y);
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

base::RefPtr<TextBlob> TextBlob::MakeFromPosText(const void* text, size_t byte_length,
                                                 const Point positions[], const Paint& paint) {
  float advance = 0;
  TextBlob::Run run = LayOutRun(text, byte_length, paint, &advance);
  if (!positions) return nullptr;
  for (size_t i = 0; i < run.positions.size(); ++i) run.positions[i] = positions[i];
  std::vector<Run> runs;
  runs.push_back(std::move(run));
  return Make(std::move(runs));
}

size_t TextBlob::glyph_count() const {
  size_t n = 0;
  for (const Run& run : runs_) n += run.glyphs.size();
  return n;
}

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
