// JpegRowEncoder: writes a JPEG file a few rows at a time, giving the thread back before a
// deadline, and finishes the rest in one call when there is no more time to wait for.
//
//   std::vector<uint8_t> jpeg;
//   auto encoder = gfx2d::JpegRowEncoder::Create(w, h, /*quality=*/80, &jpeg);
//   int32_t done = 0;
//   while (done >= 0 && done < h) done = encoder->EncodeRowsUntil(rgba, done, 0.001, deadline,
//   now);
//   ...or at any point: encoder->EncodeRemainingRows(rgba, done);   // `jpeg` holds the file
//
// `pixels` is the whole image as 8-bit RGBA with straight alpha, width x 4 bytes a row, tightly
// packed; the file has no alpha, so colours are written as they look over black. Quality is
// clamped to 0..100. The bytes reach `out` (which must outlive the encoder) when the last row is
// written. After a failure every later call fails. One thread at a time.

#ifndef GFX2D_JPEG_ROW_ENCODER_H_
#define GFX2D_JPEG_ROW_ENCODER_H_

#include <stdint.h>

#include <memory>
#include <vector>

namespace gfx2d {

class JpegRowEncoder {
 public:
  // Seconds on the caller's monotonic clock.
  using Clock = double (*)();

  // Null for a width or height outside 1..Bitmap::kMaxDimension, or when the library cannot
  // start a file.
  static std::unique_ptr<JpegRowEncoder> Create(int32_t width, int32_t height, int quality,
                                                std::vector<uint8_t>* out);
  ~JpegRowEncoder();
  JpegRowEncoder(const JpegRowEncoder&) = delete;
  JpegRowEncoder& operator=(const JpegRowEncoder&) = delete;

  // Writes rows from `rows_completed` (which must be the count written so far) until every row
  // is written or `deadline` is near: before each row, deadline - margin - clock() <= 0 stops.
  // Returns the new count of rows written (the height once the file is finished), or -1 on a
  // failure, a wrong `rows_completed` or a call after the file was finished.
  int32_t EncodeRowsUntil(const uint8_t* pixels, int32_t rows_completed, double margin,
                          double deadline, Clock clock);
  // Writes every row from `rows_completed` and finishes the file. False on a failure.
  [[nodiscard]] bool EncodeRemainingRows(const uint8_t* pixels, int32_t rows_completed);

  int32_t height() const { return height_; }

 private:
  struct State;
  JpegRowEncoder(std::unique_ptr<State> state, int32_t width, int32_t height,
                 std::vector<uint8_t>* out);
  // Writes rows until `stop` says so or all are written, then finishes. -1 on a failure.
  template <typename Stop>
  int32_t EncodeRows(const uint8_t* pixels, int32_t rows_completed, Stop stop);

  std::unique_ptr<State> state_;
  int32_t width_;
  int32_t height_;
  std::vector<uint8_t>* out_;
  bool failed_ = false;
  bool finished_ = false;
};

}  // namespace gfx2d

#endif  // GFX2D_JPEG_ROW_ENCODER_H_
