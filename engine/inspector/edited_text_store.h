// EditedTextStore: the texts that edits gave the style sheets of one inspected page, so that a
// sheet tracked again later (after the agent forgot it, or a new sheet object for the same style
// element or URL) starts from the edited text rather than from the document's own. Texts are kept
// under the stable node id of a style element or of the document owning a sheet the agent made, and
// under a sheet's URL text; a new document in the page's root frame empties the store.
//
//   engine::EditedTextStore store(&frames);
//   store.SetTextForUrl(url, text);
//   RefString kept;
//   if (store.TextForUrl(url, &kept)) ...
//
// Main thread.

#ifndef ENGINE_INSPECTOR_EDITED_TEXT_STORE_H_
#define ENGINE_INSPECTOR_EDITED_TEXT_STORE_H_

#include <stdint.h>

#include <string>
#include <unordered_map>

#include "engine/heap/ref_string.h"

namespace engine {

class InProcessFrame;
class InspectedFrames;

class EditedTextStore {
 public:
  // `frames` (may be null: every frame counts as the root) names the page's root frame.
  explicit EditedTextStore(InspectedFrames* frames);
  EditedTextStore(const EditedTextStore&) = delete;
  EditedTextStore& operator=(const EditedTextStore&) = delete;

  // The stored text of a URL or node id; false when none is stored.
  bool TextForUrl(const RefString& url, RefString* out) const;
  bool TextForNodeId(uint32_t node_id, RefString* out) const;
  // Stores a text, replacing the one stored before under the same key.
  void SetTextForUrl(const RefString& url, const RefString& text);
  void SetTextForNodeId(uint32_t node_id, const RefString& text);
  // A frame committed a new document: when it is the root frame, every stored text goes.
  void FrameCommittedLoad(InProcessFrame* frame);

  bool empty() const { return urls_.empty() && node_ids_.empty(); }

 private:
  InspectedFrames* frames_;
  // Keyed by the URL's text as it stands (UTF-8).
  std::unordered_map<std::string, RefString> urls_;
  std::unordered_map<uint32_t, RefString> node_ids_;
};

}  // namespace engine

#endif  // ENGINE_INSPECTOR_EDITED_TEXT_STORE_H_
