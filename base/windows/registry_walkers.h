// Walking the values and the subkeys of a registry key, from the last entry down to the first.
//
//   for (base::RegistryValueWalker values(win::kHkeyCurrentUser, u"Software\\Kiln");
//        values.HasEntry(); values.Advance()) {
//     Use(values.Name(), values.Type(), values.Value(), values.ValueSize());
//   }
//   for (base::RegistrySubkeyWalker keys(root, folder); keys.HasEntry(); keys.Advance()) ...
//
// Both open the folder with plain read access and walk the indexes the registry had when they
// were made. An entry that cannot be read shows as an empty name (and, for values, empty data)
// but the walk goes on. A walker belongs to one thread.

#ifndef BASE_WINDOWS_REGISTRY_WALKERS_H_
#define BASE_WINDOWS_REGISTRY_WALKERS_H_

#include <stdint.h>

#include <string>
#include <vector>

#include "win/registry/registry.h"

namespace base {

class RegistryValueWalker {
 public:
  RegistryValueWalker(win::HKEY root, const char16_t* folder);
  RegistryValueWalker(const RegistryValueWalker&) = delete;
  RegistryValueWalker& operator=(const RegistryValueWalker&) = delete;
  ~RegistryValueWalker();

  bool HasEntry() const { return key_ != nullptr && index_ >= 0; }
  // The next entry (the one below); false when it cannot be read.
  bool Advance();

  const std::u16string& Name() const { return name_; }
  win::DWORD Type() const { return value_type_; }
  // The data, always followed by a NUL unit.
  const char16_t* Value() const { return value_.data(); }
  // In bytes.
  win::DWORD ValueSize() const { return value_size_; }

 private:
  bool Read();

  win::HKEY key_ = nullptr;
  int32_t index_ = -1;
  std::u16string name_;
  std::vector<char16_t> name_buffer_;
  std::vector<char16_t> value_;
  win::DWORD value_size_ = 0;
  win::DWORD value_type_ = 0;
};

class RegistrySubkeyWalker {
 public:
  RegistrySubkeyWalker(win::HKEY root, const char16_t* folder);
  RegistrySubkeyWalker(const RegistrySubkeyWalker&) = delete;
  RegistrySubkeyWalker& operator=(const RegistrySubkeyWalker&) = delete;
  ~RegistrySubkeyWalker();

  bool HasEntry() const { return key_ != nullptr && index_ >= 0; }
  bool Advance();
  // Reads the subkey at the current index; false (and an empty name) when it cannot.
  bool ReadEntry();
  // The number of subkeys of the folder now; 0 when it cannot be asked.
  win::DWORD CountSubkeys() const;

  const char16_t* Name() const { return name_; }

 private:
  win::HKEY key_ = nullptr;
  int32_t index_ = -1;
  char16_t name_[260] = {};
};

}  // namespace base

#endif  // BASE_WINDOWS_REGISTRY_WALKERS_H_
