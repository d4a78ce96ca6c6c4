// PNG files of desktop images: the headless desktop writes what its windows and monitors show
// (win/desktop/window_surface.h) as 8-bit RGBA PNG files, and reads such files back for checks.
//
//   win::SurfaceImage image;
//   win::RenderWindowImage(window, &image);
//   std::string error;
//   if (!win::WritePngFile("/tmp/dump/window-1.png", image, &error)) ...error names the fault
//
// The image's premultiplied pixels are written unpremultiplied (a pixel of alpha 0 is written as
// transparent black); reading premultiplies again. Pure functions over the file system; any
// thread.

#ifndef WIN_DESKTOP_PNG_FILE_H_
#define WIN_DESKTOP_PNG_FILE_H_

#include <string>

#include "win/desktop/window_surface.h"

namespace win {

// The PNG file of `image`, in `bytes`. False with a message for an empty or oversized image.
bool EncodePng(const SurfaceImage& image, std::string* bytes, std::string* error);

// Writes `image` to `path`, replacing the file in one rename (a link at `path` is replaced, not
// followed). False with a message naming the path for an empty or oversized image or a file that
// cannot be written.
bool WritePngFile(const std::string& path, const SurfaceImage& image, std::string* error);

// Reads a PNG file of any colour type into premultiplied pixels. False with a message for a file
// that is missing, not a PNG, damaged or larger than kMaxSurfaceSide a side.
bool ReadPngFile(const std::string& path, SurfaceImage* image, std::string* error);

}  // namespace win

#endif  // WIN_DESKTOP_PNG_FILE_H_
