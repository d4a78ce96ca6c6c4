// Preparing a fragment for insertion (prepared_fragment.h).

#include "engine/editing/edits/prepared_fragment.h"

#include <map>
#include <string>
#include <vector>

#include "base/trace/trace_scope.h"
#include "engine/bindings/conversions/binding_error_state.h"
#include "engine/dom/nodes/character_data.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/document_fragment.h"
#include "engine/dom/nodes/element.h"
#include "engine/dom/nodes/mutation_observer_hooks.h"
#include "engine/dom/nodes/node.h"
#include "engine/dom/nodes/tree_traversal.h"
#include "engine/editing/edits/applied_edit_editor.h"
#include "engine/editing/edits/markup_fragment.h"
#include "engine/editing/iterators/display_position.h"
#include "engine/editing/iterators/range_text_walker.h"
#include "engine/editing/positions/editing_roots.h"
#include "engine/editing/positions/element_kinds.h"
#include "engine/editing/positions/enclosing_structure.h"
#include "engine/editing/positions/position_range.h"
#include "engine/editing/selection/selection_endpoints.h"
#include "engine/editing/style/edit_style.h"
#include "engine/frame/in_process_frame.h"
#include "engine/html/elements/html_element_classes.h"
#include "engine/html/forms/form_names.h"
#include "engine/html/forms/text_insertion_event.h"
#include "engine/layout/layout_node.h"

namespace engine {
namespace {

// The page's use of interchange newlines in pasted markup.
constexpr uint16_t kInterchangeNewlineFeature = 458;

const InternedString& ClassAttributeName() {
  static const InternedString& kClass = InternedNameOf("class");
  return kClass;
}

bool IsShadowRootNode(const Node* node) { return node != nullptr && node->IsShadowRoot(); }

// Rendered: a layout node whose style is visible.
bool IsRendered(const Node* node) {
  // No layout node means not rendered, but a layout node without a style counts as rendered.
  LayoutNode* box = node->GetLayoutNode();
  if (box == nullptr) return false;
  const ComputedStyle* style = box->style();
  // visibility is the third style word's bits 25-26: 0 visible.
  return style == nullptr || style->Bits(2, 25, 2) == 0;
}

// The editor's element for a new paragraph: a division, or a paragraph element when the frame's
// editor asks for one.
Element* CreateDefaultParagraph(Document& document) {
  InProcessFrame* frame = document.frame();
  AppliedEditEditor* editor = frame != nullptr ? AppliedEditEditorOf(*frame) : nullptr;
  if (editor != nullptr && editor->DefaultParagraphSeparator() == 1) {
    return ParagraphElement::Create(document);
  }
  return DivElement::Create(document);
}

// A fragment holding `text` for insertion at `selection` (paragraphs in rich content, one text
// node otherwise); an empty fragment for the empty text.
DocumentFragment* FragmentFromText(Document* document, const DisplaySelection& selection,
                                   const RefString& text) {
  DocumentFragment* fragment = CreateFragmentFromText(selection.FirstRange(), text);
  return fragment != nullptr ? fragment : document->CreateDocumentFragment();
}

// The newline marker is accepted only as the last child: text then marker passes, marker then text
// does not. A fragment without children passes too.
bool IsTextOnlyFragment(const DocumentFragment* fragment) {
  for (Node* child = fragment->firstChild(); child != nullptr; child = child->nextSibling()) {
    if (child->IsTextNode()) continue;
    if (child->nextSibling() == nullptr && IsInterchangeNewline(child)) continue;
    return false;
  }
  return true;
}

}  // namespace

const InternedString& InternedNameOf(const char* literal) {
  // The table is never freed, so returned references stay valid. Names are keyed by their
  // characters, not by the literal's address. There is no lock, so calls must not overlap.
  static std::map<std::string, const InternedString*>* const kNames =
      new std::map<std::string, const InternedString*>();
  auto [entry, added] = kNames->emplace(literal, nullptr);
  // The entry is first added with a null pointer and filled here; a known name skips this and
  // keeps its earlier value.
  if (added) entry->second = &PermanentTagName(literal);
  return *entry->second;
}

const RefString& InterchangeNewlineMarker() {
  static const InternedString& kMarker = InternedNameOf("kiln-interchange-newline");
  return kMarker.string();
}

bool IsInterchangeNewline(const Node* node) {
  if (!IsLineBreakTagElement(node)) return false;
  Element* element = const_cast<Element*>(static_cast<const Element*>(node));
  const RefString value = element->GetAttributeByName(ClassAttributeName().string());
  // The whole attribute value must equal the marker, so a line break that carries a second class
  // name as well is not recognized.
  if (value.IsNull() || !(value == InterchangeNewlineMarker())) return false;
  if (Document* document = node->document(); document != nullptr && document->frame() != nullptr) {
    // Asking has a side effect: each successful match counts one use, so testing the same node
    // twice counts twice.
    document->CountFeatureUse(kInterchangeNewlineFeature);
  }
  return true;
}

bool KeepsOwnBlockStyle(const Node* node) {
  if (node == nullptr || !node->IsHtmlElement()) return false;
  if (IsListItem(node) || IsTableCell(node)) return true;
  return IsHtmlElementWithAnyTag(
      node,
      {&InternedNameOf("h1"), &InternedNameOf("h2"), &InternedNameOf("h3"), &InternedNameOf("h4"),
       &InternedNameOf("h5"), &InternedNameOf("h6"), &InternedNameOf("pre")});
}

// All the work happens during construction, including a possible trial render in the document and
// an event whose listeners can run page code. Callers have to expect the document to change here.
PreparedFragment::PreparedFragment(Document* document, DocumentFragment* fragment,
                                   const DisplaySelection& selection)
    : document_(document), fragment_(fragment) {
  Construct(selection);
}

Node* PreparedFragment::FirstChild() const {
  return fragment_ != nullptr ? fragment_->firstChild() : nullptr;
}

// Does nothing for a null node, a shadow root or a node without a usable parent, and drops any
// error from the removal. A caller that must know the outcome has to look at the node's parent
// afterwards.
void PreparedFragment::RemoveNode(Node* node) {
  if (node == nullptr || IsShadowRootNode(node)) return;
  Node* parent = node->parentNode();
  if (parent == nullptr || IsShadowRootNode(parent)) return;
  SilentBindingErrorState errors(nullptr);
  parent->RemoveChild(node, &errors);
}

void PreparedFragment::InsertBefore(Node* node, Node* reference) {
  if (node == nullptr || reference == nullptr || IsShadowRootNode(reference)) return;
  Node* parent = reference->parentNode();
  if (parent == nullptr || IsShadowRootNode(parent)) return;
  SilentBindingErrorState errors(nullptr);
  parent->InsertBefore(node, reference, &errors);
}

void PreparedFragment::RemoveKeepingChildren(Node* node) {
  if (node == nullptr) return;
  while (Node* child = node->firstChild()) {
    // Always taking the first child and putting it directly before `node` keeps the order: with
    // children a and b, a goes out first and b then lands between a and `node`.
    RemoveNode(child);
    InsertBefore(child, node);
    // A child that could not move would be met again.
    if (child->parentNode() == node) break;
  }
  RemoveNode(node);
}

Element* PreparedFragment::RenderInHolder(Element* editing_root) {
  KILN_TRACE_SCOPE("kiln.editing", "PreparedFragment::RenderInHolder");
  if (document_ == nullptr || editing_root == nullptr || fragment_ == nullptr) return nullptr;
  Element* holder = CreateDefaultParagraph(*document_);
  SilentBindingErrorState errors(nullptr);
  // The trial render is not the page's business: it sees neither the holder come nor go.
  MutationNoticesWithheld withheld;
  // Appending a fragment moves its children, so `fragment_` is empty from here until
  // RestoreFromHolder brings them back.
  holder->AppendChild(fragment_, &errors);
  // Styles and layout exist only for connected nodes, so the holder goes to the end of the real
  // editing root, where the content also picks up the styles that apply there.
  editing_root->AppendChild(holder, &errors);
  document_->RunStyleUpdateForPendingSheets();
  document_->RunStyleAndLayoutUpdate();
  return holder;
}

void PreparedFragment::RestoreFromHolder(Element* holder) {
  if (holder == nullptr || fragment_ == nullptr) return;
  MutationNoticesWithheld withheld;
  SilentBindingErrorState errors(nullptr);
  // Children go over from first to last and are appended to the fragment, which keeps their order.
  while (Node* child = holder->firstChild()) {
    holder->RemoveChild(child, &errors);
    fragment_->AppendChild(child, &errors);
    if (child->parentNode() == holder) break;
  }
  RemoveNode(holder);
}

void PreparedFragment::RemoveUnrenderedNodes(Element* holder) {
  if (holder == nullptr) return;
  // The nodes are listed first and removed later, because taking one out during the walk would cut
  // the walk off from the rest of the tree. A visible node inside a hidden one goes too, along
  // with its ancestor.
  std::vector<Node*> unrendered;
  for (Node* node = TreeTraversal::NextWithin(holder, holder); node != nullptr;
       node = TreeTraversal::NextWithin(node, holder)) {
    // Table structure is kept even when it is not rendered.
    if (!IsRendered(node) && !IsTableStructure(node)) unrendered.push_back(node);
  }
  MutationNoticesWithheld withheld;
  for (Node* node : unrendered) RemoveNode(node);
}

void PreparedFragment::RemoveInterchangeNewlines(Node* container) {
  // Each call starts both flags afresh, so they describe only the container cleaned last.
  newline_at_start_ = 0;
  newline_at_end_ = 0;
  if (container == nullptr) return;
  // Only the chain of first children is followed. A marker nested as the first child of the first
  // block is found, while one after some text is not.
  for (Node* node = container->firstChild(); node != nullptr; node = node->firstChild()) {
    if (IsInterchangeNewline(node)) {
      newline_at_start_ = 1;
      RemoveNode(node);
      break;
    }
  }
  // A container that held nothing but one marker is empty now, so that marker counts for the start
  // only.
  if (container->firstChild() == nullptr) return;
  for (Node* node = container->lastChild(); node != nullptr; node = node->lastChild()) {
    if (IsInterchangeNewline(node)) {
      newline_at_end_ = 1;
      RemoveNode(node);
      break;
    }
  }
}

void PreparedFragment::RemoveFixedTagElements() {
  if (fragment_ == nullptr) return;
  std::vector<Node*> doomed;
  for (Node* node = fragment_->firstChild(); node != nullptr;) {
    if (IsHtmlElementWithAnyTag(node, {&InternedNameOf("meta"), &InternedNameOf("title"),
                                       &InternedNameOf("base"), &InternedNameOf("script")})) {
      doomed.push_back(node);
      // The subtree is skipped since it goes with its root; the removals wait until the walk is
      // over.
      node = TreeTraversal::NextSkippingChildren(node, fragment_);
      continue;
    }
    node = TreeTraversal::NextWithin(node, fragment_);
  }
  for (Node* node : doomed) RemoveNode(node);
}

void PreparedFragment::DropRedundantStyleSpan(const Position& insertion_position) {
  // Only the first child of the fragment is considered, and it has to be a span.
  Node* top = FirstChild();
  if (!IsSpanTagElement(top)) return;
  for (Node* node = top; node != nullptr; node = node->parentNode()) {
    // A span that is, or lies in, a quotation block is kept.
    if (IsQuotationBlock(node)) return;
  }
  Node* anchor = insertion_position.AnchorNode();
  if (anchor == nullptr) return;
  // An inline anchor is replaced by its enclosing block, so that the next test sees the block the
  // content will land in.
  if (IsInline(anchor)) {
    anchor = EnclosingBlock(anchor, BoundaryCrossing::StopAfter);
    if (anchor == nullptr) return;
  }
  if (KeepsOwnBlockStyle(anchor)) {
    RemoveKeepingChildren(top);
    return;
  }
  EditStyle* style =
      EditStyle::FromPosition(insertion_position.ToParentAnchored(), kEditingPropertiesInEffect);
  const RefString text = style != nullptr ? style->AsText() : RefString();
  Element* span = static_cast<Element*>(top);
  const RefString own = span->GetAttributeByName(InternedNameOf("style").string());
  if (own.IsNull()) {
    // A span without a style attribute is unwrapped only when the style at the insertion position
    // has no text either.
    if (text.IsEmpty()) RemoveKeepingChildren(top);
    return;
  }
  // The comparison is between texts, so the same declarations in another order keep the span.
  if (text == own) RemoveKeepingChildren(top);
}

// Listeners run before this returns and may replace the event's text. The caller compares the
// result with what it sent, and must also expect the tree to have changed.
RefString PreparedFragment::DispatchTextInsertion(Element* root, const RefString& text) {
  TextInsertionEvent* event = TextInsertionEvent::Create(text);
  event->SetTrusted();
  root->DispatchEventInternal(event);
  return event->text();
}

void PreparedFragment::CleanAndRestore(Element* holder) {
  // Markers go first: one that is not rendered would otherwise be removed as an ordinary node
  // without setting its flag. Both cleanups come before the restore because the rendering test
  // needs nodes that are still laid out in the document.
  RemoveInterchangeNewlines(holder);
  RemoveUnrenderedNodes(holder);
  RestoreFromHolder(holder);
}

void PreparedFragment::Construct(const DisplaySelection& selection) {
  newline_at_start_ = 0;
  newline_at_end_ = 0;
  if (document_ == nullptr || fragment_ == nullptr || fragment_->firstChild() == nullptr) return;
  KILN_TRACE_SCOPE("kiln.editing", "PreparedFragment::Construct");
  Element* root = EditingRootOfPosition(selection.start());
  if (root == nullptr) return;

  document_->RunStyleUpdateForPendingSheets();
  document_->RunStyleAndLayoutUpdate();
  Element* host = root;
  // An editing root in a shadow tree, such as the inner editor of a text field, stands for its
  // host, and it is the host that is tested for being a text control.
  if (root->IsInShadowTree()) {
    if (Element* shadow_host = root->OwnerShadowHost()) host = shadow_host;
  }
  const bool rich = root->IsRichlyEditableByStyle();
  const InternedString& insertion_type = GetFormNames().before_text_inserted_event;

  // Fast path: nobody listens through an attribute, no text control, rich content.
  if (root->FindAttributeListener(insertion_type) == nullptr && !host->IsTextControl() && rich) {
    RemoveInterchangeNewlines(fragment_);
    return;
  }

  // Plain-text editing of a plain-text fragment: the root sees the text and may rewrite it.
  if (!rich && IsTextOnlyFragment(fragment_)) {
    // The marker is taken out before the text is read, so it is reported through the flag and not
    // as part of the text.
    RemoveInterchangeNewlines(fragment_);
    const RefString text = fragment_->TextContent();
    const RefString seen = DispatchTextInsertion(root, text);
    // Unchanged text keeps the original fragment and its nodes.
    if (!(seen == text)) {
      fragment_ = FragmentFromText(document_, selection, seen);
      RemoveInterchangeNewlines(fragment_);
    }
    return;
  }

  // Everything else is rendered once to learn what it shows.
  Element* holder = RenderInHolder(root);
  if (holder == nullptr) {
    RemoveInterchangeNewlines(fragment_);
    return;
  }
  RangeTextWalkerFlags flags(RangeTextWalkerFlags::kUntransformedText |
                             RangeTextWalkerFlags::kObjectReplacement);
  SelectionEndpoints ends;
  ends.base = Position::FirstInNode(holder);
  ends.extent = Position::LastInNode(holder);
  const DisplaySelection shown = DisplaySelection::FromEndpoints(ends);
  // Read while the content is still in the holder and laid out, so hidden text is left out and
  // objects appear as replacement characters.
  const RefString text = PlainTextOfRange(shown.FirstRange(), flags);
  // The holder is out of the document again before the event is sent, so listeners do not find the
  // trial content there.
  CleanAndRestore(holder);

  const RefString seen = DispatchTextInsertion(root, text);
  // Editability is asked again because a listener may have changed it. A root that is not richly
  // editable gets a fragment rebuilt from text even when the text came back unchanged, which drops
  // the markup.
  if (!(seen == text) || !root->IsRichlyEditableByStyle()) {
    RestoreFromHolder(holder);
    document_->RunStyleUpdateForPendingSheets();
    document_->RunStyleAndLayoutUpdate();
    fragment_ = FragmentFromText(document_, selection, seen);
    // When the listener leaves nothing to insert there is nothing to render. Otherwise the rebuilt
    // fragment goes through the same trial, and the newline flags then describe it instead of the
    // original.
    if (fragment_->firstChild() != nullptr) {
      holder = RenderInHolder(root);
      CleanAndRestore(holder);
    }
  }
}

}  // namespace engine
