/*
 * Finds installed fonts through Fontconfig and opens, measures and draws them through FreeType. A
 * query goes through MatchFont or MatchFallbackFont to a file path and index, which FontFace::Open
 * turns into a face; the glyph numbers from GlyphForCodePoint then feed the advance, mask and
 * outline methods. One process-wide mutex guards the configuration, the engine and the glyph
 * loads, because faces share one library and each load overwrites its face's single glyph slot.
 * Memory functions count only if set before the first face is opened.
 */
#include "win/desktop/font_service.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_MODULE_H
#include FT_OUTLINE_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "base/text/ascii_case.h"

namespace win {
namespace {

std::mutex& EngineLock() {
  // Built on first use, so static initialisers elsewhere can already call in. The mutex is not
  // recursive: code holding it must not call anything here that locks again, and that includes
  // destroying a FontFace.
  static std::mutex lock;
  return lock;
}

// Null selects malloc and free. Both are written, and read by Engine(), under the engine lock.
FontAllocFunction g_alloc = nullptr;
FontFreeFunction g_free = nullptr;

// The functions the engine instance was made with (fixed for its life).
struct EngineFunctions {
  FontAllocFunction alloc;
  FontFreeFunction free;
};

void* EngineAlloc(FT_Memory memory, long size) {
  auto* f = static_cast<EngineFunctions*>(memory->user);
  return f->alloc ? f->alloc(static_cast<size_t>(size)) : std::malloc(static_cast<size_t>(size));
}
void EngineFree(FT_Memory memory, void* block) {
  auto* f = static_cast<EngineFunctions*>(memory->user);
  if (f->free) {
    f->free(block);
  } else {
    std::free(block);
  }
}
void* EngineRealloc(FT_Memory memory, long cur_size, long new_size, void* block) {
  // A new block, a copy and a free stand in for realloc, as the caller supplies no such function.
  // When allocation fails the old block stays valid, as FreeType expects. Shrinking from 100 to 40
  // bytes copies 40.
  void* fresh = EngineAlloc(memory, new_size);
  if (!fresh) return nullptr;
  if (block) {
    std::memcpy(fresh, block, static_cast<size_t>(std::min(cur_size, new_size)));
    EngineFree(memory, block);
  }
  return fresh;
}

// The one engine instance, made on first use under the engine lock and kept for the process.
FT_Library Engine() {
  // Copies the pair, so a later SetFontMemoryFunctions cannot cause a block to be freed by a
  // function that did not allocate it. Each of these statics refers to the one before, so their
  // order matters.
  static EngineFunctions functions{g_alloc, g_free};
  static FT_MemoryRec_ memory{&functions, EngineAlloc, EngineFree, EngineRealloc};
  static FT_Library library = [] {
    FT_Library lib = nullptr;
    // A failure is stored as null and not retried, so callers must test the result.
    if (FT_New_Library(&memory, &lib) != 0) return static_cast<FT_Library>(nullptr);
    // FT_New_Library starts without modules; until they are added the engine has no font drivers
    // or rasterizers.
    FT_Add_Default_Modules(lib);
    return lib;
  }();
  return library;
}

// The font configuration: the system's, loaded at first use, or the one a configuration file
// named through UseFontConfigurationFile describes. Held here, so that the memory it keeps stays
// reachable. Read and replaced under the engine lock.
FcConfig*& CurrentConfiguration() {
  static FcConfig* config = nullptr;
  return config;
}

FcConfig* Configuration() {
  FcConfig*& config = CurrentConfiguration();
  // A failed load leaves the pointer null, so the next call tries again and this one returns null.
  if (config == nullptr) config = FcInitLoadConfigAndFonts();
  return config;
}

// Font configuration weights (0..210) to the 100..900 scale and back.
int WeightFromConfig(int weight) { return FcWeightToOpenType(weight); }

}  // namespace

void SetFontMemoryFunctions(FontAllocFunction alloc, FontFreeFunction free) {
  std::lock_guard<std::mutex> hold(EngineLock());
  g_alloc = alloc;
  g_free = free;
}

namespace {
// Goes up by one with each successful replacement. A match cached under an older number may no
// longer hold. Being atomic, it is read without the engine lock.
std::atomic<uint64_t> g_configuration_generation{0};
}  // namespace

uint64_t FontConfigurationGeneration() {
  return g_configuration_generation.load(std::memory_order_acquire);
}

bool UseFontConfigurationFile(const std::string& path) {
  std::lock_guard<std::mutex> hold(EngineLock());
  // The replacement is built completely before the current configuration is touched, so a file
  // that fails to load returns false and leaves matching as it was.
  FcConfig* replacement = nullptr;
  // An empty path goes back to the system's configuration, loaded afresh.
  if (path.empty()) {
    replacement = FcInitLoadConfigAndFonts();
  } else {
    // Starts empty, so matching then sees the fonts the file leads to and not the system's as
    // well.
    replacement = FcConfigCreate();
    if (replacement != nullptr &&
        (!FcConfigParseAndLoad(replacement, reinterpret_cast<const FcChar8*>(path.c_str()),
                               FcTrue) ||
         !FcConfigBuildFonts(replacement))) {
      FcConfigDestroy(replacement);
      replacement = nullptr;
    }
  }
  if (replacement == nullptr) return false;
  // Matches copy what they report, so nothing handed out refers to the configuration replaced.
  FcConfig*& config = CurrentConfiguration();
  if (config != nullptr) FcConfigDestroy(config);
  config = replacement;
  // Raised after the swap, so whoever sees the new number and then matches gets the new
  // configuration.
  g_configuration_generation.fetch_add(1, std::memory_order_acq_rel);
  return true;
}

namespace {

bool IsGenericAlias(const std::string& family) {
  for (const char* alias : {"serif", "sans-serif", "monospace", "cursive", "fantasy"}) {
    if (base::EqualIgnoringAsciiCase(family, alias)) return true;
  }
  return false;
}

}  // namespace

// Fontconfig answers with its nearest font even when the family is missing, so the family check
// near the end decides. A query for a family that is not installed may come back as some default
// sans font and gives false, while "serif" accepts whatever it resolves to. On false, `out` may
// already hold the rejected font.
bool MatchFont(const FontQuery& query, FontMatch* out) {
  std::lock_guard<std::mutex> hold(EngineLock());
  FcPattern* pattern = FcPatternCreate();
  const std::string family = query.family.empty() ? "sans-serif" : query.family;
  FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
  FcPatternAddInteger(pattern, FC_WEIGHT, FcWeightFromOpenType(query.weight));
  FcPatternAddInteger(pattern, FC_SLANT, query.italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
  FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
  FcConfig* config = Configuration();
  if (!config) {
    FcPatternDestroy(pattern);
    return false;
  }
  // FcFontMatch needs both substitutions first: the configuration's rules and aliases, then
  // defaults for whatever is still unset.
  FcConfigSubstitute(config, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result = FcResultNoMatch;
  FcPattern* found = FcFontMatch(config, pattern, &result);
  FcPatternDestroy(pattern);
  if (!found) return false;
  // Both strings point into `found`, so they are copied to `out` before it is destroyed.
  FcChar8* file = nullptr;
  FcChar8* found_family = nullptr;
  // These values stand when the font's pattern lacks the entry, since the integer lookups below go
  // unchecked.
  int index = 0, weight = FC_WEIGHT_REGULAR, slant = FC_SLANT_ROMAN;
  bool ok = FcPatternGetString(found, FC_FILE, 0, &file) == FcResultMatch &&
            FcPatternGetString(found, FC_FAMILY, 0, &found_family) == FcResultMatch;
  if (ok) {
    FcPatternGetInteger(found, FC_INDEX, 0, &index);
    FcPatternGetInteger(found, FC_WEIGHT, 0, &weight);
    FcPatternGetInteger(found, FC_SLANT, 0, &slant);
    out->path = reinterpret_cast<const char*>(file);
    out->family = reinterpret_cast<const char*>(found_family);
    out->index = index;
    // Fontconfig's bold, 200, becomes 700 here.
    out->weight = WeightFromConfig(weight);
    out->italic = slant != FC_SLANT_ROMAN;
    // A named family that is not installed is not silently replaced by another one; the
    // configuration's generic aliases stand for whatever family they resolve to.
    if (!query.family.empty() && !IsGenericAlias(query.family) &&
        !base::EqualIgnoringAsciiCase(out->family, query.family)) {
      ok = false;
    }
  }
  FcPatternDestroy(found);
  return ok;
}

// The family only steers the order here and need not match: the first scalable font in that order
// that has the code point wins. `out` is written only on success.
bool MatchFallbackFont(const FontQuery& query, uint32_t code_point, FontMatch* out) {
  std::lock_guard<std::mutex> hold(EngineLock());
  FcConfig* config = Configuration();
  if (!config || code_point == 0 || code_point > 0x10FFFF) return false;
  FcPattern* pattern = FcPatternCreate();
  const std::string family = query.family.empty() ? "sans-serif" : query.family;
  FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
  FcPatternAddInteger(pattern, FC_WEIGHT, FcWeightFromOpenType(query.weight));
  FcPatternAddInteger(pattern, FC_SLANT, query.italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
  FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
  FcCharSet* wanted = FcCharSetCreate();
  FcCharSetAddChar(wanted, code_point);
  FcPatternAddCharSet(pattern, FC_CHARSET, wanted);
  // The pattern holds its own reference to the set, so this one can go.
  FcCharSetDestroy(wanted);
  FcConfigSubstitute(config, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result = FcResultNoMatch;
  // FcFalse turns trimming off, so fonts that add no new characters over earlier ones stay in the
  // list.
  FcFontSet* sorted = FcFontSort(config, pattern, FcFalse, nullptr, &result);
  FcPatternDestroy(pattern);
  if (!sorted) return false;
  bool found = false;
  for (int i = 0; i < sorted->nfont && !found; ++i) {
    FcPattern* font = sorted->fonts[i];
    FcCharSet* charset = nullptr;
    FcBool scalable = FcFalse;
    // Asking for the code point only influences the ranking, so each font's coverage is tested
    // here.
    if (FcPatternGetCharSet(font, FC_CHARSET, 0, &charset) != FcResultMatch ||
        !FcCharSetHasChar(charset, code_point)) {
      continue;
    }
    // A font that does not state whether it scales is accepted; only an explicit no skips it.
    if (FcPatternGetBool(font, FC_SCALABLE, 0, &scalable) == FcResultMatch && !scalable) continue;
    FcChar8* file = nullptr;
    FcChar8* found_family = nullptr;
    if (FcPatternGetString(font, FC_FILE, 0, &file) != FcResultMatch ||
        FcPatternGetString(font, FC_FAMILY, 0, &found_family) != FcResultMatch) {
      continue;
    }
    int index = 0, weight = FC_WEIGHT_REGULAR, slant = FC_SLANT_ROMAN;
    FcPatternGetInteger(font, FC_INDEX, 0, &index);
    FcPatternGetInteger(font, FC_WEIGHT, 0, &weight);
    FcPatternGetInteger(font, FC_SLANT, 0, &slant);
    out->path = reinterpret_cast<const char*>(file);
    out->family = reinterpret_cast<const char*>(found_family);
    out->index = index;
    out->weight = WeightFromConfig(weight);
    out->italic = slant != FC_SLANT_ROMAN;
    found = true;
  }
  // Frees the list and the strings read from it, which were copied to `out` above.
  FcFontSetDestroy(sorted);
  return found;
}

struct FontFace::Handle {
  FT_Face face = nullptr;
  // The font's bytes for a face opened from memory: the engine reads them for the face's life.
  std::vector<uint8_t> data;
};

FontFace::FontFace(std::unique_ptr<Handle> handle) : handle_(std::move(handle)) {}

// The body runs before handle_ is destroyed, so a face opened from memory is closed while its
// bytes still exist. Takes the engine lock, so the last reference must not be dropped by a thread
// that holds it.
FontFace::~FontFace() {
  std::lock_guard<std::mutex> hold(EngineLock());
  FT_Done_Face(handle_->face);
}

std::shared_ptr<FontFace> FontFace::Open(const std::string& path, int index) {
  std::lock_guard<std::mutex> hold(EngineLock());
  FT_Library engine = Engine();
  if (!engine) return nullptr;
  auto handle = std::make_unique<Handle>();
  if (FT_New_Face(engine, path.c_str(), index, &handle->face) != 0) return nullptr;
  // Handle does not close its face, so a rejection from here on has to call FT_Done_Face itself. A
  // zero em is refused because the metrics methods divide by it.
  if (!FT_IS_SCALABLE(handle->face) || handle->face->units_per_EM == 0) {
    FT_Done_Face(handle->face);
    return nullptr;
  }
  std::shared_ptr<FontFace> result = FromOpenedHandle(std::move(handle));
  result->path_ = path;
  result->index_ = index;
  return result;
}

std::shared_ptr<FontFace> FontFace::OpenFromData(std::vector<uint8_t> data,
                                                 std::string* diagnostic) {
  auto fail = [diagnostic](const char* why) -> std::shared_ptr<FontFace> {
    if (diagnostic != nullptr) *diagnostic = why;
    return nullptr;
  };
  if (data.empty()) return fail("no font data");
  std::lock_guard<std::mutex> hold(EngineLock());
  FT_Library engine = Engine();
  if (!engine) return fail("the font engine is unavailable");
  auto handle = std::make_unique<Handle>();
  // The engine reads this buffer in place, so it must be in the handle before the face is made.
  // Passing the handle on later moves only a pointer and leaves the bytes where they are.
  handle->data = std::move(data);
  if (FT_New_Memory_Face(engine, handle->data.data(), static_cast<FT_Long>(handle->data.size()), 0,
                         &handle->face) != 0) {
    return fail("the data is not a font the engine can read");
  }
  if (!FT_IS_SCALABLE(handle->face) || handle->face->units_per_EM == 0) {
    FT_Done_Face(handle->face);
    return fail("the font is not scalable");
  }
  if (diagnostic != nullptr) diagnostic->clear();
  return FromOpenedHandle(std::move(handle));
}

// Shared end of both ways to open a face. The caller holds the engine lock and has checked that
// the face is scalable.
std::shared_ptr<FontFace> FontFace::FromOpenedHandle(std::unique_ptr<Handle> handle) {
  // Taken before `handle` is moved from.
  FT_Face face = handle->face;
  std::shared_ptr<FontFace> result(new FontFace(std::move(handle)));
  result->family_ = face->family_name ? face->family_name : "";
  result->italic_ = (face->style_flags & FT_STYLE_FLAG_ITALIC) != 0;
  const TT_OS2* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
  // The OS/2 table's weight is used when it lies in 1..1000. Otherwise the style flag decides: a
  // table weight of 0 on a bold face gives 700.
  if (os2 && os2->usWeightClass >= 1 && os2->usWeightClass <= 1000) {
    result->weight_ = os2->usWeightClass;
  } else {
    result->weight_ = (face->style_flags & FT_STYLE_FLAG_BOLD) ? 700 : 400;
  }
  result->glyph_count_ = static_cast<int>(face->num_glyphs);
  return result;
}

uint16_t FontFace::GlyphForCodePoint(uint32_t code_point) const {
  if (code_point < kCachedCodePoints) {
    // Entries hold the glyph plus one, so that 0 can mean "not looked up yet": glyph 36 is stored
    // as 37, and a missing character, glyph 0, as 1, which caches misses too. Relaxed order is
    // enough because an entry refers to no other data, and threads that race on one store the same
    // value.
    const uint32_t cached = cached_glyphs_[code_point].load(std::memory_order_relaxed);
    if (cached != 0) return static_cast<uint16_t>(cached - 1);
  }
  uint16_t result = 0;
  {
    std::lock_guard<std::mutex> hold(EngineLock());
    const FT_UInt glyph = FT_Get_Char_Index(handle_->face, code_point);
    // A glyph number that does not fit 16 bits is reported as 0, the missing glyph.
    result = glyph > 0xffff ? 0 : static_cast<uint16_t>(glyph);
  }
  if (code_point < kCachedCodePoints) {
    cached_glyphs_[code_point].store(uint32_t{result} + 1, std::memory_order_relaxed);
  }
  return result;
}

// The first load, with a null buffer, only asks for the table's size; the request is then cut to
// it. In a 100-byte table, offset 90 with length 50 gives 10. Null `data` returns that count
// without copying. A result of 0 covers a missing table, an offset at or past the end and a failed
// read.
size_t FontFace::ReadTable(uint32_t tag, size_t offset, size_t length, void* data) const {
  std::lock_guard<std::mutex> hold(EngineLock());
  FT_ULong table_size = 0;
  if (FT_Load_Sfnt_Table(handle_->face, tag, 0, nullptr, &table_size) != 0) return 0;
  if (offset >= table_size) return 0;
  const size_t count = std::min<size_t>(length, table_size - offset);
  if (data == nullptr || count == 0) return count;
  FT_ULong read = count;
  if (FT_Load_Sfnt_Table(handle_->face, tag, static_cast<FT_Long>(offset),
                         static_cast<FT_Byte*>(data), &read) != 0) {
    return 0;
  }
  return count;
}

float FontFace::GlyphAdvance(uint16_t glyph) const {
  std::lock_guard<std::mutex> hold(EngineLock());
  FT_Face face = handle_->face;
  if (glyph >= face->num_glyphs) return 0;
  if (FT_Load_Glyph(face, glyph, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING) != 0) return 0;
  // Font units over the em give a size-independent advance: 1024 units in a 2048-unit em is 0.5,
  // or 6 pixels at 12 pixels per em.
  return static_cast<float>(face->glyph->metrics.horiAdvance) / face->units_per_EM;
}

// Needs no lock: these fields are set when the face is opened and do not change. With y pointing
// down, the highest point becomes the negative top: a yMax of 1536 in a 2048-unit em gives -0.75.
void FontFace::FontBounds(float* left, float* top, float* right, float* bottom) const {
  FT_Face face = handle_->face;
  float em = face->units_per_EM;
  *left = face->bbox.xMin / em;
  *top = -face->bbox.yMax / em;
  *right = face->bbox.xMax / em;
  *bottom = -face->bbox.yMin / em;
}

// FreeType's descender is normally negative, so the sign is turned to give a positive distance
// below the baseline: -512 of 2048 units gives 0.25.
void FontFace::VerticalMetrics(float* ascent, float* descent) const {
  FT_Face face = handle_->face;
  float em = face->units_per_EM;
  *ascent = face->ascender / em;
  *descent = -face->descender / em;
}

bool FontFace::RenderGlyph(uint16_t glyph, const GlyphTransform& t, GlyphMask* out) const {
  *out = {};
  // Glyphs larger than this many pixels per em are refused (a mask that size is not a glyph).
  constexpr float kMaxScale = 4096;
  // Also keeps NaN and infinity away from the lround calls below, which have no meaningful result
  // for them.
  for (float v : {t.xx, t.xy, t.yx, t.yy, t.x_offset}) {
    if (!std::isfinite(v) || std::fabs(v) > kMaxScale) return false;
  }
  std::lock_guard<std::mutex> hold(EngineLock());
  FT_Face face = handle_->face;
  if (glyph >= face->num_glyphs) return false;
  // The em is set to the transform's largest scale and the rest of the transform is applied to
  // the unhinted outline, so that small transforms keep their precision.
  float scale = std::max({std::fabs(t.xx), std::fabs(t.xy), std::fabs(t.yx), std::fabs(t.yy)});
  // An all-zero matrix shrinks the glyph to nothing: success with an empty mask. This also keeps
  // the divisions by `scale` below from dividing by zero.
  if (scale <= 0) return true;
  // At 72 dpi a point is a pixel, so this is pixels per em in 26.6 fixed point: a scale of 12 is
  // passed as 768.
  if (FT_Set_Char_Size(face, 0, static_cast<FT_F26Dot6>(std::lround(scale * 64)), 72, 72) != 0) {
    return false;
  }
  // The engine's outlines are y up; our transform is y down: conjugate by a flip of y.
  FT_Matrix m;
  // 16.16 fixed point. Dividing by the largest coefficient keeps each ratio within -1..1: with a
  // scale of 12, an xx of 12 becomes 65536 and a yx of 3 becomes -16384. Flipping y on both sides
  // cancels out for yy, so only the mixed terms change sign.
  m.xx = static_cast<FT_Fixed>(std::lround(t.xx / scale * 65536));
  m.xy = static_cast<FT_Fixed>(std::lround(-t.xy / scale * 65536));
  m.yx = static_cast<FT_Fixed>(std::lround(-t.yx / scale * 65536));
  m.yy = static_cast<FT_Fixed>(std::lround(t.yy / scale * 65536));
  // In 26.6 pixels: an offset of 0.25 becomes 16.
  FT_Vector delta{static_cast<FT_Pos>(std::lround(t.x_offset * 64)), 0};
  FT_Set_Transform(face, &m, &delta);
  FT_Error error = FT_Load_Glyph(face, glyph, FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP);
  // Reset before the error check, so that no path leaves the transform on the face for later
  // loads.
  FT_Set_Transform(face, nullptr, nullptr);
  if (error != 0 || face->glyph->format != FT_GLYPH_FORMAT_OUTLINE) return false;
  // Applied to the already transformed outline, so the strength is in 26.6 pixels: a scale of 24
  // gives 64, one pixel.
  if (t.embolden) {
    // About a twenty-fourth of the em, as a stroke around the outline.
    FT_Outline_Embolden(&face->glyph->outline, static_cast<FT_Pos>(std::lround(scale * 64 / 24)));
  }
  if (FT_Render_Glyph(face->glyph, FT_RENDER_MODE_NORMAL) != 0) return false;
  const FT_Bitmap& bitmap = face->glyph->bitmap;
  // A glyph with nothing to draw, such as a space, succeeds with the empty mask; a non-empty
  // bitmap in another pixel format is a failure.
  if (bitmap.pixel_mode != FT_PIXEL_MODE_GRAY) return bitmap.rows == 0 || bitmap.width == 0;
  out->left = face->glyph->bitmap_left;
  // bitmap_top counts upwards from the baseline and the mask's top downwards, so 10 becomes -10.
  out->top = -face->glyph->bitmap_top;
  out->width = static_cast<int32_t>(bitmap.width);
  out->height = static_cast<int32_t>(bitmap.rows);
  out->pixels.resize(static_cast<size_t>(out->width) * out->height);
  // Copied row by row because the engine's rows lie `pitch` bytes apart, which can exceed the
  // width, while the mask's rows are packed.
  for (int32_t y = 0; y < out->height; ++y) {
    std::memcpy(out->pixels.data() + static_cast<size_t>(y) * out->width,
                bitmap.buffer + static_cast<ptrdiff_t>(y) * bitmap.pitch, out->width);
  }
  return true;
}

namespace {

// Collects an outline in font units, flipping y and scaling to a 1-unit em.
struct OutlineSink {
  GlyphOutline* out;
  float scale;
  // True once a contour has begun. FreeType reports no contour ends, so a move closes the contour
  // before it and LoadGlyphOutline closes the last. A letter "o" thus gives two runs, each from
  // kMove to kClose.
  bool open = false;
  // Appends x, then y: in a 2048-unit em, (1024, 512) becomes 0.5, -0.25.
  void Point(const FT_Vector* v) {
    out->points.push_back(static_cast<float>(v->x) * scale);
    out->points.push_back(-static_cast<float>(v->y) * scale);
  }
};

int SinkMove(const FT_Vector* to, void* user) {
  auto* sink = static_cast<OutlineSink*>(user);
  if (sink->open) sink->out->verbs.push_back(GlyphOutline::kClose);
  sink->out->verbs.push_back(GlyphOutline::kMove);
  sink->Point(to);
  sink->open = true;
  // Zero tells FreeType to go on; any other value would stop the walk.
  return 0;
}
int SinkLine(const FT_Vector* to, void* user) {
  auto* sink = static_cast<OutlineSink*>(user);
  sink->out->verbs.push_back(GlyphOutline::kLine);
  sink->Point(to);
  return 0;
}
// Control points come before the end point. A move or line adds one point, a quad two, a cubic
// three and a close none, so verbs and points must be read in step.
int SinkConic(const FT_Vector* control, const FT_Vector* to, void* user) {
  auto* sink = static_cast<OutlineSink*>(user);
  sink->out->verbs.push_back(GlyphOutline::kQuad);
  sink->Point(control);
  sink->Point(to);
  return 0;
}
int SinkCubic(const FT_Vector* c1, const FT_Vector* c2, const FT_Vector* to, void* user) {
  auto* sink = static_cast<OutlineSink*>(user);
  sink->out->verbs.push_back(GlyphOutline::kCubic);
  sink->Point(c1);
  sink->Point(c2);
  sink->Point(to);
  return 0;
}

}  // namespace

bool FontFace::LoadGlyphOutline(uint16_t glyph, bool embolden, GlyphOutline* out) const {
  *out = {};
  std::lock_guard<std::mutex> hold(EngineLock());
  FT_Face face = handle_->face;
  if (glyph >= face->num_glyphs) return false;
  // Unscaled loading keeps the points in font units, independent of the size RenderGlyph last set
  // on the face.
  if (FT_Load_Glyph(face, glyph, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) != 0 ||
      face->glyph->format != FT_GLYPH_FORMAT_OUTLINE) {
    return false;
  }
  // This is the glyph slot's outline, which the next load replaces, so thickening it does not
  // last. The strength is a whole number of font units: 2048 / 24 gives 85.
  FT_Outline* outline = &face->glyph->outline;
  // The same thickening as a rendered glyph's: a twenty-fourth of the em.
  if (embolden) FT_Outline_Embolden(outline, face->units_per_EM / 24);
  OutlineSink sink{out, 1.0f / face->units_per_EM};
  // The two zeros are FreeType's shift and delta, so coordinates reach the callbacks unchanged.
  const FT_Outline_Funcs funcs = {&SinkMove, &SinkLine, &SinkConic, &SinkCubic, 0, 0};
  // A walk that stops midway has already filled part of `out`, so it is cleared again.
  if (FT_Outline_Decompose(outline, &funcs, &sink) != 0) {
    *out = {};
    return false;
  }
  // A glyph without contours never opens one, and returns true with an empty outline.
  if (sink.open) out->verbs.push_back(GlyphOutline::kClose);
  return true;
}

}  // namespace win
