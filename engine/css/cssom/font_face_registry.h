// FontFaceRegistry: a document's own font faces by family, the ones its style sheets' font-face
// rules made (style-connected, kept in rule order) and the ones scripts added to its font set.
// CompositeFontFace: all faces of one family, from which a font description's face is chosen.
//
//   registry.AddFontFace(face, /*css_connected=*/false);
//   if (CompositeFontFace* family = registry.Get("Body Text")) {
//     std::shared_ptr<const runtime_base::Font> font = family->FontFor(description);
//   }
//
// Family names match ASCII case-insensitively. Faces are held by reference (the registry's
// owner traces them through Trace). Each change bumps nothing itself: the owner advances the
// version (DocumentFontSelector::FontFacesInvalidated). Main thread only.

#ifndef ENGINE_CSS_CSSOM_FONT_FACE_REGISTRY_H_
#define ENGINE_CSS_CSSOM_FONT_FACE_REGISTRY_H_

#include <stdint.h>

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "engine/css/cssom/segmented_font_data.h"
#include "runtime_base/fonts/font.h"
#include "runtime_base/heap/gc_tracer.h"

namespace engine {

using runtime_base::GcTracer;
class FontFace;

class CompositeFontFace {
 public:
  const std::vector<FontFace*>& faces() const { return faces_; }

  // Appends to `out` (once each) the faces whose style best matches `description` and whose
  // ranges cover some character of `text` (none for an empty text), in add order.
  void Match(const runtime_base::FontDescription& description, std::u16string_view text,
             std::vector<FontFace*>* out) const;
  // Whether every face Match finds for the text has loaded (true for text outside every face's
  // ranges; a face in error makes it false).
  bool CheckFont(const runtime_base::FontDescription& description, std::u16string_view text) const;
  // Layout is about to draw `text` with this family: counts its characters and, for each
  // character, starts loading the last best-matching face that covers it (passing over faces in
  // error), so that faces the text never takes a font from stay unloaded.
  void WillUseFontData(const runtime_base::FontDescription& description, std::u16string_view text);
  // About how many characters layout drew with this family (UTF-16 code units).
  uint64_t approximate_character_count() const { return approximate_character_count_; }
  // Starts loading every face that best matches the description and has not started.
  void LoadBestMatches(const runtime_base::FontDescription& description);
  // The fonts of the faces that best match the description's style, each with the characters its
  // face covers, the last face first; the description's synthesis bits say what bold and italic
  // the faces lack. Kept per description until a face is added, removed or changes its load
  // (DropFontData); null when no face gives a font.
  std::shared_ptr<const SegmentedFontData> GetFontData(
      const runtime_base::FontDescription& description);
  // The font of the first loaded face that best matches the description's style, at its size;
  // while none has loaded but one downloads, the loading fallback drawn in its place; else null.
  std::shared_ptr<const runtime_base::Font> FontFor(
      const runtime_base::FontDescription& description);
  // Forgets the font data made for every description.
  void DropFontData() { font_data_.clear(); }
  size_t font_data_count() const { return font_data_.size(); }
  // The bold and italic (font_traits_matcher.h flags) the chosen faces need synthesised to
  // stand for the description; 0 without faces.
  uint32_t SyntheticFlagsFor(const runtime_base::FontDescription& description) const;

 private:
  friend class FontFaceRegistry;
  // The traits of the faces that best match the wanted traits, by the style sheet font matching
  // order; the choice is kept per wanted traits until a face is added or removed.
  uint32_t ChosenTraits(uint32_t wanted) const;
  // Appends the loading fallback of a face whose download text waits for (nothing otherwise).
  void AppendLoadingFallback(FontFace* face, const runtime_base::FontDescription& description,
                             SegmentedFontData* data);
  // The faces of the chosen traits, in face order.
  std::vector<FontFace*> BestMatches(const runtime_base::FontDescription& description) const;

  // Faces of style sheets first (the first `sheet_face_count_`), then those scripts added.
  std::vector<FontFace*> faces_;
  size_t sheet_face_count_ = 0;
  uint64_t approximate_character_count_ = 0;
  mutable std::map<uint32_t, uint32_t> match_cache_;
  // The font data made per description.
  FontDataTable font_data_;
  // Fonts made from loaded faces, by face, size and synthesised style, so that layout shapes
  // with one object whatever description asked for it.
  using FontKey = std::tuple<const FontFace*, float, uint32_t>;
  std::map<FontKey, std::shared_ptr<const runtime_base::Font>> fonts_;
};

class FontFaceRegistry {
 public:
  FontFaceRegistry();
  ~FontFaceRegistry();
  FontFaceRegistry(const FontFaceRegistry&) = delete;
  FontFaceRegistry& operator=(const FontFaceRegistry&) = delete;

  // Adds a face under its family (a face already present is not added again).
  void AddFontFace(FontFace* face, bool css_connected);
  // Removes the face wherever it is; nothing for a face not present.
  void RemoveFontFace(FontFace* face);
  // Removes every style-connected face (before the active sheets' faces are added again).
  void ClearCssConnected();
  // The family's faces; null when the document has none of that family.
  CompositeFontFace* Get(std::string_view family) const;
  bool IsCssConnected(const FontFace* face) const;
  bool empty() const { return families_.empty(); }
  const std::vector<FontFace*>& css_connected_faces() const { return css_connected_; }

  uint32_t version() const { return version_; }
  void set_version(uint32_t version) { version_ = version; }

  void Trace(GcTracer* tracer) const;

 private:
  std::map<std::string, std::unique_ptr<CompositeFontFace>> families_;
  std::vector<FontFace*> css_connected_;
  uint32_t version_ = 0;
};

}  // namespace engine

#endif  // ENGINE_CSS_CSSOM_FONT_FACE_REGISTRY_H_
