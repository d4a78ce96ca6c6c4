// Feeds arbitrary bytes to the metafile reader, as a page file from the converter process would
// arrive, and plays what it accepts onto a small bitmap. Nothing may read outside the input or
// the bitmap, crash, or allocate past the limits the reader checks.

#include <stddef.h>
#include <stdint.h>

#include <span>
#include <string>

#include "win/services/enhanced_metafile.h"
#include "win/desktop/gdi.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  win::EnhancedMetafile page;
  std::string error;
  if (!page.Parse(std::span<const uint8_t>(data, size), &error)) return 0;
  win::BITMAPINFO info = {};
  info.bmiHeader.biSize = sizeof(info.bmiHeader);
  info.bmiHeader.biWidth = 16;
  info.bmiHeader.biHeight = -16;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  void* bits = nullptr;
  win::HBITMAP bitmap =
      win::CreateDIBSection(nullptr, &info, win::kDibRgbColors, &bits, win::kNullHandle, 0);
  win::HDC dc = win::CreateCompatibleDC(nullptr);
  win::HGDIOBJ previous = win::SelectObject(dc, bitmap);
  page.Play(dc, {-3, -2, 20, 9});
  win::SelectObject(dc, previous);
  win::DeleteDC(dc);
  win::DeleteObject(bitmap);
  return 0;
}
