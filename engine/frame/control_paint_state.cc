#include "engine/frame/control_paint_state.h"

#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>

#include "engine/dom/nodes/element.h"
#include "engine/html/forms/form_control_element.h"
#include "engine/html/forms/form_element.h"
#include "engine/html/forms/input_element.h"
#include "engine/html/forms/text_control_element.h"
#include "engine/html/elements/meter_and_progress_elements.h"
#include "engine/layout/layout_node.h"

namespace engine {

namespace {

// A placeholder longer than this could never show in a field; the rest is not read.
constexpr uint32_t kMaxPlaceholderUnits = 512;

const RefString& AttributeName(const char* name) {
  static auto* const kNames = new std::map<std::string, RefString>();
  auto [it, added] = kNames->try_emplace(name);
  if (added) MakeRefStringFromUtf8(&it->second, name, strlen(name));
  return it->second;
}

std::u16string PlaceholderOf(Element& element) {
  const RefString text = element.GetAttributeByName(AttributeName("placeholder"));
  const uint32_t length = std::min(text.Length(), kMaxPlaceholderUnits);
  std::u16string out(length, u'\0');
  for (uint32_t i = 0; i < length; ++i) out[i] = text[i];
  // Line breaks in the attribute are dropped, as a single line shows it.
  std::erase_if(out, [](char16_t c) { return c == u'\n' || c == u'\r'; });
  return out;
}

// A text's finite number, `fallback` when it is empty, too long or no finite number.
double FiniteNumber(const RefString& text, double fallback) {
  if (text.IsNull() || text.Length() == 0 || text.Length() > 64) return fallback;
  std::string bytes(text.Length(), '\0');
  for (uint32_t i = 0; i < text.Length(); ++i) {
    if (text[i] > 0x7F) return fallback;
    bytes[i] = static_cast<char>(text[i]);
  }
  char* end = nullptr;
  const double value = strtod(bytes.c_str(), &end);
  if (end == bytes.c_str() || *end != '\0' || !std::isfinite(value)) return fallback;
  return value;
}

// Where a range's value lies between its minimum and maximum: 0 to 100 by default, a maximum
// below the minimum taken as the minimum, the value halfway without one and clamped to the ends.
double RangeFraction(InputElement& input) {
  const double min = FiniteNumber(input.GetAttributeByName(AttributeName("min")), 0);
  const double max =
      std::max(min, FiniteNumber(input.GetAttributeByName(AttributeName("max")), 100));
  if (!(max > min)) return 0;
  const double at = FiniteNumber(input.Value(), min + (max - min) / 2);
  return std::clamp((at - min) / (max - min), 0.0, 1.0);
}

// A colour input's value "#rrggbb" as 0xRRGGBB; black for anything else.
uint32_t SwatchColor(const RefString& value) {
  if (value.IsNull() || value.Length() != 7 || value[0] != u'#') return 0;
  uint32_t rgb = 0;
  for (uint32_t i = 1; i < 7; ++i) {
    const char16_t c = value[i];
    uint32_t digit = 0;
    if (c >= u'0' && c <= u'9') {
      digit = c - u'0';
    } else if (c >= u'a' && c <= u'f') {
      digit = c - u'a' + 10;
    } else if (c >= u'A' && c <= u'F') {
      digit = c - u'A' + 10;
    } else {
      return 0;
    }
    rgb = rgb << 4 | digit;
  }
  return rgb;
}

bool TypeIs(InputElement& input, const char* keyword) {
  return input.type_keyword().string().EqualsCString(keyword);
}

}  // namespace

bool ControlPaintStateOf(const runtime_base::LayoutNodeBase& box,
                         runtime_base::ControlState* state) {
  Node* node = static_cast<const LayoutNode&>(box).GetNode();
  auto* element = dynamic_cast<Element*>(node);
  if (element == nullptr) return false;
  state->hovered = element->IsHovered();
  state->pressed = element->IsActive();
  state->focused = element->FocusStateFlag();
  state->disabled = element->IsDisabledFormControl();
  if (auto* control = dynamic_cast<FormControlElement*>(element)) {
    state->read_only = control->IsReadOnly();
  }
  if (auto* input = dynamic_cast<InputElement*>(element)) {
    state->checked = input->IsCheckable() && input->checked();
    state->indeterminate = input->IsCheckable() && input->indeterminate();
    if (TypeIs(*input, "range")) state->fraction = RangeFraction(*input);
    state->spin_buttons = TypeIs(*input, "number");
    if (state->spin_buttons) {
      // A held half shows pressed only while the press lasts.
      state->spin_hovered = state->hovered ? input->hovered_spin_button() : 0;
      state->spin_pressed = state->pressed ? input->pressed_spin_button() : 0;
    }
    state->cancel_button = TypeIs(*input, "search") && !input->IsEmptyValue();
    // The swatch is opaque: its alpha byte is set, so black shows too.
    if (TypeIs(*input, "color")) state->swatch = 0xFF000000u | SwatchColor(input->Value());
  }
  if (auto* control = dynamic_cast<FormControlElement*>(element);
      control != nullptr && control->CanBeDefaultButton()) {
    FormElement* form = control->form_owner();
    state->default_button = form != nullptr && form->DefaultButton() == element;
  }
  if (auto* progress = dynamic_cast<ProgressElement*>(element)) {
    state->fraction = progress->Position();
  }
  if (auto* meter = dynamic_cast<MeterElement*>(element)) {
    state->fraction = meter->ValueRatio();
    state->gauge_region = meter->GaugeRegion();
  }
  if (auto* text = dynamic_cast<TextControlElement*>(element);
      text != nullptr && text->SupportsPlaceholder()) {
    state->empty = text->IsEmptyValue();
    if (state->empty) state->placeholder = PlaceholderOf(*element);
  }
  return true;
}

void InstallControlPaintState() { runtime_base::SetControlStateSource(&ControlPaintStateOf); }

}  // namespace engine
