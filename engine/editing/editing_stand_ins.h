// What data transfer needs of editing before editing exists: the frame's selection as the
// clipboard reads it, and the markup serialiser of a subtree.
//
//   engine::ClipboardSelection selection;
//   selection.selected_text = u"two\nlines";
//   data_transfer->WriteSelection(selection);
//
// Stand-ins: the editing core's selection owner (the visible selection, its cache and its
// clipboard forms of markup and text, found from the frame) and the composite editing commands'
// subtree serialiser replace these. The selection is a plain record its maker fills; the
// subtree's markup is the DOM's own serialisation, with URLs left as they are written.

#ifndef ENGINE_EDITING_EDITING_STAND_INS_H_
#define ENGINE_EDITING_EDITING_STAND_INS_H_

#include <string>

namespace engine {

class Node;

struct ClipboardSelection {
  // The selection's clipboard forms.
  std::u16string selected_markup;
  std::u16string selected_text;
  // True when the selection starts inside a text control (its markup is not written then).
  bool starts_in_text_control = false;
  // The address of the selection's document.
  std::string document_url;
  // Brings the cached clipboard forms up to date (nothing to do for a filled record).
  void Refresh() {}
};

// The markup of `node`'s subtree (with the node itself when `include_node`, URLs made absolute
// when `resolve_urls`; until the editing commands serialise, URLs stay as written).
std::u16string SerializeNodeSubtree(const Node* node, bool include_node, bool resolve_urls);

}  // namespace engine

#endif  // ENGINE_EDITING_EDITING_STAND_INS_H_
