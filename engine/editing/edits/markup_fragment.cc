// Fragments built from markup and plain text (markup_fragment.h).

#include "engine/editing/edits/markup_fragment.h"

#include <stdint.h>

#include <algorithm>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "base/check/check.h"
#include "base/process/random_bytes.h"
#include "engine/bindings/conversions/binding_error_state.h"
#include "engine/dom/documents/xml_document_builder.h"
#include "engine/dom/names/dom_names.h"
#include "engine/dom/nodes/character_data.h"
#include "engine/dom/nodes/child_list_change_collector.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/document_fragment.h"
#include "engine/dom/nodes/element.h"
#include "engine/dom/nodes/element_attribute_store.h"
#include "engine/dom/nodes/node.h"
#include "engine/dom/nodes/tree_traversal.h"
#include "engine/dom/parser/markup_document_parser.h"
#include "engine/dom/rendering/editing_node_predicates.h"
#include "engine/editing/edits/applied_edit_editor.h"
#include "engine/editing/edits/editing_elements.h"
#include "engine/editing/edits/editing_whitespace.h"
#include "engine/editing/edits/prepared_fragment.h"
#include "engine/editing/positions/editing_roots.h"
#include "engine/editing/positions/element_kinds.h"
#include "engine/editing/positions/enclosing_structure.h"
#include "engine/frame/in_process_frame.h"
#include "engine/heap/ref_string_utf8.h"
#include "engine/heap/string_accumulator.h"
#include "engine/html/elements/html_element_classes.h"
#include "engine/layout/layout_node.h"
#include "runtime_base/layout/collapsed_text.h"
#include "runtime_base/layout/text_style.h"
#include "runtime_base/url/parsed_url.h"

namespace engine {
namespace {

// What brackets a comment in HTML markup.
constexpr char kCommentOpener[] = "<!--";
constexpr char kCommentCloser[] = "-->";
// sizeof counts the terminating null of each array, hence the minus one. The assertion pins both
// lengths, 4 and 3, at compile time.
static_assert(sizeof(kCommentOpener) - 1 == 4 && sizeof(kCommentCloser) - 1 == 3);
// The fixed start of the per-call markers around the copied part of clipboard markup; 32
// random hexadecimal digits follow it.
constexpr char kFragmentMarkerPrefix[] = "kiln-copied-part-";
// The page the markup setters and paste treat as no source at all.
constexpr char kBlankPageUrl[] = "about:blank";
// The type texts of CreateFragmentForMimeType.
constexpr char kHtmlType[] = "text/html";
constexpr char kPlainTextType[] = "text/plain";

// Appends `length` units of `text` from `start`.
void AppendSlice(StringAccumulator* out, const RefString& text, uint32_t start, uint32_t length) {
  if (length == 0) return;
  RefStringSpan span = RefStringSpan::FromRefString(text);
  // The character pointer is untyped, so the start offset must be scaled by the width of a unit. A
  // start of 5 moves it 5 bytes in an 8-bit string and 10 bytes in a 16-bit one, while the length
  // stays in units.
  const size_t unit = span.Is8Bit() ? 1 : 2;
  span.characters = static_cast<const uint8_t*>(span.characters) + size_t{start} * unit;
  span.length = length;
  out->AppendSpan(span);
}

RefString Slice(const RefString& text, uint32_t start, uint32_t length) {
  StringAccumulator out;
  AppendSlice(&out, text, start, length);
  RefString result;
  out.ToString(&result);
  return result;
}

RefString FromUtf8(const std::string& text) {
  RefString out;
  MakeRefStringFromUtf8(&out, text.data(), text.size());
  return out;
}

// A marker no markup can hold before it is made: the prefix and 128 bits from the system's
// random source.
RefString MakeFragmentMarker() {
  // Each byte gives two digits, high half first, so 0xA7 becomes "a7" and 16 bytes give 32 digits.
  // A fresh marker per call keeps comments already in the markup from being taken for the markers.
  uint8_t bytes[16];
  base::FillRandomBytes(bytes, sizeof(bytes));
  static constexpr char kHex[] = "0123456789abcdef";
  std::string text = kFragmentMarkerPrefix;
  for (uint8_t byte : bytes) {
    text.push_back(kHex[byte >> 4]);
    text.push_back(kHex[byte & 15]);
  }
  return FromUtf8(text);
}

// The node after `node` in tree order, without entering its children, not leaving `root`.
Node* NextSkippingChildrenWithin(const Node* node, const Node* root) {
  return TreeTraversal::NextSkippingChildren(node, root);
}

// A node does not count as its own ancestor. TrimFragmentToMarkers relies on that: the start
// marker fails this test and is removed, while the elements around it pass and stay.
bool IsAncestorOf(const Node* ancestor, const Node* node) {
  for (const Node* at = node != nullptr ? node->parentNode() : nullptr; at != nullptr;
       at = at->parentNode()) {
    if (at == ancestor) return true;
  }
  return false;
}

// The position an editing-root search starts from for `node`: before it when it is atomic for
// editing, else its first offset.
Position FirstPositionForRoot(Node* node) {
  if (IsAtomicForEditing(node)) return Position::BeforeNodeInParent(node);
  return Position::FirstInNode(node);
}

// The table above a cell: the nearest table-kind ancestor, null at a shadow root or the top.
Element* EnclosingTableOfCell(Node* cell) {
  for (Node* at = cell->parentNode(); at != nullptr; at = at->parentNode()) {
    if (at->IsShadowRoot()) return nullptr;
    if (IsSpecialTagHtmlElement(at)) return static_cast<Element*>(at);
  }
  return nullptr;
}

// The marker class sets this line break apart from the plain one that FillContainerWithPlainText
// puts into an empty line. CreateFragmentFromText uses it for a line feed at the very end of the
// text.
Element* CreateInterchangeNewline(Document& document) {
  Element* br = LineBreakElement::Create(document);
  br->SetAttribute(GetDomNames().class_attr, InterchangeNewlineMarker());
  return br;
}

// A new paragraph for a line of plain text: the frame editor's default paragraph element.
Element* CreateDefaultParagraphFor(Document& document) {
  InProcessFrame* frame = document.frame();
  AppliedEditEditor* editor = frame != nullptr ? AppliedEditEditorOf(*frame) : nullptr;
  // Only the setting 1 gives a paragraph element. A document without a frame, or a frame without
  // an editor, falls through to a div.
  if (editor != nullptr && editor->DefaultParagraphSeparator() == 1) {
    return ParagraphElement::Create(document);
  }
  return DivElement::Create(document);
}

// `text` with CR LF and then lone CR as LF.
RefString NormaliseLineEnds(const RefString& text) {
  bool has_cr = false;
  for (uint32_t i = 0; i < text.Length() && !has_cr; ++i) has_cr = text[i] == u'\r';
  if (!has_cr) return text;
  StringAccumulator out;
  // A line feed directly after a carriage return is skipped, because the pair has already been
  // written as one. The units a, CR, LF, b, CR, c come out as a, LF, b, LF, c.
  for (uint32_t i = 0; i < text.Length(); ++i) {
    const char16_t c = text[i];
    if (c != u'\r') {
      out.AppendUnit16(c);
      continue;
    }
    out.AppendUnit16(u'\n');
    if (i + 1 < text.Length() && text[i + 1] == u'\n') ++i;
  }
  RefString result;
  out.ToString(&result);
  return result;
}

// The pieces of `text` between `separator`s, empty pieces kept (n separators give n + 1).
std::vector<RefString> SplitKeepingEmpty(const RefString& text, char16_t separator) {
  std::vector<RefString> pieces;
  uint32_t start = 0;
  // The loop runs one step past the last unit so that the end of the text closes the final piece.
  // Splitting "a,,b" at commas gives "a", an empty piece and "b"; "a," gives "a" and an empty
  // piece; an empty text gives one empty piece.
  for (uint32_t i = 0; i <= text.Length(); ++i) {
    if (i < text.Length() && text[i] != separator) continue;
    pieces.push_back(Slice(text, start, i - start));
    start = i + 1;
  }
  return pieces;
}

DocumentFragment* ParseHtmlFragment(Document* document, Element* context, const RefString& markup,
                                    int32_t option) {
  // The whole markup goes in with one Append, Finish then marks the end of the input, and only
  // after that is the parser detached from the fragment it filled. The context element decides how
  // the markup is read, as HTML parsing depends on the element it happens in.
  DocumentFragment* fragment = document->CreateDocumentFragment();
  MarkupDocumentParser* parser = MarkupDocumentParser::CreateForFragment(fragment, context, option);
  parser->Append(markup);
  parser->Finish();
  parser->Detach();
  return fragment;
}

Element* CreateBodyContext(Document* document) {
  return document->CreateElement(QualifiedNameRef::Adopt(HtmlTagName("body")).get());
}

// `markup` parsed as XML children of `context` (null: of no element); null when it is not a
// well-formed fragment.
DocumentFragment* ParseXmlFragment(Document* document, Element* context, const RefString& markup) {
  DocumentFragment* fragment = document->CreateDocumentFragment();
  std::u16string text;
  text.reserve(markup.Length());
  for (uint32_t i = 0; i < markup.Length(); ++i) text.push_back(markup[i]);
  std::string error;
  // On failure the fragment, which may be partly filled, is dropped and the error text with it.
  // Callers learn only from the null that the markup was not well formed.
  if (!BuildXmlFragment(fragment, context, text, &error)) return nullptr;
  return fragment;
}

}  // namespace

// UrlAttributeFixupList.

UrlAttributeFixupList::UrlAttributeFixupList(uint32_t max_count)
    : max_count_(std::min(max_count, kMaxCount)) {}

UrlAttributeFixupList::~UrlAttributeFixupList() {
  // The storage is raw memory in which just the first size_ slots hold constructed records. So
  // those are destroyed one by one before the block is released, and no slot past size_ may be
  // read, traced or destroyed.
  for (uint32_t i = 0; i < size_; ++i) records_[i].~UrlAttributeFixup();
  ::operator delete(records_);
}

uint32_t UrlAttributeFixupList::GrownCapacity(uint32_t capacity, uint32_t wanted) {
  // Computed wide, so that a capacity near the 32-bit limit cannot wrap to a small one.
  const uint64_t grown = uint64_t{capacity} + capacity / 4 + 1;
  // Growth is by a quarter plus one, with a floor of 4. From capacity 0 a request for 1 gives 4;
  // from 4 a request for 5 gives 4 + 1 + 1 = 6; from 6 a request for 7 gives 6 + 1 + 1 = 8. The
  // request itself wins when it is larger.
  const uint64_t target = std::max<uint64_t>({uint64_t{wanted}, 4, grown});
  return static_cast<uint32_t>(std::min<uint64_t>(target, kMaxCount));
}

bool UrlAttributeFixupList::Reserve(uint32_t wanted) {
  if (wanted <= capacity_) return true;
  if (wanted > max_count_) return false;
  // The growth rule can overshoot a list's own limit, so the result is cut to it. With a limit of
  // 3, the first request for 1 would grow to 4 and is held at 3. The check above has already made
  // sure that the limit covers the request.
  const uint32_t capacity = std::min(GrownCapacity(capacity_, wanted), max_count_);
  auto* records =
      static_cast<UrlAttributeFixup*>(::operator new(sizeof(UrlAttributeFixup) * capacity));
  // Records are not plain bytes, so each is moved into the new block and its old slot destroyed
  // straight away. When the old block is released it holds no live record.
  for (uint32_t i = 0; i < size_; ++i) {
    new (&records[i]) UrlAttributeFixup(std::move(records_[i]));
    records_[i].~UrlAttributeFixup();
  }
  ::operator delete(records_);
  records_ = records;
  capacity_ = capacity;
  return true;
}

bool UrlAttributeFixupList::Append(Element* element, const QualifiedNameRef& name,
                                   const RefString& value) {
  // The size is tested before Reserve adds one to it, and a refused append leaves the list as it
  // was. The slot at size_ is unconstructed, so the record is built in place, and the count goes
  // up only afterwards.
  if (size_ >= max_count_ || !Reserve(size_ + 1)) return false;
  new (&records_[size_]) UrlAttributeFixup{element, name, value};
  ++size_;
  return true;
}

void UrlAttributeFixupList::Trace(runtime_base::GcTracer* tracer) const {
  for (uint32_t i = 0; i < size_; ++i) tracer->TraceMember(records_[i].element);
}

// URL rewriting.

bool MakeUrlAttributesAbsolute(Node* root, const RefString& base_url) {
  if (root == nullptr) return true;
  const runtime_base::ParsedUrl base(RefStringToUtf8(base_url));
  UrlAttributeFixupList fixups;
  // The work is done in two passes. This one only reads and collects, because setting attributes
  // here would change the store that the index and the attribute reference are walking. It also
  // means that giving up halfway leaves the tree untouched.
  for (Element* element = TreeTraversal::FirstElementWithin(root); element != nullptr;
       element = TreeTraversal::NextElementWithin(element, root)) {
    // The store is brought up to date before its entries are counted and read by index, so that
    // the loop sees the element's current attributes.
    element->SynchronizeAttributeStore();
    for (uint32_t i = 0; i < element->AttributeCount(); ++i) {
      const AttributeEntry& attribute = element->AttributeAt(i);
      if (!element->IsUrlAttribute(attribute) || attribute.value.IsEmpty()) continue;
      const runtime_base::ParsedUrl resolved = base.Resolve(RefStringToUtf8(attribute.value));
      // A value that does not resolve stays as it is.
      if (!resolved.is_valid()) continue;
      // Too many rewrites: none are made, rather than only some.
      if (!fixups.Append(element, attribute.name, FromUtf8(resolved.text()))) return false;
    }
  }
  // Nothing is written until the whole tree has been read. Each record keeps its own name and
  // value, so it does not depend on the attribute entry it was taken from.
  for (uint32_t i = 0; i < fixups.size(); ++i) {
    fixups[i].element->SetAttribute(fixups[i].name.get(), fixups[i].value);
  }
  return true;
}

// Markup.

DocumentFragment* CreateFragmentFromMarkup(Document* document, const RefString& markup,
                                           const RefString& base_url, int32_t parser_option) {
  if (document == nullptr) return nullptr;
  DocumentFragment* fragment =
      ParseHtmlFragment(document, CreateBodyContext(document), markup, parser_option);
  // URLs are left as written when there is no base, when the base is the blank page, or when it is
  // the document's own URL. The outcome of the rewrite is ignored on purpose: if there are too
  // many URLs, the fragment is still returned with all of them unchanged.
  if (!base_url.IsEmpty() && !base_url.EqualsCString(kBlankPageUrl) &&
      RefStringToUtf8(base_url) != document->url()) {
    (void)MakeUrlAttributesAbsolute(fragment, base_url);
  }
  return fragment;
}

// The first comment whose data equals the marker becomes the start and the second the end, so the
// end always follows the start in tree order. With only one match the answer is false although the
// start is already set; callers must go by the result, not by the pointers.
bool FindFragmentMarkers(Node* fragment, const RefString& marker, Comment** start, Comment** end) {
  *start = nullptr;
  *end = nullptr;
  if (fragment == nullptr) return false;
  for (Node* node = TreeTraversal::NextWithin(fragment, fragment); node != nullptr;
       node = TreeTraversal::NextWithin(node, fragment)) {
    if (node->nodeType() != Node::kCommentNode) continue;
    auto* comment = static_cast<Comment*>(node);
    if (!(comment->data() == marker)) continue;
    if (*start == nullptr) {
      *start = comment;
      continue;
    }
    *end = comment;
    return true;
  }
  return false;
}

void TrimFragmentToMarkers(Node* fragment, Comment* start, Comment* end) {
  // Both markers must lie under the fragment, the start before the end. If the start were
  // elsewhere, the first loop would never meet it and would remove everything. Take a paragraph
  // holding x, start, y, end, z and a second paragraph after it: x and start go first, then end, z
  // and the second paragraph, which leaves a paragraph holding y.
  if (fragment == nullptr || start == nullptr || end == nullptr) return;
  SilentBindingErrorState errors(nullptr);
  // Everything before the start marker goes, but the ancestors that hold it.
  for (Node* node = fragment->firstChild(); node != nullptr;) {
    if (IsAncestorOf(node, start)) {
      node = TreeTraversal::NextWithin(node, fragment);
      continue;
    }
    // The following node is fetched before the removal, since a detached node no longer leads on
    // to its neighbours. Children are skipped because they go with the node.
    Node* next = NextSkippingChildrenWithin(node, fragment);
    const bool was_start = node == start;
    if (ParentNode* parent = node->parentNode()) parent->RemoveChild(node, &errors);
    if (was_start) break;
    node = next;
  }
  // The end marker and everything after it.
  for (Node* node = end; node != nullptr;) {
    // Stepping on without entering children moves to later siblings and then to later siblings of
    // the ancestors, never to an ancestor itself. So the elements that hold the end marker
    // survive.
    Node* next = NextSkippingChildrenWithin(node, fragment);
    if (ParentNode* parent = node->parentNode()) parent->RemoveChild(node, &errors);
    node = next;
  }
}

Element* HighestElementToKeep(Node* node) {
  if (node == nullptr) return nullptr;
  Node* root = OutermostEditableRoot(FirstPositionForRoot(node));
  // A body or shadow root does not count as a limit. With no root left, the walk below accepts
  // elements whether or not they are editable, and it ends only at a match, a shadow root or the
  // top of the tree.
  if (root != nullptr && (IsBodyTagElement(root) || root->IsShadowRoot())) root = nullptr;
  Node* stop = nullptr;
  for (Node* at = node; at != nullptr; at = at->parentNode()) {
    if (at->IsShadowRoot()) return nullptr;
    if (root == nullptr || at->IsEditableByStyle()) {
      // The first match on the way up wins. A table cell is later exchanged for its table, so that
      // a part copied from inside a cell does not arrive as a cell without a table around it.
      if (IsTableCellTagElement(at) || IsStructuralElement(at)) {
        stop = at;
        break;
      }
    }
    // The editing root itself has been tested by now; nothing above it may be kept.
    if (at == root) return nullptr;
  }
  if (stop == nullptr) return nullptr;
  if (IsTableCellTagElement(stop)) return EnclosingTableOfCell(stop);
  return static_cast<Element*>(stop);
}

DocumentFragment* CreateFragmentFromMarkupWithContext(Document* document, const RefString& markup,
                                                      uint32_t fragment_start,
                                                      uint32_t fragment_end,
                                                      const RefString& base_url) {
  if (document == nullptr) return nullptr;
  // Offsets that select nothing of the markup leave no place for the markers.
  if (fragment_start > fragment_end || fragment_end > markup.Length()) return nullptr;
  const RefString marker = MakeFragmentMarker();
  StringAccumulator text;
  // The markers go exactly at the two offsets. For markup of 10 units with offsets 3 and 7, the
  // text becomes units 0 to 2, marker, units 3 to 6, marker, units 7 to 9. The check above keeps
  // the unsigned subtractions from wrapping.
  AppendSlice(&text, markup, 0, fragment_start);
  text.AppendCString(kCommentOpener);
  text.AppendSpan(RefStringSpan::FromRefString(marker));
  text.AppendCString(kCommentCloser);
  AppendSlice(&text, markup, fragment_start, fragment_end - fragment_start);
  text.AppendCString(kCommentOpener);
  text.AppendSpan(RefStringSpan::FromRefString(marker));
  text.AppendCString(kCommentCloser);
  AppendSlice(&text, markup, fragment_end, markup.Length() - fragment_end);
  RefString marked;
  text.ToString(&marked);

  // The whole markup is parsed, not just the chosen part, so that the part gets the elements it
  // was nested in. The surplus is trimmed at the end.
  DocumentFragment* fragment = CreateFragmentFromMarkup(document, marked, base_url, 0);
  Comment* start = nullptr;
  Comment* end = nullptr;
  // Both comments must come back out of the parser. An offset that falls inside a tag or inside
  // raw text such as a script does not yield a comment there, and the call then answers null.
  if (fragment == nullptr || fragment->firstChild() == nullptr ||
      !FindFragmentMarkers(fragment, marker, &start, &end)) {
    return nullptr;
  }

  // The parsed nodes get a document of their own to compute positions in.
  Document* holder_document = HtmlDocument::Create(DocumentInit::Create("", nullptr));
  Element* holder =
      holder_document->CreateElement(QualifiedNameRef::Adopt(HtmlTagName("html")).get());
  {
    SilentBindingErrorState errors(nullptr);
    // Appending a fragment moves its children, so the parsed nodes now sit under the holder and
    // the fragment is empty. The two marker pointers still refer to the same nodes.
    holder->AppendChild(fragment, &errors);
    holder_document->AppendChild(holder, &errors);
  }
  const Position start_position = Position::AfterNodeInParent(start);
  const Position end_position = Position::BeforeNodeInParent(end);
  Node* ancestor = PositionRange::Make(start_position, end_position).CommonAncestorContainer();
  Element* keep = HighestElementToKeep(ancestor);

  DocumentFragment* result = document->CreateDocumentFragment();
  {
    SilentBindingErrorState errors(nullptr);
    if (keep != nullptr) {
      result->AppendChild(keep, &errors);
    } else if (ancestor != nullptr) {
      // Each append moves the first child away, so the loop ends when the ancestor is empty. After
      // an error the child may still be in place, and without the break it would be tried for
      // ever.
      while (Node* child = ancestor->firstChild()) {
        result->AppendChild(child, &errors);
        if (errors.HadError()) break;
      }
    }
  }
  // Trimming comes last because the kept element or the ancestor's children still include content
  // outside the markers, and the markers themselves.
  TrimFragmentToMarkers(result, start, end);
  return result;
}

// Plain text.

bool PositionPreservesWhiteSpace(const PositionRange& range) {
  Node* node = range.start.RangeFirstNode();
  if (node == nullptr) node = range.start.AnchorNode();
  if (node == nullptr) return false;
  // Without a layout box there is no computed style to ask, and the answer is that white space
  // collapses. Every kind other than normal and nowrap counts as preserving.
  const LayoutNode* box = node->GetLayoutNode();
  if (box == nullptr || box->style() == nullptr) return false;
  const runtime_base::WhiteSpace kind = runtime_base::WhiteSpaceOf(*box->style());
  return kind != runtime_base::WhiteSpace::kNormal && kind != runtime_base::WhiteSpace::kNoWrap;
}

void FillContainerWithPlainText(ParentNode* container, const RefString& text) {
  if (container == nullptr) return;
  Document* document = container->document();
  SilentBindingErrorState errors(nullptr);
  if (text.IsEmpty()) {
    // An element without content would have no line of its own, so empty text becomes a line
    // break.
    container->AppendChild(LineBreakElement::Create(*document), &errors);
    return;
  }
  const std::vector<RefString> pieces = SplitKeepingEmpty(text, u'\t');
  StringAccumulator tabs;
  uint32_t tab_count = 0;
  // Adjacent tabs are gathered and written as one span just before the next text. For a, tab, tab,
  // b the pieces are "a", an empty one and "b": the empty piece only adds to the run, and "b"
  // first flushes a span of two tabs.
  auto flush_tabs = [&] {
    if (tab_count == 0) return;
    RefString run;
    tabs.ToString(&run);
    tabs.Clear();
    tab_count = 0;
    container->AppendChild(MakeTabSpan(*document, document->CreateTextNode(run)), &errors);
  };
  for (size_t i = 0; i < pieces.size(); ++i) {
    const bool last = i + 1 == pieces.size();
    if (!pieces[i].IsEmpty()) {
      flush_tabs();
      // The two flags say whether the piece opens or closes the whole text. A piece that merely
      // borders on a tab is not marked as an edge on that side.
      container->AppendChild(document->CreateTextNode(RebalanceWhitespace(pieces[i], i == 0, last)),
                             &errors);
    }
    if (!last) {
      tabs.AppendUnit16(u'\t');
      ++tab_count;
    }
  }
  // Tabs at the end have no later text to flush them.
  flush_tabs();
}

DocumentFragment* CreateFragmentFromText(const PositionRange& context, const RefString& text) {
  Node* context_node = context.start.AnchorNode();
  if (context_node == nullptr) return nullptr;
  Document* document = context_node->document();
  DocumentFragment* fragment = document->CreateDocumentFragment();
  if (text.IsEmpty()) return fragment;
  const RefString lines = NormaliseLineEnds(text);
  SilentBindingErrorState errors(nullptr);

  context_node =
      context.start.ContainerNode() != nullptr ? context.start.ContainerNode() : context_node;
  // For a position whose container is a table with a layout box, the table's parent is the node
  // whose editability is tested.
  if (IsSpecialTagHtmlElement(context_node) && context_node->GetLayoutNode() != nullptr &&
      context_node->parentNode() != nullptr) {
    context_node = context_node->parentNode();
  }
  const bool rich =
      context_node->IsRichlyEditableByStyle() && !PositionPreservesWhiteSpace(context);
  if (!rich) {
    fragment->AppendChild(document->CreateTextNode(lines), &errors);
    // The text is not empty here, and normalising line ends never empties it, so the last unit
    // exists. A final line feed gets a marked line break in addition to the one in the text node.
    if (lines[lines.Length() - 1] == u'\n') {
      fragment->AppendChild(CreateInterchangeNewline(*document), &errors);
    }
    return fragment;
  }

  bool has_line_feed = false;
  for (uint32_t i = 0; i < lines.Length() && !has_line_feed; ++i) has_line_feed = lines[i] == u'\n';
  // A single line gets no paragraph element around it, so it can flow into the paragraph it is
  // inserted in.
  if (!has_line_feed) {
    FillContainerWithPlainText(fragment, lines);
    return fragment;
  }

  Node* first = context.start.RangeFirstNode();
  if (first == nullptr) first = context.start.AnchorNode();
  Element* block = EnclosingBlock(first, BoundaryCrossing::Never);
  static const InternedString& kHtmlTag = InternedNameOf("html");
  // The block around the position is copied for each line so that new paragraphs match it. The
  // body, the html element and the editing root are containers of paragraphs rather than
  // paragraphs, so for them the default paragraph element is used.
  const bool clone_block = block != nullptr && !IsBodyTagElement(block) &&
                           !IsHtmlElementWithAnyTag(block, {&kHtmlTag}) &&
                           block != EditingRootOfPosition(context.start);
  const std::vector<RefString> pieces = SplitKeepingEmpty(lines, u'\n');
  for (size_t i = 0; i < pieces.size(); ++i) {
    const bool last = i + 1 == pieces.size();
    Element* element = nullptr;
    // An empty piece in the middle is a blank line and gets its own paragraph; an empty last piece
    // only means that the text ended in a line feed. For a, LF, LF, b, LF the result is a
    // paragraph with a, one with a line break, one with b, and the marked line break.
    if (!pieces[i].IsEmpty() || !last) {
      element = clone_block ? block->CloneWithoutChildren() : CreateDefaultParagraphFor(*document);
      FillContainerWithPlainText(element, pieces[i]);
    } else {
      element = CreateInterchangeNewline(*document);
    }
    fragment->AppendChild(element, &errors);
  }
  return fragment;
}

// The markup setters.

DocumentFragment* CreateFragmentForMarkupSetter(const RefString& markup, Element* context,
                                                int32_t parser_option, BindingErrorState* errors) {
  if (context == nullptr) return nullptr;
  Document* document = context->document();
  static const InternedString& kTemplateTag = InternedNameOf("template");
  // The contents of a template belong to a separate document, so the new nodes are created there,
  // and that document also decides between HTML and XML parsing below.
  if (IsHtmlElementWithAnyTag(context, {&kTemplateTag})) {
    document = document->EnsureTemplateDocument();
  }
  if (document->IsHtmlDocument()) {
    return ParseHtmlFragment(document, context, markup, parser_option);
  }
  DocumentFragment* fragment = ParseXmlFragment(document, context, markup);
  // The error state is optional. A caller that passes none has only the null result to go by.
  if (fragment == nullptr && errors != nullptr) {
    errors->ThrowDomException(kSyntaxErrorCode, "The markup is not a well-formed XML fragment.");
  }
  return fragment;
}

DocumentFragment* CreateFragmentForMimeType(const RefString& markup, const RefString& type,
                                            Document* document) {
  if (document == nullptr) return nullptr;
  if (type.EqualsCString(kHtmlType)) {
    return ParseHtmlFragment(document, CreateBodyContext(document), markup, 1);
  }
  if (type.EqualsCString(kPlainTextType)) {
    DocumentFragment* fragment = document->CreateDocumentFragment();
    SilentBindingErrorState errors(nullptr);
    fragment->AppendChild(document->CreateTextNode(markup), &errors);
    return fragment;
  }
  // Any type other than the two above is read as XML with no context element, and the result is
  // null when the markup is not well formed. Empty markup gives an empty fragment without being
  // parsed.
  if (markup.IsEmpty()) return document->CreateDocumentFragment();
  return ParseXmlFragment(document, nullptr, markup);
}

// Content replacement.

void ReplaceElementWithChildren(ParentNode* parent, Element* element) {
  if (parent == nullptr || element == nullptr || element->parentNode() != parent) return;
  SilentBindingErrorState errors(nullptr);
  // Inserting each first child before the element moves it out and keeps the order. On an error
  // the element is left in place, so children that have not been moved yet are not removed along
  // with it.
  while (Node* child = element->firstChild()) {
    parent->InsertBefore(child, element, &errors);
    if (errors.HadError()) return;
  }
  parent->RemoveChild(element, &errors);
}

void ReplaceChildrenWithFragment(ParentNode* container, DocumentFragment* fragment,
                                 BindingErrorState* errors) {
  if (container == nullptr || fragment == nullptr) return;
  ChildListScope scope(container);
  if (fragment->firstChild() == nullptr) {
    container->RemoveChildren();
    return;
  }
  Node* only = container->firstChild();
  // A lone child is swapped for the fragment in one replace operation. With several children, they
  // are removed first and the fragment appended after, so an error in the append finds the
  // container already empty.
  if (only != nullptr && only->nextSibling() == nullptr) {
    container->ReplaceChild(fragment, only, errors);
    return;
  }
  container->RemoveChildren();
  container->AppendChild(fragment, errors);
}

void MergeWithNextTextNode(Text* text, BindingErrorState* errors) {
  if (text == nullptr) return;
  Node* next = text->nextSibling();
  if (next == nullptr || !next->IsTextNode()) return;
  // The given node survives and takes over the data; the following node is removed only once its
  // data has been copied. Only the immediate sibling is merged, so a longer run of text nodes
  // needs further calls.
  text->AppendData(static_cast<CharacterData*>(next)->data());
  if (ParentNode* parent = next->parentNode()) parent->RemoveChild(next, errors);
}

}  // namespace engine
