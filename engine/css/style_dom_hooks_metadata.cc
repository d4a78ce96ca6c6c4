// The style hooks' part for document metadata: colour texts of markup (the theme colour) and
// the restyle of elements whose styles use viewport units when the viewport changes.

#include "engine/css/cssom/document_media_matcher.h"
#include "engine/css/parser/simple_color_value.h"
#include "engine/css/parser/style_parser_context.h"
#include "engine/css/parser/style_property_parser.h"
#include "engine/css/properties/style_ids.h"
#include "engine/css/style_dom_hooks.h"
#include "engine/css/style_engine_state.h"
#include "engine/css/values/style_value.h"
#include "engine/css/values/style_value_pool.h"
#include "engine/dom/names/node_flags.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/element.h"
#include "engine/dom/nodes/tree_traversal.h"
#include "runtime_base/style/computed_style.h"

namespace engine {
namespace {

bool ColorOfValue(const StyleValue* value, uint32_t* color) {
  if (value == nullptr) return false;
  if (value->IsA(StyleValueClass::kColor)) {
    *color = static_cast<const ColorStyleValue*>(value)->color();
    return true;
  }
  // Named colours; the system and current-colour keywords name no fixed colour.
  if (value->IsA(StyleValueClass::kIdentifier)) {
    return ColorForColorKeyword(static_cast<const IdentifierStyleValue*>(value)->keyword(), color);
  }
  return false;
}

}  // namespace

bool StyleDomHooks::ParseColorText(Document& document, const RefString& text, uint32_t* color) {
  if (text.IsEmpty()) return false;
  // The common forms are read straight from the characters; the rest go through the grammar of
  // the colour property.
  if (ColorOfValue(ParseSimpleColorValue(text, kStandardParserMode), color)) return true;
  const StyleValue* parsed = StylePropertyParser::ParseValueForProperty(
      kPropertyColor, text, *StyleParserContext::ForDocument(document));
  return ColorOfValue(parsed, color);
}

void StyleDomHooks::ViewportUnitsChanged(Document& document) {
  document.MarkViewportUnitStylesDirty();
}

void StyleDomHooks::QueueViewportListenerNotifications(Document& document) {
  // A document that never made its registry has no listener to tell.
  StyleEngineState* state = document.style_engine();
  if (state == nullptr) return;
  if (DocumentMediaMatcher* matcher = state->media_matcher()) matcher->QueueListenerNotifications();
}

}  // namespace engine
