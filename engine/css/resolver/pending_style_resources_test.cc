/*
 * Drives the two-step image loading of a style: GetStyleImage hands out a placeholder or a
 * finished image, and the load step then swaps the placeholders for loaded ones. Some tests call
 * PendingStyleResources directly on a bare style, while others send declaration text through the
 * whole resolution and read the computed text back. Both kinds share a fetcher that logs its
 * requests, so a test can tell what was fetched, in which mode and how often. The last two tests
 * cover the url() references of filters and clip paths, which are resolved against the document's
 * URL and fetch nothing here.
 */
#include "engine/css/resolver/pending_style_resources.h"

#include <algorithm>
#include <string>
#include <vector>

#include "engine/css/computed/computed_style_values.h"
#include "engine/css/parser/style_parser_context.h"
#include "engine/css/parser/style_property_parser.h"
#include "engine/css/properties/style_ids.h"
#include "engine/css/properties/test/style_dump.h"
#include "engine/css/resolver/property_appliers.h"
#include "engine/css/resolver/style_resolution_engine.h"
#include "engine/css/resolver/style_resolution_state.h"
#include "engine/css/values/image_style_values.h"
#include "engine/css/values/property_set.h"
#include "engine/css/values/style_image.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/element.h"
#include "engine/dom/nodes/test/dom_test_support.h"
#include "engine/heap/gc_allocation.h"
#include "engine/heap/gc_collection.h"
#include "gtest/gtest.h"
#include "runtime_base/style/style_content_data.h"

namespace engine {
namespace {

// Content for every request, each URL's content made once, and a log of the requests.
class CountingFetcher final : public StyleImageFetcher {
 public:
  // Allocates new content on each call and answers at once, so nothing in these tests waits for a
  // load. A repeated request is not merged with the one before it: when two values name the same
  // URL, the log shows two entries.
  StyleImageContent* FetchImage(Document&, const StyleImageRequest& request) override {
    requests.push_back(request.url + " mode " + std::to_string(request.cross_origin));
    return MakeGarbageCollected<StyleImageContent>();
  }
  // Kept in the order of the calls. Most tests compare the whole vector, so order and repeats both
  // count. The log grows over all cases of a table unless the test clears it between them.
  std::vector<std::string> requests;
};

class PendingStyleResourcesTest : public DomTest {
 protected:
  // The base class sets up first, and then the counting fetcher takes the place of whatever
  // fetcher was installed. Without it an image load would not reach the log.
  void SetUp() override {
    DomTest::SetUp();
    SetStyleImageFetcher(&fetcher_);
  }
  // Undoes SetUp in reverse order. The installed pointer refers to a member of this fixture, so it
  // has to be cleared before the fixture is destroyed or it would dangle.
  void TearDown() override {
    SetStyleImageFetcher(nullptr);
    DomTest::TearDown();
  }

  // The first layer's value of background-image text.
  static const StyleValue* ImageValue(const char* text) {
    const StyleParserContext* context = StyleParserContext::Create(kStandardParserMode, 0, nullptr);
    const StyleValue* value = StylePropertyParser::ParseValueForProperty(kPropertyBackgroundImage,
                                                                         StyleText(text), *context);
    // The property parses to a list with one item per layer, and GetStyleImage wants the item
    // itself: a list falls into its default case and gives null. A failed parse stays null here,
    // which is why the first test asserts on the value before using it.
    if (value != nullptr && value->IsA(StyleValueClass::kList)) {
      value = To<StyleValueList>(*value).item(0);
    }
    return value;
  }

  // The style of a new element under the root, from `declarations`.
  ComputedStyle* Resolve(const char* declarations) {
    // Each call builds a new element and a new declaration set, so no parsed value is shared
    // between two calls. An image cached on the value of one call therefore never serves the next,
    // and a URL used in two cases is fetched twice.
    Element* element = NewElement("div");
    document()->AppendChild(element, &errors_);
    MutablePropertySet* set = MutablePropertySet::Create(0);
    set->ParseDeclarationList(StyleText(declarations), nullptr);
    MatchedDeclarationList list;
    list.SetAuthorStartIndex();
    list.AddDeclarations(set, true);
    list.AddOriginBoundary();
    StyleResolutionEngine engine(document());
    // The style comes back with its surviving placeholders already replaced, since loading is the
    // last step of the resolution. The caller has to hand it back with ComputedStyle::Release.
    return engine.ResolveElementStyle(element, list, nullptr, {});
  }

  // gtest builds a new fixture object for each TEST_F, so the log starts empty in every test.
  CountingFetcher fetcher_;
};

TEST_F(PendingStyleResourcesTest, ImagesArePendingUnlessNothingNeedsLoading) {
  // The three possible answers of GetStyleImage: null for a value that is no image, a placeholder
  // that also records the property, or a generated image that is ready at once and records
  // nothing.
  enum Expect { kNone, kPending, kGenerated };
  struct Case {
    const char* text;
    Expect expect;
  } cases[] = {
      {"url(https://a.example/a.png)", kPending},
      {"image-set(url(https://a.example/a.png) 1x)", kPending},
      // A cross-fade waits for its images.
      {"cross-fade(url(https://a.example/a.png), url(https://a.example/b.png), 50%)", kPending},
      {"linear-gradient(red, blue)", kGenerated},
      {"radial-gradient(red, blue)", kGenerated},
      {"conic-gradient(red, blue)", kGenerated},
      {"none", kNone},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const StyleValue* value = ImageValue(c.text);
    ASSERT_NE(value, nullptr);
    // Made anew for each case because the set of recorded properties only grows. With a shared
    // object, the url() case would leave background-image recorded and the check for the gradients
    // would fail.
    PendingStyleResources resources(document(), 1);
    const ComputedImage* image = resources.GetStyleImage(kPropertyBackgroundImage, *value);
    switch (c.expect) {
      case kNone:
        EXPECT_EQ(image, nullptr);
        break;
      case kPending:
        ASSERT_NE(image, nullptr);
        EXPECT_TRUE(image->IsPending());
        // The way back from the placeholder to its value is what loading depends on:
        // LoadPendingImage gets nothing but the placeholder and picks its branch by the class of
        // the value behind it.
        EXPECT_EQ(ValueOfComputedImage(*image), value);
        // The same value gives the same placeholder.
        EXPECT_EQ(resources.GetStyleImage(kPropertyBackgroundImage, *value), image);
        break;
      case kGenerated:
        ASSERT_NE(image, nullptr);
        // A gradient needs no resource, so it skips the placeholder stage. Its image is cached on
        // the value and made on the first request.
        EXPECT_EQ(image->kind(), ComputedImage::kGenerated);
        EXPECT_EQ(ValueOfComputedImage(*image), value);
        break;
    }
    // Only placeholders record their property.
    EXPECT_EQ(resources.HasPendingProperty(kPropertyBackgroundImage), c.expect == kPending);
  }
  // A paint image always registers with the style that paints it.
  const StyleValue* paint = MakeStyleValue<PaintImageValue>(InternedString("ripple"));
  PendingStyleResources resources(document(), 1);
  const ComputedImage* image = resources.GetStyleImage(kPropertyBackgroundImage, *paint);
  ASSERT_NE(image, nullptr);
  // A paint image fetches nothing either, yet it takes the placeholder route, unlike a gradient.
  // The generated image appears only when LoadPendingImage runs for a particular style.
  EXPECT_TRUE(image->IsPending());
  ComputedStyle* style = ComputedStyle::Create();
  // The placeholder is passed in directly and was never stored in the style. LoadPendingImage
  // returns the replacement without writing it anywhere; storing it is the work of
  // LoadStyleImages.
  const ComputedImage* loaded =
      resources.LoadPendingImage(*style, static_cast<const PendingComputedImage&>(*image), 0);
  ASSERT_NE(loaded, nullptr);
  EXPECT_EQ(loaded->kind(), ComputedImage::kGenerated);
  EXPECT_TRUE(static_cast<const GeneratedComputedImage*>(loaded)->needs_client_registration());
  ComputedStyle::Release(style);
  // Nothing is fetched before loading.
  EXPECT_TRUE(fetcher_.requests.empty());
}

TEST_F(PendingStyleResourcesTest, AFirstSeenImageIsPendingAndACachedOneIsReturned) {
  const StyleValue* value = ImageValue("url(https://a.example/a.png)");
  PendingStyleResources first(document(), 1);
  const ComputedImage* pending = first.GetStyleImage(kPropertyBackgroundImage, *value);
  // The check for IsPending has to come before the static_cast below, which is valid only for a
  // real placeholder.
  ASSERT_TRUE(pending != nullptr && pending->IsPending());
  ComputedStyle* style = ComputedStyle::Create();
  // Shape images load with anonymous cross-origin mode.
  const ComputedImage* loaded = first.LoadPendingImage(
      *style, static_cast<const PendingComputedImage&>(*pending), kCrossOriginAnonymous);
  ASSERT_NE(loaded, nullptr);
  ASSERT_NE(loaded->AsStyleImage(), nullptr);
  EXPECT_FALSE(loaded->AsStyleImage()->IsInvalid());
  // A later resolution takes the cached image at once and records nothing.
  PendingStyleResources second(document(), 1);
  // The fetched image is cached on the value and not in the resources object, so a second object
  // finds it. The lookup does not compare cross-origin modes: the image loaded in anonymous mode
  // above is returned as it is for background-image.
  EXPECT_EQ(second.GetStyleImage(kPropertyBackgroundImage, *value), loaded);
  EXPECT_EQ(second.pending_property_count(), 0u);
  // One entry for two resolutions shows that the second took the cached image. Its "mode 1" shows
  // that the argument of LoadPendingImage reached the fetcher.
  EXPECT_EQ(fetcher_.requests, std::vector<std::string>{"https://a.example/a.png mode 1"});
  ComputedStyle::Release(style);
}

TEST_F(PendingStyleResourcesTest, ACrossFadeLoadsItsImagesThenIsGenerated) {
  const StyleValue* value =
      ImageValue("cross-fade(url(https://a.example/a.png), url(https://a.example/b.png), 50%)");
  PendingStyleResources first(document(), 1);
  const ComputedImage* pending = first.GetStyleImage(kPropertyBackgroundImage, *value);
  ASSERT_TRUE(pending != nullptr && pending->IsPending());
  ComputedStyle* style = ComputedStyle::Create();
  const ComputedImage* loaded =
      first.LoadPendingImage(*style, static_cast<const PendingComputedImage&>(*pending), 0);
  ASSERT_NE(loaded, nullptr);
  // Loading a cross-fade fetches its two inputs but returns neither of them. The result is the
  // generated image that blends them, and it is this image that a style stores.
  EXPECT_EQ(loaded->kind(), ComputedImage::kGenerated);
  EXPECT_TRUE(static_cast<const GeneratedComputedImage*>(loaded)->fixed_size());
  // The inputs are requested in the order they are written. LoadSubimages receives only the
  // document, so the cross_origin argument of LoadPendingImage plays no part in their mode.
  EXPECT_EQ(fetcher_.requests, (std::vector<std::string>{"https://a.example/a.png mode 0",
                                                         "https://a.example/b.png mode 0"}));
  // With both images fetched nothing waits any more.
  PendingStyleResources second(document(), 1);
  // IsPending is now false for the value, so GetStyleImage goes straight to the generated image.
  // That one is made once per value, hence the same pointer as before.
  EXPECT_EQ(second.GetStyleImage(kPropertyBackgroundImage, *value), loaded);
  EXPECT_FALSE(second.HasPendingProperty(kPropertyBackgroundImage));
  ComputedStyle::Release(style);
}

TEST_F(PendingStyleResourcesTest, AnImageSetChosenForScaleOneIsPendingAtScaleTwo) {
  const StyleValue* value =
      ImageValue("image-set(url(https://a.example/a.png) 1x, url(https://a.example/b.png) 2x)");
  // One style serves both scales. LoadPendingImage leaves it untouched, so the outcome depends
  // only on the value and on the scale held by each resources object.
  ComputedStyle* style = ComputedStyle::Create();
  PendingStyleResources at_one(document(), 1);
  const ComputedImage* pending = at_one.GetStyleImage(kPropertyBackgroundImage, *value);
  ASSERT_TRUE(pending != nullptr && pending->IsPending());
  const ComputedImage* chosen =
      at_one.LoadPendingImage(*style, static_cast<const PendingComputedImage&>(*pending), 0);
  ASSERT_NE(chosen, nullptr);
  EXPECT_EQ(chosen->AsStyleImage()->Url().string(), StyleText("https://a.example/a.png"));
  PendingStyleResources again_at_one(document(), 1);
  // The set remembers the image it chose together with the scale it chose it for. Both are 1 here,
  // so the cached image is returned and nothing new is fetched.
  EXPECT_EQ(again_at_one.GetStyleImage(kPropertyBackgroundImage, *value), chosen);

  PendingStyleResources at_two(document(), 2);
  // The held image was chosen for scale 1 and this object asks for 2, so the cache does not fit.
  // The set becomes pending again and its property is recorded, although one of its candidates is
  // already loaded.
  const ComputedImage* pending_at_two = at_two.GetStyleImage(kPropertyBackgroundImage, *value);
  ASSERT_NE(pending_at_two, nullptr);
  EXPECT_TRUE(pending_at_two->IsPending());
  EXPECT_TRUE(at_two.HasPendingProperty(kPropertyBackgroundImage));
  const ComputedImage* chosen_at_two =
      at_two.LoadPendingImage(*style, static_cast<const PendingComputedImage&>(*pending_at_two), 0);
  EXPECT_EQ(chosen_at_two->AsStyleImage()->Url().string(), StyleText("https://a.example/b.png"));
  // Only the chosen candidate is fetched at each scale: a.png for 1, then b.png for 2. The
  // repeated lookup at scale 1 adds no entry.
  EXPECT_EQ(fetcher_.requests, (std::vector<std::string>{"https://a.example/a.png mode 0",
                                                         "https://a.example/b.png mode 0"}));
  ComputedStyle::Release(style);
}

// In the last two cases background-image stays recorded after its placeholder is gone, because
// overriding a value does not remove the record. LoadStyleImages therefore looks at the layers
// themselves and does nothing when it finds no placeholder there.
TEST_F(PendingStyleResourcesTest, OnlyTheImagesThatSurviveTheCascadeLoad) {
  struct Case {
    const char* declarations;
    std::vector<std::string> requests;
    // What the finished first layer holds.
    bool has_image;
  } cases[] = {
      {"background-image: url(https://a.example/a.png)", {"https://a.example/a.png mode 0"}, true},
      // An overridden image is never fetched.
      {"background-image: url(https://a.example/a.png); background-image: "
       "url(https://a.example/b.png)",
       {"https://a.example/b.png mode 0"},
       true},
      // The property received a placeholder, then a value without images: nothing loads.
      {"background-image: url(https://a.example/c.png); background-image: none", {}, false},
      {"background-image: url(https://a.example/d.png); background: red", {}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.declarations);
    // Each case lists exactly its own requests, so the entries of the case before must go.
    fetcher_.requests.clear();
    ComputedStyle* style = Resolve(c.declarations);
    ASSERT_NE(style, nullptr);
    EXPECT_EQ(fetcher_.requests, c.requests);
    const runtime_base::StyleImage* slot = style->layers().first.image;
    // Asserted rather than expected: "none" and the background shorthand have to leave a null
    // slot, and an image has to leave a filled one, before the slot is read below.
    ASSERT_EQ(slot != nullptr, c.has_image);
    if (slot != nullptr) {
      EXPECT_FALSE(ComputedImageOfSlot(slot)->IsPending());
      ASSERT_NE(ComputedImageOfSlot(slot)->AsStyleImage(), nullptr);
    }
    ComputedStyle::Release(style);
  }
}

// Goes through four places where a style keeps images: the background layers, the mask layers, the
// content items and the list-style image. The last mask case reads background-image and expects
// "none", which would fail if both properties wrote to the same layer chain.
TEST_F(PendingStyleResourcesTest, ImagesOfLayersAndContentReadBackAsTheirValues) {
  struct Case {
    const char* declarations;
    int32_t property;
    const char* expected;
  } cases[] = {
      {"background-image: url(https://a.example/a.png)", kPropertyBackgroundImage,
       "url(\"https://a.example/a.png\")"},
      {"background-image: linear-gradient(red, blue), url(https://a.example/a.png), none",
       kPropertyBackgroundImage,
       "linear-gradient(red, blue), url(\"https://a.example/a.png\"), none"},
      // Strings join around an image item, which keeps its place.
      {"content: \"a\" url(https://a.example/b.png) \"c\" \"d\"", kPropertyContent,
       "\"a\" url(\"https://a.example/b.png\") \"cd\""},
      {"content: linear-gradient(red, blue)", kPropertyContent, "linear-gradient(red, blue)"},
      {"list-style-image: url(https://a.example/l.png)", kPropertyListStyleImage,
       "url(\"https://a.example/l.png\")"},
      {"list-style-image: url(https://a.example/x.png); list-style-image: none",
       kPropertyListStyleImage, "none"},
      // Mask layers keep images of their own.
      {"-webkit-mask-image: linear-gradient(red, blue), none", kPropertyWebkitMaskImage,
       "linear-gradient(red, blue), none"},
      {"-webkit-mask-image: linear-gradient(red, blue)", kPropertyBackgroundImage, "none"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.declarations);
    ComputedStyle* style = Resolve(c.declarations);
    ASSERT_NE(style, nullptr);
    // The text is produced from the finished style, so it also shows that a loaded or generated
    // image still leads back to the value it was made from. A slot without an image reads as
    // "none" and keeps its position in the layer list.
    EXPECT_EQ(StyleTextUtf8(ComputedTextForProperty(c.property, *style)), c.expected);
    ComputedStyle::Release(style);
  }
  // Each value fetched its image once (two values name a.png), the content image with its style.
  EXPECT_EQ(fetcher_.requests,
            (std::vector<std::string>{
                "https://a.example/a.png mode 0", "https://a.example/a.png mode 0",
                "https://a.example/b.png mode 0", "https://a.example/l.png mode 0"}));
}

// A style keeps the image values its slots name alive: the declarations they came from may be
// gone (here nothing holds them) when a collection runs before the style is painted or read.
TEST_F(PendingStyleResourcesTest, AStylesImagesOutliveTheirDeclarations) {
  // The cases spread over the places that hold image slots: both layer chains, content items, the
  // list-style image, the edge image record, the shape and the cursor entries. Each has to keep
  // its image alive by itself, so a new kind of slot needs a case here too.
  struct Case {
    const char* declarations;
    int32_t property;
    const char* expected;
  } cases[] = {
      {"background-image: none, linear-gradient(red, blue), radial-gradient(red, blue)",
       kPropertyBackgroundImage, "none, linear-gradient(red, blue), radial-gradient(red, blue)"},
      {"background-image: url(https://a.example/a.png)", kPropertyBackgroundImage,
       "url(\"https://a.example/a.png\")"},
      {"-webkit-mask-image: conic-gradient(red, blue)", kPropertyWebkitMaskImage,
       "conic-gradient(red, blue)"},
      {"content: \"a\" linear-gradient(red, blue)", kPropertyContent,
       "\"a\" linear-gradient(red, blue)"},
      {"list-style-image: linear-gradient(red, blue)", kPropertyListStyleImage,
       "linear-gradient(red, blue)"},
      {"border-image-source: linear-gradient(red, blue)", kPropertyBorderImageSource,
       "linear-gradient(red, blue)"},
      {"shape-outside: linear-gradient(red, blue)", kPropertyShapeOutside,
       "linear-gradient(red, blue)"},
      {"cursor: url(https://a.example/c.png) 1 2, auto", kPropertyCursor,
       "url(\"https://a.example/c.png\") 1 2, auto"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.declarations);
    ComputedStyle* style = Resolve(c.declarations);
    ASSERT_NE(style, nullptr);
    // Runs after Resolve has returned, when its declaration set is out of reach. The slots are
    // then what keeps the images and their values alive, through the rooting that
    // PendingStyleResources installs when it is constructed. Without that rooting the read below
    // would follow pointers into collected memory.
    ASSERT_TRUE(CollectGarbageNow());
    EXPECT_EQ(StyleTextUtf8(ComputedTextForProperty(c.property, *style)), c.expected);
    ComputedStyle::Release(style);
  }
}

// A style holds either a shape, a box, both, or an image for this property. The fetches here log
// as "mode 1", since LoadStyleImages passes kCrossOriginAnonymous for shape-outside, while the
// other properties it handles pass kNoCrossOrigin.
TEST_F(PendingStyleResourcesTest, FloatAreaShapesReadBackAsShapeBoxOrImage) {
  struct Case {
    const char* declarations;
    const char* expected;
  } cases[] = {
      {"", "none"},
      {"shape-outside: circle(5px); shape-outside: none", "none"},
      // A shape alone keeps no box; a box follows its shape whichever came first.
      {"shape-outside: circle(10px at 0 0)", "circle(10px at 0% 0%)"},
      {"shape-outside: content-box inset(2px)", "inset(2px) content-box"},
      {"shape-outside: polygon(0 0, 10px 0, 0 10px) padding-box",
       "polygon(0px 0px, 10px 0px, 0px 10px) padding-box"},
      // A box alone.
      {"shape-outside: border-box", "border-box"},
      {"shape-outside: margin-box", "margin-box"},
      {"shape-outside: margin-box ellipse()", "ellipse(at 50% 50%) margin-box"},
      // Images: generated at once, fetched (in anonymous mode) after the cascade.
      {"shape-outside: linear-gradient(red, blue)", "linear-gradient(red, blue)"},
      {"shape-outside: url(https://a.example/s.png)", "url(\"https://a.example/s.png\")"},
      {"shape-outside: url(https://a.example/t.png); shape-outside: border-box", "border-box"},
      // Refused values leave the initial value.
      {"shape-outside: border-box padding-box", "none"},
      {"shape-outside: circle() url(https://a.example/u.png)", "none"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.declarations);
    ComputedStyle* style = Resolve(c.declarations);
    ASSERT_NE(style, nullptr);
    EXPECT_EQ(StyleTextUtf8(ComputedTextForProperty(kPropertyShapeOutside, *style)), c.expected);
    const runtime_base::ShapeSpec* spec = style->extra().shape_outside.get();
    // Both tests are needed: the style may have no shape record at all, and a record for a shape
    // or a box alone has no image.
    if (spec != nullptr && spec->image != nullptr) {
      EXPECT_FALSE(ComputedImageOfSlot(spec->image)->IsPending());
    }
    ComputedStyle::Release(style);
  }
  // Only the image that survived the cascade was fetched.
  EXPECT_EQ(fetcher_.requests, (std::vector<std::string>{"https://a.example/s.png mode 1"}));
}

// In the zoom case 1em is 16px at the default font size, and the text still says 16px under zoom
// 2, so the zoom does not show in the computed value.
TEST_F(PendingStyleResourcesTest, ReflectionsReadBackTheirSideOffsetAndMask) {
  struct Case {
    const char* declarations;
    const char* expected;
  } cases[] = {
      {"", "none"},
      {"-webkit-box-reflect: above; -webkit-box-reflect: none", "none"},
      {"-webkit-box-reflect: below", "below 0px"},
      {"-webkit-box-reflect: above 5px", "above 5px"},
      {"-webkit-box-reflect: left 10%", "left 10%"},
      {"zoom: 2; -webkit-box-reflect: right 1em", "right 16px"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.declarations);
    ComputedStyle* style = Resolve(c.declarations);
    ASSERT_NE(style, nullptr);
    EXPECT_EQ(StyleTextUtf8(ComputedTextForProperty(kPropertyWebkitBoxReflect, *style)),
              c.expected);
    ComputedStyle::Release(style);
  }
  // Without a mask value the mask keeps its defaults: no slices, the middle filled, automatic
  // widths.
  ComputedStyle* plain = Resolve("-webkit-box-reflect: below 3px");
  const runtime_base::ReflectionSpec* reflect = plain->extra().box_reflect.get();
  ASSERT_NE(reflect, nullptr);
  EXPECT_EQ(reflect->offset, runtime_base::Length::Fixed(3));
  // The mask record exists even when no mask was written, so its presence does not mean there is
  // an image. That is why loading looks at the record's image as well before it copies anything.
  ASSERT_TRUE(reflect->mask);
  for (int side = 0; side < 4; ++side) {
    EXPECT_EQ(reflect->mask->slices[side], runtime_base::Length::Fixed(0));
    EXPECT_TRUE(reflect->mask->widths[side].length.IsAuto());
  }
  // Bit 0 of the flags stands for the filled middle, which the masked case below prints as "fill"
  // after its slices.
  EXPECT_EQ(reflect->mask->flags & 1u, 1u);
  EXPECT_EQ(reflect->mask->image(), nullptr);
  ComputedStyle::Release(plain);
  // A mask image is fetched after the cascade and reads back with the mask's slices.
  ComputedStyle* masked =
      Resolve("-webkit-box-reflect: below 2px url(https://a.example/r.png) 10 / 4px");
  std::string text = StyleTextUtf8(ComputedTextForProperty(kPropertyWebkitBoxReflect, *masked));
  // rfind with position 0 can match only at the start, so this is a test for a prefix. What
  // follows the width 4px in the text is left open.
  EXPECT_EQ(text.rfind("below 2px url(\"https://a.example/r.png\") 10 fill / 4px", 0), 0u) << text;
  ASSERT_NE(masked->extra().box_reflect->mask->image(), nullptr);
  EXPECT_FALSE(ComputedImageOfSlot(masked->extra().box_reflect->mask->image())->IsPending());
  ComputedStyle::Release(masked);
  // The earlier cases name no image, so the mask's fetch is the only entry. It also shows that the
  // image went through the deferred load in plain mode.
  EXPECT_EQ(fetcher_.requests, (std::vector<std::string>{"https://a.example/r.png mode 0"}));
}

TEST_F(PendingStyleResourcesTest, WithoutADocumentThePlaceholderStays) {
  const StyleValue* value = ImageValue("url(https://a.example/a.png)");
  PendingStyleResources resources(nullptr, 1);
  ComputedStyle* style = ComputedStyle::Create();
  // Without a document GetStyleImage still hands out a placeholder and records the property; only
  // the loading depends on the document.
  const ComputedImage* pending = resources.GetStyleImage(kPropertyBackgroundImage, *value);
  style->MutableLayers()->first.image = ToImageSlot(pending);
  // The property is recorded and the layer is pending, so the loop does reach LoadSlot.
  // LoadPendingImage gives null there, and LoadSlot then returns the old slot instead of clearing
  // it, so the value can still be read from the style.
  resources.LoadStyleImages(*style);
  EXPECT_EQ(ComputedImageOfSlot(style->layers().first.image), pending);
  EXPECT_TRUE(fetcher_.requests.empty());
  ComputedStyle::Release(style);
}

TEST_F(PendingStyleResourcesTest, EveryLayerAndEveryRecordedFieldIsLoaded) {
  const StyleValue* a = ImageValue("url(https://a.example/a.png)");
  const StyleValue* b = ImageValue("url(https://a.example/b.png)");
  const StyleValue* gradient = ImageValue("linear-gradient(red, blue)");
  const StyleValue* mask = ImageValue("url(https://a.example/m.png)");
  PendingStyleResources resources(document(), 1);
  ComputedStyle* style = ComputedStyle::Create();
  runtime_base::LayerRecord* first = &style->MutableLayers()->first;
  first->image = ToImageSlot(resources.GetStyleImage(kPropertyBackgroundImage, *a));
  runtime_base::LayerRecord* second = first->AppendLayer();
  // The gradient is already finished when it is stored, between two placeholders. The load step
  // has to pass over it unchanged and go on to the third layer.
  second->image = ToImageSlot(resources.GetStyleImage(kPropertyBackgroundImage, *gradient));
  runtime_base::LayerRecord* third = second->AppendLayer();
  third->image = ToImageSlot(resources.GetStyleImage(kPropertyBackgroundImage, *b));
  style->MutableExtra()->mask_layers.image =
      ToImageSlot(resources.GetStyleImage(kPropertyWebkitMaskImage, *mask));
  // A placeholder in a field whose property was never recorded stays as it is.
  const ComputedImage* unrecorded =
      PendingStyleResources(document(), 1)
          .GetStyleImage(kPropertyContent, *ImageValue("url(https://a.example/z.png)"));
  // The content item takes its placeholder from a temporary resources object, so the object under
  // test never learns of kPropertyContent. LoadStyleImages visits recorded properties only and
  // does not search the style for other placeholders.
  auto content = runtime_base::StyleGroupRef<runtime_base::ContentList>::Create();
  runtime_base::ContentItem item;
  item.kind = runtime_base::ContentItem::kImage;
  item.image = unrecorded;
  runtime_base::ContentList::MutableAccess(&content)->items.push_back(item);
  style->MutableExtra()->content = std::move(content);
  resources.LoadStyleImages(*style);

  // Read again from the style rather than through the pointer taken before loading, because
  // MutableLayers may have given the style a new copy of the group.
  const runtime_base::LayerRecord& layers = style->layers().first;
  EXPECT_EQ(ComputedImageOfSlot(layers.image), To<ImageStyleValue>(*a).cached_image());
  EXPECT_EQ(ComputedImageOfSlot(layers.next()->image)->kind(), ComputedImage::kGenerated);
  EXPECT_EQ(ComputedImageOfSlot(layers.next()->next()->image),
            To<ImageStyleValue>(*b).cached_image());
  EXPECT_EQ(ComputedImageOfSlot(style->extra().mask_layers.image),
            To<ImageStyleValue>(*mask).cached_image());
  EXPECT_EQ(style->extra().content->items[0].image, unrecorded);
  // Three requests for a.png, b.png and m.png; z.png is not among them. Only the number is
  // compared: LoadStyleImages walks the buckets of a hash table, so the order between background
  // and mask follows the table and not the order of recording.
  EXPECT_EQ(fetcher_.requests.size(), 3u);
  ComputedStyle::Release(style);
}

// The border image and the mask box image, set whole and by part, read back as computed values;
// their sources load once the cascade is done, and only the ones that survive it.
TEST_F(PendingStyleResourcesTest, EdgeImagesReadBackAsTheirComputedValues) {
  // Several cases repeat the same declarations and read a different part each time, which shows
  // that the shorthand set every part. In the 1e9px case the border width is held to an upper
  // limit, printed with six digits as 1.04858e+06px.
  struct Case {
    const char* declarations;
    int32_t property;
    const char* expected;
  } cases[] = {
      {"border-image: url(https://a.example/e.png) 10 stretch", kPropertyBorderImageSource,
       "url(\"https://a.example/e.png\")"},
      {"border-image: url(https://a.example/e.png) 10 stretch", kPropertyBorderImageSlice, "10"},
      {"border-image: url(https://a.example/e.png) 10 stretch", kPropertyBorderImageRepeat,
       "stretch"},
      {"border-image: url(https://a.example/e.png) 10 stretch", kPropertyBorderImageWidth, "1"},
      {"border-image: linear-gradient(red, blue) 10% 20 fill / 2px auto / 1 round space",
       kPropertyBorderImage, "linear-gradient(red, blue) 10% 20 fill / 2px auto / 1 round space"},
      {"border-image-slice: 10% 20.4 30 fill", kPropertyBorderImageSlice, "10% 20 30 fill"},
      {"border-image-slice: fill 7", kPropertyBorderImageSlice, "7 fill"},
      {"border-image-width: 2 3px auto", kPropertyBorderImageWidth, "2 3px auto"},
      {"border-image-width: 1em 50%", kPropertyBorderImageWidth, "16px 50%"},
      {"border-image-outset: 1 2px", kPropertyBorderImageOutset, "1 2px"},
      {"border-image-repeat: round space", kPropertyBorderImageRepeat, "round space"},
      {"border-image-repeat: repeat", kPropertyBorderImageRepeat, "repeat"},
      {"border-image-source: linear-gradient(red, blue)", kPropertyBorderImageSource,
       "linear-gradient(red, blue)"},
      // An overridden source is never fetched; a part set to initial leaves the others.
      {"border-image-source: url(https://a.example/overridden.png); border-image-source: none",
       kPropertyBorderImageSource, "none"},
      {"border-image: url(https://a.example/e.png) 5 / 2; border-image-slice: initial",
       kPropertyBorderImageSlice, "100%"},
      {"border-image: url(https://a.example/e.png) 5 / 2; border-image-slice: initial",
       kPropertyBorderImageWidth, "2"},
      {"border-image: url(https://a.example/e.png) 5; border-image: none", kPropertyBorderImage,
       "none"},
      // The prefixed whole value fills the middle, and its fixed widths are the border's widths;
      // widths given as numbers leave the border's alone.
      {"-webkit-border-image: url(https://a.example/w.png) 5", kPropertyBorderImageSlice, "5 fill"},
      {"border: 1px solid; -webkit-border-image: url(https://a.example/w.png) 5 / 3px",
       kPropertyBorderTopWidth, "3px"},
      {"border: 1px solid; -webkit-border-image: url(https://a.example/w.png) 5 / 3",
       kPropertyBorderTopWidth, "1px"},
      {"border: 1px solid; -webkit-border-image: url(https://a.example/w.png) 5 / 3",
       kPropertyBorderImageWidth, "3"},
      {"border: 1px solid; -webkit-border-image: url(https://a.example/w.png) 5 / 1e9px",
       kPropertyBorderTopWidth, "1.04858e+06px"},
      // The mask box image keeps a record of its own.
      {"-webkit-mask-box-image-source: url(https://a.example/m.png)",
       kPropertyWebkitMaskBoxImageSource, "url(\"https://a.example/m.png\")"},
      {"-webkit-mask-box-image-source: url(https://a.example/m.png)", kPropertyBorderImageSource,
       "none"},
      {"-webkit-mask-box-image-slice: 4", kPropertyWebkitMaskBoxImageSlice, "4"},
      {"-webkit-mask-box-image-width: 2px", kPropertyWebkitMaskBoxImageWidth, "2px"},
      {"-webkit-mask-box-image: linear-gradient(red, blue) 3 repeat",
       kPropertyWebkitMaskBoxImageSlice, "3 fill"},
      {"-webkit-mask-box-image: linear-gradient(red, blue) 3 repeat",
       kPropertyWebkitMaskBoxImageRepeat, "repeat"},
      {"-webkit-mask-image: url(https://a.example/layer.png)", kPropertyWebkitMaskImage,
       "url(\"https://a.example/layer.png\")"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.declarations);
    ComputedStyle* style = Resolve(c.declarations);
    ASSERT_NE(style, nullptr);
    EXPECT_EQ(StyleTextUtf8(ComputedTextForProperty(c.property, *style)), c.expected);
    ComputedStyle::Release(style);
  }
  // The log holds the requests of all cases, with e.png and w.png many times over. So the check
  // looks for the one name that must be absent instead of comparing the whole list.
  for (const std::string& request : fetcher_.requests) {
    EXPECT_EQ(request.find("overridden"), std::string::npos) << request;
  }
  // These two come from different records, the mask box image and the mask layers. Finding both
  // shows that loading one does not stand in for the other.
  for (const char* fetched :
       {"https://a.example/m.png mode 0", "https://a.example/layer.png mode 0"}) {
    EXPECT_NE(std::find(fetcher_.requests.begin(), fetcher_.requests.end(), fetched),
              fetcher_.requests.end())
        << fetched;
  }
}

// In the hot spot case 2.7 becomes 2, so the fraction is cut off rather than rounded, and -1 is
// kept although it lies outside the image.
TEST_F(PendingStyleResourcesTest, CursorImagesKeepTheirHotSpotsBeforeTheKeyword) {
  struct Case {
    const char* declarations;
    const char* expected;
  } cases[] = {
      {"", "auto"},
      {"cursor: pointer", "pointer"},
      {"cursor: url(https://a.example/c.png), pointer",
       "url(\"https://a.example/c.png\"), pointer"},
      {"cursor: url(https://a.example/c.png) 3 4, url(https://a.example/d.png), auto",
       "url(\"https://a.example/c.png\") 3 4, url(\"https://a.example/d.png\"), auto"},
      // A hot spot is whole image pixels.
      {"cursor: url(https://a.example/c.png) 2.7 -1, move",
       "url(\"https://a.example/c.png\") 2 -1, move"},
      // The legacy zoom keywords store the kinds of the standard ones, after images too.
      {"cursor: -webkit-zoom-out", "zoom-out"},
      {"cursor: url(https://a.example/e.png), -webkit-zoom-in",
       "url(\"https://a.example/e.png\"), zoom-in"},
      // A later keyword drops the images, and their placeholders fetch nothing.
      {"cursor: url(https://a.example/x.png), wait; cursor: text", "text"},
      // Refused: no keyword after the images, no comma, half a hot spot, a generated image, an
      // image after the keyword. The value before stays.
      {"cursor: help; cursor: url(https://a.example/y.png)", "help"},
      {"cursor: help; cursor: url(https://a.example/y.png) pointer", "help"},
      {"cursor: help; cursor: url(https://a.example/y.png) 3 4 pointer", "help"},
      {"cursor: help; cursor: url(https://a.example/y.png) 3, pointer", "help"},
      {"cursor: help; cursor: linear-gradient(red, blue), pointer", "help"},
      {"cursor: help; cursor: pointer, url(https://a.example/y.png)", "help"},
      {"cursor: help; cursor: url(https://a.example/y.png), none-such", "help"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.declarations);
    ComputedStyle* style = Resolve(c.declarations);
    ASSERT_NE(style, nullptr);
    EXPECT_EQ(StyleTextUtf8(ComputedTextForProperty(kPropertyCursor, *style)), c.expected);
    // The condition binds the group and tests it for null at once, so a cursor without an image
    // group skips the loop.
    if (const auto& images = style->inherited_extra().cursor_images) {
      for (const runtime_base::CursorImageEntry& entry : images->entries) {
        EXPECT_FALSE(ComputedImageOfSlot(entry.image)->IsPending());
      }
    }
    ComputedStyle::Release(style);
  }
  // Each surviving image fetched once, after the cascade; the overridden and refused ones never.
  EXPECT_EQ(fetcher_.requests, (std::vector<std::string>{
                                   "https://a.example/c.png mode 0",
                                   "https://a.example/c.png mode 0",
                                   "https://a.example/d.png mode 0",
                                   "https://a.example/c.png mode 0",
                                   "https://a.example/e.png mode 0",
                               }));
}

// Filters and clip paths name elements by the fragment of their URL, in the document itself when
// the URL is a fragment alone or the document's own URL with another fragment.
TEST_F(PendingStyleResourcesTest, ReferencesResolveToTheElementTheirFragmentNames) {
  // The document's own URL carries a fragment on purpose. The comparison drops the fragments of
  // both sides, so page.html#g still counts as local here.
  document()->SetUrl("https://site.test/page.html#top");
  struct Case {
    const char* url;
    const char* element_id;
    bool local;
  } cases[] = {
      {"#f", "f", true},
      {"https://site.test/page.html#g", "g", true},
      {"https://site.test/page.html?x#g", "g", false},
      {"https://other.test/f.svg#h", "h", false},
      {"https://other.test/f.svg", "", false},
      {"#", "", true},
  };
  // The query is part of what is compared, so page.html?x#g names g in another document. A lone
  // "#" takes the fragment branch: the text after it is empty, and the reference is still local.
  // The f.svg URL without a fragment also gives an empty name, but is not local.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.url);
    const std::string url = std::string("url(") + c.url + ")";
    const std::string text =
        "filter: " + url + " blur(1px); backdrop-filter: " + url + "; clip-path: " + url;
    ComputedStyle* style = Resolve(text.c_str());
    ASSERT_NE(style, nullptr);
    for (const auto* list : {style->extra().filter.get(), style->extra().backdrop_filter.get()}) {
      ASSERT_NE(list, nullptr);
      ASSERT_FALSE(list->operations.empty());
      // The reference is the first operation in both lists. In filter a blur follows it, which the
      // resolving loop has to skip because it is no reference.
      const runtime_base::FilterOperation& operation = list->operations[0];
      ASSERT_EQ(operation.kind, runtime_base::FilterOperation::kReference);
      EXPECT_TRUE(operation.reference.resolved);
      EXPECT_EQ(operation.reference.element_id, c.element_id);
      EXPECT_EQ(operation.reference.local, c.local);
    }
    // LoadPendingReferences handles the two filter lists and not the clip path, whose reference is
    // resolved on a path of its own. Both have to agree on the name and on local for the same URL.
    const runtime_base::ClipPathData* clip = style->extra().clip_path.get();
    ASSERT_NE(clip, nullptr);
    ASSERT_EQ(clip->kind, runtime_base::ClipPathData::kReference);
    EXPECT_EQ(clip->reference.url, c.url);
    EXPECT_TRUE(clip->reference.resolved);
    EXPECT_EQ(clip->reference.element_id, c.element_id);
    EXPECT_EQ(clip->reference.local, c.local);
    // The clip path reads back as the URL written.
    EXPECT_EQ(StyleTextUtf8(ComputedTextForProperty(kPropertyClipPath, *style)),
              std::string("url(\"") + c.url + "\")");
    ComputedStyle::Release(style);
  }
}

TEST_F(PendingStyleResourcesTest, ResolvedReferencesAreLeftInTheSharedList) {
  runtime_base::FilterOperation reference;
  reference.kind = runtime_base::FilterOperation::kReference;
  // A URL starting with '#' is resolved from its own text, so the absolute URL can stay unset.
  reference.reference.url = "#f";
  auto filters = runtime_base::StyleGroupRef<runtime_base::FilterOperationList>::Create();
  runtime_base::FilterOperationList::MutableAccess(&filters)->operations.push_back(reference);

  // Without a document nothing resolves.
  ComputedStyle* style = ComputedStyle::Create();
  // The style and the local variable now share one list, which is what forces a copy when the
  // reference is resolved later.
  style->MutableExtra()->filter = filters;
  PendingStyleResources detached(nullptr, 1);
  detached.LoadPendingReferences(*style);
  EXPECT_FALSE(style->extra().filter->operations[0].reference.resolved);

  // With one the list is copied once, resolved; a style sharing the resolved list keeps it.
  PendingStyleResources resources(document(), 1);
  // Finds an unresolved reference, takes a writable extra group and then a writable list. As the
  // list is shared, the write goes to a copy: the style ends up with the resolved one, and the
  // local variable keeps the old one, still unresolved.
  resources.LoadPendingReferences(*style);
  const runtime_base::FilterOperationList* resolved = style->extra().filter.get();
  EXPECT_NE(resolved, filters.get());
  EXPECT_TRUE(resolved->operations[0].reference.resolved);
  EXPECT_EQ(resolved->operations[0].reference.element_id, "f");
  EXPECT_FALSE(filters->operations[0].reference.resolved);
  ComputedStyle* copy = ComputedStyle::CreateCopy(*style);
  // Every reference is resolved by now, so the call returns before it asks for a writable group.
  // The equal pointers below prove that no second copy was made; copying here would cost each
  // style that shares the list its sharing.
  resources.LoadPendingReferences(*copy);
  EXPECT_EQ(copy->extra().filter.get(), resolved);
  ComputedStyle::Release(copy);
  ComputedStyle::Release(style);
}

}  // namespace
}  // namespace engine
