// The frame layer's hook into the document markers, which the editing layer keeps above it: the
// removal of the markers over given words, installed by the editing layer with its per-document
// records.
//
//   engine::SetMarkersUnderWordsRemover(&RemoveFromRecord);   // the editing layer, at start-up
//   engine::RemoveMarkersUnderWords(*document, words);       // nothing while none is installed
//
// Main thread only.

#ifndef ENGINE_FRAME_FRAME_MARKER_HOOKS_H_
#define ENGINE_FRAME_FRAME_MARKER_HOOKS_H_

#include <vector>

#include "engine/heap/ref_string.h"

namespace engine {

class Document;

// Removes the markers of `document`, of every kind, whose marked text is one of `words`.
using MarkersUnderWordsRemover = void (*)(Document& document, const std::vector<RefString>& words);

// Installs `remover` (null: none again).
void SetMarkersUnderWordsRemover(MarkersUnderWordsRemover remover);
// Runs the installed remover; nothing without one.
void RemoveMarkersUnderWords(Document& document, const std::vector<RefString>& words);

}  // namespace engine

#endif  // ENGINE_FRAME_FRAME_MARKER_HOOKS_H_
