// Builds icon files for tests: PNG entries and 32-bit or 8-bit bitmap entries of flat colours.
//
//   runtime_base::IconFileWriter writer;
//   writer.AddPng(32, 0xff0000ff);
//   writer.AddBitmap32(16, 0x8000ff00);
//   std::string bytes = writer.Bytes();

#ifndef RUNTIME_BASE_MEDIA_TEST_ICON_FILE_WRITER_H_
#define RUNTIME_BASE_MEDIA_TEST_ICON_FILE_WRITER_H_

#include <stdint.h>

#include <string>
#include <vector>

namespace runtime_base {

class IconFileWriter {
 public:
  // A PNG entry of size × size pixels of one unpremultiplied colour.
  void AddPng(int32_t size, uint32_t argb);
  // A 32-bit bitmap entry with its own alpha.
  void AddBitmap32(int32_t size, uint32_t argb);
  // An 8-bit palette entry whose left half is masked out.
  void AddBitmap8(int32_t size, uint32_t rgb);
  std::string Bytes() const;

 private:
  struct Entry {
    int32_t size;
    int32_t bit_count;
    std::string data;
  };
  std::vector<Entry> entries_;
};

}  // namespace runtime_base

#endif  // RUNTIME_BASE_MEDIA_TEST_ICON_FILE_WRITER_H_
