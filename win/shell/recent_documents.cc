#include "win/shell/recent_documents.h"

#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <time.h>

#include <cctype>
#include <cstring>
#include <mutex>
#include <vector>

#include "base/text/utf_conversion.h"
#include "win/com/com_memory.h"
#include "win/com/com_object.h"
#include "win/internal/posix_files.h"

namespace win {

namespace {

constexpr std::size_t kLongestList = 16 << 20;
constexpr char kEmptyList[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<xbel version=\"1.0\"\n"
    "      xmlns:bookmark=\"http://www.freedesktop.org/standards/desktop-bookmarks\"\n"
    "      xmlns:mime=\"http://www.freedesktop.org/standards/shared-mime-info\"\n"
    ">\n</xbel>\n";
constexpr char kApplicationTag[] = "<bookmark:application ";

std::mutex g_explicit_id_mutex;
std::u16string g_explicit_id;
// Changes of the file within the process are serialised; other processes replace it atomically.
std::mutex g_file_mutex;

std::string EscapeXml(const std::string& text) {
  std::string escaped;
  for (char c : text) {
    switch (c) {
      case '&':
        escaped += "&amp;";
        break;
      case '<':
        escaped += "&lt;";
        break;
      case '>':
        escaped += "&gt;";
        break;
      case '"':
        escaped += "&quot;";
        break;
      case '\'':
        escaped += "&apos;";
        break;
      default:
        escaped.push_back(c);
    }
  }
  return escaped;
}

std::string FileUri(const std::string& path) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string uri = "file://";
  for (unsigned char c : path) {
    if (std::isalnum(c) || std::strchr("/-_.~!$&'()*+,;=:@", c) != nullptr) {
      uri.push_back(static_cast<char>(c));
    } else {
      uri.push_back('%');
      uri.push_back(kHex[c >> 4]);
      uri.push_back(kHex[c & 15]);
    }
  }
  return uri;
}

std::string UtcNow() {
  const time_t now = time(nullptr);
  struct tm parts;
  gmtime_r(&now, &parts);
  char text[32];
  strftime(text, sizeof(text), "%Y-%m-%dT%H:%M:%SZ", &parts);
  return text;
}

// The file split into the text before the first bookmark, the bookmarks and the closing text.
struct BookmarkList {
  std::string head;
  std::vector<std::string> bookmarks;
  std::string tail;
};

bool ParseList(const std::string& text, BookmarkList* list) {
  const std::size_t open = text.find("<xbel");
  const std::size_t open_end = open == std::string::npos ? open : text.find('>', open);
  const std::size_t close = text.rfind("</xbel>");
  if (open_end == std::string::npos || close == std::string::npos || close < open_end) {
    return false;
  }
  std::size_t cursor = open_end + 1;
  list->head = text.substr(0, cursor);
  while (true) {
    const std::size_t start = text.find("<bookmark ", cursor);
    if (start == std::string::npos || start > close) break;
    const std::size_t end = text.find("</bookmark>", start);
    if (end == std::string::npos || end > close) return false;
    list->bookmarks.push_back(text.substr(start, end + 11 - start));
    cursor = end + 11;
  }
  list->tail = text.substr(close);
  return true;
}

std::string JoinList(const BookmarkList& list) {
  std::string text = list.head + "\n";
  for (const std::string& bookmark : list.bookmarks) text += "  " + bookmark + "\n";
  return text + list.tail;
}

std::string AttributeOf(const std::string& element, const std::string& name) {
  const std::string key = " " + name + "=\"";
  const std::size_t start = element.find(key);
  if (start == std::string::npos) return std::string();
  const std::size_t value = start + key.size();
  const std::size_t end = element.find('"', value);
  return end == std::string::npos ? std::string() : element.substr(value, end - value);
}

// Where the application's element of a bookmark starts and ends, or false.
bool FindApplication(const std::string& bookmark, const std::string& escaped_name,
                     std::size_t* start, std::size_t* end) {
  std::size_t cursor = 0;
  while ((cursor = bookmark.find(kApplicationTag, cursor)) != std::string::npos) {
    const std::size_t close = bookmark.find("/>", cursor);
    if (close == std::string::npos) return false;
    const std::string element = bookmark.substr(cursor, close + 2 - cursor);
    if (AttributeOf(element, "name") == escaped_name) {
      *start = cursor;
      *end = close + 2;
      return true;
    }
    cursor = close;
  }
  return false;
}

std::string ApplicationElement(const std::string& escaped_name, int count,
                               const std::string& time) {
  return std::string(kApplicationTag) + "name=\"" + escaped_name + "\" exec=\"&apos;" +
         escaped_name + " %u&apos;\" modified=\"" + time + "\" count=\"" + std::to_string(count) +
         "\"/>";
}

std::string NewBookmark(const std::string& href, const std::string& escaped_name,
                        const std::string& time) {
  return "<bookmark href=\"" + href + "\" added=\"" + time + "\" modified=\"" + time +
         "\" visited=\"" + time +
         "\">\n    <info>\n      <metadata owner=\"http://freedesktop.org\">\n"
         "        <bookmark:applications>\n          " +
         ApplicationElement(escaped_name, 1, time) +
         "\n        </bookmark:applications>\n      </metadata>\n    </info>\n  </bookmark>";
}

bool LoadList(BookmarkList* list, bool* exists) {
  std::string text;
  const std::string path = RecentDocumentsFilePath();
  struct stat info;
  *exists = stat(path.c_str(), &info) == 0;
  if (!*exists) return ParseList(kEmptyList, list);
  return internal::ReadWholeFileUpTo(path, &text, kLongestList) && ParseList(text, list);
}

bool SaveList(const BookmarkList& list) {
  const std::string path = RecentDocumentsFilePath();
  return internal::CreateDirectoryTree(path.substr(0, path.find_last_of('/'))) &&
         internal::WriteFileAtomically(path, JoinList(list));
}

void AddDocument(const std::u16string& path, const std::u16string& app_id) {
  struct stat info;
  const std::string utf8_path = base::ConvertWideToUtf8(path);
  if (path.empty() || path[0] != u'/' || stat(utf8_path.c_str(), &info) != 0) return;
  std::lock_guard<std::mutex> hold(g_file_mutex);
  BookmarkList list;
  bool exists = false;
  if (!LoadList(&list, &exists)) return;
  const std::string href = EscapeXml(FileUri(utf8_path));
  const std::string name = EscapeXml(base::ConvertWideToUtf8(app_id));
  const std::string time = UtcNow();
  bool found = false;
  for (std::string& bookmark : list.bookmarks) {
    if (AttributeOf(bookmark.substr(0, bookmark.find('>')), "href") != href) continue;
    found = true;
    std::size_t start = 0, end = 0;
    if (FindApplication(bookmark, name, &start, &end)) {
      const int count = atoi(AttributeOf(bookmark.substr(start, end - start), "count").c_str());
      bookmark.replace(start, end - start, ApplicationElement(name, count + 1, time));
    } else {
      const std::size_t close = bookmark.find("</bookmark:applications>");
      if (close == std::string::npos) return;
      bookmark.insert(close, "  " + ApplicationElement(name, 1, time) + "\n        ");
    }
  }
  if (!found) list.bookmarks.push_back(NewBookmark(href, name, time));
  SaveList(list);
}

}  // namespace

std::string RecentDocumentsFilePath() {
  const char* data = getenv("XDG_DATA_HOME");
  if (data != nullptr && data[0] == '/') return std::string(data) + "/recently-used.xbel";
  const char* home = getenv("HOME");
  return std::string(home != nullptr ? home : "") + "/.local/share/recently-used.xbel";
}

void SHAddToRecentDocs(UINT flags, const void* data) {
  if (data == nullptr) return;
  if (flags == kShardAppIdInfo) {
    const auto* info = static_cast<const SHARDAPPIDINFO*>(data);
    if (info->psi == nullptr || info->pszAppID == nullptr || info->pszAppID[0] == 0) return;
    AddDocument(PathOfShellItem(info->psi), info->pszAppID);
    return;
  }
  if (flags == kShardPathW) {
    std::u16string app_id;
    {
      std::lock_guard<std::mutex> hold(g_explicit_id_mutex);
      app_id = g_explicit_id.empty() ? u"kiln" : g_explicit_id;
    }
    AddDocument(static_cast<const char16_t*>(data), app_id);
  }
}

bool RemoveRecentDocumentsOf(const std::u16string& app_id) {
  std::lock_guard<std::mutex> hold(g_file_mutex);
  BookmarkList list;
  bool exists = false;
  if (!LoadList(&list, &exists)) return false;
  if (!exists) return true;
  const std::string name = EscapeXml(base::ConvertWideToUtf8(app_id));
  std::vector<std::string> kept;
  for (std::string& bookmark : list.bookmarks) {
    std::size_t start = 0, end = 0;
    while (FindApplication(bookmark, name, &start, &end)) bookmark.erase(start, end - start);
    if (bookmark.find(kApplicationTag) != std::string::npos) kept.push_back(std::move(bookmark));
  }
  list.bookmarks = std::move(kept);
  return SaveList(list);
}

HRESULT SetCurrentProcessExplicitAppUserModelID(const char16_t* app_id) {
  if (app_id == nullptr || app_id[0] == 0) return kEInvalidArg;
  std::lock_guard<std::mutex> hold(g_explicit_id_mutex);
  g_explicit_id = app_id;
  return kSOk;
}

HRESULT GetCurrentProcessExplicitAppUserModelID(char16_t** app_id) {
  if (app_id == nullptr) return kEPointer;
  *app_id = nullptr;
  std::lock_guard<std::mutex> hold(g_explicit_id_mutex);
  if (g_explicit_id.empty()) return kEFail;
  const std::size_t bytes = (g_explicit_id.size() + 1) * sizeof(char16_t);
  *app_id = static_cast<char16_t*>(CoTaskMemAlloc(bytes));
  if (*app_id == nullptr) return kEOutOfMemory;
  std::memcpy(*app_id, g_explicit_id.c_str(), bytes);
  return kSOk;
}

void ResetCurrentProcessExplicitAppUserModelIDForTesting() {
  std::lock_guard<std::mutex> hold(g_explicit_id_mutex);
  g_explicit_id.clear();
}

}  // namespace win
