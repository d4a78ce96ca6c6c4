#include "win/shell/file_info.h"

#include <cstring>
#include <mutex>

namespace win {

namespace {

struct KnownType {
  const char16_t* extension;
  const char* mime_type;
};

constexpr KnownType kKnownTypes[] = {
    {u".txt", "text/plain"},
    {u".html", "text/html"},
    {u".htm", "text/html"},
    {u".css", "text/css"},
    {u".js", "text/javascript"},
    {u".json", "application/json"},
    {u".png", "image/png"},
    {u".jpg", "image/jpeg"},
    {u".jpeg", "image/jpeg"},
    {u".gif", "image/gif"},
    {u".webp", "image/webp"},
    {u".svg", "image/svg+xml"},
    {u".pdf", "application/pdf"},
    {u".zip", "application/zip"},
    {u".mp4", "video/mp4"},
    {u".mp3", "audio/mpeg"},
    {u".exe", "application/x-msdownload"},
    {u".ico", "image/vnd.microsoft.icon"},
    {u".lnk", "application/x-ms-shortcut"},
};

struct CallLog {
  std::mutex lock;
  std::vector<ShellFileInfoCall> calls;
};

CallLog& Log() {
  static auto* log = new CallLog();
  return *log;
}

char16_t Lower(char16_t unit) { return unit >= u'A' && unit <= u'Z' ? unit + 32 : unit; }

// The extension of the path's last component, its dot included, lower-cased.
std::u16string ExtensionOf(const std::u16string& path) {
  size_t slash = path.find_last_of(u"/\\");
  size_t start = slash == std::u16string::npos ? 0 : slash + 1;
  size_t dot = path.rfind(u'.');
  if (dot == std::u16string::npos || dot < start) return {};
  std::u16string extension = path.substr(dot);
  for (char16_t& unit : extension) unit = Lower(unit);
  return extension;
}

std::string MimeTypeOf(const std::u16string& path) {
  std::u16string extension = ExtensionOf(path);
  if (extension.empty()) return "inode/x-empty";
  for (const KnownType& known : kKnownTypes) {
    if (extension == known.extension) return known.mime_type;
  }
  return "application/octet-stream";
}

HICON MakeTypeIcon(const std::string& mime_type, int32_t size) {
  uint32_t hash = 2166136261u;
  for (char c : mime_type) hash = (hash ^ static_cast<uint8_t>(c)) * 16777619u;
  uint32_t r = 64 + (hash & 127), g = 64 + ((hash >> 8) & 127), b = 64 + ((hash >> 16) & 127);
  uint32_t fill = 0xff000000u | r << 16 | g << 8 | b;
  uint32_t frame = 0xff000000u | (r / 2) << 16 | (g / 2) << 8 | (b / 2);
  std::vector<uint32_t> pixels(static_cast<size_t>(size) * size);
  for (int32_t y = 0; y < size; ++y) {
    for (int32_t x = 0; x < size; ++x) {
      bool edge = x == 0 || y == 0 || x == size - 1 || y == size - 1;
      pixels[static_cast<size_t>(y) * size + x] = edge ? frame : fill;
    }
  }
  return CreateIconFromPixels(size, size, pixels.data());
}

}  // namespace

uintptr_t SHGetFileInfoW(const char16_t* path, DWORD attributes, SHFILEINFOW* info, UINT size,
                         UINT flags) {
  std::u16string text = path != nullptr ? std::u16string(path) : std::u16string();
  {
    CallLog& log = Log();
    std::lock_guard<std::mutex> hold(log.lock);
    log.calls.push_back({text, attributes, flags});
  }
  if (info == nullptr || size != sizeof(SHFILEINFOW) || text.size() >= 260) return 0;
  std::memset(info, 0, sizeof(*info));
  std::string mime_type = MimeTypeOf(text);
  if (flags & kShgfiTypeName) {
    for (size_t i = 0; i < mime_type.size() && i < 79; ++i) {
      info->szTypeName[i] = static_cast<char16_t>(mime_type[i]);
    }
  }
  if (flags & kShgfiIcon) {
    info->hIcon = MakeTypeIcon(mime_type, (flags & kShgfiSmallIcon) ? 16 : 32);
    if (info->hIcon == nullptr) return 0;
  }
  return 1;
}

std::vector<ShellFileInfoCall> TakeShellFileInfoCalls() {
  CallLog& log = Log();
  std::lock_guard<std::mutex> hold(log.lock);
  std::vector<ShellFileInfoCall> calls;
  calls.swap(log.calls);
  return calls;
}

}  // namespace win
