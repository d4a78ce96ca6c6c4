/*
 * Holds one registry key together with its view bits, so that deletions below it act in the same
 * view. ReadNumber and ReadText write their result only on success, while ReadTextList clears it
 * first. A watch runs from the registry through an event and the signal watcher to OnSignalled,
 * which runs the stored callback. Trees are deleted by recursion over subkey names relative to the
 * root.
 */
#include "base/windows/registry_key.h"

#include <algorithm>
#include <utility>

#include "win/environment_strings.h"
#include "win/last_error.h"
#include "win/kernel/synch.h"
#include "win/desktop/modules.h"

namespace base {

namespace {

// The bits of an access mask that pick the registry view. DeleteKey adds them to its later open
// and delete calls.
constexpr win::REGSAM kViewMask = 0x300;
// Rights that mean the key is to be written, so the constructor creates it.
constexpr win::REGSAM kWritingAccess =
    win::kKeySetValue | win::kKeyCreateSubKey | win::kKeyCreateLink;
constexpr win::DWORD kTextUnits = 1024;
constexpr win::DWORD kNameUnits = 260;
// Everything about a key that a watch reports: names, attributes, values and security.
constexpr win::DWORD kWatchFilter = win::kRegNotifyChangeName | win::kRegNotifyChangeAttributes |
                                    win::kRegNotifyChangeLastSet | win::kRegNotifyChangeSecurity;

// The text of `units` up to its first NUL, or all of it.
std::u16string TextUpToNul(const char16_t* units, size_t count) {
  return std::u16string(units, std::find(units, units + count, u'\0'));
}

}  // namespace

// The wait is cancelled before the event closes, since a wait must not outlive its handle.
RegistryKeyWatcher::~RegistryKeyWatcher() {
  callback_.Reset();
  signal_watcher_.Cancel();
  event_.Close();
}

bool RegistryKeyWatcher::Arm(win::HKEY key, BoundCallback callback) {
  if (!event_.IsValid()) {
    // The error of CreateEventW is put back after Set, so a caller can still read why no event was
    // made.
    const win::HANDLE event = win::CreateEventW(nullptr, /*manual_reset=*/1, 0, nullptr);
    const win::DWORD error = win::GetLastError();
    event_.Set(event);
    win::SetLastError(error);
  }
  if (!event_.IsValid()) return false;
  // Asynchronous: the call returns at once and the event reports the change later. After a refusal
  // the next Arm makes a new event.
  if (win::RegNotifyChangeKeyValue(key, /*watch_subtree=*/1, kWatchFilter, event_.Get(),
                                   /*asynchronous=*/1) != win::kErrorSuccess) {
    event_.Close();
    return false;
  }
  callback_ = std::move(callback);
  return signal_watcher_.WatchOnce(event_.Get(), this);
}

void RegistryKeyWatcher::OnSignalled(win::HANDLE) {
  // Moved to a local first: the callback may arm the watch again, which stores a new callback_,
  // and no member is touched after it runs.
  BoundCallback callback = std::move(callback_);
  callback.RunOnceAndRelease();
}

RegistryKey::RegistryKey(win::HKEY key) : key_(key) {}

RegistryKey::RegistryKey(win::HKEY root, const char16_t* subkey, win::REGSAM access) {
  if (root == nullptr) {
    view_access_ = access & kViewMask;
  } else if (access & kWritingAccess) {
    Create(root, subkey, access);
  } else {
    Open(root, subkey, access);
  }
}

RegistryKey::~RegistryKey() {
  Close();
  watcher_.reset();
}

// Closes the held key only once the new one exists, so a failure changes nothing and root may even
// be the held key.
long RegistryKey::Create(win::HKEY root, const char16_t* subkey, win::REGSAM access) {
  win::HKEY created = nullptr;
  const long status =
      win::RegCreateKeyExW(root, subkey, 0, nullptr, 0, access, nullptr, &created, nullptr);
  if (status != win::kErrorSuccess) return status;
  Close();
  key_ = created;
  view_access_ = access & kViewMask;
  return status;
}

// Same order as Create. Close also clears the view bits, so they must be set after it.
long RegistryKey::Open(win::HKEY root, const char16_t* subkey, win::REGSAM access) {
  win::HKEY opened = nullptr;
  const long status = win::RegOpenKeyExW(root, subkey, 0, access, &opened);
  if (status != win::kErrorSuccess) return status;
  Close();
  key_ = opened;
  view_access_ = access & kViewMask;
  return status;
}

void RegistryKey::Close() {
  if (key_ != nullptr) win::RegCloseKey(key_);
  key_ = nullptr;
  view_access_ = 0;
}

long RegistryKey::DeleteKey(const char16_t* subkey_name) {
  // Opened only to learn whether it exists.
  win::HKEY subkey = nullptr;
  // Uses the view bits of the deletion below, so both look at the same key. A missing subkey ends
  // here with its error, where DeleteRegistryKeyTree would give 0.
  const long status =
      win::RegOpenKeyExW(key_, subkey_name, 0, win::kReadControl | view_access_, &subkey);
  if (status != win::kErrorSuccess) return status;
  win::RegCloseKey(subkey);
  return DeleteRegistryKeyTree(key_, subkey_name, view_access_);
}

long RegistryKey::ReadNumber(const char16_t* name, uint32_t* value) const {
  uint32_t number = 0;
  win::DWORD size = sizeof(number);
  win::DWORD type = 0;
  const long status = win::RegQueryValueExW(key_, name, nullptr, &type,
                                            reinterpret_cast<win::BYTE*>(&number), &size);
  // Note: a value longer than 4 bytes does not fit the buffer; it is a value of the wrong kind,
  // like one of another type.
  if (status != win::kErrorSuccess && status != win::kErrorMoreData) return status;
  // An 8-byte number arrives with kErrorMoreData and 2 raw bytes with size 2; both become
  // kErrorCantRead and leave the caller's value as it was.
  if ((type != win::kRegBinary && type != win::kRegDword) || size != sizeof(number) ||
      status != win::kErrorSuccess) {
    return win::kErrorCantRead;
  }
  *value = number;
  return win::kErrorSuccess;
}

long RegistryKey::ReadText(const char16_t* name, std::u16string* text) const {
  char16_t buffer[kTextUnits] = {};
  win::DWORD size = sizeof(buffer);
  win::DWORD type = 0;
  const long status = win::RegQueryValueExW(key_, name, nullptr, &type,
                                            reinterpret_cast<win::BYTE*>(buffer), &size);
  if (status != win::kErrorSuccess) return status;
  const size_t units = size / sizeof(char16_t);
  if (type == win::kRegSz) {
    *text = TextUpToNul(buffer, units);
    return win::kErrorSuccess;
  }
  if (type != win::kRegExpandSz) return win::kErrorCantRead;
  // The data need not end in a NUL: expand a terminated copy.
  std::u16string source = TextUpToNul(buffer, units);
  char16_t expanded[kTextUnits] = {};
  // The count returned includes the closing NUL, so 1024 still fits and 1025 does not; 0 means the
  // expansion failed.
  const win::DWORD needed = win::ExpandEnvironmentStringsW(source.c_str(), expanded, kTextUnits);
  if (needed == 0 || needed > kTextUnits) return win::kErrorMoreData;
  *text = TextUpToNul(expanded, needed);
  return win::kErrorSuccess;
}

long RegistryKey::ReadRaw(const char16_t* name, void* data, win::DWORD* size,
                          win::DWORD* type) const {
  return win::RegQueryValueExW(key_, name, nullptr, type, static_cast<win::BYTE*>(data), size);
}

long RegistryKey::ReadTextList(const char16_t* name, std::vector<std::u16string>* texts) const {
  texts->clear();
  win::DWORD size = 0;
  win::DWORD type = 0;
  // Without a buffer the query gives only type and size.
  long status = win::RegQueryValueExW(key_, name, nullptr, &type, nullptr, &size);
  if (status != win::kErrorSuccess) return status;
  if (size == 0) return win::kErrorSuccess;
  if (type != win::kRegMultiSz) return win::kErrorCantRead;
  // Note: room for an odd last byte too, so the query never writes past the buffer.
  std::vector<char16_t> buffer((size + 1) / 2, u'\0');
  status = win::RegQueryValueExW(key_, name, nullptr, &type,
                                 reinterpret_cast<win::BYTE*>(buffer.data()), &size);
  const size_t end = size / 2;
  size_t at = 0;
  // Each pass takes one text and steps over its NUL. For "one", "two" and a closing NUL, 18 bytes,
  // end is 9: the texts start at 0 and 4, and the NUL at 8 stops the loop.
  while (at < end && buffer[at] != u'\0') {
    size_t stop = at;
    while (stop < end && buffer[stop] != u'\0') ++stop;
    texts->emplace_back(buffer.data() + at, stop - at);
    at = stop + 1;
  }
  return status;
}

bool RegistryKey::WatchForChange(BoundCallback callback) {
  if (!watcher_) watcher_ = std::make_unique<RegistryKeyWatcher>();
  return watcher_->Arm(key_, std::move(callback));
}

long DeleteRegistryKeyWithView(win::HKEY root, const char16_t* subkey, win::REGSAM view_access) {
  using DeleteWithView = long (*)(win::HKEY, const char16_t*, win::REGSAM, win::DWORD);
  // RegDeleteKeyExW is looked up at run time. Without the library or the function the plain
  // deletion runs, which takes no view bits.
  win::HMODULE library = win::LoadLibraryW(u"advapi32.dll");
  const auto delete_with_view =
      library == nullptr
          ? nullptr
          : reinterpret_cast<DeleteWithView>(win::GetProcAddress(library, "RegDeleteKeyExW"));
  if (delete_with_view != nullptr) return delete_with_view(root, subkey, view_access, 0);
  return win::RegDeleteKeyW(root, subkey);
}

long DeleteRegistryKeyTree(win::HKEY root, const std::u16string& name, win::REGSAM view_access) {
  // Succeeds at once for a key without subkeys, which ends the recursion. Any other key must be
  // emptied before it can be deleted.
  if (DeleteRegistryKeyWithView(root, name.c_str(), view_access) == win::kErrorSuccess) {
    return win::kErrorSuccess;
  }
  win::HKEY key = nullptr;
  const long status =
      win::RegOpenKeyExW(root, name.c_str(), 0, win::kKeyEnumerateSubKeys | view_access, &key);
  if (status == win::kErrorFileNotFound) return win::kErrorSuccess;
  if (status != win::kErrorSuccess) return status;
  std::u16string prefix = name;
  if (!prefix.empty() && prefix.back() != u'\\') prefix.push_back(u'\\');
  while (true) {
    char16_t child[kNameUnits];
    win::DWORD length = kNameUnits;
    win::FILETIME written;
    // Index 0 every time, since deleting a child moves the next one into its place. If a child
    // cannot be deleted the loop must stop, or it would meet the same child forever; the final
    // deletion then reports the outcome.
    if (win::RegEnumKeyExW(key, 0, child, &length, nullptr, nullptr, nullptr, &written) !=
        win::kErrorSuccess) {
      break;
    }
    if (DeleteRegistryKeyTree(root, prefix + std::u16string(child, length), view_access) !=
        win::kErrorSuccess) {
      break;
    }
  }
  win::RegCloseKey(key);
  return DeleteRegistryKeyWithView(root, name.c_str(), view_access);
}

}  // namespace base
