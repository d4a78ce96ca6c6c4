// The registry of our Windows layer: keys, typed values, enumeration and change notification,
// kept in a JSON file.
//
//   win::HKEY key = nullptr;
//   if (win::RegCreateKeyExW(win::kHkeyCurrentUser, u"Software\\Kiln", 0, nullptr, 0,
//                            win::kKeyAllAccess, nullptr, &key, nullptr) == win::kErrorSuccess) {
//     const win::DWORD width = 640;
//     win::RegSetValueExW(key, u"Width", 0, win::kRegDword,
//                         reinterpret_cast<const win::BYTE*>(&width), sizeof(width));
//     win::RegCloseKey(key);
//   }
//
// The whole registry is one JSON file: a tree per predefined root, each key with its values (name,
// type and the data bytes in hexadecimal, in the order they were first set) and its subkeys. It
// lives at $KILN_REGISTRY_FILE when that is set, else in the user's configuration directory
// ($XDG_CONFIG_HOME, else ~/.config) as kiln/registry.json; tests point it elsewhere with
// SetRegistryFileForTesting. Every change is a read-modify-write under an exclusive lock of a
// lock file beside it, written atomically (a flushed temporary file renamed over it), so several
// processes share one registry and readers never see a torn file; every read picks up the file anew
// when another process replaced it. A file that cannot be read as a registry is moved aside (to
// "<file>.corrupt-<seconds>-<process id>", with "-1", "-2", ... added when that name is taken),
// reported in the log and through TakeRegistryCorruptionReport, and the registry starts empty:
// the damaged file is never overwritten. Only a regular file is a registry file: when the path
// names anything else (a device, a FIFO, a directory) reads see an empty registry, writes fail
// with kErrorCantWrite and nothing is moved or made there.
//
// Names of keys and values compare without regard to ASCII case. A name with a lone surrogate
// cannot be stored in the file and is refused with kErrorInvalidParameter. Subkeys enumerate in
// name order, values in the order they were created. Both registry views (32- and 64-bit) are one
// registry here. Open keys are checked against the access they were opened with (query, set,
// create, enumerate, notify). A key deleted while a handle to it is open answers kErrorKeyDeleted.
//
// RegNotifyChangeKeyValue signals an event once when the watched key (and, when asked, its
// subtree) changes in the ways the filter selects, in this process or in another one sharing the
// file (another process's change is seen through a file-system watch of the directory). Closing
// the key signals a pending event too. Every call may be made from any thread.

#ifndef WIN_REGISTRY_REGISTRY_H_
#define WIN_REGISTRY_REGISTRY_H_

#include <cstdint>
#include <string>

#include "win/file_time.h"
#include "win/kernel/handles.h"

namespace win {

struct RegistryKeyObject;
using HKEY = RegistryKeyObject*;
using REGSAM = DWORD;
using LSTATUS = long;
using BYTE = std::uint8_t;

inline const HKEY kHkeyClassesRoot = reinterpret_cast<HKEY>(std::uintptr_t{0x80000000});
inline const HKEY kHkeyCurrentUser = reinterpret_cast<HKEY>(std::uintptr_t{0x80000001});
inline const HKEY kHkeyLocalMachine = reinterpret_cast<HKEY>(std::uintptr_t{0x80000002});
inline const HKEY kHkeyUsers = reinterpret_cast<HKEY>(std::uintptr_t{0x80000003});

// Value types.
inline constexpr DWORD kRegNone = 0;            // REG_NONE
inline constexpr DWORD kRegSz = 1;              // REG_SZ
inline constexpr DWORD kRegExpandSz = 2;        // REG_EXPAND_SZ
inline constexpr DWORD kRegBinary = 3;          // REG_BINARY
inline constexpr DWORD kRegDword = 4;           // REG_DWORD
inline constexpr DWORD kRegDwordBigEndian = 5;  // REG_DWORD_BIG_ENDIAN
inline constexpr DWORD kRegLink = 6;            // REG_LINK
inline constexpr DWORD kRegMultiSz = 7;         // REG_MULTI_SZ
inline constexpr DWORD kRegResourceList = 8;    // REG_RESOURCE_LIST
inline constexpr DWORD kRegQword = 11;          // REG_QWORD

// Access rights.
inline constexpr REGSAM kKeyQueryValue = 0x0001;        // KEY_QUERY_VALUE
inline constexpr REGSAM kKeySetValue = 0x0002;          // KEY_SET_VALUE
inline constexpr REGSAM kKeyCreateSubKey = 0x0004;      // KEY_CREATE_SUB_KEY
inline constexpr REGSAM kKeyEnumerateSubKeys = 0x0008;  // KEY_ENUMERATE_SUB_KEYS
inline constexpr REGSAM kKeyNotify = 0x0010;            // KEY_NOTIFY
inline constexpr REGSAM kKeyCreateLink = 0x0020;        // KEY_CREATE_LINK
inline constexpr REGSAM kKeyWow6464Key = 0x0100;        // KEY_WOW64_64KEY
inline constexpr REGSAM kKeyWow6432Key = 0x0200;        // KEY_WOW64_32KEY
inline constexpr REGSAM kReadControl = 0x00020000;      // READ_CONTROL
inline constexpr REGSAM kKeyRead = 0x00020019;          // KEY_READ
inline constexpr REGSAM kKeyWrite = 0x00020006;         // KEY_WRITE
inline constexpr REGSAM kKeyAllAccess = 0x000F003F;     // KEY_ALL_ACCESS

// Change filter bits of RegNotifyChangeKeyValue.
inline constexpr DWORD kRegNotifyChangeName = 0x1;  // subkeys added or deleted
inline constexpr DWORD kRegNotifyChangeAttributes = 0x2;
inline constexpr DWORD kRegNotifyChangeLastSet = 0x4;  // values set or deleted
inline constexpr DWORD kRegNotifyChangeSecurity = 0x8;

// Dispositions of RegCreateKeyExW.
inline constexpr DWORD kRegCreatedNewKey = 1;      // REG_CREATED_NEW_KEY
inline constexpr DWORD kRegOpenedExistingKey = 2;  // REG_OPENED_EXISTING_KEY

// The codes these calls give besides those of win/last_error.h (0 is kErrorSuccess).
inline constexpr DWORD kErrorCantRead = 1012;    // ERROR_CANTREAD
inline constexpr DWORD kErrorCantWrite = 1013;   // ERROR_CANTWRITE
inline constexpr DWORD kErrorKeyDeleted = 1018;  // ERROR_KEY_DELETED

// Longest key name and value name, in units.
inline constexpr DWORD kMaxKeyNameLength = 255;
inline constexpr DWORD kMaxValueNameLength = 16383;

// Opens `subkey` of `key`, creating the missing keys on the way (the parent then needs
// kKeyCreateSubKey). An empty or null subkey opens `key` itself again. `result` gets a new handle
// with `access`; `disposition` (when given) says whether the key was made. Class, options and
// security are ignored.
LSTATUS RegCreateKeyExW(HKEY key, const char16_t* subkey, DWORD reserved, char16_t* key_class,
                        DWORD options, REGSAM access, const void* security, HKEY* result,
                        DWORD* disposition);
// Opens an existing subkey (kErrorFileNotFound when there is none).
LSTATUS RegOpenKeyExW(HKEY key, const char16_t* subkey, DWORD options, REGSAM access, HKEY* result);
// Closes a handle from the calls above; the predefined roots need no closing (success).
LSTATUS RegCloseKey(HKEY key);

// Deletes a subkey that has no subkeys of its own (kErrorAccessDenied when it has). An empty
// subkey deletes the key of the handle itself; the roots cannot be deleted.
LSTATUS RegDeleteKeyW(HKEY key, const char16_t* subkey);
// The same; the view bits of `access` choose nothing here.
LSTATUS RegDeleteKeyExW(HKEY key, const char16_t* subkey, REGSAM access, DWORD reserved);

// Stores a value (a null name is the key's default value); needs kKeySetValue.
LSTATUS RegSetValueExW(HKEY key, const char16_t* name, DWORD reserved, DWORD type, const BYTE* data,
                       DWORD size);
// Reads a value; needs kKeyQueryValue. With `data` null only the type and size are given. A
// buffer smaller than the value gives kErrorMoreData with the needed size in `*size`.
LSTATUS RegQueryValueExW(HKEY key, const char16_t* name, DWORD* reserved, DWORD* type, BYTE* data,
                         DWORD* size);
LSTATUS RegDeleteValueW(HKEY key, const char16_t* name);

// Counts and sizes of a key (each output may be null): subkeys, the longest subkey name, the
// longest class (0), values, the longest value name (units), the longest value data (bytes), the
// security descriptor size (0) and the last time the registry was written.
LSTATUS RegQueryInfoKeyW(HKEY key, char16_t* key_class, DWORD* class_length, DWORD* reserved,
                         DWORD* subkeys, DWORD* max_subkey_length, DWORD* max_class_length,
                         DWORD* values, DWORD* max_value_name_length, DWORD* max_value_length,
                         DWORD* security_descriptor_size, FILETIME* last_write_time);

// The value at `index` (kErrorNoMoreItems past the last). `*name_length` holds the name buffer's
// capacity in units on entry and the name's length on success; a name that does not fit gives
// kErrorMoreData and leaves it unchanged. Data that does not fit gives kErrorMoreData with the
// needed size in `*data_size`. Needs kKeyQueryValue.
LSTATUS RegEnumValueW(HKEY key, DWORD index, char16_t* name, DWORD* name_length, DWORD* reserved,
                      DWORD* type, BYTE* data, DWORD* data_size);
// The subkey at `index`, with the same name-buffer rules; needs kKeyEnumerateSubKeys.
LSTATUS RegEnumKeyExW(HKEY key, DWORD index, char16_t* name, DWORD* name_length, DWORD* reserved,
                      char16_t* key_class, DWORD* class_length, FILETIME* last_write_time);

// Signals `event` once at the next change of the key (or of its subtree when `watch_subtree`)
// of the kinds in `filter`; the event is reset first. Only asynchronous requests are supported
// (kErrorInvalidParameter otherwise). Needs kKeyNotify. The event handle is duplicated: the
// caller may close its own.
LSTATUS RegNotifyChangeKeyValue(HKEY key, BOOL watch_subtree, DWORD filter, HANDLE event,
                                BOOL asynchronous);

// The file the registry lives in now.
std::string GetRegistryFilePath();
// Points the registry at another file (empty: back to the normal place) and forgets what was
// read; pending change notifications of the previous file are dropped.
void SetRegistryFileForTesting(const std::string& path);
// The place a corrupt registry file was moved to since the last call, or empty.
std::string TakeRegistryCorruptionReport();

}  // namespace win

#endif  // WIN_REGISTRY_REGISTRY_H_
