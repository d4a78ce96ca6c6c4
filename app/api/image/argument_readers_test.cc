#include "app/api/image/argument_readers.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>
#include <vector>

#include "app/test/script_engine_fixture.h"
#include "base/files/whole_file_io.h"
#include "gfx2d/png_codec.h"
#include "runtime_base/loader/test/test_certificates.h"

namespace app {
namespace {

using runtime_base::ImageValue;
using runtime_base::X509Certificate;

gfx2d::Bitmap Flat(int32_t width, int32_t height) {
  gfx2d::Bitmap bitmap;
  EXPECT_TRUE(bitmap.Allocate(gfx2d::ImageInfo::MakeN32Premul(width, height)));
  bitmap.EraseColor(0xff336699);
  return bitmap;
}

class ImageArgumentTest : public ScriptEngineTest {
 protected:
  void SetUp() override {
    ScriptEngineTest::SetUp();
    char pattern[] = "/tmp/kiln-readers-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    folder_ = pattern;
    std::vector<uint8_t> png;
    ASSERT_TRUE(gfx2d::EncodePng(Flat(5, 3), &png));
    Write("picture.png", std::string(png.begin(), png.end()));
    Write("broken.png", "not an image");
  }
  void TearDown() override {
    std::string command = "rm -rf '" + folder_ + "'";
    ASSERT_EQ(system(command.c_str()), 0);
    ScriptEngineTest::TearDown();
  }
  void Write(const std::string& name, const std::string& bytes) {
    base::WriteWholeFile(base::FilePath::FromUtf8Text(folder_ + "/" + name), bytes.data(),
                         static_cast<int>(bytes.size()));
  }

  std::string folder_;
};

TEST_F(ImageArgumentTest, NullIsEmptyPathsLoadAndOthersFail) {
  struct Case {
    std::string source;
    bool converts;
    int32_t width;  // 0: the empty image; -1: the output stays as it was
  } cases[] = {
      {"null", true, 0},
      {"'" + folder_ + "/picture.png'", true, 5},
      {"undefined", false, -1},
      {"'" + folder_ + "/missing.png'", false, -1},
      {"'" + folder_ + "/broken.png'", false, -1},
      {"''", false, -1},
      {"({})", false, -1},
      {"42", false, -1},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.source);
    ImageValue out = ImageValue::FromBitmap(Flat(2, 2));
    v8::Local<v8::Value> value = Run(test.source);
    EXPECT_EQ(ReadOptionalImageArgument(context(), value, &out), test.converts);
    if (test.width == 0) {
      EXPECT_TRUE(out.IsEmpty());
    } else if (test.width > 0) {
      EXPECT_EQ(out.GetSize(), (runtime_base::ImageSize{test.width, 3}));
    } else {
      EXPECT_EQ(out.GetSize(), (runtime_base::ImageSize{2, 2}));
    }
  }
}

TEST(CertificateTextTest, TheFirstCertificateReplacesTheHolder) {
  runtime_base::TestCertificateFields first;
  first.common_name = "first";
  runtime_base::TestCertificateFields second;
  second.common_name = "second";
  std::string both =
      runtime_base::MakeTestCertificatePem(first) + runtime_base::MakeTestCertificatePem(second);
  runtime_base::TestCertificateFields previous_fields;
  previous_fields.common_name = "previous";
  auto previous = X509Certificate::CreateListFromText(
      runtime_base::MakeTestCertificatePem(previous_fields), runtime_base::kCertificateFormatPem);
  ASSERT_EQ(previous.size(), 1u);

  base::RefPtr<X509Certificate> holder = previous[0];
  ASSERT_TRUE(ReadCertificateFromText(both, &holder));
  EXPECT_EQ(holder->subject().common_name, "first");
  // The previous certificate's reference was given back.
  EXPECT_TRUE(previous[0]->HasOneRef());

  for (const char* garbage : {"", "garbage", "-----BEGIN CERTIFICATE-----\n!!\n"}) {
    base::RefPtr<X509Certificate> kept = holder;
    EXPECT_FALSE(ReadCertificateFromText(garbage, &kept)) << garbage;
    EXPECT_EQ(kept.get(), holder.get());
  }
}

}  // namespace
}  // namespace app
