/*
 * Turns a numeric path key into a path and answers false for a key it does not handle or a lookup
 * that fails. Some keys are read straight from the system; others are built on another key through
 * GetPathForKey, so one request can pass through several lookups. The test data directory asks for
 * the source root, which asks for the executable's directory, which asks for the executable file.
 * A derived key must therefore not lead back to itself.
 */
#include "base/files/path_providers.h"

#include <algorithm>

#include "base/files/file_system_queries.h"
#include "base/files/path_keys.h"
#include "base/os/os_description.h"
#include "win/com/com_memory.h"
#include "win/desktop/modules.h"
#include "win/shell/known_folders.h"
#include "win/system_directories.h"

namespace base {

namespace {

// Counted in UTF-16 units with the closing NUL, so the longest path that fits has 259 units.
constexpr win::DWORD kPathUnits = 260;

// Text returned by the system, cut at its first NUL.
FilePath FromSystemText(const char16_t* text, size_t capacity) {
  // With no NUL in the buffer, std::find gives the end, so the length is `capacity` and nothing
  // past the buffer is read.
  return FilePath(WideStringSpan(text, std::find(text, text + capacity, u'\0') - text));
}

bool ShellFolder(int folder, FilePath* path) {
  char16_t buffer[kPathUnits] = {};
  // The call takes no buffer size and expects room for 260 units, so the buffer must not become
  // smaller.
  if (!win::Succeeded(win::SHGetFolderPathW(nullptr, folder, 0, 0, buffer))) return false;
  *path = FromSystemText(buffer, kPathUnits);
  return true;
}

// A null module stands for the executable itself.
bool ModuleFile(win::HMODULE module, FilePath* path) {
  char16_t buffer[kPathUnits] = {};
  const win::DWORD length = win::GetModuleFileNameW(module, buffer, kPathUnits);
  // The length leaves out the NUL, and a cut path reports the full buffer size: 259 passes, 260 is
  // refused as truncated.
  if (length == 0 || length >= kPathUnits) return false;
  *path = FromSystemText(buffer, kPathUnits);
  return true;
}

bool KeyWithComponents(int32_t key, std::initializer_list<const char*> components, FilePath* path) {
  // Built in a local, so `*path` keeps its old value when the base key fails.
  FilePath base;
  if (!GetPathForKey(key, &base)) return false;
  for (const char* component : components) base = base.AddAsciiComponent(component);
  *path = base;
  return true;
}

}  // namespace

bool ProvideGenericPath(int32_t key, FilePath* path) {
  FilePath found;
  switch (key) {
    case kPathExecutableDirectory:
      if (!GetPathForKey(kPathExecutableFile, &found)) return false;
      *path = found.Parent();
      return true;
    case kPathModuleDirectory:
      if (!GetPathForKey(kPathModuleFile, &found)) return false;
      *path = found.Parent();
      return true;
    case kPathTempDirectory:
      return GetTempDirectoryPath(path);
    case kPathHomeDirectory:
      *path = GetHomeDirectoryPath();
      return true;
    case kPathTestData:
      // The directory must exist on disk, so this key fails where the program runs without its
      // source tree.
      if (!KeyWithComponents(kPathSourceRoot, {"base", "test", "data"}, &found) ||
          !IsExistingDirectory(found)) {
        return false;
      }
      *path = found;
      return true;
    default:
      return false;
  }
}

bool ProvideWindowsPath(int32_t key, FilePath* path) {
  FilePath found;
  switch (key) {
    case kPathExecutableFile:
      return ModuleFile(nullptr, path);
    case kPathModuleFile: {
      win::HMODULE module = nullptr;
      // The address of this very function picks the module that holds this code, which need not be
      // the executable. The reference count stays unchanged, so there is no handle to release
      // afterwards.
      if (!win::GetModuleHandleExW(
              win::kGetModuleHandleExFlagFromAddress | win::kGetModuleHandleExFlagUnchangedRefcount,
              reinterpret_cast<const void*>(&ProvideWindowsPath), &module)) {
        return false;
      }
      return ModuleFile(module, path);
    }
    case kPathSourceRoot:
      // Two levels above the executable's directory: /src/out/Debug/app has the directory
      // /src/out/Debug, which gives /src.
      if (!GetPathForKey(kPathExecutableDirectory, &found)) return false;
      *path = found.Parent().Parent();
      return true;
    case kPathUserDesktop:
      return ShellFolder(win::kCsidlDesktopDirectory, path);
    case kPathWindowsDirectory:
    case kPathSystemDirectory: {
      char16_t buffer[kPathUnits] = {};
      const win::DWORD length = key == kPathWindowsDirectory
                                    ? win::GetWindowsDirectoryW(buffer, kPathUnits)
                                    : win::GetSystemDirectoryW(buffer, kPathUnits);
      // When the buffer is too small, these calls return the size they need, NUL included, so a
      // result of 260 or more means nothing usable was written.
      if (length == 0 || length >= kPathUnits) return false;
      *path = FromSystemText(buffer, kPathUnits);
      return true;
    }
    case kPathProgramFiles:
    case kPathProgramFilesNative:
      return ShellFolder(win::kCsidlProgramFiles, path);
    case kPathProgramFilesX86:
      // An x86 system has no separate folder for x86 programs, so the ordinary one answers there.
      return ShellFolder(GetOsDescription().architecture != kArchitectureX86
                             ? win::kCsidlProgramFilesX86
                             : win::kCsidlProgramFiles,
                         path);
    case kPathInternetCache:
      return ShellFolder(win::kCsidlInternetCache, path);
    case kPathCommonStartMenu:
      return ShellFolder(win::kCsidlCommonPrograms, path);
    case kPathStartMenu:
      return ShellFolder(win::kCsidlPrograms, path);
    case kPathRoamingAppData:
      return ShellFolder(win::kCsidlAppData, path);
    case kPathLocalAppData:
      return ShellFolder(win::kCsidlLocalAppData, path);
    case kPathCommonAppData:
      return ShellFolder(win::kCsidlCommonAppData, path);
    case kPathUserDownloads: {
      // Up to this system class the key fails without asking the shell.
      if (GetOsVersionClass() <= kOsClassWin7) return false;
      char16_t* text = nullptr;
      const bool found_folder =
          win::Succeeded(win::SHGetKnownFolderPath(win::kFolderIdDownloads, 0, 0, &text));
      if (found_folder) *path = FilePath(WideStringSpan(text));
      // Runs on failure too, when `text` may still be null, which CoTaskMemFree accepts. It must
      // come after the path is built from the text.
      win::CoTaskMemFree(text);
      return found_folder;
    }
    case kPathCommonDesktop:
      return ShellFolder(win::kCsidlCommonDesktopDirectory, path);
    case kPathUserQuickLaunch:
      return KeyWithComponents(kPathRoamingAppData,
                               {"kiln-user", "launcher-shortcut", "quick-launch"}, path);
    case kPathTaskbarPins:
      // Rests on the quick launch key, which rests on the roaming application data, so a failure
      // there fails all the shortcut keys.
      return KeyWithComponents(kPathUserQuickLaunch, {"user-pinned", "taskbar"}, path);
    case kPathImplicitAppShortcuts:
      return KeyWithComponents(kPathUserQuickLaunch, {"user-pinned", "implicit-app-entries"}, path);
    case kPathFonts:
      return ShellFolder(win::kCsidlFonts, path);
    default:
      return false;
  }
}

}  // namespace base
