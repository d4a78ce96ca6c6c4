/*
 * Builds icon files in memory with IconFileWriter and checks which entry ReadIconFile picks, what
 * it refuses, and that LoadIconFromFile gives handles whose pixels can be read back. The first two
 * tests need only byte strings; the last one writes a real file into a fresh temporary folder and
 * removes both at the end.
 */
#include "runtime_base/media/icon_file.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include "base/files/whole_file_io.h"
#include "runtime_base/media/image_decoding.h"
#include "runtime_base/media/test/icon_file_writer.h"

namespace runtime_base {
namespace {

TEST(IconFileTest, PicksTheEntryForEachSize) {
  IconFileWriter writer;
  // The entries are added out of size order, so the choice cannot depend on their position in the
  // directory.
  writer.AddPng(32, 0xff0000ff);
  writer.AddBitmap32(16, 0x8000ff00);
  writer.AddBitmap8(48, 0x00ff0000);
  std::string bytes = writer.Bytes();
  struct Case {
    int32_t size;
    uint32_t color_at_right;  // unpremultiplied, at (size - 1, 0)
    uint32_t color_at_left;
  } cases[] = {
      {16, 0x8000ff00, 0x8000ff00},  // the 32-bit bitmap with its own alpha
      {32, 0xff0000ff, 0xff0000ff},  // the PNG
      {48, 0xffff0000, 0x00000000},  // the palette bitmap, left half masked
      {24, 0xff0000ff, 0xff0000ff},  // the PNG, shrunk
      {64, 0xffff0000, 0x00000000},  // the largest, grown
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.size);
    gfx2d::Bitmap bitmap;
    ASSERT_TRUE(ReadIconFile(bytes.data(), bytes.size(), test.size, &bitmap));
    EXPECT_EQ(bitmap.width(), test.size);
    EXPECT_EQ(bitmap.height(), test.size);
    // Top right and bottom left corners: they lie in opposite halves, so the half-masked palette
    // image shows both a kept and a masked pixel, even after scaling.
    EXPECT_EQ(bitmap.GetColor(test.size - 1, 0), test.color_at_right);
    EXPECT_EQ(bitmap.GetColor(0, test.size - 1), test.color_at_left);
  }
}

TEST(IconFileTest, RefusesDamagedFiles) {
  IconFileWriter writer;
  writer.AddBitmap32(16, 0xff000000);
  std::string good = writer.Bytes();
  std::string wrong_type = good;
  wrong_type[2] = 2;
  // The explicit length is needed because the literal starts with a zero byte and would otherwise
  // make an empty string.
  std::string no_entries = good.substr(0, 4) + std::string("\0\0", 2);
  std::string offset_past_end = good;
  // Changes the low byte of the entry's offset, from 22 to 127, so that its unchanged length runs
  // past the end of the file.
  offset_past_end[6 + 12] = '\x7f';
  std::string cut = good.substr(0, good.size() - 100);
  std::string huge_width = good;
  // The image starts at 6 + 16 = 22 and its width at byte 4 of the header; setting the second byte
  // turns 16 into 0x7f10, or 32528.
  huge_width[22 + 5] = '\x7f';  // the bitmap header's width
  struct Case {
    const char* name;
    std::string bytes;
  } cases[] = {{"empty", ""},
               {"wrong type", wrong_type},
               {"no entries", no_entries},
               {"offset past the end", offset_past_end},
               {"cut", cut},
               {"huge width", huge_width},
               {"directory only", good.substr(0, 6)}};
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    gfx2d::Bitmap bitmap;
    EXPECT_FALSE(ReadIconFile(test.bytes.data(), test.bytes.size(), 16, &bitmap));
    EXPECT_TRUE(bitmap.IsNull());
  }
  gfx2d::Bitmap bitmap;
  EXPECT_FALSE(ReadIconFile(good.data(), good.size(), 0, &bitmap));
}

TEST(IconFileTest, LoadsHandlesFromFiles) {
  char folder[] = "/tmp/kiln-icon-XXXXXX";
  // mkdtemp writes the generated name over the X characters, so the path must be a writable array.
  ASSERT_NE(mkdtemp(folder), nullptr);
  IconFileWriter writer;
  writer.AddPng(32, 0xff0000ff);
  writer.AddBitmap32(16, 0xff00ff00);
  std::string bytes = writer.Bytes();
  base::FilePath path = base::FilePath::FromUtf8Text(std::string(folder) + "/app.ico");
  ASSERT_EQ(base::WriteWholeFile(path, bytes.data(), static_cast<int>(bytes.size())),
            static_cast<int>(bytes.size()));
  // The counter is shared by the whole process, so only its growth is compared.
  int64_t loads = IconFileLoadCountForTesting();
  win::HICON small = LoadIconFromFile(path, 16);
  win::HICON large = LoadIconFromFile(path, 32);
  EXPECT_EQ(IconFileLoadCountForTesting(), loads + 2);
  gfx2d::Bitmap bitmap;
  ASSERT_TRUE(CreateBitmapFromIcon(small, &bitmap));
  EXPECT_EQ(bitmap.width(), 16);
  EXPECT_EQ(bitmap.GetColor(0, 0), 0xff00ff00u);
  ASSERT_TRUE(CreateBitmapFromIcon(large, &bitmap));
  EXPECT_EQ(bitmap.width(), 32);
  EXPECT_TRUE(win::DestroyIcon(small));
  EXPECT_TRUE(win::DestroyIcon(large));
  EXPECT_EQ(LoadIconFromFile(base::FilePath::FromUtf8Text(std::string(folder) + "/none.ico"), 16),
            nullptr);
  // The file goes first, since rmdir removes only an empty folder.
  unlink((std::string(folder) + "/app.ico").c_str());
  rmdir(folder);
}

}  // namespace
}  // namespace runtime_base
