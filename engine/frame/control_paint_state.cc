#include "engine/frame/control_paint_state.h"

#include "engine/dom/nodes/element.h"
#include "engine/html/forms/form_control_element.h"
#include "engine/html/forms/input_element.h"
#include "engine/html/forms/text_control_element.h"
#include "engine/layout/layout_node.h"

namespace engine {

namespace {

// A placeholder longer than this could never show in a field; the rest is not read.
constexpr uint32_t kMaxPlaceholderUnits = 512;

std::u16string PlaceholderOf(Element& element) {
  static const RefString* const kName = [] {
    auto* name = new RefString();
    MakeRefStringFromUtf8(name, "placeholder", 11);
    return name;
  }();
  const RefString text = element.GetAttributeByName(*kName);
  const uint32_t length = std::min(text.Length(), kMaxPlaceholderUnits);
  std::u16string out(length, u'\0');
  for (uint32_t i = 0; i < length; ++i) out[i] = text[i];
  // Line breaks in the attribute are dropped, as a single line shows it.
  std::erase_if(out, [](char16_t c) { return c == u'\n' || c == u'\r'; });
  return out;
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
