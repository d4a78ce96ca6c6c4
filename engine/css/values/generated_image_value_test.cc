// Generated images: clients and sizes, the per-size image cache, moving clients between sizes
// and the root that keeps a value alive while clients use it.

#include "engine/css/values/generated_image_value.h"

#include <gtest/gtest.h>

#include "engine/css/values/image_style_values.h"
#include "engine/css/values/style_value_pool.h"
#include "engine/dom/nodes/document.h"
#include "engine/heap/gc_collection.h"
#include "engine/heap/gc_root_handle.h"
#include "gfx2d/bitmap.h"

namespace engine {
namespace {

class RecordingClient final : public GeneratedImageClient {
 public:
  explicit RecordingClient(Document* document = nullptr) : document_(document) {}
  Document& ClientDocument() const override { return *document_; }
  runtime_base::ComputedStyle* ClientStyle() const override { return nullptr; }
  void GeneratedImageChanged(const StyleValue&) override { ++changes; }
  bool WillRenderGeneratedImage() override { return will_render; }
  int changes = 0;
  bool will_render = false;

 private:
  Document* document_;
};

base::RefPtr<gfx2d::Image> MakeImage(int32_t width, int32_t height) {
  gfx2d::Bitmap bitmap;
  EXPECT_TRUE(bitmap.Allocate(gfx2d::ImageInfo::MakeN32Premul(width, height)));
  return gfx2d::Image::MakeFromBitmap(bitmap);
}

// A cross-fade of two numbers: the simplest generated image to make.
CrossFadeImageValue* MakeValue() {
  StyleValuePool& pool = StyleValuePool::Instance();
  return CrossFadeImageValue::Create(nullptr, nullptr, pool.CreateNumeric(0.5, kUnitNumber));
}

class GeneratedImageValueTest : public testing::Test {
 protected:
  void SetUp() override { CollectGarbageNow(); }
  const gfx2d::ISize kSmall{100, 50};
  const gfx2d::ISize kLarge{200, 50};
};

TEST_F(GeneratedImageValueTest, ClientsAtOneSizeShareItsImage) {
  GcRootHandle<CrossFadeImageValue> value(MakeValue());
  RecordingClient a, b;
  value->AddClient(&a, kSmall);
  value->AddClient(&b, kSmall);
  EXPECT_EQ(value->SizeUseCount(kSmall), 2);
  EXPECT_EQ(value->CachedImage(&a, kSmall), nullptr);
  base::RefPtr<gfx2d::Image> image = MakeImage(100, 50);
  value->CacheImage(kSmall, image);
  // A second image for the same size is dropped; the first stays shared.
  value->CacheImage(kSmall, MakeImage(100, 50));
  EXPECT_EQ(value->CachedImage(&a, kSmall), image.get());
  EXPECT_EQ(value->CachedImage(&b, kSmall), image.get());
  value->RemoveClient(&a);
  EXPECT_EQ(value->CachedImage(&b, kSmall), image.get());
  value->RemoveClient(&b);
  EXPECT_EQ(value->cached_image_count(), 0u);
  EXPECT_TRUE(image->HasOneRef());  // the cache released its reference
  // A size nobody uses is not cached.
  value->CacheImage(kSmall, MakeImage(100, 50));
  EXPECT_EQ(value->cached_image_count(), 0u);
}

TEST_F(GeneratedImageValueTest, EmptySizesRegisterTheClientOnly) {
  GcRootHandle<CrossFadeImageValue> value(MakeValue());
  RecordingClient client;
  for (gfx2d::ISize empty : {gfx2d::ISize{0, 50}, gfx2d::ISize{100, -1}}) {
    value->AddClient(&client, empty);
    EXPECT_EQ(value->client_count(), 1u);
    EXPECT_EQ(value->SizeUseCount(empty), 0);
    value->CacheImage(empty, MakeImage(1, 1));
    EXPECT_EQ(value->CachedImage(&client, empty), nullptr);
    value->RemoveClient(&client);
    EXPECT_EQ(value->client_count(), 0u);
  }
}

TEST_F(GeneratedImageValueTest, AskingAtANewSizeMovesTheClient) {
  GcRootHandle<CrossFadeImageValue> value(MakeValue());
  RecordingClient client;
  value->AddClient(&client, kSmall);
  base::RefPtr<gfx2d::Image> small = MakeImage(100, 50);
  value->CacheImage(kSmall, small);
  EXPECT_EQ(value->CachedImage(&client, kLarge), nullptr);  // nothing cached there yet
  EXPECT_EQ(value->SizeUseCount(kSmall), 0);
  EXPECT_EQ(value->SizeUseCount(kLarge), 1);
  EXPECT_TRUE(small->HasOneRef());  // the old size's image went with its last use
  value->CacheImage(kLarge, MakeImage(200, 50));
  EXPECT_NE(value->CachedImage(&client, kLarge), nullptr);
  value->RemoveClient(&client);
  EXPECT_EQ(value->SizeUseCount(kLarge), 0);
  EXPECT_EQ(value->cached_image_count(), 0u);
}

// Adding a registered client at another size moves its registration there, so removing it
// releases the size it now uses (and that size's image).
TEST_F(GeneratedImageValueTest, AddingAtANewSizeMovesTheRegistration) {
  GcRootHandle<CrossFadeImageValue> value(MakeValue());
  RecordingClient client, other;
  value->AddClient(&other, kSmall);
  value->AddClient(&client, kSmall);
  value->AddClient(&client, kLarge);
  EXPECT_EQ(value->SizeUseCount(kSmall), 1);  // only the other client
  EXPECT_EQ(value->SizeUseCount(kLarge), 2);  // both registrations of the moved client
  value->CacheImage(kLarge, MakeImage(200, 50));
  value->RemoveClient(&client);
  value->RemoveClient(&client);
  EXPECT_EQ(value->SizeUseCount(kLarge), 0);
  EXPECT_EQ(value->SizeUseCount(kSmall), 1);
  EXPECT_EQ(value->cached_image_count(), 0u);
  EXPECT_TRUE(value->IsRooted());
  value->RemoveClient(&other);
  EXPECT_FALSE(value->IsRooted());
}

TEST_F(GeneratedImageValueTest, RootedExactlyWhileClientsExist) {
  GcWeakRootHandle<CrossFadeImageValue> watch(MakeValue());
  RecordingClient client;
  watch->AddClient(&client, kSmall);
  watch->AddClient(&client, kSmall);
  ASSERT_TRUE(CollectGarbageNow());
  ASSERT_NE(watch.Get(), nullptr);
  // Registered twice: one removal keeps the entry, the count and the root.
  watch->RemoveClient(&client);
  EXPECT_EQ(watch->client_count(), 1u);
  EXPECT_EQ(watch->SizeUseCount(kSmall), 1);
  ASSERT_TRUE(CollectGarbageNow());
  ASSERT_NE(watch.Get(), nullptr);
  watch->RemoveClient(&client);
  EXPECT_EQ(watch->client_count(), 0u);
  EXPECT_FALSE(watch->IsRooted());
  ASSERT_TRUE(CollectGarbageNow());
  EXPECT_EQ(watch.Get(), nullptr);
}

TEST_F(GeneratedImageValueTest, NotifiesAndAsksEveryClient) {
  GcRootHandle<CrossFadeImageValue> value(MakeValue());
  RecordingClient a, b;
  value->AddClient(&a, kSmall);
  value->AddClient(&b, kLarge);
  value->NotifyClientsImageChanged();
  EXPECT_EQ(a.changes, 1);
  EXPECT_EQ(b.changes, 1);
  EXPECT_FALSE(value->AnyClientWillRenderImage());
  b.will_render = true;
  EXPECT_TRUE(value->AnyClientWillRenderImage());
  value->RemoveClient(&a);
  value->RemoveClient(&b);
}

TEST(GeneratedImageValueDeathTest, RemovingAnUnknownClientTraps) {
  GcRootHandle<CrossFadeImageValue> value(MakeValue());
  RecordingClient client;
  EXPECT_DEATH(value->RemoveClient(&client), "never added");
}

TEST(GeneratedImageValueHashTest, SizePairHash) {
  // The high 32 bits of (w * 0x476ad3e5f09409f7 - h * 0x979dc38a03e94de) modulo 2^64.
  EXPECT_EQ(ImageSizeKeyTraits::IntSizePairHash(1, 0), 0x476ad3e5u);
  EXPECT_EQ(ImageSizeKeyTraits::IntSizePairHash(0, 1), 0xf68623c7u);
  EXPECT_EQ(ImageSizeKeyTraits::Hash(ImageSizeKeyTraits::KeyOf({1, 0})), 0x476ad3e5u);
}

}  // namespace
}  // namespace engine
