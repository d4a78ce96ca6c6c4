#include "app/host/application_entry.h"

#include <dirent.h>
#include <string.h>

#include <algorithm>
#include <vector>

#include "base/files/file.h"
#include "base/files/file_system_queries.h"
#include "base/files/whole_file_io.h"
#include "base/text/utf_conversion.h"
#include "base/values/json_reader.h"
#include "base/values/value_dictionary.h"
#include "win/full_path_name.h"

namespace app {

namespace {

constexpr win::DWORD kFullPathUnits = 4096;

std::string Text(const base::FilePath& path) { return base::ConvertWideToUtf8(path.value()); }

bool Fail(std::string* error, const std::string& text) {
  *error = text;
  return false;
}

// Only a regular file counts: a named pipe, a device or a socket in its place would block the
// start or hand out bytes without end, so it is taken as no file at all.
bool IsRegularFile(const base::FilePath& path) {
  return base::OpenRegularFileForReading(path).HasHandle();
}

base::FilePath Absolute(const base::FilePath& path) {
  char16_t buffer[kFullPathUnits];
  const win::DWORD length =
      win::GetFullPathNameW(path.value().c_str(), kFullPathUnits, buffer, nullptr);
  if (length == 0 || length >= kFullPathUnits) return path;
  return base::FilePath(base::WideStringSpan(buffer, length));
}

// The main script for the manifest's entry text, tried as the runtime tries a package's main.
bool FindMainScript(const base::FilePath& folder, const std::string& main, base::FilePath* out) {
  const base::FilePath named = folder.AddComponent(base::ConvertUtf8ToWide(main));
  const base::FilePath candidates[] = {
      named,
      base::FilePath(named.value() + u".js"),
      named.AddAsciiComponent(kDefaultMainScript),
  };
  for (const base::FilePath& candidate : candidates) {
    if (IsRegularFile(candidate)) {
      *out = candidate;
      return true;
    }
  }
  return false;
}

// True when `directory` (bytes) holds an entry whose name is not valid UTF-8 and reads as `name`
// once its bad sequences are replaced.
bool HoldsNonUtf8Name(const std::string& directory, const std::u16string& name) {
  DIR* listing = opendir(directory.empty() ? "." : directory.c_str());
  if (listing == nullptr) return false;
  bool found = false;
  while (const dirent* entry = readdir(listing)) {
    std::u16string read;
    if (!base::ConvertUtf8ToWideInto(entry->d_name, strlen(entry->d_name), &read) && read == name) {
      found = true;
      break;
    }
  }
  closedir(listing);
  return found;
}

// True when a missing `path` is there under a name that is not valid UTF-8: the command line is
// read as UTF-8, so such a name reaches us with U+FFFD for its bad bytes and names nothing.
bool NamedInBadUtf8(const base::FilePath& path) {
  std::vector<std::u16string> parts;
  path.SplitIntoParts(&parts);
  std::string directory;
  for (const std::u16string& part : parts) {
    if (part.find(u'\uFFFD') != std::u16string::npos) return HoldsNonUtf8Name(directory, part);
    if (!directory.empty() && directory.back() != '/') directory += '/';
    directory += base::ConvertWideToUtf8(part);
  }
  return false;
}

// The main entry names a path inside the folder: relative, with no step up.
bool StaysInsideFolder(const std::string& main) {
  const base::FilePath relative(base::ConvertUtf8ToWide(main));
  if (relative.HasAbsoluteForm()) return false;
  std::vector<std::u16string> parts;
  relative.SplitIntoParts(&parts);
  return std::find(parts.begin(), parts.end(), u"..") == parts.end();
}

}  // namespace

bool ResolveApplicationEntry(const base::FilePath& argument, ApplicationEntry* entry,
                             std::string* error) {
  const base::FilePath folder = Absolute(argument);
  base::FileStatus status;
  if (!base::QueryPathStatus(folder, &status)) {
    if (NamedInBadUtf8(folder)) {
      return Fail(error, Text(folder) +
                             ": the folder's name is not valid UTF-8 (shown with U+FFFD for its "
                             "bad bytes); kiln reads its command line as UTF-8");
    }
    return Fail(error, Text(folder) + ": no such application folder");
  }
  if (!status.is_directory) {
    return Fail(error, Text(folder) + ": not an application folder (a folder with a " +
                           kManifestName + " is expected)");
  }
  const base::FilePath manifest = folder.AddAsciiComponent(kManifestName);
  if (!base::QueryPathStatus(manifest, &status)) {
    return Fail(error, Text(manifest) + ": the application has no manifest");
  }
  if (!IsRegularFile(manifest)) {
    return Fail(error, Text(manifest) + ": the manifest is not a regular file or cannot be read");
  }
  std::string text;
  if (!base::ReadRegularFileUpTo(manifest, &text, kMaximumManifestSize)) {
    return Fail(error, Text(manifest) + ": the manifest cannot be read or is larger than " +
                           std::to_string(kMaximumManifestSize) + " bytes");
  }
  std::string message;
  std::unique_ptr<base::Value> document =
      base::ReadJsonReportingErrors(text, 0, nullptr, &message, nullptr, nullptr);
  if (!document) return Fail(error, Text(manifest) + ": the manifest is not JSON: " + message);
  const base::ValueDictionary* fields = nullptr;
  if (!document->AsDictionary(&fields)) {
    return Fail(error, Text(manifest) + ": the manifest is not a JSON object");
  }
  std::string main = kDefaultMainScript;
  if (fields->ContainsKey("main")) {
    const base::Value* value = nullptr;
    fields->LookupForKey("main", &value);
    if (value == nullptr || !value->AsString(&main) || main.empty()) {
      return Fail(error, Text(manifest) + ": the manifest's \"main\" entry is not a file name");
    }
  }
  if (!StaysInsideFolder(main)) {
    return Fail(error, Text(manifest) + ": the main entry \"" + main +
                           "\" lies outside the application folder");
  }
  base::FilePath script;
  if (!FindMainScript(folder, main, &script)) {
    return Fail(error,
                Text(manifest) + ": the main entry \"" + main + "\" is missing in " + Text(folder));
  }
  entry->folder = folder;
  entry->manifest = manifest;
  entry->main_script = script;
  entry->name.clear();
  fields->LookupStringForKey("name", &entry->name);
  return true;
}

}  // namespace app
