/*
 * Decodes text bytes in four encodings into one 32-bit value per character, and maps those values
 * to glyphs one for one. Both CountText and TextToGlyphs rely on TextToCodePoints, so malformed
 * input is counted and mapped in the same way. No shaping happens here: "fi" gives two glyphs even
 * where the layout code would form a ligature.
 */
#include "gfx2d/text_encoding.h"

#include <cstring>
#include <limits>

#include "base/text/code_point_reader.h"
#include "gfx2d/typeface.h"
#include "win/desktop/font_service.h"

namespace gfx2d {

std::vector<uint32_t> TextToCodePoints(const void* text, size_t byte_length,
                                       TextEncoding encoding) {
  std::vector<uint32_t> out;
  if (!text || byte_length == 0) return out;
  // The code point readers index with 32 bits; longer text is cut there.
  size_t limit = std::min<size_t>(byte_length, std::numeric_limits<int32_t>::max());
  switch (encoding) {
    case TextEncoding::kUtf8: {
      const char* bytes = static_cast<const char*>(text);
      int32_t length = static_cast<int32_t>(limit);
      for (int32_t i = 0; i < length; ++i) {
        uint32_t cp = 0;
        // The reader moves i within a sequence and the loop's own increment steps to the next one.
        // A bad sequence still adds one entry, so "a", 0xFF, "b" gives three.
        if (!base::ReadUtf8CodePoint(bytes, length, &i, &cp)) cp = 0xFFFD;
        out.push_back(cp);
      }
      return out;
    }
    case TextEncoding::kUtf16: {
      std::vector<char16_t> units(limit / 2);
      // Copied because the caller's bytes may not be aligned for 16-bit reads. Halving the length
      // drops an odd byte: 5 bytes give 2 units.
      std::memcpy(units.data(), text, units.size() * 2);
      int32_t length = static_cast<int32_t>(units.size());
      for (int32_t i = 0; i < length; ++i) {
        uint32_t cp = 0;
        if (!base::ReadUtf16CodePoint(units.data(), length, &i, &cp)) cp = 0xFFFD;
        out.push_back(cp);
      }
      return out;
    }
    case TextEncoding::kUtf32: {
      out.resize(limit / 4);
      std::memcpy(out.data(), text, out.size() * 4);
      for (uint32_t& cp : out) {
        // Surrogates and values above 0x10FFFF are not characters; replacing them in place keeps
        // the count.
        if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) cp = 0xFFFD;
      }
      return out;
    }
    case TextEncoding::kGlyphId: {
      std::vector<uint16_t> glyphs(limit / 2);
      std::memcpy(glyphs.data(), text, glyphs.size() * 2);
      out.assign(glyphs.begin(), glyphs.end());
      return out;
    }
  }
  // Reached only if encoding holds a value outside the enum.
  return out;
}

// The fixed-width encodings need no decoding, since bad UTF-32 values are replaced one for one.
int CountText(const void* text, size_t byte_length, TextEncoding encoding) {
  if (encoding == TextEncoding::kGlyphId) return static_cast<int>(byte_length / 2);
  if (encoding == TextEncoding::kUtf32) return static_cast<int>(byte_length / 4);
  return static_cast<int>(TextToCodePoints(text, byte_length, encoding).size());
}

std::vector<uint16_t> TextToGlyphs(const void* text, size_t byte_length, TextEncoding encoding,
                                   const Typeface& typeface) {
  std::vector<uint32_t> points = TextToCodePoints(text, byte_length, encoding);
  std::vector<uint16_t> glyphs(points.size());
  for (size_t i = 0; i < points.size(); ++i) {
    // The narrowing loses nothing, as these values were widened from 16-bit IDs.
    glyphs[i] = encoding == TextEncoding::kGlyphId ? static_cast<uint16_t>(points[i])
                                                   : typeface.face().GlyphForCodePoint(points[i]);
  }
  return glyphs;
}

}  // namespace gfx2d
