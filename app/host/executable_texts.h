// The product name and version of the running program, as its version resource gives them, for
// the application object's name and version when the application has set none.
//
//   std::string version = app::GetExecutableVersionText();   // "0.1.0.0"
//   std::string name = app::GetExecutableNameText();         // "Kiln"
//
// The executable is the file of the path key for the executable (base/files/path_keys.h). When it
// cannot be found or has no version resource, the fixed texts below are answered; a resource
// whose text is empty gives the empty text. UTF-8. Any thread.

#ifndef APP_HOST_EXECUTABLE_TEXTS_H_
#define APP_HOST_EXECUTABLE_TEXTS_H_

#include <string>

#include "base/path/file_path.h"
#include "win/desktop/icons.h"

namespace app {

inline constexpr char kFallbackVersionText[] = "0.0.0";
inline constexpr char kFallbackNameText[] = "Kiln app";

std::string GetExecutableVersionText();
std::string GetExecutableNameText();

// The full command line of the process as one text (arguments quoted where they need it), UTF-8.
std::string GetCommandLineText();

// The executable's own icon, resource 1 of its module (win::LoadIconW): a shared handle the
// caller must not destroy, or null when the executable carries none.
win::HICON LoadModuleResourceOne();

// The same for any file: its resource's product-version and product-name texts, or the fixed
// texts when it has no version resource.
std::string VersionTextOfFile(const base::FilePath& file);
std::string NameTextOfFile(const base::FilePath& file);

}  // namespace app

#endif  // APP_HOST_EXECUTABLE_TEXTS_H_
