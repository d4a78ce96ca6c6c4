#include "engine/html/forms/image_input_behavior.h"

#include <cmath>
#include <string>

#include "engine/bindings/conversions/binding_error_state.h"
#include "engine/dom/events/event.h"
#include "engine/dom/events/mouse_event.h"
#include "engine/dom/nodes/character_data.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/document_fragment.h"
#include "engine/heap/gc_allocation.h"
#include "engine/heap/ref_string_utf8.h"
#include "engine/html/elements/element_image_loader.h"
#include "engine/html/forms/form_control_element.h"
#include "engine/html/forms/form_data.h"
#include "engine/html/forms/input_element.h"

namespace engine {
namespace {

RefString Utf8String(const std::string& text) {
  RefString made;
  MakeRefStringFromUtf8(&made, text.data(), text.size());
  return made;
}

// A coordinate of the point a click chose, in whole CSS pixels.
int32_t Coordinate(double value) {
  if (!std::isfinite(value)) return 0;
  if (value > INT32_MAX) return INT32_MAX;
  if (value < INT32_MIN) return INT32_MIN;
  return static_cast<int32_t>(value);
}

}  // namespace

InputBehavior* ImageInputBehavior::Create(InputElement& element) {
  return MakeGarbageCollected<ImageInputBehavior>(element);
}

InternedString ImageInputBehavior::TypeName() const { return InternedString("image"); }

void ImageInputBehavior::BuildShadowTree() {
  InputElement& input = element();
  Document* document = input.document();
  if (document == nullptr) return;
  BindingErrorState errors;
  input.EnsureBuiltInShadowRoot()->AppendChild(Text::Create(document, input.AltText()), &errors);
  errors.Clear();
  // The type became the image button's: its image loads now (a parsed element's type is set
  // before it is connected, and loads on insertion instead).
  LoadImage();
}

void ImageInputBehavior::RefreshView() {
  ShadowRoot* root = element().FirstShadowRoot();
  Node* text = root != nullptr ? root->firstChild() : nullptr;
  if (text == nullptr || !text->IsTextNode()) return;
  const RefString alt = element().AltText();
  if (!(static_cast<Text*>(text)->data() == alt)) static_cast<Text*>(text)->SetData(alt);
}

void ImageInputBehavior::OnAttributeChanged(const QualifiedName*) {
  // The alternative text falls back through the title and value attributes.
  RefreshView();
}

void ImageInputBehavior::OnClick(Event* event) {
  selected_x_ = 0;
  selected_y_ = 0;
  if (event == nullptr || !event->IsMouseEvent()) return;
  // A click without a position (a script's click()) reads 0 for both.
  auto* mouse = static_cast<MouseEvent*>(event);
  selected_x_ = Coordinate(mouse->OffsetX());
  selected_y_ = Coordinate(mouse->OffsetY());
}

void ImageInputBehavior::LoadImage() {
  InputElement& input = element();
  // An element out of a document loads once it is inserted; one that never had a loader and has
  // no source has nothing to drop.
  if (!input.IsConnected()) return;
  if (input.image_loader() == nullptr && input.ImageSourceUrl().IsNull()) return;
  input.EnsureImageLoader().UpdateFromElement(kImageUpdateAfterAttributeChange, 0);
  ImageLoadSettled();
}

bool ImageInputBehavior::ShowsImage() const {
  ElementImageLoader* loader = element().image_loader();
  return loader != nullptr && loader->ContentStatus() == kImageContentLoaded &&
         loader->DecodedImage() != nullptr;
}

void ImageInputBehavior::ImageLoadSettled() {
  InputElement& input = element();
  const bool as_image = ShowsImage();
  if (as_image == boxed_as_image_) return;
  boxed_as_image_ = as_image;
  if (input.IsConnected()) input.DetachAndMarkForReattach();
}

void ImageInputBehavior::AppendSubmitterEntries(FormData& data) {
  std::string prefix = RefStringToUtf8(FormControlName(element()));
  if (!prefix.empty()) prefix += '.';
  data.AppendString(Utf8String(prefix + "x"), Utf8String(std::to_string(selected_x_)));
  data.AppendString(Utf8String(prefix + "y"), Utf8String(std::to_string(selected_y_)));
}

}  // namespace engine
