// Typeface: a font face by family and style, made from the operating system's font service.
// Typefaces are shared, immutable and cached: asking twice for the same family and style gives
// the same object.
//
//   base::RefPtr<gfx2d::Typeface> face = gfx2d::Typeface::MakeFromName("DejaVu Sans", {700});
//   if (!face) face = gfx2d::Typeface::MakeDefault();
//   paint.SetTypeface(face);
//   auto fixed = gfx2d::Typeface::MakeFromFile(win::kDesktopFontPath, 0);   // by path
//
// Any thread may make, share and use typefaces.

#ifndef GFX2D_TYPEFACE_H_
#define GFX2D_TYPEFACE_H_

#include <stdint.h>

#include <memory>
#include <string>

#include "base/memory/ref_counted_object.h"

namespace win {
class FontFace;
}

namespace gfx2d {

struct FontStyle {
  int32_t weight = 400;  // 100..900
  bool italic = false;
  friend bool operator==(const FontStyle&, const FontStyle&) = default;
};

class Typeface : public base::RefCountedObject {
 public:
  // The installed face of `family` nearest to `style`; null when the family is not installed.
  // An empty family asks for the system's default sans-serif family.
  static base::RefPtr<Typeface> MakeFromName(const std::string& family, FontStyle style);
  // The default face (never null while any font is installed).
  static base::RefPtr<Typeface> MakeDefault();
  // The face at `index` of the font file `path`, read without font matching (the same face on
  // every machine that has the file); null when the file cannot be read as a font.
  static base::RefPtr<Typeface> MakeFromFile(const std::string& path, int index);
  // A face opened already (one from font data in memory has no file to open again); a face
  // with a file goes through MakeFromFile. Null for a null face.
  static base::RefPtr<Typeface> MakeFromFace(std::shared_ptr<win::FontFace> face);

  uint32_t unique_id() const { return unique_id_; }
  // The family and style the face itself names.
  const std::string& family_name() const { return family_; }
  FontStyle style() const { return style_; }
  const win::FontFace& face() const { return *face_; }
  // The raw bytes of a font table (tag's first character in the high byte): up to `length` bytes
  // from `offset` copied into `data`, the count copied given; a null `data` gives the size that
  // would be copied. 0 when the face has no such table.
  size_t GetTableData(uint32_t tag, size_t offset, size_t length, void* data) const;

 private:
  Typeface(std::shared_ptr<win::FontFace> face, std::string family, FontStyle style);
  ~Typeface() override;

  const uint32_t unique_id_;
  const std::shared_ptr<win::FontFace> face_;
  const std::string family_;
  const FontStyle style_;
};

}  // namespace gfx2d

#endif  // GFX2D_TYPEFACE_H_
