// What line layout reads of a computed style for text: its white-space value, the font it asks
// for and its line height.
//
//   runtime_base::WhiteSpace ws = runtime_base::WhiteSpaceOf(*style);
//   std::shared_ptr<const runtime_base::Font> font =
//       runtime_base::Font::ForDescription(runtime_base::FontDescriptionFor(*style));
//   runtime_base::SubpixelLength line = runtime_base::LineHeightFor(*style, font->metrics());
//
// A style's family list names families and generic families; each generic family maps to an
// installed family through a process-wide setting, as a user's font preferences would:
// SetGenericFontFamily replaces one and returns the old name, for restoring. A document's own
// font faces come first: while a ScopedDocumentFontSource is in place (a document's layout),
// FontForStyle asks it for each family of the style's list before the installed fonts. Main
// thread.

#ifndef RUNTIME_BASE_LAYOUT_TEXT_STYLE_H_
#define RUNTIME_BASE_LAYOUT_TEXT_STYLE_H_

#include <stdint.h>

#include <memory>
#include <string>

#include "runtime_base/fonts/font.h"
#include "runtime_base/layout/collapsed_text.h"
#include "runtime_base/layout/subpixel_length.h"
#include "runtime_base/style/computed_style.h"

namespace runtime_base {

// The generic families a font style names (the style's font bits 18-20).
enum GenericFontFamilyKind : uint32_t {
  kGenericFamilyNoneKind = 0,
  kGenericFamilyStandardKind = 1,
  kGenericFamilySerifKind = 2,
  kGenericFamilySansSerifKind = 3,
  kGenericFamilyMonospaceKind = 4,
  kGenericFamilyCursiveKind = 5,
  kGenericFamilyFantasyKind = 6,
};

// The family a generic family maps to (initially the font configuration's own aliases: "serif",
// "sans-serif", "monospace", "cursive", "fantasy"; none and standard map to "sans-serif").
std::string GenericFontFamily(uint32_t generic);
// Maps `generic` to `family` and returns the family it mapped to before. Unknown kinds are
// ignored (returning "").
std::string SetGenericFontFamily(uint32_t generic, std::string family);

// The fonts a document defines itself (its font faces), asked before the installed fonts.
class DocumentFontSource {
 public:
  virtual ~DocumentFontSource() = default;
  // The document's font for `family` (a name of the style's family list, as written) at the
  // description's size, weight and style; null when the document has no usable face for it.
  virtual std::shared_ptr<const Font> FontForFamily(const FontDescription& description,
                                                    const std::string& family) = 0;
  // Whether the document has any face at all (without one, layout goes straight to the
  // installed fonts).
  virtual bool HasFaces() const = 0;
};

// Makes `source` the document font source of this thread for the scope's life (null: none),
// restoring the one before at its end. The source must outlive the scope.
class ScopedDocumentFontSource {
 public:
  explicit ScopedDocumentFontSource(DocumentFontSource* source);
  ~ScopedDocumentFontSource();
  ScopedDocumentFontSource(const ScopedDocumentFontSource&) = delete;
  ScopedDocumentFontSource& operator=(const ScopedDocumentFontSource&) = delete;
  static DocumentFontSource* Current();

 private:
  DocumentFontSource* previous_;
};

WhiteSpace WhiteSpaceOf(const ComputedStyle& style);
// Families (the list's names in order, generic ones through their settings, then the system's
// default), size, weight and italic of the style's font.
FontDescription FontDescriptionFor(const ComputedStyle& style);
// The font for the style's description: the current document font source's font for the first
// family of the list it has one for, else the installed font for FontDescriptionFor; null when
// none is installed.
// Answers are kept until the font configuration or a generic family's setting changes, so that
// laying out many texts of one style matches fonts once.
std::shared_ptr<const Font> FontForStyle(const ComputedStyle& style);
// The font that draws `code_point` in text of `style` whose first font is `primary`: `primary`
// when its face has the character, else the first face of the style's families (a document's
// own faces among them) that has it, else the system's fallback face for it; `primary` again
// when no face has it. Answers are kept like FontForStyle's.
std::shared_ptr<const Font> FontForCharacter(const ComputedStyle& style,
                                             const std::shared_ptr<const Font>& primary,
                                             uint32_t code_point);
// The computed line height: normal gives the font's line spacing, a number (kept as a
// percentage) multiplies the font size, a length is taken as it is.
SubpixelLength LineHeightFor(const ComputedStyle& style, const FontMetrics& metrics);

}  // namespace runtime_base

#endif  // RUNTIME_BASE_LAYOUT_TEXT_STYLE_H_
