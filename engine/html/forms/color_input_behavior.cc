/*
 * Converts between "#rrggbb" text and opaque ARGB numbers, and carries a colour well's exchange
 * with the page's chooser. An activation finds the client through a global provider and hands it
 * the current colour with a reply object. Picks and the end of the chooser come back through that
 * reply, which checks before each call that the behaviour is still the one its element uses, since
 * the type may change while a chooser is open.
 */
#include "engine/html/forms/color_input_behavior.h"

#include <string>
#include <utility>

#include "engine/dom/events/event.h"
#include "engine/dom/events/user_gesture_token.h"
#include "engine/dom/nodes/document.h"
#include "engine/heap/gc_allocation.h"
#include "engine/heap/gc_root_handle.h"
#include "engine/html/forms/input_element.h"

namespace engine {
namespace {

// Null until a provider is installed; activations then open no chooser but are still marked as
// handled.
ColorChooserClientProvider g_color_chooser_client_provider = nullptr;

int HexDigitValue(char16_t c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

RefString Latin1(const char* text) {
  RefString made;
  MakeRefString(&made, text);
  return made;
}

// The reply a chooser holds: the behaviour is watched weakly (the heap empties the handle when it
// dies), and one the element has since replaced with another type is no longer its control.
class WeakColorReply final : public ColorChooserReply {
 public:
  explicit WeakColorReply(ColorInputBehavior* behavior) : behavior_(behavior) {}
  void ColorChosen(uint32_t argb) override {
    if (ColorInputBehavior* behavior = Current()) behavior->ColorChosen(argb);
  }
  void ChooserEnded() override {
    if (ColorInputBehavior* behavior = Current()) behavior->ChooserEnded();
  }

 private:
  ColorInputBehavior* Current() {
    ColorInputBehavior* behavior = behavior_.Get();
    // The check is repeated for every answer. After a switch from color to text the element holds
    // a different behaviour, so this one's late answers are dropped even if it is still on the
    // heap.
    if (behavior == nullptr || behavior->element().behavior() != behavior) return nullptr;
    return behavior;
  }

  GcWeakRootHandle<ColorInputBehavior> behavior_;
};

}  // namespace

bool ParseSimpleColor(const RefString& text, uint32_t* argb) {
  // The length test comes first so that the indices 1 to 6 below are in range. On failure *argb is
  // left untouched, which OnActivate relies on for its default.
  if (text.IsNull() || text.Length() != 7 || text[0] != '#') return false;
  uint32_t rgb = 0;
  for (uint32_t i = 1; i < 7; ++i) {
    const int digit = HexDigitValue(text[i]);
    if (digit < 0) return false;
    // Each digit moves the earlier ones up four bits: "#102030" builds 0x102030, and the alpha
    // added below makes it 0xFF102030.
    rgb = (rgb << 4) | static_cast<uint32_t>(digit);
  }
  *argb = 0xFF000000u | rgb;
  return true;
}

RefString SimpleColorText(uint32_t argb) {
  static constexpr char kDigits[] = "0123456789abcdef";
  char text[8] = {'#'};
  // Digit 0 comes from bits 20 to 23 and digit 5 from bits 0 to 3, so the alpha in bits 24 to 31
  // is never read.
  for (int i = 0; i < 6; ++i) text[1 + i] = kDigits[(argb >> (20 - 4 * i)) & 0xF];
  text[7] = '\0';
  return Latin1(text);
}

ColorChooserClientProvider SetColorChooserClientProvider(ColorChooserClientProvider provider) {
  return std::exchange(g_color_chooser_client_provider, provider);
}

InputBehavior* ColorInputBehavior::Create(InputElement& element) {
  return MakeGarbageCollected<ColorInputBehavior>(element);
}

InternedString ColorInputBehavior::TypeName() const { return InternedString("color"); }

RefString ColorInputBehavior::CleanValue(const RefString& proposed) {
  uint32_t argb = 0;
  return SimpleColorText(ParseSimpleColor(proposed, &argb) ? argb : 0xFF000000u);
}

void ColorInputBehavior::OnActivate(Event* event) {
  InputElement& input = element();
  // Returning here leaves the event unhandled, unlike the case below where there is simply no
  // client.
  if (input.IsDisabledFormControl() || !GestureTokenScope::IsProcessingUserGesture()) return;
  Document* document = input.document();
  ColorChooserClient* client = document != nullptr && g_color_chooser_client_provider != nullptr
                                   ? g_color_chooser_client_provider(*document)
                                   : nullptr;
  if (client != nullptr) {
    // Stays opaque black if the value does not parse.
    uint32_t initial = 0xFF000000u;
    (void)ParseSimpleColor(input.Value(), &initial);
    client->OpenColorChooser(*document, initial, MakeChooserReply());
  }
  event->SetFlag(kEventDefaultHandled);
}

void ColorInputBehavior::ColorChosen(uint32_t argb) {
  InputElement& input = element();
  RefString value = SimpleColorText(argb);
  // Picking the colour the well shows already is no edit.
  if (value == input.Value()) return;
  input.SetValueFromUser(value);
}

void ColorInputBehavior::ChooserEnded() { element().DispatchFormControlChangeEvent(); }

std::unique_ptr<ColorChooserReply> ColorInputBehavior::MakeChooserReply() {
  return std::make_unique<WeakColorReply>(this);
}

}  // namespace engine
