// Enhanced metafiles of our own: a page recorded as a list of the drawing calls this layer
// implements, kept as bytes (a file, a shared section, a message) and played onto any device
// context later.
//
//   win::MetafileRecorder recorder(850, 1100);              // the frame, in device pixels
//   recorder.FillRect({0, 0, 850, 1100}, 0x00FFFFFF);        // COLORREF: 0x00BBGGRR
//   recorder.SetPixels({10, 10, 110, 60}, pixels);           // 100 x 50, rows top down
//   std::vector<std::uint8_t> bytes = recorder.Finish();
//   win::EnhancedMetafile page;
//   if (!page.Parse(bytes, &error)) ...error says what is wrong
//   page.Play(dc, {0, 0, 425, 550});                         // scaled into the rectangle
//
// The format, all integers little-endian:
//   header   "KEMF", version (u32, 1), frame width and height (i32, positive), record count (u32)
//   records  type (u32), size of the whole record in bytes (u32, 8 + payload), payload:
//     1 fill rectangle   left, top, right, bottom (i32), colour (u32, 0x00BBGGRR)
//     2 set pixels       left, top, width, height (i32, width and height positive), then width *
//                        height pixels (u32, 0xAARRGGBB, rows top down)
// Coordinates are the frame's; playing maps the frame onto the target rectangle (nearest pixel)
// and clips to the context's bitmap. Parse checks every size against the bytes and refuses a
// frame or a record beyond kMaxMetafileSide pixels a side, so a metafile from another process
// cannot make it read past its end or allocate without bound. Plain values; any thread, one at a
// time per object.

#ifndef WIN_SERVICES_ENHANCED_METAFILE_H_
#define WIN_SERVICES_ENHANCED_METAFILE_H_

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "win/desktop/gdi.h"
#include "win/geometry.h"

namespace win {

inline constexpr int kMaxMetafileSide = 20000;

class MetafileRecorder {
 public:
  MetafileRecorder(int width, int height);

  void FillRect(const RECT& rect, COLORREF color);
  // `pixels` holds the rectangle's width by height pixels; a mismatch records nothing.
  void SetPixels(const RECT& rect, std::span<const std::uint32_t> pixels);
  // The metafile's bytes; the recorder is empty afterwards.
  std::vector<std::uint8_t> Finish();

 private:
  void Put32(std::uint32_t value);

  int width_;
  int height_;
  std::uint32_t count_ = 0;
  std::vector<std::uint8_t> records_;
};

class EnhancedMetafile {
 public:
  struct Record {
    std::uint32_t type = 0;
    RECT rect = {};
    COLORREF color = 0;
    std::vector<std::uint32_t> pixels;
  };
  static constexpr std::uint32_t kFillRect = 1;
  static constexpr std::uint32_t kSetPixels = 2;

  // False, with the reason, for bytes that are not a whole metafile of this format.
  bool Parse(std::span<const std::uint8_t> bytes, std::string* error);

  int width() const { return width_; }
  int height() const { return height_; }
  const std::vector<Record>& records() const { return records_; }

  // Plays the records onto the bitmap selected into `dc` (a DIB section), the frame mapped onto
  // `target`; false when the context has no such bitmap or the target is empty.
  bool Play(HDC dc, const RECT& target) const;

 private:
  int width_ = 0;
  int height_ = 0;
  std::vector<Record> records_;
};

}  // namespace win

#endif  // WIN_SERVICES_ENHANCED_METAFILE_H_
