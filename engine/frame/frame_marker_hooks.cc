#include "engine/frame/frame_marker_hooks.h"

namespace engine {
namespace {

MarkersUnderWordsRemover g_remover = nullptr;

}  // namespace

void SetMarkersUnderWordsRemover(MarkersUnderWordsRemover remover) { g_remover = remover; }

void RemoveMarkersUnderWords(Document& document, const std::vector<RefString>& words) {
  if (g_remover != nullptr) g_remover(document, words);
}

}  // namespace engine
