// The frame layer's hooks into the document markers, which the editing layer keeps above it: the
// removal of the markers over given words, and the rectangles of the markers of a kind (the
// scrollbar's tick marks), installed by the editing layer with its per-document records.
//
//   engine::SetMarkersUnderWordsRemover(&RemoveFromRecord);   // the editing layer, at start-up
//   engine::RemoveMarkersUnderWords(*document, words);       // nothing while none is installed
//   std::vector<IntRect> marks = engine::MarkerRectsOf(*document, 4);   // the text matches
//
// Main thread only.

#ifndef ENGINE_FRAME_FRAME_MARKER_HOOKS_H_
#define ENGINE_FRAME_FRAME_MARKER_HOOKS_H_

#include <stdint.h>

#include <vector>

#include "engine/dom/names/geometry_conversions.h"
#include "engine/heap/ref_string.h"

namespace engine {

class Document;

// Removes the markers of `document`, of every kind, whose marked text is one of `words`.
using MarkersUnderWordsRemover = void (*)(Document& document, const std::vector<RefString>& words);

// Installs `remover` (null: none again).
void SetMarkersUnderWordsRemover(MarkersUnderWordsRemover remover);
// Runs the installed remover; nothing without one.
void RemoveMarkersUnderWords(Document& document, const std::vector<RefString>& words);

// The rectangles of `document`'s markers of the kinds `marker_types` (the markers' type bits), in
// document coordinates, rounded out to whole pixels.
using MarkerRectsSource = std::vector<IntRect> (*)(Document& document, uint32_t marker_types);

// Installs `source` (null: none again).
void SetMarkerRectsSource(MarkerRectsSource source);
// Asks the installed source; nothing without one.
std::vector<IntRect> MarkerRectsOf(Document& document, uint32_t marker_types);

}  // namespace engine

#endif  // ENGINE_FRAME_FRAME_MARKER_HOOKS_H_
