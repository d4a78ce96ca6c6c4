/*
 * Turns an embed element's attributes into a plug-in request or an image load. OnAttributeChanged
 * stores the cleaned type and URL text first, then reacts by whether the element has a box: with
 * one it marks the plug-in for update or reloads the image, without one it calls
 * RequestPluginWithoutBox. NeedsBox decides at attach time whether that box exists. UpdatePlugin
 * reads the stored text and type, and sends its request only while there is a box.
 */
#include "engine/frame/page/embed_element.h"

#include <stdint.h>

#include <string>
#include <vector>

#include "base/metrics/histogram.h"
#include "engine/css/computed/style_flags.h"
#include "engine/css/properties/style_ids.h"
#include "engine/dom/hooks/dom_layout_hooks.h"
#include "engine/dom/hooks/dom_services.h"
#include "engine/dom/names/dom_names.h"
#include "engine/dom/names/html_microsyntax.h"
#include "engine/dom/names/node_flags.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/document_fragment.h"
#include "engine/dom/nodes/node_allocation.h"
#include "engine/frame/page/object_element.h"
#include "engine/heap/ref_string_utf8.h"
#include "engine/html/html_dimension.h"
#include "engine/layout/layout_node.h"
#include "runtime_base/style/computed_style.h"

namespace engine {
namespace {

// What a box marked for layout tells of why.
constexpr char kTypeChangedReason[] = "the embed element's type changed";
// The fixed type of a resource the frame's client loads in place of the element's URL.
constexpr char kReplacementType[] = "text/html";

// Matches only names without a namespace, so a namespaced attribute whose local name is "type" is
// not taken for the element's own.
bool IsNamed(const QualifiedName* name, const char* local) {
  return name != nullptr && name->namespace_uri().string().IsNull() &&
         name->local_name().string().EqualsCString(local);
}

// The type attribute's value lower-cased, without its parameters.
std::string ServiceTypeOfValue(const RefString& value) {
  // A missing attribute gives the empty string, which UpdatePlugin reads as "no type given".
  if (value.IsNull()) return std::string();
  std::string text = RefStringToUtf8(value);
  for (char& c : text) {
    // Only ASCII letters change; the bytes of other UTF-8 characters stay as they are.
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  // Without a semicolon find gives npos, and substr then keeps the whole text.
  return text.substr(0, text.find(';'));
}

RefString NumberText(const char* text) { return InternedString(text).string(); }

}  // namespace

EmbedElement* EmbedElement::Create(Document& document, bool created_by_parser) {
  auto* element = MakeNode<EmbedElement>(HtmlTagName("embed"), &document, created_by_parser);
  // The built-in shadow root shows the element's plug-in placeholders.
  (void)element->EnsureBuiltInShadowRoot();
  return element;
}

EmbedElement::EmbedElement(QualifiedName* tag, Document* document, bool created_by_parser)
    : PluginElement(tag, document, created_by_parser) {
  // The parser will not finish an element it did not make, so the flag is set here; a parsed
  // element gets it in InsertedInto.
  if (!created_by_parser) SetFlag(kNodeChildrenFinishedParsing);
}

bool EmbedElement::IsPresentationAttribute(const QualifiedName* name) const {
  // Note: the size, space and alignment attributes are the plug-in base's.
  return IsNamed(name, "hidden") || PluginElement::IsPresentationAttribute(name);
}

void EmbedElement::ApplyPresentationAttributeStyle(const QualifiedName* name,
                                                   const RefString& value,
                                                   MutablePropertySet* style) {
  if (!IsNamed(name, "hidden")) {
    PluginElement::ApplyPresentationAttributeStyle(name, value, style);
    return;
  }
  // Only the two hiding words hide the element; other values add nothing.
  if (EqualsIgnoringAsciiCase(value, "yes") || EqualsIgnoringAsciiCase(value, "true")) {
    // Only the sizes become 0. NeedsBox does not look at this attribute, so a hidden element can
    // still have a box and load its plug-in.
    AddLengthToStyle(*this, style, kPropertyWidth, NumberText("0"), false);
    AddLengthToStyle(*this, style, kPropertyHeight, NumberText("0"), false);
  }
}

void EmbedElement::OnAttributeChanged(const AttributeChange& change) {
  const QualifiedName* name = change.name;
  if (IsNamed(name, "type")) {
    // 1.
    service_type_ = ServiceTypeOfValue(change.new_value);
    // With a box the request waits: the update flag and the layout mark are left for later. The
    // new type is already stored by then, so either path sees it.
    if (LayoutNode* box = GetLayoutNode()) {
      set_needs_update(true);
      box->MarkNeedsLayout(kTypeChangedReason);
      DomServices::Current().layout->RequestFullPaintInvalidation(box, 3);
    } else {
      RequestPluginWithoutBox();
    }
  } else if (IsNamed(name, "code")) {
    // 2.
    url_text_ = change.new_value.IsNull() ? RefString() : StripMarkupSpaces(change.new_value);
  } else if (IsNamed(name, "src")) {
    // 3.
    url_text_ = change.new_value.IsNull() ? RefString() : StripMarkupSpaces(change.new_value);
    if (GetLayoutNode() != nullptr) {
      // The image loader takes image types. Otherwise the type attribute itself is asked for, not
      // service_type_, because UpdatePlugin may have put the replacement type there with no such
      // attribute on the element.
      if (IsImageType()) {
        UpdateImageLoader();
        MarkForStyleRecalc(kNodeSubtreeStyleChange, "the embed's image changed");
      } else if (!GetStoredAttribute(AttributeName("type")).IsNull()) {
        set_needs_update(true);
        ReattachLazily();
      }
    } else {
      RequestPluginWithoutBox();
    }
  }
  // 4. Everything else, and the generic handling of these, is the base's.
  PluginElement::OnAttributeChanged(change);
}

int32_t EmbedElement::InsertedInto(ParentNode* insertion_point) {
  int32_t result = PluginElement::InsertedInto(insertion_point);
  // A parsed embed has no children to wait for.
  SetFlag(kNodeChildrenFinishedParsing);
  return result;
}

void EmbedElement::AttachLayoutNode(const LayoutAttachContext& context, LayoutWalkList* below) {
  // An element that needs no box gets none (its plug-in, if any, waits for one).
  if (!NeedsBox(static_cast<const ComputedStyle*>(context.style))) return;
  PluginElement::AttachLayoutNode(context, below);
}

// Each early return leaves the update flag cleared, so nothing is tried again until something sets
// it anew.
void EmbedElement::UpdatePlugin() {
  // 1.
  set_needs_update(false);
  Document* document = this->document();
  if (document == nullptr) return;
  // 2.
  if ((url_text_.IsNull() || url_text_.IsEmpty()) && service_type_.empty()) return;
  // The completed URL serves the permission check and the client's question below; RequestObject
  // gets the text as stored.
  const runtime_base::ParsedUrl url = document->CompleteUrl(url_text_);
  if (!AllowedToLoadObject(url, service_type_)) return;
  // 3.
  std::vector<std::string> names;
  std::vector<std::string> values;
  // The two lists run in parallel: names[i] belongs to values[i]. A null value therefore still
  // adds an empty string rather than being skipped.
  for (uint32_t i = 0; i < AttributeCount(); ++i) {
    const AttributeEntry& entry = AttributeAt(i);
    names.push_back(RefStringToUtf8(entry.name->local_name().string()));
    values.push_back(entry.value.IsNull() ? std::string() : RefStringToUtf8(entry.value));
  }
  // 4.
  if (GetLayoutNode() == nullptr) return;
  // 5.
  const std::string replacement = GetPluginLoaderClient().ReplacementUrl(url.text());
  if (!replacement.empty()) {
    // The replacement overwrites the stored URL and type, so a later update starts from it until
    // the attributes change again.
    MakeRefStringFromUtf8(&url_text_, replacement.data(), replacement.size());
    service_type_ = kReplacementType;
  }
  // 6.
  const bool requested = RequestObject(url_text_, service_type_, names, values);
  if (base::LinearBucketHistogram* histogram = base::LinearBucketHistogram::GetOrCreate(
          kEmbedRequestHistogram, 1, 2, 3, base::kReportingFlag)) {
    histogram->Add(requested ? 1 : 0);
  }
  // An element with only a type, such as one without src or code, fails without an error event.
  if (!requested && !url_text_.IsNull() && !url_text_.IsEmpty()) DispatchErrorEvent();
}

// An image type skips the attribute and parent checks and depends on the display value alone. With
// neither a given nor a current style the answer is true once those checks pass.
bool EmbedElement::NeedsBox(const ComputedStyle* style) {
  if (style == nullptr) style = CurrentComputedStyle();
  // 1. and 2.
  if (!IsImageType()) {
    static QualifiedName* const src_attr = AttributeName("src");
    static QualifiedName* const type_attr = AttributeName("type");
    // Only null counts as missing here, so a value that is empty but not null is enough.
    if (GetStoredAttribute(src_attr).IsNull() && GetStoredAttribute(type_attr).IsNull()) {
      return false;
    }
    // An object parent that shows itself rather than its fallback content hosts the plug-in.
    if (ObjectElement* object = ToObjectElement(parentNode())) {
      // For example, an object with fallback content and no usable class id leaves the embed its
      // box, even while UseFallbackContent is false. Only the direct parent is asked.
      if ((object->HasUsableClassId() || !object->HasFallbackContent()) &&
          !object->UseFallbackContent()) {
        return false;
      }
    }
  }
  // 3.
  if (style == nullptr) return true;
  const uint32_t display = style->BoxKind();
  return display != kDisplayNone && display != kDisplayContents;
}

LayoutNode* EmbedElement::ExistingPluginBox() const {
  LayoutNode* box = GetLayoutNode();
  // The element's own box settles the answer: one of another kind gives null, and the ancestors
  // are not searched.
  if (box != nullptr) return EmbeddedBoxKind() == kEmbeddedBoxObject ? box : nullptr;
  // The nearest object element ancestor's box, not beyond the root of a shadow tree.
  for (Node* node = parentNode(); node != nullptr && !node->IsShadowRoot();
       node = node->parentNode()) {
    if (ObjectElement* object = ToObjectElement(node)) {
      // The nearest object ends the walk whatever it answers, so an outer object is not tried when
      // this one has no box.
      return object->ExistingLayoutNodeForBindings();
    }
  }
  return nullptr;
}

// The untyped pointers are cast unchecked: the caller must pass a QualifiedName and a Document, in
// that order.
void* MakeEmbedElement(void* tag_name, void* document, int32_t flags) {
  return MakeNode<EmbedElement>(static_cast<QualifiedName*>(tag_name),
                                static_cast<Document*>(document), (flags & kCreatedByParser) != 0);
}

}  // namespace engine
