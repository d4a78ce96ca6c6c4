/*
 * Exercises the image element against a fake fetcher, so that loads start when an attribute is set
 * and end when the test says so. The fixture installs the fetcher and the HTML element factories,
 * then makes the document active, since sources are not selected otherwise. A test sets
 * attributes, picks the content by its resolved URL through Content(), and calls Load or FailLoad
 * on it, which notifies the element at once. After each test the count of live images must be back
 * where it began, so an image that outlives its document fails the test that made it.
 */
#include "engine/html/elements/image_element.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>

#include "engine/bindings/contexts/lifecycle_notifier.h"
#include "engine/css/computed/style_flags.h"
#include "engine/css/properties/style_ids.h"
#include "engine/css/values/property_set.h"
#include "engine/css/values/style_image.h"
#include "engine/css/values/style_value.h"
#include "engine/dom/hooks/dom_services.h"
#include "engine/dom/names/dom_names.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/document_lifecycle.h"
#include "engine/dom/nodes/execution_context.h"
#include "engine/dom/nodes/test/dom_test_support.h"
#include "engine/heap/gc_allocation.h"
#include "engine/heap/gc_collection.h"
#include "engine/html/elements/element_image_loader.h"
#include "engine/html/elements/html_element_classes.h"
#include "engine/html/elements/image_alt_text_fallback.h"
#include "engine/html/html_names.h"
#include "gfx2d/bitmap.h"
#include "runtime_base/style/computed_style.h"

namespace engine {
namespace {

// Content whose outcome the test decides.
class TestImageContent final : public StyleImageContent {
 public:
  // Content starts out loading, so an element given it stays incomplete until the test calls Load
  // or FailLoad.
  int32_t LoadingState() const override { return state_; }
  gfx2d::ISize ImageSize() const override {
    // There is no size before Load, nor after a failure that had no load before it.
    if (image_ == nullptr) return {};
    return {image_->width(), image_->height()};
  }
  base::RefPtr<gfx2d::Image> DecodedImage() const override { return image_; }

  // The image and the state are stored before the notification, because observers read both while
  // they are being notified.
  void Load(int32_t width, int32_t height) {
    gfx2d::Bitmap bitmap;
    EXPECT_TRUE(bitmap.Allocate(gfx2d::ImageInfo::MakeN32Premul(width, height)));
    bitmap.EraseColor(0xFF102030);
    image_ = gfx2d::Image::MakeFromBitmap(bitmap);
    state_ = kLoaded;
    NotifyImageChanged();
  }
  // Leaves image_ as it was, so content that never loaded has neither an image nor a size.
  void FailLoad() {
    state_ = kLoadFailed;
    NotifyImageChanged();
  }

 private:
  int32_t state_ = kLoading;
  base::RefPtr<gfx2d::Image> image_;
};

// Answers every fetch with new content it keeps by URL; a URL in `refused` gets none.
class TestImageFetcher final : public StyleImageFetcher {
 public:
  StyleImageContent* FetchImage(Document&, const StyleImageRequest& request) override {
    // Recorded before the refusal below, so a refused URL still appears among the requests.
    requests.push_back(request.url);
    cross_origins.push_back(request.cross_origin);
    if (request.url == refused) return nullptr;
    auto* content = MakeGarbageCollected<TestImageContent>();
    // Fetching a URL again replaces its entry, so the map leads to the newest content for that
    // URL.
    contents[request.url] = content;
    return content;
  }
  std::vector<std::string> requests;
  std::vector<int32_t> cross_origins;
  std::map<std::string, TestImageContent*> contents;
  std::string refused;
};

class ImageElementTest : public DomTest {
 protected:
  void SetUp() override {
    DomTest::SetUp();
    // Must precede the first NewElement of an HTML tag: with these factories "img" becomes an
    // ImageElement.
    scope_ = std::make_unique<ScopedDomServices>(DomServices{.html = GetHtmlElementFactoryHooks()});
    saved_fetcher_ = GetStyleImageFetcher();
    SetStyleImageFetcher(&fetcher_);
    html_ = NewElement("html");
    document()->AppendChild(html_, &errors_);
    // Setting src on an element of a document that is not active fetches nothing, as
    // SelectionHappensOnlyInAnActiveDocument shows.
    document()->SetLifecycleState(kLifecycleUpdatePending);
    // Clears away images left by earlier tests before the baseline is taken. Otherwise they could
    // be collected during this test and the final count would fall below it.
    ASSERT_TRUE(CollectGarbageNow());
    images_before_ = ImageElement::LiveImageCount();
  }
  // The fixture's document goes, and with it every image of the test, loading or not.
  void TearDown() override {
    // The earlier fetcher goes back in first, as fetcher_ is a member and ends with the fixture.
    // The count is compared last, after the base class has let go of the document.
    SetStyleImageFetcher(saved_fetcher_);
    scope_.reset();
    DomTest::TearDown();
    EXPECT_EQ(ImageElement::LiveImageCount(), images_before_);
  }

  ImageElement* NewImage() {
    // A null result means that the factories are not installed and a different element class was
    // made.
    auto* image = dynamic_cast<ImageElement*>(NewElement("img"));
    EXPECT_NE(image, nullptr);
    return image;
  }
  void Set(Element* element, const char* name, const char* value) {
    element->SetAttributeByName(Str(name), Str(value), &errors_);
  }
  std::string Attribute(Element* element, const char* name) {
    return Utf8Text(element->GetAttributeByName(Str(name)));
  }
  // The text of `property` in the element's presentation style ("" without).
  std::string StyleText(HtmlElement* element, int32_t property) {
    MutablePropertySet* style = PresentationAttributeStyle(*element);
    if (style == nullptr) return "";
    const StyleValue* value = style->GetPropertyValue(property);
    return value != nullptr ? Utf8Text(value->ToText()) : "";
  }
  // Looking up a URL that was not fetched inserts a null entry, so checking the result against
  // null also checks that the fetch took place.
  TestImageContent* Content(const std::string& url) { return fetcher_.contents[url]; }

  std::unique_ptr<ScopedDomServices> scope_;
  TestImageFetcher fetcher_;
  StyleImageFetcher* saved_fetcher_ = nullptr;
  Element* html_ = nullptr;
  int64_t images_before_ = 0;
};

TEST_F(ImageElementTest, TheImageConstructorsWriteNonNegativeDecimalSizes) {
  struct Case {
    // Needs 64 bits so that -1 and 0xFFFFFFFF stay two different inputs; in 32 bits they would be
    // the same pattern.
    int64_t width;
    int64_t height;
    const char* width_text;
    const char* height_text;
  } cases[] = {
      {-1, 7, "0", "7"},
      {16, -5, "16", "0"},
      {0x7FFFFFFF, 0, "2147483647", "0"},
      // What an unsigned conversion makes of -1 is past 31 bits: 0 as well.
      {0xFFFFFFFFll, 3, "0", "3"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.width);
    ImageElement* image = ImageElement::CreateForScript(*document(), c.width, c.height);
    EXPECT_EQ(Attribute(image, "width"), c.width_text);
    EXPECT_EQ(Attribute(image, "height"), c.height_text);
    // Elements made by script must not carry the parser's flag.
    EXPECT_EQ(image->flags() & ImageElement::kFlagCreatedByParser, 0u);
  }
  ImageElement* only_width = ImageElement::CreateForScript(*document(), 4);
  EXPECT_EQ(Attribute(only_width, "width"), "4");
  // The attribute has to be missing, not "0", when no height was given.
  EXPECT_FALSE(only_width->HasAttributeByName(Str("height")));
}

// hspace sets the left and right margins and vspace the top and bottom ones. The two values
// differ, so that a mix-up of the axes would show.
TEST_F(ImageElementTest, SpacingAttributesMapToTheirOwnAxesMargins) {
  ImageElement* image = NewImage();
  Set(image, "hspace", "5");
  Set(image, "vspace", "7");
  Set(image, "width", "40");
  // A percentage must survive the mapping as a percentage instead of turning into pixels.
  Set(image, "height", "50%");
  Set(image, "valign", "top");
  struct Case {
    int32_t property;
    const char* text;
  } cases[] = {
      {kPropertyMarginLeft, "5px"},    {kPropertyMarginRight, "5px"}, {kPropertyMarginTop, "7px"},
      {kPropertyMarginBottom, "7px"},  {kPropertyWidth, "40px"},      {kPropertyHeight, "50%"},
      {kPropertyVerticalAlign, "top"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.property);
    EXPECT_EQ(StyleText(image, c.property), c.text);
  }
}

TEST_F(ImageElementTest, AltTextIsAltElseTitle) {
  ImageElement* image = NewImage();
  // With neither attribute the text is null, not empty.
  EXPECT_TRUE(image->AltText().IsNull());
  Set(image, "title", "a title");
  EXPECT_EQ(Utf8Text(image->AltText()), "a title");
  // An alt that is present but empty still wins over the title, and stays distinct from having no
  // text at all.
  Set(image, "alt", "");
  EXPECT_EQ(Utf8Text(image->AltText()), "");
  EXPECT_FALSE(image->AltText().IsNull());
}

TEST_F(ImageElementTest, WidthWithoutABoxFallsBackToTheNaturalWidthThenZero) {
  ImageElement* image = NewImage();
  // Does not parse as a length, so the width falls through to the natural width, which is 0 before
  // any load.
  Set(image, "width", "x");
  EXPECT_EQ(image->Width(), 0);
  Set(image, "src", "a.png");
  ASSERT_NE(Content("https://a.test/a.png"), nullptr);
  Content("https://a.test/a.png")->Load(30, 20);
  EXPECT_EQ(image->Width(), 30);
  EXPECT_EQ(image->Height(), 20);
  // Once the attribute parses it wins over the natural width of 30, which itself does not change.
  Set(image, "width", "12");
  EXPECT_EQ(image->Width(), 12);
  EXPECT_EQ(image->NaturalWidth(), 30);
}

TEST_F(ImageElementTest, ALoadFiresLoadAndReportsCompleteAndCurrentSrc) {
  ImageElement* image = NewImage();
  // With no source there is nothing to wait for, so the element counts as complete.
  EXPECT_TRUE(image->Complete());
  EXPECT_EQ(image->CurrentSrc(), "");
  Set(image, "src", "a.png");
  EXPECT_EQ(fetcher_.requests, std::vector<std::string>{"https://a.test/a.png"});
  EXPECT_FALSE(image->Complete());
  // Pending activity is what keeps a loading image alive although nothing else may refer to it.
  EXPECT_TRUE(image->HasPendingActivity());
  // Still loading: the image's own box, not the fallback.
  EXPECT_EQ(image->layout_disposition(), kImagePrimaryContent);
  // The URL was requested but is not current until the load has ended.
  EXPECT_EQ(image->CurrentSrc(), "");
  Content("https://a.test/a.png")->Load(3, 2);
  // Without a task runner the event has fired by now.
  EXPECT_TRUE(image->Complete());
  EXPECT_FALSE(image->HasPendingActivity());
  EXPECT_EQ(image->CurrentSrc(), "https://a.test/a.png");
  EXPECT_EQ(image->NaturalHeight(), 2);
  EXPECT_NE(image->ImageContents(), nullptr);
  EXPECT_EQ(image->layout_disposition(), kImagePrimaryContent);
  // The same source again keeps the content.
  Set(image, "src", "a.png");
  EXPECT_EQ(fetcher_.requests.size(), 1u);
  // Fetches again although the source is unchanged, which takes the requests from 1 to 2.
  image->ForceReload();
  EXPECT_EQ(fetcher_.requests.size(), 2u);
}

// The crossorigin attribute's state reaches the fetch: use-credentials in any case, anonymous for
// any other value.
TEST_F(ImageElementTest, TheCrossOriginAttributeGivesTheFetchItsMode) {
  const struct {
    const char* value;  // null: no attribute
    int32_t mode;
  } cases[] = {{nullptr, kNoCrossOrigin},
               {"", kCrossOriginAnonymous},
               {"anonymous", kCrossOriginAnonymous},
               {"bogus", kCrossOriginAnonymous},
               {"use-credentials", kCrossOriginUseCredentials},
               {"USE-Credentials", kCrossOriginUseCredentials}};
  // Gives each case a file name of its own, c0.png, c1.png and so on, so that no two cases share a
  // URL.
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value != nullptr ? c.value : "(none)");
    ImageElement* image = NewImage();
    // crossorigin has to be set before src, because setting src starts the fetch with the mode of
    // that moment.
    if (c.value != nullptr) Set(image, "crossorigin", c.value);
    Set(image, "src", ("c" + std::to_string(n++) + ".png").c_str());
    // Calling back() on an empty vector is undefined, so a fetch that did not happen must stop the
    // test here.
    ASSERT_FALSE(fetcher_.cross_origins.empty());
    EXPECT_EQ(fetcher_.cross_origins.back(), c.mode);
  }
}

// However a load under way ends, the document gets its load-event delay back: the content loads
// or fails, the source goes, the element moves to another document, the document shuts down, or
// the element (never inserted, forgotten) is collected mid-load.
TEST_F(ImageElementTest, EveryEndOfALoadGivesTheLoadEventDelayBack) {
  enum class End { kLoaded, kFailed, kSourceRemoved, kMoved, kShutDown, kCollected };
  struct Case {
    const char* name;
    End end;
  } cases[] = {
      {"loaded", End::kLoaded},
      {"failed", End::kFailed},
      {"source removed", End::kSourceRemoved},
      {"moved", End::kMoved},
      {"shut down", End::kShutDown},
      {"collected", End::kCollected},
  };
  // The shutdown reaches the loader through its document's lifecycle.
  InstallExecutionContextLifecycleHooks();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new document per case starts with no delays, so the counts below belong to this one load.
    // The root handles keep document and image alive through a collection until they are cleared.
    GcRootHandle<Document> own(
        HtmlDocument::Create(DocumentInit::Create("https://a.test/", nullptr)));
    own->SetLifecycleState(kLifecycleUpdatePending);
    GcRootHandle<ImageElement> image(ImageElement::Create(*own, false));
    image->SetAttributeByName(Str("src"), Str("a.png"), &errors_);
    // The delay begins as soon as src is set, before the content has any outcome.
    ASSERT_EQ(own->load_event_delay_count(), 1);
    EXPECT_TRUE(image->image_loader().delays_load_event());
    const std::string url = "https://a.test/a.png";
    switch (c.end) {
      case End::kLoaded:
        Content(url)->Load(1, 1);
        break;
      case End::kFailed:
        Content(url)->FailLoad();
        break;
      case End::kSourceRemoved:
        image->RemoveAttributeByName(Str("src"));
        break;
      case End::kMoved:
        // The move ends the delay on the old document and starts one on the fixture's, hence 0
        // there and 1 here.
        document()->AdoptNode(image.Get(), &errors_);
        // It loads for its new document now.
        EXPECT_EQ(document()->load_event_delay_count(), 1);
        break;
      case End::kShutDown:
        own->SignalContextDestroyed();
        break;
      case End::kCollected:
        // The image was never inserted, so this handle was what held it, and clearing it lets the
        // collection take the image in mid-load.
        image = nullptr;
        ASSERT_TRUE(CollectGarbageNow());
        break;
    }
    EXPECT_EQ(own->load_event_delay_count(), 0);
    // Two cases are left out: the collected image no longer exists, and the moved one is rightly
    // still delaying its new document.
    if (image.Get() != nullptr && c.end != End::kMoved) {
      EXPECT_FALSE(image->image_loader().delays_load_event());
    }
  }
  // Undoes the installation above, so that later tests run without the lifecycle hooks.
  SetContextLifecycleHooks(nullptr);
  // The moved image, forgotten since, was collected with the last case.
  EXPECT_EQ(document()->load_event_delay_count(), 0);
}

// Follows one element from failure to recovery: the holder shows the title, then alt as soon as
// there is one, and a later successful load switches the layout back to the image.
TEST_F(ImageElementTest, AFailedLoadShowsTheAltTextElseTheTitle) {
  ImageElement* image = NewImage();
  Set(image, "title", "the title");
  html_->AppendChild(image, &errors_);
  Set(image, "src", "broken.png");
  Content("https://a.test/broken.png")->FailLoad();
  EXPECT_EQ(image->layout_disposition(), kImageFallbackContent);
  EXPECT_TRUE(image->Complete());
  // After a failure the chosen URL stays the current one.
  EXPECT_EQ(image->CurrentSrc(), "broken.png");
  Element* holder = image->alt_text_holder();
  ASSERT_NE(holder, nullptr);
  EXPECT_EQ(Utf8Text(holder->TextContent()), "the title");
  // alt wins over title; a title change while alt is present writes the alt text.
  Set(image, "alt", "the alt");
  EXPECT_EQ(Utf8Text(holder->TextContent()), "the alt");
  Set(image, "title", "another title");
  EXPECT_EQ(Utf8Text(holder->TextContent()), "the alt");
  // Setting alt to the text the holder shows leaves its text node alone.
  Node* text = holder->firstChild();
  Set(image, "alt", "the alt");
  EXPECT_EQ(holder->firstChild(), text);
  // A load that succeeds goes back to the image.
  Set(image, "src", "good.png");
  Content("https://a.test/good.png")->Load(1, 1);
  EXPECT_EQ(image->layout_disposition(), kImagePrimaryContent);
}

TEST_F(ImageElementTest, TheFallbackAdjustmentLeavesAnImageWithAnAuthorRootAlone) {
  ImageElement* image = NewImage();
  html_->AppendChild(image, &errors_);
  Set(image, "src", "");  // present but empty: no source, and a failure
  EXPECT_TRUE(HasNoImageSource(*image));
  EXPECT_EQ(image->layout_disposition(), kImageFallbackContent);
  ComputedStyle* style = ComputedStyle::Create();
  // The untouched box kind, kept for the second half, where the adjustment must leave it as it is.
  const uint32_t kind = style->BoxKind();
  // No source, no size, no alternative text: not displayed.
  CustomStyleForAltText(*image, style);
  EXPECT_EQ(style->BoxKind(), kDisplayNone);
  ComputedStyle::Release(style);
  // With a shadow root of the author's, the element's style is its own business.
  ImageElement* hosting = NewImage();
  html_->AppendChild(hosting, &errors_);
  // The root must exist before the failure that follows, because the failure is the moment at
  // which the fallback content would be built.
  ASSERT_NE(hosting->CreateLegacyShadowRoot(&errors_), nullptr);
  Set(hosting, "src", "");
  EXPECT_EQ(hosting->alt_text_holder(), nullptr);
  style = ComputedStyle::Create();
  CustomStyleForAltText(*hosting, style);
  // This image failed in the same way as the first, so the author's root is the one difference
  // that keeps it displayed.
  EXPECT_EQ(style->BoxKind(), kind);
  ComputedStyle::Release(style);
  // A srcset alone is a source.
  ImageElement* other = NewImage();
  Set(other, "srcset", "a.png 2x");
  EXPECT_FALSE(HasNoImageSource(*other));
}

TEST_F(ImageElementTest, ARefusedFetchCollapsesTheElement) {
  // The refusal has to be in place before src is set, as the fetch happens inside that call.
  fetcher_.refused = "https://a.test/blocked.png";
  ImageElement* image = NewImage();
  Set(image, "alt", "x");
  Set(image, "src", "blocked.png");
  html_->AppendChild(image, &errors_);
  // A refused fetch is not a failed load: the element collapses, and although alt is set no holder
  // for its text is built.
  EXPECT_EQ(image->layout_disposition(), kImageCollapsed);
  EXPECT_EQ(image->alt_text_holder(), nullptr);
  EXPECT_TRUE(image->Complete());
}

TEST_F(ImageElementTest, SourceSetDescriptorsCountAndDecideViewportDependence) {
  struct Case {
    const char* srcset;
    uint16_t counted;
    bool viewport_dependent;
    float ratio;
  } cases[] = {
      // Without a viewport the source size is the default 800: 300w is a density of 0.375.
      {"b.png 300w", kSourceSetWidthFeature, true, 800.0f / 300.0f},
      {"c.png 2x", kSourceSetDensityFeature, false, 0.5f},
      {"d.png", kSourceSetDensityFeature, false, 1.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.srcset);
    ImageElement* image = NewImage();
    html_->AppendChild(image, &errors_);
    // The cases share one document and two of them count the density feature, so each compares
    // with the count just before it.
    const int32_t before = document()->FeatureUseCount(c.counted);
    Set(image, "srcset", c.srcset);
    EXPECT_EQ(document()->FeatureUseCount(c.counted), before + 1);
    EXPECT_EQ(image->viewport_dependent(), c.viewport_dependent);
    // The ratio is the inverse of the density: 2x gives 1 / 2 = 0.5, and 300w over a source size
    // of 800 gives 800 / 300, about 2.67. The width descriptor is the case that depends on the
    // viewport, as its density comes from the source size.
    EXPECT_FLOAT_EQ(image->image_device_pixel_ratio(), c.ratio);
  }
  // The src attribute alone counts neither.
  const int32_t density = document()->FeatureUseCount(kSourceSetDensityFeature);
  ImageElement* plain = NewImage();
  Set(plain, "src", "e.png");
  // A plain src has the same density of 1 as the srcset "d.png", but must not be counted as a use
  // of srcset.
  EXPECT_EQ(document()->FeatureUseCount(kSourceSetDensityFeature), density);
  EXPECT_EQ(Utf8Text(plain->ImageSourceUrl()), "e.png");
}

// Candidates are tried in document order. The first source has an unsupported type, the second has
// no srcset, and the third matches although its type is written in capitals.
TEST_F(ImageElementTest, PictureSourcesAreChosenByTypeAndCountTheirSrc) {
  Element* picture = NewElement("picture");
  html_->AppendChild(picture, &errors_);
  Element* unsupported = NewElement("source");
  Set(unsupported, "src", "ignored.png");
  Set(unsupported, "srcset", "vector.svg");
  Set(unsupported, "type", "image/svg+xml");
  Element* empty = NewElement("source");
  Element* png = NewElement("source");
  Set(png, "srcset", "photo.png");
  Set(png, "type", "IMAGE/PNG");
  picture->AppendChild(unsupported, &errors_);
  picture->AppendChild(empty, &errors_);
  picture->AppendChild(png, &errors_);
  ImageElement* image = NewImage();
  // Set while the image is outside the picture, so the fallback is what it chooses at first;
  // insertion then makes it choose again.
  Set(image, "src", "fallback.png");
  picture->AppendChild(image, &errors_);
  // A lower bound, because the selection may run more than once and count the src attribute each
  // time.
  EXPECT_GE(document()->FeatureUseCount(kPictureSourceSrcDeprecation), 1);
  EXPECT_EQ(image->picture_source(), png);
  EXPECT_EQ(Utf8Text(image->ImageSourceUrl()), "photo.png");
  // The last request is the one that matters, since the fallback was requested before the image
  // entered the picture.
  EXPECT_EQ(fetcher_.requests.back(), "https://a.test/photo.png");
  // Outside a picture the image's own attributes choose.
  picture->RemoveChild(image, &errors_);
  Set(image, "src", "fallback.png");
  EXPECT_EQ(image->picture_source(), nullptr);
  EXPECT_EQ(Utf8Text(image->ImageSourceUrl()), "fallback.png");
}

TEST_F(ImageElementTest, SelectionHappensOnlyInAnActiveDocument) {
  document()->SetLifecycleState(kLifecycleConstructed);
  ImageElement* image = NewImage();
  Set(image, "src", "a.png");
  // The attribute is stored, but nothing is selected or fetched while the document is merely
  // constructed.
  EXPECT_TRUE(fetcher_.requests.empty());
  document()->SetLifecycleState(kLifecycleUpdatePending);
  // The same value again does fetch this time, because the first attempt started no load that
  // could be kept.
  Set(image, "src", "a.png");
  EXPECT_EQ(fetcher_.requests.size(), 1u);
}

TEST_F(ImageElementTest, ReflectionHelpers) {
  ImageElement* image = NewImage();
  // Images are draggable by default, and the attribute's value is compared without regard to case.
  EXPECT_TRUE(image->Draggable());
  Set(image, "draggable", "FALSE");
  EXPECT_FALSE(image->Draggable());
  EXPECT_FALSE(image->IsInteractiveContent());
  Set(image, "ismap", "");
  // ismap makes a server-side map as long as no usemap is present; adding usemap takes over and
  // makes the image interactive.
  EXPECT_TRUE(image->IsServerMap());
  Set(image, "usemap", "#m");
  EXPECT_TRUE(image->IsInteractiveContent());
  EXPECT_FALSE(image->IsServerMap());
  EXPECT_TRUE(image->HasFlag(kNodeIsLink));
  Set(image, "src", "x/y.png");
  EXPECT_EQ(image->Src(), "https://a.test/x/y.png");
}

}  // namespace
}  // namespace engine
