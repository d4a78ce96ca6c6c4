// Loading the resource packs of the processes that show resources: the main process and the page
// processes.
//
//   app::CheckProcessKindAtStart();     // first thing of the start-up delegate, in every process
//
// The packs are files beside the executable (path key 3), written by the build from the sources
// in app/startup/resources/; the locale pack comes from its locales/ folder. A missing pack is
// tolerated and a corrupt one refused with an error line (runtime_base/resources/resource_store.h).
// Main thread, at start-up.

#ifndef APP_STARTUP_RESOURCE_PACKS_H_
#define APP_STARTUP_RESOURCE_PACKS_H_

#include <string>

namespace app {

// The packs, in the order they are added.
inline constexpr char kResourcePackName[] = "kiln_resource.pak";
inline constexpr char kScaledImagesPackName[] = "kiln_100_percent_app.pak";
inline constexpr char kStyleSheetsPackName[] = "kiln_page_default_style_sheets_ui.pak";
inline constexpr char kHostStringsPackName[] = "kiln_application_host_strings.pak";
inline constexpr char kDebuggingPackName[] = "kiln_debugging_resources.pak";
inline constexpr char kRuntimeModulesPackName[] = "kiln_script_runtime_modules.pak";

// True for the kinds of process that load resources: the main process ("") and page processes.
bool IsAcceptedProcessKind(const std::string& process_kind);

// Makes the process's resource store for `locale` (ASCII; empty: the default) and adds the six
// packs.
void RegisterProcessKindResources(const std::string& locale);

// Reads the process-type switch as ASCII (empty when absent or not ASCII); when that kind loads
// resources, registers them for the locale switch's ASCII value.
void CheckProcessKindAtStart();

}  // namespace app

#endif  // APP_STARTUP_RESOURCE_PACKS_H_
