/*
 * Writes a page to disk in one of three layouts and works out the names involved. SavePageDocument
 * sends every file through WriteOne and stops at the first failure. For the complete layout a
 * resource's name goes through ResourceFileName and then UniqueName, which share a set of used
 * names that lives for that one call. SavePageDocument does not judge the path it is given, so a
 * path from a script has to pass IsSafeSavePath first.
 */
#include "app/api/page/page_document_saver.h"

#include <set>

#include "base/files/atomic_file_write.h"
#include "base/files/file_error.h"
#include "base/files/file_operations.h"
#include "base/text/ascii_case.h"

namespace app {
namespace {

// Bytes above ASCII fall outside these ranges, so a UTF-8 letter of two bytes turns into two
// underscores.
bool IsNameUnit(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
         c == '-' || c == '_';
}

// A file name for a resource from its URL path's last segment; never empty, "." or "..".
std::string ResourceFileName(const runtime_base::ParsedUrl& url) {
  // For "/..%2F..%2Fescape" the text after the last slash is "..%2F..%2Fescape". Each '%' becomes
  // '_', giving ".._2F.._2Fescape", which is a single component.
  std::string_view path = url.path();
  const size_t slash = path.rfind('/');
  if (slash != std::string_view::npos) path.remove_prefix(slash + 1);
  std::string name;
  for (char c : path) name.push_back(IsNameUnit(c) ? c : '_');
  // A path ending in '/' leaves nothing, and a name of dots alone could mean the directory itself
  // or its parent.
  if (name.empty() || name.find_first_not_of('.') == std::string::npos) name = "resource";
  return name;
}

// `name` made unique among `taken` by a number before its extension.
std::string UniqueName(const std::string& name, std::set<std::string>* taken) {
  std::string candidate = name;
  const size_t dot = name.rfind('.');
  // A dot in first place starts no extension, so a second ".css" becomes ".css-1" and not
  // "-1.css".
  const std::string stem = dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
  const std::string extension = stem.size() == name.size() ? "" : name.substr(stem.size());
  // A second "app.js" becomes "app-1.js" and a third "app-2.js". Each candidate is looked up
  // again, so a resource really called "app-1.js" is stepped over.
  for (int n = 1; taken->count(candidate) != 0; ++n) {
    candidate = stem + "-" + std::to_string(n) + extension;
  }
  taken->insert(candidate);
  return candidate;
}

// Sets `error` on failure and leaves it untouched on success.
bool WriteOne(const base::FilePath& path, const std::string& bytes, std::string* error) {
  if (base::WriteFileAtomically(path, bytes)) return true;
  *error = "could not write " + path.ToUtf8Text();
  return false;
}

}  // namespace

std::optional<PageSaveFormat> ParseSaveFormat(std::string_view text) {
  const std::string lowered = base::LowerAsciiLetters(text);
  if (lowered == kSaveDocumentOnlyText) return kSaveDocumentOnly;
  if (lowered == kSaveCompleteText) return kSaveComplete;
  if (lowered == kSaveSingleFileText) return kSaveSingleFile;
  return std::nullopt;
}

base::FilePath SaveResourceDirectory(const base::FilePath& path) {
  // The whole extension goes, so "page.html" and "page.txt" in one folder share the directory
  // "page_parts".
  const std::u16string stem = path.LastComponent().WithoutExtension().value();
  return path.Parent().AddComponent(stem + kSaveResourceSuffix);
}

bool IsSafeSavePath(const base::FilePath& path) {
  return !path.value().empty() && path.HasAbsoluteForm() && !path.ReferencesParent();
}

bool SavePageDocument(const base::FilePath& path, const base::FilePath& resource_directory,
                      PageSaveFormat format, const std::string& document_bytes,
                      const std::vector<runtime_base::LoadedResource>& resources,
                      std::string* error) {
  // Each listed format returns inside the switch, so falling out of it means an integer outside
  // the enum was cast to the type.
  switch (format) {
    case kSaveDocumentOnly:
      return WriteOne(path, document_bytes, error);
    case kSaveComplete: {
      if (!WriteOne(path, document_bytes, error)) return false;
      // A page without resources leaves no empty directory behind.
      if (resources.empty()) return true;
      base::FileError file_error = base::FileErrorNone;
      if (!base::CreateDirectoryTree(resource_directory, &file_error)) {
        *error = "could not make " + resource_directory.ToUtf8Text() + ": " +
                 base::FileErrorToString(file_error);
        return false;
      }
      // Holds the names given out by this save alone; files already in the directory do not affect
      // the numbering.
      std::set<std::string> taken;
      for (const runtime_base::LoadedResource& resource : resources) {
        const std::string name = UniqueName(ResourceFileName(resource.url), &taken);
        if (!WriteOne(resource_directory.AddAsciiComponent(name), resource.bytes, error)) {
          return false;
        }
      }
      return true;
    }
    case kSaveSingleFile: {
      // Each resource follows the document under a line naming its URL.
      std::string whole = document_bytes;
      for (const runtime_base::LoadedResource& resource : resources) {
        whole += "\n--- " + resource.url.text() + " ---\n" + resource.bytes;
      }
      return WriteOne(path, whole, error);
    }
  }
  *error = "unknown save format";
  return false;
}

}  // namespace app
