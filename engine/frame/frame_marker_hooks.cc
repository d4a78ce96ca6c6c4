/*
 * Holds two function pointers, installed independently, and forwards each request to its own.
 * Without one, removal does nothing and the rectangle query gives an empty list, so callers need
 * no check first.
 */
#include "engine/frame/frame_marker_hooks.h"

namespace engine {
namespace {

MarkersUnderWordsRemover g_remover = nullptr;
MarkerRectsSource g_rects_source = nullptr;

}  // namespace

void SetMarkersUnderWordsRemover(MarkersUnderWordsRemover remover) { g_remover = remover; }

void RemoveMarkersUnderWords(Document& document, const std::vector<RefString>& words) {
  if (g_remover != nullptr) g_remover(document, words);
}

void SetMarkerRectsSource(MarkerRectsSource source) { g_rects_source = source; }

std::vector<IntRect> MarkerRectsOf(Document& document, uint32_t marker_types) {
  if (g_rects_source == nullptr) return {};
  return g_rects_source(document, marker_types);
}

}  // namespace engine
