// The shell-link binary format: writing and reading the parts shortcuts of this system use.

#include <cstring>

#include "base/text/utf_conversion.h"
#include "win/shell/shell_link.h"

namespace win {

namespace {

constexpr std::uint32_t kHeaderSize = 0x4C;
constexpr std::uint32_t kHasLinkTargetIdList = 0x1;
constexpr std::uint32_t kHasLinkInfo = 0x2;
constexpr std::uint32_t kHasName = 0x4;
constexpr std::uint32_t kHasRelativePath = 0x8;
constexpr std::uint32_t kHasWorkingDir = 0x10;
constexpr std::uint32_t kHasArguments = 0x20;
constexpr std::uint32_t kHasIconLocation = 0x40;
constexpr std::uint32_t kIsUnicode = 0x80;
constexpr std::uint32_t kFileAttributeNormal = 0x80;
constexpr std::uint32_t kLinkInfoHeaderSize = 0x24;
constexpr std::uint32_t kVolumeIdAndLocalBasePath = 0x1;
constexpr std::uint32_t kDriveFixed = 3;
constexpr std::uint32_t kPropertyStoreSignature = 0xA0000009;
constexpr std::uint32_t kStorageVersion = 0x53505331;  // "1SPS"

class Writer {
 public:
  void U8(std::uint8_t value) { bytes_.push_back(value); }
  void U16(std::uint16_t value) { Raw(&value, 2); }
  void U32(std::uint32_t value) { Raw(&value, 4); }
  void Raw(const void* data, std::size_t size) {
    const auto* at = static_cast<const std::uint8_t*>(data);
    bytes_.insert(bytes_.end(), at, at + size);
  }
  void Guid(const GUID& guid) {
    U32(guid.Data1);
    U16(guid.Data2);
    U16(guid.Data3);
    Raw(guid.Data4, 8);
  }
  void Wide(const std::u16string& text) { Raw(text.data(), text.size() * 2); }
  void Pad4() {
    while (bytes_.size() % 4 != 0) U8(0);
  }
  std::size_t size() const { return bytes_.size(); }
  void Patch32(std::size_t at, std::uint32_t value) { std::memcpy(&bytes_[at], &value, 4); }
  std::vector<std::uint8_t>& bytes() { return bytes_; }

 private:
  std::vector<std::uint8_t> bytes_;
};

// A bounds-checked cursor; the first read past the end fails the whole parse.
class Reader {
 public:
  Reader(const std::uint8_t* bytes, std::size_t size) : bytes_(bytes), size_(size) {}
  bool Has(std::size_t count) const { return ok_ && count <= size_ - at_; }
  std::uint16_t U16() {
    std::uint16_t value = 0;
    Read(&value, 2);
    return value;
  }
  std::uint32_t U32() {
    std::uint32_t value = 0;
    Read(&value, 4);
    return value;
  }
  void Read(void* out, std::size_t count) {
    if (!Has(count)) {
      ok_ = false;
      return;
    }
    std::memcpy(out, bytes_ + at_, count);
    at_ += count;
  }
  GUID Guid() {
    GUID guid = {};
    guid.Data1 = U32();
    guid.Data2 = U16();
    guid.Data3 = U16();
    Read(guid.Data4, 8);
    return guid;
  }
  std::u16string Wide(std::size_t units) {
    std::u16string text(Has(units * 2) ? units : 0, u'\0');
    Read(text.data(), units * 2);
    return text;
  }
  void Skip(std::size_t count) {
    if (!Has(count)) {
      ok_ = false;
      return;
    }
    at_ += count;
  }
  // A sub-reader over the next `count` bytes, which this one passes over.
  Reader Take(std::size_t count) {
    Reader part(bytes_ + at_, Has(count) ? count : 0);
    part.ok_ = Has(count);
    Skip(count);
    return part;
  }
  std::size_t at() const { return at_; }
  std::size_t size() const { return size_; }
  const std::uint8_t* bytes() const { return bytes_; }
  bool ok() const { return ok_; }
  void Fail() { ok_ = false; }

 private:
  const std::uint8_t* bytes_;
  std::size_t size_;
  std::size_t at_ = 0;
  bool ok_ = true;
};

// A NUL-terminated UTF-16 text starting at `offset` of `part`.
bool WideAt(const Reader& part, std::size_t offset, std::u16string* text) {
  text->clear();
  for (std::size_t at = offset; at + 2 <= part.size(); at += 2) {
    char16_t unit;
    std::memcpy(&unit, part.bytes() + at, 2);
    if (unit == u'\0') return true;
    text->push_back(unit);
  }
  return false;
}

bool NarrowAt(const Reader& part, std::size_t offset, std::string* text) {
  text->clear();
  for (std::size_t at = offset; at < part.size(); ++at) {
    if (part.bytes()[at] == 0) return true;
    text->push_back(static_cast<char>(part.bytes()[at]));
  }
  return false;
}

void WriteLinkInfo(Writer* out, const std::u16string& target) {
  const std::string narrow = base::ConvertWideToUtf8(target);
  const std::uint32_t volume_offset = kLinkInfoHeaderSize;
  const std::uint32_t volume_size = 0x11;  // the fixed part and an empty label
  const std::uint32_t base_path_offset = volume_offset + volume_size;
  const std::uint32_t suffix_offset =
      base_path_offset + static_cast<std::uint32_t>(narrow.size()) + 1;
  const std::uint32_t base_path_unicode_offset = suffix_offset + 1;
  const std::uint32_t suffix_unicode_offset =
      base_path_unicode_offset + static_cast<std::uint32_t>(target.size() + 1) * 2;
  const std::uint32_t size = suffix_unicode_offset + 2;
  out->U32(size);
  out->U32(kLinkInfoHeaderSize);
  out->U32(kVolumeIdAndLocalBasePath);
  out->U32(volume_offset);
  out->U32(base_path_offset);
  out->U32(0);  // no network location
  out->U32(suffix_offset);
  out->U32(base_path_unicode_offset);
  out->U32(suffix_unicode_offset);
  out->U32(volume_size);
  out->U32(kDriveFixed);
  out->U32(0);     // serial number
  out->U32(0x10);  // label offset
  out->U8(0);      // empty label
  out->Raw(narrow.c_str(), narrow.size() + 1);
  out->U8(0);  // empty common path suffix
  out->Wide(target);
  out->U16(0);
  out->U16(0);  // empty Unicode suffix
}

bool ReadLinkInfo(Reader* in, std::u16string* target) {
  Reader part = in->Take(0);  // replaced below once the size is known
  if (!in->Has(4)) return false;
  std::uint32_t size;
  std::memcpy(&size, in->bytes() + in->at(), 4);
  part = in->Take(size);
  if (!part.ok() || size < 0x1C) return false;
  part.U32();
  const std::uint32_t header_size = part.U32();
  const std::uint32_t flags = part.U32();
  part.U32();  // volume id
  const std::uint32_t base_path_offset = part.U32();
  part.U32();  // network location
  part.U32();  // common path suffix
  std::uint32_t base_path_unicode_offset = 0;
  if (header_size >= kLinkInfoHeaderSize) {
    base_path_unicode_offset = part.U32();
    part.U32();
  }
  if (!part.ok()) return false;
  if (!(flags & kVolumeIdAndLocalBasePath)) return true;  // no local path to report
  if (base_path_unicode_offset != 0) return WideAt(part, base_path_unicode_offset, target);
  std::string narrow;
  if (!NarrowAt(part, base_path_offset, &narrow)) return false;
  *target = base::ConvertUtf8ToWide(narrow);
  return true;
}

void WriteProperties(Writer* out, const std::vector<ShellLinkData::Property>& properties) {
  const std::size_t block_start = out->size();
  out->U32(0);  // block size, patched below
  out->U32(kPropertyStoreSignature);
  std::vector<bool> written(properties.size(), false);
  for (std::size_t first = 0; first < properties.size(); ++first) {
    if (written[first]) continue;
    // One storage per format id.
    const GUID format = properties[first].key.fmtid;
    const std::size_t storage_start = out->size();
    out->U32(0);
    out->U32(kStorageVersion);
    out->Guid(format);
    for (std::size_t i = first; i < properties.size(); ++i) {
      if (written[i] || !IsEqualGUID(properties[i].key.fmtid, format)) continue;
      written[i] = true;
      const ShellLinkData::Property& property = properties[i];
      const std::size_t value_start = out->size();
      out->U32(0);
      out->U32(property.key.pid);
      out->U8(0);
      out->U16(property.type);
      out->U16(0);
      if (property.type == kVtLpwstr) {
        out->U32(static_cast<std::uint32_t>(property.text.size() + 1));
        out->Wide(property.text);
        out->U16(0);
      } else {
        out->U16(property.boolean ? 0xFFFF : 0);
        out->U16(0);
      }
      out->Pad4();
      out->Patch32(value_start, static_cast<std::uint32_t>(out->size() - value_start));
    }
    out->U32(0);  // the end of the values
    out->Patch32(storage_start, static_cast<std::uint32_t>(out->size() - storage_start));
  }
  out->U32(0);  // the end of the storages
  out->Patch32(block_start, static_cast<std::uint32_t>(out->size() - block_start));
}

bool ReadProperties(Reader block, std::vector<ShellLinkData::Property>* properties) {
  while (true) {
    if (!block.Has(4)) return false;
    std::uint32_t storage_size;
    std::memcpy(&storage_size, block.bytes() + block.at(), 4);
    if (storage_size == 0) return true;
    Reader storage = block.Take(storage_size);
    if (!storage.ok() || storage_size < 24) return false;
    storage.U32();
    if (storage.U32() != kStorageVersion) return false;
    const GUID format = storage.Guid();
    while (true) {
      if (!storage.Has(4)) return false;
      std::uint32_t value_size;
      std::memcpy(&value_size, storage.bytes() + storage.at(), 4);
      if (value_size == 0) break;
      Reader value = storage.Take(value_size);
      if (!value.ok() || value_size < 13) return false;
      value.U32();
      ShellLinkData::Property property = {{format, value.U32()}, 0, {}, false};
      value.Skip(1);
      property.type = value.U16();
      value.U16();
      if (property.type == kVtLpwstr) {
        const std::uint32_t length = value.U32();
        if (length == 0 || !value.Has(std::size_t{length} * 2)) return false;
        property.text = value.Wide(length);
        property.text.resize(length - 1);  // without the NUL
      } else if (property.type == kVtBool) {
        property.boolean = value.U16() != 0;
      } else {
        continue;  // a type shortcuts here do not use: dropped
      }
      if (!value.ok()) return false;
      properties->push_back(std::move(property));
    }
  }
}

}  // namespace

std::vector<std::uint8_t> SerializeShellLink(const ShellLinkData& link) {
  std::uint32_t flags = kIsUnicode;
  if (!link.target.empty()) flags |= kHasLinkInfo;
  if (!link.description.empty()) flags |= kHasName;
  if (!link.relative_path.empty()) flags |= kHasRelativePath;
  if (!link.working_directory.empty()) flags |= kHasWorkingDir;
  if (!link.arguments.empty()) flags |= kHasArguments;
  if (!link.icon_location.empty()) flags |= kHasIconLocation;
  Writer out;
  out.U32(kHeaderSize);
  out.Guid(kClsidShellLink);
  out.U32(flags);
  out.U32(kFileAttributeNormal);
  for (int i = 0; i < 6; ++i) out.U32(0);  // creation, access and write times
  out.U32(0);                              // file size
  out.U32(static_cast<std::uint32_t>(link.icon_index));
  out.U32(link.show_command);
  out.U16(link.hotkey);
  out.U16(0);
  out.U32(0);
  out.U32(0);
  if (flags & kHasLinkInfo) WriteLinkInfo(&out, link.target);
  for (const std::u16string* text :
       {&link.description, &link.relative_path, &link.working_directory, &link.arguments,
        &link.icon_location}) {
    if (text->empty()) continue;
    out.U16(static_cast<std::uint16_t>(text->size()));
    out.Wide(*text);
  }
  if (!link.properties.empty()) WriteProperties(&out, link.properties);
  out.U32(0);  // the terminal block
  return std::move(out.bytes());
}

bool ParseShellLink(const std::uint8_t* bytes, std::size_t size, ShellLinkData* link) {
  Reader in(bytes, size);
  *link = ShellLinkData();
  if (in.U32() != kHeaderSize || !IsEqualGUID(in.Guid(), kClsidShellLink)) return false;
  const std::uint32_t flags = in.U32();
  in.Skip(4 + 24 + 4);  // attributes, times, file size
  link->icon_index = static_cast<std::int32_t>(in.U32());
  link->show_command = in.U32();
  link->hotkey = in.U16();
  in.Skip(10);
  if (!in.ok()) return false;
  if (flags & kHasLinkTargetIdList) in.Skip(in.U16());  // an item list: not used here
  if ((flags & kHasLinkInfo) && !ReadLinkInfo(&in, &link->target)) return false;
  const std::pair<std::uint32_t, std::u16string*> strings[] = {
      {kHasName, &link->description},
      {kHasRelativePath, &link->relative_path},
      {kHasWorkingDir, &link->working_directory},
      {kHasArguments, &link->arguments},
      {kHasIconLocation, &link->icon_location}};
  for (const auto& [flag, text] : strings) {
    if (!(flags & flag)) continue;
    const std::uint16_t count = in.U16();
    if (flags & kIsUnicode) {
      *text = in.Wide(count);
    } else {
      std::string narrow(count, '\0');
      in.Read(narrow.data(), count);
      *text = base::ConvertUtf8ToWide(narrow);
    }
  }
  // Extra data blocks until the terminal block (a size below 4).
  while (in.ok()) {
    if (!in.Has(4)) return false;
    std::uint32_t block_size;
    std::memcpy(&block_size, in.bytes() + in.at(), 4);
    if (block_size < 4) return true;
    Reader block = in.Take(block_size);
    if (!block.ok() || block_size < 8) return false;
    block.U32();
    if (block.U32() == kPropertyStoreSignature &&
        !ReadProperties(block.Take(block_size - 8), &link->properties)) {
      return false;
    }
  }
  return false;
}

}  // namespace win
