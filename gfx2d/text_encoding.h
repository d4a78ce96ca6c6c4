// Text encodings of the bytes a text draw takes, and their conversion to glyphs.
//
//   std::vector<uint16_t> glyphs =
//       gfx2d::TextToGlyphs("Hi", 2, gfx2d::TextEncoding::kUtf8, *typeface);   // 2 glyphs
//   int count = gfx2d::CountText(u"Hi", 4, gfx2d::TextEncoding::kUtf16);      // 2
//
// A malformed sequence counts as one character and maps to the face's missing glyph; a
// trailing partial unit (an odd byte of UTF-16, say) is dropped. Pure functions; any thread.

#ifndef GFX2D_TEXT_ENCODING_H_
#define GFX2D_TEXT_ENCODING_H_

#include <stddef.h>
#include <stdint.h>

#include <vector>

namespace gfx2d {

class Typeface;

enum class TextEncoding : int32_t { kUtf8 = 0, kUtf16 = 1, kUtf32 = 2, kGlyphId = 3 };

// The number of characters (glyph IDs for kGlyphId) in `byte_length` bytes of text.
int CountText(const void* text, size_t byte_length, TextEncoding encoding);

// The code points of the text (glyph IDs are returned as they are for kGlyphId).
std::vector<uint32_t> TextToCodePoints(const void* text, size_t byte_length, TextEncoding encoding);

// The glyphs of `typeface` for the text.
std::vector<uint16_t> TextToGlyphs(const void* text, size_t byte_length, TextEncoding encoding,
                                   const Typeface& typeface);

}  // namespace gfx2d

#endif  // GFX2D_TEXT_ENCODING_H_
