#include "engine/editing/edits/block_wrapping_edit.h"

namespace engine {

BlockWrappingEdit::BlockWrappingEdit(Document* document, QualifiedName* tag_name)
    : BlockFormatEdit(document, tag_name, RefString()) {}

void BlockWrappingEdit::FormatSelection(const DisplayPosition&, const DisplayPosition&,
                                        EditAbortFlag*) {}
void BlockWrappingEdit::FormatRange(const Position&, const Position&, const Position&, Element**,
                                    EditAbortFlag*) {}

bool IsBlockFormatTag(const QualifiedName*) { return false; }
Element* EnclosingBlockFormatElement(const Position&, const Position&) { return nullptr; }
Node* OutermostBlockToReplace(Node* node) { return node; }

}  // namespace engine
