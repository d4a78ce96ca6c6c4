#include "win/shell/known_folders.h"

#include <pwd.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <string>

#include "base/path/file_path.h"
#include "base/text/utf_conversion.h"
#include "win/com/com_memory.h"
#include "win/internal/posix_files.h"

namespace win {

namespace {

constexpr std::size_t kMaxPath = 260;
constexpr char kTemporaryDirectory[] = "/tmp";
// Where home is when nothing better is known: the root.
constexpr char kFallbackHome[] = "/./";

// The directory `text` names, without trailing separators; false when it is unset or empty, or
// when it does not fit a path.
bool DirectoryFromText(const char* text, std::string* directory) {
  if (text == nullptr || text[0] == '\0') return false;
  const base::FilePath path = base::FilePath::FromUtf8Text(text);
  if (path.value().size() >= kMaxPath) return false;
  *directory = path.WithoutTrailingSeparators().ToUtf8Text();
  return true;
}

// $HOME, else the user database's home, else $TMPDIR or /tmp, else the root.
std::string Home() {
  std::string home;
  if (DirectoryFromText(getenv("HOME"), &home)) return home;
  struct passwd entry;
  struct passwd* found = nullptr;
  char buffer[4096];
  if (getpwuid_r(getuid(), &entry, buffer, sizeof(buffer), &found) == 0 && found != nullptr &&
      DirectoryFromText(found->pw_dir, &home)) {
    return home;
  }
  const char* temporary = getenv("TMPDIR");
  if (temporary == nullptr || temporary[0] == '\0') temporary = kTemporaryDirectory;
  if (DirectoryFromText(temporary, &home)) return home;
  return kFallbackHome;
}

// An absolute directory from the environment, else the fallback below the home directory.
std::string XdgBase(const char* variable, const char* fallback) {
  const char* value = getenv(variable);
  if (value != nullptr && value[0] == '/') return value;
  return Home() + "/" + fallback;
}

// A user directory from user-dirs.dirs (XDG_DESKTOP_DIR="$HOME/Desktop"), else ~/`fallback`.
std::string XdgUserDirectory(const char* key, const char* fallback) {
  std::ifstream file(XdgBase("XDG_CONFIG_HOME", ".config") + "/user-dirs.dirs");
  std::string line;
  const std::string prefix = std::string(key) + "=\"";
  while (std::getline(file, line)) {
    if (line.compare(0, prefix.size(), prefix) != 0 || line.back() != '"') continue;
    std::string value = line.substr(prefix.size(), line.size() - prefix.size() - 1);
    if (value.compare(0, 5, "$HOME") == 0) value = Home() + value.substr(5);
    if (!value.empty() && value[0] == '/') return value;
  }
  return Home() + "/" + fallback;
}

// The folder's directory, or empty when it has no counterpart.
std::string FolderDirectory(int folder) {
  switch (folder) {
    case kCsidlProfile:
      return Home();
    case kCsidlDesktopDirectory:
      return XdgUserDirectory("XDG_DESKTOP_DIR", "Desktop");
    case kCsidlPersonal:
      return XdgUserDirectory("XDG_DOCUMENTS_DIR", "Documents");
    case kCsidlAppData:
      return XdgBase("XDG_CONFIG_HOME", ".config");
    case kCsidlLocalAppData:
      return XdgBase("XDG_DATA_HOME", ".local/share");
    case kCsidlInternetCache:
      return XdgBase("XDG_CACHE_HOME", ".cache");
    case kCsidlPrograms:
      return XdgBase("XDG_DATA_HOME", ".local/share") + "/applications";
    case kCsidlFonts:
      return XdgBase("XDG_DATA_HOME", ".local/share") + "/fonts";
    case kCsidlCommonPrograms:
      return "/usr/share/applications";
    case kCsidlCommonAppData:
      return "/var/lib";
    case kCsidlProgramFiles:
    case kCsidlProgramFilesX86:
      return "/opt";
    default:
      return std::string();
  }
}

HRESULT Resolve(int folder, std::u16string* path) {
  const std::string directory = FolderDirectory(folder & ~kCsidlFlagCreate);
  if (directory.empty()) return kEFail;
  if ((folder & kCsidlFlagCreate) && !internal::CreateDirectoryTree(directory)) return kEFail;
  *path = base::ConvertUtf8ToWide(directory);
  return kSOk;
}

}  // namespace

HRESULT SHGetFolderPathW(HWND, int folder, HANDLE, DWORD, char16_t* path) {
  if (path == nullptr) return kEInvalidArg;
  path[0] = u'\0';
  std::u16string text;
  if (const HRESULT result = Resolve(folder, &text); result != kSOk) return result;
  if (text.size() >= kMaxPath) return kEFail;
  std::memcpy(path, text.c_str(), (text.size() + 1) * sizeof(char16_t));
  return kSOk;
}

HRESULT SHGetKnownFolderPath(const GUID& folder, DWORD, HANDLE, char16_t** path) {
  if (path == nullptr) return kEInvalidArg;
  *path = nullptr;
  struct Known {
    const GUID* id;
    int folder;
  } known[] = {
      {&kFolderIdProfile, kCsidlProfile},           {&kFolderIdDesktop, kCsidlDesktopDirectory},
      {&kFolderIdDocuments, kCsidlPersonal},        {&kFolderIdRoamingAppData, kCsidlAppData},
      {&kFolderIdLocalAppData, kCsidlLocalAppData},
  };
  std::u16string text;
  HRESULT result = kEFail;
  if (IsEqualGUID(folder, kFolderIdDownloads)) {
    text = base::ConvertUtf8ToWide(XdgUserDirectory("XDG_DOWNLOAD_DIR", "Downloads"));
    result = kSOk;
  }
  for (const Known& entry : known) {
    if (IsEqualGUID(folder, *entry.id)) result = Resolve(entry.folder, &text);
  }
  if (result != kSOk) return result;
  auto* block = static_cast<char16_t*>(CoTaskMemAlloc((text.size() + 1) * sizeof(char16_t)));
  if (block == nullptr) return kEOutOfMemory;
  std::memcpy(block, text.c_str(), (text.size() + 1) * sizeof(char16_t));
  *path = block;
  return kSOk;
}

}  // namespace win
