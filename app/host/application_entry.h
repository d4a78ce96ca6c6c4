// The application an application-mode command line names: its folder, its manifest and its main
// script, found as the script runtime finds the entry of a package.
//
//   app::ApplicationEntry entry;
//   std::string error;
//   if (!app::ResolveApplicationEntry(base::FilePath(u"examples/hello"), &entry, &error)) {
//     fprintf(stderr, "kiln: %s\n", error.c_str());   // names the path that is wrong
//   }
//
// The argument is a folder (made absolute against the current directory) holding a manifest,
// "package.json": a JSON object whose "main" text names the main script relative to the folder,
// tried as a file, then with ".js" added, then as a folder holding "index.js"; without "main" the
// script is the folder's "index.js". The manifest is outside input: it is read with a size bound,
// and everything that is not so (no folder, no manifest, a manifest that is not a JSON object,
// a "main" that is not a text, names no file, or leads out of the folder by an absolute path or
// a ".." step) is an error that names the path concerned. A folder missing because its name is
// not valid UTF-8 (the command line is read as UTF-8) is reported as such.
// Pure function of the file system; any thread.

#ifndef APP_HOST_APPLICATION_ENTRY_H_
#define APP_HOST_APPLICATION_ENTRY_H_

#include <string>

#include "base/path/file_path.h"

namespace app {

inline constexpr char kManifestName[] = "package.json";
inline constexpr char kDefaultMainScript[] = "index.js";
// Larger manifests are refused.
inline constexpr size_t kMaximumManifestSize = 1 << 20;

struct ApplicationEntry {
  base::FilePath folder;
  base::FilePath manifest;
  base::FilePath main_script;
  // The manifest's "name" text, when it has one.
  std::string name;
};

// True with `*entry` filled; false with `*error` naming what is wrong and where.
bool ResolveApplicationEntry(const base::FilePath& argument, ApplicationEntry* entry,
                             std::string* error);

}  // namespace app

#endif  // APP_HOST_APPLICATION_ENTRY_H_
