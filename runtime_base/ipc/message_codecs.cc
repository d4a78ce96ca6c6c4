/*
 * Turns rectangles, sizes, floats, value trees, shared memory and files into message fields and
 * back. Each reader takes fields in the order its writer put them, so both sides must change
 * together. Descriptors travel beside the payload: the writer attaches a duplicate and writes its
 * index, and the reader looks up that index and duplicates again, so each owner closes its own. A
 * bad count, type code, depth or index moves the reader to its end and fails the read.
 * SharedMemoryRegion also keeps at most one view of its own, unmapped before another replaces it.
 */
#include "runtime_base/ipc/message_codecs.h"

#include <fcntl.h>
#include <string.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace runtime_base {

namespace {

// Gives false so that callers can fail in one statement. With the reader at its end, a caller that
// ignores the result cannot go on to read fields from the middle of a malformed value.
bool FailReader(base::MessageReader* reader) {
  const char* ignored;
  reader->NextRawBytes(-1, &ignored);  // moves the reader to its end
  return false;
}

// The duplicate gets the lowest free number from 3 up, so it never lands on standard input, output
// or error, and it is closed on exec. Gives -1 on failure.
int DuplicateDescriptor(int descriptor) { return fcntl(descriptor, F_DUPFD_CLOEXEC, 3); }

// Declared ahead because the container readers below and this function call each other.
std::unique_ptr<base::Value> ReadValueAtDepth(base::MessageReader* reader, int depth);

bool ReadDictionaryAtDepth(base::MessageReader* reader, base::ValueDictionary* dictionary,
                           int depth) {
  int32_t count;
  if (!reader->NextInt32(&count)) return false;
  // An entry is at least a key length and a type code.
  if (count < 0 || !CountFitsRemaining(*reader, count, 8)) return FailReader(reader);
  // Cleared only once the count is accepted, so a bad count leaves the old entries. A failure in a
  // later entry leaves the dictionary with the entries read so far.
  dictionary->ClearEntries();
  for (int32_t i = 0; i < count; ++i) {
    std::string key;
    if (!reader->NextString8(&key)) return false;
    std::unique_ptr<base::Value> value = ReadValueAtDepth(reader, depth + 1);
    if (value == nullptr) return false;
    // A key that occurs twice in the payload is stored twice under the same name, in payload
    // order.
    dictionary->StoreForKey(key, std::move(value));
  }
  return true;
}

bool ReadListAtDepth(base::MessageReader* reader, base::ValueList* list, int depth) {
  int32_t count;
  if (!reader->NextInt32(&count)) return false;
  // An element takes at least its 4-byte type code. With 20 bytes left, a count of 6 needs 24 and
  // is refused before the loop starts.
  if (count < 0 || !CountFitsRemaining(*reader, count, 4)) return FailReader(reader);
  // Elements gather in a local list, so a failure part way leaves the caller's list untouched,
  // unlike the dictionary reader.
  base::ValueList fresh;
  for (int32_t i = 0; i < count; ++i) {
    std::unique_ptr<base::Value> value = ReadValueAtDepth(reader, depth + 1);
    if (value == nullptr) return false;
    fresh.AddLast(std::move(value));
  }
  *list = std::move(fresh);
  return true;
}

std::unique_ptr<base::Value> ReadValueAtDepth(base::MessageReader* reader, int depth) {
  // Bounds the recursion, since the payload decides how deep it goes. A container at exactly the
  // maximum depth is still read, but any element in it is one level deeper and fails the whole
  // read.
  if (depth > kMaximumValueDepth) {
    FailReader(reader);
    return nullptr;
  }
  int32_t type;
  if (!reader->NextInt32(&type)) return nullptr;
  switch (type) {
    case base::Value::kNone:
      // The type code is the whole encoding here; no payload follows it.
      return std::make_unique<base::Value>();
    case base::Value::kBoolean: {
      bool value;
      if (!reader->NextBool(&value)) return nullptr;
      return std::make_unique<base::Value>(value);
    }
    case base::Value::kInteger: {
      int32_t value;
      if (!reader->NextInt32(&value)) return nullptr;
      return std::make_unique<base::Value>(value);
    }
    case base::Value::kDouble: {
      double value;
      if (!reader->NextFloat64(&value)) return nullptr;
      return std::make_unique<base::Value>(value);
    }
    case base::Value::kString: {
      std::string value;
      if (!reader->NextString8(&value)) return nullptr;
      return std::make_unique<base::Value>(std::move(value));
    }
    case base::Value::kBinary: {
      const char* data;
      int32_t length;
      if (!reader->NextBlock(&data, &length)) return nullptr;
      // The block is copied, so the value does not depend on the reader's buffer.
      return std::make_unique<base::Value>(std::vector<uint8_t>(data, data + length));
    }
    case base::Value::kDictionary: {
      auto dictionary = std::make_unique<base::ValueDictionary>();
      // Passes the same depth on; the container reader adds one for its elements.
      if (!ReadDictionaryAtDepth(reader, dictionary.get(), depth)) return nullptr;
      return dictionary;
    }
    case base::Value::kList: {
      auto list = std::make_unique<base::ValueList>();
      if (!ReadListAtDepth(reader, list.get(), depth)) return nullptr;
      return list;
    }
    default:
      FailReader(reader);
      return nullptr;
  }
}

}  // namespace

SharedMemoryRegion::SharedMemoryRegion(int descriptor, uint64_t size)
    : handle_(std::make_unique<base::OwnedOsHandle>()), size_(size) {
  handle_->Set(descriptor);
}

// The size and view fields are reset in the source, so its destructor does not unmap the view that
// now belongs to this object.
SharedMemoryRegion::SharedMemoryRegion(SharedMemoryRegion&& other) noexcept
    : handle_(std::move(other.handle_)),
      size_(std::exchange(other.size_, 0)),
      mapping_(std::exchange(other.mapping_, nullptr)),
      mapping_length_(std::exchange(other.mapping_length_, 0)),
      memory_(std::exchange(other.memory_, nullptr)),
      mapped_size_(std::exchange(other.mapped_size_, 0)) {}

SharedMemoryRegion& SharedMemoryRegion::operator=(SharedMemoryRegion&& other) noexcept {
  if (this == &other) return *this;
  // The view held so far must go first, because the assignments below overwrite the only record of
  // its address and length.
  UnmapView();
  handle_ = std::move(other.handle_);
  size_ = std::exchange(other.size_, 0);
  mapping_ = std::exchange(other.mapping_, nullptr);
  mapping_length_ = std::exchange(other.mapping_length_, 0);
  memory_ = std::exchange(other.memory_, nullptr);
  mapped_size_ = std::exchange(other.mapped_size_, 0);
  return *this;
}

SharedMemoryRegion::~SharedMemoryRegion() { UnmapView(); }

// Maps part of the region as this object's view. Any earlier view is dropped first, even when the
// new request is then refused, so pointers into it end with this call.
bool SharedMemoryRegion::MapAt(uint64_t offset, uint64_t length) {
  UnmapView();
  // Comparing length with size_ - offset avoids the overflow that offset + length could have; the
  // test before it keeps the subtraction from wrapping.
  if (!is_valid() || length == 0 || offset > size_ || length > size_ - offset) return false;
  const uint64_t page = static_cast<uint64_t>(sysconf(_SC_PAGESIZE));
  // mmap takes only page-aligned offsets, so the mapping starts at the page boundary below. With
  // 4096-byte pages, offset 5000 and length 100 give start 4096 and a mapping length of 1004, and
  // memory_ points 904 bytes in.
  const uint64_t start = offset - offset % page;
  const uint64_t mapping_length = length + (offset - start);
  void* mapping = mmap(nullptr, mapping_length, PROT_READ | PROT_WRITE, MAP_SHARED, descriptor(),
                       static_cast<off_t>(start));
  if (mapping == MAP_FAILED) return false;
  mapping_ = mapping;
  mapping_length_ = mapping_length;
  memory_ = static_cast<char*>(mapping) + (offset - start);
  mapped_size_ = length;
  return true;
}

void SharedMemoryRegion::UnmapView() {
  // munmap needs the page-aligned base and full length, not memory_ and mapped_size_, which may
  // start later in the mapping.
  if (mapping_ != nullptr) munmap(mapping_, mapping_length_);
  mapping_ = nullptr;
  mapping_length_ = 0;
  memory_ = nullptr;
  mapped_size_ = 0;
}

SharedMemoryRegion SharedMemoryRegion::Create(uint64_t size) {
  // Sealing is allowed (none is added here), so an owner can fix the region's size for readers.
  const int descriptor = memfd_create("kiln-shared-region", MFD_CLOEXEC | MFD_ALLOW_SEALING);
  if (descriptor < 0) return SharedMemoryRegion();
  // A new memfd is empty; this gives it its size, filled with zeros.
  if (ftruncate(descriptor, static_cast<off_t>(size)) != 0) {
    close(descriptor);
    return SharedMemoryRegion();
  }
  return SharedMemoryRegion(descriptor, size);
}

// Maps the whole region apart from the view MapAt keeps. The object does not record this address:
// the caller must pass it to Unmap with the region's size, and it stays mapped after the region is
// gone. An empty region gives null, as mmap refuses a length of zero.
void* SharedMemoryRegion::Map(bool writable) const {
  if (!is_valid() || size_ == 0) return nullptr;
  void* address = mmap(nullptr, size_, writable ? PROT_READ | PROT_WRITE : PROT_READ, MAP_SHARED,
                       descriptor(), 0);
  return address == MAP_FAILED ? nullptr : address;
}

void SharedMemoryRegion::Unmap(void* address, uint64_t size) {
  if (address != nullptr) munmap(address, size);
}

bool CountFitsRemaining(const base::MessageReader& reader, int32_t count,
                        size_t minimum_element_size) {
  // The product is taken in 64 bits, so a large count cannot wrap to a small number and pass.
  return count >= 0 && static_cast<uint64_t>(count) * minimum_element_size <= reader.remaining();
}

void WriteRect(HostMessage* message, const HostRect& rect) {
  message->WriteInt32(rect.x);
  message->WriteInt32(rect.y);
  message->WriteInt32(rect.width);
  message->WriteInt32(rect.height);
}

// Stops at the first missing field, so on failure the earlier fields of the rectangle have already
// been overwritten.
bool ReadRect(base::MessageReader* reader, HostRect* rect) {
  return reader->NextInt32(&rect->x) && reader->NextInt32(&rect->y) &&
         reader->NextInt32(&rect->width) && reader->NextInt32(&rect->height);
}

void WriteSize(HostMessage* message, const HostSize& size) {
  message->WriteInt32(size.width);
  message->WriteInt32(size.height);
}

bool ReadSize(base::MessageReader* reader, HostSize* size) {
  return reader->NextInt32(&size->width) && reader->NextInt32(&size->height);
}

void WriteDouble(HostMessage* message, double value) { message->WriteFloat64(value); }

bool ReadDouble(base::MessageReader* reader, double* value) { return reader->NextFloat64(value); }

// Sends the float's bit pattern as an integer, so the value arrives bit for bit: 1.0f travels as
// 0x3F800000.
void FieldCodec<float>::Write(HostMessage* m, float v) {
  int32_t bits;
  memcpy(&bits, &v, sizeof(bits));
  m->WriteInt32(bits);
}

bool FieldCodec<float>::Read(base::MessageReader* r, const HostMessage&, float* out) {
  int32_t bits;
  if (!r->NextInt32(&bits)) return false;
  memcpy(out, &bits, sizeof(bits));
  return true;
}

void FieldCodec<win::LOGFONTW>::Write(HostMessage* m, const win::LOGFONTW& v) {
  // The structure goes as it lies in memory, so both processes must be built with the same layout
  // for it.
  m->WriteRawBytes(&v, sizeof(v));
}

bool FieldCodec<win::LOGFONTW>::Read(base::MessageReader* r, const HostMessage&,
                                     win::LOGFONTW* out) {
  const char* bytes;
  if (!r->NextRawBytes(sizeof(*out), &bytes)) return false;
  memcpy(out, bytes, sizeof(*out));
  return true;
}

void WriteValue(HostMessage* message, const base::Value& value) {
  // The type code comes first because ReadValueAtDepth chooses how to read the rest from it. A new
  // type needs a case in both functions.
  message->WriteInt32(value.type());
  switch (value.type()) {
    case base::Value::kBoolean: {
      bool b = false;
      value.AsBoolean(&b);
      // A boolean takes a full 32-bit field, 1 or 0.
      message->WriteInt32(b ? 1 : 0);
      break;
    }
    case base::Value::kInteger: {
      int32_t i = 0;
      value.AsInteger(&i);
      message->WriteInt32(i);
      break;
    }
    case base::Value::kDouble:
      message->WriteFloat64(value.NumberAsDouble());
      break;
    case base::Value::kString: {
      base::StringSpan text;
      value.AsString(&text);
      message->WriteString8(text);
      break;
    }
    case base::Value::kBinary: {
      const std::vector<uint8_t>& bytes = value.BinaryBytes();
      message->WriteBlock(bytes.data(), static_cast<int32_t>(bytes.size()));
      break;
    }
    case base::Value::kDictionary: {
      const base::ValueDictionary* dictionary = nullptr;
      value.AsDictionary(&dictionary);
      WriteDictionary(message, *dictionary);
      break;
    }
    case base::Value::kList: {
      const base::ValueList* list = nullptr;
      value.AsList(&list);
      WriteList(message, *list);
      break;
    }
    default:
      break;
  }
}

std::unique_ptr<base::Value> ReadValue(base::MessageReader* reader) {
  return ReadValueAtDepth(reader, 0);
}

void WriteDictionary(HostMessage* message, const base::ValueDictionary& dictionary) {
  // The count goes ahead of the entries, as the reader has no end mark to stop at.
  message->WriteInt32(static_cast<int32_t>(dictionary.size()));
  for (const base::ValueDictionaryEntry& entry : dictionary) {
    message->WriteString8(entry.key);
    WriteValue(message, entry.value);
  }
}

bool ReadDictionary(base::MessageReader* reader, base::ValueDictionary* dictionary) {
  return ReadDictionaryAtDepth(reader, dictionary, 0);
}

void WriteList(HostMessage* message, const base::ValueList& list) {
  message->WriteInt32(static_cast<int32_t>(list.size()));
  for (const base::Value& element : list) WriteValue(message, element);
}

bool ReadList(base::MessageReader* reader, base::ValueList* list) {
  return ReadListAtDepth(reader, list, 0);
}

// On failure nothing has been written or attached, so the message is as it was and the caller must
// handle the false result.
bool WriteSharedMemoryRegion(HostMessage* message, const SharedMemoryRegion& region) {
  if (!region.is_valid()) return false;
  const int duplicate = DuplicateDescriptor(region.descriptor());
  if (duplicate < 0) return false;
  // Taken before the attachment is added, so it is the new one's index: with two attached already,
  // the region becomes index 2.
  const size_t index = message->attachment_count();
  message->AddAttachment(duplicate);
  message->WriteInt32(static_cast<int32_t>(index));
  message->WriteInt64(static_cast<int64_t>(region.size()));
  return true;
}

bool ReadSharedMemoryRegion(base::MessageReader* reader, const HostMessage& message,
                            SharedMemoryRegion* region) {
  int32_t index;
  int64_t size;
  if (!reader->NextInt32(&index) || !reader->NextInt64(&size)) return false;
  if (index < 0 || static_cast<size_t>(index) >= message.attachment_count() || size < 0) {
    return FailReader(reader);
  }
  const int attached = message.attachment(static_cast<size_t>(index));
  struct stat info;
  // The descriptor must be a regular file, which a memfd counts as, at least as long as the
  // claimed size: touching mapped pages past a file's end raises SIGBUS. A longer file is
  // accepted, and the region keeps the claimed size.
  if (attached <= 0 || fstat(attached, &info) != 0 || !S_ISREG(info.st_mode) ||
      info.st_size < size) {
    return FailReader(reader);
  }
  // The message still owns the attached descriptor and closes it when it goes, so the region needs
  // one of its own.
  const int duplicate = DuplicateDescriptor(attached);
  if (duplicate < 0) return FailReader(reader);
  *region = SharedMemoryRegion(duplicate, static_cast<uint64_t>(size));
  return true;
}

TransferredFile::TransferredFile(int descriptor)
    : handle_(std::make_unique<base::OwnedOsHandle>()) {
  handle_->Set(descriptor);
}

int TransferredFile::Release() {
  // Gives -1 when there is nothing to hand over; otherwise the caller must close the descriptor.
  if (!is_valid()) return -1;
  return static_cast<int>(handle_->Release());
}

void FieldCodec<TransferredFile>::Write(HostMessage* m, const TransferredFile& v) {
  const int duplicate = v.is_valid() ? DuplicateDescriptor(v.descriptor()) : -1;
  // An invalid file or a failed duplication is written as index -1 with no attachment, so the
  // fields after it keep their places. Read refuses that index.
  if (duplicate < 0) {
    m->WriteInt32(-1);
    return;
  }
  // The count before the addition is the index the new attachment will have.
  m->WriteInt32(static_cast<int32_t>(m->attachment_count()));
  m->AddAttachment(duplicate);
}

bool FieldCodec<TransferredFile>::Read(base::MessageReader* r, const HostMessage& m,
                                       TransferredFile* out) {
  int32_t index;
  if (!r->NextInt32(&index)) return false;
  if (index < 0 || static_cast<size_t>(index) >= m.attachment_count()) return FailReader(r);
  const int attached = m.attachment(static_cast<size_t>(index));
  const int duplicate = attached > 0 ? DuplicateDescriptor(attached) : -1;
  if (duplicate < 0) return FailReader(r);
  *out = TransferredFile(duplicate);
  return true;
}

}  // namespace runtime_base
