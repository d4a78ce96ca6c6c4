/*
 * Chooses an image element's source, drives its loader and decides what the element lays out. A
 * choice tries the source children of a picture parent first, then the element's own src and
 * srcset; the result goes into best_fit_url_ and the pixel ratio, the loader is told, and the
 * loader's state then sets the layout disposition. Attribute changes, viewport changes and moves
 * between documents lead into SelectSourceUrl, while insertion runs a shorter path of its own. The
 * loader reports back through ImageLoadSettled and NoImageResourceToLoad. Size queries bring style
 * and layout up to date before they read the box, and the form owner is kept apart from all this,
 * with changes passed to one global hook.
 */
#include "engine/html/elements/image_element.h"

#include <math.h>
#include <stdint.h>

#include <algorithm>
#include <string>

#include "engine/bindings/conversions/binding_error_state.h"
#include "engine/css/cssom/document_media_matcher.h"
#include "engine/css/cssom/media_query_list.h"
#include "engine/css/properties/style_ids.h"
#include "engine/css/values/property_set.h"
#include "engine/dom/hooks/dom_layout_hooks.h"
#include "engine/dom/hooks/dom_services.h"
#include "engine/dom/hooks/dom_style_hooks.h"
#include "engine/dom/names/console_message.h"
#include "engine/dom/names/dom_names.h"
#include "engine/dom/names/html_microsyntax.h"
#include "engine/dom/names/node_flags.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/document_fragment.h"
#include "engine/dom/nodes/document_lifecycle.h"
#include "engine/dom/nodes/node_allocation.h"
#include "engine/heap/gc_allocation.h"
#include "engine/heap/gc_collection.h"
#include "engine/html/elements/element_image_loader.h"
#include "engine/html/elements/image_alt_text_fallback.h"
#include "engine/html/elements/image_form_owner_hook.h"
#include "engine/html/elements/link_element.h"
#include "engine/html/elements/picture_element.h"
#include "engine/html/elements/source_size_list.h"
#include "engine/html/html_dimension.h"
#include "engine/html/html_names.h"
#include "runtime_base/style/computed_style.h"

namespace engine {
namespace {

// The attribute names of the element, made once on the main thread.
struct ImageNames {
  QualifiedName* img_tag = HtmlTagName("img");
  QualifiedName* alt = AttributeName("alt");
  QualifiedName* title = AttributeName("title");
  QualifiedName* srcset = AttributeName("srcset");
  QualifiedName* sizes = AttributeName("sizes");
  QualifiedName* usemap = AttributeName("usemap");
  QualifiedName* ismap = AttributeName("ismap");
  QualifiedName* referrerpolicy = AttributeName("referrerpolicy");
  QualifiedName* width = AttributeName("width");
  QualifiedName* height = AttributeName("height");
  QualifiedName* border = AttributeName("border");
  QualifiedName* hspace = AttributeName("hspace");
  QualifiedName* vspace = AttributeName("vspace");
  QualifiedName* valign = AttributeName("valign");
  QualifiedName* longdesc = AttributeName("longdesc");
  QualifiedName* lowsrc = AttributeName("lowsrc");
  QualifiedName* draggable = AttributeName("draggable");
  // These three are bare local names because HasHtmlTagName takes them, while the members above
  // are whole qualified names that can be compared by pointer.
  InternedString picture{"picture"};
  InternedString source{"source"};
  InternedString form{"form"};
};

// The set is built on the first call and is never deleted, so the names stay valid for code that
// runs late in shutdown.
const ImageNames& Names() {
  static const ImageNames* const names = new ImageNames;
  return *names;
}

// A null document counts as inactive. The range test relies on the numeric order of the lifecycle
// constants, so a state added between the two ends becomes active too.
bool IsActiveDocument(const Document* document) {
  if (document == nullptr) return false;
  const int32_t state = document->lifecycle_state();
  return state >= kLifecycleUpdatePending && state <= kLifecyclePaintClean;
}

// The text a reflected unsigned number writes: numbers outside 0 to 2^31 - 1 write 0.
RefString DecimalText(int64_t value) {
  RefString text;
  // Out-of-range numbers become 0 and are not clamped: 2147483647 writes "2147483647", but
  // 2147483648 and -5 both write "0".
  MakeRefString(&text, std::to_string(value < 0 || value > INT32_MAX ? 0 : value).c_str());
  return text;
}

// The emptiness test must come first, since text[0] may be read only when there is a first
// character.
bool StartsWithHash(const RefString& text) { return !text.IsEmpty() && text[0] == u'#'; }

// The vertical tab and the no-break space are not in this set. A negative char widens to a high
// char16_t value and so matches nothing here.
bool IsHtmlSpace(char16_t c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '\r';
}

// The image types this system decodes, by MIME type (ASCII case ignored, parameters dropped).
bool IsSupportedImageMimeType(const RefString& type) {
  std::string text = Utf8Text(type);
  // Without a semicolon find gives npos and substr keeps the whole text. For example " Image/PNG ;
  // a=b" becomes " Image/PNG " here, and "image/png" after the trimming and lowering below.
  text = text.substr(0, text.find(';'));
  while (!text.empty() && IsHtmlSpace(text.back())) text.pop_back();
  size_t start = 0;
  while (start < text.size() && IsHtmlSpace(text[start])) ++start;
  // A text of spaces only is already empty by now, so start is 0 and the empty result matches no
  // known type. The caller lets an empty type attribute through before it gets here, but a type
  // such as ";a" ends up unsupported.
  text = text.substr(start);
  // Lowering by hand touches A to Z only, so the result does not depend on the process locale.
  for (char& c : text) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  }
  static constexpr const char* kTypes[] = {"image/png", "image/jpeg", "image/jpg", "image/pjpeg",
                                           "image/webp"};
  return std::find_if(std::begin(kTypes), std::end(kTypes),
                      [&](const char* known) { return text == known; }) != std::end(kTypes);
}

// The nearest form element among the element's ancestors, up to its tree's root.
HtmlElement* FindFormAncestorOf(const Element& element) {
  // The walk starts at the parent and needs no document, so it also finds a form in a tree that is
  // not connected.
  for (Element* ancestor = element.parentElement(); ancestor != nullptr;
       ancestor = ancestor->parentElement()) {
    if (ancestor->HasHtmlTagName(Names().form)) return static_cast<HtmlElement*>(ancestor);
  }
  return nullptr;
}

// The form layer's receiver of form-owner changes.
ImageFormOwnerHook g_image_form_owner_hook = nullptr;

// Image elements are made and finalized on the thread of their heap.
thread_local int64_t g_live_image_count = 0;

// A candidate that depends on the viewport chooses again after a viewport change.
class ImageViewportListener final : public ViewportChangeListener {
 public:
  explicit ImageViewportListener(ImageElement* element) : element_(element) {}
  void NotifyViewportChanged() override {
    // This can lead back through SetBestFitUrlAndDprFromCandidate to this same listener being
    // added again or removed while the notification is still being delivered.
    element_->SelectSourceUrl(kImageUpdateAfterViewportChange);
  }
  // The element traces its listener and the listener traces its element. Both links have to stay
  // traced, because the raw pointers alone keep nothing alive.
  void Trace(GcTracer* tracer) const override { tracer->TraceMember(element_); }

 private:
  ImageElement* element_;
};

}  // namespace

// The caller gets the previous hook back and can restore it later. Passing null turns the
// notifications off; owners that changed meanwhile are not reported afterwards.
ImageFormOwnerHook SetImageFormOwnerHook(ImageFormOwnerHook hook) {
  ImageFormOwnerHook previous = g_image_form_owner_hook;
  g_image_form_owner_hook = hook;
  return previous;
}

ImageElement* ImageElement::Create(Document& document, bool created_by_parser) {
  return MakeNode<ImageElement>(&document, created_by_parser);
}

ImageElement* ImageElement::CreateForScript(Document& document, int64_t width) {
  ImageElement* image = Create(document, false);
  // The size goes in as an attribute, so it shows up in markup and maps to style just as a width
  // written in the document does.
  image->SetWidth(width);
  return image;
}

ImageElement* ImageElement::CreateForScript(Document& document, int64_t width, int64_t height) {
  ImageElement* image = CreateForScript(document, width);
  image->SetHeight(height);
  return image;
}

// image_loader_ is the first member declared, so Create is handed an element whose later members,
// flags_ among them, are not initialized yet.
ImageElement::ImageElement(Document* document, bool created_by_parser)
    : HtmlElement(Names().img_tag, document),
      image_loader_(ElementImageLoader::Create(*this)),
      flags_(created_by_parser ? kFlagCreatedByParser : 0) {
  // The element's class is told around its style recalculation.
  SetFlag(kNodeHasOwnStyleHooks);
  TrackedObjectMixin::Construct();
  // An element collected mid-load still gives its document's load event back.
  RegisterPreFinalizer(this);
  // Paired with the decrement in the destructor. The counter is thread-local, so both must run on
  // the same thread for the number to hold.
  ++g_live_image_count;
}

ImageElement::~ImageElement() { --g_live_image_count; }

// This runs ahead of the destructor, while image_loader_ still exists. The constructor's
// RegisterPreFinalizer call is what arranges it.
void ImageElement::PreFinalize() { image_loader_->ElementCollected(); }

int64_t ImageElement::LiveImageCount() { return g_live_image_count; }

void ImageElement::Trace(GcTracer* tracer) const {
  tracer->TraceMember(form_owner_);
  tracer->TraceMember(picture_source_);
  tracer->TraceMember(alt_text_holder_);
  tracer->TraceMember(viewport_listener_);
  // The loader is owned by a unique_ptr and is not a traced member itself, so the references it
  // holds are reported by calling its own Trace.
  if (image_loader_ != nullptr) image_loader_->Trace(tracer);
  HtmlElement::Trace(tracer);
}

// --- Attributes ---

void ImageElement::OnAttributeChanged(const AttributeChange& change) {
  // The shared bookkeeping first (selectors on attributes, presentation style), then what each
  // attribute means to an image.
  HtmlElement::OnAttributeChanged(change);
  // The names are compared by pointer from here on, which works because Names() and GetHtmlNames()
  // hand out the same objects each time.
  const ImageNames& names = Names();
  const QualifiedName* name = change.name;
  if (name == names.alt || name == names.title) {
    if (alt_text_holder_ != nullptr && !(alt_text_holder_->TextContent() == change.new_value)) {
      // The text is worked out again instead of taken from change.new_value, because a present alt
      // wins over title: with alt "a", a title changed to "b" still leaves "a" in the holder.
      alt_text_holder_->SetTextContent(AltText());
    }
    // Whether a broken image is displayed at all depends on its alternative text.
    if (layout_disposition_ == kImageFallbackContent) {
      MarkForStyleRecalc(kNodeLocalStyleChange, "alternative text");
    }
  } else if (name == GetHtmlNames().src_attr || name == names.srcset || name == names.sizes) {
    SelectSourceUrl(kImageUpdateAfterAttributeChange);
  } else if (name == names.usemap) {
    // Presence alone decides: usemap="" makes the element a link as well, and only removing the
    // attribute undoes it.
    SetIsLink(!change.new_value.IsNull());
  } else if (name == names.referrerpolicy) {
    // Going back to the default first covers removal of the attribute. A new policy starts no load
    // by itself; it is passed along the next time the loader is updated.
    referrer_policy_ = kLinkPolicyDefault;
    if (!change.new_value.IsNull()) {
      referrer_policy_ = ParseReferrerPolicy(change.new_value);
      if (Document* document = this->document()) {
        document->CountFeatureUse(kImageReferrerPolicyAttributeFeature);
      }
    }
  }
}

// This list and the branches of ApplyPresentationAttributeStyle have to agree. A name added here
// without a branch there falls through to the base class, which does not know the image's meaning
// for it.
bool ImageElement::IsPresentationAttribute(const QualifiedName* name) const {
  const ImageNames& names = Names();
  return name == names.width || name == names.height || name == names.border ||
         name == names.hspace || name == names.vspace || name == GetHtmlNames().align_attr ||
         name == names.valign || HtmlElement::IsPresentationAttribute(name);
}

void ImageElement::ApplyPresentationAttributeStyle(const QualifiedName* name,
                                                   const RefString& value,
                                                   MutablePropertySet* style) {
  const ImageNames& names = Names();
  // Both dimensions accept percentages, so width="50%" can reach the style even though
  // SizeWithoutBox reads the same attribute as a plain integer.
  if (name == names.width) {
    AddLengthToStyle(*this, style, kPropertyWidth, value, /*allow_percentage=*/true);
  } else if (name == names.height) {
    AddLengthToStyle(*this, style, kPropertyHeight, value, /*allow_percentage=*/true);
  } else if (name == names.border) {
    ApplyBorderAttributeToStyle(*this, value, style);
  } else if (name == names.hspace) {
    // Horizontal space is the left and right margins, vertical space the top and bottom ones.
    AddLengthToStyle(*this, style, kPropertyMarginLeft, value, true);
    AddLengthToStyle(*this, style, kPropertyMarginRight, value, true);
  } else if (name == names.vspace) {
    AddLengthToStyle(*this, style, kPropertyMarginTop, value, true);
    AddLengthToStyle(*this, style, kPropertyMarginBottom, value, true);
  } else if (name == GetHtmlNames().align_attr) {
    ApplyAlignmentAttributeToStyle(value, style);
  } else if (name == names.valign) {
    (void)style->ParseAndSetProperty(kPropertyVerticalAlign, value, false, nullptr);
  } else {
    HtmlElement::ApplyPresentationAttributeStyle(name, value, style);
  }
}

// Local names are compared here, not whole qualified names, so an attribute with a prefix or
// namespace matches by its local part too.
bool ImageElement::IsUrlAttribute(const AttributeEntry& entry) const {
  const ImageNames& names = Names();
  const InternedString& local = entry.name->local_name();
  if (local == GetHtmlNames().src_attr->local_name() || local == names.longdesc->local_name() ||
      local == names.lowsrc->local_name()) {
    return true;
  }
  // A usemap like "#m" points inside the document and is no URL, while "maps.html#m" is one. An
  // empty value has no leading hash and so counts as a URL.
  return local == names.usemap->local_name() && !StartsWithHash(entry.value);
}

void ImageElement::AssociateWithFormWhileParsing(HtmlElement* form) {
  SetFormOwnerFromParser(form);
}

void ImageElement::SetFormOwnerFromParser(HtmlElement* form) {
  // A null or unconnected form leaves the current owner and the flag just as they were.
  if (form == nullptr || !form->IsConnected()) return;
  // The flag is set before SetFormOwner because the hook called from there receives it as its last
  // argument.
  flags_ |= kFlagFormOwnerSetByParser;
  SetFormOwner(form);
}

// --- Reflection ---

std::string ImageElement::Src() {
  RefString src = GetStoredAttribute(GetHtmlNames().src_attr);
  Document* document = this->document();
  // Only a missing src ends here; an empty but present one is still resolved against the document.
  if (src.IsNull() || document == nullptr) return std::string();
  runtime_base::ParsedUrl url = document->CompleteUrl(src);
  return url.is_valid() ? url.text() : std::string();
}

void ImageElement::SetSourceUrl(const RefString& text) {
  SetAttribute(GetHtmlNames().src_attr, text);
}

void ImageElement::SetWidth(int64_t width) { SetAttribute(Names().width, DecimalText(width)); }

void ImageElement::SetHeight(int64_t height) { SetAttribute(Names().height, DecimalText(height)); }

RefString ImageElement::AltText() {
  RefString alt = GetStoredAttribute(Names().alt);
  // Null and empty differ here: alt="" is present, so it gives an empty text and the title is not
  // consulted.
  return !alt.IsNull() ? alt : GetStoredAttribute(Names().title);
}

RefString ImageElement::ImageSourceUrl() {
  // The chosen URL hides the src attribute until a later choice clears or replaces it, so a
  // changed src shows here only after a new selection has run.
  if (!best_fit_url_.IsNull()) return best_fit_url_.string();
  return GetStoredAttribute(GetHtmlNames().src_attr);
}

std::string ImageElement::CurrentSrc() {
  // After a failed load the chosen URL is still the current one (the src attribute when the
  // load started before any choice was made, as for images the parser inserts).
  if (!image_loader_->failed_url().empty()) return Utf8Text(ImageSourceUrl());
  base::RefPtr<gfx2d::Image> image = image_loader_->DecodedImage();
  // An image that is still undecoded or has no width gives the empty string, even when the loader
  // already has a URL for it.
  if (image == nullptr || image->width() == 0) return std::string();
  return image_loader_->content_url();
}

bool ImageElement::Draggable() {
  RefString value = GetStoredAttribute(Names().draggable);
  // Anything other than "false" in any letter case means draggable, so a missing attribute and
  // draggable="no" both give true.
  return !EqualsIgnoringAsciiCase(value, "false");
}

bool ImageElement::IsInteractiveContent() { return HasAttribute(Names().usemap); }

// With ismap present, a missing, empty or all-space usemap gives true. Both "#m" and "m" give
// false, the first by its hash and the second at its first character that is no space.
bool ImageElement::IsServerMap() {
  if (!HasAttribute(Names().ismap)) return false;
  RefString usemap = GetStoredAttribute(Names().usemap);
  if (usemap.IsNull()) return true;
  if (StartsWithHash(usemap)) return false;
  // A usemap of markup spaces only names nothing.
  for (uint32_t i = 0; i < usemap.Length(); ++i) {
    if (!IsHtmlSpace(usemap[i])) return false;
  }
  return true;
}

bool ImageElement::Complete() {
  const RefString src = GetStoredAttribute(GetHtmlNames().src_attr);
  const RefString srcset = GetStoredAttribute(Names().srcset);
  // An empty src counts as no source, but an empty srcset does not and leaves the answer to the
  // loader. The check of best_fit_url_ covers an image whose source came from its picture parent.
  if (srcset.IsNull() && (src.IsNull() || src.IsEmpty()) && best_fit_url_.IsNull()) return true;
  return image_loader_->image_complete();
}

// --- Geometry ---

namespace {

// One of the element's sizes without a box: the attribute when it is a non-negative integer,
// else the image's own size, else 0.
int32_t SizeWithoutBox(ImageElement& image, const QualifiedName* attribute, int32_t natural) {
  RefString value = image.GetStoredAttribute(attribute);
  std::u16string units;
  // The parser takes a pair of pointers, so the characters are first copied into one contiguous
  // buffer.
  for (uint32_t i = 0; i < value.Length(); ++i) units.push_back(value[i]);
  uint32_t parsed = 0;
  if (!value.IsNull() &&
      ParseHtmlNonNegativeInteger(units.data(), units.data() + units.size(), &parsed)) {
    // Without the clamp a parsed value above INT32_MAX would turn negative in the cast; 3000000000
    // comes out as 2147483647.
    return static_cast<int32_t>(std::min<uint32_t>(parsed, INT32_MAX));
  }
  return natural;
}

// A box's content size in CSS pixels: snapped to whole pixels, then divided by the zoom.
int32_t AdjustForZoom(runtime_base::SubpixelLength length, const ComputedStyle* style) {
  const float zoom = style != nullptr ? style->EffectiveZoom() : 1.0f;
  // Rounding comes before the division, and the order shows: 150.5 at zoom 2 becomes 151, then
  // 75.5, then 76, where dividing first would give 75.25 and so 75.
  const float pixels = roundf(length.ToFloat());
  // Written as a negated comparison so that a NaN zoom is caught along with zero and negative
  // ones; all of them return the unscaled pixels and avoid the division.
  if (!(zoom > 0) || zoom == 1.0f) return static_cast<int32_t>(pixels);
  return static_cast<int32_t>(lroundf(pixels / zoom));
}

}  // namespace

int32_t ImageElement::Width() {
  Document* document = this->document();
  if (IsConnected() && IsActiveDocument(document)) document->UpdateStyleAndLayoutForNode(this);
  // The box is read only after the update above, which may create, replace or drop it. A pointer
  // fetched earlier could be stale.
  LayoutNode* box = GetLayoutNode();
  if (box == nullptr) return SizeWithoutBox(*this, Names().width, NaturalWidth());
  DomLayoutHooks& layout = *DomServices::Current().layout;
  // A layout node outside the box model answers 0; the attribute and the natural size serve only
  // when there is no layout node at all.
  if (!layout.IsBoxModelLayoutNode(box)) return 0;
  return AdjustForZoom(layout.BoxContentSize(box).first, layout.StyleOfLayoutNode(box));
}

int32_t ImageElement::Height() {
  Document* document = this->document();
  if (IsConnected() && IsActiveDocument(document)) document->UpdateStyleAndLayoutForNode(this);
  LayoutNode* box = GetLayoutNode();
  // Mirrors Width with the height attribute and the second part of the content size, so a change
  // to one belongs in both.
  if (box == nullptr) return SizeWithoutBox(*this, Names().height, NaturalHeight());
  DomLayoutHooks& layout = *DomServices::Current().layout;
  if (!layout.IsBoxModelLayoutNode(box)) return 0;
  return AdjustForZoom(layout.BoxContentSize(box).second, layout.StyleOfLayoutNode(box));
}

// The decoded width is scaled by the ratio, which is one over the chosen density: 201 pixels at
// density 2 give 201 * 0.5 = 100.5, truncated to 100. A ratio that is zero, negative or NaN gives
// the unscaled width. BitmapSourceSize leaves the ratio out.
int32_t ImageElement::NaturalWidth() const {
  const gfx2d::ISize size = image_loader_->ImageSize();
  if (!(image_device_pixel_ratio_ > 0)) return size.width;
  return static_cast<int32_t>(static_cast<float>(size.width) * image_device_pixel_ratio_);
}

int32_t ImageElement::NaturalHeight() const {
  const gfx2d::ISize size = image_loader_->ImageSize();
  if (!(image_device_pixel_ratio_ > 0)) return size.height;
  return static_cast<int32_t>(static_cast<float>(size.height) * image_device_pixel_ratio_);
}

namespace {

// The origin of the element's box in its document, after a style and layout update.
runtime_base::SubpixelPoint BoxOrigin(ImageElement& image) {
  Document* document = image.document();
  if (image.IsConnected() && IsActiveDocument(document)) {
    document->UpdateStyleAndLayoutForNode(&image);
  }
  runtime_base::SubpixelRect rect;
  LayoutNode* box = image.GetLayoutNode();
  if (box == nullptr || !DomServices::Current().layout->BoxBorderRectInDocument(box, &rect)) {
    // An element without a usable box reports the point 0, 0, which a caller can't tell from a box
    // that really sits at the origin.
    return {};
  }
  return rect.location;
}

}  // namespace

// The cast truncates toward zero, so a box at -1.5 reports -1. X and Y each run their own update.
int32_t ImageElement::X() { return static_cast<int32_t>(BoxOrigin(*this).first.ToFloat()); }

int32_t ImageElement::Y() { return static_cast<int32_t>(BoxOrigin(*this).second.ToFloat()); }

// --- Source selection ---

void ImageElement::SelectSourceUrl(int32_t update_behavior) {
  Document* document = this->document();
  // In an inactive document nothing changes at all: the earlier URL, ratio and disposition stay,
  // and the loader is not told.
  if (!IsActiveDocument(document)) return;
  ImageCandidate candidate = FindBestFitImageFromPictureParent();
  if (!candidate.HasUrl()) {
    const float source_size = SourceSize(*this);
    candidate = BestFitSourceForImageAttributes(
        GetStoredAttribute(GetHtmlNames().src_attr), GetStoredAttribute(Names().srcset),
        document->DevicePixelRatio(), source_size, document);
  }
  // The candidate must be stored before the loader runs, since ImageSourceUrl reads best_fit_url_.
  // A candidate without a URL is stored too, which clears the earlier choice.
  SetBestFitUrlAndDprFromCandidate(candidate);
  image_loader_->UpdateFromElement(update_behavior, referrer_policy_);
  // Asked only after the loader was updated, so that a load just started counts as still loading
  // and keeps the image box instead of flashing the fallback.
  if (ShouldShowPrimaryContent()) {
    EnsurePrimaryContent();
  } else {
    EnsureCollapsedOrFallbackContent();
  }
}

bool ImageElement::ShouldShowPrimaryContent() const {
  const ElementImageLoader& loader = *image_loader_;
  const bool has_loaded = loader.has_content() && loader.ContentStatus() == kImageContentLoaded;
  // HasPendingActivity also covers an event still to fire, so a failed load waiting for its error
  // event has to be ruled out separately. The const_cast is there because ImageSourceUrl is not a
  // const method.
  const bool still_loading = !has_loaded && loader.HasPendingActivity() &&
                             !loader.pending_error_event() &&
                             const_cast<ImageElement*>(this)->ImageSourceUrl().Length() > 0;
  const bool has_image = loader.DecodedImage() != nullptr;
  // Content that loaded but has no decoded image fails both halves, since still_loading requires
  // that nothing has loaded, and so leads to the fallback.
  return (has_loaded && has_image) || still_loading;
}

ImageCandidate ImageElement::FindBestFitImageFromPictureParent() {
  // Cleared up front so that each early return leaves no stale source behind; only the source that
  // wins is recorded.
  picture_source_ = nullptr;
  ParentNode* parent = parentNode();
  if (parent == nullptr || !parent->IsElementNode() ||
      !static_cast<Element*>(parent)->HasHtmlTagName(Names().picture)) {
    return ImageCandidate();
  }
  Document* document = this->document();
  static QualifiedName* const media_attr = GetHtmlNames().media_attr;
  // Only direct children of the picture that stand before this image are looked at, in tree order,
  // and the first usable one wins. Sources after the image have no effect.
  for (Node* child = parent->firstChild(); child != nullptr && child != this;
       child = child->nextSibling()) {
    if (!child->IsElementNode()) continue;
    auto* source = static_cast<Element*>(child);
    if (!source->HasHtmlTagName(Names().source)) continue;
    if (source->HasAttribute(GetHtmlNames().src_attr) && document != nullptr) {
      // A source's src has no meaning in a picture: counted each time, warned of once.
      document->CountFeatureUse(kPictureSourceSrcDeprecation);
      if (document->FeatureUseCount(kPictureSourceSrcDeprecation) == 1) {
        document->AddConsoleMessage(
            {.source = kConsoleSourceDeprecation,
             .level = kConsoleLevelWarning,
             .text = "A <source> in a <picture> is read by its srcset, not its src, so its src "
                     "was ignored."});
      }
    }
    RefString srcset = source->GetStoredAttribute(Names().srcset);
    if (srcset.IsNull() || srcset.IsEmpty()) continue;
    RefString type = source->GetStoredAttribute(GetHtmlNames().type_attr);
    // A missing or empty type passes, and only a type that is named and not in the list rules the
    // source out.
    if (!type.IsNull() && !type.IsEmpty() && !IsSupportedImageMimeType(type)) continue;
    RefString media = source->GetStoredAttribute(media_attr);
    if (!media.IsNull() && document != nullptr) {
      DocumentMediaMatcher* matcher = EnsureMediaQueryListRegistry(*document);
      MediaQueryList* list = matcher != nullptr ? matcher->MatchMedia(media) : nullptr;
      // The comma operator refreshes the list's state before it is read, so the answer fits the
      // present conditions. Failing to get a list skips the source, but a missing document skips
      // the media test instead.
      if (list == nullptr || (list->UpdateMatches(), !list->Matches())) continue;
    }
    // The source's own sizes attribute counts here, not the one on the image.
    const float source_size = SourceSize(*source);
    ImageCandidate candidate = BestFitSourceForSrcset(
        srcset, document != nullptr ? document->DevicePixelRatio() : 1.0f, source_size, document);
    if (!candidate.HasUrl()) continue;
    picture_source_ = source;
    return candidate;
  }
  return ImageCandidate();
}

float ImageElement::SourceSize(Element& element) {
  Document* document = element.document();
  if (document == nullptr) return kDefaultSourceSize;
  if (element.HasAttribute(Names().sizes)) {
    // Counted because the attribute is there, even if the list turns out to give no size and the
    // viewport default below is used.
    document->CountFeatureUse(kSizesAttributeFeature);
    float size = 0;
    if (ParseSourceSizeList(*document, element.GetStoredAttribute(Names().sizes), &size)) {
      return size;
    }
  }
  return DefaultSourceSize(*document, kDefaultSourceSize);
}

void ImageElement::SetBestFitUrlAndDprFromCandidate(const ImageCandidate& candidate) {
  best_fit_url_ = candidate.url;
  const float old_ratio = image_device_pixel_ratio_;
  // Density 2 gives a ratio of 0.5. A density of zero or less leaves the ratio from the earlier
  // choice in place.
  if (candidate.density > 0) image_device_pixel_ratio_ = 1.0f / candidate.density;
  Document* document = this->document();
  // A resource width below 1 means that no width descriptor took part, so the choice does not
  // depend on how wide the viewport is and needs no listener.
  if (candidate.resource_width < 1) {
    if (candidate.source_type != ImageCandidate::kFromSrcAttribute && candidate.HasUrl() &&
        document != nullptr) {
      document->CountFeatureUse(kSourceSetDensityFeature);
    }
    viewport_dependent_ = false;
  } else {
    if (document != nullptr) document->CountFeatureUse(kSourceSetWidthFeature);
    viewport_dependent_ = true;
  }
  // A new ratio gives the image another size: its box is made again for it.
  if (GetLayoutNode() != nullptr && (old_ratio != image_device_pixel_ratio_ || isnan(old_ratio) ||
                                     isnan(image_device_pixel_ratio_))) {
    DetachAndMarkForReattach();
  }
  DocumentMediaMatcher* matcher =
      document != nullptr ? EnsureMediaQueryListRegistry(*document) : nullptr;
  if (!viewport_dependent_) {
    if (viewport_listener_ != nullptr && matcher != nullptr) {
      // Only the registration ends. The listener object is kept and used again if a later choice
      // depends on the viewport.
      matcher->RemoveViewportListener(viewport_listener_);
    }
    return;
  }
  if (viewport_listener_ == nullptr) {
    viewport_listener_ = MakeGarbageCollected<ImageViewportListener>(this);
  }
  // This runs after each viewport-dependent choice, so the matcher can be given a listener it
  // already holds; it must cope with repeated additions.
  if (matcher != nullptr) matcher->AddViewportListener(viewport_listener_);
}

void ImageElement::ForceReload() {
  // The URL chosen earlier is loaded again with no new selection, so changed sources or conditions
  // are not taken into account.
  image_loader_->UpdateFromElement(kImageUpdateForcedReload, referrer_policy_);
}

// --- Tree ---

int32_t ImageElement::InsertedInto(ParentNode* insertion_point) {
  // The form owner the parser gave stays while the element stays in its form's tree.
  if ((flags_ & kFlagFormOwnerSetByParser) != 0) {
    // The roots are compared, not the parents: moving the image elsewhere in the form's own tree
    // keeps the parser's owner, and moving it to another tree drops it.
    if (form_owner_ != nullptr && form_owner_->TreeRoot() != insertion_point->TreeRoot()) {
      ResetFormOwner();
    }
  } else {
    ResetFormOwner();
  }
  Document* document = this->document();
  DocumentMediaMatcher* matcher =
      document != nullptr ? EnsureMediaQueryListRegistry(*document) : nullptr;
  // RemovedFrom took the listener off but left viewport_dependent_ set, and that flag is what
  // tells an element coming back to register again.
  if (viewport_listener_ != nullptr && viewport_dependent_ && matcher != nullptr) {
    matcher->AddViewportListener(viewport_listener_);
  }
  bool applied = false;
  if (IsActiveDocument(document)) {
    // Only a picture parent is consulted on insertion. The element's own srcset and sizes are not
    // weighed again here.
    ImageCandidate candidate = FindBestFitImageFromPictureParent();
    if (candidate.HasUrl()) {
      SetBestFitUrlAndDprFromCandidate(candidate);
      applied = true;
    }
  }
  // An image that already has content is not loaded again just for being moved, unless the picture
  // parent supplied a choice.
  if ((insertion_point->IsConnected() && !image_loader_->has_content()) || applied) {
    image_loader_->UpdateFromElement(kImageUpdateOnInsertion, referrer_policy_);
  }
  // The sources of a picture parent watch their conditions for this image.
  if (PictureElement* picture = ToPictureElement(parentNode())) {
    picture->AddSourceListeners();
  }
  return HtmlElement::InsertedInto(insertion_point);
}

void ImageElement::RemovedFrom(ParentNode* insertion_point) {
  // Compared after the removal, so an image removed together with its form still shares a root
  // with it and keeps its owner.
  if (form_owner_ != nullptr && form_owner_->TreeRoot() != TreeRoot()) ResetFormOwner();
  // A picture left without images has no choice for its sources' conditions to change.
  if (parentNode() == nullptr) {
    // With no parent left, this element itself was removed, and the insertion point is its former
    // parent. When an ancestor was removed instead, the image still sits in its picture and the
    // listeners stay.
    if (PictureElement* picture = ToPictureElement(insertion_point)) {
      picture->RemoveSourceListeners(this);
    }
  }
  Document* document = this->document();
  if (viewport_listener_ != nullptr && document != nullptr) {
    if (DocumentMediaMatcher* matcher = EnsureMediaQueryListRegistry(*document)) {
      matcher->RemoveViewportListener(viewport_listener_);
    }
  }
  HtmlElement::RemovedFrom(insertion_point);
}

void ImageElement::DidMoveToNewDocument(Document* old_document) {
  // The old document's load goes first, so that the choice below loads for the new one.
  image_loader_->ElementDidMoveToNewDocument();
  // If the new document is not active this returns without a choice, and the URL picked in the old
  // document remains.
  SelectSourceUrl(kImageUpdateAfterAttributeChange);
  HtmlElement::DidMoveToNewDocument(old_document);
}

void ImageElement::ResetFormOwner() {
  // Cleared before the search so that the hook reports the owner found among the ancestors as not
  // set by the parser.
  flags_ &= ~kFlagFormOwnerSetByParser;
  SetFormOwner(FindFormAncestorOf(*this));
}

void ImageElement::SetFormOwner(HtmlElement* form) {
  if (form == form_owner_) return;
  HtmlElement* old_form = form_owner_;
  // The field is written before the hook runs, so form_owner() already gives the new form inside
  // it. Either form passed to the hook may be null.
  form_owner_ = form;
  if (g_image_form_owner_hook != nullptr) {
    g_image_form_owner_hook(*this, old_form, form, (flags_ & kFlagFormOwnerSetByParser) != 0);
  }
}

// --- Layout disposition ---

void ImageElement::SetLayoutDisposition(uint8_t disposition, bool force) {
  if (disposition == layout_disposition_ && !force) return;
  // Stored before the box is remade, because CustomStyleForLayout reads it to decide on the
  // fallback style.
  layout_disposition_ = disposition;
  Document* document = this->document();
  if (document != nullptr && document->lifecycle_state() == kLifecycleStyleRecalcRunning &&
      IsConnected()) {
    // Inside style recalculation the box is made again now, not at the next update.
    if (disposition == kImageFallbackContent) EnsureBuiltInShadowRoot();
    LayoutAttachContext context;
    DetachLayoutTree(context);
    AttachLayoutTree(LayoutAttachContext());
    return;
  }
  // The shadow root comes before the new box: adding it builds the fallback tree through
  // DidAddBuiltInShadowRoot, and the box needs that tree below it.
  if (disposition == kImageFallbackContent) EnsureBuiltInShadowRoot();
  DetachAndMarkForReattach();
}

void ImageElement::EnsurePrimaryContent() {
  if (layout_disposition_ != kImagePrimaryContent) SetLayoutDisposition(kImagePrimaryContent);
}

void ImageElement::EnsureCollapsedOrFallbackContent() {
  // A broken-image icon keeps the disposition it has, so neither a failed load nor a request to
  // collapse changes it here.
  if ((flags_ & kFlagBrokenImageIcon) != 0) return;
  SetLayoutDisposition(image_loader_->should_collapse() ? kImageCollapsed : kImageFallbackContent);
}

void ImageElement::EnsureFallbackForGeneratedContent() {
  // Forcing remakes the box even when the fallback is already showing. This call also goes around
  // the icon test in EnsureCollapsedOrFallbackContent.
  SetLayoutDisposition(kImageFallbackContent, /*force=*/true);
}

void ImageElement::NoImageResourceToLoad() {
  const RefString alt = AltText();
  // Without alternative text the disposition is left as it was; an empty alt counts as none here.
  if (!alt.IsNull() && !alt.IsEmpty()) EnsureCollapsedOrFallbackContent();
}

void ImageElement::ImageLoadSettled() {
  // The same decision that ends SelectSourceUrl, taken again because the loader's answer may come
  // long after that call returned.
  if (ShouldShowPrimaryContent()) {
    EnsurePrimaryContent();
  } else {
    EnsureCollapsedOrFallbackContent();
  }
}

void ImageElement::DidAddBuiltInShadowRoot(ShadowRoot* root) {
  // The holder is kept so that OnAttributeChanged can replace its text later without building the
  // tree again.
  alt_text_holder_ = BuildAltTextFallbackTree(*this);
}

ComputedStyle* ImageElement::CustomStyleForLayout() {
  DomStyleHooks* hooks = DomServices::Current().style;
  ComputedStyle* resolved = hooks->ResolveStyleFor(*this, ParentComputedStyle());
  if (resolved == nullptr || layout_disposition_ != kImageFallbackContent) return resolved;
  // Note: the resolver may hand out a style it shares; the adjustment goes on a copy of our own.
  ComputedStyle* style = ComputedStyle::CreateCopy(*resolved);
  // The release must follow the copy, which reads from the resolved style; after this line
  // resolved must not be used.
  hooks->ReleaseStyle(resolved);
  return CustomStyleForAltText(*this, style);
}

// --- Image sources ---

gfx2d::ISize ImageElement::BitmapSourceSize() const { return image_loader_->ImageSize(); }

base::RefPtr<gfx2d::Image> ImageElement::ImageContents() const {
  // Completion alone is not enough: while a load or its event is still pending the result is null,
  // even if a decoded image exists.
  if (!image_loader_->image_complete() || image_loader_->HasPendingActivity()) return nullptr;
  return image_loader_->DecodedImage();
}

bool ImageElement::HasPendingActivity() const { return image_loader_->HasPendingActivity(); }

bool ImageElement::IsTrackedObjectFinished() const {
  Document* document = this->document();
  // Losing the document ends the tracking just as a destroyed context does.
  return document == nullptr || document->IsContextDestroyed();
}

StyleImageContent* ImageElement::image_content() const { return image_loader_->content(); }

ImageElement* ToImageElement(Node* node) {
  if (node == nullptr || !node->IsElementNode()) return nullptr;
  auto* element = static_cast<Element*>(node);
  // The type is told by the address of the wrapper record, not by the tag name. ImageElement is
  // final, so the match is exact and the cast below holds.
  if (element->GetWrapperTypeRecord() != &ImageElement::kWrapperTypeRecord) return nullptr;
  return static_cast<ImageElement*>(element);
}

}  // namespace engine
