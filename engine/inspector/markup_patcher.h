// MarkupPatcher: replaces a node by new markup while keeping the old nodes whose content
// reappears. The markup is parsed into a detached fragment, the old and the new children of the
// node's parent are matched by content digests, and only what differs changes, every change an
// undoable step of the patcher's NodeEditor.
//
//   engine::MarkupPatcher patcher(editor, document);
//   engine::Node* now = patcher.PatchNodeFromMarkup(node, markup, &errors);
//
// A patch that fails midway takes back the steps it made before it falls back to putting the
// whole parsed fragment in the node's place. One patcher per call; main thread.

#ifndef ENGINE_INSPECTOR_MARKUP_PATCHER_H_
#define ENGINE_INSPECTOR_MARKUP_PATCHER_H_

#include <vector>

#include "engine/heap/gc_root_handle.h"
#include "engine/heap/ref_string.h"
#include "engine/inspector/node_digest.h"

namespace engine {

class BindingErrorState;
class Document;
class Node;
class NodeEditor;
class ParentNode;

class MarkupPatcher {
 public:
  MarkupPatcher(NodeEditor* editor, Document* document) : editor_(editor), document_(document) {}
  MarkupPatcher(const MarkupPatcher&) = delete;
  MarkupPatcher& operator=(const MarkupPatcher&) = delete;

  // Puts the parsed markup in `node`'s place; returns the node that now stands there (the next
  // sibling of its old previous sibling, else the parent's first child), null on failure. A
  // document, or a node whose parent is the document, has the whole document patched (null).
  Node* PatchNodeFromMarkup(Node* node, const RefString& markup, BindingErrorState* errors);
  // Replaces the content of the patcher's HTML document by `markup`, keeping what reappears. A
  // patch that fails takes back its steps and rewrites the document instead, which cannot be
  // undone: the editor's history is reset then (document_rewritten() tells). Documents of other
  // classes are refused (a not-supported error).
  bool PatchDocumentFromMarkup(const RefString& markup, BindingErrorState* errors);
  bool document_rewritten() const { return document_rewritten_; }

  bool PatchMatchedNode(NodeDigest* old_digest, NodeDigest* new_digest, BindingErrorState* errors);
  bool PatchChildLists(ParentNode* parent, const std::vector<NodeDigest*>& old_list,
                       const std::vector<NodeDigest*>& new_list, BindingErrorState* errors);
  bool RemoveAndReuseNode(NodeDigest* old_digest, BindingErrorState* errors);
  void MarkDigestUsed(NodeDigest* digest);

 private:
  // A digest of `node` kept alive for the call.
  NodeDigest* Digest(Node* node, NodeDigestTable* table);

  NodeEditor* editor_;
  Document* document_;
  NodeDigestTable unclaimed_;
  bool document_rewritten_ = false;
  std::vector<GcRootHandle<NodeDigest>> roots_;
};

}  // namespace engine

#endif  // ENGINE_INSPECTOR_MARKUP_PATCHER_H_
