// BlockWrappingEdit: the edit behind the format-block command. It makes each paragraph of the
// selection a block element of one tag (a heading, a paragraph, a division, ...), replacing the
// block the paragraph already is when that block has a block-format tag, or else moving the
// paragraph into a new block (shared by consecutive paragraphs without a block of their own).
// Only the block-format tags (IsBlockFormatTag) are accepted; for any other tag nothing changes
// and did_apply() stays false, which is what the command reports.
//
//   auto* edit = MakeGarbageCollected<BlockWrappingEdit>(document, HtmlTagName("h2"));
//   (void)edit->Apply();
//   bool result = edit->did_apply();
//
// The paragraph walk and the selection restoring are the block formatting base's. Collected
// heap; main thread only.

#ifndef ENGINE_EDITING_EDITS_BLOCK_WRAPPING_EDIT_H_
#define ENGINE_EDITING_EDITS_BLOCK_WRAPPING_EDIT_H_

#include "engine/editing/edits/block_format_edit.h"
#include "engine/editing/iterators/display_position.h"
#include "engine/editing/positions/position.h"

namespace engine {

class Element;
class Node;
class QualifiedName;

class BlockWrappingEdit final : public BlockFormatEdit {
 public:
  // `tag_name`: the tag of the new blocks; no inline style.
  BlockWrappingEdit(Document* document, QualifiedName* tag_name);

  // Runs the base walk only for a block-format tag, and then sets did_apply().
  void FormatSelection(const DisplayPosition& start, const DisplayPosition& end,
                       EditAbortFlag* abort) override;
  void FormatRange(const Position& start, const Position& end, const Position& selection_end,
                   Element** block_for_next_indent, EditAbortFlag* abort) override;

  // Whether the paragraph walk ran (the tag was accepted).
  bool did_apply() const { return did_apply_; }

 private:
  bool did_apply_ = false;
};

// Whether `name` is one of the 22 tags the format-block command makes and reports.
bool IsBlockFormatTag(const QualifiedName* name);
// The nearest element with a block-format tag around the common ancestor of `start` and `end`,
// when it lies inside (not at or above) the editing root of the start; null otherwise.
Element* EnclosingBlockFormatElement(const Position& start, const Position& end);
// The node a new block element goes before when the paragraph starting in `node` is wrapped.
Node* OutermostBlockToReplace(Node* node);

}  // namespace engine

#endif  // ENGINE_EDITING_EDITS_BLOCK_WRAPPING_EDIT_H_
