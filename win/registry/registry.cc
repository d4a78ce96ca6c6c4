#include "win/registry/registry.h"

#include <cstring>
#include <functional>
#include <mutex>
#include <set>
#include <utility>
#include <vector>

#include "win/registry/internal/registry_store.h"
#include "win/registry/internal/registry_tree.h"
#include "win/kernel/synch.h"

namespace win {

// An open key: its root and the path below it, and the access it was opened with.
struct RegistryKeyObject {
  int root;
  std::vector<std::u16string> path;
  REGSAM access;
};

namespace {

using internal::RegistryNode;
using internal::RegistryStore;
using internal::RegistryTree;

// Keys deeper than this are refused, so that the file always reads back.
constexpr std::size_t kMaxKeyDepth = 64;

std::mutex g_handles_mutex;
std::set<const RegistryKeyObject*>& LiveHandles() {
  static auto* handles = new std::set<const RegistryKeyObject*>();
  return *handles;
}

bool IsPredefined(HKEY key) {
  const auto value = reinterpret_cast<std::uintptr_t>(key);
  return value >= 0x80000000u && value < 0x80000000u + internal::kRegistryRootCount;
}

// What a handle stands for, copied out so that the handle may be closed meanwhile.
struct KeyTarget {
  int root = 0;
  std::vector<std::u16string> path;
  REGSAM access = 0;
};

bool ResolveHandle(HKEY key, KeyTarget* target) {
  if (IsPredefined(key)) {
    target->root = static_cast<int>(reinterpret_cast<std::uintptr_t>(key) - 0x80000000u);
    target->path.clear();
    target->access = kKeyAllAccess;
    return true;
  }
  std::lock_guard<std::mutex> hold(g_handles_mutex);
  if (LiveHandles().count(key) == 0) return false;
  target->root = key->root;
  target->path = key->path;
  target->access = key->access;
  return true;
}

// True when a surrogate unit stands without its partner. The file holds names as UTF-8, where
// such a unit cannot be written: two names differing in one would become one entry.
bool HasLoneSurrogate(const std::u16string& name) {
  for (std::size_t i = 0; i < name.size(); ++i) {
    const char16_t unit = name[i];
    if (unit < 0xD800 || unit > 0xDFFF) continue;
    if (unit >= 0xDC00 || i + 1 == name.size() || name[i + 1] < 0xDC00 || name[i + 1] > 0xDFFF) {
      return true;
    }
    ++i;  // the trail of a pair
  }
  return false;
}

// Splits "a\\b\\c" into its names. A trailing backslash is allowed; empty names elsewhere and
// names longer than the limit or with a lone surrogate are not.
bool SplitSubkey(const char16_t* subkey, std::vector<std::u16string>* names) {
  names->clear();
  if (subkey == nullptr || subkey[0] == u'\0') return true;
  std::u16string current;
  const std::u16string text(subkey);
  for (std::size_t i = 0; i <= text.size(); ++i) {
    if (i < text.size() && text[i] != u'\\') {
      current.push_back(text[i]);
      continue;
    }
    if (current.empty()) {
      if (i == text.size() && !names->empty()) break;  // one trailing backslash
      return false;
    }
    if (current.size() > kMaxKeyNameLength || HasLoneSurrogate(current)) return false;
    names->push_back(std::move(current));
    current.clear();
  }
  return true;
}

std::u16string ValueName(const char16_t* name) {
  return name == nullptr ? std::u16string() : std::u16string(name);
}

HKEY NewHandle(int root, std::vector<std::u16string> path, REGSAM access) {
  auto* object = new RegistryKeyObject{root, std::move(path), access};
  std::lock_guard<std::mutex> hold(g_handles_mutex);
  LiveHandles().insert(object);
  return object;
}

// The node of an open key, kErrorKeyDeleted when it is gone.
long NodeOf(const RegistryTree& tree, const KeyTarget& target, RegistryNode** node) {
  *node = internal::FindRegistryNode(tree, target.root, target.path);
  return *node == nullptr ? kErrorKeyDeleted : kErrorSuccess;
}

// Resolves the handle and checks that it was opened with the `needed` rights.
long ResolveWithAccess(HKEY key, REGSAM needed, KeyTarget* target) {
  if (!ResolveHandle(key, target)) return kErrorInvalidHandle;
  return (target->access & needed) == needed ? kErrorSuccess : kErrorAccessDenied;
}

// Runs `reader` (or `writer`, whose change is then written) on the key's node.
long ReadNode(const KeyTarget& target, const std::function<long(RegistryNode*)>& reader) {
  return RegistryStore::Get()->Read([&](const RegistryTree& tree) -> long {
    RegistryNode* node = nullptr;
    if (const long status = NodeOf(tree, target, &node); status != kErrorSuccess) return status;
    return reader(node);
  });
}
long WriteNode(const KeyTarget& target, const std::function<long(RegistryNode*)>& writer) {
  return RegistryStore::Get()->Write([&](RegistryTree& tree) -> long {
    RegistryNode* node = nullptr;
    if (const long status = NodeOf(tree, target, &node); status != kErrorSuccess) return status;
    return writer(node);
  });
}

// The parts of the key queries that have no counterpart here: no class, and the registry's last
// write as every key's.
void ClearClass(char16_t* key_class, DWORD* class_length) {
  if (key_class != nullptr && class_length != nullptr && *class_length > 0) key_class[0] = u'\0';
  if (class_length != nullptr) *class_length = 0;
}
void StoreLastWrite(FILETIME* last_write_time) {
  if (last_write_time != nullptr) *last_write_time = RegistryStore::Get()->LastWriteTime();
}

// Copies a name into a caller's buffer of `*length` units (with room for the NUL).
long CopyName(const std::u16string& name, char16_t* buffer, DWORD* length) {
  if (buffer == nullptr || length == nullptr) return kErrorInvalidParameter;
  if (name.size() + 1 > *length) return kErrorMoreData;
  std::memcpy(buffer, name.data(), name.size() * sizeof(char16_t));
  buffer[name.size()] = u'\0';
  *length = static_cast<DWORD>(name.size());
  return kErrorSuccess;
}

long DeleteKey(HKEY key, const char16_t* subkey) {
  KeyTarget target;
  if (!ResolveHandle(key, &target)) return kErrorInvalidHandle;
  std::vector<std::u16string> names;
  if (subkey == nullptr || !SplitSubkey(subkey, &names)) return kErrorInvalidParameter;
  std::vector<std::u16string> path = target.path;
  path.insert(path.end(), names.begin(), names.end());
  if (path.empty()) return kErrorAccessDenied;  // a root
  return RegistryStore::Get()->Write([&](RegistryTree& tree) -> long {
    RegistryNode* node = internal::FindRegistryNode(tree, target.root, path);
    if (node == nullptr) return names.empty() ? kErrorKeyDeleted : kErrorFileNotFound;
    if (!node->subkeys.empty()) return kErrorAccessDenied;
    const std::u16string name = path.back();
    path.pop_back();
    internal::FindRegistryNode(tree, target.root, path)->RemoveSubkey(name);
    return kErrorSuccess;
  });
}

}  // namespace

LSTATUS RegCreateKeyExW(HKEY key, const char16_t* subkey, DWORD, char16_t*, DWORD, REGSAM access,
                        const void*, HKEY* result, DWORD* disposition) {
  if (result == nullptr) return kErrorInvalidParameter;
  *result = nullptr;
  KeyTarget target;
  if (!ResolveHandle(key, &target)) return kErrorInvalidHandle;
  std::vector<std::u16string> names;
  if (!SplitSubkey(subkey, &names) || target.path.size() + names.size() > kMaxKeyDepth) {
    return kErrorInvalidParameter;
  }
  bool created_any = false;
  auto open_or_create = [&](RegistryTree& tree) -> long {
    RegistryNode* node = nullptr;
    if (const long status = NodeOf(tree, target, &node); status != kErrorSuccess) return status;
    // Creating below the handle's key needs the right to; opening what exists does not.
    RegistryNode* walk = node;
    for (const std::u16string& name : names) {
      walk = walk != nullptr ? walk->FindSubkey(name) : nullptr;
    }
    if (walk == nullptr && !(target.access & kKeyCreateSubKey)) return kErrorAccessDenied;
    for (const std::u16string& name : names) {
      bool created = false;
      node = node->FindOrAddSubkey(name, &created);
      created_any |= created;
    }
    return kErrorSuccess;
  };
  // Only a key that must be made costs a write of the file.
  long status = RegistryStore::Get()->Read([&](const RegistryTree& tree) -> long {
    RegistryNode* node = nullptr;
    if (const long found = NodeOf(tree, target, &node); found != kErrorSuccess) return found;
    for (const std::u16string& name : names) {
      node = node->FindSubkey(name);
      if (node == nullptr) return kErrorFileNotFound;
    }
    return kErrorSuccess;
  });
  if (status == kErrorFileNotFound) status = RegistryStore::Get()->Write(open_or_create);
  if (status != kErrorSuccess) return status;
  std::vector<std::u16string> path = target.path;
  path.insert(path.end(), names.begin(), names.end());
  *result = NewHandle(target.root, std::move(path), access);
  if (disposition != nullptr)
    *disposition = created_any ? kRegCreatedNewKey : kRegOpenedExistingKey;
  return kErrorSuccess;
}

LSTATUS RegOpenKeyExW(HKEY key, const char16_t* subkey, DWORD, REGSAM access, HKEY* result) {
  if (result == nullptr) return kErrorInvalidParameter;
  *result = nullptr;
  KeyTarget target;
  if (!ResolveHandle(key, &target)) return kErrorInvalidHandle;
  std::vector<std::u16string> names;
  if (!SplitSubkey(subkey, &names)) return kErrorInvalidParameter;
  const long status = RegistryStore::Get()->Read([&](const RegistryTree& tree) -> long {
    RegistryNode* node = nullptr;
    if (const long found = NodeOf(tree, target, &node); found != kErrorSuccess) return found;
    for (const std::u16string& name : names) {
      node = node->FindSubkey(name);
      if (node == nullptr) return kErrorFileNotFound;
    }
    return kErrorSuccess;
  });
  if (status != kErrorSuccess) return status;
  std::vector<std::u16string> path = target.path;
  path.insert(path.end(), names.begin(), names.end());
  *result = NewHandle(target.root, std::move(path), access);
  return kErrorSuccess;
}

LSTATUS RegCloseKey(HKEY key) {
  if (IsPredefined(key)) return kErrorSuccess;
  {
    std::lock_guard<std::mutex> hold(g_handles_mutex);
    if (LiveHandles().erase(key) == 0) return kErrorInvalidHandle;
  }
  RegistryStore::Get()->SignalNotificationsOf(key);
  delete key;
  return kErrorSuccess;
}

LSTATUS RegDeleteKeyW(HKEY key, const char16_t* subkey) { return DeleteKey(key, subkey); }

LSTATUS RegDeleteKeyExW(HKEY key, const char16_t* subkey, REGSAM, DWORD) {
  return DeleteKey(key, subkey);
}

LSTATUS RegSetValueExW(HKEY key, const char16_t* name, DWORD, DWORD type, const BYTE* data,
                       DWORD size) {
  KeyTarget target;
  if (const long status = ResolveWithAccess(key, kKeySetValue, &target); status != kErrorSuccess) {
    return status;
  }
  if (data == nullptr && size != 0) return kErrorInvalidParameter;
  const std::u16string value_name = ValueName(name);
  if (value_name.size() > kMaxValueNameLength || HasLoneSurrogate(value_name)) {
    return kErrorInvalidParameter;
  }
  return WriteNode(target, [&](RegistryNode* node) -> long {
    node->SetValue(value_name, type, data, size);
    return kErrorSuccess;
  });
}

LSTATUS RegQueryValueExW(HKEY key, const char16_t* name, DWORD*, DWORD* type, BYTE* data,
                         DWORD* size) {
  KeyTarget target;
  if (const long status = ResolveWithAccess(key, kKeyQueryValue, &target);
      status != kErrorSuccess) {
    return status;
  }
  if (data != nullptr && size == nullptr) return kErrorInvalidParameter;
  const std::u16string value_name = ValueName(name);
  return ReadNode(target, [&](RegistryNode* node) -> long {
    const internal::RegistryValueEntry* value = node->FindValue(value_name);
    if (value == nullptr) return kErrorFileNotFound;
    if (type != nullptr) *type = value->type;
    const DWORD needed = static_cast<DWORD>(value->data.size());
    if (data != nullptr && *size < needed) {
      *size = needed;
      return kErrorMoreData;
    }
    if (data != nullptr && needed > 0) std::memcpy(data, value->data.data(), needed);
    if (size != nullptr) *size = needed;
    return kErrorSuccess;
  });
}

LSTATUS RegDeleteValueW(HKEY key, const char16_t* name) {
  KeyTarget target;
  if (const long status = ResolveWithAccess(key, kKeySetValue, &target); status != kErrorSuccess) {
    return status;
  }
  const std::u16string value_name = ValueName(name);
  return WriteNode(target, [&](RegistryNode* node) -> long {
    return node->RemoveValue(value_name) ? kErrorSuccess : kErrorFileNotFound;
  });
}

LSTATUS RegQueryInfoKeyW(HKEY key, char16_t* key_class, DWORD* class_length, DWORD*, DWORD* subkeys,
                         DWORD* max_subkey_length, DWORD* max_class_length, DWORD* values,
                         DWORD* max_value_name_length, DWORD* max_value_length,
                         DWORD* security_descriptor_size, FILETIME* last_write_time) {
  KeyTarget target;
  if (const long status = ResolveWithAccess(key, kKeyQueryValue, &target);
      status != kErrorSuccess) {
    return status;
  }
  const long status = ReadNode(target, [&](RegistryNode* node) -> long {
    DWORD longest_subkey = 0;
    for (const auto& subkey : node->subkeys) {
      longest_subkey = std::max<DWORD>(longest_subkey, static_cast<DWORD>(subkey->name.size()));
    }
    DWORD longest_name = 0;
    DWORD longest_data = 0;
    for (const internal::RegistryValueEntry& value : node->values) {
      longest_name = std::max<DWORD>(longest_name, static_cast<DWORD>(value.name.size()));
      longest_data = std::max<DWORD>(longest_data, static_cast<DWORD>(value.data.size()));
    }
    if (subkeys != nullptr) *subkeys = static_cast<DWORD>(node->subkeys.size());
    if (max_subkey_length != nullptr) *max_subkey_length = longest_subkey;
    if (values != nullptr) *values = static_cast<DWORD>(node->values.size());
    if (max_value_name_length != nullptr) *max_value_name_length = longest_name;
    if (max_value_length != nullptr) *max_value_length = longest_data;
    return kErrorSuccess;
  });
  if (status != kErrorSuccess) return status;
  ClearClass(key_class, class_length);
  if (max_class_length != nullptr) *max_class_length = 0;
  if (security_descriptor_size != nullptr) *security_descriptor_size = 0;
  StoreLastWrite(last_write_time);
  return kErrorSuccess;
}

LSTATUS RegEnumValueW(HKEY key, DWORD index, char16_t* name, DWORD* name_length, DWORD*,
                      DWORD* type, BYTE* data, DWORD* data_size) {
  KeyTarget target;
  if (const long status = ResolveWithAccess(key, kKeyQueryValue, &target);
      status != kErrorSuccess) {
    return status;
  }
  if (data != nullptr && data_size == nullptr) return kErrorInvalidParameter;
  return ReadNode(target, [&](RegistryNode* node) -> long {
    if (index >= node->values.size()) return kErrorNoMoreItems;
    const internal::RegistryValueEntry& value = node->values[index];
    if (name == nullptr || name_length == nullptr) return kErrorInvalidParameter;
    // Both the name and the data must fit; the data size needed is reported either way.
    const DWORD needed = static_cast<DWORD>(value.data.size());
    const bool data_fits = data == nullptr || *data_size >= needed;
    if (!data_fits) *data_size = needed;
    if (value.name.size() + 1 > *name_length || !data_fits) return kErrorMoreData;
    CopyName(value.name, name, name_length);
    if (type != nullptr) *type = value.type;
    if (data != nullptr && needed > 0) std::memcpy(data, value.data.data(), needed);
    if (data_size != nullptr) *data_size = needed;
    return kErrorSuccess;
  });
}

LSTATUS RegEnumKeyExW(HKEY key, DWORD index, char16_t* name, DWORD* name_length, DWORD*,
                      char16_t* key_class, DWORD* class_length, FILETIME* last_write_time) {
  KeyTarget target;
  if (const long status = ResolveWithAccess(key, kKeyEnumerateSubKeys, &target);
      status != kErrorSuccess) {
    return status;
  }
  const long status = ReadNode(target, [&](RegistryNode* node) -> long {
    if (index >= node->subkeys.size()) return kErrorNoMoreItems;
    return CopyName(node->subkeys[index]->name, name, name_length);
  });
  if (status != kErrorSuccess) return status;
  ClearClass(key_class, class_length);
  StoreLastWrite(last_write_time);
  return kErrorSuccess;
}

LSTATUS RegNotifyChangeKeyValue(HKEY key, BOOL watch_subtree, DWORD filter, HANDLE event,
                                BOOL asynchronous) {
  KeyTarget target;
  if (const long status = ResolveWithAccess(key, kKeyNotify, &target); status != kErrorSuccess) {
    return status;
  }
  if (!asynchronous || event == kNullHandle || event == kInvalidHandleValue) {
    return kErrorInvalidParameter;
  }
  const long exists = ReadNode(target, [](RegistryNode*) -> long { return kErrorSuccess; });
  if (exists != kErrorSuccess) return exists;
  // A new request starts from a reset event, so an earlier signal is not taken for this one.
  ResetEvent(event);
  return RegistryStore::Get()->AddNotification(IsPredefined(key) ? nullptr : key, target.root,
                                               target.path, watch_subtree != 0, filter, event);
}

std::string GetRegistryFilePath() { return RegistryStore::Get()->FilePath(); }

void SetRegistryFileForTesting(const std::string& path) {
  RegistryStore::Get()->SetFileForTesting(path);
}

std::string TakeRegistryCorruptionReport() { return RegistryStore::Get()->TakeCorruptionReport(); }

}  // namespace win
