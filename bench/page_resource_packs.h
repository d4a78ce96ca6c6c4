// LoadPageResourcePacks: gives a benchmark that builds pages the resource packs a page process has
// (its default style sheets among them), read from the build's folder, where kiln reads them
// beside itself. Call before the first use of the default style sheets; once per process.

#ifndef BENCH_PAGE_RESOURCE_PACKS_H_
#define BENCH_PAGE_RESOURCE_PACKS_H_

#include "app/startup/resource_packs.h"
#include "base/files/path_keys.h"
#include "base/path/file_path.h"

inline void LoadPageResourcePacks() {
  static const bool loaded = [] {
    // The benchmarks live one folder below the packs.
    base::OverridePathForKey(base::kPathModuleDirectory,
                             base::FilePath::FromUtf8Text(KILN_RESOURCE_PACKS_DIR),
                             /*is_absolute=*/true, /*create=*/false);
    app::RegisterProcessKindResources("");
    return true;
  }();
  (void)loaded;
}

#endif  // BENCH_PAGE_RESOURCE_PACKS_H_
