// Cross-fade values: pending operands, the blended size, opacity, observing the operands'
// images (silent until loaded, detached before the value is swept), absolute URLs, equality, and
// numeric values read as clamped floats.

#include <float.h>
#include <gtest/gtest.h>
#include <math.h>

#include <map>
#include <string>

#include "engine/css/parser/style_parser_context.h"
#include "engine/css/parser/style_property_parser.h"
#include "engine/css/properties/style_ids.h"
#include "engine/css/properties/test/style_dump.h"
#include "engine/css/values/image_style_values.h"
#include "engine/css/values/numeric_style_value.h"
#include "engine/css/values/style_value_pool.h"
#include "engine/dom/nodes/document.h"
#include "engine/heap/gc_allocation.h"
#include "engine/heap/gc_collection.h"
#include "engine/heap/gc_root_handle.h"

namespace engine {
namespace {

// Image content whose facts a test sets.
class TestContent final : public StyleImageContent {
 public:
  int32_t LoadingState() const override { return state; }
  gfx2d::ISize ImageSize() const override { return size; }
  bool HasContainerDependentSize() const override { return container_sized; }
  // Half the box on each axis, so a test can tell a size taken from the default object size from
  // the fixed `size`. For example, a box of 400.5 x 100 gives 200.25 x 50.
  ImageFloatSize ConcreteSize(ImageFloatSize box) const override {
    return {box.width / 2, box.height / 2};
  }
  bool KnownToBeOpaque() const override { return opaque; }

  // The defaults describe a loaded, translucent image of 100 x 50 with a size of its own. Tests
  // change these members after AddContent. Since the fetcher hands out the same object, a fade
  // that already holds the image sees the change without loading again.
  int32_t state = kLoaded;
  gfx2d::ISize size{100, 50};
  bool container_sized = false;
  bool opaque = false;
};

class ContentFetcher final : public StyleImageFetcher {
 public:
  // The key is the whole absolute URL, so a relative name has to be resolved against the document
  // before it is found. An unknown URL gives null, which stands for an image that cannot be had;
  // the count rises for misses too.
  StyleImageContent* FetchImage(Document&, const StyleImageRequest& request) override {
    auto found = contents.find(request.url);
    ++fetches;
    return found != contents.end() ? found->second.Get() : nullptr;
  }
  // The handles keep each content alive through a collection, since a plain std::map is not
  // something the collector looks into.
  std::map<std::string, GcRootHandle<TestContent>> contents;
  int fetches = 0;
};

class Client final : public GeneratedImageClient {
 public:
  // The pointer is not owned. In these tests it is the fixture's document, which outlives the
  // client on the test's stack.
  explicit Client(Document* document) : document_(document) {}
  Document& ClientDocument() const override { return *document_; }
  runtime_base::ComputedStyle* ClientStyle() const override { return nullptr; }
  // Counts notifications rather than setting a flag, so a change delivered twice would show.
  void GeneratedImageChanged(const StyleValue&) override { ++changes; }
  bool WillRenderGeneratedImage() override { return true; }
  int changes = 0;

 private:
  Document* document_;
};

class CrossFadeValueTest : public testing::Test {
 protected:
  // The document sits in /dir/, so "a.png" resolves to the key that AddContent writes. The fetcher
  // is installed process-wide and must be in place before an operand asks for its image.
  void SetUp() override {
    document_ = Document::Create(DocumentInit::Create("https://a.example/dir/page.html", nullptr));
    SetStyleImageFetcher(&fetcher_);
  }
  // Takes the fetcher out before the fixture's members are destroyed, so that no later fetch
  // reaches a dead object.
  void TearDown() override { SetStyleImageFetcher(nullptr); }

  // The raw pointer stays valid because the map roots the content. Adding the same name again
  // replaces the entry.
  TestContent* AddContent(const std::string& name) {
    auto* content = MakeGarbageCollected<TestContent>();
    fetcher_.contents["https://a.example/dir/" + name] = content;
    return content;
  }
  // The value holds only the relative text at first. Its image and its absolute URL come later,
  // from CacheImage or from the fade that uses it.
  ImageStyleValue* Url(const std::string& name) {
    return MakeStyleValue<ImageStyleValue>(InternedString(name.c_str()), InternedString(""),
                                           InternedString(""), 0);
  }
  // Either operand may be null. The result is not rooted here, so a test that needs it across a
  // collection wraps it in a GcRootHandle.
  CrossFadeImageValue* Fade(const StyleValue* from, const StyleValue* to, double amount = 0.5) {
    return CrossFadeImageValue::Create(
        from, to, StyleValuePool::Instance().CreateNumeric(amount, kUnitNumber));
  }

  ContentFetcher fetcher_;
  GcRootHandle<Document> document_;
};

TEST_F(CrossFadeValueTest, PendingUntilBothOperandsAreFetched) {
  AddContent("a.png");
  AddContent("b.png");
  GcRootHandle<CrossFadeImageValue> fade(Fade(Url("a.png"), Url("b.png")));
  // This has its own value for a.png, separate from the operand inside `fade`. Loading `fade`
  // therefore settles only one of the two operands here.
  GcRootHandle<CrossFadeImageValue> nested(Fade(Url("a.png"), fade.Get()));
  EXPECT_TRUE(fade->IsPending());
  // Fetches the first operand alone, going round the fade, to reach the half-loaded state.
  To<ImageStyleValue>(*fade->from()).CacheImage(*document_, kNoCrossOrigin);
  EXPECT_TRUE(fade->IsPending());  // the second operand still waits
  fade->LoadSubimages(*document_);
  EXPECT_FALSE(fade->IsPending());
  EXPECT_TRUE(nested->IsPending());  // its own url operand is not fetched yet
  // A paint image operand is always pending; other operands never are.
  auto* paint = MakeStyleValue<PaintImageValue>(InternedString("p"));
  // The second operand is null, so the paint image alone decides the answer.
  EXPECT_TRUE(Fade(paint, nullptr)->IsPending());
  EXPECT_FALSE(
      Fade(StyleValuePool::Instance().CreateNumeric(1, kUnitNumber), nullptr)->IsPending());
}

TEST_F(CrossFadeValueTest, FixedSizeBlendsDifferentSizes) {
  TestContent* a = AddContent("a.png");
  TestContent* b = AddContent("b.png");
  // Only the width differs, so the blend shows on one axis while the height has to stay 50.
  b->size = {200, 50};
  Client client(document_.Get());
  GcRootHandle<CrossFadeImageValue> fade(Fade(Url("a.png"), Url("b.png")));
  // With the amount at 0.5 the width is 100 * 0.5 + 200 * 0.5 = 150. Nothing was loaded
  // beforehand: asking for the size is enough to get the operands' images.
  EXPECT_EQ(fade->FixedSize(client, {}), (gfx2d::ISize{150, 50}));
  // Equal sizes are the size, whatever the amount.
  b->size = {100, 50};
  GcRootHandle<CrossFadeImageValue> quarter(Fade(Url("a.png"), Url("b.png"), 0.25));
  EXPECT_EQ(quarter->FixedSize(client, {}), (gfx2d::ISize{100, 50}));
  // A container-sized operand takes its size from the default object size (200.25 x 50 here,
  // floored).
  b->container_sized = true;
  // The second operand counts as 200 x 50 after flooring, so the width is 100 * 0.75 + 200 * 0.25
  // = 125. The first operand keeps its own 100 x 50 and ignores the box.
  EXPECT_EQ(quarter->FixedSize(client, {400.5f, 100}), (gfx2d::ISize{125, 50}));
  // An operand that failed or has no pixels gives no size.
  b->container_sized = false;
  // The size stays at 100 x 50, so the loading state alone has to bring the result to zero.
  b->state = StyleImageContent::kDecodeFailed;
  EXPECT_EQ(fade->FixedSize(client, {}), (gfx2d::ISize{0, 0}));
  b->state = StyleImageContent::kLoaded;
  // One zero side is enough to make the operand empty, even with a height of 50.
  a->size = {0, 50};
  EXPECT_EQ(fade->FixedSize(client, {}), (gfx2d::ISize{0, 0}));
  // No content was added under this name, so the fetcher answers null for the second operand.
  GcRootHandle<CrossFadeImageValue> missing(Fade(Url("a.png"), Url("none.png")));
  // Restores the first operand, so the zero below can come only from the missing one.
  a->size = {100, 50};
  EXPECT_EQ(missing->FixedSize(client, {}), (gfx2d::ISize{0, 0}));
}

TEST_F(CrossFadeValueTest, OpaqueOnlyWhenBothOperandsAre) {
  TestContent* a = AddContent("a.png");
  TestContent* b = AddContent("b.png");
  Client client(document_.Get());
  GcRootHandle<CrossFadeImageValue> fade(Fade(Url("a.png"), Url("b.png")));
  // Set before loading, so the first answer is false only because there are no images yet.
  a->opaque = b->opaque = true;
  EXPECT_FALSE(fade->KnownToBeOpaque(&client));  // not fetched yet
  fade->LoadSubimages(*document_);
  EXPECT_TRUE(fade->KnownToBeOpaque(&client));
  // An operand image not fetched yet is not opaque.
  EXPECT_FALSE(Fade(Url("a.png"), fade.Get())->KnownToBeOpaque(&client));
  // The flag is read at each call, not remembered from loading, and one translucent operand is
  // enough to turn the answer.
  b->opaque = false;
  EXPECT_FALSE(fade->KnownToBeOpaque(&client));
}

TEST_F(CrossFadeValueTest, ImageChangesReachClientsOnlyOnceLoaded) {
  TestContent* a = AddContent("a.png");
  TestContent* b = AddContent("b.png");
  Client client(document_.Get());
  GcRootHandle<CrossFadeImageValue> fade(Fade(Url("a.png"), Url("b.png")));
  // The client is registered before any image exists, so the silence below is not for want of a
  // client.
  fade->AddClient(&client, {10, 10});
  // The first operand now has its image, but the fade has not loaded its subimages as a whole.
  To<ImageStyleValue>(*fade->from()).CacheImage(*document_, kNoCrossOrigin);
  a->NotifyImageChanged();  // not loaded: silent
  EXPECT_EQ(client.changes, 0);
  fade->LoadSubimages(*document_);
  // The single observer is the fade itself.
  EXPECT_EQ(a->observer_count(), 1u);
  a->NotifyImageChanged();
  b->NotifyImageChanged();
  // One notification for each of the two images.
  EXPECT_EQ(client.changes, 2);
  // Loading again observes each image once.
  fade->LoadSubimages(*document_);
  // A second registration would make one change of the image reach the client twice.
  EXPECT_EQ(a->observer_count(), 1u);
  // The client lives on the stack while the value lives until a collection, so the registration is
  // withdrawn before the test ends.
  fade->RemoveClient(&client);
}

TEST_F(CrossFadeValueTest, ASweptValueStopsObservingItsImages) {
  GcRootHandle<TestContent> a(AddContent("a.png"));
  GcRootHandle<TestContent> b(AddContent("b.png"));
  // The fade is neither rooted nor given a client, so once this statement ends nothing keeps it
  // and the next collection may sweep it.
  Fade(Url("a.png"), Url("b.png"))->LoadSubimages(*document_);
  EXPECT_EQ(a->observer_count(), 1u);
  // The counts below mean nothing unless a collection really ran, hence the assertion.
  ASSERT_TRUE(CollectGarbageNow());
  EXPECT_EQ(a->observer_count(), 0u);
  EXPECT_EQ(b->observer_count(), 0u);
  a->NotifyImageChanged();  // nothing left to reach
}

TEST_F(CrossFadeValueTest, AbsoluteUrlsAndEquality) {
  ImageStyleValue* relative = Url("a.png");
  relative->CacheImage(*document_, kNoCrossOrigin);  // resolves the absolute URL
  const StyleValue* number = StyleValuePool::Instance().CreateNumeric(3, kUnitNumber);
  GcRootHandle<CrossFadeImageValue> fade(Fade(relative, number));
  // Makes a new fade and leaves the first as it was. In the copy the operand's relative text is
  // absolute too, so it no longer depends on a base URL.
  CrossFadeImageValue* absolute = fade->WithAbsoluteUrls();
  const auto& from = To<ImageStyleValue>(*absolute->from());
  EXPECT_EQ(EscapeForDumpText(from.relative().string()), "https://a.example/dir/a.png");
  EXPECT_EQ(EscapeForDumpText(from.absolute().string()), "https://a.example/dir/a.png");
  EXPECT_EQ(from.referrer_policy(), 1);
  // The copy carries over the image already fetched instead of starting without one.
  EXPECT_EQ(from.cached_image(), relative->cached_image());
  // A number holds no URL, so the very same value is reused; the comparison is by pointer.
  EXPECT_EQ(absolute->to(), number);
  EXPECT_EQ(absolute->amount(), fade->amount());
  // Equal members that are distinct values are equal; a null member equals only null.
  auto* x = Fade(nullptr, number, 0.3);
  auto* y = Fade(nullptr, StyleValuePool::Instance().CreateNumeric(3, kUnitNumber), 0.3);
  // Makes sure the two amounts are separate objects. If the pool shared them, the equality below
  // could pass by comparing pointers alone.
  ASSERT_NE(x->amount(), y->amount());
  EXPECT_TRUE(StyleValue::Equals(*x, *y));
  EXPECT_FALSE(StyleValue::Equals(*x, *Fade(number, number, 0.3)));
}

TEST(NumericFloatValueTest, ClampsToTheFloatRange) {
  StyleValuePool& pool = StyleValuePool::Instance();
  // 1e300 lies far beyond the float range of about 3.4e38. A plain cast from double would be
  // undefined there, so the value is held at the limit instead of becoming infinite.
  EXPECT_EQ(pool.CreateNumeric(1e300, kUnitPixels)->FloatValueClamped(), FLT_MAX);
  EXPECT_EQ(pool.CreateNumeric(-1e300, kUnitPixels)->FloatValueClamped(), -FLT_MAX);
  EXPECT_EQ(pool.CreateNumeric(0.5, kUnitNumber)->FloatValueClamped(), 0.5f);
  // NaN is neither above nor below a limit and passes through, so callers have to handle it
  // themselves.
  EXPECT_TRUE(isnan(MakeStyleValue<NumericStyleValue>(NAN, kUnitNumber)->FloatValueClamped()));
  // A calculation that must not be negative reads -3 as 0; one that may be, as -3.
  const StyleParserContext* context = StyleParserContext::Create(kStandardParserMode, 0, nullptr);
  const StyleValue* width =
      StylePropertyParser::ParseValueForProperty(kPropertyWidth, StyleText("calc(-3px)"), *context);
  const StyleValue* margin = StylePropertyParser::ParseValueForProperty(
      kPropertyMarginLeft, StyleText("calc(-3px)"), *context);
  ASSERT_NE(width, nullptr);
  ASSERT_NE(margin, nullptr);
  // Checks that the parser kept the calculation as such, so the 0 below comes from reading the
  // value and not from parsing it.
  ASSERT_TRUE(To<NumericStyleValue>(*width).IsCalculated());
  EXPECT_EQ(To<NumericStyleValue>(*width).FloatValueClamped(), 0.0f);
  EXPECT_EQ(To<NumericStyleValue>(*margin).FloatValueClamped(), -3.0f);
}

TEST(ImageFloatSizeTest, IntegerSizes) {
  // Rounds down, not towards zero: 10.9 gives 10 and -0.5 gives -1, where a cast would give 0.
  EXPECT_EQ(IntSizeFromFloatSize({10.9f, -0.5f}), (gfx2d::ISize{10, -1}));
  // 3e9 is above INT32_MAX (2147483647), so each side stops at the nearest limit.
  EXPECT_EQ(IntSizeFromFloatSize({3e9f, -3e9f}), (gfx2d::ISize{INT32_MAX, INT32_MIN}));
  // NaN becomes 0 on its own side only; the other side is still converted.
  EXPECT_EQ(IntSizeFromFloatSize({NAN, 1}), (gfx2d::ISize{0, 1}));
  // A side of less than one whole pixel counts as empty, although it is above zero.
  EXPECT_TRUE(SizeIsEmpty({0.5f, 10}));
  EXPECT_FALSE(SizeIsEmpty({1, 1}));
}

}  // namespace
}  // namespace engine
