/*
 * Compresses RGBA rows into a JPEG in steps, so a caller can stop between rows and resume later.
 * Create starts the file in a heap-held State; EncodeRowsUntil and EncodeRemainingRows both go
 * through EncodeRows, which flattens each row onto black, hands it to the library and, after the
 * last one, finishes the file and copies its bytes out. A resuming call must pass the row count
 * the previous one returned.
 */
#include "gfx2d/jpeg_row_encoder.h"

#include <setjmp.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

// The library's header needs FILE and size_t declared first.
#include <jpeglib.h>

#include "gfx2d/bitmap.h"

namespace gfx2d {

namespace {

struct ErrorJump {
  // Must stay the first member: OnError casts the library's pointer to it back to the whole
  // ErrorJump.
  jpeg_error_mgr base;
  jmp_buf jump;
};

void OnError(j_common_ptr info) { longjmp(reinterpret_cast<ErrorJump*>(info->err)->jump, 1); }

}  // namespace

// The library keeps pointers to `buffer` and `length` (its memory destination grows the buffer
// through them), so the state lives on the heap and never moves.
struct JpegRowEncoder::State {
  jpeg_compress_struct info;
  ErrorJump errors;
  unsigned char* buffer = nullptr;
  unsigned long length = 0;
  // Set once jpeg_create_compress has returned, so the destructor skips a compressor that was
  // never set up.
  bool created = false;
  std::vector<uint8_t> row;  // one row of RGB
  ~State() {
    if (created) jpeg_destroy_compress(&info);
    free(buffer);
  }
};

namespace {

bool StartFile(jpeg_compress_struct* info, ErrorJump* errors, unsigned char** buffer,
               unsigned long* length, int32_t width, int32_t height, int quality, bool* created) {
  // Each helper that calls the library sets the jump anew, because a jump target dies when the
  // function that called setjmp returns. The helpers hold no objects with destructors, which a
  // longjmp would bypass.
  if (setjmp(errors->jump) != 0) return false;
  jpeg_create_compress(info);
  *created = true;
  jpeg_mem_dest(info, buffer, length);
  info->image_width = static_cast<JDIMENSION>(width);
  info->image_height = static_cast<JDIMENSION>(height);
  info->input_components = 3;
  info->in_color_space = JCS_RGB;
  jpeg_set_defaults(info);
  jpeg_set_quality(info, quality, TRUE);
  jpeg_start_compress(info, TRUE);
  return true;
}

bool WriteOneRow(jpeg_compress_struct* info, ErrorJump* errors, uint8_t* row) {
  if (setjmp(errors->jump) != 0) return false;
  JSAMPROW rows[1] = {row};
  return jpeg_write_scanlines(info, rows, 1) == 1;
}

bool FinishFile(jpeg_compress_struct* info, ErrorJump* errors) {
  if (setjmp(errors->jump) != 0) return false;
  jpeg_finish_compress(info);
  return true;
}

// Straight-alpha RGBA to RGB as it looks over black.
void CompositeOverBlack(const uint8_t* rgba, int32_t width, uint8_t* rgb) {
  for (int32_t x = 0; x < width; ++x) {
    const uint32_t alpha = rgba[3];
    // Adding 127 rounds to the nearest value: 201 at alpha 128 is 25728, which gives 101 where
    // plain division would give 100.
    for (int c = 0; c < 3; ++c) rgb[c] = static_cast<uint8_t>((rgba[c] * alpha + 127) / 255);
    rgba += 4;
    rgb += 3;
  }
}

}  // namespace

JpegRowEncoder::JpegRowEncoder(std::unique_ptr<State> state, int32_t width, int32_t height,
                               std::vector<uint8_t>* out)
    : state_(std::move(state)), width_(width), height_(height), out_(out) {}

JpegRowEncoder::~JpegRowEncoder() = default;

// The encoder keeps the out pointer and writes through it only when the file is finished, so the
// vector must live until then.
std::unique_ptr<JpegRowEncoder> JpegRowEncoder::Create(int32_t width, int32_t height, int quality,
                                                       std::vector<uint8_t>* out) {
  if (out == nullptr || width <= 0 || height <= 0 || width > Bitmap::kMaxDimension ||
      height > Bitmap::kMaxDimension) {
    return nullptr;
  }
  quality = quality < 0 ? 0 : (quality > 100 ? 100 : quality);
  auto state = std::make_unique<State>();
  memset(&state->info, 0, sizeof(state->info));
  state->info.err = jpeg_std_error(&state->errors.base);
  state->errors.base.error_exit = &OnError;
  state->errors.base.output_message = [](j_common_ptr) {};
  if (!StartFile(&state->info, &state->errors, &state->buffer, &state->length, width, height,
                 quality, &state->created)) {
    return nullptr;
  }
  state->row.resize(static_cast<size_t>(width) * 3);
  return std::unique_ptr<JpegRowEncoder>(new JpegRowEncoder(std::move(state), width, height, out));
}

template <typename Stop>
int32_t JpegRowEncoder::EncodeRows(const uint8_t* pixels, int32_t rows_completed, Stop stop) {
  // The count must equal the library's own next scanline, or rows would be skipped or written
  // twice. A rejected call, even one made after the file is finished, marks the encoder failed for
  // good.
  if (failed_ || finished_ || pixels == nullptr || rows_completed < 0 || rows_completed > height_ ||
      static_cast<JDIMENSION>(rows_completed) != state_->info.next_scanline) {
    failed_ = true;
    return -1;
  }
  const size_t stride = static_cast<size_t>(width_) * 4;
  int32_t row = rows_completed;
  for (; row < height_; ++row) {
    // Asked before each row, so a call may return the count it was given without progress.
    // Stopping before row 55 returns 55, which the next call passes back with the same pointer to
    // row 0.
    if (stop()) return row;
    CompositeOverBlack(pixels + stride * static_cast<size_t>(row), width_, state_->row.data());
    if (!WriteOneRow(&state_->info, &state_->errors, state_->row.data())) {
      failed_ = true;
      return -1;
    }
  }
  // Reached without asking stop again after the last row, so a result of height_ means the bytes
  // have been delivered.
  if (!FinishFile(&state_->info, &state_->errors) || state_->buffer == nullptr) {
    failed_ = true;
    return -1;
  }
  out_->assign(state_->buffer, state_->buffer + state_->length);
  finished_ = true;
  return height_;
}

int32_t JpegRowEncoder::EncodeRowsUntil(const uint8_t* pixels, int32_t rows_completed,
                                        double margin, double deadline, Clock clock) {
  // Refused before EncodeRows, so this failure leaves the encoder's state as it was.
  if (clock == nullptr) return -1;
  // Stops once the time left is no more than the margin: deadline 10, margin 2 and clock 8 give 0,
  // which stops.
  return EncodeRows(pixels, rows_completed, [&] { return deadline - margin - clock() <= 0; });
}

bool JpegRowEncoder::EncodeRemainingRows(const uint8_t* pixels, int32_t rows_completed) {
  return EncodeRows(pixels, rows_completed, [] { return false; }) == height_;
}

}  // namespace gfx2d
