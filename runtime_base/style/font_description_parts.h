// The shared, counted parts of a font description beside its family list: two lists of font
// settings (four-letter tags with a value each) and one auxiliary record (a text, a counted byte
// buffer and a counted object of the font platform). Every copy of a description shares them;
// a description holds one reference to each.
//
//   FontSettingListRef settings = FontSettingList::Create({{"liga", 0}, {"kern", 1}});
//   FontSettingListRef copy = settings;   // settings->count() == 2
//
// A description releases them in a fixed order: the auxiliary record, the second setting list,
// the first setting list, then its family list (which its member order gives). Counts are plain:
// a description and its copies belong to one thread (the document's).

#ifndef RUNTIME_BASE_STYLE_FONT_DESCRIPTION_PARTS_H_
#define RUNTIME_BASE_STYLE_FONT_DESCRIPTION_PARTS_H_

#include <stdint.h>

#include <string>
#include <utility>
#include <vector>

namespace runtime_base {

// A plain counted pointer over a type with static AddReference and Release.
template <typename T>
class SharedFontPart {
 public:
  SharedFontPart() = default;
  // Adopts the one reference `part` was made with.
  static SharedFontPart Adopt(T* part) {
    SharedFontPart out;
    out.part_ = part;
    return out;
  }
  SharedFontPart(const SharedFontPart& other) : part_(other.part_) { T::AddReference(part_); }
  SharedFontPart& operator=(const SharedFontPart& other) {
    T* part = other.part_;
    T::AddReference(part);  // before the old one goes, so assigning to itself keeps it
    T* former = std::exchange(part_, part);
    T::Release(former);
    return *this;
  }
  SharedFontPart(SharedFontPart&& other) noexcept : part_(std::exchange(other.part_, nullptr)) {}
  SharedFontPart& operator=(SharedFontPart&& other) noexcept {
    if (this != &other) T::Release(std::exchange(part_, std::exchange(other.part_, nullptr)));
    return *this;
  }
  ~SharedFontPart() { T::Release(std::exchange(part_, nullptr)); }

  T* get() const { return part_; }
  T* operator->() const { return part_; }
  explicit operator bool() const { return part_ != nullptr; }

 private:
  T* part_ = nullptr;
};

struct FontSetting {
  std::string tag;
  double value = 0;
  bool operator==(const FontSetting& other) const = default;
};

class FontSettingList {
 public:
  static SharedFontPart<FontSettingList> Create(std::vector<FontSetting> entries);

  const std::vector<FontSetting>& entries() const { return entries_; }
  int32_t count() const { return count_; }
  // Releases every entry's tag and the entries' storage.
  void Clear();

  static void AddReference(FontSettingList* list) {
    if (list != nullptr) ++list->count_;
  }
  // The last reference clears the list and frees it.
  static void Release(FontSettingList* list);

 private:
  std::vector<FontSetting> entries_;
  int32_t count_ = 1;
};
using FontSettingListRef = SharedFontPart<FontSettingList>;

// A counted block of bytes of the font platform.
struct FontSpecBytes {
  int32_t count = 1;
  std::vector<uint8_t> bytes;
};

// A counted object of the font platform; the last reference deletes it.
class FontSpecObject {
 public:
  virtual ~FontSpecObject() = default;
  int32_t count = 1;
};

class FontSpecAuxRecord {
 public:
  // Takes over one reference to `bytes` and to `object` (either may be null).
  static SharedFontPart<FontSpecAuxRecord> Create(std::string text, FontSpecBytes* bytes,
                                                  FontSpecObject* object);

  const std::string& text() const { return text_; }
  const FontSpecBytes* bytes() const { return bytes_; }
  const FontSpecObject* object() const { return object_; }
  int32_t count() const { return count_; }

  static void AddReference(FontSpecAuxRecord* record) {
    if (record != nullptr) ++record->count_;
  }
  // The last reference releases the object, then the bytes, then the text, and frees the record.
  static void Release(FontSpecAuxRecord* record);

 private:
  int32_t count_ = 1;
  std::string text_;
  FontSpecBytes* bytes_ = nullptr;
  FontSpecObject* object_ = nullptr;
};
using FontSpecAuxRef = SharedFontPart<FontSpecAuxRecord>;

}  // namespace runtime_base

#endif  // RUNTIME_BASE_STYLE_FONT_DESCRIPTION_PARTS_H_
