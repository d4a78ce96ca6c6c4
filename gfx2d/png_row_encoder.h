// PngRowEncoder: writes a PNG file one row at a time, so a caller can spread the work over
// several short slices (idle time) and stop between any two rows.
//
//   std::vector<uint8_t> png;
//   std::unique_ptr<gfx2d::PngRowEncoder> encoder = gfx2d::PngRowEncoder::Create(w, h, &png);
//   if (!encoder) return;                        // bad size, or the library failed
//   for (int32_t y = 0; y < h; ++y) encoder->WriteRow(rgba + y * w * 4);
//   if (!encoder->Finish()) return;              // `png` now holds the whole file
//
// Rows are 8-bit RGBA with straight alpha, width x 4 bytes, tightly packed; the file is 8-bit
// RGBA. The encoder appends to the vector it was given, which must outlive it and is not touched
// by anyone else meanwhile. After a failure every later call fails. One thread at a time.

#ifndef GFX2D_PNG_ROW_ENCODER_H_
#define GFX2D_PNG_ROW_ENCODER_H_

#include <stdint.h>

#include <memory>
#include <vector>

namespace gfx2d {

class PngRowEncoder {
 public:
  // Null for a width or height outside 1..Bitmap::kMaxDimension, or when the library cannot
  // start a file. `out` is cleared and receives the signature and header at once.
  static std::unique_ptr<PngRowEncoder> Create(int32_t width, int32_t height,
                                               std::vector<uint8_t>* out);
  ~PngRowEncoder();
  PngRowEncoder(const PngRowEncoder&) = delete;
  PngRowEncoder& operator=(const PngRowEncoder&) = delete;

  // Writes the next row. False after the last row, after a failure, or when the library fails.
  [[nodiscard]] bool WriteRow(const uint8_t* rgba_row);
  // Ends the file; every row must have been written. False otherwise or on a library failure.
  [[nodiscard]] bool Finish();

  int32_t rows_written() const { return rows_written_; }
  int32_t height() const { return height_; }

 private:
  struct State;
  PngRowEncoder(std::unique_ptr<State> state, int32_t height);

  std::unique_ptr<State> state_;
  int32_t height_;
  int32_t rows_written_ = 0;
  bool failed_ = false;
  bool finished_ = false;
};

}  // namespace gfx2d

#endif  // GFX2D_PNG_ROW_ENCODER_H_
