/*
 * Opens each library at run time, looks up every listed function by its prefixed name and hands
 * out the filled table by reference. Cairo() and Pixman() each keep the table's pointer in a
 * function-local static, so loading runs once even when several threads arrive together. A null
 * pointer leads to the exit call, so callers need no check of their own.
 */
#include "gfx2d/raster_libraries.h"

#include "base/files/system_library.h"

namespace gfx2d {
namespace {

// The libraries' run-time names: their major versions name the ABIs the headers describe.
constexpr char kCairoLibrary[] = "libcairo.so.2";
constexpr char kPixmanLibrary[] = "libpixman-1.so.0";

bool ResolveCairo(base::NativeLibrary library, CairoFunctions* functions) {
  bool complete = true;
// The lookups are chained with &&, so after the first failure the remaining names are skipped and
// the resolver returns false. For `create` the macro looks up "cairo_create" and stores it in
// functions->create.
#define KILN_RESOLVE_CAIRO_FUNCTION(name) \
  complete = complete && base::ResolveLibraryFunction(library, "cairo_" #name, &functions->name);
  KILN_CAIRO_FUNCTIONS(KILN_RESOLVE_CAIRO_FUNCTION)
#undef KILN_RESOLVE_CAIRO_FUNCTION
  return complete;
}

const CairoFunctions* LoadCairo() {
  static CairoFunctions table;
  return base::LoadSystemLibraryTable(kCairoLibrary, &table, &ResolveCairo);
}

bool ResolvePixman(base::NativeLibrary library, PixmanFunctions* functions) {
  bool complete = true;
#define KILN_RESOLVE_PIXMAN_FUNCTION(name) \
  complete = complete && base::ResolveLibraryFunction(library, "pixman_" #name, &functions->name);
  KILN_PIXMAN_FUNCTIONS(KILN_RESOLVE_PIXMAN_FUNCTION)
#undef KILN_RESOLVE_PIXMAN_FUNCTION
  return complete;
}

const PixmanFunctions* LoadPixman() {
  static PixmanFunctions table;
  return base::LoadSystemLibraryTable(kPixmanLibrary, &table, &ResolvePixman);
}

}  // namespace

const CairoFunctions& Cairo() {
  static const CairoFunctions* const table = LoadCairo();
  if (table == nullptr) base::ExitForMissingSystemLibrary("the 2D graphics library", kCairoLibrary);
  return *table;
}

const PixmanFunctions& Pixman() {
  static const PixmanFunctions* const table = LoadPixman();
  if (table == nullptr) base::ExitForMissingSystemLibrary("the pixel library", kPixmanLibrary);
  return *table;
}

}  // namespace gfx2d
