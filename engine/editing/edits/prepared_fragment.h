// PreparedFragment: a document fragment made ready for the fragment insertion edit before any of
// it enters the document. Preparing strips the interchange-newline markers that stand for a
// leading or trailing paragraph break, lets the editing root see (and replace) the plain text
// about to go in through the text-insertion event, and, in rich editing, drops the nodes that
// would not be rendered by rendering the fragment once inside the editing root. Everything here
// changes the fragment with plain node-tree operations, never with undoable steps.
//
// The trial render is withheld from the page: while the holder sits in the editing root no
// mutation records are queued and no legacy mutation events go out, so page script never sees
// the pasted nodes before the edit inserts them.
//
//   PreparedFragment prepared(document, fragment, ending_selection());
//   if (prepared.has_newline_at_start()) ...
//   prepared.RemoveFixedTagElements();
//
// Held by the running edit for the duration of its apply (its nodes are traced by the edit's
// fragment field and the stack). Main thread only.

#ifndef ENGINE_EDITING_EDITS_PREPARED_FRAGMENT_H_
#define ENGINE_EDITING_EDITS_PREPARED_FRAGMENT_H_

#include <stdint.h>

#include "engine/editing/positions/position.h"
#include "engine/editing/selection/display_selection.h"
#include "engine/heap/ref_string.h"

namespace engine {

class Document;
class DocumentFragment;
class Element;
class Node;

// The interned name of a literal tag or attribute name, made once per name for the process
// (main thread only).
const InternedString& InternedNameOf(const char* literal);

// An HTML br element whose class attribute is exactly the interchange-newline marker. Every
// positive answer counts the page's use of interchange newlines (when the document has a frame).
bool IsInterchangeNewline(const Node* node);
// The marker text, as a serialiser writes it on such a br.
const RefString& InterchangeNewlineMarker();
// List items, table cells, headings and pre elements keep their own block style: a wrapping
// span pasted into one always goes.
bool KeepsOwnBlockStyle(const Node* node);

class PreparedFragment {
 public:
  // Prepares `fragment` for insertion at `selection` in `document` (either may be null).
  PreparedFragment(Document* document, DocumentFragment* fragment,
                   const DisplaySelection& selection);
  PreparedFragment(const PreparedFragment&) = delete;
  PreparedFragment& operator=(const PreparedFragment&) = delete;

  DocumentFragment* fragment() const { return fragment_; }
  Node* FirstChild() const;
  bool has_newline_at_start() const { return newline_at_start_ != 0; }
  bool has_newline_at_end() const { return newline_at_end_ != 0; }

  // Plain node-tree operations on nodes outside the document; errors are ignored.
  static void RemoveNode(Node* node);
  static void InsertBefore(Node* node, Node* reference);
  static void RemoveKeepingChildren(Node* node);

  // Removes the elements that never belong in pasted content (meta, title, base and script),
  // each with its subtree.
  void RemoveFixedTagElements();
  // Unwraps a leading span whose style the insertion point already has (or that lands in an
  // element keeping its own block style).
  void DropRedundantStyleSpan(const Position& insertion_position);

  // The steps of preparation, public for their checks.
  Element* RenderInHolder(Element* editing_root);
  void RestoreFromHolder(Element* holder);
  static void RemoveUnrenderedNodes(Element* holder);
  void RemoveInterchangeNewlines(Node* container);

 private:
  void Construct(const DisplaySelection& selection);
  // Dispatches the text-insertion event at `root` with `text`; the text it holds afterwards.
  static RefString DispatchTextInsertion(Element* root, const RefString& text);
  // Strips the markers, the unrendered nodes, and moves everything back into the fragment.
  void CleanAndRestore(Element* holder);

  Document* document_ = nullptr;
  DocumentFragment* fragment_ = nullptr;
  uint8_t newline_at_start_ = 0;
  uint8_t newline_at_end_ = 0;
};

}  // namespace engine

#endif  // ENGINE_EDITING_EDITS_PREPARED_FRAGMENT_H_
