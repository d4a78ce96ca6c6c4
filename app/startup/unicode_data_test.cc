#include "app/startup/unicode_data.h"

#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "base/files/path_keys.h"
#include "base/files/whole_file_io.h"
#include "base/path/file_path.h"

namespace app {
namespace {

// The data file the build puts beside the executables, read once.
const std::string& BuiltUnicodeData() {
  static const std::string* const data = [] {
    auto* contents = new std::string;
    base::FilePath directory;
    if (base::GetPathForKey(base::kPathModuleDirectory, &directory)) {
      base::ReadWholeFile(directory.AddAsciiComponent(kUnicodeDataFileName), contents);
    }
    return contents;
  }();
  return *data;
}

std::span<const uint8_t> Bytes(const std::string& data, size_t size) {
  return std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(data.data()), size);
}

uint32_t GetUint32(const std::string& data, size_t offset) {
  uint32_t value;
  std::memcpy(&value, data.data() + offset, sizeof(value));
  return value;
}

void PutUint32(std::string* data, size_t offset, uint32_t value) {
  std::memcpy(data->data() + offset, &value, sizeof(value));
}

// Copies of the file cut at every kind of place: inside its header, its table of contents, the
// entries' names and the entries, and at 1, 15 and 31 MB. Only the whole file is accepted.
TEST(UnicodeDataTest, OnlyTheWholeFileIsAccepted) {
  const std::string& data = BuiltUnicodeData();
  ASSERT_GT(data.size(), 31000000u) << "the data file beside the test is missing or small";
  EXPECT_TRUE(IsCompleteUnicodeDataPackage(Bytes(data, data.size())));

  const size_t header = static_cast<uint8_t>(data[0]) | static_cast<uint8_t>(data[1]) << 8;
  const size_t cuts[] = {0,
                         3,
                         header - 1,
                         header + 2,                // inside the entry count
                         header + 4 + 8 * 100 + 3,  // inside the table
                         header + 4 + 8 * 4000,     // past the table, among the names
                         1000000,
                         15000000,
                         31000000,
                         data.size() - 64,   // inside the last entry's own header
                         data.size() - 80};  // the last entry gone
  for (size_t cut : cuts) {
    SCOPED_TRACE(cut);
    ASSERT_LT(cut, data.size());
    // A copy, so that nothing past the cut is there to read.
    const std::string copy = data.substr(0, cut);
    EXPECT_FALSE(IsCompleteUnicodeDataPackage(Bytes(copy, copy.size())));
  }
}

// Whole files whose table of contents points outside them or out of order are refused too.
TEST(UnicodeDataTest, DamagedTableOfContentsIsRefused) {
  const std::string& data = BuiltUnicodeData();
  ASSERT_FALSE(data.empty());
  const size_t toc = static_cast<uint8_t>(data[0]) | static_cast<uint8_t>(data[1]) << 8;
  struct Case {
    const char* what;
    size_t offset;  // from the start of the table of contents
    uint32_t value;
  } cases[] = {
      {"no entries", 0, 0},
      {"more entries than the file holds", 0, 0x20000000},
      {"a name past the end", 4 + 8 * 5, 0xFFFFFF00},
      {"a name inside the table", 4 + 8 * 5, 8},
      {"an entry past the end", 4 + 8 * 5 + 4, 0xFFFFFF00},
      {"an entry before the one before it", 4 + 8 * 7 + 4,
       GetUint32(data, toc + 4 + 8 * 6 + 4) - 8},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string copy = data;
    PutUint32(&copy, toc + c.offset, c.value);
    EXPECT_FALSE(IsCompleteUnicodeDataPackage(Bytes(copy, copy.size())));
  }
  std::string other_format = data;
  other_format[4 + 8] = 'X';
  EXPECT_FALSE(IsCompleteUnicodeDataPackage(Bytes(other_format, other_format.size())));
}

}  // namespace
}  // namespace app
