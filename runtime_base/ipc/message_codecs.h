// Field codecs of host-message payloads: how each field type is written into a HostMessage and
// read back with a MessageReader, and the typed message kinds built from them.
//
//   // A kind: its type, its event name and its fields in wire order.
//   KILN_HOST_MESSAGE(PageCountMessage, 0x200105, int32_t, int32_t);
//   sender->Send(std::make_unique<PageCountMessage>(routing_id, cookie, page_count));
//   ...
//   PageCountMessage::Params fields;                   // std::tuple<int32_t, int32_t>
//   if (!PageCountMessage::Read(message, &fields)) ...  // a payload that does not read
//
// Every field starts at a multiple of 4 from the payload start (MessageBuffer pads):
//
//   int32, uint32, float     4 bytes;  bool: 4 bytes holding 0 or 1, the first byte is read
//   double                   8 bytes
//   narrow string            int32 byte length, the bytes
//   UTF-16 string            int32 unit count, the units
//   HostRect, HostSize       four or two int32 (x, y, width, height; width, height)
//   RegionRecord             a bool, then a HostRect
//   vector<T>                int32 count, the elements one after another
//   ValueDictionary          int32 entry count, then per entry the key (narrow string) and a value
//   ValueList                int32 element count, then the values
//   a value                  int32 type code (base::Value::Type), then its payload: nothing, a
//                            bool, an int32, a double, a narrow string, a length and bytes, a
//                            dictionary or a list as above (nested at most kMaximumValueDepth)
//   win::LOGFONTW            its 92 bytes as they are (a font description)
//   SharedMemoryRegion       int32 index of the message's attachment (a memory file), int64 size
//   TransferredFile          int32 index of the message's attachment (any descriptor)
//
// What a reader takes in is outside input: every count is checked against the bytes left before
// anything is allocated (a count whose elements could not fit is refused at once), a vector's
// count must also be below 2,147,483,647 divided by the size of the element's record, and a
// region's attachment must exist and be at least as large as its stated size. A failed read
// leaves the reader at its end. Codecs are plain functions; a message and its reader belong to
// one thread at a time.

#ifndef RUNTIME_BASE_IPC_MESSAGE_CODECS_H_
#define RUNTIME_BASE_IPC_MESSAGE_CODECS_H_

#include <stddef.h>
#include <stdint.h>

#include <limits>
#include <memory>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "base/os/owned_os_handle.h"
#include "base/values/message_reader.h"
#include "base/values/value.h"
#include "base/values/value_dictionary.h"
#include "base/values/value_list.h"
#include "runtime_base/ipc/host_message.h"
#include "win/desktop/system_metrics.h"

namespace runtime_base {

struct HostRect {
  int32_t x = 0;
  int32_t y = 0;
  int32_t width = 0;
  int32_t height = 0;
  friend bool operator==(const HostRect&, const HostRect&) = default;
};

struct HostSize {
  int32_t width = 0;
  int32_t height = 0;
  friend bool operator==(const HostSize&, const HostSize&) = default;
};

// One region of a document as its layout reports it: a rectangle and whether it drags the window
// (true) or is cut out of the dragging area (false). On the wire a bool and a HostRect, 20 bytes.
struct RegionRecord {
  bool draggable = false;
  HostRect bounds;
  friend bool operator==(const RegionRecord&, const RegionRecord&) = default;
};

// A shared-memory region: a memory file and the size of its useful bytes. Owns its descriptor;
// movable, not copyable (writing one into a message attaches a duplicate of the descriptor).
class SharedMemoryRegion {
 public:
  SharedMemoryRegion() = default;
  // Takes ownership of `descriptor`.
  SharedMemoryRegion(int descriptor, uint64_t size);
  SharedMemoryRegion(SharedMemoryRegion&& other) noexcept;
  SharedMemoryRegion& operator=(SharedMemoryRegion&& other) noexcept;
  ~SharedMemoryRegion();

  // A new region of `size` zeroed bytes (a memory file); invalid when the system refuses.
  static SharedMemoryRegion Create(uint64_t size);

  bool is_valid() const { return handle_ != nullptr && handle_->Get() > 0; }
  int descriptor() const { return is_valid() ? static_cast<int>(handle_->Get()) : -1; }
  uint64_t size() const { return size_; }

  // Maps the region's bytes, for writing when `writable`; null when that fails. The caller
  // unmaps with Unmap(address, size()).
  void* Map(bool writable) const;
  static void Unmap(void* address, uint64_t size);

  // Maps `length` bytes from `offset` for reading and writing and keeps the mapping (replacing an
  // earlier one) until the region is destroyed or UnmapView runs; false, with nothing mapped,
  // when the range is empty, lies beyond the region or cannot be mapped.
  [[nodiscard]] bool MapAt(uint64_t offset, uint64_t length);
  void UnmapView();
  // The mapped bytes of the last MapAt, null when none.
  void* memory() const { return memory_; }
  uint64_t mapped_size() const { return mapped_size_; }

 private:
  std::unique_ptr<base::OwnedOsHandle> handle_;
  uint64_t size_ = 0;
  // The mapping of MapAt: it starts at a page boundary at or before the asked offset.
  void* mapping_ = nullptr;
  uint64_t mapping_length_ = 0;
  void* memory_ = nullptr;
  uint64_t mapped_size_ = 0;
};

// A file handed to the peer: its descriptor travels as an attachment of the message. Owns its
// descriptor; movable, not copyable (writing one attaches a duplicate).
class TransferredFile {
 public:
  TransferredFile() = default;
  // Takes ownership of `descriptor`.
  explicit TransferredFile(int descriptor);
  TransferredFile(TransferredFile&&) noexcept = default;
  TransferredFile& operator=(TransferredFile&&) noexcept = default;

  bool is_valid() const { return handle_ != nullptr && handle_->Get() > 0; }
  int descriptor() const { return is_valid() ? static_cast<int>(handle_->Get()) : -1; }
  // Gives the descriptor up (the caller closes it); -1 when there is none.
  int Release();

 private:
  std::unique_ptr<base::OwnedOsHandle> handle_;
};

inline constexpr int kMaximumValueDepth = 100;

// The codecs of the base layer's composite fields.
void WriteRect(HostMessage* message, const HostRect& rect);
bool ReadRect(base::MessageReader* reader, HostRect* rect);
void WriteSize(HostMessage* message, const HostSize& size);
bool ReadSize(base::MessageReader* reader, HostSize* size);
void WriteDouble(HostMessage* message, double value);
bool ReadDouble(base::MessageReader* reader, double* value);
void WriteValue(HostMessage* message, const base::Value& value);
// Any value; null on failure.
std::unique_ptr<base::Value> ReadValue(base::MessageReader* reader);
// A dictionary or a list without its type code.
void WriteDictionary(HostMessage* message, const base::ValueDictionary& dictionary);
bool ReadDictionary(base::MessageReader* reader, base::ValueDictionary* dictionary);
void WriteList(HostMessage* message, const base::ValueList& list);
bool ReadList(base::MessageReader* reader, base::ValueList* list);
// Attaches a duplicate of the region's descriptor; false (nothing written) when it has none or
// the duplicate cannot be made.
bool WriteSharedMemoryRegion(HostMessage* message, const SharedMemoryRegion& region);
// The region gets a duplicate of the attachment's descriptor, so the message keeps its own.
bool ReadSharedMemoryRegion(base::MessageReader* reader, const HostMessage& message,
                            SharedMemoryRegion* region);

// A count of elements at least `minimum_element_size` bytes each that can fit in what is left.
bool CountFitsRemaining(const base::MessageReader& reader, int32_t count,
                        size_t minimum_element_size);

// Moves `reader` to its end, for a field that read but is refused (a count too large, a value out
// of its range): nothing after it reads. False, so that a read can end with it.
inline bool EndFieldReading(base::MessageReader* reader) {
  const char* ignored;
  reader->NextRawBytes(-1, &ignored);
  return false;
}

// FieldCodec<T>: Write(message, value), Read(reader, message, out) and kMinimumWireSize, the least
// bytes one value takes on the wire. Message kinds of higher layers add their records' codecs as
// further specialisations.
template <typename T>
struct FieldCodec;

template <>
struct FieldCodec<int32_t> {
  static constexpr size_t kMinimumWireSize = 4;
  static void Write(HostMessage* m, int32_t v) { m->WriteInt32(v); }
  static bool Read(base::MessageReader* r, const HostMessage&, int32_t* out) {
    return r->NextInt32(out);
  }
};

template <>
struct FieldCodec<uint32_t> {
  static constexpr size_t kMinimumWireSize = 4;
  static void Write(HostMessage* m, uint32_t v) { m->WriteInt32(static_cast<int32_t>(v)); }
  static bool Read(base::MessageReader* r, const HostMessage&, uint32_t* out) {
    int32_t v;
    if (!r->NextInt32(&v)) return false;
    *out = static_cast<uint32_t>(v);
    return true;
  }
};

template <>
struct FieldCodec<uint64_t> {
  static constexpr size_t kMinimumWireSize = 8;
  static void Write(HostMessage* m, uint64_t v) { m->WriteInt64(static_cast<int64_t>(v)); }
  static bool Read(base::MessageReader* r, const HostMessage&, uint64_t* out) {
    int64_t v;
    if (!r->NextInt64(&v)) return false;
    *out = static_cast<uint64_t>(v);
    return true;
  }
};

template <>
struct FieldCodec<bool> {
  static constexpr size_t kMinimumWireSize = 4;
  static void Write(HostMessage* m, bool v) { m->WriteInt32(v ? 1 : 0); }
  static bool Read(base::MessageReader* r, const HostMessage&, bool* out) {
    return r->NextBool(out);
  }
};

template <>
struct FieldCodec<float> {
  static constexpr size_t kMinimumWireSize = 4;
  static void Write(HostMessage* m, float v);
  static bool Read(base::MessageReader* r, const HostMessage&, float* out);
};

template <>
struct FieldCodec<double> {
  static constexpr size_t kMinimumWireSize = 8;
  static void Write(HostMessage* m, double v) { WriteDouble(m, v); }
  static bool Read(base::MessageReader* r, const HostMessage&, double* out) {
    return ReadDouble(r, out);
  }
};

template <>
struct FieldCodec<std::string> {
  static constexpr size_t kMinimumWireSize = 4;
  static void Write(HostMessage* m, const std::string& v) { m->WriteString8(v); }
  static bool Read(base::MessageReader* r, const HostMessage&, std::string* out) {
    return r->NextString8(out);
  }
};

template <>
struct FieldCodec<std::u16string> {
  static constexpr size_t kMinimumWireSize = 4;
  static void Write(HostMessage* m, const std::u16string& v) { m->WriteString16(v); }
  static bool Read(base::MessageReader* r, const HostMessage&, std::u16string* out) {
    return r->NextString16(out);
  }
};

template <>
struct FieldCodec<HostRect> {
  static constexpr size_t kMinimumWireSize = 16;
  static void Write(HostMessage* m, const HostRect& v) { WriteRect(m, v); }
  static bool Read(base::MessageReader* r, const HostMessage&, HostRect* out) {
    return ReadRect(r, out);
  }
};

template <>
struct FieldCodec<HostSize> {
  static constexpr size_t kMinimumWireSize = 8;
  static void Write(HostMessage* m, const HostSize& v) { WriteSize(m, v); }
  static bool Read(base::MessageReader* r, const HostMessage&, HostSize* out) {
    return ReadSize(r, out);
  }
};

template <>
struct FieldCodec<RegionRecord> {
  static constexpr size_t kMinimumWireSize = 20;
  static void Write(HostMessage* m, const RegionRecord& v) {
    FieldCodec<bool>::Write(m, v.draggable);
    WriteRect(m, v.bounds);
  }
  static bool Read(base::MessageReader* r, const HostMessage& m, RegionRecord* out) {
    return FieldCodec<bool>::Read(r, m, &out->draggable) && ReadRect(r, &out->bounds);
  }
};

template <>
struct FieldCodec<base::ValueDictionary> {
  static constexpr size_t kMinimumWireSize = 4;
  static void Write(HostMessage* m, const base::ValueDictionary& v) { WriteDictionary(m, v); }
  static bool Read(base::MessageReader* r, const HostMessage&, base::ValueDictionary* out) {
    return ReadDictionary(r, out);
  }
};

template <>
struct FieldCodec<base::ValueList> {
  static constexpr size_t kMinimumWireSize = 4;
  static void Write(HostMessage* m, const base::ValueList& v) { WriteList(m, v); }
  static bool Read(base::MessageReader* r, const HostMessage&, base::ValueList* out) {
    return ReadList(r, out);
  }
};

template <>
struct FieldCodec<SharedMemoryRegion> {
  static constexpr size_t kMinimumWireSize = 12;
  // A region without a descriptor is written as attachment index -1, which no reader accepts.
  static void Write(HostMessage* m, const SharedMemoryRegion& v) {
    if (!WriteSharedMemoryRegion(m, v)) {
      m->WriteInt32(-1);
      m->WriteInt64(0);
    }
  }
  static bool Read(base::MessageReader* r, const HostMessage& m, SharedMemoryRegion* out) {
    return ReadSharedMemoryRegion(r, m, out);
  }
};

// A font description travels as its bytes; the face name need not end in a zero unit (readers of
// the name stop at the 32nd unit).
template <>
struct FieldCodec<win::LOGFONTW> {
  static constexpr size_t kMinimumWireSize = sizeof(win::LOGFONTW);
  static void Write(HostMessage* m, const win::LOGFONTW& v);
  static bool Read(base::MessageReader* r, const HostMessage& m, win::LOGFONTW* out);
};

// A transferred file: the int32 index of the message's attachment that holds it. A reader takes a
// duplicate of an attachment that exists; any other index is refused.
template <>
struct FieldCodec<TransferredFile> {
  static constexpr size_t kMinimumWireSize = 4;
  static void Write(HostMessage* m, const TransferredFile& v);
  static bool Read(base::MessageReader* r, const HostMessage& m, TransferredFile* out);
};

template <typename T>
struct FieldCodec<std::vector<T>> {
  static constexpr size_t kMinimumWireSize = 4;
  // The largest count a reader accepts is below this.
  static constexpr int32_t kCountLimit =
      static_cast<int32_t>(std::numeric_limits<int32_t>::max() / sizeof(T));

  static void Write(HostMessage* m, const std::vector<T>& v) {
    m->WriteInt32(static_cast<int32_t>(v.size()));
    for (const T& element : v) FieldCodec<T>::Write(m, element);
  }
  static bool Read(base::MessageReader* r, const HostMessage& m, std::vector<T>* out) {
    int32_t count;
    if (!r->NextInt32(&count)) return false;
    if (count < 0 || count >= kCountLimit ||
        !CountFitsRemaining(*r, count, FieldCodec<T>::kMinimumWireSize)) {
      return EndFieldReading(r);
    }
    out->clear();
    out->resize(static_cast<size_t>(count));
    for (T& element : *out) {
      if (!FieldCodec<T>::Read(r, m, &element)) return false;
    }
    return true;
  }
};

// Writing and reading one field through its codec: what the codecs of records are made of.
template <typename T>
void WriteField(HostMessage* message, const T& value) {
  FieldCodec<T>::Write(message, value);
}
template <typename T>
bool ReadField(base::MessageReader* reader, const HostMessage& message, T* out) {
  return FieldCodec<T>::Read(reader, message, out);
}

// Records whose fields travel in the order listed, one list feeding both the writer and the
// reader, and the least wire size the sum of the fields':
//
//   using Codec = RecordCodec<app::ViewRequestRecord, RecordField<&app::ViewRequestRecord::cookie>,
//                             RangedRecordField<&app::ViewRequestRecord::margin_kind, 0, 3>>;
//   void FieldCodec<app::ViewRequestRecord>::Write(HostMessage* m, const ...& v) {
//     Codec::Write(m, v);
//   }
//
// A read stores each field as it reads and stops at the first that does not. A field type of its
// own (a nested list, say) is any type with the same three members as RecordField.
template <typename Record, typename... Fields>
struct RecordCodec {
  static constexpr size_t kMinimumWireSize = (size_t{0} + ... + Fields::kMinimumWireSize);
  static void Write(HostMessage* m, const Record& v) { (Fields::Write(m, v), ...); }
  static bool Read(base::MessageReader* r, const HostMessage& m, Record* out) {
    return (Fields::Read(r, m, out) && ...);
  }
};

// One member of a record, through the codec of its type.
template <auto Member>
struct RecordField;
template <typename Record, typename T, T Record::*Member>
struct RecordField<Member> {
  static constexpr size_t kMinimumWireSize = FieldCodec<T>::kMinimumWireSize;
  static void Write(HostMessage* m, const Record& v) { WriteField(m, v.*Member); }
  static bool Read(base::MessageReader* r, const HostMessage& m, Record* out) {
    return ReadField(r, m, &(out->*Member));
  }
};

// An integer member that must lie in [kLowest, kHighest]: one outside is not stored, and the
// reader ends there (EndFieldReading).
template <auto Member, int32_t kLowest, int32_t kHighest>
struct RangedRecordField;
template <typename Record, typename T, T Record::*Member, int32_t kLowest, int32_t kHighest>
struct RangedRecordField<Member, kLowest, kHighest> {
  static constexpr size_t kMinimumWireSize = FieldCodec<int32_t>::kMinimumWireSize;
  static void Write(HostMessage* m, const Record& v) {
    WriteField(m, static_cast<int32_t>(v.*Member));
  }
  static bool Read(base::MessageReader* r, const HostMessage& m, Record* out) {
    int32_t value;
    if (!ReadField(r, m, &value)) return false;
    if (value < kLowest || value > kHighest) return EndFieldReading(r);
    out->*Member = static_cast<T>(value);
    return true;
  }
};

// A message kind of its own type: Spec gives kType and kName (the trace event of its handler),
// Fields the payload in wire order.
template <typename Spec, typename... Fields>
class HostMessageKind : public HostMessage {
 public:
  using Params = std::tuple<Fields...>;
  static constexpr uint32_t kType = Spec::kType;
  static constexpr const char* kName = Spec::kName;

  explicit HostMessageKind(int32_t routing_id, const Fields&... fields)
      : HostMessage(routing_id, kType) {
    (FieldCodec<Fields>::Write(this, fields), ...);
  }

  // Reads every field in order; false at the first that does not read.
  static bool Read(const HostMessage& message, Params* out) {
    base::MessageReader reader(message);
    return std::apply(
        [&](auto&... field) {
          return (FieldCodec<std::decay_t<decltype(field)>>::Read(&reader, message, &field) && ...);
        },
        *out);
  }
};

template <typename... Replies>
struct ReplyFields {};

// A kind that waits for its reply, whose fields are Replies. The caller passes pointers to the
// out-parameters it prepared; a reply that reads stores every one of them, one that does not
// read stores none.
template <typename Spec, typename ReplyList, typename... Fields>
class SyncHostMessageKind;

template <typename Spec, typename... Replies, typename... Fields>
class SyncHostMessageKind<Spec, ReplyFields<Replies...>, Fields...> : public SyncHostMessage {
 public:
  using Params = std::tuple<Fields...>;
  using ReplyParams = std::tuple<Replies...>;
  static constexpr uint32_t kType = Spec::kType;
  static constexpr const char* kName = Spec::kName;

  SyncHostMessageKind(int32_t routing_id, const Fields&... fields, Replies*... outputs)
      : SyncHostMessage(routing_id, kType, std::make_unique<Reader>(outputs...)) {
    (FieldCodec<Fields>::Write(this, fields), ...);
  }

  static bool Read(const HostMessage& message, Params* out) {
    return HostMessageKind<Spec, Fields...>::Read(message, out);
  }
  // Appends the reply's fields to `reply` (made by the transport for this request).
  static void WriteReply(HostMessage* reply, const Replies&... replies) {
    (FieldCodec<Replies>::Write(reply, replies), ...);
  }
  static bool ReadReplyFields(const HostMessage& reply, ReplyParams* out) {
    return HostMessageKind<Spec, Replies...>::Read(reply, out);
  }

 private:
  class Reader final : public ReplyReader {
   public:
    explicit Reader(Replies*... outputs) : outputs_(outputs...) {}
    bool ReadReply(const HostMessage& reply) override {
      ReplyParams values;
      if (!ReadReplyFields(reply, &values)) return false;
      Store(values, std::index_sequence_for<Replies...>());
      return true;
    }

   private:
    template <size_t... I>
    void Store(ReplyParams& values, std::index_sequence<I...>) {
      ((*std::get<I>(outputs_) = std::move(std::get<I>(values))), ...);
    }
    std::tuple<Replies*...> outputs_;
  };
};

}  // namespace runtime_base

// Declares the kind `Name` of type `type` with the payload fields given (none is allowed).
#define KILN_HOST_MESSAGE(Name, type, ...)    \
  struct Name##Spec {                         \
    static constexpr uint32_t kType = (type); \
    static constexpr char kName[] = #Name;    \
  };                                          \
  using Name = ::runtime_base::HostMessageKind<Name##Spec __VA_OPT__(, ) __VA_ARGS__>

// Declares the synchronous kind `Name`; `replies` is a ReplyFields<...> of the reply's fields.
#define KILN_SYNC_HOST_MESSAGE(Name, type, replies, ...) \
  struct Name##Spec {                                    \
    static constexpr uint32_t kType = (type);            \
    static constexpr char kName[] = #Name;               \
  };                                                     \
  using Name = ::runtime_base::SyncHostMessageKind<Name##Spec, replies __VA_OPT__(, ) __VA_ARGS__>

#endif  // RUNTIME_BASE_IPC_MESSAGE_CODECS_H_
