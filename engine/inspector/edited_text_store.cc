#include "engine/inspector/edited_text_store.h"

#include "engine/heap/ref_string_utf8.h"
#include "engine/inspector/examined_frames.h"

namespace engine {

EditedTextStore::EditedTextStore(InspectedFrames* frames) : frames_(frames) {}

bool EditedTextStore::TextForUrl(const RefString& url, RefString* out) const {
  if (url.IsNull()) return false;
  auto found = urls_.find(RefStringToUtf8(url));
  if (found == urls_.end()) return false;
  *out = found->second;
  return true;
}

bool EditedTextStore::TextForNodeId(uint32_t node_id, RefString* out) const {
  auto found = node_ids_.find(node_id);
  if (found == node_ids_.end()) return false;
  *out = found->second;
  return true;
}

void EditedTextStore::SetTextForUrl(const RefString& url, const RefString& text) {
  if (url.IsNull()) return;
  urls_[RefStringToUtf8(url)] = text;
}

void EditedTextStore::SetTextForNodeId(uint32_t node_id, const RefString& text) {
  node_ids_[node_id] = text;
}

void EditedTextStore::FrameCommittedLoad(InProcessFrame* frame) {
  if (frames_ != nullptr && frame != frames_->root()) return;
  urls_.clear();
  node_ids_.clear();
}

}  // namespace engine
