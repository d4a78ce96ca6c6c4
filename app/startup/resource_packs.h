// Loading the resource packs of the processes that show resources: the main process and the page
// processes.
//
//   app::LoadResourcesForProcessType();     // by the start-up delegate, in every process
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

// True for the types whose processes load resources: the main process ("") and page processes.
bool IsResourceProcessType(const std::string& process_type);

// Makes the process's resource store for `locale` and adds the six packs.
void LoadResourcePacks(const std::u16string& locale);

// LoadResourcePacks with the locale switch's value, when the process type loads resources.
void LoadResourcesForProcessType();

}  // namespace app

#endif  // APP_STARTUP_RESOURCE_PACKS_H_
