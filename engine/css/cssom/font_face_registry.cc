#include "engine/css/cssom/font_face_registry.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <limits>

#include "engine/css/cssom/font_face.h"
#include "engine/heap/ref_string_utf8.h"

namespace engine {
namespace {

std::string FoldedFamily(std::string_view family) {
  std::string folded(family);
  for (char& c : folded) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return folded;
}

// How far a face's style is from the description's: a different slant weighs more than any
// weight step.
int32_t StyleDistance(const FontFace& face, const runtime_base::FontDescription& description) {
  const uint32_t traits = face.Traits();
  const bool italic = (traits & 3) != 0;
  const int32_t weight = static_cast<int32_t>(((traits >> 2) & 0xf) + 1) * 100;
  return (italic != description.italic ? 10000 : 0) + std::abs(weight - description.weight);
}

// The code point at `index` of UTF-16 text, with how many units it takes.
uint32_t CodePointAt(std::u16string_view text, size_t index, size_t* units) {
  const char16_t unit = text[index];
  *units = 1;
  if (unit >= 0xD800 && unit <= 0xDBFF && index + 1 < text.size() && text[index + 1] >= 0xDC00 &&
      text[index + 1] <= 0xDFFF) {
    *units = 2;
    return 0x10000 + ((uint32_t{unit} - 0xD800) << 10) + (text[index + 1] - 0xDC00);
  }
  return unit;
}

bool CoversSome(const FontFace& face, std::u16string_view text) {
  if (face.core() == nullptr) return false;
  for (size_t i = 0; i < text.size();) {
    size_t units = 1;
    if (face.core()->Covers(CodePointAt(text, i, &units))) return true;
    i += units;
  }
  return false;
}

}  // namespace

std::vector<FontFace*> CompositeFontFace::BestMatches(
    const runtime_base::FontDescription& description) const {
  int32_t best = std::numeric_limits<int32_t>::max();
  for (FontFace* face : faces_) best = std::min(best, StyleDistance(*face, description));
  std::vector<FontFace*> matches;
  for (FontFace* face : faces_) {
    if (StyleDistance(*face, description) == best) matches.push_back(face);
  }
  return matches;
}

void CompositeFontFace::Match(const runtime_base::FontDescription& description,
                              std::u16string_view text, std::vector<FontFace*>* out) const {
  std::vector<FontFace*> matches = BestMatches(description);
  for (FontFace* face : matches) {
    if (!CoversSome(*face, text)) continue;
    if (std::find(out->begin(), out->end(), face) == out->end()) out->push_back(face);
  }
}

bool CompositeFontFace::CheckFont(const runtime_base::FontDescription& description,
                                  std::u16string_view text) const {
  std::vector<FontFace*> matched;
  Match(description, text, &matched);
  for (const FontFace* face : matched) {
    if (face->status() == kUnloaded || face->status() == kLoading) return false;
  }
  return true;
}

void CompositeFontFace::LoadBestMatches(const runtime_base::FontDescription& description) {
  for (FontFace* face : BestMatches(description)) face->Load();
}

std::shared_ptr<const runtime_base::Font> CompositeFontFace::FontFor(
    const runtime_base::FontDescription& description) {
  for (FontFace* face : BestMatches(description)) {
    std::shared_ptr<win::FontFace> platform = face->LoadedPlatformFace();
    if (platform == nullptr) continue;
    auto key = std::make_pair(static_cast<const FontFace*>(face), description.size);
    auto found = fonts_.find(key);
    if (found != fonts_.end()) return found->second;
    std::shared_ptr<const runtime_base::Font> font =
        runtime_base::Font::ForFace(description, std::move(platform));
    fonts_.emplace(key, font);
    return font;
  }
  return nullptr;
}

FontFaceRegistry::FontFaceRegistry() = default;
FontFaceRegistry::~FontFaceRegistry() = default;

void FontFaceRegistry::AddFontFace(FontFace* face, bool css_connected) {
  std::unique_ptr<CompositeFontFace>& family =
      families_[FoldedFamily(RefStringToUtf8(face->family()))];
  if (family == nullptr) family = std::make_unique<CompositeFontFace>();
  if (std::find(family->faces_.begin(), family->faces_.end(), face) != family->faces_.end()) return;
  family->faces_.push_back(face);
  if (css_connected) css_connected_.push_back(face);
}

void FontFaceRegistry::RemoveFontFace(FontFace* face) {
  for (auto it = families_.begin(); it != families_.end();) {
    std::vector<FontFace*>& faces = it->second->faces_;
    faces.erase(std::remove(faces.begin(), faces.end(), face), faces.end());
    std::erase_if(it->second->fonts_,
                  [face](const auto& entry) { return entry.first.first == face; });
    it = faces.empty() ? families_.erase(it) : std::next(it);
  }
  css_connected_.erase(std::remove(css_connected_.begin(), css_connected_.end(), face),
                       css_connected_.end());
}

void FontFaceRegistry::ClearCssConnected() {
  std::vector<FontFace*> faces = std::move(css_connected_);
  css_connected_.clear();
  for (FontFace* face : faces) RemoveFontFace(face);
}

CompositeFontFace* FontFaceRegistry::Get(std::string_view family) const {
  auto found = families_.find(FoldedFamily(family));
  return found == families_.end() ? nullptr : found->second.get();
}

bool FontFaceRegistry::IsCssConnected(const FontFace* face) const {
  return std::find(css_connected_.begin(), css_connected_.end(), face) != css_connected_.end();
}

void FontFaceRegistry::Trace(GcTracer* tracer) const {
  for (const auto& [name, family] : families_) {
    for (FontFace* face : family->faces_) tracer->TraceMember(face);
  }
}

}  // namespace engine
