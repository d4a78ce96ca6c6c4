// KeyedDataHolder: a base class that lets unrelated components attach their own data to an
// object without the object's class knowing about them.
//
//   struct SpellState : base::KeyedData { ... };
//   static const char kSpellStateKey = 0;          // the address of a static of one's own
//   window->SetData(&kSpellStateKey, std::make_unique<SpellState>());
//   auto* state = static_cast<SpellState*>(window->GetData(&kSpellStateKey));
//
// Each component keys its data by the address of one of its own static variables, so keys never
// collide. The holder owns what is attached and destroys it through KeyedData's virtual
// destructor: when it is replaced, removed, or when the holder itself is destroyed. No locking:
// a holder and its attachments are used on the thread that owns the holder.

#ifndef BASE_WINDOWS_KEYED_DATA_HOLDER_H_
#define BASE_WINDOWS_KEYED_DATA_HOLDER_H_

#include <stddef.h>
#include <stdint.h>

#include <map>
#include <memory>

namespace base {

// The base of every attached object.
class KeyedData {
 public:
  virtual ~KeyedData() = default;
};

class KeyedDataHolder {
 public:
  KeyedDataHolder() = default;
  KeyedDataHolder(const KeyedDataHolder&) = delete;
  KeyedDataHolder& operator=(const KeyedDataHolder&) = delete;
  // Destroys every attached object, in key order.
  virtual ~KeyedDataHolder();

  // The object attached under `key`, or null. The holder keeps ownership.
  KeyedData* GetData(const void* key) const;

  // Attaches `data` (may be null) under `key`, destroying what was attached there before unless
  // it is the very same object. A null object leaves the key reading as absent.
  void SetData(const void* key, std::unique_ptr<KeyedData> data);

  // Removes and destroys what is attached under `key`; answers the number of entries removed
  // (0 or 1).
  size_t RemoveData(const void* key);

 private:
  // Keys compare as unsigned machine words.
  std::map<uintptr_t, std::unique_ptr<KeyedData>> attachments_;
};

}  // namespace base

#endif  // BASE_WINDOWS_KEYED_DATA_HOLDER_H_
