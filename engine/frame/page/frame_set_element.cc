/*
 * Keeps a frameset's attributes as parsed settings for its box to read. A new rows or cols value
 * is stored and marks the element for style recalculation; WillRecalcStyle then marks the box for
 * layout, which picks up the new lengths. Border settings travel a second way: AttachLayoutNode
 * fills in what this frameset leaves unset from the nearest outer one, overwriting the same fields
 * the attributes write. The "set" flags tell an own value from a taken one.
 */
#include "engine/frame/page/frame_set_element.h"

#include <stdint.h>

#include <string>

#include "engine/css/properties/style_ids.h"
#include "engine/dom/names/dom_names.h"
#include "engine/dom/names/node_flags.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/node_allocation.h"
#include "engine/frame/in_process_frame.h"
#include "engine/frame/page/frame_element_base.h"
#include "engine/heap/ref_string_utf8.h"
#include "engine/html/legacy_color.h"
#include "engine/html/window_object.h"
#include "engine/layout/layout_node.h"

namespace engine {
namespace {

// Matches only attributes without a namespace, and compares the local name exactly.
bool IsAttribute(const AttributeChange& change, const char* local_name) {
  return change.name->namespace_uri().string().IsNull() &&
         change.name->local_name().string().EqualsCString(local_name);
}

bool EqualsIgnoringCase(const RefString& value, const char* text) {
  return EqualsIgnoringAsciiCase(value, text);
}

// The border attribute's integer: leading white space, a sign and digits (0 when none);
// saturating at the 32-bit range.
int64_t ParseBorderInteger(const RefString& value) {
  std::string text = RefStringToUtf8(value);
  size_t at = text.find_first_not_of(" \t\n\f\r");
  if (at == std::string::npos) return 0;
  bool negative = false;
  // Steps past the sign whichever it is, and remembers only a minus. " -12px" gives -12, "+3"
  // gives 3 and "px" gives 0.
  if (text[at] == '-' || text[at] == '+') negative = text[at++] == '-';
  int64_t number = 0;
  for (; at < text.size() && text[at] >= '0' && text[at] <= '9'; ++at) {
    number = number * 10 + (text[at] - '0');
    // Clamping after each digit, not at the end, keeps the next multiplication by 10 far inside 64
    // bits however many digits follow.
    if (number > 0x7fffffff) number = 0x7fffffff;
  }
  return negative ? -number : number;
}

}  // namespace

FrameSetElement* FrameSetElement::Create(Document& document) {
  return MakeNode<FrameSetElement>(HtmlTagName("frameset"), &document);
}

FrameSetElement::FrameSetElement(QualifiedName* tag, Document* document)
    : HtmlElement(tag, document) {
  SetFlag(kNodeHasOwnStyleHooks);
}

void FrameSetElement::WillRecalcStyle(int32_t change) {
  LayoutNode* node = GetLayoutNode();
  // Any pending style change counts here, not only one from rows or cols. Without a box there is
  // nothing to lay out or repaint.
  if (StyleChangeType() == 0 || node == nullptr) return;
  node->MarkNeedsLayout("the frameset's rows or cols changed");
  node->RequestPaintInvalidationWithoutGeometryChange(kPaintInvalidationForEmbeddedContent);
}

void FrameSetElement::ParseAttributeValue(const AttributeChange& change) {
  if (IsAttribute(change, "rows") || IsAttribute(change, "cols")) {
    if (change.new_value.IsNull()) return;
    const bool rows = IsAttribute(change, "rows");
    (rows ? row_lengths_ : column_lengths_) = ParseDimensionList(change.new_value);
    // Layout is not requested here directly: the mark makes StyleChangeType() non-zero, which is
    // what WillRecalcStyle tests before it marks the box.
    MarkForStyleRecalc(kNodeSubtreeStyleChange,
                       rows ? "the frameset's rows changed" : "the frameset's cols changed");
  } else if (IsAttribute(change, "frameborder")) {
    const RefString& value = change.new_value;
    // Removal clears the "set" flag, so a nested frameset takes the outer one's choice at its next
    // attach. A value other than the four words below leaves both fields as they were.
    if (value.IsNull()) {
      frame_border_ = false;
      frame_border_set_ = false;
    } else if (EqualsIgnoringCase(value, "no") || EqualsIgnoringCase(value, "0")) {
      frame_border_ = false;
      frame_border_set_ = true;
    } else if (EqualsIgnoringCase(value, "yes") || EqualsIgnoringCase(value, "1")) {
      // Note: a "yes" after an earlier "no" turns the borders on again.
      frame_border_ = true;
      frame_border_set_ = true;
    }
  } else if (IsAttribute(change, "noresize")) {
    no_resize_ = true;
  } else if (IsAttribute(change, "border")) {
    if (!change.new_value.IsNull()) {
      // A negative width would reach layout as such: it clamps at 0.
      int64_t border = ParseBorderInteger(change.new_value);
      // The cast cannot overflow, as ParseBorderInteger saturates at the 32-bit limit.
      border_ = static_cast<int32_t>(border < 0 ? 0 : border);
      border_set_ = true;
    } else {
      border_set_ = false;
    }
  } else if (IsAttribute(change, "bordercolor")) {
    // An empty value counts as no colour of its own. The colour itself is not kept here; it
    // reaches the style through ApplyPresentationAttributeStyle.
    border_color_set_ = !change.new_value.IsNull() && !change.new_value.IsEmpty();
    HtmlElement::ParseAttributeValue(change);
  } else {
    // Note: onload, onresize and the window's other handler attributes reach the window
    // through the generic handling, as the body's do.
    HtmlElement::ParseAttributeValue(change);
  }
}

bool FrameSetElement::IsPresentationAttribute(const QualifiedName* name) const {
  static QualifiedName* const bordercolor = AttributeName("bordercolor");
  // Names are compared by pointer, which relies on AttributeName giving the one shared object for
  // the name. ApplyPresentationAttributeStyle must handle the same name that is accepted here.
  return name == bordercolor || HtmlElement::IsPresentationAttribute(name);
}

void FrameSetElement::ApplyPresentationAttributeStyle(const QualifiedName* name,
                                                      const RefString& value,
                                                      MutablePropertySet* style) {
  static QualifiedName* const bordercolor = AttributeName("bordercolor");
  if (name == bordercolor) {
    AddColorToStyle(style, kPropertyBorderColor, value);
    return;
  }
  HtmlElement::ApplyPresentationAttributeStyle(name, value, style);
}

FrameSetElement* FrameSetElement::FirstAncestorFrameSet(const Element& element) {
  // Begins at the parent, so a frameset is never its own ancestor.
  for (Element* parent = element.parentElement(); parent != nullptr;
       parent = parent->parentElement()) {
    // This test is what justifies the static_cast: an HTML element with this local name is taken
    // to be a FrameSetElement.
    if (parent->IsHtmlElement() && parent->localName().string().EqualsCString("frameset")) {
      return static_cast<FrameSetElement*>(parent);
    }
  }
  return nullptr;
}

void FrameSetElement::AttachLayoutNode(const LayoutAttachContext& context, LayoutWalkList* below) {
  if (FrameSetElement* outer = FirstAncestorFrameSet(*this)) {
    // Must come before the border width, which depends on whether this frameset ends up with
    // borders. Only the nearest frameset is asked, so a setting from further out arrives only if
    // that one has taken it already.
    if (!frame_border_set_) frame_border_ = outer->frame_border_;
    if (frame_border_) {
      // An outer frameset without borders hands down 0, not its stored width: with frameborder=no
      // and border=8 outside, an inner frameborder=yes without a border attribute gets 0. With
      // borders on outside, it gets 8.
      if (!border_set_) border_ = outer->frame_border_ ? outer->border_ : 0;
      if (!border_color_set_) border_color_set_ = outer->border_color_set_;
    }
    if (!no_resize_) no_resize_ = outer->no_resize_;
  }
  // Comes last, so the settings are in place before the box is attached.
  HtmlElement::AttachLayoutNode(context, below);
}

WindowObject* FrameSetElement::NamedWindow(const RefString& name) const {
  // Otherwise an empty name could match a frame whose name attribute is empty.
  if (name.IsNull() || name.IsEmpty()) return nullptr;
  // Looks at direct children only; frames inside a nested frameset are not found from here.
  for (Node* child = firstChild(); child != nullptr; child = child->nextSibling()) {
    if (!child->IsElementNode()) continue;
    auto* element = static_cast<Element*>(child);
    if (!element->IsHtmlElement() || !element->localName().string().EqualsCString("frame")) {
      continue;
    }
    RefString element_name;
    MakeRefString(&element_name, "name");
    RefString element_id;
    MakeRefString(&element_id, "id");
    // Either attribute may match, and the first matching frame in tree order wins.
    if (element->GetAttributeByName(element_name) != name &&
        element->GetAttributeByName(element_id) != name) {
      continue;
    }
    auto* frame = static_cast<FrameElementBase*>(element);
    InProcessFrame* content = InProcessFrame::InProcessOrNull(frame->ContentFrame());
    // The first match settles the answer: when its content is in another process or has no
    // document, the result is null even if a later frame has the same name.
    if (content == nullptr || content->document() == nullptr) return nullptr;
    return content->window();
  }
  return nullptr;
}

void* MakeFrameSetElement(void* tag_name, void* document, int32_t flags) {
  // The casts are unchecked, so the caller must pass a QualifiedName and a Document, in that
  // order.
  return MakeNode<FrameSetElement>(static_cast<QualifiedName*>(tag_name),
                                   static_cast<Document*>(document));
}

}  // namespace engine
