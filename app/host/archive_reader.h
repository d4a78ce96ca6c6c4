// ArchiveReader: reads an application archive, one file that holds an application's files: a
// header describing a tree of directories, files and links, then the bytes of the packed files.
//
//   app::ArchiveReader archive(u"/opt/notes/app.kar");
//   if (!archive.ReadHeader()) return;            // missing, unreadable or not an archive
//   app::ArchiveEntryInfo info;
//   if (archive.GetEntryData(u"ui/index.html", &info) && !info.unpacked) {
//     // info.size bytes at info.offset of the archive file
//   }
//   std::u16string real;
//   archive.ResolvePathCached(u"icons/app.png", &real);   // a real file holding the entry
//
// The file format (integers little-endian; no magic number, version or checksum):
//
//   offset 0       4 bytes  uint32 4: the payload size of the size record
//   offset 4       4 bytes  uint32 H: the byte size of the header record
//   offset 8       H bytes  the header record:
//                             0        uint32 P: its payload size (a writer makes H = P + 4)
//                             H - P    int32 L: the length of the header text, 0 <= L <= P - 4
//                             H - P + 4  L bytes of JSON text (UTF-8), zero padding up to H
//   offset 8 + H   rest     the data area: the bytes of the packed files
//
// Both records are MessageBuffer images (base/values/message_buffer.h): the size record holds
// one uint32, the header record one String8 item. The JSON text is an object, the root
// directory. Every node is an object with these members:
//
//   "items"       object   directory: child name (exact, case-sensitive) -> child node
//   "dest"        string   link: the target path from the archive root
//   "span"        integer  file: its size in bytes, 0 to 2^31 - 1
//   "origin"      string   file: decimal offset of its bytes from the data area's start (offset
//                          8 + H); one leading '+' allowed; not needed when "external"
//   "external"    boolean  file: its bytes are not in the archive but in the directory beside it,
//                          named as the archive with ".outside" added (app.kar.outside/ui/x.js)
//   "launchable"  boolean  file: marked executable
//
// Paths inside the archive are UTF-8 text split at '/' and '\'. The empty path is the root; an
// empty segment (a leading or doubled separator) starts the walk again at the root, so a path
// ending in a separator names the root. A link met on the way (or at the end, for the file
// queries) is followed from the root; a walk that follows more than kMaxLinkFollows links fails,
// so a cycle of links ends.
//
// Archives are outside input: sizes and offsets are checked against the file before they are
// used (a header record larger than the file is refused before any allocation, a packed entry
// whose bytes lie beyond the file's end is refused), and a path that would leave the unpacked
// directory ("..", ".", empty or drive segments, NUL) is refused. Every query reports failure as
// false and may leave its outputs partly written; only ReadHeader logs.
//
// Threads: no locking. A reader is used by one thread at a time (owners keep one reader per
// thread and archive path). Ownership: the reader owns its open file, the parsed header and the
// temporary copies it extracted; destroying it closes the file once and deletes the copies, so the
// paths ResolvePathCached gave for packed entries stop existing with the reader.

#ifndef APP_HOST_ARCHIVE_READER_H_
#define APP_HOST_ARCHIVE_READER_H_

#include <stdint.h>

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "app/host/archive_entry_temp_file.h"
#include "base/files/file.h"
#include "base/text/string_span.h"
#include "base/values/value_dictionary.h"

namespace app {

// The metadata of one file entry.
struct ArchiveEntryInfo {
  bool unpacked = false;
  bool executable = false;
  uint32_t size = 0;
  // Absolute offset of the bytes in the archive file; not set for an unpacked file.
  uint64_t offset = 0;
};

// The metadata of any entry: what it is, and for a file its ArchiveEntryInfo.
struct ArchiveEntryStat {
  ArchiveEntryInfo info;
  bool is_file = true;
  bool is_directory = false;
  bool is_link = false;
};

class ArchiveReader {
 public:
  // The texts of the header's member names and of the unpacked directory's extension.
  static constexpr char kTableMember[] = "items";
  static constexpr char kLinkMember[] = "dest";
  static constexpr char kSizeMember[] = "span";
  static constexpr char kOffsetMember[] = "origin";
  static constexpr char kUnpackedMember[] = "external";
  static constexpr char kExecutableMember[] = "launchable";
  static constexpr char16_t kUnpackedDirectoryExtension[] = u".outside";
  // The most links one query follows.
  static constexpr int kMaxLinkFollows = 40;

  // Opens the archive file for reading (a missing file is not an error yet: ReadHeader says so).
  explicit ArchiveReader(base::WideStringSpan archive_path);
  ArchiveReader(const ArchiveReader&) = delete;
  ArchiveReader& operator=(const ArchiveReader&) = delete;
  // Deletes the extracted copies and closes the file.
  virtual ~ArchiveReader();

  // Reads and parses the header; call once. False, logging the cause, when the file cannot be
  // opened (silently when it does not exist), is too short, or its records or its JSON text are
  // not as the format says. A reader whose header failed answers every query with false.
  bool ReadHeader();

  // The metadata of the file at `path`, following links. False for a directory, a missing entry,
  // a file without a valid size, offset or bounds, or too many links.
  bool GetEntryData(base::WideStringSpan path, ArchiveEntryInfo* info);
  // What `path` is, without following a link at its end. The caller sets the defaults; only what
  // is found is written. A file's metadata is read as GetEntryData reads it.
  bool StatEntry(base::WideStringSpan path, ArchiveEntryStat* stat);
  // Appends the names of the directory at `path` (a link to a directory lists its target), in
  // byte order of their UTF-8 text. The list is not cleared. False when `path` is no directory.
  bool ListDirectory(base::WideStringSpan path, std::vector<std::u16string>* names);
  // The target of the link at `path` (one level), or `path` itself when it is no link. False
  // when nothing is at `path`.
  bool ResolveLink(base::WideStringSpan path, std::u16string* target);
  // A real file-system path holding the file at `path`: for an unpacked file its place in the
  // directory beside the archive; for a packed one a temporary copy, extracted on the first call
  // for that path and answered from the cache afterwards. False when GetEntryData fails, the path
  // would leave the unpacked directory, or the copy cannot be made.
  bool ResolvePathCached(base::WideStringSpan path, std::u16string* real_path);

  // The archive file's descriptor, -1 when it did not open.
  int32_t FileDescriptor() const { return descriptor_; }
  // The archive file's path, as given.
  const std::u16string& Path() const { return path_; }

 private:
  bool FillEntryData(base::WideStringSpan path, ArchiveEntryInfo* info, int* links_left);
  bool MakeUnpackedPath(base::WideStringSpan path, std::u16string* real_path) const;

  std::u16string path_;
  base::File file_;
  int32_t descriptor_ = -1;
  uint32_t data_base_ = 0;
  uint64_t file_size_ = 0;
  std::unique_ptr<base::ValueDictionary> header_;
  std::unordered_map<std::u16string, std::unique_ptr<ArchiveEntryTempFile>> extracted_files_;
};

}  // namespace app

#endif  // APP_HOST_ARCHIVE_READER_H_
