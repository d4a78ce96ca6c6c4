// The document's metadata and what the style side and the frame's owner tell it: the viewport
// description in effect, the encoding and the title decoded again when it changes, the theme
// colour, viewport-dependent styles, the owner's frame properties, the referrer policy of srcdoc
// documents and the reasons a frame's load was deferred.

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "base/metrics/histogram.h"
#include "engine/dom/hooks/dom_services.h"
#include "engine/dom/names/document_locale.h"
#include "engine/dom/names/document_runtime_switches.h"
#include "engine/dom/names/dom_names.h"
#include "engine/dom/names/node_flags.h"
#include "engine/dom/names/qualified_name.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/element.h"
#include "engine/dom/nodes/tree_traversal.h"
#include "runtime_base/resources/application_locale.h"
#include "runtime_base/text/text_codec.h"

namespace engine {
namespace {

bool IsHtmlSpace(char16_t c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '\r';
}

RefString StripHtmlSpace(const RefString& text) {
  uint32_t begin = 0;
  uint32_t end = text.Length();
  while (begin < end && IsHtmlSpace(text[begin])) ++begin;
  while (end > begin && IsHtmlSpace(text[end - 1])) --end;
  if (begin == 0 && end == text.Length()) return text;
  std::u16string units;
  for (uint32_t i = begin; i < end; ++i) units.push_back(text[i]);
  return MakeRefString16(units.data(), static_cast<uint32_t>(units.size()));
}

RefString AttributeValue(const Element& element, const char* name) {
  RefString wanted;
  MakeRefString(&wanted, name);
  int32_t index = element.FindAttributeIndexByName(wanted);
  return index < 0 ? RefString() : element.AttributeAt(static_cast<uint32_t>(index)).value;
}

bool HasElementChild(const Node& node) {
  for (Node* child = node.firstChild(); child != nullptr; child = child->nextSibling()) {
    if (child->IsElementNode()) return true;
  }
  return false;
}

std::string Utf8Of(const RefString& text) {
  // Language tags are ASCII; other characters name no locale and become '?'.
  std::string out;
  for (uint32_t i = 0; i < text.Length(); ++i) {
    out.push_back(text[i] < 0x80 ? static_cast<char>(text[i]) : '?');
  }
  return out;
}

RefString DecimalText(int32_t value) {
  RefString text;
  MakeRefString(&text, std::to_string(value).c_str());
  return text;
}

}  // namespace

bool UsesVisualOrdering(runtime_base::TextEncoding encoding) {
  // Only the plain visual Hebrew encoding stores text in display order; its "-I" variant and
  // every other encoding are logical.
  return encoding.IsValid() && std::string(encoding.name()) == "ISO-8859-8";
}

void Document::SetViewportDescription(const ViewportDescription& description) {
  viewport_description_ = description;
  UpdateViewportDescription();
}

void Document::SetLegacyViewportDescription(const ViewportDescription& description) {
  legacy_viewport_description_ = description;
  UpdateViewportDescription();
}

ViewportDescription Document::EffectiveViewportDescription() const {
  // Copies retain the calculations of calculated lengths and release the replaced ones.
  ViewportDescription effective = viewport_description_;
  bool legacy_allowed =
      frame_ != nullptr && (DomServices::Current().frame->PageSettingsFlags(frame_) &
                            kLegacyViewportSourcesSetting) != 0;
  if (legacy_allowed && legacy_viewport_description_.kind != 0) {
    effective = legacy_viewport_description_;
  }
  // The document's own description wins unless the legacy one is of a higher kind.
  if (viewport_description_.kind >= legacy_viewport_description_.kind) {
    effective = viewport_description_;
  }
  return effective;
}

void Document::UpdateViewportDescription() {
  if (frame_ == nullptr) return;
  DomFrameHooks& frames = *DomServices::Current().frame;
  // Only the main frame's document sizes the page's viewport.
  if (frames.OwnerDocumentOf(frame_) != nullptr) return;
  frames.DidChangeViewportDescription(frame_, EffectiveViewportDescription());
}

void Document::SetEncodingData(const DocumentEncodingData& data) {
  if (title_element_ != nullptr && data.encoding.IsValid() &&
      !(data.encoding == encoding_data_.encoding) && !HasElementChild(*title_element_) &&
      encoding_data_.encoding == runtime_base::Latin1Encoding()) {
    // The title was decoded as Latin-1 before the real encoding was known: its characters are
    // the original bytes, so decoding them again gives the title the author wrote.
    RefString text = title_element_->TextContent();
    std::vector<uint8_t> bytes;
    bytes.reserve(text.Length());
    bool latin1 = true;
    for (uint32_t i = 0; i < text.Length() && latin1; ++i) {
      latin1 = text[i] < 0x100;
      bytes.push_back(static_cast<uint8_t>(text[i]));
    }
    if (latin1) {
      std::unique_ptr<runtime_base::TextCodec> codec = runtime_base::MakeTextCodec(data.encoding);
      std::u16string decoded;
      bool saw_error = false;
      codec->Decode(bytes.data(), bytes.size(), /*flush=*/true, /*stop_on_error=*/false, &saw_error,
                    &decoded);
      title_element_->SetTextContent(
          MakeRefString16(decoded.data(), static_cast<uint32_t>(decoded.size())));
    }
  }
  encoding_data_ = data;

  bool visual = data.encoding.IsValid() && UsesVisualOrdering(data.encoding);
  if (visual == visually_ordered_) return;
  visually_ordered_ = visual;
  DomServices& services = DomServices::Current();
  if (layout_view_ != nullptr) {
    if (ComputedStyle* style = services.layout->LayoutViewStyle(layout_view_)) {
      services.style->SetVisualOrdering(style, visual);
    }
  }
  MarkForStyleRecalc(kNodeSubtreeStyleChange, "visual ordering");
}

uint32_t Document::ThemeColor() {
  static const InternedString meta_tag("meta");
  Element* root = documentElement();
  if (root == nullptr) return 0;
  DomStyleHooks& style = *DomServices::Current().style;
  for (Element* element = root; element != nullptr;
       element = TreeTraversal::NextElementWithin(element, root)) {
    if (!element->HasHtmlTagName(meta_tag)) continue;
    if (!EqualsIgnoringAsciiCase(AttributeValue(*element, "name"), "theme-color")) continue;
    RefString content = AttributeValue(*element, "content");
    if (content.IsNull()) continue;
    uint32_t color = 0;
    if (style.ParseColorText(*this, StripHtmlSpace(content), &color)) return color;
  }
  return 0;
}

void Document::ViewportDependentStylesChanged() {
  DomStyleHooks& style = *DomServices::Current().style;
  // Elements that choose by the viewport (an image's width-described candidates) hear of it at
  // the next frame, whether or not any style uses viewport units.
  style.QueueViewportListenerNotifications(*this);
  if (!has_viewport_units_) return;
  // The active sheets first, so that the rules that use viewport units are the current ones.
  style.UpdateActiveStyle(style_engine_);
  style.ViewportUnitsChanged(*this);
}

void Document::WillChangeFrameOwnerProperties(int32_t margin_width, int32_t margin_height,
                                              int32_t scrolling_mode, bool display_none) {
  if (frame_ == nullptr) return;
  DomFrameHooks& frames = *DomServices::Current().frame;
  FrameOwnerSettings owner;
  if (!frames.OwnerPropertiesOf(frame_, &owner)) return;
  if (document_element_ != nullptr && display_none != owner.display_none) {
    document_element_->DetachAndMarkForReattach();
  }
  if (margin_width != owner.margin_width) {
    if (Element* body = Body()) {
      body->SetAttribute(QualifiedNameRef::Adopt(AttributeName("marginwidth")).get(),
                         DecimalText(margin_width));
    }
  }
  // Attribute handlers may have replaced or removed the body: look it up again.
  if (margin_height != owner.margin_height) {
    if (Element* body = Body()) {
      body->SetAttribute(QualifiedNameRef::Adopt(AttributeName("marginheight")).get(),
                         DecimalText(margin_height));
    }
  }
  if (scrolling_mode != owner.scrolling_mode) {
    if (FrameView* view = frames.ViewOf(frame_)) frames.UpdateScrollbarMode(view, scrolling_mode);
  }
}

int32_t Document::ReferrerPolicy() const {
  int32_t policy = referrer_policy();
  // A srcdoc document's content comes from its parent, so by default it refers as its parent
  // does; its parent is always a document of this process.
  if (frame_ != nullptr && policy == 1 && is_srcdoc_document_) {
    if (Document* parent = ParentDocument()) return parent->ReferrerPolicy();
  }
  return policy;
}

void Document::RecordDeferredLoadReason(int32_t reason) {
  if (reason <= deferred_load_reason_ || frame_ == nullptr) return;
  if (DomServices::Current().frame->LoaderState(frame_) <= 1) return;
  static base::LinearBucketHistogram* const histogram = base::LinearBucketHistogram::GetOrCreate(
      kDeferredLoadReasonHistogram, 1, kMaxDeferredLoadReason, kMaxDeferredLoadReason + 2,
      base::kReportingFlag);
  for (int32_t reached = deferred_load_reason_ + 1; reached <= reason; ++reached) {
    histogram->Add(reached);
  }
  deferred_load_reason_ = reason;
}

std::unique_ptr<DocumentLocale> DocumentLocale::Create(const std::string& tag) {
  std::string canonical = runtime_base::CanonicalLocaleTag(tag);
  if (canonical.empty()) canonical = runtime_base::GetApplicationLocale("");
  return std::make_unique<DocumentLocale>(std::move(canonical));
}

const DocumentLocale& DocumentLocale::Default() {
  static const DocumentLocale* const locale =
      new DocumentLocale(runtime_base::GetApplicationLocale(""));
  return *locale;
}

const DocumentLocale& Document::CachedLocale(const RefString& tag) {
  if (tag.IsEmpty() || !DocumentRuntimeSwitches::Current().language_aware_form_controls) {
    return DocumentLocale::Default();
  }
  std::unique_ptr<DocumentLocale>& entry = locale_cache_[Utf8Of(tag)];
  if (entry == nullptr) entry = DocumentLocale::Create(Utf8Of(tag));
  return *entry;
}

}  // namespace engine
