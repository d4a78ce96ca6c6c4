/*
 * Resolves the listed HarfBuzz symbols into one process-wide table. LoadHarfBuzz does the load a
 * single time through a function-local static and then repeats that answer, null included, while
 * HarfBuzz turns a null answer into a fatal check.
 */
#include "gfx2d/internal/harfbuzz_functions.h"

#include "base/check/check.h"
#include "base/files/system_library.h"

namespace gfx2d::internal {
namespace {

// The library's run-time name: its major version names the ABI the headers describe.
constexpr char kHarfBuzzLibrary[] = "libharfbuzz.so.0";

bool ResolveHarfBuzz(base::NativeLibrary library, HarfBuzzFunctions* functions) {
  bool complete = true;
// After one failed lookup the && skips the remaining ones, so a table that resolves to false may
// be only partly filled.
#define KILN_RESOLVE_HB_FUNCTION(name) \
  complete = complete && base::ResolveLibraryFunction(library, "hb_" #name, &functions->name);
  KILN_HARFBUZZ_FUNCTIONS(KILN_RESOLVE_HB_FUNCTION)
#undef KILN_RESOLVE_HB_FUNCTION
  return complete;
}

const HarfBuzzFunctions* LoadOnce() {
  static HarfBuzzFunctions table;
  return base::LoadSystemLibraryTable(kHarfBuzzLibrary, &table, &ResolveHarfBuzz);
}

}  // namespace

const HarfBuzzFunctions* LoadHarfBuzz() {
  static const HarfBuzzFunctions* const table = LoadOnce();
  return table;
}

const HarfBuzzFunctions& HarfBuzz() {
  const HarfBuzzFunctions* table = LoadHarfBuzz();
  KILN_CHECK(table != nullptr, "the text-shaping library is used before it was loaded");
  return *table;
}

}  // namespace gfx2d::internal
