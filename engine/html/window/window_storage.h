// The window's storage and random-number members: localStorage and sessionStorage (the Storage
// interface over a StorageArea) and crypto (getRandomValues and randomUUID).
//
//   StorageArea& area = StorageArea::ForOrigin(StorageKind::kLocal, "https://a.test", nullptr);
//   area.SetItem(u"k", u"v");          // false when the area would pass its quota
//
// An area holds the text pairs of one origin: the local areas for as long as the page process
// lives, a session area per origin and top-level frame for as long as the process lives too (a
// later frame of the same origin may find what an earlier one at that place left, never another
// origin's). Areas belong to their thread; main thread only.

#ifndef ENGINE_HTML_WINDOW_WINDOW_STORAGE_H_
#define ENGINE_HTML_WINDOW_WINDOW_STORAGE_H_

#include <v8.h>

#include <stddef.h>

#include <map>
#include <string>

#include "engine/bindings/core/wrappable_object.h"

namespace engine {

class ScriptWorld;

enum class StorageKind { kLocal, kSession };

class StorageArea {
 public:
  // The most UTF-16 code units of keys and values one area keeps (5 MiB of text).
  static constexpr size_t kQuotaCodeUnits = 5u * 1024 * 1024 / 2;

  // The area of `origin` (its serialisation); session areas are told apart by `top_frame` too.
  static StorageArea& ForOrigin(StorageKind kind, const std::string& origin, const void* top_frame);

  size_t Length() const { return items_.size(); }
  // The key at `index` in the area's order (null when past the end).
  const std::u16string* Key(size_t index) const;
  const std::u16string* GetItem(const std::u16string& key) const;
  // Stores the pair; false, changing nothing, when it would take the area past its quota.
  [[nodiscard]] bool SetItem(const std::u16string& key, const std::u16string& value);
  // Whether there was such a key.
  bool RemoveItem(const std::u16string& key);
  void Clear();
  size_t used_code_units() const { return used_; }

 private:
  std::map<std::u16string, std::u16string> items_;
  size_t used_ = 0;
};

// A Storage object: the script's view of one area. Collected; the area outlives it.
class Storage final : public WrappableObject {
 public:
  static const WrapperTypeRecord kWrapperTypeRecord;
  explicit Storage(StorageArea* area) : area_(area) {}
  const WrapperTypeRecord* GetWrapperTypeRecord() const override { return &kWrapperTypeRecord; }
  StorageArea* area() const { return area_; }

 private:
  StorageArea* area_;
};

// The window's crypto object (its random numbers come from the operating system).
class Crypto final : public WrappableObject {
 public:
  static const WrapperTypeRecord kWrapperTypeRecord;
  const WrapperTypeRecord* GetWrapperTypeRecord() const override { return &kWrapperTypeRecord; }
};

// A version 4 identifier from 16 random bytes, in its 36-character lowercase form.
std::string RandomUuidText();

// Installs localStorage, sessionStorage and crypto on the window interface `t`.
void InstallWindowStorageMembers(v8::Isolate* isolate, const ScriptWorld& world,
                                 v8::Local<v8::FunctionTemplate> t);

}  // namespace engine

#endif  // ENGINE_HTML_WINDOW_WINDOW_STORAGE_H_
