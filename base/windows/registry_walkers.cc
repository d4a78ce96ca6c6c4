/*
 * Walks the values or subkeys of one folder by index, from the last entry down to 0, so deleting
 * the current entry does not shift those still to come. OpenFolder sets the starting index, the
 * constructor reads the first entry, and Advance steps down and reads the next. An entry that
 * cannot be read shows as empty.
 */
#include "base/windows/registry_walkers.h"

namespace base {

namespace {

constexpr win::DWORD kInitialUnits = 260;
constexpr win::DWORD kLongestValueName = 16384;

// Opens the folder for reading and counts its values (or subkeys); gives the key and the last
// index, or null (and -1) when either step fails.
win::HKEY OpenFolder(win::HKEY root, const char16_t* folder, bool count_subkeys, int32_t* last) {
  *last = -1;
  win::HKEY key = nullptr;
  if (win::RegOpenKeyExW(root, folder, 0, win::kKeyRead, &key) != win::kErrorSuccess) {
    return nullptr;
  }
  win::DWORD count = 0;
  // Asks only for the count that is wanted. An empty folder gives index -1 just as a failure does,
  // but with an open key.
  if (win::RegQueryInfoKeyW(key, nullptr, nullptr, nullptr, count_subkeys ? &count : nullptr,
                            nullptr, nullptr, count_subkeys ? nullptr : &count, nullptr, nullptr,
                            nullptr, nullptr) != win::kErrorSuccess) {
    win::RegCloseKey(key);
    return nullptr;
  }
  *last = static_cast<int32_t>(count) - 1;
  return key;
}

}  // namespace

RegistryValueWalker::RegistryValueWalker(win::HKEY root, const char16_t* folder)
    : name_buffer_(kInitialUnits, u'\0'), value_(kInitialUnits, u'\0') {
  key_ = OpenFolder(root, folder, /*count_subkeys=*/false, &index_);
  Read();
}

RegistryValueWalker::~RegistryValueWalker() {
  if (key_ != nullptr) win::RegCloseKey(key_);
}

bool RegistryValueWalker::Advance() {
  --index_;
  return Read();
}

bool RegistryValueWalker::Read() {
  if (HasEntry()) {
    win::DWORD capacity = static_cast<win::DWORD>(name_buffer_.size());
    win::DWORD name_length = capacity;
    // Two bytes are held back for the closing NUL: 260 units offer 518 bytes.
    value_size_ = static_cast<win::DWORD>(value_.size() * 2 - 2);
    long status = win::RegEnumValueW(key_, static_cast<win::DWORD>(index_), name_buffer_.data(),
                                     &name_length, nullptr, &value_type_,
                                     reinterpret_cast<win::BYTE*>(value_.data()), &value_size_);
    if (status == win::kErrorMoreData) {
      // Room for the data, rounded up to whole units, plus a NUL: 1400 bytes need 701 units.
      const size_t needed_units = (value_size_ + 1) / 2 + 1;
      if (value_.size() < needed_units) value_.resize(needed_units, u'\0');
      value_size_ = static_cast<win::DWORD>(value_.size() * 2 - 2);
      // A name that filled the whole buffer may be longer: retry with room for the longest.
      if (name_length == capacity) {
        name_buffer_.resize(kLongestValueName, u'\0');
        capacity = kLongestValueName;
      }
      // Both lengths were overwritten by the first call and must be set again. There is one retry;
      // if that fails too, the entry is cleared.
      name_length = capacity;
      status = win::RegEnumValueW(key_, static_cast<win::DWORD>(index_), name_buffer_.data(),
                                  &name_length, nullptr, &value_type_,
                                  reinterpret_cast<win::BYTE*>(value_.data()), &value_size_);
    }
    if (status == win::kErrorSuccess) {
      // The size is rounded up so an odd last byte survives: 3 bytes put the NUL at unit 2. The
      // two bytes held back keep this index inside the buffer.
      value_[(value_size_ + 1) / 2] = u'\0';
      name_.assign(name_buffer_.data(), name_length);
      return true;
    }
  }
  // Nothing of the previous entry remains visible. The index stays, so Advance can still go on to
  // the one below.
  name_.clear();
  value_[0] = u'\0';
  value_size_ = 0;
  return false;
}

RegistrySubkeyWalker::RegistrySubkeyWalker(win::HKEY root, const char16_t* folder) {
  key_ = OpenFolder(root, folder, /*count_subkeys=*/true, &index_);
  ReadEntry();
}

RegistrySubkeyWalker::~RegistrySubkeyWalker() {
  if (key_ != nullptr) win::RegCloseKey(key_);
}

bool RegistrySubkeyWalker::Advance() {
  --index_;
  return ReadEntry();
}

bool RegistrySubkeyWalker::ReadEntry() {
  if (HasEntry()) {
    win::DWORD length = sizeof(name_) / sizeof(name_[0]);
    win::FILETIME written;
    if (win::RegEnumKeyExW(key_, static_cast<win::DWORD>(index_), name_, &length, nullptr, nullptr,
                           nullptr, &written) == win::kErrorSuccess) {
      return true;
    }
  }
  name_[0] = u'\0';
  return false;
}

win::DWORD RegistrySubkeyWalker::CountSubkeys() const {
  // Asked afresh from the registry, since index_ moves during the walk and cannot serve as a
  // count.
  win::DWORD count = 0;
  if (key_ == nullptr ||
      win::RegQueryInfoKeyW(key_, nullptr, nullptr, nullptr, &count, nullptr, nullptr, nullptr,
                            nullptr, nullptr, nullptr, nullptr) != win::kErrorSuccess) {
    return 0;
  }
  return count;
}

}  // namespace base
