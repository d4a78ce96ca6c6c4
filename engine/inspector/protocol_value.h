// The inspection protocol's own value model: a tree of typed values mirroring JSON, each of which
// writes itself as compact JSON text. Commands are read into these trees, and replies and
// notifications are built from them.
//
//   auto params = std::make_unique<engine::ProtocolObject>();
//   params->SetInteger("nodeId", 4);
//   params->SetValue("children", std::make_unique<engine::ProtocolArray>());
//   engine::RefString text = params->ToJsonText();   // {"nodeId":4,"children":[]}
//
// Every value has one owner; containers own their elements, and destroying a container destroys
// what it holds. An object keeps its keys in the order they were first stored. Values and their
// strings belong to the thread that made them (the engine's main thread): nothing here locks.

#ifndef ENGINE_INSPECTOR_PROTOCOL_VALUE_H_
#define ENGINE_INSPECTOR_PROTOCOL_VALUE_H_

#include <stdint.h>

#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/heap/open_hash_table.h"
#include "engine/heap/ref_string.h"
#include "engine/heap/string_accumulator.h"

namespace engine {

// Everything the protocol can send: it turns itself into complete JSON text.
class ProtocolSerializable {
 public:
  virtual ~ProtocolSerializable() = default;
  virtual RefString ToJsonText() const = 0;
};

enum class ProtocolValueKind : int32_t {
  kNull = 0,
  kBoolean = 1,
  kInteger = 2,
  kDouble = 3,
  kString = 4,
  kObject = 5,
  kArray = 6,
  kJsonText = 7,
};

class ProtocolObject;
class ProtocolArray;

// The base of every value and the concrete class of null. Each accessor succeeds (returning true
// and filling its output) only for the kinds it names; otherwise it leaves the output untouched.
class ProtocolValue : public ProtocolSerializable {
 public:
  ProtocolValue() : kind_(ProtocolValueKind::kNull) {}
  ~ProtocolValue() override = default;

  ProtocolValueKind kind() const { return kind_; }

  // A compact JSON text of the value (512 characters reserved before writing).
  RefString ToJsonText() const final;

  // Boolean values only.
  [[nodiscard]] virtual bool AsBoolean(bool* out) const;
  // Doubles, and integers converted to double.
  [[nodiscard]] virtual bool AsDouble(double* out) const;
  // Integers only: a double such as 1.0 is refused.
  [[nodiscard]] virtual bool AsInteger(int32_t* out) const;
  // Strings only; the output shares the text.
  [[nodiscard]] virtual bool AsString(RefString* out) const;
  // The object or array behind the value, or null for other kinds.
  virtual ProtocolObject* AsObject() { return nullptr; }
  virtual const ProtocolObject* AsObject() const { return nullptr; }
  virtual ProtocolArray* AsArray() { return nullptr; }
  virtual const ProtocolArray* AsArray() const { return nullptr; }

  // Appends the value's JSON text. No white space is written.
  virtual void WriteJson(StringAccumulator* out) const;
  // A new deep copy.
  virtual std::unique_ptr<ProtocolValue> Clone() const;

  // Appends a string body with JSON escapes: the seven short escapes, printable ASCII but '<' and
  // '>' as it stands, and every other unit (controls, '<', '>', DEL, anything above ASCII, each
  // half of a surrogate pair) as a \u escape of its 16-bit unit.
  static void WriteJsonString(const RefStringSpan& text, StringAccumulator* out);
  // The pieces of a value's text, for writers that emit records without building values:
  // a quoted string, an integer, a double (null when not finite), and `"key":` after a ','
  // unless it is the first member.
  static void WriteJsonQuoted(const RefString& text, StringAccumulator* out);
  static void WriteJsonInteger(int32_t value, StringAccumulator* out);
  static void WriteJsonDouble(double value, StringAccumulator* out);
  static void WriteJsonKey(const char* key, bool first, StringAccumulator* out);

 protected:
  explicit ProtocolValue(ProtocolValueKind kind) : kind_(kind) {}

 private:
  ProtocolValueKind kind_;
};

// A boolean, a signed 32-bit integer or a double.
class ProtocolScalar final : public ProtocolValue {
 public:
  explicit ProtocolScalar(bool value) : ProtocolValue(ProtocolValueKind::kBoolean) {
    boolean_ = value;
  }
  explicit ProtocolScalar(int32_t value) : ProtocolValue(ProtocolValueKind::kInteger) {
    integer_ = value;
  }
  explicit ProtocolScalar(double value) : ProtocolValue(ProtocolValueKind::kDouble) {
    double_ = value;
  }
  // Other integer and pointer types are refused so no value changes kind by accident.
  template <typename T>
  ProtocolScalar(T) = delete;

  bool AsBoolean(bool* out) const override;
  bool AsDouble(double* out) const override;
  bool AsInteger(int32_t* out) const override;
  void WriteJson(StringAccumulator* out) const override;
  std::unique_ptr<ProtocolValue> Clone() const override;

 private:
  union {
    bool boolean_;
    int32_t integer_;
    double double_;
  };
};

class ProtocolString final : public ProtocolValue {
 public:
  explicit ProtocolString(RefString text)
      : ProtocolValue(ProtocolValueKind::kString), text_(std::move(text)) {}

  const RefString& text() const { return text_; }
  bool AsString(RefString* out) const override;
  void WriteJson(StringAccumulator* out) const override;
  std::unique_ptr<ProtocolValue> Clone() const override;

 private:
  RefString text_;
};

// Text that already is JSON, written out unchanged: a payload serialised once is embedded in a
// message without being read back.
class ProtocolJsonText final : public ProtocolValue {
 public:
  explicit ProtocolJsonText(RefString json)
      : ProtocolValue(ProtocolValueKind::kJsonText), json_(std::move(json)) {}

  const RefString& json() const { return json_; }
  void WriteJson(StringAccumulator* out) const override;
  std::unique_ptr<ProtocolValue> Clone() const override;

 private:
  RefString json_;
};

// An object whose keys keep the order they were first stored in. Putting a key that is present
// replaces its value in place. Small objects are searched in order; from nine keys on, an index
// keyed by the text (hashed with the string's cached hash) finds them.
class ProtocolObject final : public ProtocolValue {
 public:
  struct Entry {
    RefString key;
    std::unique_ptr<ProtocolValue> value;
  };

  ProtocolObject() : ProtocolValue(ProtocolValueKind::kObject) {}
  ~ProtocolObject() override;

  uint32_t size() const { return static_cast<uint32_t>(entries_.size()); }
  // The entry at `position` of the order (must be below size()).
  const Entry& EntryAt(uint32_t position) const { return entries_.at(position); }

  void Put(RefString key, std::unique_ptr<ProtocolValue> value);
  void Put(const char* key, std::unique_ptr<ProtocolValue> value);
  void SetBoolean(const char* key, bool value);
  void SetInteger(const char* key, int32_t value);
  void SetDouble(const char* key, double value);
  void SetString(const char* key, RefString value);
  void SetValue(const char* key, std::unique_ptr<ProtocolValue> value) {
    Put(key, std::move(value));
  }
  void SetObject(const char* key, std::unique_ptr<ProtocolObject> value) {
    Put(key, std::move(value));
  }

  // The stored value (the object keeps it), or null.
  ProtocolValue* Get(const RefStringSpan& key) const;
  ProtocolValue* Get(const char* key) const { return Get(SpanFromCString(key)); }
  ProtocolValue* Get(const RefString& key) const { return Get(RefStringSpan::FromRefString(key)); }
  // The stored value when it is an object, else null.
  ProtocolObject* GetObject(const char* key) const;
  // False when the key is absent; otherwise the value's AsDouble / AsString.
  [[nodiscard]] bool GetDouble(const char* key, double* out) const;
  [[nodiscard]] bool GetString(const char* key, RefString* out) const;
  bool BooleanOr(const char* key, bool fallback) const;
  double DoubleOr(const char* key, double fallback) const;

  // Erases the key; later keys move up one position. False when it was absent.
  bool Remove(const char* key);
  bool Remove(const RefString& key);

  ProtocolObject* AsObject() override { return this; }
  const ProtocolObject* AsObject() const override { return this; }
  void WriteJson(StringAccumulator* out) const override;
  std::unique_ptr<ProtocolValue> Clone() const override;
  std::unique_ptr<ProtocolObject> CloneObject() const;

 private:
  static constexpr uint32_t kLinearSearchLimit = 8;
  int32_t IndexOf(const RefStringSpan& key) const;
  bool RemoveSpan(const RefStringSpan& key);
  void RebuildIndex();

  std::vector<Entry> entries_;
  // Position in entries_ of each key; kept only above kLinearSearchLimit keys.
  OpenHashTable<RefStringKeyTraits, uint32_t> index_;
};

class ProtocolArray final : public ProtocolValue {
 public:
  ProtocolArray() : ProtocolValue(ProtocolValueKind::kArray) {}

  uint32_t size() const { return static_cast<uint32_t>(elements_.size()); }
  // Element i (must be below size()); the array keeps it.
  ProtocolValue* at(uint32_t i) const { return elements_.at(i).get(); }
  void Append(std::unique_ptr<ProtocolValue> value) { elements_.push_back(std::move(value)); }
  void Reserve(uint32_t count) { elements_.reserve(count); }

  ProtocolArray* AsArray() override { return this; }
  const ProtocolArray* AsArray() const override { return this; }
  void WriteJson(StringAccumulator* out) const override;
  std::unique_ptr<ProtocolValue> Clone() const override;

 private:
  std::vector<std::unique_ptr<ProtocolValue>> elements_;
};

// A RefString of NUL-terminated 8-bit text.
RefString MakeProtocolText(const char* text);
// A RefString of UTF-8 text (for tests and callers holding std::string).
RefString MakeProtocolTextFromUtf8(std::string_view text);
// The UTF-8 form of engine text.
std::string ProtocolTextToUtf8(const RefString& text);

}  // namespace engine

#endif  // ENGINE_INSPECTOR_PROTOCOL_VALUE_H_
