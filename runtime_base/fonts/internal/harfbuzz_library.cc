/*
 * Fills one static table of function pointers by looking up each listed name, with its "hb_"
 * prefix, in the shared library. The first call does the work and later calls return the same
 * result, a failure included.
 */
#include "runtime_base/fonts/internal/harfbuzz_library.h"

#include "base/files/system_library.h"

namespace runtime_base::internal {
namespace {

// The library's run-time name: its major version names the ABI the headers describe.
constexpr char kHarfBuzzLibraryName[] = "libharfbuzz.so.0";

bool Resolve(base::NativeLibrary library, HarfBuzzLibrary* functions) {
  bool complete = true;
// After one failed lookup the && skips the rest, leaving their entries unset.
#define KILN_RESOLVE_RUN_SHAPING_FUNCTION(name) \
  complete = complete && base::ResolveLibraryFunction(library, "hb_" #name, &functions->name);
  KILN_RUN_SHAPING_FUNCTIONS(KILN_RESOLVE_RUN_SHAPING_FUNCTION)
#undef KILN_RESOLVE_RUN_SHAPING_FUNCTION
  return complete;
}

const HarfBuzzLibrary* LoadOnce() {
  static HarfBuzzLibrary table;
  return base::LoadSystemLibraryTable(kHarfBuzzLibraryName, &table, &Resolve);
}

}  // namespace

const HarfBuzzLibrary* LoadHarfBuzzLibrary() {
  static const HarfBuzzLibrary* const table = LoadOnce();
  return table;
}

}  // namespace runtime_base::internal
