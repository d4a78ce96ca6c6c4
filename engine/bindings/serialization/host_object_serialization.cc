/*
 * Routes host objects to and from the value stream through two tables: writers in a map keyed by
 * the exact wrapper type record, readers in an array indexed by the tag byte. The two dispatch
 * functions only look up and forward; the registered routine does the work on the HostObjectWriter
 * or HostObjectReader it is handed. The file and image payloads are plain field sequences without
 * names, so each read function must take the fields in the order its write function puts them.
 */
#include "engine/bindings/serialization/host_object_serialization.h"

#include <string>
#include <unordered_map>

#include "base/text/utf_conversion.h"

namespace engine {
namespace {

// Filled at start-up, read afterwards: plain maps without locks.
std::unordered_map<const WrapperTypeRecord*, HostObjectWriteFunction>& Writers() {
  // Built on first use and never deleted, so it is ready however early a registration runs and is
  // not torn down at exit.
  static auto* writers = new std::unordered_map<const WrapperTypeRecord*, HostObjectWriteFunction>;
  return *writers;
}

// One slot for each uint8_t value, so a tag from the data cannot index outside; null means no
// reader.
HostObjectReadFunction g_readers[256] = {};

}  // namespace

void HostObjectWriter::WriteUtf8String(const RefString& text) {
  RefStringSpan span = RefStringSpan::FromRefString(text);
  if (span.Is8Bit() &&
      base::IsAsciiText(reinterpret_cast<const char*>(span.Characters8()), span.length)) {
    WriteUint32(span.length);
    WriteRawBytes(span.Characters8(), span.length);
    return;
  }
  // Other text is widened to 16-bit units and converted, so the length written counts UTF-8 bytes,
  // not units: the single 8-bit unit 0xE9 goes out as length 2 and the bytes C3 A9.
  std::u16string units;
  units.reserve(span.length);
  for (uint32_t i = 0; i < span.length; ++i) {
    units.push_back(span.Is8Bit() ? span.Characters8()[i] : span.Characters16()[i]);
  }
  std::string utf8 = base::ConvertWideToUtf8(units);
  WriteUint32(static_cast<uint32_t>(utf8.size()));
  WriteRawBytes(utf8.data(), utf8.size());
}

bool HostObjectReader::ReadUtf8String(RefString* text) {
  uint32_t length = 0;
  const void* bytes = nullptr;
  // A length past the end of the data fails in ReadRawBytes, before any string is made from it.
  if (!ReadUint32(&length) || !ReadRawBytes(length, &bytes)) return false;
  MakeRefStringFromUtf8(text, static_cast<const char*>(bytes), length);
  return true;
}

const BlobInfoEntry* HostObjectReader::BlobInfoAt(uint32_t index) const {
  if (blob_info_ == nullptr || wire_version_ < kBlobInfoWireVersion) return nullptr;
  return index < blob_info_->size() ? &(*blob_info_)[index] : nullptr;
}

void RegisterHostObjectWriter(const WrapperTypeRecord* record, HostObjectWriteFunction writer) {
  if (writer == nullptr) {
    // Erasing, rather than storing null, keeps the lookup in WriteHostObjectByType from finding an
    // entry it would then call.
    Writers().erase(record);
  } else {
    Writers()[record] = writer;
  }
}

void RegisterHostObjectReader(uint8_t tag, HostObjectReadFunction reader) {
  g_readers[tag] = reader;
}

bool WriteHostObjectByType(HostObjectWriter& out, WrappableObject* object) {
  // Dispatch on the exact interface: a derived interface (File under Blob) has a writer of its own.
  auto found = Writers().find(object->GetWrapperTypeRecord());
  if (found == Writers().end()) return false;
  return found->second(out, object);
}

WrappableObject* ReadHostObjectByTag(HostObjectReader& in, uint8_t tag) {
  HostObjectReadFunction reader = g_readers[tag];
  return reader == nullptr ? nullptr : reader(in, tag);
}

void WriteFileRecord(HostObjectWriter& out, const SerializedFile& file) {
  out.WriteUtf8String(file.path);
  out.WriteUtf8String(file.name);
  out.WriteUtf8String(file.relative_path);
  out.WriteUtf8String(file.uuid);
  out.WriteUtf8String(file.type);
  out.WriteUint32(file.has_snapshot ? 1 : 0);
  // The flag just written tells the reader whether these two fields follow.
  if (file.has_snapshot) {
    out.WriteUint64(file.snapshot_size);
    out.WriteDouble(file.snapshot_time);
  }
  out.WriteUint32(file.user_visible ? 1 : 0);
}

// Version 3 holds path, uuid and type; 4 adds the names and the snapshot, 7 the visibility flag.
// The record is reset first, so fields an older version lacks keep their defaults even in a reused
// struct. After a failure it may be partly filled.
bool ReadFileRecord(HostObjectReader& in, SerializedFile* file) {
  const uint32_t version = in.wire_version();
  if (version < 3) return false;
  *file = SerializedFile();
  if (!in.ReadUtf8String(&file->path)) return false;
  if (version >= 4 &&
      (!in.ReadUtf8String(&file->name) || !in.ReadUtf8String(&file->relative_path))) {
    return false;
  }
  if (!in.ReadUtf8String(&file->uuid) || !in.ReadUtf8String(&file->type)) return false;
  if (version >= 4) {
    uint32_t has_snapshot = 0;
    if (!in.ReadUint32(&has_snapshot)) return false;
    file->has_snapshot = has_snapshot != 0;
    if (file->has_snapshot) {
      if (!in.ReadUint64(&file->snapshot_size) || !in.ReadDouble(&file->snapshot_time)) {
        return false;
      }
      // A version 7 time of 2.5 seconds becomes 2500.
      if (version < 8) file->snapshot_time *= kLegacyFileTimeFactor;
    }
  }
  if (version >= 7) {
    uint32_t user_visible = 0;
    if (!in.ReadUint32(&user_visible)) return false;
    file->user_visible = user_visible != 0;
  }
  return true;
}

void WriteImageDataPayload(HostObjectWriter& out, const SerializedImageData& image) {
  out.WriteUint32(image.width);
  out.WriteUint32(image.height);
  out.WriteUint32(image.pixel_length);
  out.WriteRawBytes(image.pixels, image.pixel_length);
}

bool ReadImageDataPayload(HostObjectReader& in, SerializedImageData* image) {
  uint32_t width = 0;
  uint32_t height = 0;
  uint32_t pixel_length = 0;
  if (!in.ReadUint32(&width) || !in.ReadUint32(&height) || !in.ReadUint32(&pixel_length)) {
    return false;
  }
  // The size is outside input: the product must fit and match the bytes that follow.
  uint64_t pixel_count = static_cast<uint64_t>(width) * height;
  // The range check comes first so that the multiplication by 4 cannot wrap. 2 x 3 needs exactly
  // 24 bytes; 0 x 7 with length 0 passes.
  if (pixel_count > UINT32_MAX / 4 || pixel_count * 4 != pixel_length) return false;
  const void* pixels = nullptr;
  // The pixels stay in the reader's buffer, so the result is usable only as long as that buffer.
  if (!in.ReadRawBytes(pixel_length, &pixels)) return false;
  *image = SerializedImageData{width, height, static_cast<const uint8_t*>(pixels), pixel_length};
  return true;
}

}  // namespace engine
