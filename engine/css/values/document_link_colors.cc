#include "engine/css/values/document_link_colors.h"

#include "engine/css/properties/style_ids.h"
#include "engine/css/values/style_value.h"
#include "engine/css/values/style_value_pool.h"
#include "engine/dom/nodes/document.h"
#include "runtime_base/page/page_preferences.h"

namespace engine {

DocumentLinkColors DocumentLinkColors::Of(const Document& document) {
  return {document.text_color(), document.link_color(), document.visited_link_color(),
          document.active_link_color()};
}

uint32_t DocumentLinkColors::ResolveColorValue(const StyleValue& value, uint32_t current_color,
                                               bool for_visited_link) const {
  if (value.IsA(StyleValueClass::kColor)) return To<ColorStyleValue>(value).color();
  if (!value.IsA(StyleValueClass::kIdentifier)) return 0;
  const int32_t keyword = To<IdentifierStyleValue>(value).keyword();
  switch (keyword) {
    case 0:
      // No keyword: transparent black, not the current colour.
      return 0;
    case kKeywordWebkitLink:
      return for_visited_link ? visited_link_color : link_color;
    case kKeywordWebkitActivelink:
      return active_link_color;
    case kKeywordWebkitFocusRingColor:
      return runtime_base::GetDisplayParameters().focus_ring_color;
    case kKeywordCurrentcolor:
      return current_color;
    case kKeywordWebkitText:
      return text_color;
    default: {
      uint32_t out = 0;
      return StyleColorFromKeyword(keyword, &out) ? out : 0;
    }
  }
}

}  // namespace engine
