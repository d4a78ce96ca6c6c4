/*
 * Turns a Picture into bytes and back. PictureWriter lays out a header, the side tables and last
 * the op words, everything in four-byte units; Reader walks the same layout with one cursor.
 * Images come before paints because image shaders refer to them by index, and ops come after all
 * tables so that CheckOps can test their indices. Nested pictures are complete pictures inside a
 * length-prefixed block, written and read by recursion. Reader methods return false at the first
 * problem, which Fail keeps with its offset. A change to the layout has to be made on both sides,
 * and guarded by the version number for older data.
 */
#include "gfx2d/picture_format.h"

#include <bit>
#include <cmath>
#include <cstring>

#include "gfx2d/png_codec.h"

namespace gfx2d {
namespace {

constexpr char kMagic[4] = {'K', 'P', 'I', 'C'};
// Must equal the marker the recorder puts into ops for an absent paint, since op words are written
// out as they are.
constexpr uint32_t kNoIndex = 0xffffffff;
// Reader refuses gradients with more colours than this.
constexpr uint32_t kMaxGradientColors = 1024;
constexpr uint32_t kMaxFilterInputs = 64;
constexpr uint32_t kMaxFamilyBytes = 256;

// Writing.

class Writer {
 public:
  explicit Writer(std::vector<uint8_t>* out) : out_(out) {}
  void U(uint32_t v) {
    // Writes the lowest byte first whatever the machine's own byte order: 0x01020304 becomes 04 03
    // 02 01.
    for (int i = 0; i < 4; ++i) out_->push_back(static_cast<uint8_t>(v >> (8 * i)));
  }
  void I(int32_t v) { U(static_cast<uint32_t>(v)); }
  void F(float v) { U(std::bit_cast<uint32_t>(v)); }
  // Appends raw bytes and pads with zeros to a multiple of four, so 5 bytes take up 8. The padding
  // follows the size of the whole output vector, so a picture has to start at a multiple of four
  // in it.
  void Bytes(const uint8_t* data, size_t size) {
    out_->insert(out_->end(), data, data + size);
    while (out_->size() % 4) out_->push_back(0);
  }
  void M(const Matrix& m) {
    for (float v : m.entries()) F(v);
  }
  void P(Point p) {
    F(p.x);
    F(p.y);
  }

 private:
  std::vector<uint8_t>* out_;
};

// Writes one picture. It keeps a reference to the hooks, which must outlive it, and a nested
// picture gets a writer and a byte vector of its own.
class PictureWriter {
 public:
  PictureWriter(const PictureImageHooks& procs, std::vector<uint8_t>* out)
      : procs_(procs), w_(out), out_(out) {}

  // Returns false only when an image, here or in a nested picture, can't be encoded; the output
  // then holds a partial picture that the caller has to discard.
  bool Write(const Picture& picture) {
    const Picture::Contents& c = picture.contents();
    out_->insert(out_->end(), kMagic, kMagic + 4);
    w_.U(kPictureFormatVersion);
    const Rect& cull = picture.cull_rect();
    w_.F(cull.left);
    w_.F(cull.top);
    w_.F(cull.right);
    w_.F(cull.bottom);
    // The flags word. No flags are defined, and Reader refuses anything but zero.
    w_.U(0);
    bool has_data = !c.ops.empty();
    uint8_t flag[1] = {static_cast<uint8_t>(has_data)};
    // One byte plus three of padding, which Reader takes as a whole word of 0 or 1. With no ops
    // the picture ends here at 32 bytes: magic, version, four cull floats, flags and this word.
    w_.Bytes(flag, 1);
    if (!has_data) return true;
    // Set before the paints are written, because WritePaint and WriteShader look up image indices
    // in it.
    images_ = &c.images;
    w_.U(static_cast<uint32_t>(c.images.size()));
    for (const auto& image : c.images) {
      std::vector<uint8_t> bytes;
      if (!EncodeImage(*image, &bytes)) return false;
      w_.U(static_cast<uint32_t>(bytes.size()));
      w_.Bytes(bytes.data(), bytes.size());
    }
    w_.U(static_cast<uint32_t>(c.paints.size()));
    for (const Paint& p : c.paints) WritePaint(p);
    w_.U(static_cast<uint32_t>(c.paths.size()));
    for (const Path& p : c.paths) WritePath(p);
    w_.U(static_cast<uint32_t>(c.regions.size()));
    for (const Region& r : c.regions) {
      std::vector<IRect> rects = r.Rects();
      w_.U(static_cast<uint32_t>(rects.size()));
      for (const IRect& e : rects) {
        w_.I(e.left);
        w_.I(e.top);
        w_.I(e.right);
        w_.I(e.bottom);
      }
    }
    w_.U(static_cast<uint32_t>(c.pictures.size()));
    for (const auto& nested : c.pictures) {
      std::vector<uint8_t> bytes;
      // The nested picture is built separately because its length has to be written in front of
      // it, and its shader image indices refer to its own image table.
      if (!PictureWriter(procs_, &bytes).Write(*nested)) return false;
      w_.U(static_cast<uint32_t>(bytes.size()));
      w_.Bytes(bytes.data(), bytes.size());
    }
    w_.U(static_cast<uint32_t>(c.blobs.size()));
    for (const auto& blob : c.blobs) WriteBlob(*blob);
    w_.U(static_cast<uint32_t>(c.annotations.size()));
    for (const Picture::Contents::Annotation& a : c.annotations) {
      w_.U(static_cast<uint32_t>(a.key.size()));
      w_.Bytes(reinterpret_cast<const uint8_t*>(a.key.data()), a.key.size());
      w_.U(static_cast<uint32_t>(a.value->size()));
      w_.Bytes(a.value->bytes(), a.value->size());
    }
    w_.U(static_cast<uint32_t>(c.ops.size()));
    for (uint32_t word : c.ops) w_.U(word);
    return true;
  }

 private:
  // Tries three sources in turn: the caller's hook, which decides the result alone when present;
  // the image's own encoded bytes, which avoid encoding again; and a PNG of its pixels. Fails if
  // there are no pixels either.
  bool EncodeImage(const Image& image, std::vector<uint8_t>* out) {
    if (procs_.encode_image) return procs_.encode_image(image, out);
    *out = image.EncodedData();
    if (!out->empty()) return true;
    const Bitmap* pixels = image.GetPixels();
    return pixels && EncodePng(*pixels, out);
  }

  uint32_t ImageIndex(const Image* image) {
    for (size_t i = 0; i < images_->size(); ++i) {
      if ((*images_)[i].get() == image) return static_cast<uint32_t>(i);
    }
    return kNoIndex;
  }

  // The order of fields is the format: ReadPaint takes them in exactly this sequence. Optional
  // parts are preceded by a 0 or 1 word.
  void WritePaint(const Paint& p) {
    w_.U(p.color());
    w_.I(static_cast<int32_t>(p.blend_mode()));
    w_.I(static_cast<int32_t>(p.style()));
    w_.F(p.stroke_width());
    w_.F(p.stroke_miter());
    w_.I(static_cast<int32_t>(p.stroke_cap()));
    w_.I(static_cast<int32_t>(p.stroke_join()));
    w_.U(p.anti_alias());
    w_.I(static_cast<int32_t>(p.filter_quality()));
    w_.F(p.text_size());
    w_.F(p.text_scale_x());
    w_.F(p.text_skew_x());
    w_.U(p.fake_bold_text());
    w_.I(static_cast<int32_t>(p.text_encoding()));
    WriteTypeface(p.typeface().get());
    // An image shader whose image the picture does not list cannot be written: drop it.
    bool shader = p.shader() && (p.shader()->kind() != Shader::Kind::kImage ||
                                 ImageIndex(p.shader()->image().get()) != kNoIndex);
    // The word reflects the decision above, not merely whether the paint has a shader, so Reader
    // never expects shader data that was left out.
    w_.U(shader);
    if (shader) WriteShader(*p.shader());
    w_.U(p.color_filter() != nullptr);
    if (p.color_filter()) WriteColorFilter(*p.color_filter());
    w_.U(p.image_filter() != nullptr);
    if (p.image_filter()) WriteImageFilter(*p.image_filter());
  }

  // Stores a family name and style, not the font itself, so the reading side picks a face by name.
  // The name is cut at the length ReadTypeface accepts; a longer one would make the whole picture
  // unreadable.
  void WriteTypeface(const Typeface* face) {
    w_.U(face != nullptr);
    if (!face) return;
    const std::string& family = face->family_name();
    size_t length = std::min<size_t>(family.size(), kMaxFamilyBytes);
    w_.U(static_cast<uint32_t>(length));
    w_.Bytes(reinterpret_cast<const uint8_t*>(family.data()), length);
    w_.I(face->style().weight);
    w_.U(face->style().italic);
  }

  void WriteBlob(const TextBlob& blob) {
    w_.U(static_cast<uint32_t>(blob.runs().size()));
    for (const TextBlob::Run& run : blob.runs()) {
      WriteTypeface(run.font.typeface.get());
      w_.F(run.font.size);
      w_.F(run.font.scale_x);
      w_.F(run.font.skew_x);
      w_.U(run.font.embolden);
      w_.U(static_cast<uint32_t>(run.glyphs.size()));
      // Glyph ids are packed two bytes each, low byte first, and only the whole array is padded: 3
      // glyphs are 6 bytes and take up 8. One position per glyph follows without a count of its
      // own, so both lists must be equally long.
      std::vector<uint8_t> glyphs;
      for (uint16_t g : run.glyphs) {
        glyphs.push_back(static_cast<uint8_t>(g));
        glyphs.push_back(static_cast<uint8_t>(g >> 8));
      }
      w_.Bytes(glyphs.data(), glyphs.size());
      for (Point p : run.positions) w_.P(p);
    }
  }

  void WriteShader(const Shader& s) {
    w_.I(static_cast<int32_t>(s.kind()));
    w_.M(s.local_matrix());
    // An image shader has its own short layout and ends here. WritePaint has already made sure
    // that the image is in the table, so the index is a real one.
    if (s.kind() == Shader::Kind::kImage) {
      w_.U(ImageIndex(s.image().get()));
      w_.I(static_cast<int32_t>(s.tile_x()));
      w_.I(static_cast<int32_t>(s.tile_y()));
      return;
    }
    // The count is written once and serves colours and positions alike, so positions() has to hold
    // one value per colour.
    w_.U(static_cast<uint32_t>(s.colors().size()));
    for (Color c : s.colors()) w_.U(c);
    for (float p : s.positions()) w_.F(p);
    w_.P(s.point0());
    w_.P(s.point1());
    w_.F(s.radius0());
    w_.F(s.radius1());
    w_.F(s.start_degrees());
    w_.I(static_cast<int32_t>(s.tile_x()));
  }

  void WriteColorFilter(const ColorFilter& f) {
    w_.I(static_cast<int32_t>(f.kind()));
    switch (f.kind()) {
      case ColorFilter::Kind::kMatrix:
        for (float v : f.matrix()) w_.F(v);
        return;
      case ColorFilter::Kind::kMode:
        w_.U(f.mode_color());
        w_.I(static_cast<int32_t>(f.mode()));
        return;
      case ColorFilter::Kind::kTable:
        // No length is written: ReadColorFilter expects four tables of 256 bytes, 1024 in all.
        w_.Bytes(f.tables().data(), f.tables().size());
        return;
      case ColorFilter::Kind::kCompose:
        // Outer goes first. Both are written in full, each with its own kind, so compositions nest
        // to form a tree.
        WriteColorFilter(*f.outer());
        WriteColorFilter(*f.inner());
        return;
    }
  }

  void WriteImageFilter(const ImageFilter& f) {
    w_.I(static_cast<int32_t>(f.kind()));
    switch (f.kind()) {
      case ImageFilter::Kind::kBlur:
        w_.F(f.sigma_x());
        w_.F(f.sigma_y());
        break;
      case ImageFilter::Kind::kDropShadow:
        w_.F(f.dx());
        w_.F(f.dy());
        w_.F(f.sigma_x());
        w_.F(f.sigma_y());
        w_.U(f.color());
        w_.U(f.shadow_only());
        break;
      case ImageFilter::Kind::kOffset:
        w_.F(f.dx());
        w_.F(f.dy());
        break;
      case ImageFilter::Kind::kColorFilter:
        WriteColorFilter(*f.color_filter());
        break;
      // These two have no parameters of their own; their inputs below describe them completely.
      case ImageFilter::Kind::kMerge:
      case ImageFilter::Kind::kCompose:
        break;
      case ImageFilter::Kind::kMatrix:
        w_.M(f.matrix());
        w_.I(static_cast<int32_t>(f.quality()));
        break;
    }
    w_.U(static_cast<uint32_t>(f.inputs().size()));
    for (const auto& input : f.inputs()) {
      // A missing input is written as 0 rather than skipped, so the others keep their positions in
      // the list.
      w_.U(input != nullptr);
      if (input) WriteImageFilter(*input);
    }
  }

  // Writes verbs, points and weights as three counted lists. Nothing ties a point to its verb;
  // ReadPath works that out from how many points each verb uses.
  void WritePath(const Path& p) {
    w_.I(static_cast<int32_t>(p.fill_type()));
    w_.U(static_cast<uint32_t>(p.verbs().size()));
    std::vector<uint8_t> verbs;
    for (Path::Verb v : p.verbs()) verbs.push_back(static_cast<uint8_t>(v));
    w_.Bytes(verbs.data(), verbs.size());
    w_.U(static_cast<uint32_t>(p.points().size()));
    for (Point pt : p.points()) w_.P(pt);
    w_.U(static_cast<uint32_t>(p.conic_weights().size()));
    for (float wt : p.conic_weights()) w_.F(wt);
  }

  const PictureImageHooks& procs_;
  Writer w_;
  std::vector<uint8_t>* out_;
  // Points into the picture being written, and stays null when there are no ops, since no paint is
  // written then.
  const std::vector<base::RefPtr<Image>>* images_ = nullptr;
};

// Reading: one cursor over the bytes; the first problem is kept with its offset.

class Reader {
 public:
  // The base offset is where this picture's bytes start in the outermost buffer. Adding it to the
  // position lets an error inside a nested picture name its place in the full data.
  Reader(const uint8_t* data, size_t size, const PictureImageHooks& procs, int depth,
         size_t base_offset)
      : data_(data), size_(size), procs_(procs), depth_(depth), base_(base_offset) {}

  const std::string& error() const { return error_; }

  base::RefPtr<Picture> Read() {
    // Checked before any byte is read, so the depth of recursion is bounded however the input
    // nests. The outermost picture has depth 0.
    if (depth_ > kMaxPictureNestingDepth) {
      Fail("pictures nested too deeply");
      return nullptr;
    }
    // The length test comes first, so memcmp doesn't run on fewer than four bytes.
    if (!Need(4) || std::memcmp(data_, kMagic, 4) != 0) {
      Fail("not a picture (bad magic)");
      return nullptr;
    }
    pos_ = 4;
    uint32_t version = 0, flags = 0;
    Rect cull;
    if (!U(&version)) return nullptr;
    // Later methods ask version_ which fields to expect, so it is set before the body is read.
    version_ = version;
    if (version < kOldestPictureFormatVersion || version > kPictureFormatVersion) {
      Fail("unsupported picture version " + std::to_string(version));
      return nullptr;
    }
    if (!R(&cull) || !U(&flags)) return nullptr;
    if (flags != 0) {
      Fail("unknown picture flags");
      return nullptr;
    }
    uint32_t has_data_word = 0;
    if (!U(&has_data_word)) return nullptr;
    if (has_data_word > 1) {
      Fail("bad has-data byte");
      return nullptr;
    }
    Picture::Contents c;
    if (has_data_word == 1 && !ReadBody(&c)) return nullptr;
    // The data must be used up exactly. For a nested picture this also checks the length its
    // parent gave for it.
    if (pos_ != size_) {
      Fail("trailing bytes after the picture");
      return nullptr;
    }
    return Picture::Make(cull, std::move(c));
  }

 private:
  // Keeps the first message only, since a later one would be a consequence of it. Always returns
  // false, so a caller can report and leave in one statement.
  bool Fail(const std::string& message) {
    if (error_.empty()) error_ = message + " at offset " + std::to_string(base_ + pos_);
    return false;
  }
  // Subtracts rather than adding n to pos_, which could wrap for a huge n. The difference can't go
  // below zero because pos_ moves on only after a check like this one.
  bool Need(size_t n) const { return n <= size_ - pos_; }
  bool U(uint32_t* v) {
    if (!Need(4)) return Fail("truncated data");
    *v = static_cast<uint32_t>(data_[pos_]) | static_cast<uint32_t>(data_[pos_ + 1]) << 8 |
         static_cast<uint32_t>(data_[pos_ + 2]) << 16 |
         static_cast<uint32_t>(data_[pos_ + 3]) << 24;
    pos_ += 4;
    return true;
  }
  bool I(int32_t* v) {
    uint32_t u;
    if (!U(&u)) return false;
    *v = static_cast<int32_t>(u);
    return true;
  }
  // Accepts 0 to last. The value is read as signed, so a word such as 0xffffffff becomes -1 and is
  // refused instead of being cast to an enum.
  bool Enum(int32_t* v, int32_t last, const char* what) {
    return I(v) && ((*v >= 0 && *v <= last) || Fail(std::string("bad ") + what));
  }
  bool Bool(bool* b) {
    uint32_t u;
    if (!U(&u)) return false;
    if (u > 1) return Fail("bad boolean");
    *b = u == 1;
    return true;
  }
  bool F(float* v) {
    uint32_t u;
    if (!U(&u)) return false;
    *v = std::bit_cast<float>(u);
    // Refusing NaN and infinity here lets later range tests stay simple: a NaN width would pass a
    // check such as width < 0.
    return std::isfinite(*v) || Fail("non-finite number");
  }
  bool R(Rect* r) { return F(&r->left) && F(&r->top) && F(&r->right) && F(&r->bottom); }
  bool P(Point* p) { return F(&p->x) && F(&p->y); }
  bool M(Matrix* m) {
    float v[9];
    for (float& f : v) {
      if (!F(&f)) return false;
    }
    *m = Matrix::MakeAll(v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8]);
    return true;
  }
  // A count of items of at least `min_bytes` each, which the bytes left must be able to hold.
  bool Count(uint32_t* n, size_t min_bytes, const char* what) {
    if (!U(n)) return false;
    // The product is taken in 64 bits so that it can't wrap. A count of 1,000,000 paints at 48
    // bytes needs 48,000,000 bytes still to come, which stops a short input from asking for a huge
    // table.
    if (static_cast<uint64_t>(*n) * min_bytes > size_ - pos_) {
      return Fail(std::string("count of ") + what + " larger than the data");
    }
    return true;
  }
  bool Padded(size_t n, const uint8_t** out) {
    // Rounds up to a multiple of four, so 5 becomes 8 and 0 stays 0. Close to the largest size_t
    // the sum wraps to a small number, which is why n itself is compared with the size as well.
    size_t padded = (n + 3) & ~size_t{3};
    if (n > size_ || !Need(padded)) return Fail("truncated data");
    *out = data_ + pos_;
    pos_ += padded;
    return true;
  }

  // Reads the tables in the order PictureWriter::Write lays them out. The minimum size given to
  // Count is the least that one entry can take up.
  bool ReadBody(Picture::Contents* c) {
    uint32_t n;
    if (!Count(&n, 4, "images")) return false;
    for (uint32_t i = 0; i < n; ++i) {
      uint32_t length;
      const uint8_t* bytes;
      if (!U(&length) || !Padded(length, &bytes)) return false;
      base::RefPtr<Image> image = procs_.decode_image
                                      ? procs_.decode_image(bytes, length)
                                      : Image::MakeFromEncoded({bytes, bytes + length});
      if (!image) return Fail("bad image bytes");
      c->images.push_back(std::move(image));
    }
    // Must be in place before the paints, as ReadShader resolves image indices through it.
    images_ = &c->images;
    // Twelve words is the smallest paint: nine basic fields and three 0 words for no shader,
    // colour filter or image filter. Version 1 paints can be that small, so the text fields aren't
    // counted.
    if (!Count(&n, 4 * 12, "paints")) return false;
    for (uint32_t i = 0; i < n; ++i) {
      Paint p;
      if (!ReadPaint(&p)) return false;
      c->paints.push_back(std::move(p));
    }
    // An empty path still has four words: fill type and the counts of verbs, points and weights.
    if (!Count(&n, 4 * 4, "paths")) return false;
    for (uint32_t i = 0; i < n; ++i) {
      Path p;
      if (!ReadPath(&p)) return false;
      c->paths.push_back(std::move(p));
    }
    if (!Count(&n, 4, "regions")) return false;
    for (uint32_t i = 0; i < n; ++i) {
      uint32_t rects;
      if (!Count(&rects, 16, "region rectangles")) return false;
      Region region;
      for (uint32_t r = 0; r < rects; ++r) {
        IRect e;
        if (!I(&e.left) || !I(&e.top) || !I(&e.right) || !I(&e.bottom)) return false;
        // The region is built up by union, so rectangles may overlap or come in any order.
        region.Op(e, Region::Op::kUnion);
      }
      c->regions.push_back(std::move(region));
    }
    if (!Count(&n, 4, "pictures")) return false;
    for (uint32_t i = 0; i < n; ++i) {
      uint32_t length;
      const uint8_t* bytes;
      if (!U(&length) || !Padded(length, &bytes)) return false;
      Reader nested(bytes, length, procs_, depth_ + 1, base_ + (bytes - data_));
      base::RefPtr<Picture> picture = nested.Read();
      if (!picture) {
        // Copied as it is, because the nested reader has already added an offset that counts from
        // the outermost buffer.
        if (error_.empty()) error_ = nested.error();
        return false;
      }
      c->pictures.push_back(std::move(picture));
    }
    // Version 1 data has no blob table, and versions below 3 no annotation table. Reading a count
    // there would take the next table's words for it.
    if (version_ >= 2) {
      if (!Count(&n, 4, "text blobs")) return false;
      for (uint32_t i = 0; i < n; ++i) {
        base::RefPtr<TextBlob> blob;
        if (!ReadBlob(&blob)) return false;
        c->blobs.push_back(std::move(blob));
      }
    }
    if (version_ >= 3) {
      if (!Count(&n, 8, "annotations")) return false;
      for (uint32_t i = 0; i < n; ++i) {
        Picture::Contents::Annotation annotation;
        if (!ReadAnnotation(&annotation)) return false;
        c->annotations.push_back(std::move(annotation));
      }
    }
    if (!Count(&n, 4, "op words")) return false;
    c->ops.resize(n);
    // The result needs no check, since Count has just made sure that n whole words are left.
    for (uint32_t& word : c->ops) U(&word);
    // Has to follow the op words directly: CheckOps works back from the cursor to find where they
    // began.
    return CheckOps(*c);
  }

  // A key of 1 to kMaxAnnotationKeyBytes bytes with no zero byte, then the value's bytes.
  bool ReadAnnotation(Picture::Contents::Annotation* out) {
    uint32_t length;
    const uint8_t* bytes;
    if (!U(&length)) return false;
    if (length == 0 || length > kMaxAnnotationKeyBytes) return Fail("bad annotation key length");
    if (!Padded(length, &bytes)) return false;
    // The zero-byte test matters because Playback hands the key to the canvas as a C string, which
    // would end at the first zero.
    out->key.assign(reinterpret_cast<const char*>(bytes), length);
    if (out->key.find('\0') != std::string::npos) return Fail("zero byte in an annotation key");
    if (!U(&length) || !Padded(length, &bytes)) return false;
    out->value = Data::MakeWithCopy(bytes, length);
    return true;
  }

  // Each || chain reads fields in file order and stops at the first failure. Everything is read
  // and checked before the paint's setters get it.
  bool ReadPaint(Paint* p) {
    uint32_t color;
    int32_t mode, style, cap, join, quality;
    float width, miter;
    bool aa, has;
    if (!U(&color) || !Enum(&mode, kLastBlendMode, "blend mode") || !Enum(&style, 2, "style") ||
        !F(&width) || !F(&miter) || !Enum(&cap, 2, "cap") || !Enum(&join, 2, "join") ||
        !Bool(&aa) || !Enum(&quality, 3, "filter quality")) {
      return false;
    }
    if (width < 0 || miter < 0) return Fail("negative stroke");
    p->SetColor(color);
    p->SetBlendMode(static_cast<BlendMode>(mode));
    p->SetStyle(static_cast<Paint::Style>(style));
    p->SetStrokeWidth(width);
    p->SetStrokeMiter(miter);
    p->SetStrokeCap(static_cast<Paint::Cap>(cap));
    p->SetStrokeJoin(static_cast<Paint::Join>(join));
    p->SetAntiAlias(aa);
    p->SetFilterQuality(static_cast<FilterQuality>(quality));
    // In version 1 data these fields don't exist, and the paint keeps its default text settings.
    if (version_ >= 2) {
      float size, scale, skew;
      bool bold;
      int32_t encoding;
      base::RefPtr<Typeface> face;
      if (!F(&size) || !F(&scale) || !F(&skew) || !Bool(&bold) ||
          !Enum(&encoding, 3, "text encoding") || !ReadTypeface(&face)) {
        return false;
      }
      if (size < 0) return Fail("negative text size");
      p->SetTextSize(size);
      p->SetTextScaleX(scale);
      p->SetTextSkewX(skew);
      p->SetFakeBoldText(bold);
      p->SetTextEncoding(static_cast<TextEncoding>(encoding));
      p->SetTypeface(std::move(face));
    }
    if (!Bool(&has)) return false;
    if (has) {
      base::RefPtr<Shader> s;
      if (!ReadShader(&s)) return false;
      p->SetShader(std::move(s));
    }
    if (!Bool(&has)) return false;
    if (has) {
      base::RefPtr<ColorFilter> f;
      // Filter depth starts again at 0 for each paint; it is not added to the depth of nested
      // pictures.
      if (!ReadColorFilter(&f, 0)) return false;
      p->SetColorFilter(std::move(f));
    }
    if (!Bool(&has)) return false;
    if (has) {
      base::RefPtr<ImageFilter> f;
      if (!ReadImageFilter(&f, 0)) return false;
      p->SetImageFilter(std::move(f));
    }
    return true;
  }

  // A typeface by family and style. A family that is not installed here is replaced by the
  // default face, so that the picture still plays.
  bool ReadTypeface(base::RefPtr<Typeface>* out) {
    bool has;
    if (!Bool(&has)) return false;
    // Having no typeface is valid: the output stays as the caller passed it, and reading goes on.
    if (!has) return true;
    uint32_t length;
    const uint8_t* bytes;
    int32_t weight;
    bool italic;
    if (!U(&length)) return false;
    if (length > kMaxFamilyBytes) return Fail("family name too long");
    if (!Padded(length, &bytes) || !I(&weight) || !Bool(&italic)) return false;
    if (weight < 1 || weight > 1000) return Fail("bad font weight");
    std::string family(reinterpret_cast<const char*>(bytes), length);
    *out = Typeface::MakeFromName(family, FontStyle{weight, italic});
    if (!*out) *out = Typeface::MakeDefault();
    return true;
  }

  bool ReadBlob(base::RefPtr<TextBlob>* out) {
    uint32_t runs;
    // A run has at least six words: typeface flag, size, horizontal scale, skew, embolden flag and
    // glyph count.
    if (!Count(&runs, 4 * 6, "text runs")) return false;
    std::vector<TextBlob::Run> read;
    for (uint32_t r = 0; r < runs; ++r) {
      TextBlob::Run run;
      uint32_t glyphs;
      const uint8_t* bytes;
      // Ten bytes per glyph are two for the id and eight for the position, which covers both
      // lists. The positions.resize below therefore asks for no more than the data can fill.
      if (!ReadTypeface(&run.font.typeface) || !F(&run.font.size) || !F(&run.font.scale_x) ||
          !F(&run.font.skew_x) || !Bool(&run.font.embolden) || !Count(&glyphs, 10, "glyphs") ||
          !Padded(static_cast<size_t>(glyphs) * 2, &bytes)) {
        return false;
      }
      if (run.font.size < 0) return Fail("negative text size");
      for (uint32_t g = 0; g < glyphs; ++g) {
        run.glyphs.push_back(static_cast<uint16_t>(bytes[2 * g] | bytes[2 * g + 1] << 8));
      }
      run.positions.resize(glyphs);
      for (Point& p : run.positions) {
        if (!P(&p)) return false;
      }
      if (glyphs == 0) return Fail("empty text run");
      read.push_back(std::move(run));
    }
    *out = TextBlob::Make(std::move(read));
    return *out || Fail("bad text blob");
  }

  // Reads the kind and matrix common to all shaders, then either the image layout or the gradient
  // layout. A factory that returns null for the gradient values makes the whole read fail.
  bool ReadShader(base::RefPtr<Shader>* out) {
    int32_t kind;
    Matrix local;
    if (!Enum(&kind, 3, "shader kind") || !M(&local)) return false;
    if (kind == static_cast<int32_t>(Shader::Kind::kImage)) {
      uint32_t index;
      int32_t tx, ty;
      if (!U(&index) || !Enum(&tx, 3, "tile mode") || !Enum(&ty, 3, "tile mode")) return false;
      if (index >= images_->size()) return Fail("image index out of range");
      *out = Shader::MakeImage((*images_)[index], static_cast<TileMode>(tx),
                               static_cast<TileMode>(ty), local);
      return true;
    }
    uint32_t n;
    if (!Count(&n, 8, "gradient colours")) return false;
    if (n < 2 || n > kMaxGradientColors) return Fail("bad gradient colour count");
    std::vector<Color> colors(n);
    std::vector<float> positions(n);
    for (Color& c : colors) {
      if (!U(&c)) return false;
    }
    for (float& f : positions) {
      if (!F(&f)) return false;
    }
    Point p0, p1;
    float r0, r1, start;
    int32_t tile;
    if (!P(&p0) || !P(&p1) || !F(&r0) || !F(&r1) || !F(&start) || !Enum(&tile, 3, "tile mode")) {
      return false;
    }
    switch (static_cast<Shader::Kind>(kind)) {
      case Shader::Kind::kLinear:
        *out = Shader::MakeLinearGradient(p0, p1, colors, positions, static_cast<TileMode>(tile),
                                          local);
        break;
      case Shader::Kind::kRadial:
        *out = Shader::MakeTwoPointRadialGradient(p0, r0, p1, r1, colors, positions,
                                                  static_cast<TileMode>(tile), local);
        break;
      case Shader::Kind::kConic:
        *out = Shader::MakeConicGradient(p0, start, colors, positions, local);
        break;
      // Image shaders have returned above; the case is there so that the switch names every kind.
      case Shader::Kind::kImage:
        break;
    }
    return *out || Fail("bad gradient");
  }

  // Calls itself for both halves of a composition, one level deeper each time, so a long chain of
  // them ends in an error instead of exhausting the stack.
  bool ReadColorFilter(base::RefPtr<ColorFilter>* out, int depth) {
    if (depth > kMaxPictureNestingDepth) return Fail("colour filters nested too deeply");
    int32_t kind;
    if (!Enum(&kind, 3, "colour filter kind")) return false;
    switch (static_cast<ColorFilter::Kind>(kind)) {
      case ColorFilter::Kind::kMatrix: {
        float m[20];
        for (float& v : m) {
          if (!F(&v)) return false;
        }
        *out = ColorFilter::MakeMatrix(m);
        return true;
      }
      case ColorFilter::Kind::kMode: {
        uint32_t color;
        int32_t mode;
        if (!U(&color) || !Enum(&mode, kLastBlendMode, "blend mode")) return false;
        *out = ColorFilter::MakeMode(color, static_cast<BlendMode>(mode));
        return true;
      }
      case ColorFilter::Kind::kTable: {
        const uint8_t* t;
        if (!Padded(1024, &t)) return false;
        *out = ColorFilter::MakeTable(t, t + 256, t + 512, t + 768);
        return true;
      }
      case ColorFilter::Kind::kCompose: {
        base::RefPtr<ColorFilter> outer, inner;
        if (!ReadColorFilter(&outer, depth + 1) || !ReadColorFilter(&inner, depth + 1))
          return false;
        *out = ColorFilter::MakeCompose(outer, inner);
        return true;
      }
    }
    return Fail("bad colour filter kind");
  }

  // Works in two passes over the kind. The parameters come first in the data and the inputs after
  // them, but a filter can be made only once its inputs exist, so the first switch reads into
  // locals and the second one builds.
  bool ReadImageFilter(base::RefPtr<ImageFilter>* out, int depth) {
    if (depth > kMaxPictureNestingDepth) return Fail("image filters nested too deeply");
    int32_t kind;
    if (!Enum(&kind, 6, "image filter kind")) return false;
    float a = 0, b = 0, c = 0, d = 0;
    uint32_t color = 0;
    bool shadow_only = false;
    base::RefPtr<ColorFilter> cf;
    Matrix matrix;
    int32_t quality = 0;
    switch (static_cast<ImageFilter::Kind>(kind)) {
      case ImageFilter::Kind::kBlur:
        if (!F(&a) || !F(&b)) return false;
        break;
      case ImageFilter::Kind::kDropShadow:
        // For a drop shadow a and b are the offset and c and d the sigmas, in WriteImageFilter's
        // order; for a blur a and b are the sigmas.
        if (!F(&a) || !F(&b) || !F(&c) || !F(&d) || !U(&color) || !Bool(&shadow_only)) return false;
        break;
      case ImageFilter::Kind::kOffset:
        if (!F(&a) || !F(&b)) return false;
        break;
      case ImageFilter::Kind::kColorFilter:
        // Passing depth + 1 makes colour filters count against the same limit as the image filters
        // around them.
        if (!ReadColorFilter(&cf, depth + 1)) return false;
        break;
      case ImageFilter::Kind::kMerge:
      case ImageFilter::Kind::kCompose:
        break;
      case ImageFilter::Kind::kMatrix:
        if (!M(&matrix) || !Enum(&quality, 3, "filter quality")) return false;
        break;
    }
    uint32_t n;
    if (!Count(&n, 4, "filter inputs")) return false;
    if (n > kMaxFilterInputs) return Fail("too many filter inputs");
    std::vector<base::RefPtr<ImageFilter>> inputs(n);
    for (auto& input : inputs) {
      bool has;
      if (!Bool(&has)) return false;
      if (has && !ReadImageFilter(&input, depth + 1)) return false;
    }
    // Gives null both for an input marked absent and for an index past the list, so a blur with no
    // inputs and one with a single null input are built alike.
    auto input = [&](size_t i) { return i < inputs.size() ? inputs[i] : nullptr; };
    switch (static_cast<ImageFilter::Kind>(kind)) {
      case ImageFilter::Kind::kBlur:
        *out = ImageFilter::MakeBlur(a, b, input(0));
        break;
      case ImageFilter::Kind::kDropShadow:
        *out = ImageFilter::MakeDropShadow(a, b, c, d, color, shadow_only, input(0));
        break;
      case ImageFilter::Kind::kOffset:
        *out = ImageFilter::MakeOffset(a, b, input(0));
        break;
      case ImageFilter::Kind::kColorFilter:
        *out = ImageFilter::MakeColorFilter(cf, input(0));
        break;
      case ImageFilter::Kind::kMerge:
        *out = ImageFilter::MakeMerge(inputs);
        break;
      case ImageFilter::Kind::kCompose:
        // A composition needs both filters, whereas the other kinds pass an absent input on as
        // null.
        if (n != 2 || !inputs[0] || !inputs[1]) return Fail("compose filter needs two inputs");
        *out = ImageFilter::MakeCompose(inputs[0], inputs[1]);
        break;
      case ImageFilter::Kind::kMatrix:
        *out = ImageFilter::MakeMatrix(matrix, static_cast<FilterQuality>(quality), input(0));
        break;
    }
    return *out || Fail("bad image filter parameters");
  }

  bool ReadPath(Path* p) {
    int32_t fill;
    uint32_t nverbs, npoints, nweights;
    const uint8_t* verbs;
    if (!Enum(&fill, 3, "fill type") || !Count(&nverbs, 1, "path verbs") ||
        !Padded(nverbs, &verbs) || !Count(&npoints, 8, "path points")) {
      return false;
    }
    std::vector<Point> points(npoints);
    for (Point& pt : points) {
      if (!P(&pt)) return false;
    }
    if (!Count(&nweights, 4, "conic weights")) return false;
    std::vector<float> weights(nweights);
    for (float& w : weights) {
      if (!F(&w)) return false;
    }
    // Rebuild through the path's own calls, checking that the verbs use exactly the points and
    // weights given.
    size_t pi = 0, wi = 0;
    for (uint32_t i = 0; i < nverbs; ++i) {
      // Tested on the raw byte, before the cast, so that verb holds one of the six known values
      // below.
      if (verbs[i] > 5) return Fail("bad path verb");
      auto verb = static_cast<Path::Verb>(verbs[i]);
      if (i == 0 && verb != Path::Verb::kMove) return Fail("path does not start with a move");
      size_t need = static_cast<size_t>(Path::PointsOfVerb(verb));
      // pi never exceeds npoints, so the subtraction can't wrap. The test guarantees that q[0] up
      // to q[need - 1] exist for the switch.
      if (npoints - pi < need) return Fail("path points do not match its verbs");
      const Point* q = &points[pi];
      pi += need;
      switch (verb) {
        case Path::Verb::kMove:
          p->MoveTo(q[0].x, q[0].y);
          break;
        case Path::Verb::kLine:
          p->LineTo(q[0].x, q[0].y);
          break;
        case Path::Verb::kQuad:
          p->QuadTo(q[0].x, q[0].y, q[1].x, q[1].y);
          break;
        case Path::Verb::kConic:
          // Only conics use up weights, one each, so wi moves on its own and separately from pi.
          if (wi >= nweights) return Fail("path weights do not match its verbs");
          if (!(weights[wi] > 0)) return Fail("bad conic weight");
          p->ConicTo(q[0].x, q[0].y, q[1].x, q[1].y, weights[wi++]);
          break;
        case Path::Verb::kCubic:
          p->CubicTo(q[0].x, q[0].y, q[1].x, q[1].y, q[2].x, q[2].y);
          break;
        case Path::Verb::kClose:
          p->Close();
          break;
      }
    }
    // Leftovers are refused too. A move, a line and a quad use 1 + 1 + 2 = 4 points, so a path
    // that lists 5 fails here.
    if (pi != npoints || wi != nweights) return Fail("path points do not match its verbs");
    p->SetFillType(static_cast<Path::FillType>(fill));
    return true;
  }

  // Every op: a known number, a payload of the right size, indices inside their tables, enums in
  // range, finite floats, and never more restores than saves.
  bool CheckOps(const Picture::Contents& c) {
    const std::vector<uint32_t>& ops = c.ops;
    int64_t open = 0;
    // The cursor is already past the ops, so the position of each op is worked out from here, and
    // the local fail reports that instead of pos_.
    size_t ops_start = pos_ - ops.size() * 4;
    for (size_t i = 0; i < ops.size();) {
      size_t at = ops_start + i * 4;
      auto fail = [&](const std::string& m) {
        if (error_.empty()) error_ = m + " at offset " + std::to_string(base_ + at);
        return false;
      };
      if (ops.size() - i < 2) return fail("truncated op");
      uint32_t type = ops[i], words = ops[i + 1];
      if (type < 1 || type > kLastPictureOp) return fail("bad op number " + std::to_string(type));
      // At least two words are left at this point, so the subtraction can't wrap.
      if (words > ops.size() - i - 2) return fail("op payload past the end");
      const uint32_t* w = &ops[i + 2];
      auto finite = [&](size_t from, size_t count) {
        for (size_t k = from; k < from + count; ++k) {
          if (!std::isfinite(std::bit_cast<float>(w[k]))) return false;
        }
        return true;
      };
      // An optional paint may be the no-paint marker; otherwise the index has to be inside the
      // table.
      auto paint_ok = [&](uint32_t index, bool optional) {
        return (optional && index == kNoIndex) || index < c.paints.size();
      };
      // Stays 0 for saves and restores, which therefore must have an empty payload.
      size_t expected = 0;
      bool ok = true;
      switch (static_cast<PictureOpType>(type)) {
        case PictureOpType::kSave:
          ++open;
          break;
        case PictureOpType::kRestore:
          // Checked op by op, not as a total at the end: a restore followed by a save balances out
          // but is still refused.
          ok = --open >= 0;
          if (!ok) return fail("restore without a save");
          break;
        case PictureOpType::kSaveLayer:
          expected = 7;
          // The size test comes first in each of these chains, so the words read after it are
          // known to exist. If bit 1 of the first word is set, the paint index must be a real one.
          // In the last word only the bits of value 2 and 4 may be set.
          ok = words == 7 && w[0] <= 3 && finite(1, 4) && paint_ok(w[5], !(w[0] & 2)) &&
               (w[0] & 2 ? w[5] != kNoIndex : true) && (w[6] & ~6u) == 0;
          ++open;
          break;
        case PictureOpType::kConcat:
        case PictureOpType::kSetMatrix:
          expected = 9;
          ok = words == 9 && finite(0, 9);
          break;
        case PictureOpType::kClipRect:
          expected = 6;
          ok = words == 6 && finite(0, 4) && w[4] <= 1 && w[5] <= 1;
          break;
        case PictureOpType::kClipRRect:
          expected = 14;
          ok = words == 14 && finite(0, 12) && w[12] <= 1 && w[13] <= 1;
          break;
        case PictureOpType::kClipPath:
          expected = 3;
          ok = words == 3 && w[0] < c.paths.size() && w[1] <= 1 && w[2] <= 1;
          break;
        case PictureOpType::kClipRegion:
          expected = 2;
          ok = words == 2 && w[0] < c.regions.size() && w[1] <= 1;
          break;
        case PictureOpType::kDrawPaint:
          expected = 1;
          ok = words == 1 && paint_ok(w[0], false);
          break;
        case PictureOpType::kDrawRect:
        case PictureOpType::kDrawOval:
          expected = 5;
          ok = words == 5 && finite(0, 4) && paint_ok(w[4], false);
          break;
        case PictureOpType::kDrawRRect:
          expected = 13;
          ok = words == 13 && finite(0, 12) && paint_ok(w[12], false);
          break;
        case PictureOpType::kDrawDRRect:
          // Two rounded rectangles of 12 words each and a paint index.
          expected = 25;
          ok = words == 25 && finite(0, 24) && paint_ok(w[24], false);
          break;
        case PictureOpType::kDrawArc:
          expected = 8;
          ok = words == 8 && finite(0, 6) && w[6] <= 1 && paint_ok(w[7], false);
          break;
        case PictureOpType::kDrawPoints:
          // The length varies here, so it is tied to the point count: 9 words must mean (9 - 3) /
          // 2 = 3 points. Testing for at least 3 words first keeps words - 3 from wrapping. An odd
          // number of coordinate words is refused.
          ok = words >= 3 && w[0] <= 2 && w[1] == (words - 3) / 2 && (words - 3) % 2 == 0 &&
               finite(2, words - 3) && paint_ok(w[words - 1], false);
          // Set to the actual length so that the size test below passes and ok alone decides.
          expected = words;
          break;
        case PictureOpType::kDrawPath:
          expected = 2;
          ok = words == 2 && w[0] < c.paths.size() && paint_ok(w[1], false);
          break;
        case PictureOpType::kDrawRegion:
          expected = 2;
          ok = words == 2 && w[0] < c.regions.size() && paint_ok(w[1], false);
          break;
        case PictureOpType::kDrawImage:
          expected = 4;
          ok = words == 4 && w[0] < c.images.size() && finite(1, 2) && paint_ok(w[3], true);
          break;
        case PictureOpType::kDrawImageRect:
          expected = 12;
          // The source rectangle has to be finite even when its flag is 0, because its words are
          // present either way.
          ok = words == 12 && w[0] < c.images.size() && w[1] <= 1 && finite(2, 8) &&
               paint_ok(w[10], true) && w[11] <= 1;
          break;
        case PictureOpType::kDrawPicture:
          expected = 12;
          ok = words == 12 && w[0] < c.pictures.size() && w[1] <= 1 && finite(2, 9) &&
               paint_ok(w[11], true);
          break;
        case PictureOpType::kDrawTextBlob:
          expected = 4;
          ok = words == 4 && w[0] < c.blobs.size() && finite(1, 2) && paint_ok(w[3], false);
          break;
        case PictureOpType::kDrawAnnotation:
          expected = 5;
          ok = words == 5 && finite(0, 4) && w[4] < c.annotations.size();
          break;
      }
      // Tested before ok, so that a wrong length is reported as such and not as a bad value.
      if (words != expected) return fail("bad payload size for op " + std::to_string(type));
      if (!ok) return fail("bad payload for op " + std::to_string(type));
      // Moves on by at least two words, so the loop ends, and the length test above means it can't
      // step past the end.
      i += 2 + words;
    }
    return true;
  }

  const uint8_t* data_;
  size_t size_;
  size_t pos_ = 0;
  const PictureImageHooks& procs_;
  int depth_;
  // Used for error offsets only; reads go by data_ and pos_.
  size_t base_;
  const std::vector<base::RefPtr<Image>>* images_ = nullptr;
  uint32_t version_ = kPictureFormatVersion;
  std::string error_;
};

}  // namespace

bool SerializePicture(const Picture& picture, const PictureImageHooks& procs,
                      std::vector<uint8_t>* out) {
  // Writing into a fresh vector makes padding count from the picture's own start, whatever out
  // already holds. It also means that out is left untouched on failure.
  std::vector<uint8_t> bytes;
  if (!PictureWriter(procs, &bytes).Write(picture)) return false;
  out->insert(out->end(), bytes.begin(), bytes.end());
  return true;
}

base::RefPtr<Picture> DeserializePicture(const uint8_t* data, size_t size,
                                         const PictureImageHooks& procs, std::string* error) {
  if (!data) size = 0;
  static const uint8_t kEmpty[1] = {0};
  Reader reader(data ? data : kEmpty, size, procs, 0, 0);
  base::RefPtr<Picture> picture = reader.Read();
  // The caller's string is written only on failure; after a success it keeps what it held.
  if (!picture && error) *error = reader.error();
  return picture;
}

}  // namespace gfx2d
