#include "win/shell/shell_opener.h"

#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <thread>

#include "base/text/utf_conversion.h"
#include "win/com/com_memory.h"
#include "win/com/com_object.h"

extern char** environ;

namespace win {

struct ITEMIDLIST {
  char16_t path[1];
};

namespace {

constexpr char kOpenerProgram[] = "xdg-open";

std::atomic<bool> g_recording{false};

struct Recorded {
  std::mutex mutex;
  std::vector<ShellOpenRequest> requests;
};

Recorded& GetRecorded() {
  static auto* recorded = new Recorded;  // never destroyed: threads may record during exit
  return *recorded;
}

void Record(ShellOpenRequest request) {
  Recorded& recorded = GetRecorded();
  std::lock_guard<std::mutex> hold(recorded.mutex);
  recorded.requests.push_back(std::move(request));
}

// Starts the opener with the target as its one argument; nobody waits for it but a reaper.
bool StartOpener(const std::u16string& target) {
  std::string argument = base::ConvertWideToUtf8(target);
  char program[sizeof(kOpenerProgram)];
  std::memcpy(program, kOpenerProgram, sizeof(kOpenerProgram));
  char* argv[] = {program, argument.data(), nullptr};
  pid_t child = 0;
  if (posix_spawnp(&child, kOpenerProgram, nullptr, nullptr, argv, environ) != 0) return false;
  std::thread([child] {
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
  }).detach();
  return true;
}

bool Hand(ShellOpenRequest request) {
  if (g_recording.load()) {
    Record(std::move(request));
    return true;
  }
  return StartOpener(request.target);
}

// "scheme:" with a scheme of at least two characters (one letter would be a drive).
bool IsAddress(std::u16string_view text) {
  std::size_t colon = text.find(u':');
  if (colon == std::u16string_view::npos || colon < 2) return false;
  for (std::size_t i = 0; i < colon; ++i) {
    const char16_t c = text[i];
    const bool letter = (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
    if (!(letter || (i > 0 && ((c >= u'0' && c <= u'9') || c == u'+' || c == u'-' || c == u'.'))))
      return false;
  }
  return true;
}

bool Exists(const std::u16string& path) {
  struct stat info;
  return stat(base::ConvertWideToUtf8(path).c_str(), &info) == 0;
}

HINSTANCE AsInstance(std::intptr_t value) { return reinterpret_cast<HINSTANCE>(value); }

}  // namespace

void InstallShellOpenRecorder() { g_recording.store(true); }

bool IsShellOpenRecorderInstalled() { return g_recording.load(); }

std::vector<ShellOpenRequest> GetShellOpenRequests() {
  Recorded& recorded = GetRecorded();
  std::lock_guard<std::mutex> hold(recorded.mutex);
  return recorded.requests;
}

void ClearShellOpenRequests() {
  Recorded& recorded = GetRecorded();
  std::lock_guard<std::mutex> hold(recorded.mutex);
  recorded.requests.clear();
}

HINSTANCE ShellExecuteW(HWND, const char16_t* verb, const char16_t* file,
                        const char16_t* parameters, const char16_t*, int) {
  const std::u16string_view verb_text = verb == nullptr ? u"" : verb;
  if (!(verb_text.empty() || verb_text == u"open" || verb_text == u"explore") ||
      (parameters != nullptr && parameters[0] != 0)) {
    return AsInstance(kSeErrNoAssociation);
  }
  if (file == nullptr || file[0] == 0) return AsInstance(kSeErrFileNotFound);
  const std::u16string target = file;
  if (!IsAddress(target) && (target[0] != u'/' || !Exists(target))) {
    return AsInstance(kSeErrFileNotFound);
  }
  ShellOpenRequest request;
  request.kind = "open";
  request.verb = verb_text.empty() ? u"open" : std::u16string(verb_text);
  request.target = target;
  return AsInstance(Hand(std::move(request)) ? 42 : 0);
}

HRESULT SHParseDisplayName(const char16_t* name, void*, ITEMIDLIST** list, std::uint32_t,
                           std::uint32_t* attributes_out) {
  if (list == nullptr) return kEPointer;
  *list = nullptr;
  if (attributes_out != nullptr) *attributes_out = 0;
  if (name == nullptr || name[0] != u'/') return kEInvalidArg;
  const std::u16string path = name;
  if (!Exists(path)) return kHresultFileNotFound;
  const std::size_t bytes = (path.size() + 1) * sizeof(char16_t);
  void* block = CoTaskMemAlloc(bytes);
  if (block == nullptr) return kEOutOfMemory;
  std::memcpy(block, path.c_str(), bytes);
  *list = static_cast<ITEMIDLIST*>(block);
  return kSOk;
}

std::u16string PathOfItemList(const ITEMIDLIST* list) {
  return list == nullptr ? std::u16string() : std::u16string(list->path);
}

HRESULT SHOpenFolderAndSelectItems(const ITEMIDLIST* folder, std::uint32_t count,
                                   const ITEMIDLIST* const* items, std::uint32_t) {
  if (folder == nullptr || (count > 0 && items == nullptr)) return kEInvalidArg;
  ShellOpenRequest request;
  request.kind = count == 0 ? "open" : "reveal";
  request.verb = count == 0 ? u"open" : u"";
  request.target = PathOfItemList(folder);
  // The opener shows a folder; the selection is what a file manager would highlight.
  if (count > 0) request.selected = PathOfItemList(items[0]);
  return Hand(std::move(request)) ? kSOk : kEFail;
}

}  // namespace win
