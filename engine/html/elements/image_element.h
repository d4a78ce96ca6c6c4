// ImageElement: the HTML image element. It chooses its source (the src attribute, or a source
// child of a picture parent), hands it to its ElementImageLoader, maps its presentation
// attributes to style, answers the script-visible size queries, and decides how it lays out:
// the image itself, a fallback tree showing its alternative text, or nothing at all.
//
//   auto* image = engine::ImageElement::CreateForScript(*document, 16, 8);   // new Image(16, 8)
//   image->SetSourceUrl(text("a.png"));         // the loader fetches it; load fires on a task
//   int32_t width = image->NaturalWidth();      // the decoded image's width, or 0
//
// The layout layer boxes an element of layout disposition 0 as an image box, of disposition 1 as
// its display asks (the fallback tree below it), and gives an element of disposition 2 no box.
// Collected with its node arena; main thread only.

#ifndef ENGINE_HTML_ELEMENTS_IMAGE_ELEMENT_H_
#define ENGINE_HTML_ELEMENTS_IMAGE_ELEMENT_H_

#include <stdint.h>

#include <memory>
#include <string>

#include "engine/bindings/core/tracked_object_set.h"
#include "engine/bindings/support/wrapper_type_record.h"
#include "engine/dom/nodes/element.h"
#include "engine/heap/ref_string.h"
#include "engine/html/elements/element_image_loader.h"
#include "engine/html/elements/image_candidate.h"
#include "gfx2d/geometry.h"
#include "gfx2d/image.h"

namespace engine {

class ElementImageLoader;
class StyleImageContent;
class ViewportChangeListener;

// Features and deprecations the element counts on its page.
inline constexpr uint16_t kPictureSourceSrcDeprecation = 520;
inline constexpr uint16_t kSizesAttributeFeature = 522;
inline constexpr uint16_t kSourceSetDensityFeature = 523;
inline constexpr uint16_t kSourceSetWidthFeature = 524;
inline constexpr uint16_t kImageReferrerPolicyAttributeFeature = 1756;

// How the element lays out.
inline constexpr uint8_t kImagePrimaryContent = 0;
inline constexpr uint8_t kImageFallbackContent = 1;
inline constexpr uint8_t kImageCollapsed = 2;

class ImageElement final : public HtmlElement,
                           public TrackedObjectMixin,
                           public ImageLoaderClient {
 public:
  static constexpr const char* kNodeClassName = "HTMLImageElement";
  static const WrapperTypeRecord kWrapperTypeRecord;

  // Flag bits.
  static constexpr uint32_t kFlagFormOwnerSetByParser = 1u << 0;
  static constexpr uint32_t kFlagCreatedByParser = 1u << 1;
  static constexpr uint32_t kFlagBrokenImageIcon = 1u << 2;

  static ImageElement* Create(Document& document, bool created_by_parser);
  // The Image constructors: the width (and height) attribute set to the decimal text of the
  // number; a negative number, or one past 31 bits, gives 0.
  static ImageElement* CreateForScript(Document& document, int64_t width);
  static ImageElement* CreateForScript(Document& document, int64_t width, int64_t height);
  ImageElement(Document* document, bool created_by_parser);
  ~ImageElement() override;
  // Run by the collector when the element is found dead: a load under way gives its document's
  // load-event delay back.
  void PreFinalize();
  // The image elements of the calling thread not yet finalized.
  static int64_t LiveImageCount();

  const WrapperTypeRecord* GetWrapperTypeRecord() const override { return &kWrapperTypeRecord; }
  void Trace(GcTracer* tracer) const override;

  // Attributes.
  void OnAttributeChanged(const AttributeChange& change) override;
  bool IsPresentationAttribute(const QualifiedName* name) const override;
  void ApplyPresentationAttributeStyle(const QualifiedName* name, const RefString& value,
                                       MutablePropertySet* style) override;
  bool IsUrlAttribute(const AttributeEntry& entry) const override;
  // The parser's association: forwards to SetFormOwnerFromParser.
  void AssociateWithFormWhileParsing(HtmlElement* form) override;
  // The form the parser found open around the element becomes its owner (only a connected one);
  // the owner then survives a removal and re-insertion within the same tree.
  void SetFormOwnerFromParser(HtmlElement* form);

  // Reflection.
  // The src attribute resolved against the document ("" when absent or unresolvable).
  std::string Src();
  void SetSourceUrl(const RefString& text);
  void SetWidth(int64_t width);
  void SetHeight(int64_t height);
  // The alt attribute when present, else the title attribute.
  RefString AltText();
  // The chosen candidate's URL when there is one, else the src attribute.
  RefString ImageSourceUrl() override;
  std::string CurrentSrc();
  bool Draggable();
  bool IsInteractiveContent();
  bool IsServerMap();
  // Whether the image is available or failed for good (the complete member).
  bool Complete();

  // Geometry, in CSS pixels; the first four run a style and layout update when connected.
  int32_t Width();
  int32_t Height();
  int32_t NaturalWidth() const;
  int32_t NaturalHeight() const;
  // The box's border-box origin in the document, truncated; 0 without a box.
  int32_t X();
  int32_t Y();

  // Source selection.
  void SelectSourceUrl(int32_t update_behavior);
  ImageCandidate FindBestFitImageFromPictureParent();
  void SetBestFitUrlAndDprFromCandidate(const ImageCandidate& candidate);
  void ForceReload();
  // The width `element` (the image or a picture source) is shown at, for choosing by width
  // descriptors: the matching entry of its sizes attribute (which is counted when present), else
  // the viewport's width, else (no viewport) kDefaultSourceSize.
  static float SourceSize(Element& element);
  static constexpr float kDefaultSourceSize = 800;

  // Tree.
  int32_t InsertedInto(ParentNode* insertion_point) override;
  void RemovedFrom(ParentNode* insertion_point) override;
  void DidMoveToNewDocument(Document* old_document) override;
  void DidAddBuiltInShadowRoot(ShadowRoot* root) override;
  // The resolved style, adjusted to the fallback tree while the element shows it.
  ComputedStyle* CustomStyleForLayout() override;
  // Makes the element the broken-image picture of another image's fallback tree: it never
  // switches to a fallback of its own.
  void MarkAsBrokenImageIcon() { flags_ |= kFlagBrokenImageIcon; }

  // Layout disposition.
  uint8_t layout_disposition() const { return layout_disposition_; }
  void SetLayoutDisposition(uint8_t disposition, bool force = false);
  void EnsurePrimaryContent();
  void EnsureCollapsedOrFallbackContent();
  void EnsureFallbackForGeneratedContent();
  // The element names no source at all: with alternative text it shows its fallback.
  void NoImageResourceToLoad() override;
  // The loader settled its content (loaded or failed): the disposition follows, and the box is
  // laid out again for the image's size.
  void ImageLoadSettled() override;
  // ImageLoaderClient.
  HtmlElement& ImageLoaderElement() override { return *this; }
  ElementImageLoader* OwnImageLoader() override { return image_loader_.get(); }

  // Image sources: the element's size as a canvas source (Width, Height) and the decoded
  // image's own size in whole pixels.
  gfx2d::ISize ElementSize() { return {Width(), Height()}; }
  gfx2d::ISize BitmapSourceSize() const;
  // The decoded image when the loader reports it complete, else null.
  base::RefPtr<gfx2d::Image> ImageContents() const;
  // A load under way or its event still to fire.
  bool HasPendingActivity() const override;
  bool IsTrackedObjectFinished() const override;
  WrappableObject* TrackedWrappable() override { return this; }

  ElementImageLoader& image_loader() const { return *image_loader_; }
  StyleImageContent* image_content() const;
  float image_device_pixel_ratio() const { return image_device_pixel_ratio_; }
  const InternedString& best_fit_url() const { return best_fit_url_; }
  Element* picture_source() const { return picture_source_; }
  HtmlElement* form_owner() const { return form_owner_; }
  // Looks for the form owner again: the nearest form ancestor.
  void ResetFormOwner();
  uint32_t flags() const { return flags_; }
  uint8_t referrer_policy() const { return referrer_policy_; }
  bool viewport_dependent() const { return viewport_dependent_; }
  // The fallback tree's text holder, while the tree exists.
  Element* alt_text_holder() const { return alt_text_holder_; }

 private:
  void SetFormOwner(HtmlElement* form);
  bool ShouldShowPrimaryContent() const;
  void UpdateAltTextHolder();

  std::unique_ptr<ElementImageLoader> image_loader_;
  HtmlElement* form_owner_ = nullptr;
  InternedString best_fit_url_;
  float image_device_pixel_ratio_ = 1.0f;
  Element* picture_source_ = nullptr;
  Element* alt_text_holder_ = nullptr;
  ViewportChangeListener* viewport_listener_ = nullptr;
  uint8_t layout_disposition_ = kImagePrimaryContent;
  uint32_t flags_;
  uint8_t referrer_policy_ = 1;
  bool viewport_dependent_ = false;
};

// The Image constructor's interface object (new Image(width, height)).
extern const WrapperTypeRecord kImageConstructorRecord;

// The image element of `node`, or null.
ImageElement* ToImageElement(Node* node);

}  // namespace engine

#endif  // ENGINE_HTML_ELEMENTS_IMAGE_ELEMENT_H_
