// ColorInputBehavior: the colour well (type=color). Its value is always a simple colour, "#"
// and six lower-case hexadecimal digits: anything else sanitises to "#000000". A user's
// activation (a click, Enter or Space) opens the page's colour chooser on the current colour;
// every colour picked there becomes the value as the user's edit (an input event, when it
// differs), and when the chooser ends a change event follows if the value differs from the one
// it opened on.
//
//   input->SetAttribute(names.type_attr, text("color"));    // value "#000000"
//   // clicked: the chooser client's OpenColorChooser(document, 0xFF000000, reply)
//   reply->ColorChosen(0xFF336699);                          // value "#336699", input
//   reply->ChooserEnded();                                   // change
//
// ColorChooserClient: the page's colour chooser as the embedder supplies it
// (SetColorChooserClientProvider installs the lookup from a document to its page's client). The
// reply handed with each request reaches the control only while the behaviour that asked is
// alive and still its element's type. Main thread only.

#ifndef ENGINE_HTML_FORMS_COLOR_INPUT_BEHAVIOR_H_
#define ENGINE_HTML_FORMS_COLOR_INPUT_BEHAVIOR_H_

#include <stdint.h>

#include <memory>

#include "engine/html/forms/input_behavior.h"

namespace engine {

class Document;

// The value of a colour well that has none valid.
inline constexpr char kDefaultColorValue[] = "#000000";

// Whether `text` is a simple colour ("#" and six hexadecimal digits, either case), with its
// colour as opaque ARGB in `*argb`.
[[nodiscard]] bool ParseSimpleColor(const RefString& text, uint32_t* argb);
// The simple colour of `argb` (its alpha dropped), in lower case.
RefString SimpleColorText(uint32_t argb);

// The side of a colour well the chooser answers; it holds the control only weakly.
class ColorChooserReply {
 public:
  virtual ~ColorChooserReply() = default;
  // The user picked `argb` (possibly several times while the chooser is open).
  virtual void ColorChosen(uint32_t argb) = 0;
  // The chooser closed; no colour comes after this.
  virtual void ChooserEnded() = 0;
};

class ColorChooserClient {
 public:
  virtual ~ColorChooserClient() = default;
  // Shows a chooser on `initial_argb` for `document`'s frame; the client owns `reply` and
  // destroys it once the chooser ended (a refused request may end it at once, or never answer).
  virtual void OpenColorChooser(Document& document, uint32_t initial_argb,
                                std::unique_ptr<ColorChooserReply> reply) = 0;
};

// The colour chooser client of a document's page; null when it has none.
using ColorChooserClientProvider = ColorChooserClient* (*)(Document& document);
// Installs the provider (null: none) and answers the previous one.
ColorChooserClientProvider SetColorChooserClientProvider(ColorChooserClientProvider provider);

class ColorInputBehavior final : public InputBehavior {
 public:
  static InputBehavior* Create(InputElement& element);
  explicit ColorInputBehavior(InputElement& element) : InputBehavior(element) {}

  InternedString TypeName() const override;
  // A simple colour in lower case; anything else is "#000000".
  RefString CleanValue(const RefString& proposed) override;
  // Opens the chooser for an enabled control while a user gesture is handled.
  void OnActivate(Event* event) override;

  // The chooser's answers.
  void ColorChosen(uint32_t argb);
  void ChooserEnded();
  // A reply that reaches ColorChosen and ChooserEnded while this behaviour is alive and still
  // its element's type.
  std::unique_ptr<ColorChooserReply> MakeChooserReply();
};

}  // namespace engine

#endif  // ENGINE_HTML_FORMS_COLOR_INPUT_BEHAVIOR_H_
