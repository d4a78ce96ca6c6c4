// The document's derived elements and texts: body, head and title, the scrolling element, the
// content type and declaration values, the ready-state text and the page visibility.

#include <string>

#include "engine/bindings/conversions/binding_error_state.h"
#include "engine/bindings/conversions/script_error_texts.h"
#include "engine/dom/events/event.h"
#include "engine/dom/hooks/dom_frame_hooks.h"
#include "engine/dom/hooks/dom_layout_hooks.h"
#include "engine/dom/hooks/dom_services.h"
#include "engine/dom/hooks/dom_style_hooks.h"
#include "engine/dom/names/dom_names.h"
#include "engine/dom/names/node_flags.h"
#include "engine/dom/nodes/character_data.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/document_font_text_cache.h"
#include "engine/dom/nodes/document_hooks.h"
#include "engine/dom/nodes/element.h"
#include "engine/dom/nodes/tree_traversal.h"
#include "engine/heap/heap_write_barrier.h"

namespace engine {
namespace {

struct TagNames {
  InternedString html{"html"};
  InternedString head{"head"};
  InternedString body{"body"};
  InternedString frameset{"frameset"};
  InternedString title{"title"};
  InternedString svg{"svg"};
};

// The names are built on the first call and never deleted, so they stay usable even while other
// static objects are being destroyed at exit.
const TagNames& Tags() {
  static const TagNames* const names = new TagNames();
  return *names;
}

RefString Fixed(const char* text) { return InternedString(text).string(); }

// The namespace is compared as well as the local name, so an HTML title never passes for an SVG
// one. Null and non-element nodes give false, so callers can pass a child or a root unchecked.
bool IsSvgElementNamed(const Node* node, const InternedString& local_name) {
  if (node == nullptr || !node->IsElementNode()) return false;
  const Element* element = static_cast<const Element*>(node);
  return element->TagQName()->namespace_uri() == GetDomNames().svg_namespace &&
         element->localName() == local_name;
}

bool IsHtmlTitle(const Node* node) {
  return node != nullptr && node->IsElementNode() &&
         static_cast<const Element*>(node)->HasHtmlTagName(Tags().title);
}

// A title is whitespace-collapsed: characters up to U+0020 (except U+000B) and U+007F separate.
bool IsTitleSpace(char16_t c) { return (c <= 0x20 && c != 0x0B) || c == 0x7F; }

// The text of a title element: its text children, in order.
RefString ChildTextOf(const Element* element) {
  // Only direct text children count: text inside a nested element is skipped, unlike with
  // TextContent().
  std::u16string text;
  bool wide = false;
  for (Node* child = element->firstChild(); child != nullptr; child = child->nextSibling()) {
    if (child->nodeType() != Node::kTextNode) continue;
    const RefString& data = static_cast<const Text*>(child)->data();
    // Width follows how each piece is stored, not its characters, so one 16-bit piece makes the
    // whole result 16-bit.
    wide = wide || !data.Is8Bit();
    for (uint32_t i = 0; i < data.Length(); ++i) text.push_back(data[i]);
  }
  if (wide) return MakeRefString16(text.data(), static_cast<uint32_t>(text.size()));
  std::string narrow(text.begin(), text.end());
  RefString result;
  MakeRefString(&result, narrow.c_str());
  return result;
}

}  // namespace

// The first body or frameset child of an html root wins. Under any other root the result is null,
// even if that root has a body child.
Element* Document::Body() const {
  Element* root = document_element_;
  if (root == nullptr || !root->HasHtmlTagName(Tags().html)) return nullptr;
  for (Node* child = root->firstChild(); child != nullptr; child = child->nextSibling()) {
    if (!child->IsElementNode()) continue;
    Element* element = static_cast<Element*>(child);
    if (element->HasHtmlTagName(Tags().body) || element->HasHtmlTagName(Tags().frameset)) {
      return element;
    }
  }
  return nullptr;
}

// Unlike Body(), this passes over a frameset, which matters to ScrollingElement(): a quirks page
// whose only body is a frameset has no scrolling element.
Element* Document::FirstBodyElement() const {
  Element* root = document_element_;
  if (root == nullptr || !root->HasHtmlTagName(Tags().html)) return nullptr;
  for (Node* child = root->firstChild(); child != nullptr; child = child->nextSibling()) {
    if (child->IsElementNode() && static_cast<Element*>(child)->HasHtmlTagName(Tags().body)) {
      return static_cast<Element*>(child);
    }
  }
  return nullptr;
}

Element* Document::HeadElement() const {
  if (document_element_ == nullptr) return nullptr;
  for (Node* child = document_element_->firstChild(); child != nullptr;
       child = child->nextSibling()) {
    if (child->IsElementNode() && static_cast<Element*>(child)->HasHtmlTagName(Tags().head)) {
      return static_cast<Element*>(child);
    }
  }
  return nullptr;
}

// The checks run before the tree is touched, so a null body, a missing root or a wrong element
// type raises a hierarchy error and leaves the document as it was.
void Document::SetBody(Element* body, BindingErrorState* errors) {
  if (body == nullptr) {
    errors->ThrowDomException(kHierarchyRequestErrorCode, ValueTypeMessage("HTMLElement").c_str());
    return;
  }
  if (document_element_ == nullptr) {
    errors->ThrowDomException(kHierarchyRequestErrorCode,
                              "The document has no element to hold a body.");
    return;
  }
  if (!body->HasHtmlTagName(Tags().body) && !body->HasHtmlTagName(Tags().frameset)) {
    std::string message = "The new body element is of type '";
    RefString name = body->nodeName();
    for (uint32_t i = 0; i < name.Length(); ++i) message.push_back(static_cast<char>(name[i]));
    message += "'. It must be either a 'BODY' or 'FRAMESET' element.";
    errors->ThrowDomException(kHierarchyRequestErrorCode, message.c_str());
    return;
  }
  Element* current = Body();
  // Setting the body that is already in place ends here, so it is neither removed nor inserted
  // again.
  if (current == body) return;
  if (current != nullptr) {
    document_element_->ReplaceChild(body, current, errors);
  } else {
    // Body() is also null when the root is not an html element, so the new body is then appended
    // to whatever the root is. Failures of either tree operation reach the caller through
    // `errors`.
    document_element_->AppendChild(body, errors);
  }
}

// Outside quirks mode the answer is the root, whatever its name, or null in an empty document. In
// quirks mode it is the body, and it depends on layout and style as they stand; nothing is brought
// up to date here.
Element* Document::ScrollingElement() {
  if (!InQuirksMode()) return document_element_;
  Element* body = FirstBodyElement();
  if (body == nullptr) return nullptr;
  // A body that scrolls its own overflow is not the viewport's scroller.
  if (LayoutNode* layout_node = body->GetLayoutNode()) {
    DomServices& services = DomServices::Current();
    const ComputedStyle* style = services.layout->StyleOfLayoutNode(layout_node);
    // Only a body with a layout node and a scrollable style is ruled out. One without a box or
    // without a style is still returned.
    if (style != nullptr && services.style->IsPotentiallyScrollable(style)) return nullptr;
  }
  return body;
}

// The quirks answer reads the body's layout node and style, so styles are updated first. The other
// mode needs only the root and skips that cost.
Element* Document::ScrollingElementForBinding() {
  if (InQuirksMode()) RunStyleUpdate();
  return ScrollingElement();
}

// Title. ------------------------------------------------------------------------------------------

RefString Document::CanonicalizeTitle(const RefString& raw) {
  if (raw.IsNull()) return Fixed("");
  std::u16string text;
  bool wide = false;
  bool pending_space = false;
  for (uint32_t i = 0; i < raw.Length(); ++i) {
    char16_t c = raw[i];
    if (IsTitleSpace(c)) {
      // A run of separators is only remembered here and is written as one space when another
      // character follows. Leading runs are dropped because the text is still empty, and trailing
      // ones because nothing follows: "  a \t b  " becomes "a b".
      pending_space = !text.empty();
      continue;
    }
    if (pending_space) text.push_back(u' ');
    pending_space = false;
    wide = wide || c > 0xFF;
    text.push_back(c);
  }
  if (text.empty()) return Fixed("");
  // The result is 8-bit only if the raw text was. A 16-bit raw text stays 16-bit even when each of
  // its characters would fit in 8 bits.
  if (!raw.Is8Bit() || wide)
    return MakeRefString16(text.data(), static_cast<uint32_t>(text.size()));
  std::string narrow(text.begin(), text.end());
  return RefString::Adopt(runtime_base::MakeStringRecord8(
      reinterpret_cast<const uint8_t*>(narrow.data()), static_cast<uint32_t>(narrow.size())));
}

// The walk starts at the root and stays within it. It matches HTML titles anywhere in the tree,
// not just in the head, and passes over SVG titles.
Element* Document::FirstTitleElementInTreeOrder() const {
  for (Node* node = document_element_; node != nullptr;
       node = TreeTraversal::NextWithin(node, document_element_)) {
    if (IsHtmlTitle(node)) return static_cast<Element*>(node);
  }
  return nullptr;
}

// This getter changes state: it looks the title element up again, stores it, and through
// UpdateTitle() may tell the frame of a new title. SetTitle() calls it for that effect alone.
const RefString& Document::title() {
  // The title follows the title element's text as the tree is now.
  Element* candidate = nullptr;
  // Under an SVG root only a direct child title names the document; a title deeper down belongs to
  // some inner shape or group.
  if (document_element_ != nullptr && IsSvgElementNamed(document_element_, Tags().svg)) {
    for (Node* child = document_element_->firstChild(); child != nullptr;
         child = child->nextSibling()) {
      if (IsSvgElementNamed(child, Tags().title)) {
        candidate = static_cast<Element*>(child);
        break;
      }
    }
  } else {
    candidate = FirstTitleElementInTreeOrder();
  }
  if (candidate != nullptr) {
    // This runs even when the candidate is the element already held, since its text may have
    // changed. UpdateTitle() stops early if it has not.
    SetTitleElement(candidate);
  } else if (title_element_ != nullptr) {
    // No title is left in the tree but one is still held, so it is dropped and the title text is
    // cleared.
    RemoveTitleElement(title_element_);
  }
  if (title_.IsNull()) title_ = Fixed("");
  return title_;
}

// There are two comparisons. An equal raw text ends the call at once; a different raw text is
// stored, but the frame hears of it only if the collapsed title differs. After "one two", the raw
// text " one  two " is stored without a notification.
void Document::UpdateTitle(const RefString& raw) {
  // Nullness is compared separately, so a null raw title and an empty one never count as the same.
  if (raw == raw_title_ && raw.IsNull() == raw_title_.IsNull()) return;
  raw_title_ = raw;
  RefString old_title = title_;
  title_ = CanonicalizeTitle(raw);
  if (frame_ != nullptr && !(old_title == title_)) {
    DomServices::Current().frame->DidChangeTitle(frame_, title_);
  }
}

// The text goes into a title element, found or made, and the document's title is then read back
// from that element. Documents of other kinds without a title element just keep the text.
void Document::SetTitle(const RefString& text) {
  // The held element may have left the tree or moved to another document. It is then forgotten,
  // and title() searches the current tree for a replacement.
  if (title_element_ == nullptr || !title_element_->IsConnected() ||
      title_element_->document() != this) {
    title_element_ = nullptr;
    title();
  }
  if (title_element_ == nullptr) {
    bool svg_root =
        document_element_ != nullptr && IsSvgElementNamed(document_element_, Tags().svg);
    if (IsHtmlDocument() || (class_flags_ & kDocumentClassXhtml) != 0) {
      Element* head = HeadElement();
      // Without a head there is nowhere to put a title element, so the call ends with the title
      // unchanged.
      if (head == nullptr) return;
      NonThrowingErrorState ignored;
      Element* made = GetDocumentHooks().create_element(*this, Fixed("title"), &ignored);
      if (made == nullptr) return;
      head->AppendChild(made, &ignored);
      title_element_ = made;
    } else if ((class_flags_ & kDocumentClassSvg) != 0 && svg_root) {
      NonThrowingErrorState ignored;
      Element* made = GetDocumentHooks().create_element_ns(
          *this, GetDomNames().svg_namespace.string(), Fixed("title"), &ignored);
      if (made == nullptr) return;
      // As the root's first child, the new element is the one that title() finds first among the
      // root's children.
      document_element_->InsertBefore(made, document_element_->firstChild(), &ignored);
      title_element_ = made;
    } else {
      // With no element to hold it, the text is kept only as the document's title. Later title()
      // calls leave it alone while there is neither a candidate nor a held element.
      UpdateTitle(text);
      return;
    }
  }
  // The element receives the text as given; collapsing happens only in UpdateTitle(), so "  new \t
  // title " stays in the tree while the title reads "new title".
  title_element_->ReplaceChildrenWithText(text);
  UpdateTitle(ChildTextOf(title_element_));
}

// The argument is a proposal. Under an SVG root the first SVG title child is taken whatever was
// passed. Elsewhere the element is accepted if none is held or it is the held one; otherwise the
// first HTML title in tree order wins, so a later title cannot displace an earlier one.
void Document::SetTitleElement(Element* element) {
  Element* chosen = nullptr;
  if (document_element_ != nullptr && IsSvgElementNamed(document_element_, Tags().svg)) {
    for (Node* child = document_element_->firstChild(); child != nullptr;
         child = child->nextSibling()) {
      if (IsSvgElementNamed(child, Tags().title)) {
        chosen = static_cast<Element*>(child);
        break;
      }
    }
  } else if (title_element_ == nullptr || title_element_ == element) {
    chosen = element;
  } else {
    chosen = FirstTitleElementInTreeOrder();
    if (chosen != nullptr && IsSvgElementNamed(chosen, Tags().title)) chosen = nullptr;
  }
  title_element_ = chosen;
  // The document now points to a different heap object, and the garbage collector must be told of
  // the stored pointer.
  HeapWriteBarrier(this, chosen);
  if (chosen == nullptr) return;
  // An HTML title gives only its direct text children, while an SVG title gives all the text below
  // it.
  UpdateTitle(IsHtmlTitle(chosen) ? ChildTextOf(chosen) : chosen->TextContent());
}

// Removing an element that does not hold the title changes nothing.
void Document::RemoveTitleElement(Element* element) {
  if (element != title_element_) return;
  // This is cleared before the successor is set, so that SetTitleElement() sees no held element
  // and accepts the successor without a second search.
  title_element_ = nullptr;
  Element* next = nullptr;
  if (document_element_ != nullptr && IsSvgElementNamed(document_element_, Tags().svg)) {
    for (Node* child = document_element_->firstChild(); child != nullptr;
         child = child->nextSibling()) {
      // The element may still be in the tree when this is called, so it must not be chosen as its
      // own successor.
      if (child != element && IsSvgElementNamed(child, Tags().title)) {
        next = static_cast<Element*>(child);
        break;
      }
    }
  } else if (IsHtmlDocument() || (class_flags_ & kDocumentClassXhtml) != 0) {
    next = FirstTitleElementInTreeOrder();
    if (next == element) next = nullptr;
  }
  if (next != nullptr) {
    SetTitleElement(next);
  } else {
    UpdateTitle(RefString());
  }
}

// Types and declarations. -------------------------------------------------------------------------

RefString Document::SuggestedMimeType() const {
  if (IsXmlDocument()) {
    if ((class_flags_ & kDocumentClassXhtml) != 0) return Fixed("application/xhtml+xml");
    if ((class_flags_ & kDocumentClassSvg) != 0) return Fixed("image/svg+xml");
    return Fixed("application/xml");
  }
  if (IsHtmlDocument()) return Fixed("text/html");
  return RefString();
}

// An explicitly set type comes first, then the one the document class suggests. A plain document
// has neither and reports application/xml.
RefString Document::ContentType() const {
  if (!explicit_mime_type_.IsEmpty()) return explicit_mime_type_;
  RefString suggested = SuggestedMimeType();
  if (suggested.IsEmpty()) return Fixed("application/xml");
  return suggested;
}

const RefString& Document::xml_version() const {
  static const RefString* const kDefault = new RefString(InternedString("1.0").string());
  return *kDefault;
}

// Nothing is stored: "1.0" is accepted silently because it is the fixed value, and any other
// version raises a not-supported error.
void Document::SetXmlVersion(const RefString& version, BindingErrorState* errors) {
  if (version == xml_version()) return;
  std::string message = "This document does not support the XML version '";
  for (uint32_t i = 0; i < version.Length(); ++i) message.push_back(static_cast<char>(version[i]));
  message += "'.";
  errors->ThrowDomException(kNotSupportedErrorCode, message.c_str());
}

void Document::SetContentLanguage(const RefString& language) {
  if (language == content_language_ && language.IsNull() == content_language_.IsNull()) return;
  content_language_ = language;
  // Descendants can inherit the document's language, and language-dependent selectors and fonts
  // follow it, so the whole subtree is restyled.
  MarkForStyleRecalc(kNodeSubtreeStyleChange, "language");
}

// The mobile flag is only ever set here. A null doctype or one with another identifier leaves it
// as it was.
void Document::SetDoctype(DocumentType* doctype) {
  doctype_ = doctype;
  HeapWriteBarrier(this, doctype);
  if (doctype == nullptr) return;
  // The public identifiers of the mobile markup family share this 32-character prefix.
  static constexpr char kMobilePrefix[] = "-//WAPFORUM//DTD XHTML Mobile 1.";
  const RefString& id = doctype->public_id();
  constexpr uint32_t kLength = sizeof(kMobilePrefix) - 1;
  if (id.Length() < kLength) return;
  for (uint32_t i = 0; i < kLength; ++i) {
    // The comparison is case-sensitive and ends after "1.", so any minor version matches, such as
    // "1.2//EN".
    if (id[i] != static_cast<unsigned char>(kMobilePrefix[i])) return;
  }
  is_mobile_document_ = true;
}

RefString Document::ReadyStateText() const {
  switch (ready_state_) {
    case kReadyStateLoading:
      return Fixed("loading");
    case kReadyStateInteractive:
      return Fixed("interactive");
    case kReadyStateComplete:
      return Fixed("complete");
    default:
      return RefString();
  }
}

int32_t Document::PageVisibilityState() const {
  // A document without a frame, or whose load event progress has reached 6, is hidden without the
  // frame being asked.
  if (frame_ == nullptr || load_event_progress_ >= 6) return kPageVisibilityHidden;
  return DomServices::Current().frame->PageVisibilityState(frame_);
}

void Document::DidChangeVisibilityState() {
  static const RefString* const kChange = new RefString(Fixed("visibilitychange"));
  // Fonts asked for by text are not kept for a page nobody sees.
  if (font_text_cache_ != nullptr && PageVisibilityState() != kPageVisibilityVisible) {
    font_text_cache_->PruneAll();
  }
  DispatchDocumentEvent(Event::CreateWithCurrentTime(*kChange, true, false));
}

// Only HTML documents fold names, and only the letters A to Z: 'D' (68) becomes 'd' (100), while
// other characters stay as they are. A name without capitals is returned as the same string, with
// no new one built.
RefString Document::AdjustNameCase(const RefString& name) const {
  if (!IsHtmlDocument()) return name;
  bool has_upper = false;
  for (uint32_t i = 0; i < name.Length(); ++i)
    has_upper = has_upper || (name[i] >= 'A' && name[i] <= 'Z');
  if (!has_upper) return name;
  std::u16string lowered;
  for (uint32_t i = 0; i < name.Length(); ++i) {
    char16_t c = name[i];
    lowered.push_back(c >= 'A' && c <= 'Z' ? static_cast<char16_t>(c + 32) : c);
  }
  return MakeRefString16(lowered.data(), static_cast<uint32_t>(lowered.size()));
}

}  // namespace engine
