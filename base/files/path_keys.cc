/*
 * Resolves a key by asking the cache, then the overrides, then a linked list of providers, and
 * caches what it finds. One service object, created on first use and never destroyed, holds this
 * state behind a single lock. The lock is released while providers run, so a provider can resolve
 * further keys through GetPathForKey.
 */
#include "base/files/path_keys.h"

#include <unordered_map>

#include "base/files/file_operations.h"
#include "base/files/file_system_queries.h"
#include "base/files/path_providers.h"
#include "base/sync/held_lock.h"
#include "win/full_path_name.h"

namespace base {

namespace {

// Buffer size in char16_t units with the terminator, so the longest full path accepted has 259.
constexpr win::DWORD kFullPathUnits = 260;

struct PathKeyProvider {
  PathKeyProviderFunction function;
  PathKeyProvider* next;
  bool is_static;
};

// The built-in chain; the two key sets do not overlap, so their order changes no answer.
PathKeyProvider g_windows_provider = {&ProvideWindowsPath, nullptr, true};
PathKeyProvider g_generic_provider = {&ProvideGenericPath, &g_windows_provider, true};

// The lock guards the other members.
struct PathKeyService {
  LockWord lock;
  std::unordered_map<int32_t, FilePath> cache;
  std::unordered_map<int32_t, FilePath> overrides;
  PathKeyProvider* providers = &g_generic_provider;
  bool cache_disabled = false;
};

PathKeyService& Service() {
  static PathKeyService* service = new PathKeyService();  // lives for the process
  return *service;
}

// The C runtime's full form of a path (current directory, "." and ".." resolved); empty when it
// does not fit.
FilePath FullPath(const FilePath& path) {
  char16_t buffer[kFullPathUnits];
  const win::DWORD length =
      win::GetFullPathNameW(path.value().c_str(), kFullPathUnits, buffer, nullptr);
  if (length == 0 || length >= kFullPathUnits) return FilePath();
  return FilePath(WideStringSpan(buffer, length));
}

}  // namespace

bool GetPathForKey(int32_t key, FilePath* path) {
  // The working directory can change at any moment, so it is read afresh and skips the cache.
  if (key == kPathCurrentDirectory) return ReadWorkingDirectory(path);
  PathKeyService& service = Service();
  PathKeyProvider* providers;
  {
    HeldLock held(&service.lock);
    if (!service.cache_disabled) {
      if (auto at = service.cache.find(key); at != service.cache.end()) {
        *path = at->second;
        return true;
      }
    }
    if (auto at = service.overrides.find(key); at != service.overrides.end()) {
      if (!service.cache_disabled) service.cache[key] = at->second;
      *path = at->second;
      return true;
    }
    // Only the head of the list is copied under the lock. Nodes stay in place and new ones go in
    // front, so the walk below needs no lock; a provider registered meanwhile is asked from the
    // next call on.
    providers = service.providers;
  }
  FilePath found;
  bool known = false;
  for (PathKeyProvider* provider = providers; provider != nullptr && !known;
       provider = provider->next) {
    known = provider->function(key, &found);
  }
  if (!known || found.empty()) return false;
  // The cache gets the resolved form, so a later change of the working directory does not alter
  // the answer.
  if (found.ReferencesParent()) {
    found = FullPath(found);
    if (found.empty()) return false;
  }
  *path = found;
  HeldLock held(&service.lock);
  if (!service.cache_disabled) service.cache[key] = found;
  return true;
}

bool OverridePathForKey(int32_t key, const FilePath& path, bool is_absolute, bool create) {
  // The directory is made from the path as given, before it is made absolute; if that fails, no
  // override is stored.
  if (create && !IsExistingPath(path)) {
    FileError error;
    if (!CreateDirectoryTree(path, &error)) return false;
  }
  FilePath stored = path;
  if (!is_absolute) {
    stored = FullPath(path);
    if (stored.empty()) return false;
  }
  PathKeyService& service = Service();
  HeldLock held(&service.lock);
  // Any cached answer may have been derived from the overridden key.
  service.cache.clear();
  service.overrides[key] = stored;
  return true;
}

void RegisterPathKeyProvider(PathKeyProviderFunction provider) {
  PathKeyService& service = Service();
  HeldLock held(&service.lock);
  // The new node points to the old head, so the provider registered last is asked first.
  service.providers = new PathKeyProvider{provider, service.providers, false};  // never removed
}

void SetPathKeyCacheDisabled(bool disabled) {
  PathKeyService& service = Service();
  HeldLock held(&service.lock);
  service.cache_disabled = disabled;
  // Emptying the cache here means that turning it on again starts without answers from before.
  if (disabled) service.cache.clear();
}

void ClearPathKeyOverridesForTesting() {
  PathKeyService& service = Service();
  HeldLock held(&service.lock);
  service.cache.clear();
  service.overrides.clear();
}

}  // namespace base
