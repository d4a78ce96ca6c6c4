/*
 * Turns an application path key into a folder or file by appending fixed names to another key's
 * path, or by asking the shell or the machine registry. ResolveAppPath runs the private Resolve on
 * a scratch path and hands the result out only when it is complete. Several keys build on other
 * application keys through the path registry, so one lookup can enter this provider again, and it
 * has to be registered for those keys to work. Some keys also create their folder, or demand that
 * it exists. The directory name is the only state changed at run time; a mutex guards it.
 */
#include "app/api/application/app_path_provider.h"

#include <initializer_list>
#include <mutex>

#include "base/files/file_error.h"
#include "base/files/file_operations.h"
#include "base/files/file_system_queries.h"
#include "base/files/path_keys.h"
#include "base/text/utf_conversion.h"
#include "base/windows/registry_key.h"
#include "win/com/com_memory.h"
#include "win/desktop/modules.h"
#include "win/shell/known_folders.h"

namespace app {

namespace {

// Shell folder numbers of the music, pictures and video folders.
constexpr int kCsidlMusic = 13;
constexpr int kCsidlVideos = 14;
constexpr int kCsidlPictures = 39;

// The fixed names the keys append (the README's path table says what each folder is for).
template <size_t N>
constexpr size_t Length(const char16_t (&)[N]) {
  // Leaves out the terminator that the literal's array carries: u"codecs" is an array of 7 and
  // gives 6.
  return N - 1;
}
template <size_t N>
constexpr size_t Length(const char (&)[N]) {
  return N - 1;
}
constexpr char16_t kCrashReportsName[] = u"crash-reports";
constexpr char16_t kSpellCheckName[] = u"spell-check";
constexpr char16_t kResourcesName[] = u"resources";
constexpr char16_t kInspectorName[] = u"inspector";
constexpr char16_t kDefaultAppsName[] = u"default-apps";
constexpr char16_t kDownloadsName[] = u"Downloads";
constexpr char16_t kLocaleDataName[] = u"locale-data";
constexpr char16_t kPluginsName[] = u"plugins";
constexpr char16_t kPreferencesName[] = u"preferences";
constexpr char16_t kWebStorageName[] = u"web-storage";
constexpr char16_t kPageCacheName[] = u"page-cache";
constexpr char16_t kDefaultPreferencesName[] = u"defaults.json";
constexpr char16_t kSharedLibrariesName[] = u"shared-library-cache";
constexpr char16_t kCodecsName[] = u"codecs";
constexpr char kTrustStoreName[] = "trust-store";
constexpr char kTrustRootsName[] = "trust-roots-bundle.pem";
constexpr char16_t kLocalesName[] = u"locales";
constexpr char16_t kBundledAppName[] = u"app.kiln";
constexpr char16_t kSessionsName[] = u"sessions";
constexpr char16_t kDumpToolName[] = u"kiln-dump";
constexpr char16_t kSourceAreaName[] = u"engine";
constexpr char16_t kTestName[] = u"test";
constexpr char16_t kDataName[] = u"data";
constexpr char16_t kLayoutName[] = u"layout";
// Each of these names has one permitted length, so a rename to another length stops the build:
// u"crash-reports" has to stay at 13 units.
static_assert(Length(kCrashReportsName) == 13 && Length(kSpellCheckName) == 11 &&
              Length(kResourcesName) == 9 && Length(kInspectorName) == 9 &&
              Length(kDefaultAppsName) == 12 && Length(kDownloadsName) == 9 &&
              Length(kPreferencesName) == 11 && Length(kWebStorageName) == 11 &&
              Length(kPageCacheName) == 10 && Length(kSharedLibrariesName) == 20 &&
              Length(kTrustStoreName) == 11 && Length(kTrustRootsName) == 22 &&
              Length(kTestName) == 4 && Length(kDataName) == 4);
// These lengths may vary within a range: u"locale-data" is at its upper limit of 11, u"app.kiln"
// at its lower limit of 8.
static_assert(Length(kLocaleDataName) >= 8 && Length(kLocaleDataName) <= 11 &&
              Length(kCodecsName) >= 4 && Length(kCodecsName) <= 7 &&
              Length(kBundledAppName) >= 8 && Length(kBundledAppName) <= 11 &&
              Length(kSessionsName) >= 8 && Length(kSessionsName) <= 11 &&
              Length(kDumpToolName) >= 8 && Length(kDumpToolName) <= 11 &&
              Length(kSourceAreaName) >= 4 && Length(kSourceAreaName) <= 7 &&
              Length(kLayoutName) >= 4 && Length(kLayoutName) <= 7);

// The machine registry's plug-in locations (keys 1023 and 1024): one value name below two keys.
constexpr char16_t kBundledPluginKey[] = u"SOFTWARE\\Kiln\\Plugins\\Bundled\\Current";
constexpr char16_t kMachinePluginKey[] = u"SOFTWARE\\Kiln\\Plugins\\Machine\\Current";
constexpr char16_t kPluginPathValue[] = u"PluginPath";
// A doubled backslash is one unit, so each key counts 8 + 4 + 7 + 7 + 7 letters and 4 separators,
// 37 in all.
static_assert(Length(kBundledPluginKey) == 37 && Length(kMachinePluginKey) == 37 &&
              Length(kPluginPathValue) == 10);
constexpr win::REGSAM kKeyReadAccess = 0x20019;

// The known-folder function is looked up by name, as on systems that may lack it.
constexpr char16_t kShellModuleName[] = u"shell32.dll";
constexpr char kKnownFolderFunctionName[] = "SHGetKnownFolderPath";
using KnownFolderFunction = win::HRESULT (*)(const win::GUID&, win::DWORD, win::HANDLE, char16_t**);

// Guards both the pointer and the string behind it. Null means that no name was set; the string is
// allocated once and then overwritten in place.
std::mutex g_name_lock;
std::u16string* g_directory_name = nullptr;

// Hands out a copy, so the caller can append the name after the lock is released without racing a
// rename.
std::u16string DirectoryName() {
  std::lock_guard<std::mutex> hold(g_name_lock);
  return g_directory_name != nullptr ? *g_directory_name : std::u16string(u"kiln");
}

// The text up to its first NUL.
base::FilePath CutAtNul(const char16_t* text) {
  std::u16string value(text);
  return base::FilePath(value.substr(0, value.find(u'\0')));
}

bool Created(const base::FilePath& path) {
  // The detail of a failure is dropped; the caller learns only that the folder could not be made,
  // and its key fails.
  base::FileError error;
  return base::IsExistingPath(path) || base::CreateDirectoryTree(path, &error);
}

bool Exists(const base::FilePath& path) { return base::IsExistingPath(path); }

// Key `base` with `names` appended.
bool Under(int32_t base_key, std::initializer_list<const char16_t*> names, base::FilePath* path) {
  // Kept apart from `path`, so a failed base lookup leaves the caller's path alone.
  base::FilePath found;
  if (!base::GetPathForKey(base_key, &found)) return false;
  for (const char16_t* name : names) found = found.AddComponent(name);
  *path = found;
  return true;
}

bool UnderAscii(int32_t base_key, const char* name, base::FilePath* path) {
  base::FilePath found;
  if (!base::GetPathForKey(base_key, &found)) return false;
  *path = found.AddAsciiComponent(name);
  return true;
}

// Keys chain through the registry: 1006 asks for 1005, which asks for 1000, which is the module
// directory, giving module/resources/inspector. A failure along the chain fails the key, and a new
// key must not lead back to itself. A false return may still leave `path` filled, because Created
// and Exists run after it is set; ResolveAppPath keeps that from its caller.
bool Resolve(int32_t key, base::FilePath* path) {
  base::FilePath base_path;
  switch (key) {
    case 1000:
    case 1014:
      return base::GetPathForKey(base::kPathModuleDirectory, path);
    case 1001:
      return base::GetPathForKey(1002, path);
    case 1002:
      return base::GetPathForKey(base::kPathLocalAppData, path) && Created(*path);
    case 1003:
      return Under(base::kPathLocalAppData, {kCrashReportsName}, path) && Created(*path);
    // Built on the platform's key and not on 1002, so asking for it does not create the local data
    // folder.
    case 1004:
      return Under(base::kPathLocalAppData, {kSpellCheckName}, path);
    case 1005:
      return Under(1000, {kResourcesName}, path);
    case 1006:
      return Under(1005, {kInspectorName}, path);
    case 1007:
      return Under(base::kPathExecutableDirectory, {kDefaultAppsName}, path) && Created(*path);
    case 1008:
      return GetShellFolderPath(win::kCsidlPersonal, path) && Created(*path);
    case 1009:
      return GetShellFolderPath(kCsidlMusic, path);
    case 1010:
      return GetShellFolderPath(kCsidlPictures, path);
    case 1011:
      return GetShellFolderPath(kCsidlVideos, path);
    case 1012:
      return GetDocumentsSubfolderPath(path);
    case 1013:
      return GetKnownFolderPathWithFallback(path);
    case 1015:
      return Under(base::kPathModuleDirectory, {kLocaleDataName}, path) && Created(*path);
    case 1016:
      return Under(1000, {kPluginsName}, path);
    case 1017:
      return Under(base::kPathModuleDirectory, {kPreferencesName}, path);
    // Going through 1002 makes the local data folder, but not the preferences folder inside it.
    // When 1002 fails, this fails too.
    case 1018:
      return Under(1002, {kPreferencesName}, path);
    case 1019:
      return base::GetPathForKey(base::kPathModuleFile, path);
    case 1020:
      return Under(1002, {kWebStorageName}, path);
    case 1021:
      return Under(1002, {kPageCacheName}, path);
    case 1022:
      return Under(1017, {kDefaultPreferencesName}, path);
    case 1023:
      return ReadMachineRegistryPath(0, path);
    case 1024:
      return ReadMachineRegistryPath(1, path);
    case 1025:
      return Under(base::kPathModuleDirectory, {kSharedLibrariesName}, path);
    case 1026:
      return Under(1002, {kCodecsName}, path);
    case 1027:
      return Under(base::kPathModuleDirectory, {kCodecsName}, path);
    case 1028:
      return UnderAscii(1002, kTrustStoreName, path);
    case 1029:
      return UnderAscii(base::kPathModuleDirectory, kTrustRootsName, path);
    case 1030:
      return Under(base::kPathModuleDirectory, {kLocalesName}, path);
    case 1031:
      return Under(base::kPathModuleDirectory, {kResourcesName, kBundledAppName}, path);
    case 1034:
      return Under(1002, {kSessionsName}, path);
    // Looked for but never created: without the file the key fails instead of naming a path that
    // leads nowhere.
    case 1035:
      return Under(base::kPathModuleDirectory, {kDumpToolName}, path) && Exists(*path);
    case 1036:
      return Under(base::kPathSourceRoot, {kSourceAreaName, kTestName, kDataName}, path) &&
             Exists(*path);
    case 1037:
      return Under(base::kPathSourceRoot, {kSourceAreaName, kLayoutName, kTestName}, path) &&
             Exists(*path);
    case kApplicationDirectoryKey:
      if (!base::GetPathForKey(base::kPathRoamingAppData, &base_path)) return false;
      *path = base_path.AddComponent(DirectoryName());
      return true;
    case kApplicationCacheKey:
      if (!base::GetPathForKey(base::kPathInternetCache, &base_path)) return false;
      *path = base_path.AddComponent(DirectoryName());
      return true;
    case kApplicationLogsKey:
      // No lock may be held across this nested lookup: it comes back to this provider for 11000,
      // which takes the non-recursive g_name_lock.
      if (!base::GetPathForKey(kApplicationDirectoryKey, &base_path)) return false;
      *path = base_path.AddComponent(u"logs");
      return true;
    default:
      return false;
  }
}

}  // namespace

// Only variant 1 selects the bundled key; any other number reads the machine key. The registry is
// opened anew on each call, so a changed value shows at the next one.
bool ReadMachineRegistryPath(int variant, base::FilePath* path) {
  base::RegistryKey key;
  if (key.Open(win::kHkeyLocalMachine, variant == 1 ? kBundledPluginKey : kMachinePluginKey,
               kKeyReadAccess) != 0) {
    return false;
  }
  // A registry text can carry a NUL inside it. CutAtNul keeps what stands before the first one, so
  // "/opt/x", NUL, "tail" becomes "/opt/x".
  std::u16string text;
  if (key.ReadText(kPluginPathValue, &text) != 0) return false;
  *path = CutAtNul(text.c_str());
  return true;
}

bool GetShellFolderPath(int folder, base::FilePath* path) {
  // The shell function is not told the size of this buffer, so the array must not be made smaller
  // than the longest path it may write.
  char16_t buffer[260] = {};
  if (!win::Succeeded(win::SHGetFolderPathW(nullptr, folder, 0, 0, buffer))) return false;
  *path = CutAtNul(buffer);
  return true;
}

bool GetDocumentsSubfolderPath(base::FilePath* path) {
  // The documents path goes into a local first, so `path` is written only once that folder is
  // known.
  base::FilePath documents;
  if (!GetShellFolderPath(win::kCsidlPersonal, &documents)) return false;
  *path = documents.AddComponent(kDownloadsName);
  return true;
}

bool GetKnownFolderPathWithFallback(base::FilePath* path) {
  // A lookup by name carries no type, so KnownFolderFunction has to match the real signature
  // exactly. A missing function gives null here, which is tested before the call.
  auto known_folder = reinterpret_cast<KnownFolderFunction>(
      win::GetProcAddress(win::GetModuleHandleW(kShellModuleName), kKnownFolderFunctionName));
  // Starts as null so that the free on the fallback path is harmless when the function was not
  // found and nothing was written.
  char16_t* folder = nullptr;
  if (known_folder != nullptr &&
      win::Succeeded(known_folder(win::kFolderIdDownloads, 0, 0, &folder)) && folder != nullptr) {
    *path = CutAtNul(folder);
    // CutAtNul has copied the text, so the shell's allocation is released only after its last use.
    win::CoTaskMemFree(folder);
    return true;
  }
  // Reached when the function is missing, fails or yields null. CoTaskMemFree ignores null, so one
  // call covers all three.
  win::CoTaskMemFree(folder);
  return GetDocumentsSubfolderPath(path);
}

void RegisterAppPathProvider() { base::RegisterPathKeyProvider(&ResolveAppPath); }

bool ResolveAppPath(int32_t key, base::FilePath* path) {
  base::FilePath resolved;
  // A source can succeed with empty text, as GetShellFolderPath does when the buffer stays blank;
  // an empty path counts as unanswered.
  if (!Resolve(key, &resolved) || resolved.empty()) return false;
  *path = resolved;
  return true;
}

bool SetApplicationDirectoryName(const std::string& name) {
  std::u16string wide = base::ConvertUtf8ToWide(name);
  // The checks run before the lock is taken and before anything changes, so a refused name leaves
  // the current one in force. Both kinds of slash are refused because the name is appended as a
  // single component.
  if (wide.empty() || base::FilePath::IsBlankOrDotName(wide) ||
      wide.find_first_of(u"/\\") != std::u16string::npos ||
      wide.find(u'\0') != std::u16string::npos) {
    return false;
  }
  std::lock_guard<std::mutex> hold(g_name_lock);
  if (g_directory_name == nullptr) g_directory_name = new std::u16string;
  *g_directory_name = wide;
  return true;
}

}  // namespace app
