/*
 * Records canvas calls into a flat stream of 32-bit words and plays that stream back onto another
 * canvas. RecordingCanvas turns the canvas hooks it overrides into ops through PictureOpWriter,
 * and puts larger objects such as paints, paths and images into side tables that ops name by
 * index. Finishing a recording closes open saves and moves the stream and tables into an immutable
 * Picture. Playback reads the stream with Words, so the word order in a recording method, in its
 * Playback case and in the format's CheckOps has to change together.
 */
#include "gfx2d/picture.h"

#include <bit>
#include <cstring>

namespace gfx2d {
namespace {

// Stands in an op for "no paint was given". It can't be mistaken for an entry, because real
// indices start at 0 and count up with the table.
constexpr uint32_t kNoIndex = 0xffffffff;

// Keeps the exact bit pattern, so a float survives recording and playback unchanged: 1.0f is
// stored as 0x3f800000, not as the integer 1.
uint32_t F(float v) { return std::bit_cast<uint32_t>(v); }

// Reads the payload words of one op.
class Words {
 public:
  // The cursor knows no end: the caller must pass the start of a payload that holds every word it
  // goes on to read, in the order they were written.
  Words(const uint32_t* p) : p_(p) {}
  uint32_t U() { return *p_++; }
  int32_t I() { return static_cast<int32_t>(*p_++); }
  float F() { return std::bit_cast<float>(*p_++); }
  bool B() { return *p_++ != 0; }
  Rect R() {
    Rect r;
    r.left = F();
    r.top = F();
    r.right = F();
    r.bottom = F();
    return r;
  }
  // Takes 12 words: four for the rectangle, then an x and y radius for each of the four corners,
  // in the corner order PictureOpWriter::RR uses.
  RoundedRectangle RR() {
    Rect r = R();
    Point radii[4];
    for (Point& p : radii) {
      p.x = F();
      p.y = F();
    }
    return RoundedRectangle::MakeRectRadii(r, radii);
  }
  Matrix M() {
    float m[9];
    for (float& v : m) v = F();
    return Matrix::MakeAll(m[0], m[1], m[2], m[3], m[4], m[5], m[6], m[7], m[8]);
  }

 private:
  const uint32_t* p_;
};

// Appends op words.
class PictureOpWriter {
 public:
  explicit PictureOpWriter(std::vector<uint32_t>* out) : out_(out) {}
  // Writes the op number and a zero as placeholder for the payload length, and remembers where
  // that placeholder is. Only one position is kept, so an op must be ended before the next one
  // begins.
  void Begin(PictureOpType type) {
    out_->push_back(static_cast<uint32_t>(type));
    size_at_ = out_->size();
    out_->push_back(0);
  }
  // Fills in the payload length once it is known. For a rectangle draw at the start of the stream,
  // the placeholder is word 1 and the stream is 7 words long at the end, so 7 - 1 - 1 = 5 is
  // stored.
  void End() { (*out_)[size_at_] = static_cast<uint32_t>(out_->size() - size_at_ - 1); }
  void U(uint32_t v) { out_->push_back(v); }
  void Fl(float v) { out_->push_back(F(v)); }
  void R(const Rect& r) {
    Fl(r.left);
    Fl(r.top);
    Fl(r.right);
    Fl(r.bottom);
  }
  void RR(const RoundedRectangle& rr) {
    R(rr.rect());
    for (int c = 0; c < 4; ++c) {
      Point p = rr.radii(static_cast<RoundedRectangle::Corner>(c));
      Fl(p.x);
      Fl(p.y);
    }
  }
  void M(const Matrix& m) {
    for (float v : m.entries()) Fl(v);
  }

 private:
  std::vector<uint32_t>* out_;
  size_t size_at_ = 0;
};

size_t CountOps(const std::vector<uint32_t>& ops) {
  size_t n = 0;
  // Hops from header to header: two words of header plus the payload length. An op with 5 payload
  // words at index 0 puts the next one at index 7. A lone last word is not counted as an op.
  for (size_t i = 0; i + 1 < ops.size(); i += 2 + ops[i + 1]) ++n;
  return n;
}

}  // namespace

namespace {

// Answers conservatively: one unsuitable paint, nested picture or op makes the whole picture
// false, even if the paint is used by a single draw. Op types that aren't listed fall to the
// default and give false, so a new op stays excluded until someone adds it here.
bool DrawsPerPixel(const Picture::Contents& contents) {
  for (const Paint& paint : contents.paints) {
    if (paint.image_filter() || paint.style() != Paint::Style::kFill) return false;
  }
  for (const base::RefPtr<Picture>& picture : contents.pictures) {
    if (picture && !picture->draws_per_pixel()) return false;
  }
  const std::vector<uint32_t>& ops = contents.ops;
  for (size_t i = 0; i + 1 < ops.size(); i += 2 + ops[i + 1]) {
    switch (static_cast<PictureOpType>(ops[i])) {
      case PictureOpType::kSave:
      case PictureOpType::kSaveLayer:
      case PictureOpType::kRestore:
      case PictureOpType::kClipRect:
      case PictureOpType::kDrawPaint:
      case PictureOpType::kDrawRect:
      case PictureOpType::kDrawPicture:
      case PictureOpType::kDrawTextBlob:
      case PictureOpType::kDrawAnnotation:
        break;
      case PictureOpType::kConcat:
      case PictureOpType::kSetMatrix: {
        // A matrix needs nine words. Both the stated payload length and the real end of the stream
        // are checked before Words reads them, since Words checks neither.
        if (ops[i + 1] < 9 || i + 2 + 9 > ops.size()) return false;
        Words w(&ops[i + 2]);
        if (!w.M().IsScaleTranslate()) return false;
        break;
      }
      default:
        return false;
    }
  }
  return true;
}

}  // namespace

// Members are initialised in the order the class declares them, so contents_ is already filled
// when DrawsPerPixel reads it. Passing the parameter instead would inspect a vector that has just
// been moved from.
Picture::Picture(const Rect& cull, Contents contents, size_t op_count)
    : unique_id_(NextUniqueId()),
      cull_(cull),
      contents_(std::move(contents)),
      op_count_(op_count),
      draws_per_pixel_(DrawsPerPixel(contents_)) {}

base::RefPtr<Picture> Picture::Make(const Rect& cull, Contents contents) {
  // The count is taken before the move, while the ops are still in the local contents.
  size_t count = CountOps(contents.ops);
  return base::RefPtr<Picture>(new Picture(cull, std::move(contents), count));
}

size_t Picture::ApproximateBytesUsed() const {
  size_t bytes = sizeof(*this) + contents_.ops.size() * sizeof(uint32_t) +
                 contents_.paints.size() * sizeof(Paint) + contents_.regions.size() * 64;
  for (const Path& p : contents_.paths) {
    bytes += sizeof(Path) + p.points().size() * sizeof(Point) + p.verbs().size();
  }
  for (const auto& image : contents_.images) {
    bytes += sizeof(void*);
    // Raster pixels count at four bytes each, so a 100 by 100 image adds 40,000. A lazily
    // generated image adds only its pointer.
    if (!image->IsLazyGenerated()) {
      bytes += static_cast<size_t>(image->width()) * image->height() * 4;
    }
  }
  // Recurses into nested pictures. One that is drawn twice has two table entries and is therefore
  // counted twice.
  for (const auto& picture : contents_.pictures) bytes += picture->ApproximateBytesUsed();
  for (const auto& blob : contents_.blobs) {
    bytes += sizeof(TextBlob) + blob->glyph_count() * (sizeof(uint16_t) + sizeof(Point));
  }
  for (const Contents::Annotation& a : contents_.annotations) {
    bytes += sizeof(a) + a.key.size() + a.value->size();
  }
  return bytes;
}

// Brackets the whole playback between one Save and one RestoreToCount, so saves, clips and
// matrices left over from the ops, or from an aborted run, don't reach the caller. An op number
// with no case is skipped by its payload length.
void Picture::Playback(Canvas* canvas, PlaybackAbortCallback* abort) const {
  const Contents& c = contents_;
  int32_t count = canvas->Save();
  // Taken before any op runs, because recorded matrices were set on a canvas that knew nothing of
  // where this picture would be placed.
  Matrix initial = canvas->GetTotalMatrix();
  auto paint = [&](uint32_t index) { return index == kNoIndex ? nullptr : &c.paints[index]; };
  bool first = true;
  for (size_t i = 0; i + 1 < c.ops.size(); i += 2 + c.ops[i + 1]) {
    // The first op plays without asking, so even a callback that is true from the start lets one
    // op through. Stopping leaves the loop rather than the function, so the final restore still
    // happens.
    if (!first && abort && abort->ShouldAbort()) break;
    first = false;
    Words w(&c.ops[i + 2]);
    switch (static_cast<PictureOpType>(c.ops[i])) {
      case PictureOpType::kSave:
        canvas->Save();
        break;
      case PictureOpType::kSaveLayer: {
        uint32_t has = w.U();
        // The bounds take up four words even when none were given, which keeps the words after
        // them at fixed positions. Bit 0 of the first word says whether they count.
        Rect bounds = w.R();
        uint32_t p = w.U();
        Canvas::LayerToSave rec;
        rec.bounds = (has & 1) ? &bounds : nullptr;
        rec.paint = paint(p);
        rec.flags = w.I();
        canvas->SaveLayer(rec);
        break;
      }
      case PictureOpType::kRestore:
        // Never below the playback's own save.
        if (canvas->GetSaveCount() > count + 1) canvas->Restore();
        break;
      case PictureOpType::kConcat:
        canvas->Concat(w.M());
        break;
      case PictureOpType::kSetMatrix:
        // Setting the recorded matrix alone would throw away the caller's own transform and draw
        // the picture in the wrong place.
        canvas->SetMatrix(Matrix::Concat(initial, w.M()));
        break;
      case PictureOpType::kClipRect: {
        // Payload words are read into locals first, leaving at most one read inside the call. C++
        // does not fix the order in which arguments are evaluated, so two reads there could swap
        // words.
        Rect r = w.R();
        ClipOp op = static_cast<ClipOp>(w.I());
        canvas->ClipRect(r, op, w.B());
        break;
      }
      case PictureOpType::kClipRRect: {
        RoundedRectangle rr = w.RR();
        ClipOp op = static_cast<ClipOp>(w.I());
        canvas->ClipRRect(rr, op, w.B());
        break;
      }
      case PictureOpType::kClipPath: {
        const Path& path = c.paths[w.U()];
        ClipOp op = static_cast<ClipOp>(w.I());
        canvas->ClipPath(path, op, w.B());
        break;
      }
      case PictureOpType::kClipRegion: {
        const Region& region = c.regions[w.U()];
        canvas->ClipRegion(region, static_cast<ClipOp>(w.I()));
        break;
      }
      case PictureOpType::kDrawPaint:
        canvas->DrawPaint(c.paints[w.U()]);
        break;
      case PictureOpType::kDrawRect: {
        Rect r = w.R();
        canvas->DrawRect(r, c.paints[w.U()]);
        break;
      }
      case PictureOpType::kDrawRRect: {
        RoundedRectangle rr = w.RR();
        canvas->DrawRRect(rr, c.paints[w.U()]);
        break;
      }
      case PictureOpType::kDrawDRRect: {
        RoundedRectangle outer = w.RR();
        RoundedRectangle inner = w.RR();
        canvas->DrawDRRect(outer, inner, c.paints[w.U()]);
        break;
      }
      case PictureOpType::kDrawOval: {
        Rect r = w.R();
        canvas->DrawOval(r, c.paints[w.U()]);
        break;
      }
      case PictureOpType::kDrawArc: {
        Rect r = w.R();
        float start = w.F();
        float sweep = w.F();
        bool center = w.B();
        canvas->DrawArc(r, start, sweep, center, c.paints[w.U()]);
        break;
      }
      case PictureOpType::kDrawPoints: {
        auto mode = static_cast<Canvas::PointMode>(w.I());
        uint32_t n = w.U();
        std::vector<Point> points(n);
        for (Point& p : points) {
          p.x = w.F();
          p.y = w.F();
        }
        canvas->DrawPoints(mode, n, points.data(), c.paints[w.U()]);
        break;
      }
      case PictureOpType::kDrawPath: {
        const Path& path = c.paths[w.U()];
        canvas->DrawPath(path, c.paints[w.U()]);
        break;
      }
      case PictureOpType::kDrawRegion: {
        const Region& region = c.regions[w.U()];
        canvas->DrawRegion(region, c.paints[w.U()]);
        break;
      }
      case PictureOpType::kDrawImage: {
        const Image* image = c.images[w.U()].get();
        float x = w.F();
        float y = w.F();
        canvas->DrawImage(image, x, y, paint(w.U()));
        break;
      }
      case PictureOpType::kDrawImageRect: {
        const Image* image = c.images[w.U()].get();
        bool has_src = w.B();
        Rect src = w.R();
        Rect dst = w.R();
        const Paint* p = paint(w.U());
        auto constraint = static_cast<Canvas::SrcRectConstraint>(w.I());
        canvas->DrawImageRect(image, has_src ? &src : nullptr, dst, p, constraint);
        break;
      }
      case PictureOpType::kDrawPicture: {
        const Picture* picture = c.pictures[w.U()].get();
        bool has_matrix = w.B();
        Matrix m = w.M();
        canvas->DrawPicture(picture, has_matrix ? &m : nullptr, paint(w.U()));
        break;
      }
      case PictureOpType::kDrawTextBlob: {
        const TextBlob* blob = c.blobs[w.U()].get();
        float x = w.F();
        float y = w.F();
        canvas->DrawTextBlob(blob, x, y, c.paints[w.U()]);
        break;
      }
      case PictureOpType::kDrawAnnotation: {
        Rect rect = w.R();
        const Contents::Annotation& annotation = c.annotations[w.U()];
        canvas->DrawAnnotation(rect, annotation.key.c_str(), annotation.value);
        break;
      }
    }
  }
  canvas->RestoreToCount(count);
}

// The canvas a recorder hands out: every call becomes an op.
class PictureRecorder::RecordingCanvas : public NoDrawCanvas {
 public:
  // The base canvas takes integer bounds, so the cull rectangle is rounded outwards for it, while
  // cull_ keeps the exact one for the picture. The writer holds the address of contents_.ops
  // inside this object, so the object must stay where it was built.
  explicit RecordingCanvas(const Rect& cull)
      : NoDrawCanvas(IRect::MakeLTRB(cull.RoundOut().left, cull.RoundOut().top,
                                     cull.RoundOut().right, cull.RoundOut().bottom)),
        cull_(cull),
        w_(&contents_.ops) {}

  base::RefPtr<Picture> Finish() {
    // Comes before the move so that the restores it causes are still written into this recording's
    // ops.
    RestoreToCount(1);
    return Picture::Make(cull_, std::move(contents_));
  }

 protected:
  void WillSave() override { Op(PictureOpType::kSave); }
  // The hook is used for its side effect of recording the layer. It answers kNoLayer because the
  // recording canvas has no pixels to collect in one.
  SaveLayerStrategy GetSaveLayerStrategy(const LayerToSave& rec) override {
    w_.Begin(PictureOpType::kSaveLayer);
    // Bit 0 marks bounds and bit 1 a paint, so a layer with both stores 3. Playback looks at bit 0
    // and finds a missing paint through its index; CheckOps uses bit 1 to insist on a real one.
    w_.U((rec.bounds ? 1 : 0) | (rec.paint ? 2 : 0));
    w_.R(rec.bounds ? *rec.bounds : Rect());
    w_.U(PaintIndex(rec.paint));
    w_.U(static_cast<uint32_t>(rec.flags));
    w_.End();
    return SaveLayerStrategy::kNoLayer;
  }
  void WillRestore() override { Op(PictureOpType::kRestore); }
  void DidConcat(const Matrix& matrix) override {
    w_.Begin(PictureOpType::kConcat);
    w_.M(matrix);
    w_.End();
  }
  void DidSetMatrix(const Matrix& matrix) override {
    w_.Begin(PictureOpType::kSetMatrix);
    w_.M(matrix);
    w_.End();
  }
  void OnClipRect(const Rect& rect, ClipOp op, bool anti_alias) override {
    w_.Begin(PictureOpType::kClipRect);
    w_.R(rect);
    w_.U(static_cast<uint32_t>(op));
    w_.U(anti_alias);
    w_.End();
    // Clips also go on to the base class once they are recorded, as in the other clip hooks here.
    // Draw hooks stop at the op.
    NoDrawCanvas::OnClipRect(rect, op, anti_alias);
  }
  void OnClipRRect(const RoundedRectangle& rrect, ClipOp op, bool anti_alias) override {
    w_.Begin(PictureOpType::kClipRRect);
    w_.RR(rrect);
    w_.U(static_cast<uint32_t>(op));
    w_.U(anti_alias);
    w_.End();
    NoDrawCanvas::OnClipRRect(rrect, op, anti_alias);
  }
  void OnClipPath(const Path& path, ClipOp op, bool anti_alias) override {
    w_.Begin(PictureOpType::kClipPath);
    w_.U(PathIndex(path));
    w_.U(static_cast<uint32_t>(op));
    w_.U(anti_alias);
    w_.End();
    NoDrawCanvas::OnClipPath(path, op, anti_alias);
  }
  void OnClipRegion(const Region& region, ClipOp op) override {
    w_.Begin(PictureOpType::kClipRegion);
    // Each use of a region adds a new entry, even for a region seen before, so its index is the
    // last one.
    contents_.regions.push_back(region);
    w_.U(static_cast<uint32_t>(contents_.regions.size() - 1));
    w_.U(static_cast<uint32_t>(op));
    w_.End();
    NoDrawCanvas::OnClipRegion(region, op);
  }
  void OnDrawPaint(const Paint& paint) override {
    w_.Begin(PictureOpType::kDrawPaint);
    w_.U(PaintIndex(&paint));
    w_.End();
  }
  void OnDrawRect(const Rect& rect, const Paint& paint) override {
    RectOp(PictureOpType::kDrawRect, rect, paint);
  }
  void OnDrawOval(const Rect& oval, const Paint& paint) override {
    RectOp(PictureOpType::kDrawOval, oval, paint);
  }
  void OnDrawRRect(const RoundedRectangle& rrect, const Paint& paint) override {
    w_.Begin(PictureOpType::kDrawRRect);
    w_.RR(rrect);
    w_.U(PaintIndex(&paint));
    w_.End();
  }
  void OnDrawDRRect(const RoundedRectangle& outer, const RoundedRectangle& inner,
                    const Paint& paint) override {
    w_.Begin(PictureOpType::kDrawDRRect);
    w_.RR(outer);
    w_.RR(inner);
    w_.U(PaintIndex(&paint));
    w_.End();
  }
  void OnDrawArc(const Rect& oval, float start_degrees, float sweep_degrees, bool use_center,
                 const Paint& paint) override {
    w_.Begin(PictureOpType::kDrawArc);
    w_.R(oval);
    w_.Fl(start_degrees);
    w_.Fl(sweep_degrees);
    w_.U(use_center);
    w_.U(PaintIndex(&paint));
    w_.End();
  }
  void OnDrawPoints(PointMode mode, size_t count, const Point points[],
                    const Paint& paint) override {
    w_.Begin(PictureOpType::kDrawPoints);
    w_.U(static_cast<uint32_t>(mode));
    w_.U(static_cast<uint32_t>(count));
    // Points sit in the payload itself rather than in a table. Three points give 2 + 6 + 1 = 9
    // words: mode, count, coordinates and paint.
    for (size_t i = 0; i < count; ++i) {
      w_.Fl(points[i].x);
      w_.Fl(points[i].y);
    }
    w_.U(PaintIndex(&paint));
    w_.End();
  }
  void OnDrawPath(const Path& path, const Paint& paint) override {
    w_.Begin(PictureOpType::kDrawPath);
    w_.U(PathIndex(path));
    w_.U(PaintIndex(&paint));
    w_.End();
  }
  void OnDrawRegion(const Region& region, const Paint& paint) override {
    w_.Begin(PictureOpType::kDrawRegion);
    contents_.regions.push_back(region);
    w_.U(static_cast<uint32_t>(contents_.regions.size() - 1));
    w_.U(PaintIndex(&paint));
    w_.End();
  }
  void OnDrawImage(const Image* image, float left, float top, const Paint* paint) override {
    w_.Begin(PictureOpType::kDrawImage);
    w_.U(ImageIndex(image));
    w_.Fl(left);
    w_.Fl(top);
    w_.U(PaintIndex(paint));
    w_.End();
  }
  void OnDrawImageRect(const Image* image, const Rect* src, const Rect& dst, const Paint* paint,
                       SrcRectConstraint constraint) override {
    w_.Begin(PictureOpType::kDrawImageRect);
    w_.U(ImageIndex(image));
    w_.U(src != nullptr);
    w_.R(src ? *src : Rect());
    w_.R(dst);
    w_.U(PaintIndex(paint));
    w_.U(static_cast<uint32_t>(constraint));
    w_.End();
  }
  void OnDrawPicture(const Picture* picture, const Matrix* matrix, const Paint* paint) override {
    w_.Begin(PictureOpType::kDrawPicture);
    contents_.pictures.push_back(base::RefPtr<Picture>(const_cast<Picture*>(picture)));
    w_.U(static_cast<uint32_t>(contents_.pictures.size() - 1));
    w_.U(matrix != nullptr);
    // Without a matrix a default one fills the nine words, so the payload is 12 words either way
    // and the paint index stays last.
    w_.M(matrix ? *matrix : Matrix());
    w_.U(PaintIndex(paint));
    w_.End();
  }
  // Text of every kind is recorded as a blob (plain and positioned text are laid out first).
  void OnDrawTextBlob(const TextBlob* blob, float x, float y, const Paint& paint) override {
    w_.Begin(PictureOpType::kDrawTextBlob);
    // Starts at the index a new entry would get; a match lowers it. Blobs are compared by address,
    // so two equal blobs built separately get an entry each.
    uint32_t index = static_cast<uint32_t>(contents_.blobs.size());
    for (size_t i = 0; i < contents_.blobs.size(); ++i) {
      if (contents_.blobs[i].get() == blob) index = static_cast<uint32_t>(i);
    }
    if (index == contents_.blobs.size()) {
      contents_.blobs.push_back(base::RefPtr<TextBlob>(const_cast<TextBlob*>(blob)));
    }
    w_.U(index);
    w_.Fl(x);
    w_.Fl(y);
    w_.U(PaintIndex(&paint));
    w_.End();
  }
  // An annotation the format cannot hold (a rectangle that is not finite, an empty or overlong
  // key, a value past 4 GiB) locates nothing and is left out.
  void OnDrawAnnotation(const Rect& rect, const char* key, const Data& data) override {
    const size_t key_length = std::strlen(key);
    // Checked before Begin, so a rejected annotation leaves neither a half-written op nor a table
    // entry. A key of 256 bytes is kept, one of 257 is dropped.
    if (!rect.IsFinite() || key_length == 0 || key_length > kMaxAnnotationKeyBytes ||
        data.size() > UINT32_MAX) {
      return;
    }
    w_.Begin(PictureOpType::kDrawAnnotation);
    w_.R(rect);
    // The size before the push is the index the new entry will have; the push below has to happen
    // exactly once to make it true.
    w_.U(static_cast<uint32_t>(contents_.annotations.size()));
    w_.End();
    contents_.annotations.push_back({key, base::RefPtr<Data>(const_cast<Data*>(&data))});
  }

 private:
  void Op(PictureOpType type) {
    w_.Begin(type);
    w_.End();
  }
  void RectOp(PictureOpType type, const Rect& r, const Paint& paint) {
    w_.Begin(type);
    w_.R(r);
    w_.U(PaintIndex(&paint));
    w_.End();
  }
  // Compares with the last entry only, which keeps recording cheap at the cost of some repeats:
  // paints A, A, B, A get the indices 0, 0, 1, 2. The paint is copied, so the caller may change
  // its own afterwards.
  uint32_t PaintIndex(const Paint* paint) {
    if (!paint) return kNoIndex;
    // Runs of draws often share a paint: reuse the last one when it is equal.
    if (contents_.paints.empty() || !(contents_.paints.back() == *paint)) {
      contents_.paints.push_back(*paint);
    }
    return static_cast<uint32_t>(contents_.paints.size() - 1);
  }
  // Stores a copy for each use, with no search for an equal path.
  uint32_t PathIndex(const Path& path) {
    contents_.paths.push_back(path);
    return static_cast<uint32_t>(contents_.paths.size() - 1);
  }
  // Searches the whole table by address, so an image drawn many times is held, and later
  // serialised, once.
  uint32_t ImageIndex(const Image* image) {
    for (size_t i = 0; i < contents_.images.size(); ++i) {
      if (contents_.images[i].get() == image) return static_cast<uint32_t>(i);
    }
    contents_.images.push_back(base::RefPtr<Image>(const_cast<Image*>(image)));
    return static_cast<uint32_t>(contents_.images.size() - 1);
  }

  Rect cull_;
  Picture::Contents contents_;
  PictureOpWriter w_;
};

// Defined here because RecordingCanvas is complete only in this file, and destroying the
// unique_ptr to it needs the full type.
PictureRecorder::PictureRecorder() = default;
PictureRecorder::~PictureRecorder() = default;

Canvas* PictureRecorder::BeginRecording(const Rect& cull) {
  // Replacing an unfinished recording destroys its canvas, so a pointer from an earlier call must
  // not be used any more.
  canvas_ = std::make_unique<RecordingCanvas>(cull);
  return canvas_.get();
}

Canvas* PictureRecorder::GetRecordingCanvas() { return canvas_.get(); }

base::RefPtr<Picture> PictureRecorder::FinishRecordingAsPicture() {
  if (!canvas_) return nullptr;
  base::RefPtr<Picture> picture = canvas_->Finish();
  // Finish has moved the contents out, so the canvas is dropped at once; a second call then
  // returns null instead of an empty picture.
  canvas_.reset();
  return picture;
}

}  // namespace gfx2d
