#include "engine/html/elements/image_alt_text_fallback.h"

#include "engine/bindings/conversions/binding_error_state.h"
#include "engine/css/computed/style_flags.h"
#include "engine/css/properties/style_ids.h"
#include "engine/css/values/numeric_style_value.h"
#include "engine/css/values/property_set.h"
#include "engine/css/values/style_value_pool.h"
#include "engine/dom/names/dom_names.h"
#include "engine/dom/nodes/character_data.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/document_fragment.h"
#include "engine/dom/nodes/node_allocation.h"
#include "engine/dom/shadow/element_shadow.h"
#include "engine/html/elements/html_element_classes.h"
#include "engine/html/elements/image_element.h"
#include "engine/html/html_names.h"
#include "runtime_base/style/computed_style.h"

namespace engine {
namespace {

// The picture's size attribute text, and the side it floats to in left-to-right text.
constexpr char kIconSize[] = "16";
constexpr char kIconStartSide[] = "left";
constexpr char kIconEndSide[] = "right";

RefString FixedText(const char* text) {
  RefString result;
  MakeRefString(&result, text);
  return result;
}

// Sets one declaration of the element's inline style; the element is told only of a change, so
// that adjusting an unchanged style again marks nothing.
void SetValue(Element& element, int32_t property, const StyleValue* value) {
  auto* style = static_cast<MutablePropertySet*>(element.EnsureMutableInlineStyle());
  if (style == nullptr) return;  // no style layer
  const StyleValue* old = style->GetPropertyValue(property);
  if (old == value) return;
  if (style->SetExpandingShorthand(property, value, false)) element.InlineStyleChanged();
}

void SetKeyword(Element& element, int32_t property, int32_t keyword) {
  SetValue(element, property, StyleValuePool::Instance().GetIdentifierStyleValue(keyword));
}

void SetNumber(Element& element, int32_t property, double value, int32_t unit) {
  SetValue(element, property, StyleValuePool::Instance().CreateNumeric(value, unit));
}

bool HasNonEmptyAttribute(const Element& element, const QualifiedName* name) {
  RefString value = const_cast<Element&>(element).GetAttributeByQualifiedName(name);
  return !value.IsNull() && !value.IsEmpty();
}

// The built-in shadow root of `image` when it has no other root; else null.
ShadowRoot* OnlyBuiltInRoot(const ImageElement& image) {
  if (image.ShadowRootExceptBuiltIn() != nullptr) return nullptr;
  ElementShadow* shadow = image.Shadow();
  ShadowRoot* root = shadow != nullptr ? shadow->OldestShadowRoot() : nullptr;
  return root != nullptr && root->kind() == 0 ? root : nullptr;
}

bool IsSpecified(const runtime_base::Length& length) {
  const int32_t type = static_cast<int32_t>(length.type());
  return type >= 1 && type <= 7;
}

}  // namespace

bool HasNoImageSource(const Element& element) {
  static QualifiedName* const srcset = AttributeName("srcset");
  return !HasNonEmptyAttribute(element, GetHtmlNames().src_attr) &&
         !HasNonEmptyAttribute(element, srcset);
}

Element* BuildAltTextFallbackTree(ImageElement& image) {
  Document* document = image.document();
  if (document == nullptr) return nullptr;
  ShadowRoot* root = image.EnsureBuiltInShadowRoot();
  BindingErrorState ignored;
  QualifiedName* id = GetDomNames().id_attr;

  // The container: a bordered box of the image's size.
  DivElement* container = DivElement::Create(*document);
  root->AppendChild(container, &ignored);
  container->SetAttribute(id, FixedText(kAltTextContainerId));
  SetKeyword(*container, kPropertyOverflow, kKeywordHidden);
  SetNumber(*container, kPropertyBorderWidth, 1, kUnitPixels);
  SetKeyword(*container, kPropertyBorderStyle, kKeywordSolid);
  SetKeyword(*container, kPropertyBorderColor, kKeywordSilver);
  SetKeyword(*container, kPropertyDisplay, kKeywordTable);
  SetKeyword(*container, kPropertyBoxSizing, kKeywordBorderBox);
  SetNumber(*container, kPropertyPadding, 1, kUnitPixels);

  // The broken-image picture.
  // FIXME: the picture has no image of its own yet, so it shows as an empty 16px box.
  ImageElement* icon = ImageElement::Create(*document, false);
  container->AppendChild(icon, &ignored);
  icon->MarkAsBrokenImageIcon();
  icon->SetAttribute(id, FixedText(kAltTextImageId));
  static QualifiedName* const width = AttributeName("width");
  static QualifiedName* const height = AttributeName("height");
  icon->SetAttribute(width, FixedText(kIconSize));
  icon->SetAttribute(height, FixedText(kIconSize));
  icon->SetAttribute(GetHtmlNames().align_attr, FixedText(kIconStartSide));
  SetNumber(*icon, kPropertyMargin, 0, kUnitPixels);

  // The alternative text.
  DivElement* holder = DivElement::Create(*document);
  container->AppendChild(holder, &ignored);
  holder->SetAttribute(id, FixedText(kAltTextHolderId));
  SetKeyword(*holder, kPropertyOverflow, kKeywordHidden);
  SetKeyword(*holder, kPropertyDisplay, kKeywordBlock);
  holder->AppendChild(MakeNode<engine::Text>(document, image.AltText()), &ignored);
  return holder;
}

ComputedStyle* CustomStyleForAltText(ImageElement& image, ComputedStyle* style) {
  ShadowRoot* root = OnlyBuiltInRoot(image);
  if (root == nullptr) return style;
  Element* container = root->GetElementById(InternedString(kAltTextContainerId));
  Element* icon = root->GetElementById(InternedString(kAltTextImageId));
  if (container == nullptr || icon == nullptr) return style;

  runtime_base::Length width = style->size().width;
  runtime_base::Length height = style->size().height;
  Document* document = image.document();
  if (document != nullptr && document->InQuirksMode()) {
    // Old pages size a broken image by its one given dimension in both directions.
    if (IsSpecified(width) && height.IsAuto()) {
      style->MutableSize()->height = width;
    } else if (IsSpecified(height) && width.IsAuto()) {
      style->MutableSize()->width = height;
    }
    width = style->size().width;
    height = style->size().height;
    if (IsSpecified(width) && IsSpecified(height)) {
      SetKeyword(*container, kPropertyVerticalAlign, kKeywordBaseline);
    }
  }
  const bool sized = IsSpecified(width) && IsSpecified(height);
  if (sized) {
    SetNumber(*container, kPropertyWidth, 100, kUnitPercentage);
    SetNumber(*container, kPropertyHeight, 100, kUnitPercentage);
  }
  // Note: the picture sits at the start of the line, on the right in right-to-left text.
  (void)icon->SetInlineStyleProperty(
      kPropertyFloat, FixedText(style->IsRightToLeft() ? kIconEndSide : kIconStartSide));
  const bool no_source = HasNoImageSource(image);
  const RefString alt = image.AltText();
  if (no_source && !IsSpecified(width) && !IsSpecified(height) && (alt.IsNull() || alt.IsEmpty())) {
    style->SetBoxKind(kDisplayNone);
  }
  SetKeyword(*icon, kPropertyDisplay, no_source ? kKeywordNone : kKeywordInline);
  return style;
}

}  // namespace engine
