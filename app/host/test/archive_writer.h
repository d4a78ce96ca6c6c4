// A small writer of application archives for tests, benchmarks and fuzz targets: the bytes of an
// archive file as ArchiveReader reads them (app/host/archive_reader.h describes the format).
//
//   app::test::ArchiveWriter writer;
//   writer.AddFile("ui/index.html", "<p>hi</p>");
//   writer.AddLink("start.html", "ui/index.html");
//   std::string bytes = writer.Bytes();                   // size record, header record, data
//   std::string raw = app::test::WrapArchive(R"({"items":{}})", "");   // any header text
//
// Header-only, so that benchmarks and fuzz targets can use it without the test libraries. Not
// thread-safe; each writer belongs to its caller.

#ifndef APP_HOST_TEST_ARCHIVE_WRITER_H_
#define APP_HOST_TEST_ARCHIVE_WRITER_H_

#include <stdint.h>
#include <string.h>

#include <memory>
#include <string>
#include <utility>

#include "app/host/archive_reader.h"
#include "base/values/json_writer.h"
#include "base/values/value_dictionary.h"

namespace app::test {

// Stores `value` little-endian at `at` of `bytes` (which must hold 4 bytes there).
inline void PutUint32(std::string* bytes, size_t at, uint32_t value) {
  for (int i = 0; i < 4; ++i) (*bytes)[at + i] = static_cast<char>(value >> (8 * i));
}

// The archive with `header_text` as its header text and `data` as its data area, laid out as a
// writer does: P = 4 + L rounded up to a multiple of 4, H = P + 4.
inline std::string WrapArchive(const std::string& header_text, const std::string& data) {
  const uint32_t text_length = static_cast<uint32_t>(header_text.size());
  const uint32_t payload = (4 + text_length + 3) / 4 * 4;
  const uint32_t header_bytes = payload + 4;
  std::string bytes(8 + header_bytes, '\0');
  PutUint32(&bytes, 0, 4);
  PutUint32(&bytes, 4, header_bytes);
  PutUint32(&bytes, 8, payload);
  PutUint32(&bytes, 12, text_length);
  memcpy(bytes.data() + 16, header_text.data(), header_text.size());
  return bytes + data;
}

// Builds a header tree and its data area entry by entry. Paths are '/'-separated; the
// directories on the way are made as needed.
class ArchiveWriter {
 public:
  ArchiveWriter() : root_(std::make_unique<base::ValueDictionary>()) {}

  // A packed file: its bytes go to the end of the data area.
  void AddFile(const std::string& path, const std::string& contents, bool executable = false) {
    base::ValueDictionary* node = MakeNode(path);
    node->StoreIntegerForKey(ArchiveReader::kSizeMember, static_cast<int32_t>(contents.size()));
    node->StoreStringForKey(ArchiveReader::kOffsetMember, std::to_string(data_.size()));
    if (executable) node->StoreBooleanForKey(ArchiveReader::kExecutableMember, true);
    data_ += contents;
  }
  // A file whose bytes live in the unpacked directory beside the archive.
  void AddUnpackedFile(const std::string& path, int32_t size) {
    base::ValueDictionary* node = MakeNode(path);
    node->StoreIntegerForKey(ArchiveReader::kSizeMember, size);
    node->StoreBooleanForKey(ArchiveReader::kUnpackedMember, true);
  }
  void AddLink(const std::string& path, const std::string& target) {
    MakeNode(path)->StoreStringForKey(ArchiveReader::kLinkMember, target);
  }
  void AddDirectory(const std::string& path) { Table(MakeDirectory(path)); }

  std::string HeaderText() const {
    std::string text;
    base::JsonWriter::WriteDefault(*root_, &text);
    return text;
  }
  std::string Bytes() const { return WrapArchive(HeaderText(), data_); }

 private:
  // The directory node at `path` ("" is the root), made with its parents when missing.
  base::ValueDictionary* MakeDirectory(const std::string& path) {
    base::ValueDictionary* directory = root_.get();
    size_t start = 0;
    while (start < path.size()) {
      size_t end = path.find('/', start);
      if (end == std::string::npos) end = path.size();
      directory = Child(directory, path.substr(start, end - start));
      start = end + 1;
    }
    return directory;
  }
  // The node for the last segment of `path`, in its (made) parent directory.
  base::ValueDictionary* MakeNode(const std::string& path) {
    const size_t slash = path.rfind('/');
    base::ValueDictionary* parent =
        slash == std::string::npos ? root_.get() : MakeDirectory(path.substr(0, slash));
    return Child(parent, slash == std::string::npos ? path : path.substr(slash + 1));
  }
  // The child table of a directory node, made when missing.
  static base::ValueDictionary* Table(base::ValueDictionary* directory) {
    base::ValueDictionary* table;
    if (!directory->LookupDictionaryForKey(ArchiveReader::kTableMember, &table)) {
      directory->StoreForKey(ArchiveReader::kTableMember,
                             std::make_unique<base::ValueDictionary>());
      directory->LookupDictionaryForKey(ArchiveReader::kTableMember, &table);
    }
    return table;
  }
  static base::ValueDictionary* Child(base::ValueDictionary* directory, const std::string& name) {
    base::ValueDictionary* table = Table(directory);
    base::ValueDictionary* child;
    if (!table->LookupDictionaryForKey(name, &child)) {
      table->StoreForKey(name, std::make_unique<base::ValueDictionary>());
      table->LookupDictionaryForKey(name, &child);
    }
    return child;
  }

  std::unique_ptr<base::ValueDictionary> root_;
  std::string data_;
};

}  // namespace app::test

#endif  // APP_HOST_TEST_ARCHIVE_WRITER_H_
