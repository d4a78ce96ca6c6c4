// DocumentLinkColors: a document's text and link colours, and the resolution of a colour style
// value against them (the colour a colour property computes to).
//
//   engine::DocumentLinkColors colors = engine::DocumentLinkColors::Of(*document);
//   uint32_t argb = colors.ResolveColorValue(*value, current_color, /*for_visited_link=*/false);
//
// Colours are 32-bit ARGB. A plain value type; the document's colours are copied when it is made.

#ifndef ENGINE_CSS_VALUES_DOCUMENT_LINK_COLORS_H_
#define ENGINE_CSS_VALUES_DOCUMENT_LINK_COLORS_H_

#include <stdint.h>

namespace engine {

class Document;
class StyleValue;

struct DocumentLinkColors {
  uint32_t text_color = 0;
  uint32_t link_color = 0;
  uint32_t visited_link_color = 0;
  uint32_t active_link_color = 0;

  static DocumentLinkColors Of(const Document& document);

  // A colour value's colour; a keyword's by its kind: the link keyword gives the visited-link
  // colour only when `for_visited_link` asks for it, the active-link, focus-ring, current-colour
  // and text keywords their colours, transparent 0, a named colour its colour and a system
  // colour the desktop's current colour for it. Any other
  // value (or an unknown keyword) gives 0.
  uint32_t ResolveColorValue(const StyleValue& value, uint32_t current_color,
                             bool for_visited_link) const;
};

}  // namespace engine

#endif  // ENGINE_CSS_VALUES_DOCUMENT_LINK_COLORS_H_
