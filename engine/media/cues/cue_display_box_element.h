// CueDisplayBoxElement: the element that holds a WebVTT cue's rendered nodes in the media
// element's text-track overlay: an HTML division styled as the cue display part, with the
// position the cue display gives it (a percentage, 50 until it is placed).
//
//   engine::CueDisplayBoxElement* box = engine::CueDisplayBoxElement::Create(document);
//
// The cue display makes one on first need and appends it under its display node. Collected;
// main thread only.

#ifndef ENGINE_MEDIA_CUES_CUE_DISPLAY_BOX_ELEMENT_H_
#define ENGINE_MEDIA_CUES_CUE_DISPLAY_BOX_ELEMENT_H_

#include "engine/dom/nodes/element.h"

namespace engine {

class CueDisplayBoxElement final : public HtmlElement {
 public:
  // The part name the box is styled by (32 characters).
  static constexpr char kPartName[] = "-kiln-internal-media-cue-display";
  static constexpr float kDefaultPosition = 50.0f;

  static CueDisplayBoxElement* Create(Document& document);
  explicit CueDisplayBoxElement(Document* document);

  float position() const { return position_; }
  void set_position(float position) { position_ = position; }

 private:
  float position_ = kDefaultPosition;
};

}  // namespace engine

#endif  // ENGINE_MEDIA_CUES_CUE_DISPLAY_BOX_ELEMENT_H_
