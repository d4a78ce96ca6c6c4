// Document fragments built from outside text: markup typed, pasted or dropped (with relative
// URLs made absolute against where it came from), clipboard markup together with the offsets of
// the part that was actually copied, plain text (paragraphs, tab spans and interchange newlines
// as editing writes them), and the markup of the inner- and outer-markup setters; plus the small
// content replacements those setters use.
//
//   DocumentFragment* pasted = CreateFragmentFromMarkupWithContext(
//       document, clipboard_markup, copied_start, copied_end, source_url);
//   if (pasted == nullptr) return;   // the offsets did not select anything
//   DocumentFragment* lines = CreateFragmentFromText(selection_range, typed_text);
//
// Errors raised while nodes are moved are kept local; the operations go on or give null as
// each says. Main thread only.

#ifndef ENGINE_EDITING_EDITS_MARKUP_FRAGMENT_H_
#define ENGINE_EDITING_EDITS_MARKUP_FRAGMENT_H_

#include <stdint.h>

#include "engine/dom/names/qualified_name.h"
#include "engine/editing/positions/position_range.h"
#include "engine/heap/ref_string.h"

namespace runtime_base {
class GcTracer;
}  // namespace runtime_base

namespace engine {

class BindingErrorState;
class Comment;
class ParentNode;
class Document;
class DocumentFragment;
class Element;
class Node;
class Text;

// One URL attribute waiting to be rewritten.
struct UrlAttributeFixup {
  Element* element = nullptr;
  QualifiedNameRef name;
  RefString value;
};

// The rewrites collected before any attribute changes: a vector that grows to the largest of the
// size asked for, 4 and capacity + capacity / 4 + 1, and holds at most kMaxCount records.
class UrlAttributeFixupList {
 public:
  static constexpr uint32_t kMaxCount = 5592405;

  // `max_count` (at most kMaxCount) lowers the limit.
  explicit UrlAttributeFixupList(uint32_t max_count = kMaxCount);
  ~UrlAttributeFixupList();
  UrlAttributeFixupList(const UrlAttributeFixupList&) = delete;
  UrlAttributeFixupList& operator=(const UrlAttributeFixupList&) = delete;

  // False, with the list unchanged, when it already holds its largest number of records.
  [[nodiscard]] bool Append(Element* element, const QualifiedNameRef& name, const RefString& value);
  uint32_t size() const { return size_; }
  uint32_t capacity() const { return capacity_; }
  const UrlAttributeFixup& operator[](uint32_t index) const { return records_[index]; }
  void Trace(runtime_base::GcTracer* tracer) const;

  // The capacity growth would give for a list of `capacity` asked to hold `wanted`.
  static uint32_t GrownCapacity(uint32_t capacity, uint32_t wanted);

 private:
  [[nodiscard]] bool Reserve(uint32_t wanted);

  UrlAttributeFixup* records_ = nullptr;
  uint32_t capacity_ = 0;
  uint32_t size_ = 0;
  uint32_t max_count_ = kMaxCount;
};

// Rewrites the non-empty URL attributes of the elements below `root` against `base_url`. False
// (nothing changed) when there are more than UrlAttributeFixupList::kMaxCount of them.
bool MakeUrlAttributesAbsolute(Node* root, const RefString& base_url);

// The markup parsed as a body's children would be. URLs are made absolute against `base_url`
// unless it is empty, the blank page's or the document's own.
DocumentFragment* CreateFragmentFromMarkup(Document* document, const RefString& markup,
                                           const RefString& base_url = RefString(),
                                           int32_t parser_option = 0);

// Clipboard markup of which [fragment_start, fragment_end) (code unit offsets) was what the user
// copied: the fragment of that part with the structure that keeps its look (the whole list of a
// list item, the table of a cell). Null when the offsets select nothing (outside the markup, or
// start after end). The markers bracketing the part are made afresh for each call, so markup
// that holds comments of its own never moves them.
DocumentFragment* CreateFragmentFromMarkupWithContext(Document* document, const RefString& markup,
                                                      uint32_t fragment_start,
                                                      uint32_t fragment_end,
                                                      const RefString& base_url);

// The first two comments below `fragment` whose data is `marker`.
bool FindFragmentMarkers(Node* fragment, const RefString& marker, Comment** start, Comment** end);
// Removes everything before `start` (but its ancestors), `start` itself, `end` and everything
// after it.
void TrimFragmentToMarkers(Node* fragment, Comment* start, Comment* end);
// The element whose markup keeps the structure around `node` (a list, a table for a cell), or
// null.
Element* HighestElementToKeep(Node* node);

// Plain text for insertion at `context`: paragraphs (clones of the enclosing block or default
// paragraphs) in rich content, a text node otherwise; a trailing line feed is an interchange
// newline.
DocumentFragment* CreateFragmentFromText(const PositionRange& context, const RefString& text);
// Text nodes with their spaces evened out and tab spans for tabs; a line break for no text.
void FillContainerWithPlainText(ParentNode* container, const RefString& text);
// Whether the node at the range's start is rendered with its white space kept.
bool PositionPreservesWhiteSpace(const PositionRange& range);

// The fragment for an element's markup setter (the template contents document for a template
// element). XML that does not parse raises a syntax error and gives null.
DocumentFragment* CreateFragmentForMarkupSetter(const RefString& markup, Element* context,
                                                int32_t parser_option, BindingErrorState* errors);
// "text/html" parses as a body's children, "text/plain" is one text node, anything else is XML
// (null when it does not parse).
DocumentFragment* CreateFragmentForMimeType(const RefString& markup, const RefString& type,
                                            Document* document);

// Moves `element`'s children before it, then removes it.
void ReplaceElementWithChildren(ParentNode* parent, Element* element);
void ReplaceChildrenWithFragment(ParentNode* container, DocumentFragment* fragment,
                                 BindingErrorState* errors);
// Appends the next sibling's data when it is a text node, and removes that sibling.
void MergeWithNextTextNode(Text* text, BindingErrorState* errors);

}  // namespace engine

#endif  // ENGINE_EDITING_EDITS_MARKUP_FRAGMENT_H_
