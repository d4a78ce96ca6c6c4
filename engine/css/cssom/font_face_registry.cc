#include "engine/css/cssom/font_face_registry.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <limits>

#include "engine/css/cssom/font_face.h"
#include "engine/css/cssom/font_traits_matcher.h"
#include "engine/css/cssom/remote_font_face_source.h"
#include "engine/heap/ref_string_utf8.h"

namespace engine {
namespace {

std::string FoldedFamily(std::string_view family) {
  std::string folded(family);
  for (char& c : folded) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return folded;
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

uint32_t CompositeFontFace::ChosenTraits(uint32_t wanted) const {
  // A script may change a face's descriptors after it joined: a choice no face has any longer
  // is made again.
  auto cached = match_cache_.find(wanted);
  if (cached != match_cache_.end()) {
    for (const FontFace* face : faces_) {
      if (face->Traits() == cached->second) return cached->second;
    }
    match_cache_.erase(cached);
  }
  // The faces' traits in the order they first appear; the first is the choice until a later one
  // matches better.
  bool chosen = false;
  uint32_t choice = 0;
  for (const FontFace* face : faces_) {
    const uint32_t traits = face->Traits();
    if (!chosen || FontTraitsMatcher::IsBetterCandidate(wanted, traits, choice)) choice = traits;
    chosen = true;
  }
  match_cache_.emplace(wanted, choice);
  return choice;
}

std::vector<FontFace*> CompositeFontFace::BestMatches(
    const runtime_base::FontDescription& description) const {
  std::vector<FontFace*> matches;
  if (faces_.empty()) return matches;
  const uint32_t chosen = ChosenTraits(FontTraitsOf(description));
  for (FontFace* face : faces_) {
    if (face->Traits() == chosen) matches.push_back(face);
  }
  return matches;
}

uint32_t CompositeFontFace::SyntheticFlagsFor(
    const runtime_base::FontDescription& description) const {
  if (faces_.empty()) return 0;
  const uint32_t wanted = FontTraitsOf(description);
  return SyntheticStyleFlags(ChosenTraits(wanted), wanted);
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
    if (face->status() != kLoaded) return false;
  }
  return true;
}

void CompositeFontFace::WillUseFontData(const runtime_base::FontDescription& description,
                                        std::u16string_view text) {
  approximate_character_count_ += text.size();
  // Each character takes its font from the last face that covers it, so only that face needs
  // loading; an earlier face covering it too is loaded only once every later one has failed.
  std::vector<FontFace*> matches = BestMatches(description);
  for (size_t i = 0; i < text.size();) {
    size_t units = 1;
    const uint32_t code_point = CodePointAt(text, i, &units);
    i += units;
    for (auto it = matches.rbegin(); it != matches.rend(); ++it) {
      FontFace* face = *it;
      if (face->core() == nullptr || !face->core()->Covers(code_point)) continue;
      // Note: a local source loads at once, so a face may fail inside Load and hand the
      // character on to the face before it.
      if (face->status() == kUnloaded) face->Load();
      if (face->status() != kError) break;
    }
  }
}

void CompositeFontFace::LoadBestMatches(const runtime_base::FontDescription& description) {
  for (FontFace* face : BestMatches(description)) face->Load();
}

void CompositeFontFace::AppendLoadingFallback(FontFace* face,
                                              const runtime_base::FontDescription& description,
                                              SegmentedFontData* data) {
  RemoteFontFaceSource* download = face->PendingDownload();
  if (download == nullptr) return;
  // The installed font the description falls back to, drawn invisibly while the download is in
  // its block period (the table is made again when the period changes).
  std::shared_ptr<const runtime_base::Font> fallback =
      runtime_base::Font::ForDescription(description);
  if (fallback == nullptr) return;
  auto gate = std::make_shared<LoadingFallbackFontData>(
      face, download->period() == RemoteFontFaceSource::kBlockPeriod);
  data->AppendRange(FontDataRange(runtime_base::Font::ForLoadingFallback(*fallback, gate),
                                  face->core()->ranges(), /*loading_fallback=*/true));
}

std::shared_ptr<const SegmentedFontData> CompositeFontFace::GetFontData(
    const runtime_base::FontDescription& description) {
  const FontDataTableKey key = FontDataTableKey::For(description);
  auto found = font_data_.find(key);
  if (found != font_data_.end()) return found->second;
  std::vector<FontFace*> matches = BestMatches(description);
  if (matches.empty()) return nullptr;
  // The fonts stand for the description with the bold and italic their faces lack marked.
  runtime_base::FontDescription made = description;
  const uint32_t synthetic = SyntheticFlagsFor(description);
  made.synthetic_bold = (synthetic & kSyntheticBoldFlag) != 0;
  made.synthetic_italic = (synthetic & kSyntheticItalicFlag) != 0;
  auto data = std::make_shared<SegmentedFontData>();
  for (auto it = matches.rbegin(); it != matches.rend(); ++it) {
    FontFace* face = *it;
    std::shared_ptr<win::FontFace> platform = face->LoadedPlatformFace();
    if (platform == nullptr) {
      AppendLoadingFallback(face, description, data.get());
      continue;
    }
    std::shared_ptr<const runtime_base::Font>& font = fonts_[{face, description.size, synthetic}];
    if (font == nullptr) font = runtime_base::Font::ForFace(made, std::move(platform));
    if (font == nullptr) continue;
    data->AppendRange(FontDataRange(font, face->core()->ranges()));
  }
  // Nothing to keep: a face that loads later must be found.
  if (data->empty()) return nullptr;
  font_data_.emplace(key, data);
  return data;
}

std::shared_ptr<const runtime_base::Font> CompositeFontFace::FontFor(
    const runtime_base::FontDescription& description) {
  std::shared_ptr<const SegmentedFontData> data = GetFontData(description);
  if (data == nullptr) return nullptr;
  // The ranges run from the last face to the first: the first face with its own font is the
  // last such range; without one, text takes the first face's loading fallback.
  for (auto it = data->ranges().rbegin(); it != data->ranges().rend(); ++it) {
    if (!it->loading_fallback()) return it->font();
  }
  return data->ranges().back().font();
}

FontFaceRegistry::FontFaceRegistry() = default;
FontFaceRegistry::~FontFaceRegistry() = default;

void FontFaceRegistry::AddFontFace(FontFace* face, bool css_connected) {
  std::unique_ptr<CompositeFontFace>& family =
      families_[FoldedFamily(RefStringToUtf8(face->family()))];
  if (family == nullptr) family = std::make_unique<CompositeFontFace>();
  std::vector<FontFace*>& faces = family->faces_;
  if (std::find(faces.begin(), faces.end(), face) != faces.end()) return;
  // Faces of style sheets come first, in the order they were added, then the faces of scripts.
  if (css_connected) {
    faces.insert(faces.begin() + static_cast<std::ptrdiff_t>(family->sheet_face_count_), face);
    ++family->sheet_face_count_;
    css_connected_.push_back(face);
  } else {
    faces.push_back(face);
  }
  family->match_cache_.clear();
  family->font_data_.clear();
}

void FontFaceRegistry::RemoveFontFace(FontFace* face) {
  for (auto it = families_.begin(); it != families_.end();) {
    CompositeFontFace& family = *it->second;
    std::vector<FontFace*>& faces = family.faces_;
    auto found = std::find(faces.begin(), faces.end(), face);
    if (found != faces.end()) {
      if (found - faces.begin() < static_cast<std::ptrdiff_t>(family.sheet_face_count_)) {
        --family.sheet_face_count_;
      }
      faces.erase(found);
      family.match_cache_.clear();
      family.font_data_.clear();
    }
    std::erase_if(it->second->fonts_,
                  [face](const auto& entry) { return std::get<0>(entry.first) == face; });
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
