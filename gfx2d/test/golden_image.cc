/*
 * Compares a rendered bitmap with a stored PNG, or overwrites that PNG when an environment
 * variable asks for it. The bitmap is encoded first, since those bytes serve as the new golden, as
 * the input to the comparison and as the file saved on a mismatch. The golden's path is worked out
 * from this source file's own location, so tests need not run from a particular folder.
 */
#include "gfx2d/test/golden_image.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <vector>

#include "gfx2d/png_codec.h"

namespace gfx2d {
namespace {

std::string GoldenPath(const std::string& name) {
  std::string here = __FILE__;  // .../gfx2d/test/golden_image.cc
  if (!here.empty() && here[0] != '/') {
    // Relative to the build folder, where the test binary lives.
    std::vector<char> exe(4096);
    // readlink adds no terminator, so the string is built from the returned length. On failure the
    // path is empty, rfind gives npos, npos + 1 wraps to 0, and the name stays relative to the
    // working directory.
    ssize_t n = readlink("/proc/self/exe", exe.data(), exe.size() - 1);
    std::string exe_path(exe.data(), n > 0 ? static_cast<size_t>(n) : 0);
    here = exe_path.substr(0, exe_path.rfind('/') + 1) + here;
  }
  // Cuts at the last "/test/", so /src/gfx2d/test/golden_image.cc gives /src/gfx2d and then
  // /src/gfx2d/testdata/NAME.png.
  std::string dir = here.substr(0, here.rfind("/test/"));
  return dir + "/testdata/" + name + ".png";
}

bool WriteFile(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
  // A failed open leaves the stream in a failed state, so this one check reports that too.
  return static_cast<bool>(out);
}

}  // namespace

testing::AssertionResult MatchesGolden(const Bitmap& bitmap, const std::string& name,
                                       int tolerance) {
  std::vector<uint8_t> encoded;
  if (!EncodePng(bitmap, &encoded)) return testing::AssertionFailure() << "cannot encode " << name;
  std::string path = GoldenPath(name);
  // Only the first character counts: unset, empty or "0" compares as usual.
  if (const char* flag = std::getenv("KILN_REBASELINE_GOLDENS"); flag && *flag == '1') {
    if (!WriteFile(path, encoded)) return testing::AssertionFailure() << "cannot write " << path;
    return testing::AssertionSuccess() << "rebaselined " << path;
  }
  std::ifstream in(path, std::ios::binary);
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                             std::istreambuf_iterator<char>());
  Bitmap expected;
  // A file that cannot be opened reads as no bytes, so a missing golden fails here instead of
  // passing.
  if (bytes.empty() || !DecodePng(bytes.data(), bytes.size(), &expected)) {
    return testing::AssertionFailure() << "no golden image at " << path;
  }
  // Compare through the same PNG round trip, so that both sides carry the same rounding.
  Bitmap actual;
  DecodePng(encoded.data(), encoded.size(), &actual);
  // The pixel loop indexes both bitmaps with the same x and y, so the sizes must agree first.
  if (expected.width() != actual.width() || expected.height() != actual.height()) {
    return testing::AssertionFailure()
           << name << ": size " << actual.width() << "x" << actual.height() << ", golden "
           << expected.width() << "x" << expected.height();
  }
  for (int32_t y = 0; y < actual.height(); ++y) {
    for (int32_t x = 0; x < actual.width(); ++x) {
      uint32_t a = actual.GetRow32(y)[x], e = expected.GetRow32(y)[x];
      for (int shift = 0; shift < 32; shift += 8) {
        // The channels become int before the subtraction so that the difference can be negative.
        // With tolerance 2, 0x80 against 0x82 passes and 0x80 against 0x83 fails.
        int d = static_cast<int>((a >> shift) & 0xff) - static_cast<int>((e >> shift) & 0xff);
        if (d > tolerance || d < -tolerance) {
          // The name has no folder, so the image lands in the working directory.
          WriteFile(name + ".actual.png", encoded);
          char text[96];
          std::snprintf(text, sizeof(text), " at (%d, %d): 0x%08x, golden 0x%08x", x, y, a, e);
          return testing::AssertionFailure() << name << " differs" << text;
        }
      }
    }
  }
  return testing::AssertionSuccess();
}

// For 0x10ff0000 and 0x0eff0500 the channel differences are 2, 0, 5 and 0, so the result is 5.
int MaxChannelDifference(uint32_t a, uint32_t b) {
  int worst = 0;
  for (int shift = 0; shift < 32; shift += 8) {
    worst = std::max(worst, std::abs(static_cast<int>((a >> shift) & 0xff) -
                                     static_cast<int>((b >> shift) & 0xff)));
  }
  return worst;
}

}  // namespace gfx2d
