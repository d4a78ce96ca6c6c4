/*
 * Builds the audio element: Create allocates it with MakeNode, and the constructor hands the audio
 * tag and the document to MediaElement.
 */
#include "engine/html/media/audio_element.h"

#include "engine/dom/nodes/node_allocation.h"
#include "engine/dom/names/dom_names.h"
#include "engine/html/html_names.h"

namespace engine {

AudioElement* AudioElement::Create(Document& document) {
  return MakeNode<AudioElement>(&document);
}

AudioElement::AudioElement(Document* document) : MediaElement(HtmlTagName("audio"), document) {}

}  // namespace engine
