// VttElement: a node of parsed WebVTT cue text that is not plain text: a class, italic, bold,
// underline, ruby, ruby text, voice or language span, with its kind and its is-past flag (set by
// the cue display as the media time passes the timestamps before it). Timestamps inside cue text
// are processing instructions of target "timestamp" whose data is the timestamp text.
//
//   engine::VttElement* rt = engine::VttElement::Create(*document, engine::VttElement::kRubyText);
//   rt->SetIsPast(true);                     // marks it for a local style recalculation
//   double seconds = 0;
//   engine::ReadVttTimestamp(text, &seconds);  // "00:05.000" or "01:02:03.500"
//
// A clone (the cue display copies the parsed text into its background box) is a VttElement of
// the same kind. Lives in the node arena of its thread; main thread only.

#ifndef ENGINE_MEDIA_CUES_VTT_ELEMENT_H_
#define ENGINE_MEDIA_CUES_VTT_ELEMENT_H_

#include <stdint.h>

#include "engine/dom/nodes/element.h"
#include "engine/heap/ref_string.h"

namespace engine {

class Document;
class DocumentFragment;

class VttElement final : public Element {
 public:
  // The kinds of WebVTT elements.
  enum Kind : int32_t {
    kNone = 0,
    kClass = 1,
    kItalic = 2,
    kLanguage = 3,
    kBold = 4,
    kUnderline = 5,
    kRuby = 6,
    kRubyText = 7,
    kVoice = 8,
  };

  // An element of `kind` in `document`, named by the kind's tag ("c", "i", "lang", "b", "u",
  // "ruby", "rt", "v"; "span" for kNone).
  static VttElement* Create(Document& document, Kind kind);
  VttElement(QualifiedName* tag, Document* document, Kind kind);

  Kind kind() const { return kind_; }
  bool is_past() const { return is_past_; }
  // Stores the flag; a change marks the element for a local style recalculation.
  void SetIsPast(bool past);

  Element* CreateBareClone() override;
  // The HTML element a script sees in its place (getCueAsHTML): span for class, voice and
  // language spans, else the element of the same tag, with the class, title and lang attributes.
  Element* CreateEquivalentHtmlElement(Document& document);

 private:
  Kind kind_;
  bool is_past_ = false;
};

// The node name of a timestamp inside parsed cue text.
inline constexpr char kVttTimestampNodeName[] = "timestamp";

// Parses WebVTT cue text into a fragment of `document`: text (with the &amp; &lt; &gt; &lrm;
// &rlm; &nbsp; references), WebVTT elements for the c, i, b, u, ruby, rt (inside ruby only), v
// and lang tags (classes after dots go into the class attribute, a voice's annotation into
// title, a language tag's into lang) and timestamps. Unknown tags and malformed timestamps are
// dropped; unclosed elements end with the text.
DocumentFragment* ParseVttCueText(Document& document, const RefString& text);

// Reads a whole WebVTT timestamp ([hh:]mm:ss.ttt, minutes and seconds below 60, exactly three
// fraction digits); false (and `*seconds` untouched) for anything else.
[[nodiscard]] bool ReadVttTimestamp(const RefString& text, double* seconds);

}  // namespace engine

#endif  // ENGINE_MEDIA_CUES_VTT_ELEMENT_H_
