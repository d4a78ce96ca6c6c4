/*
 * Sees to it that the shared resource store can supply the default style sheet before the
 * process-wide sheets are handed out.
 */
#include "engine/css/test/default_style_for_testing.h"

#include <string_view>

#include "base/files/path_keys.h"
#include "base/path/file_path.h"
#include "runtime_base/resources/resource_pack.h"
#include "runtime_base/resources/resource_store.h"

namespace engine {

DefaultStyleSheets& DefaultStyleSheetsForTesting() {
  // The static's initializer runs once per process, so a failed attempt is not repeated and the
  // sheets are still returned.
  static bool added = [] {
    runtime_base::ResourceStore* store = runtime_base::GetSharedResourceStore();
    std::string_view text;
    // A store that already has the sheet is left as it is, without a second pack.
    if (store != nullptr && store->GetResource(kHtmlDefaultStyleResourceId, &text)) return true;
    if (store == nullptr) {
      store = runtime_base::InitializeSharedResourceStore("en-US", nullptr,
                                                          runtime_base::kLoadNoLocaleResources);
    }
    base::FilePath directory;
    if (!base::GetPathForKey(base::kPathModuleDirectory, &directory)) return false;
    return store->AddResourcePack(
        directory.AddAsciiComponent("kiln_page_default_style_sheets_ui.pak"),
        runtime_base::kResourceScaleIndependent);
  }();
  (void)added;
  return DefaultStyleSheets::Get();
}

}  // namespace engine
