#include "engine/editing/edits/list_edit.h"

namespace engine {

void ListEdit::DoApply(EditAbortFlag*) {}
bool ListEdit::ApplyToParagraph(bool, QualifiedName*, Range*, EditAbortFlag*) { return false; }
void ListEdit::TakeParagraphOutOfList(const DisplayPosition&, Element*, Node*, EditAbortFlag*) {}
void ListEdit::PutParagraphInList(const DisplayPosition&, QualifiedName*, EditAbortFlag*) {}
Element* ListEdit::AdjacentListToJoin(const Position&, const DisplayPosition&, QualifiedName*) {
  return nullptr;
}
void ListEdit::MoveParagraphIntoItem(const DisplayPosition&, Element*, EditAbortFlag*) {}

}  // namespace engine
