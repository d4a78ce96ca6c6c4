#include "engine/editing/edits/indent_edit.h"

#include "engine/dom/names/dom_names.h"

namespace engine {

const RefString& IndentBlockStyleText() {
  static const RefString text;
  return text;
}

namespace {

// Kept for the process's life (one reference).
QualifiedName* BlockquoteTagName() {
  static QualifiedName* const name = HtmlTagName("blockquote");
  return name;
}

}  // namespace

IndentEdit::IndentEdit(Document* document, int32_t kind)
    : BlockFormatEdit(document, BlockquoteTagName(), IndentBlockStyleText()), kind_(kind) {}

void IndentEdit::FormatSelection(const DisplayPosition&, const DisplayPosition&, EditAbortFlag*) {}
void IndentEdit::FormatRange(const Position&, const Position&, const Position&, Element**,
                             EditAbortFlag*) {}
bool IndentEdit::IndentListItem(const Position&, const Position&, EditAbortFlag*) { return false; }
void IndentEdit::IndentIntoQuoteBlock(const Position&, const Position&, Element**, EditAbortFlag*) {
}
void IndentEdit::OutdentParagraph(EditAbortFlag*) {}
void IndentEdit::OutdentRegion(const DisplayPosition&, const DisplayPosition&, EditAbortFlag*) {}

bool IsIndentedContainer(const Node*) { return false; }

}  // namespace engine
