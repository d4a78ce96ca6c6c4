// MarkupTreeSink: what the tree builder builds through. The engine implements it over real
// nodes; tests implement it over a plain tree that dumps as text. Nodes are the sink's, named by
// opaque handles (MarkupNode); the tree builder only keeps them and hands them back.
//
//   class MySink : public runtime_base::MarkupTreeSink { ... };
//   runtime_base::MarkupTreeBuilder builder(&sink, options, &errors);
//
// Contract of the operations: names are interned records (MarkupName); texts are counted records
// (MarkupText) or views valid for the call only. Insertions never fail: the tree builder only asks
// for insertions the HTML Standard allows. InsertText appends to the text node right before the
// insertion point when there is one (so adjacent character tokens make one text node), else
// inserts a new text node. Everything runs on the thread of the tree builder.

#ifndef RUNTIME_BASE_MARKUP_MARKUP_TREE_SINK_H_
#define RUNTIME_BASE_MARKUP_MARKUP_TREE_SINK_H_

#include <stddef.h>
#include <stdint.h>

#include "runtime_base/markup/markup_token.h"
#include "runtime_base/text/text_encoding.h"

namespace runtime_base {

using MarkupNode = void*;

// Compatibility modes, as the document keeps them.
enum class MarkupQuirksMode : int32_t { kQuirks = 0, kLimitedQuirks = 1, kNoQuirks = 2 };

class MarkupTreeSink {
 public:
  virtual ~MarkupTreeSink() = default;

  // The node the tree is built in: the document, or the fragment being filled.
  virtual MarkupNode Root() = 0;

  // A new element of the namespace with the attributes in order; `intended_parent` is where it
  // will be inserted (for the sink's document association; may be null).
  virtual MarkupNode CreateElement(MarkupNamespace ns, MarkupName local_name,
                                   const MarkupAttribute* attributes, size_t count,
                                   MarkupNode intended_parent) = 0;
  virtual MarkupNode CreateComment(const MarkupText& data) = 0;

  // Links `child` (which has no parent) as the last child of `parent`, or before `reference`.
  virtual void AppendChild(MarkupNode parent, MarkupNode child) = 0;
  virtual void InsertBefore(MarkupNode parent, MarkupNode child, MarkupNode reference) = 0;
  // Inserts characters before `reference` in `parent` (null reference: at the end).
  virtual void InsertText(MarkupNode parent, MarkupNode reference, const char16_t* characters,
                          uint32_t length, bool fits_8bit) = 0;
  // The same for 8-bit characters; by default they are widened and inserted as 16-bit ones.
  virtual void InsertText8(MarkupNode parent, MarkupNode reference, const uint8_t* characters,
                           uint32_t length);
  // Unlinks the node from its parent, if it has one.
  virtual void Detach(MarkupNode node) = 0;
  // Moves every child of `from` to the end of `to`, in order.
  virtual void MoveChildren(MarkupNode from, MarkupNode to) = 0;
  // The node's parent, or null.
  virtual MarkupNode ParentOf(MarkupNode node) = 0;
  // The template contents (a fragment) of a template element.
  virtual MarkupNode TemplateContents(MarkupNode template_element) = 0;
  // Adds the attributes the element does not have yet (for a second html or body start tag).
  virtual void AddMissingAttributes(MarkupNode element, const MarkupAttribute* attributes,
                                    size_t count) = 0;

  // A doctype node appended to the document; null texts are missing identifiers.
  virtual void AppendDoctype(MarkupName name, const MarkupText& public_id,
                             const MarkupText& system_id) = 0;
  virtual void SetQuirksMode(MarkupQuirksMode mode) = 0;

  // `element`, just made for a token, was made while `form` was the form element pointer and
  // no template element was open; `intended_parent` is where it goes. The sink associates a
  // form-associated element with the form when the parent lies in the form's tree.
  virtual void AssociateWithFormWhileParsing(MarkupNode element, MarkupNode form,
                                             MarkupNode intended_parent) {}
  // The element was popped off the stack of open elements (its children are parsed).
  virtual void ElementPopped(MarkupNode element) {}
  // A form start tag met inside a table: the form went in where the table's content goes and was
  // popped at once, so it holds none of that content (after its ElementPopped).
  virtual void FormDemoted(MarkupNode form) {}
  // A meta element declared `encoding` in the document (the HTML Standard's "change the
  // encoding").
  virtual void ChangeEncoding(TextEncoding encoding) {}
};

}  // namespace runtime_base

#endif  // RUNTIME_BASE_MARKUP_MARKUP_TREE_SINK_H_
