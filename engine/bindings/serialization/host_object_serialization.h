// Host objects in cloned script values: engine objects that scripts hold through wrappers stand in
// the script engine's value stream as one tag byte and a payload. This layer knows no such object:
// each interface registers, for its exact wrapper type, the routine that writes it, and, for its
// tags, the routine that reads it back; the payload formats they share (file records, pixel data)
// and the wire-version gates are kept here.
//
//   bool WriteWidget(engine::HostObjectWriter& out, engine::WrappableObject* object) {
//     out.WriteTag('w');
//     out.WriteUint32(static_cast<Widget*>(object)->size());
//     return true;
//   }
//   engine::RegisterHostObjectWriter(&Widget::kWrapperTypeRecord, &WriteWidget);
//   engine::RegisterHostObjectReader('w', &ReadWidget);
//
// Writers are found by the wrapper's exact type record, never through its parents, so a File is
// never written as the Blob it derives from. A writer answers false when it did not write: with
// its error recorded (a data-clone error, code 22), or without one, when the serializer then
// refuses the object naming its interface. A reader answers the new (or transferred) object, or
// null for bad data, which fails the whole read. Registrations happen once at start-up, before
// any value is cloned; reading and writing run on the context's thread.

#ifndef ENGINE_BINDINGS_SERIALIZATION_HOST_OBJECT_SERIALIZATION_H_
#define ENGINE_BINDINGS_SERIALIZATION_HOST_OBJECT_SERIALIZATION_H_

#include <stddef.h>
#include <stdint.h>
#include <v8.h>

#include <vector>

#include "engine/bindings/conversions/binding_error_state.h"
#include "engine/bindings/core/wrappable_object.h"
#include "engine/heap/ref_string.h"

namespace engine {

class ClonedValueData;
class ScriptContextState;

// Tags of the host objects.
inline constexpr uint8_t kBlobTag = 'b';
inline constexpr uint8_t kBlobIndexTag = 'i';
inline constexpr uint8_t kFileTag = 'f';
inline constexpr uint8_t kFileIndexTag = 'e';
inline constexpr uint8_t kFileListTag = 'l';
inline constexpr uint8_t kFileListIndexTag = 'L';
inline constexpr uint8_t kImageDataTag = '#';
inline constexpr uint8_t kImageBitmapTag = 'g';
inline constexpr uint8_t kImageBitmapTransferTag = 'G';
inline constexpr uint8_t kMessagePortTag = 'M';
inline constexpr uint8_t kOffscreenCanvasTag = 'H';
inline constexpr uint8_t kElementPropertyProxyTag = 'C';

// Times of files written before wire version 8 are in seconds; this turns them into milliseconds.
// Blob-info entries keep their times in seconds too: the writer divides by it, the reader
// multiplies.
inline constexpr double kLegacyFileTimeFactor = 1000.0;
// The time of a file whose time is not known (not a number).
inline constexpr double kUnknownFileTime = __builtin_nan("");
// The first wire version whose blobs and files may stand as indexes into a blob-info list.
inline constexpr uint32_t kBlobInfoWireVersion = 6;

// One blob or file of a cloned value whose caller keeps its blobs outside the bytes (a store that
// saves the bytes and the blobs apart): the value names it by its index in the caller's list.
struct BlobInfoEntry {
  uint8_t is_file = 0;
  RefString uuid;
  RefString type;
  uint64_t size = 0;
  RefString file_path;       // empty: no backing file
  RefString file_name;       // files only
  double last_modified = 0;  // seconds (the file's milliseconds over kLegacyFileTimeFactor)
};
using BlobInfoList = std::vector<BlobInfoEntry>;

// The payload side of one host object being written.
class HostObjectWriter {
 public:
  HostObjectWriter(v8::ValueSerializer* writer, BindingErrorState& errors, ClonedValueData* data,
                   const std::vector<WrappableObject*>* message_ports = nullptr,
                   const std::vector<WrappableObject*>* image_bitmaps = nullptr)
      : writer_(writer),
        errors_(errors),
        data_(data),
        message_ports_(message_ports),
        image_bitmaps_(image_bitmaps) {}

  void WriteTag(uint8_t tag) { writer_->WriteRawBytes(&tag, 1); }
  void WriteUint32(uint32_t value) { writer_->WriteUint32(value); }
  void WriteUint64(uint64_t value) { writer_->WriteUint64(value); }
  void WriteDouble(double value) { writer_->WriteDouble(value); }
  void WriteRawBytes(const void* bytes, size_t size) { writer_->WriteRawBytes(bytes, size); }
  // A byte length, then the text as UTF-8 (ASCII 8-bit text byte for byte).
  void WriteUtf8String(const RefString& text);

  BindingErrorState& errors() { return errors_; }
  ClonedValueData* data() const { return data_; }
  // The message ports of the transfer list (null without a list).
  const std::vector<WrappableObject*>* message_ports() const { return message_ports_; }
  // The image bitmaps of the transfer list (null without a list).
  const std::vector<WrappableObject*>* image_bitmaps() const { return image_bitmaps_; }
  // The caller's blob-info list, which blobs and files are appended to and named by index (null:
  // they travel whole in the bytes).
  BlobInfoList* blob_info() const { return blob_info_; }
  void set_blob_info(BlobInfoList* blob_info) { blob_info_ = blob_info; }

 private:
  v8::ValueSerializer* writer_;
  BindingErrorState& errors_;
  ClonedValueData* data_;
  const std::vector<WrappableObject*>* message_ports_;
  const std::vector<WrappableObject*>* image_bitmaps_;
  BlobInfoList* blob_info_ = nullptr;
};

// The payload side of one host object being read; every read answers false at the end of data.
class HostObjectReader {
 public:
  HostObjectReader(v8::ValueDeserializer* reader, uint32_t wire_version, ScriptContextState* state,
                   ClonedValueData* data,
                   const std::vector<WrappableObject*>* message_ports = nullptr)
      : reader_(reader),
        wire_version_(wire_version),
        state_(state),
        data_(data),
        message_ports_(message_ports) {}

  uint32_t wire_version() const { return wire_version_; }
  ScriptContextState* state() const { return state_; }
  ClonedValueData* data() const { return data_; }
  // The ports made on the receiving side for the transferred ones, in transfer-list order (null
  // when the reader was given none).
  const std::vector<WrappableObject*>* message_ports() const { return message_ports_; }
  // The blob-info list the value's indexes name (null: the reader was given none, and every
  // index reads as null).
  const BlobInfoList* blob_info() const { return blob_info_; }
  void set_blob_info(const BlobInfoList* blob_info) { blob_info_ = blob_info; }
  // The entry `index` names, or null without a list, below wire version 6 or past its end.
  const BlobInfoEntry* BlobInfoAt(uint32_t index) const;

  [[nodiscard]] bool ReadUint32(uint32_t* value) { return reader_->ReadUint32(value); }
  [[nodiscard]] bool ReadUint64(uint64_t* value) { return reader_->ReadUint64(value); }
  [[nodiscard]] bool ReadDouble(double* value) { return reader_->ReadDouble(value); }
  [[nodiscard]] bool ReadRawBytes(size_t size, const void** bytes) {
    return reader_->ReadRawBytes(size, bytes);
  }
  [[nodiscard]] bool ReadUtf8String(RefString* text);

 private:
  v8::ValueDeserializer* reader_;
  uint32_t wire_version_;
  ScriptContextState* state_;
  ClonedValueData* data_;
  const std::vector<WrappableObject*>* message_ports_;
  const BlobInfoList* blob_info_ = nullptr;
};

using HostObjectWriteFunction = bool (*)(HostObjectWriter& out, WrappableObject* object);
using HostObjectReadFunction = WrappableObject* (*)(HostObjectReader& in, uint8_t tag);

// Installs the writer of objects whose wrapper type is exactly `record` (null removes it).
void RegisterHostObjectWriter(const WrapperTypeRecord* record, HostObjectWriteFunction writer);
// Installs the reader of `tag` (null removes it).
void RegisterHostObjectReader(uint8_t tag, HostObjectReadFunction reader);

// Runs the writer registered for the object's exact type: false when none is (nothing recorded)
// or it did not write.
bool WriteHostObjectByType(HostObjectWriter& out, WrappableObject* object);
// Runs the reader of `tag`; null for a tag nobody reads.
WrappableObject* ReadHostObjectByTag(HostObjectReader& in, uint8_t tag);

// The record of one file as it travels ('f' and each file of 'l').
struct SerializedFile {
  RefString path;           // the backing file's path, or empty
  RefString name;           // from wire version 4
  RefString relative_path;  // from wire version 4
  RefString uuid;
  RefString type;
  bool has_snapshot = false;  // from wire version 4
  uint64_t snapshot_size = 0;
  double snapshot_time = 0;  // milliseconds (legacy seconds are converted on reading)
  bool user_visible = true;  // from wire version 7; files of older data are user-visible
};
void WriteFileRecord(HostObjectWriter& out, const SerializedFile& file);
// False when the data ends early or the version predates files (below 3).
[[nodiscard]] bool ReadFileRecord(HostObjectReader& in, SerializedFile* file);

// Pixels of an image data ('#'), read without copying: width, height, then the bytes.
struct SerializedImageData {
  uint32_t width = 0;
  uint32_t height = 0;
  const uint8_t* pixels = nullptr;
  uint32_t pixel_length = 0;
};
void WriteImageDataPayload(HostObjectWriter& out, const SerializedImageData& image);
// False unless width * height * 4 fits 32 bits and equals the pixel length, and the bytes are
// there.
[[nodiscard]] bool ReadImageDataPayload(HostObjectReader& in, SerializedImageData* image);

}  // namespace engine

#endif  // ENGINE_BINDINGS_SERIALIZATION_HOST_OBJECT_SERIALIZATION_H_
