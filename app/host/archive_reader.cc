#include "app/host/archive_reader.h"

#include <bit>
#include <limits>

#include "base/files/file_error.h"
#include "base/files/whole_file_io.h"
#include "base/path/file_path.h"
#include "base/process/logging.h"
#include "base/text/number_conversion.h"
#include "base/text/utf_conversion.h"
#include "base/values/json_reader.h"
#include "base/values/message_buffer.h"
#include "base/values/message_reader.h"

namespace app {

// The records are read as MessageBuffer images, which hold integers in the machine's order; the
// format's order is little-endian.
static_assert(std::endian::native == std::endian::little, "archive integers are little-endian");

namespace {

using base::StringSpan;
using base::ValueDictionary;
using base::WideStringSpan;

constexpr int kSizeRecordBytes = 8;

bool IsInArchiveSeparator(char16_t unit) { return unit == u'/' || unit == u'\\'; }

std::u16string CutAtNul(std::u16string text) {
  const size_t nul = text.find(u'\0');
  if (nul != std::u16string::npos) text.resize(nul);
  return text;
}

// Header text back into a wide path, as the queries take it.
std::u16string WidePathFromHeader(StringSpan text) {
  return CutAtNul(base::ConvertUtf8ToWide(text));
}

// The string member `name` of the node, if it is one.
bool LookupStringMember(const ValueDictionary* node, StringSpan name, StringSpan* text) {
  const base::Value* member;
  return node->LookupForKey(name, &member) && member->AsString(text);
}

const ValueDictionary* FindNodeByPath(StringSpan path, const ValueDictionary* root,
                                      int* links_left);

// The child table of a directory node; a node that is a link (a string link member) stands for
// the node its target names. Null when there is no table.
const ValueDictionary* FindFilesTable(const ValueDictionary* root, const ValueDictionary* node,
                                      int* links_left) {
  StringSpan target;
  if (LookupStringMember(node, ArchiveReader::kLinkMember, &target)) {
    if (--*links_left < 0) return nullptr;
    node = FindNodeByPath(target, root, links_left);
    if (node == nullptr) return nullptr;
  }
  const ValueDictionary* table;
  if (!node->LookupDictionaryForKey(ArchiveReader::kTableMember, &table)) return nullptr;
  return table;
}

// The child `name` of a directory node; the empty name is the root.
const ValueDictionary* FindChildNode(const ValueDictionary* root, StringSpan name,
                                     const ValueDictionary* directory, int* links_left) {
  if (name.empty()) return root;
  const ValueDictionary* table = FindFilesTable(root, directory, links_left);
  const ValueDictionary* child;
  if (table == nullptr || !table->LookupDictionaryForKey(name, &child)) return nullptr;
  return child;
}

// Walks `path` from the root, segment by segment; an empty segment starts again at the root.
const ValueDictionary* FindNodeByPath(StringSpan path, const ValueDictionary* root,
                                      int* links_left) {
  if (path.empty()) return root;
  const ValueDictionary* directory = root;
  uint64_t start = 0;
  for (uint64_t i = 0; i < path.size(); ++i) {
    if (!IsInArchiveSeparator(static_cast<unsigned char>(path[i]))) continue;
    const StringSpan segment(path.data() + start, i - start);
    start = i + 1;
    if (segment.empty()) {
      directory = root;
      continue;
    }
    const ValueDictionary* table = FindFilesTable(root, directory, links_left);
    if (table == nullptr || !table->LookupDictionaryForKey(segment, &directory)) return nullptr;
  }
  return FindChildNode(root, StringSpan(path.data() + start, path.size() - start), directory,
                       links_left);
}

// The file metadata of a node. Only what is found is written. Sizes and offsets come from outside:
// a negative size fails, and a packed file's bytes must lie inside the archive file.
bool ReadEntryMetadata(const ValueDictionary* node, uint32_t data_base, uint64_t file_size,
                       ArchiveEntryInfo* info) {
  const base::Value* size_member;
  int32_t size;
  if (!node->LookupForKey(ArchiveReader::kSizeMember, &size_member) ||
      !size_member->AsInteger(&size) || size < 0) {
    return false;
  }
  info->size = static_cast<uint32_t>(size);

  bool unpacked;
  if (node->LookupBooleanForKey(ArchiveReader::kUnpackedMember, &unpacked)) {
    info->unpacked = unpacked;
  }
  if (info->unpacked) return true;

  StringSpan offset_text;
  uint64_t offset;
  if (!LookupStringMember(node, ArchiveReader::kOffsetMember, &offset_text) ||
      !base::ParseUint64(offset_text, &offset)) {
    return false;
  }
  if (offset > std::numeric_limits<uint64_t>::max() - data_base) return false;
  const uint64_t absolute = offset + data_base;
  if (absolute > file_size || info->size > file_size - absolute) return false;
  info->offset = absolute;

  bool executable;
  if (node->LookupBooleanForKey(ArchiveReader::kExecutableMember, &executable)) {
    info->executable = executable;
  }
  return true;
}

// A segment that names an entry below a directory and nothing else: not empty, not "." or a
// parent reference (also in the forms with trailing dots or spaces that some file systems
// trim), no drive prefix.
bool IsPlainSegment(WideStringSpan segment) {
  if (segment.empty() || segment == WideStringSpan(u".")) return false;
  if (base::FilePath(segment, base::PathRules::kWindows).ReferencesParent()) return false;
  const bool drive =
      segment.size() >= 2 && segment[1] == u':' &&
      ((segment[0] >= u'a' && segment[0] <= u'z') || (segment[0] >= u'A' && segment[0] <= u'Z'));
  return !drive;
}

// The last segment of an in-archive path.
WideStringSpan LastSegment(WideStringSpan path) {
  uint64_t start = 0;
  for (uint64_t i = 0; i < path.size(); ++i) {
    if (IsInArchiveSeparator(path[i])) start = i + 1;
  }
  return WideStringSpan(path.data() + start, path.size() - start);
}

}  // namespace

ArchiveReader::ArchiveReader(WideStringSpan archive_path)
    : path_(archive_path.ToString()),
      file_(base::OpenRegularFileForReading(base::FilePath(archive_path))) {
  // The descriptor is the file's own; it is closed once, with the file.
  if (file_.HasHandle()) descriptor_ = static_cast<int32_t>(file_.SystemHandle());
}

ArchiveReader::~ArchiveReader() {
  extracted_files_.clear();
  header_.reset();
  file_.Close();
  descriptor_ = -1;
}

bool ArchiveReader::ReadHeader() {
  const std::string name = base::ConvertWideToUtf8(path_);
  if (!file_.HasHandle()) {
    if (file_.error() != base::FileErrorMissing) {
      KILN_LOG(base::kLogWarning) << "Cannot open the archive " << name << ": "
                                  << base::FileErrorToString(file_.error());
    }
    return false;
  }

  // The size record: a MessageBuffer image with a 4-byte payload holding H.
  char size_record[kSizeRecordBytes];
  if (file_.ReadSequentialOnce(size_record, kSizeRecordBytes) != kSizeRecordBytes) {
    KILN_LOG(base::kLogError) << "The archive " << name << " is too short for its size record";
    return false;
  }
  const base::MessageBuffer size_view(size_record, kSizeRecordBytes);
  base::MessageReader size_reader(size_view);
  int32_t size_word;
  if (size_view.header_size() != 4 || !size_reader.NextInt32(&size_word)) {
    KILN_LOG(base::kLogError) << "The archive " << name << " has a bad size record";
    return false;
  }
  const uint32_t header_bytes = static_cast<uint32_t>(size_word);

  // H comes from the file: it is held against the file's length before anything is allocated.
  const int64_t length = file_.GetLength();
  if (length < kSizeRecordBytes ||
      header_bytes > static_cast<uint64_t>(length) - kSizeRecordBytes ||
      header_bytes > static_cast<uint32_t>(std::numeric_limits<int32_t>::max())) {
    KILN_LOG(base::kLogError) << "The archive " << name << " is too short for its header record of "
                              << header_bytes << " bytes";
    return false;
  }
  std::string header_record(header_bytes, '\0');
  const int header_length = static_cast<int>(header_bytes);
  if (file_.ReadSequentialOnce(header_record.data(), header_length) != header_length) {
    KILN_LOG(base::kLogError) << "The archive " << name << " is too short for its header record";
    return false;
  }

  // The header record: a MessageBuffer image holding one length-prefixed text.
  const base::MessageBuffer header_view(header_record.data(), header_length);
  base::MessageReader header_reader(header_view);
  const char* text;
  int32_t text_length;
  if (header_view.header() == nullptr || !header_reader.NextBlock(&text, &text_length)) {
    KILN_LOG(base::kLogError) << "The archive " << name << " has a bad header record";
    return false;
  }

  std::unique_ptr<ValueDictionary> header = ValueDictionary::TakeFromOwned(
      base::ReadJson(StringSpan(text, static_cast<uint64_t>(text_length))));
  if (header == nullptr) {
    KILN_LOG(base::kLogError) << "The archive " << name
                              << " has a header that is not a JSON object";
    return false;
  }
  data_base_ = header_bytes + kSizeRecordBytes;
  file_size_ = static_cast<uint64_t>(length);
  header_ = std::move(header);
  return true;
}

bool ArchiveReader::GetEntryData(WideStringSpan path, ArchiveEntryInfo* info) {
  int links_left = kMaxLinkFollows;
  return FillEntryData(path, info, &links_left);
}

bool ArchiveReader::FillEntryData(WideStringSpan path, ArchiveEntryInfo* info, int* links_left) {
  if (header_ == nullptr) return false;
  const ValueDictionary* node =
      FindNodeByPath(base::ConvertWideViewToUtf8(path), header_.get(), links_left);
  if (node == nullptr) return false;
  StringSpan target;
  if (LookupStringMember(node, kLinkMember, &target)) {
    if (--*links_left < 0) return false;
    return FillEntryData(WidePathFromHeader(target), info, links_left);
  }
  return ReadEntryMetadata(node, data_base_, file_size_, info);
}

bool ArchiveReader::StatEntry(WideStringSpan path, ArchiveEntryStat* stat) {
  if (header_ == nullptr) return false;
  int links_left = kMaxLinkFollows;
  const ValueDictionary* node =
      FindNodeByPath(base::ConvertWideViewToUtf8(path), header_.get(), &links_left);
  if (node == nullptr) return false;
  if (node->ContainsKey(kLinkMember)) {
    stat->is_file = false;
    stat->is_link = true;
    return true;
  }
  if (node->ContainsKey(kTableMember)) {
    stat->is_file = false;
    stat->is_directory = true;
    return true;
  }
  return ReadEntryMetadata(node, data_base_, file_size_, &stat->info);
}

bool ArchiveReader::ListDirectory(WideStringSpan path, std::vector<std::u16string>* names) {
  if (header_ == nullptr) return false;
  int links_left = kMaxLinkFollows;
  const ValueDictionary* node =
      FindNodeByPath(base::ConvertWideViewToUtf8(path), header_.get(), &links_left);
  if (node == nullptr) return false;
  const ValueDictionary* table = FindFilesTable(header_.get(), node, &links_left);
  if (table == nullptr) return false;
  for (const base::ValueDictionaryEntry& entry : *table) {
    names->push_back(WidePathFromHeader(entry.key));
  }
  return true;
}

bool ArchiveReader::ResolveLink(WideStringSpan path, std::u16string* target) {
  if (header_ == nullptr) return false;
  int links_left = kMaxLinkFollows;
  const ValueDictionary* node =
      FindNodeByPath(base::ConvertWideViewToUtf8(path), header_.get(), &links_left);
  if (node == nullptr) return false;
  StringSpan link;
  *target =
      LookupStringMember(node, kLinkMember, &link) ? WidePathFromHeader(link) : path.ToString();
  return true;
}

bool ArchiveReader::ResolvePathCached(WideStringSpan path, std::u16string* real_path) {
  std::u16string key = path.ToString();
  auto cached = extracted_files_.find(key);
  if (cached != extracted_files_.end()) {
    *real_path = cached->second->Path();
    return true;
  }
  ArchiveEntryInfo info;
  if (!GetEntryData(path, &info)) return false;
  if (info.unpacked) return MakeUnpackedPath(path, real_path);

  // A packed entry becomes a temporary copy named with the entry's extension, kept until the
  // reader goes.
  const std::u16string extension = base::FilePath(LastSegment(path)).ExtensionText();
  auto copy = std::make_unique<ArchiveEntryTempFile>();
  if (!copy->WriteEntry(file_, extension, info.offset, static_cast<int32_t>(info.size))) {
    return false;
  }
  *real_path = copy->Path();
  extracted_files_[std::move(key)] = std::move(copy);
  return true;
}

bool ArchiveReader::MakeUnpackedPath(WideStringSpan path, std::u16string* real_path) const {
  // The in-archive path is outside input that becomes a file-system path: every segment must be
  // a plain name, so the result stays inside the unpacked directory.
  if (path.Find(u'\0') != WideStringSpan::kNone) return false;
  base::FilePath real = base::FilePath(path_).WithExtensionAdded(kUnpackedDirectoryExtension);
  if (real.empty()) return false;
  uint64_t start = 0;
  for (uint64_t i = 0; i <= path.size(); ++i) {
    if (i < path.size() && !IsInArchiveSeparator(path[i])) continue;
    const WideStringSpan segment(path.data() + start, i - start);
    if (!IsPlainSegment(segment)) return false;
    real = real.AddComponent(segment);
    start = i + 1;
  }
  *real_path = real.Text();
  return true;
}

}  // namespace app
