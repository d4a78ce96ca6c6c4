// RegistryKey: one open key of the registry (win/registry/registry.h) with typed reads, recursive
// deletion and a one-shot watch for changes below it.
//
//   base::RegistryKey key(win::kHkeyCurrentUser, u"Software\\Kiln", win::kKeyRead |
//   win::kKeyNotify); std::u16string folder; if (key.ReadText(u"DataFolder", &folder) == 0)
//   Use(folder); key.WatchForChange(base::BindOnce(&Settings::Reload, settings));   // once; arm
//   again after
//
// Every operation gives the registry's error code (0 for success); the key itself adds 1012
// (kErrorCantRead: the value has the wrong type) and 234 (kErrorMoreData: an expanded text does
// not fit). A failed open or create keeps the key that was held. A key and its watch belong to
// one thread, which must have a current ordered task runner to watch: the change callback runs
// there.

#ifndef BASE_WINDOWS_REGISTRY_KEY_H_
#define BASE_WINDOWS_REGISTRY_KEY_H_

#include <stdint.h>

#include <memory>
#include <string>
#include <vector>

#include "base/callback/bound_callback.h"
#include "base/os/owned_os_handle.h"
#include "base/tasks/signal_watcher.h"
#include "win/registry/registry.h"

namespace base {

// The watch behind RegistryKey::WatchForChange: a manual-reset event the registry signals, and
// the signal watcher that runs the callback on the watching thread.
class RegistryKeyWatcher : public SignalWatcherClient {
 public:
  RegistryKeyWatcher() = default;
  RegistryKeyWatcher(const RegistryKeyWatcher&) = delete;
  RegistryKeyWatcher& operator=(const RegistryKeyWatcher&) = delete;
  // Releases the callback and stops watching; a change that arrives later runs nothing.
  ~RegistryKeyWatcher() override;

  // Asks the registry to signal at the next change of `key` or its subtree and starts watching.
  // False when no event can be made or the registry refuses.
  bool Arm(win::HKEY key, BoundCallback callback);

  // The signal: runs the callback once (it is moved out first).
  void OnSignalled(win::HANDLE object) override;

 private:
  OwnedOsHandle event_;
  SignalWatcher signal_watcher_;
  BoundCallback callback_;
};

class RegistryKey {
 public:
  RegistryKey() = default;
  // Adopts an open key.
  explicit RegistryKey(win::HKEY key);
  // Creates the key (when `access` includes set-value, create-subkey or create-link) or opens it;
  // failures leave the key closed and are not reported. With a null root only the view bits of
  // `access` are kept.
  RegistryKey(win::HKEY root, const char16_t* subkey, win::REGSAM access);
  RegistryKey(const RegistryKey&) = delete;
  RegistryKey& operator=(const RegistryKey&) = delete;
  ~RegistryKey();

  long Create(win::HKEY root, const char16_t* subkey, win::REGSAM access);
  long Open(win::HKEY root, const char16_t* subkey, win::REGSAM access);
  void Close();
  bool IsValid() const { return key_ != nullptr; }
  win::HKEY Handle() const { return key_; }
  win::REGSAM view_access() const { return view_access_; }

  // Deletes the subkey and everything below it (0 also when it was only partly there).
  long DeleteKey(const char16_t* subkey_name);

  // A 32-bit number (or 4 raw bytes).
  long ReadNumber(const char16_t* name, uint32_t* value) const;
  // A text of at most 1024 units; an expandable text has its environment references expanded.
  long ReadText(const char16_t* name, std::u16string* text) const;
  // The registry's own query, unchanged.
  long ReadRaw(const char16_t* name, void* data, win::DWORD* size, win::DWORD* type) const;
  // The texts of a multi-text value, up to its first empty one.
  long ReadTextList(const char16_t* name, std::vector<std::u16string>* texts) const;

  // Runs `callback` once on this thread at the next change of the key or its subtree. False when
  // the watch cannot be set up. Call again for the change after that.
  bool WatchForChange(BoundCallback callback);

 private:
  win::HKEY key_ = nullptr;
  win::REGSAM view_access_ = 0;
  std::unique_ptr<RegistryKeyWatcher> watcher_;
};

// The view-aware deletion when the registry services offer it, else the plain one.
long DeleteRegistryKeyWithView(win::HKEY root, const char16_t* subkey, win::REGSAM view_access);
// Deletes root\name with all its subkeys, deepest first; a missing key gives 0.
long DeleteRegistryKeyTree(win::HKEY root, const std::u16string& name, win::REGSAM view_access);

}  // namespace base

#endif  // BASE_WINDOWS_REGISTRY_KEY_H_
