/*
 * Turns the body's legacy attributes into style, document link colours and event handlers, and
 * takes over margins given by the frame's owner. OnAttributeChanged handles the link colours and
 * onselectionchange itself and passes other changes on to HtmlElement. Attributes accepted by
 * IsPresentationAttribute become properties in ApplyPresentationAttributeStyle, so the two lists
 * have to agree. The owner's margins are written as ordinary attributes after insertion, and so
 * reach the style by that same mapping.
 */
#include "engine/html/elements/body_element.h"

#include <string>

#include "engine/css/properties/style_ids.h"
#include "engine/css/values/image_style_values.h"
#include "engine/css/values/property_set.h"
#include "engine/dom/hooks/dom_frame_hooks.h"
#include "engine/dom/hooks/dom_services.h"
#include "engine/dom/names/dom_names.h"
#include "engine/dom/names/html_microsyntax.h"
#include "engine/dom/names/node_flags.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/node_allocation.h"
#include "engine/html/event_handler_attributes.h"
#include "engine/html/html_dimension.h"
#include "engine/html/html_names.h"
#include "engine/html/legacy_color.h"

namespace engine {
namespace {

// The code compares these pointers directly with incoming names, which relies on AttributeName
// giving the same object for the same name.
struct BodyNames {
  QualifiedName* background = AttributeName("background");
  QualifiedName* marginwidth = AttributeName("marginwidth");
  QualifiedName* leftmargin = AttributeName("leftmargin");
  QualifiedName* marginheight = AttributeName("marginheight");
  QualifiedName* topmargin = AttributeName("topmargin");
  QualifiedName* text = AttributeName("text");
  QualifiedName* link = AttributeName("link");
  QualifiedName* vlink = AttributeName("vlink");
  QualifiedName* alink = AttributeName("alink");
  QualifiedName* onselectionchange = AttributeName("onselectionchange");
};

// Built on first use and never freed, so the reference stays valid until the process ends and no
// destructor runs at exit.
const BodyNames& Names() {
  static const BodyNames* const kNames = new BodyNames();
  return *kNames;
}

RefString DecimalAttributeText(int32_t value) {
  std::string text = std::to_string(value);
  RefString result;
  MakeRefString(&result, text.c_str());
  return result;
}

// The background attribute's image: the text without surrounding spaces, resolved against the
// document, fetched with the document's referrer and policy.
void ApplyBackgroundImage(Element& element, const RefString& value, MutablePropertySet* style) {
  RefString url = value.IsNull() ? RefString() : StripMarkupSpaces(value);
  Document* document = element.document();
  // A missing or blank value adds no image, and without a document there is nothing to resolve
  // against.
  if (url.IsNull() || url.IsEmpty() || document == nullptr) return;
  runtime_base::ParsedUrl resolved = document->ResolveUrl(url);
  RefString absolute;
  MakeRefStringFromUtf8(&absolute, resolved.text().data(), resolved.text().size());
  // The value holds the trimmed text as written beside the resolved URL, together with the
  // document's referrer and policy as they are at this moment.
  auto* image = MakeStyleValue<ImageStyleValue>(InternedString(url), InternedString(absolute),
                                                InternedString(document->OutgoingReferrer()),
                                                document->ReferrerPolicy());
  image->set_initiator_name(element.localName());
  (void)style->SetExpandingShorthand(kPropertyBackgroundImage, image, false);
}

}  // namespace

BodyElement* BodyElement::Create(Document& document) { return MakeNode<BodyElement>(&document); }

BodyElement::BodyElement(Document* document) : HtmlElement(GetHtmlNames().body_tag, document) {}

// A name listed here needs a branch in ApplyPresentationAttributeStyle, or it falls through to
// HtmlElement's version. The link colours are absent because they change the document and not this
// element's own properties.
bool BodyElement::IsPresentationAttribute(const QualifiedName* name) const {
  const BodyNames& names = Names();
  return name == names.background || name == names.marginwidth || name == names.leftmargin ||
         name == names.marginheight || name == names.topmargin ||
         name == GetHtmlNames().bgcolor_attr || name == names.text ||
         HtmlElement::IsPresentationAttribute(name);
}

void BodyElement::ApplyPresentationAttributeStyle(const QualifiedName* name, const RefString& value,
                                                  MutablePropertySet* style) {
  const BodyNames& names = Names();
  if (name == names.background) {
    ApplyBackgroundImage(*this, value, style);
  } else if (name == names.marginwidth || name == names.leftmargin) {
    // One attribute sets both sides, so a marginwidth of 8 gives a margin of 8 pixels on the right
    // and on the left.
    AddHtmlLengthStyle(*this, style, kPropertyMarginRight, value, /*allow_percentage=*/true);
    AddHtmlLengthStyle(*this, style, kPropertyMarginLeft, value, /*allow_percentage=*/true);
  } else if (name == names.marginheight || name == names.topmargin) {
    AddHtmlLengthStyle(*this, style, kPropertyMarginBottom, value, /*allow_percentage=*/true);
    AddHtmlLengthStyle(*this, style, kPropertyMarginTop, value, /*allow_percentage=*/true);
  } else if (name == GetHtmlNames().bgcolor_attr) {
    AddHtmlColorStyle(style, kPropertyBackgroundColor, value);
  } else if (name == names.text) {
    AddHtmlColorStyle(style, kPropertyColor, value);
  } else {
    // Names accepted through HtmlElement::IsPresentationAttribute end up here.
    HtmlElement::ApplyPresentationAttributeStyle(name, value, style);
  }
}

void BodyElement::OnAttributeChanged(const AttributeChange& change) {
  const BodyNames& names = Names();
  Document* document = this->document();
  const bool link_color =
      change.name == names.link || change.name == names.vlink || change.name == names.alink;
  if (link_color) {
    // Note: the node tree's own bookkeeping of the change still runs; the HTML layer's shared
    // handling has nothing to do for these.
    Element::OnAttributeChanged(change);
    if (document == nullptr) return;
    uint32_t color = 0;
    // A null value means the attribute was removed, and the default of that same attribute comes
    // back; the last branch can only be alink, as link_color is true. An empty value is not a
    // removal and goes to the parser.
    if (change.new_value.IsNull()) {
      color = change.name == names.link    ? kDefaultLinkColor
              : change.name == names.vlink ? kDefaultVisitedLinkColor
                                           : kDefaultActiveLinkColor;
    } else if (!ParseLegacyColorAttribute(change.new_value, &color)) {
      // A value that is no colour leaves the colour as it was.
      return;
    }
    if (change.name == names.link) {
      document->SetLinkColor(color);
    } else if (change.name == names.vlink) {
      document->SetVisitedLinkColor(color);
    } else {
      document->SetActiveLinkColor(color);
    }
    // The colours are kept on the document but show in the links below the body, so the whole
    // subtree is restyled. A value that is no colour has returned earlier and causes no restyle.
    MarkForStyleRecalc(kNodeSubtreeStyleChange, "the body's link colours changed");
    return;
  }
  if (change.name == names.onselectionchange) {
    // The body's selectionchange handler is the document's, not the body's own.
    Element::OnAttributeChanged(change);
    if (document == nullptr) return;
    if (document->frame() != nullptr) {
      document->CountFeatureUse(kBodySelectionChangeHandlerFeature);
    }
    // The event name is given without its "on" prefix, and the document is passed as the object
    // that gets the handler.
    SetEventHandlerAttribute(*this, InternedString("selectionchange"), change.new_value, document,
                             change.line);
    return;
  }
  // The window-event handlers (onload, onresize, ...) go to the window in the shared handling.
  HtmlElement::OnAttributeChanged(change);
}

// Once the body is connected, the base class's result is replaced by 1. The margins are not
// touched here; that waits for DidNotifySubtreeInsertions.
int32_t BodyElement::InsertedInto(ParentNode* insertion_point) {
  const int32_t result = HtmlElement::InsertedInto(insertion_point);
  // The frame owner's margins are copied once the whole insertion is done.
  return IsConnected() ? 1 : result;
}

// No check for a connection is needed, because the copy does nothing without a document that has a
// frame.
void BodyElement::DidNotifySubtreeInsertions() { CopyMarginsFromFrameOwner(); }

void BodyElement::CopyMarginsFromFrameOwner() {
  Document* document = this->document();
  if (document == nullptr || document->frame() == nullptr) return;
  FrameOwnerSettings owner;
  if (!DomServices::Current().frame->OwnerPropertiesOf(document->frame(), &owner)) return;
  const BodyNames& names = Names();
  // -1 means the owner gives no margin, so the body's own attribute stays; 0 is a real margin and
  // is written as "0". Width and height are decided separately, and a value written here replaces
  // one already on the body.
  if (owner.margin_width != -1) {
    SetAttribute(names.marginwidth, DecimalAttributeText(owner.margin_width));
  }
  if (owner.margin_height != -1) {
    SetAttribute(names.marginheight, DecimalAttributeText(owner.margin_height));
  }
}

// Being editable is enough by itself: a body in editable content supports focus even when
// IsFocusable is false.
bool BodyElement::SupportsFocus() const { return IsEditableByStyle() || IsFocusable(); }

}  // namespace engine
