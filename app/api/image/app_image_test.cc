#include "app/api/image/app_image.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>

#include "app/api/binding/collection_for_testing.h"
#include "app/api/image/image_callbacks.h"
#include "app/api/image/image_loading.h"
#include "app/host/test/archive_writer.h"
#include "app/test/script_engine_fixture.h"
#include "base/files/whole_file_io.h"
#include "base/text/utf_conversion.h"
#include "runtime_base/media/icon_file.h"
#include "runtime_base/media/image_decoding.h"
#include "runtime_base/media/test/icon_file_writer.h"

namespace app {
namespace {

gfx2d::Bitmap MakeFlat(int32_t width, int32_t height, uint32_t argb) {
  gfx2d::Bitmap bitmap;
  EXPECT_TRUE(bitmap.Allocate(gfx2d::ImageInfo::MakeN32Premul(width, height)));
  bitmap.EraseColor(argb);
  return bitmap;
}

class AppImageTest : public ScriptEngineTest {
 protected:
  void SetUp() override {
    ScriptEngineTest::SetUp();
    char pattern[] = "/tmp/kiln-app-image-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    folder_ = pattern;
  }
  void TearDown() override {
    std::string command = "rm -rf '" + folder_ + "'";
    ASSERT_EQ(system(command.c_str()), 0);
    ScriptEngineTest::TearDown();
  }
  std::u16string Write(const std::string& name, const std::string& bytes) {
    std::string path = folder_ + "/" + name;
    base::WriteWholeFile(base::FilePath::FromUtf8Text(path), bytes.data(),
                         static_cast<int>(bytes.size()));
    return base::ConvertUtf8ToWide(path);
  }
  int64_t ExternalMemory() { return isolate()->AdjustAmountOfExternalAllocatedMemory(0); }

  std::string folder_;
};

TEST_F(AppImageTest, IconFileSizesAreEachLoadedOnce) {
  runtime_base::IconFileWriter writer;
  writer.AddBitmap32(16, 0xff00ff00);
  writer.AddPng(32, 0xff0000ff);
  std::u16string path = Write("app.ico", writer.Bytes());
  int64_t loads = runtime_base::IconFileLoadCountForTesting();
  AppImage::Wrapped made = AppImage::CreateFromIconFile(isolate(), path);
  ASSERT_NE(made.second, nullptr);
  AppImage* image = made.second;
  // The 256-pixel icon is loaded at construction and is the image's pixels.
  EXPECT_EQ(runtime_base::IconFileLoadCountForTesting(), loads + 1);
  EXPECT_EQ(image->image().GetSize(), (runtime_base::ImageSize{256, 256}));
  win::HICON small = image->GetIcon(16);
  win::HICON large = image->GetIcon(32);
  EXPECT_EQ(image->GetIcon(16), small);
  EXPECT_EQ(image->GetIcon(32), large);
  EXPECT_NE(image->GetIcon(256), nullptr);
  EXPECT_EQ(runtime_base::IconFileLoadCountForTesting(), loads + 3);
  gfx2d::Bitmap bitmap;
  ASSERT_TRUE(runtime_base::CreateBitmapFromIcon(small, &bitmap));
  EXPECT_EQ(bitmap.width(), 16);
  EXPECT_EQ(bitmap.GetColor(3, 3), 0xff00ff00u);
  ASSERT_TRUE(runtime_base::CreateBitmapFromIcon(large, &bitmap));
  EXPECT_EQ(bitmap.width(), 32);
  EXPECT_EQ(bitmap.GetColor(3, 3), 0xff0000ffu);
}

TEST_F(AppImageTest, FailedIconLoadsStayNull) {
  std::u16string path = Write("broken.ico", "not an icon file");
  int64_t loads = runtime_base::IconFileLoadCountForTesting();
  AppImage* image = AppImage::CreateFromIconFile(isolate(), path).second;
  ASSERT_NE(image, nullptr);
  EXPECT_TRUE(image->image().IsEmpty());
  EXPECT_EQ(image->GetIcon(16), nullptr);
  EXPECT_EQ(image->GetIcon(16), nullptr);
  EXPECT_EQ(image->GetIcon(256), nullptr);
  EXPECT_EQ(runtime_base::IconFileLoadCountForTesting(), loads + 2);  // 256 and 16, once each
}

TEST_F(AppImageTest, IconsFromImages) {
  AppImage* image = AppImage::CreateEmpty(isolate()).second;
  ASSERT_NE(image, nullptr);
  int64_t live = win::LiveIconCountForTesting();
  EXPECT_EQ(image->GetIcon(32), nullptr);
  EXPECT_EQ(win::LiveIconCountForTesting(), live);  // nothing made, nothing cached
  runtime_base::ImageRepresentationSet set = image->image().GetRepresentationSet();
  set.AddRepresentation({MakeFlat(8, 8, 0xffff0000), 1.0f});
  image->set_image(runtime_base::ImageValue(set));
  win::HICON icon = image->GetIcon(32);
  ASSERT_NE(icon, nullptr);
  EXPECT_EQ(image->GetIcon(32), icon);
  EXPECT_EQ(win::LiveIconCountForTesting(), live + 1);
}

TEST_F(AppImageTest, IconFileInsideAnArchive) {
  runtime_base::IconFileWriter icon;
  icon.AddBitmap32(16, 0xff123456);
  test::ArchiveWriter archive;
  archive.AddFile("icons/app.ico", icon.Bytes());
  std::u16string archive_path = Write("app.kiln", archive.Bytes());
  AppImage::Wrapped made = CreateImageFromPath(isolate(), archive_path + u"/icons/app.ico");
  ASSERT_NE(made.second, nullptr);
  EXPECT_FALSE(made.second->image().IsEmpty());
  gfx2d::Bitmap bitmap;
  ASSERT_TRUE(runtime_base::CreateBitmapFromIcon(made.second->GetIcon(16), &bitmap));
  EXPECT_EQ(bitmap.GetColor(0, 0), 0xff123456u);
}

// The engine's external-memory figure is back where it was once an image is collected, also
// when the image's bitmap changed in between.
TEST_F(AppImageTest, ExternalMemoryIsGivenBackExactly) {
  CollectAllGarbageForTesting(isolate());
  int64_t before = ExternalMemory();
  {
    v8::HandleScope scope(isolate());
    AppImage::Wrapped made =
        AppImage::Wrap(isolate(), runtime_base::ImageValue::FromBitmap(MakeFlat(100, 50, 0)));
    ASSERT_NE(made.second, nullptr);
    EXPECT_EQ(made.second->reported_external_memory(), 100 * 4 * 50);
    EXPECT_EQ(ExternalMemory(), before + 100 * 4 * 50);
    // A different primary bitmap must not change what is given back.
    made.second->set_image(runtime_base::ImageValue::FromBitmap(MakeFlat(300, 300, 0)));
  }
  CollectAllGarbageForTesting(isolate());
  EXPECT_EQ(ExternalMemory(), before);
}

TEST_F(AppImageTest, ConvertImageArgument) {
  std::u16string path = Write("one.png", "");
  AppImage::Wrapped made =
      AppImage::Wrap(isolate(), runtime_base::ImageValue::FromBitmap(MakeFlat(2, 2, 0)));
  AppImage::Wrapped out;
  EXPECT_TRUE(ConvertImageArgument(isolate(), made.first, &out));
  EXPECT_EQ(out.second, made.second);
  EXPECT_FALSE(ConvertImageArgument(isolate(), Run("({})"), &out));
  EXPECT_FALSE(ConvertImageArgument(isolate(), Run("7"), &out));
  EXPECT_FALSE(ConvertImageArgument(isolate(), Run("null"), &out));  // an empty path loads nothing
  runtime_base::ImageValue value = runtime_base::ImageValue::FromBitmap(MakeFlat(1, 1, 0));
  EXPECT_TRUE(ScriptValueToIconImage(isolate(), Run("null"), &value));
  EXPECT_TRUE(value.IsEmpty());
  EXPECT_TRUE(ScriptValueToIconImage(isolate(), made.first, &value));
  EXPECT_EQ(value.GetSize(), (runtime_base::ImageSize{2, 2}));
  EXPECT_FALSE(ScriptValueToIconImage(isolate(), Run("undefined"), &value));
}

TEST_F(AppImageTest, ImageCallbacksHandFunctionsANewImageObject) {
  ImageScriptCallback done;
  EXPECT_FALSE(HoldScriptFunctionAsImageCallback(isolate(), Run("({})"), &done));
  ASSERT_TRUE(HoldScriptFunctionAsImageCallback(
      isolate(), Run("(image) => { globalThis.seen = image; return 'dropped'; }"), &done));
  done.Run(runtime_base::ImageValue::FromBitmap(MakeFlat(3, 2, 0)));
  AppImage* seen = UnwrapScriptObject<AppImage>(isolate(), Run("seen"));
  ASSERT_NE(seen, nullptr);
  EXPECT_EQ(seen->image().GetSize(), (runtime_base::ImageSize{3, 2}));

  // The option: an image object gives that object; an object of no image and a missing key fail.
  AppImage::Wrapped made =
      AppImage::Wrap(isolate(), runtime_base::ImageValue::FromBitmap(MakeFlat(1, 1, 0)));
  SetGlobal("made", made.first);
  ScriptDictionary options(isolate(), Run("({icon: made, other: {}})").As<v8::Object>());
  AppImage::Wrapped out;
  EXPECT_TRUE(GetImageOption(options, "icon", &out));
  EXPECT_EQ(out.second, made.second);
  for (const char* key : {"other", "absent"}) {
    SCOPED_TRACE(key);
    AppImage::Wrapped untouched;
    EXPECT_FALSE(GetImageOption(options, key, &untouched));
    EXPECT_EQ(untouched.second, nullptr);
  }
}

TEST_F(AppImageTest, ScaleFactorsFromNames) {
  struct Case {
    const char16_t* path;
    float scale;
  } cases[] = {
      {u"/a/icon@2x.png", 2.0f}, {u"/a/icon@2X.png", 2.0f},   {u"/a/icon@1.5x.png", 1.5f},
      {u"/a/icon.png", 1.0f},    {u"/a/icon@2x", 2.0f},       {u"/a/@2x.png", 2.0f},
      {u"/a/icon@7x.png", 1.0f}, {u"/a/icon@2x.x.png", 1.0f},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(base::ConvertWideToUtf8(test.path));
    EXPECT_EQ(ScaleFactorFromFileName(test.path), test.scale);
  }
}

}  // namespace
}  // namespace app
