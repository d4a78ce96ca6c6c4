// Path keys: small integers that name well-known directories and files, resolved through a chain
// of providers, cached, and open to overrides.
//
//   base::FilePath data;
//   if (base::GetPathForKey(base::kPathLocalAppData, &data)) ...
//   base::OverridePathForKey(base::kPathRoamingAppData, profile_dir, /*is_absolute=*/true,
//                            /*create=*/false);                // keys derived from it move too
//   base::RegisterPathKeyProvider(&ProvideAppPath);             // application keys from 1000 up
//
// The platform library answers the keys below (base/files/path_providers.h says where each
// comes from); the application registers providers for its own keys, asked before the built-in
// ones. A provider may resolve other keys through GetPathForKey: providers run without the
// service's lock. Answers are cached; an override clears the whole cache, since other keys may
// be derived from the overridden one. Every function may be called on any thread.

#ifndef BASE_FILES_PATH_KEYS_H_
#define BASE_FILES_PATH_KEYS_H_

#include <stdint.h>

#include "base/path/file_path.h"

namespace base {

enum PathKey : int32_t {
  kPathCurrentDirectory = 1,  // never cached
  kPathExecutableDirectory = 2,
  kPathModuleDirectory = 3,
  kPathTempDirectory = 4,
  kPathHomeDirectory = 5,
  kPathExecutableFile = 6,
  kPathModuleFile = 7,
  kPathSourceRoot = 8,  // two levels above the executable's directory
  kPathUserDesktop = 9,
  kPathTestData = 10,  // below the source root; known only when it exists
  kPathWindowsDirectory = 101,
  kPathSystemDirectory = 102,
  kPathProgramFiles = 103,
  kPathProgramFilesX86 = 104,
  kPathProgramFilesNative = 105,
  kPathInternetCache = 106,
  kPathCommonStartMenu = 107,
  kPathStartMenu = 108,
  kPathRoamingAppData = 109,
  kPathLocalAppData = 110,
  kPathCommonAppData = 111,
  kPathUserDownloads = 112,  // on systems of the newer classes only
  kPathCommonDesktop = 113,
  kPathUserQuickLaunch = 114,
  kPathTaskbarPins = 115,
  kPathImplicitAppShortcuts = 116,
  kPathFonts = 117,
  kPathFirstApplicationKey = 1000,
};

// A provider answers true, with the path, for the keys it knows.
using PathKeyProviderFunction = bool (*)(int32_t key, FilePath* path);

// True with the path when some provider (or an override) knows the key. An empty answer counts
// as unknown; an answer with a parent reference is made absolute first.
bool GetPathForKey(int32_t key, FilePath* path);
// Makes `key` answer `path` from now on: made with its missing parents first when `create` asks
// and it does not exist, made absolute when `is_absolute` is false. False when either fails.
bool OverridePathForKey(int32_t key, const FilePath& path, bool is_absolute, bool create);
// Adds a provider in front of the chain; providers are never removed.
void RegisterPathKeyProvider(PathKeyProviderFunction provider);

// Turns the cache off (true) or on again; overrides apply either way.
void SetPathKeyCacheDisabled(bool disabled);
// Forgets every override and cached answer.
void ClearPathKeyOverridesForTesting();

}  // namespace base

#endif  // BASE_FILES_PATH_KEYS_H_
