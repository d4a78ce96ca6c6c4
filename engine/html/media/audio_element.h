// AudioElement: the HTML audio element, a media element with the audio tag and nothing of its
// own. Script makes one with `new Audio(src)` as well (preload "auto", and the source when given).
//
//   engine::AudioElement* audio = engine::AudioElement::Create(*document);
//
// Elements live in the node arena of their thread; main thread only.

#ifndef ENGINE_HTML_MEDIA_AUDIO_ELEMENT_H_
#define ENGINE_HTML_MEDIA_AUDIO_ELEMENT_H_

#include "engine/html/media/media_element.h"

namespace engine {

class AudioElement final : public MediaElement {
 public:
  static AudioElement* Create(Document& document);
  explicit AudioElement(Document* document);
  const WrapperTypeRecord* GetWrapperTypeRecord() const override {
    return &kAudioElementRecord;
  }
  bool IsVideoElement() const override { return false; }
};

// The record of the Audio constructor, whose prototype is HTMLAudioElement's.
extern const WrapperTypeRecord kAudioConstructorRecord;

}  // namespace engine

#endif  // ENGINE_HTML_MEDIA_AUDIO_ELEMENT_H_
