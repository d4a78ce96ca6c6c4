#include "engine/editing/edits/editing_elements.h"

#include "engine/bindings/conversions/binding_error_state.h"
#include "engine/dom/names/dom_names.h"
#include "engine/dom/nodes/character_data.h"
#include "engine/dom/nodes/document.h"
#include "engine/html/elements/html_element_classes.h"

namespace engine {
namespace {

// The span's style keeps the tab from collapsing.
constexpr char kTabSpanStyle[] = "white-space:pre";

}  // namespace

Element* MakeTabSpan(Document& document, Text* text) {
  SpanElement* span = SpanElement::Create(document);
  RefString style;
  MakeRefString(&style, kTabSpanStyle);
  span->SetAttribute(GetDomNames().style_attr, style);
  if (text == nullptr) {
    RefString tab;
    MakeRefString(&tab, "\t");
    text = Text::CreateEditingText(&document, tab);
  }
  // Appending a text node to a new span cannot fail; an error would leave the span empty.
  NonThrowingErrorState errors;
  span->AppendChild(text, &errors);
  return span;
}

}  // namespace engine
