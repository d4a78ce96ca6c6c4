// Feeds arbitrary bytes to the picture reader. Whatever it accepts is played onto a small raster
// canvas, so that every value the reader lets through also goes through playback and the
// rasteriser; the canvas's save count must come back where it started.

#include <stddef.h>
#include <stdint.h>

#include <string>

#include "base/check/check.h"
#include "gfx2d/picture_format.h"
#include "gfx2d/raster_canvas.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string error;
  base::RefPtr<gfx2d::Picture> picture = gfx2d::DeserializePicture(data, size, {}, &error);
  if (!picture) {
    KILN_CHECK(!error.empty(), "a refused picture must say why");
    return 0;
  }
  gfx2d::Bitmap bitmap;
  if (!bitmap.Allocate(gfx2d::ImageInfo::MakeN32Premul(24, 24))) return 0;
  gfx2d::RasterCanvas canvas(&bitmap);
  picture->Playback(&canvas);
  KILN_CHECK(canvas.GetSaveCount() == 1, "playback leaves the save count as it found it");
  return 0;
}
