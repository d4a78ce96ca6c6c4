/*
 * Checks the version calls against a small file on disk and against the running executable. The
 * fixture writes a 16-byte image into a fresh directory, and stub finders point at parts of it or
 * find nothing. Both tests go through VersionData, which makes the size call and then the data
 * call as a caller would, and hands back the last error beside the bytes.
 */
#include "win/desktop/version_info.h"

#include <stdlib.h>
#include <unistd.h>

#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/text/utf_conversion.h"
#include "win/executable_version.h"
#include "win/last_error.h"
#include "win/desktop/modules.h"

namespace win {
namespace {

// The test image: a header, the bytes the finders below point at, and a trailer.
constexpr char kImage[] =
    "HEAD"
    "version!"
    "TAIL";
constexpr std::size_t kImageSize = sizeof(kImage) - 1;
constexpr std::size_t kBlockOffset = 4;
constexpr std::uint32_t kBlockSize = 8;

const std::uint8_t* FindsTheBlock(const std::uint8_t* image, std::size_t, std::uint32_t* size) {
  *size = kBlockSize;
  return image + kBlockOffset;
}
const std::uint8_t* FindsNothing(const std::uint8_t*, std::size_t, std::uint32_t*) {
  return nullptr;
}
// Five bytes is one less than the six-byte header that ReadVersionData asks for.
const std::uint8_t* FindsTooShortABlock(const std::uint8_t* image, std::size_t,
                                        std::uint32_t* size) {
  *size = 5;
  return image + kBlockOffset;
}
// For the 16-byte image this starts inside, at offset 14, but would end at 22, so only the check
// on the remaining length can reject it.
const std::uint8_t* RunsPastTheEnd(const std::uint8_t* image, std::size_t size,
                                   std::uint32_t* resource_size) {
  *resource_size = kBlockSize;
  return image + size - 2;
}

class VersionInfoTest : public testing::Test {
 protected:
  void SetUp() override {
    // The finder is shared by the whole process, so the present one is kept for TearDown to put
    // back.
    previous_ = InstallVersionResourceFinder(nullptr);
    // mkdtemp writes the final name over the X characters, so this has to be a writable array.
    char pattern[] = "/tmp/kiln-version-info-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    directory_ = pattern;
    image_ = base::ConvertUtf8ToWide(directory_ + "/image.bin");
    // The temporary stream is destroyed at the end of the statement, which flushes and closes the
    // file before a test reads it.
    std::ofstream(directory_ + "/image.bin", std::ios::binary) << kImage;
  }
  void TearDown() override {
    InstallVersionResourceFinder(previous_);
    const std::string command = "rm -rf '" + directory_ + "'";
    ASSERT_EQ(system(command.c_str()), 0);
  }
  // The file's version data, or empty with the last error the failure set.
  static std::string VersionData(const std::u16string& path, DWORD* error) {
    // Cleared so that an error left by an earlier call is not taken for one from this call.
    SetLastError(0);
    const DWORD size = GetFileVersionInfoSizeW(path.c_str(), nullptr);
    *error = GetLastError();
    if (size == 0) return std::string();
    std::string data(size, '\0');
    if (!GetFileVersionInfoW(path.c_str(), 0, size, data.data())) *error = GetLastError();
    return data;
  }

  VersionResourceFinder previous_ = nullptr;
  std::string directory_;
  std::u16string image_;
};

TEST_F(VersionInfoTest, OtherFilesAreReadThroughTheInstalledFinder) {
  const struct Case {
    const char* name;
    VersionResourceFinder finder;
    std::string data;
  } cases[] = {
      {"no finder", nullptr, ""},
      {"the block", &FindsTheBlock, "version!"},
      {"nothing found", &FindsNothing, ""},
      {"shorter than a block header", &FindsTooShortABlock, ""},
      {"past the end of the image", &RunsPastTheEnd, ""},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    InstallVersionResourceFinder(test.finder);
    DWORD error = 0;
    EXPECT_EQ(VersionData(image_, &error), test.data);
    EXPECT_EQ(error, test.data.empty() ? kErrorResourceDataNotFound : 0u);
    // A missing file must fail under each finder, even the one that would accept any image.
    EXPECT_EQ(VersionData(image_ + u".missing", &error), "");
    EXPECT_EQ(error, kErrorResourceDataNotFound);
  }
}

TEST_F(VersionInfoTest, TheExecutablesOwnFileNeedsNoFinder) {
  char16_t own[4096];
  const DWORD length = GetModuleFileNameW(nullptr, own, 4096);
  ASSERT_GT(length, 0u);
  DWORD error = 0;
  const std::string data = VersionData(std::u16string(own, length), &error);
  const std::vector<std::uint8_t>& block = ExecutableVersionBlock();
  EXPECT_EQ(data, std::string(block.begin(), block.end()));
  EXPECT_EQ(error, 0u);
}

}  // namespace
}  // namespace win
