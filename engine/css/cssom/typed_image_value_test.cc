/*
 * Checks TypedImageValue against a fake fetcher and a fake content whose state, size and image the
 * tests set directly. The fixture installs the fetcher, and a test calls CacheImage on the shared
 * parsed value to make it pick up whatever content the fetcher holds at that moment. Later changes
 * to that content show through a typed value created earlier. A subclass with a fixed size covers
 * fractions and a zero height without any fetch.
 */
#include "engine/css/cssom/typed_image_value.h"

#include <gtest/gtest.h>

#include "engine/css/values/image_style_values.h"
#include "engine/css/values/style_image.h"
#include "engine/dom/nodes/document.h"
#include "engine/heap/gc_allocation.h"
#include "engine/heap/gc_root_handle.h"
#include "gfx2d/bitmap.h"
#include "gfx2d/image.h"

namespace engine {
namespace {

class FakeContent final : public StyleImageContent {
 public:
  int32_t LoadingState() const override { return state; }
  gfx2d::ISize ImageSize() const override { return size; }
  base::RefPtr<gfx2d::Image> DecodedImage() const override { return image; }

  // Starting in the loading state means that a fetch alone leaves the image pending until a test
  // says otherwise.
  int32_t state = kLoading;
  gfx2d::ISize size;
  base::RefPtr<gfx2d::Image> image;
};

// Hands out the test's content for every request.
class FakeFetcher final : public StyleImageFetcher {
 public:
  StyleImageContent* FetchImage(Document&, const StyleImageRequest&) override { return content; }
  StyleImageContent* content = nullptr;
};

// An image whose layout size is given in 1/64 pixel.
class SizedImageValue final : public TypedImageValue {
 public:
  // The wrapped value is only passed on to the base; with both virtuals overridden, the size
  // readers never look at its content.
  SizedImageValue(const ImageStyleValue* image, runtime_base::SubpixelPair size)
      : TypedImageValue(image), size_(size) {}
  runtime_base::SubpixelPair ImageSize() const override { return size_; }
  bool IsCachePending() const override { return false; }

 private:
  runtime_base::SubpixelPair size_;
};

class TypedImageValueTest : public testing::Test {
 protected:
  void SetUp() override {
    document_ = Document::Create(DocumentInit::Create("https://a.example/page.html", nullptr));
    SetStyleImageFetcher(&fetcher_);
    content_ = MakeGarbageCollected<FakeContent>();
    fetcher_.content = content_;
    value_ = MakeStyleValue<ImageStyleValue>(
        InternedString("a.png"), InternedString("https://a.example/a.png"), InternedString(""), 0);
  }
  // The installed fetcher is a member of the fixture, so it has to be unregistered before the
  // fixture is destroyed.
  void TearDown() override { SetStyleImageFetcher(nullptr); }

  FakeFetcher fetcher_;
  GcRootHandle<Document> document_;
  FakeContent* content_ = nullptr;
  ImageStyleValue* value_ = nullptr;
};

TEST_F(TypedImageValueTest, NothingIsKnownUntilTheImageHasLoaded) {
  TypedImageValue* image = TypedImageValue::Create(value_);
  EXPECT_EQ(image->ToStyleValue(), value_);
  // Not fetched yet, then loading.
  for (bool fetched : {false, true}) {
    SCOPED_TRACE(fetched);
    // The first pass has no cached image and the second has content in the loading state, so the
    // same answers are reached through two different branches of IsCachePending.
    if (fetched) value_->CacheImage(*document_, kNoCrossOrigin);
    EXPECT_TRUE(image->IsCachePending());
    EXPECT_EQ(image->IntrinsicWidth(), 0);
    EXPECT_EQ(image->IntrinsicHeight(), 0);
    // Starts with the opposite of the expected answer, so the check proves that the call wrote it.
    bool is_null = false;
    EXPECT_EQ(image->IntrinsicRatio(&is_null), 0);
    EXPECT_TRUE(is_null);
    EXPECT_EQ(image->ElementSize(), (std::pair<float, float>(0, 0)));
    EXPECT_FALSE(image->IsAccelerated());
    EXPECT_EQ(image->Image(), nullptr);
  }

  gfx2d::Bitmap bitmap;
  ASSERT_TRUE(bitmap.Allocate(gfx2d::ImageInfo::MakeN32Premul(40, 20)));
  content_->image = gfx2d::Image::MakeFromBitmap(bitmap);
  content_->size = {40, 20};
  // No new fetch or typed value is made: changing the state is enough for `image` to report 40 by
  // 20 and a ratio of 2.
  content_->state = StyleImageContent::kLoaded;
  EXPECT_FALSE(image->IsCachePending());
  EXPECT_EQ(image->IntrinsicWidth(), 40);
  EXPECT_EQ(image->IntrinsicHeight(), 20);
  bool is_null = true;
  EXPECT_EQ(image->IntrinsicRatio(&is_null), 2);
  EXPECT_FALSE(is_null);
  EXPECT_EQ(image->ElementSize(), (std::pair<float, float>(40, 20)));
  EXPECT_EQ(image->Image().get(), content_->image.get());
  EXPECT_FALSE(image->IsAccelerated());
}

TEST_F(TypedImageValueTest, SizesTruncateAndAZeroHeightHasNoRatio) {
  using runtime_base::SubpixelLength;
  // The raw width is 100 * 64 + 32 = 6432, or 100.5 pixels: the integer reader drops the half
  // while ElementSize keeps it.
  auto* wide = MakeGarbageCollected<SizedImageValue>(
      value_, runtime_base::SubpixelPair{SubpixelLength::FromRaw(100 * 64 + 32),
                                         SubpixelLength::FromRaw(0)});
  EXPECT_EQ(wide->IntrinsicWidth(), 100);
  EXPECT_EQ(wide->IntrinsicHeight(), 0);
  EXPECT_EQ(wide->ElementSize().first, 100.5f);
  bool is_null = false;
  EXPECT_EQ(wide->IntrinsicRatio(&is_null), 0);
  EXPECT_TRUE(is_null);
}

TEST_F(TypedImageValueTest, AFetchWithoutContentIsDoneWithNoImage) {
  // Must come before CacheImage, which is when the fetcher is asked for content.
  fetcher_.content = nullptr;
  value_->CacheImage(*document_, kNoCrossOrigin);
  TypedImageValue* image = TypedImageValue::Create(value_);
  // Unlike a value that was never fetched, this one is done, so the zero width below comes from
  // the missing content and not from the pending check.
  EXPECT_FALSE(image->IsCachePending());
  EXPECT_EQ(image->IntrinsicWidth(), 0);
  EXPECT_EQ(image->Image(), nullptr);
  EXPECT_FALSE(image->IsAccelerated());
}

}  // namespace
}  // namespace engine
