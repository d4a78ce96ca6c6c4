// Named values (texts, byte strings, integers, one-byte values) inside a shared record, readable
// by other processes while the writer runs or after it ended.
//
//   base::ActivityNamedValues values(payload, payload_size);
//   values.SetString("trial.Foo", "GroupA");
//   values.SetInt("exit-code-val", 3);
//   std::map<std::string, base::ActivityNamedValues::TypedValue> copy;
//   if (reader.Snapshot(&copy)) ...
//
// Area layout: the 24-byte owning-process block, then entries one after another (a type byte of
// 0 ends the list). Entry: type (uint8, 1 to 8), name length L (uint8), value size (uint16, 0
// while the value is rewritten), entry size (uint16, a multiple of 8), the name (not
// terminated), then the value at V = (L + 13) rounded down to a multiple of 8 — or, for a
// one-byte value that fits in the name's padding, in the last padding byte (V - 1, entry size V).
// The writer keeps an index from name to entry; readers rebuild it from the bytes, and notice
// when the area was freed and reused (its owning-process block changed).
//
// One process writes an area; several writers in it must be serialised by the owner. Readers
// anywhere may read at any time: they see a complete old value, a complete new one or none.

#ifndef BASE_ACTIVITY_ACTIVITY_NAMED_VALUES_H_
#define BASE_ACTIVITY_ACTIVITY_NAMED_VALUES_H_

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>

#include "base/activity/owning_process.h"

namespace base {

class ActivityNamedValues {
 public:
  enum ValueType : uint8_t {
    kEndOfList = 0,
    kRawValue = 1,
    kRawReference = 2,
    kString = 3,
    kStringReference = 4,
    kChar = 5,
    kBool = 6,
    kSigned = 7,
    kUnsigned = 8,
  };

  // A copy of one value: `bytes` for raw values and texts, `address`/`length` for references,
  // `number` for the one-byte and integer kinds.
  struct TypedValue {
    ValueType type = kEndOfList;
    std::string bytes;
    uint64_t address = 0;
    uint64_t length = 0;
    uint64_t number = 0;
  };

  static constexpr size_t kMaxValueSize = 65528;
  static constexpr size_t kMaxNameLength = 255;

  // Over `size` bytes at `area` (8-byte aligned), or empty (every `Set` does nothing) for a null
  // area. Stamps a fresh area's owning-process block and imports the entries already there.
  ActivityNamedValues(void* area, size_t size);
  ActivityNamedValues(const ActivityNamedValues&) = delete;
  ActivityNamedValues& operator=(const ActivityNamedValues&) = delete;
  virtual ~ActivityNamedValues();

  // Stores `size` bytes (at most 65,528, and at most the room left) under `name` (cut to 255
  // bytes). A name already present keeps its type and capacity: only its value changes, cut to
  // the capacity.
  virtual void Set(std::string_view name, ValueType type, const void* value, size_t size);

  void SetString(std::string_view name, std::string_view text) {
    Set(name, kString, text.data(), text.size());
  }
  void SetInt(std::string_view name, int64_t value) { Set(name, kSigned, &value, sizeof(value)); }
  void SetUint(std::string_view name, uint64_t value) {
    Set(name, kUnsigned, &value, sizeof(value));
  }
  void SetBool(std::string_view name, bool value) {
    uint8_t byte = value ? 1 : 0;
    Set(name, kBool, &byte, 1);
  }
  void SetChar(std::string_view name, char value) { Set(name, kChar, &value, 1); }

  // Copies every value, in name order, into `out` (names already in `out` stay). False, with
  // `out` emptied, when the area was freed and reused meanwhile.
  bool Snapshot(std::map<std::string, TypedValue>* out);

 private:
  struct Entry {
    uint8_t* value;
    uint8_t* size_field;
    ValueType type;
    size_t capacity;
  };

  void Import();

  std::map<std::string_view, Entry> index_;
  uint8_t* write_position_ = nullptr;
  size_t bytes_left_ = 0;
  uint8_t* area_ = nullptr;
  uint32_t data_id_ = 0;
  int64_t process_id_ = 0;
  int64_t create_stamp_ = 0;
};

}  // namespace base

#endif  // BASE_ACTIVITY_ACTIVITY_NAMED_VALUES_H_
