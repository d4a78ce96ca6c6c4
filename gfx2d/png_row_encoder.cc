/*
 * Encodes a PNG through libpng, one row per call, into a vector the caller owns. Create checks the
 * size, sets up the libpng structs and writes the header. WriteRow passes on a row and counts it,
 * and Finish closes the file once that count equals the height. libpng reports errors by longjmp,
 * so each stage runs in a helper that sets its own jump target and turns a jump into false;
 * failed_ then keeps later calls away from libpng.
 */
#include "gfx2d/png_row_encoder.h"

#include <png.h>

#include "gfx2d/bitmap.h"

namespace gfx2d {

namespace {

void AppendToVector(png_structp png, png_bytep data, size_t length) {
  auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
  out->insert(out->end(), data, data + length);
}
// A real function is needed here: given a null flush callback, libpng falls back to its stdio
// flush, which would treat the vector as a FILE.
void FlushNothing(png_structp) {}

// Errors jump back to the setjmp of the call that was running; warnings are dropped.
void OnWriteError(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void OnWriteWarning(png_structp, png_const_charp) {}

}  // namespace

struct PngRowEncoder::State {
  png_structp png = nullptr;
  png_infop info = nullptr;
  // Also covers the early returns of Create, where info, or both pointers, are still null.
  ~State() { png_destroy_write_struct(&png, info != nullptr ? &info : nullptr); }
};

namespace {

// Each library call sits in a function of its own with its own setjmp; only plain data lives
// across the jump.
bool WriteHeader(png_structp png, png_infop info, std::vector<uint8_t>* out, int32_t width,
                 int32_t height) {
  if (setjmp(png_jmpbuf(png)) != 0) return false;
  png_set_write_fn(png, out, &AppendToVector, &FlushNothing);
  png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
               PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  return true;
}

bool WriteOneRow(png_structp png, const uint8_t* row) {
  if (setjmp(png_jmpbuf(png)) != 0) return false;
  png_write_row(png, const_cast<png_bytep>(row));
  return true;
}

bool WriteEnd(png_structp png, png_infop info) {
  if (setjmp(png_jmpbuf(png)) != 0) return false;
  png_write_end(png, info);
  return true;
}

}  // namespace

PngRowEncoder::PngRowEncoder(std::unique_ptr<State> state, int32_t height)
    : state_(std::move(state)), height_(height) {}

PngRowEncoder::~PngRowEncoder() = default;

std::unique_ptr<PngRowEncoder> PngRowEncoder::Create(int32_t width, int32_t height,
                                                     std::vector<uint8_t>* out) {
  if (out == nullptr || width <= 0 || height <= 0 || width > Bitmap::kMaxDimension ||
      height > Bitmap::kMaxDimension) {
    return nullptr;
  }
  auto state = std::make_unique<State>();
  state->png =
      png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, &OnWriteError, &OnWriteWarning);
  if (state->png == nullptr) return nullptr;
  state->info = png_create_info_struct(state->png);
  if (state->info == nullptr) return nullptr;
  // Cleared only once both structs exist, so a rejected size leaves the caller's old bytes alone,
  // while a failed header does not.
  out->clear();
  if (!WriteHeader(state->png, state->info, out, width, height)) return nullptr;
  return std::unique_ptr<PngRowEncoder>(new PngRowEncoder(std::move(state), height));
}

bool PngRowEncoder::WriteRow(const uint8_t* rgba_row) {
  if (failed_ || finished_ || rgba_row == nullptr || rows_written_ >= height_) return false;
  if (!WriteOneRow(state_->png, rgba_row)) {
    failed_ = true;
    return false;
  }
  ++rows_written_;
  return true;
}

bool PngRowEncoder::Finish() {
  // Finishing early is refused without setting failed_: with 2 of 3 rows written this returns
  // false, and the third row can still follow.
  if (failed_ || finished_ || rows_written_ != height_) return false;
  if (!WriteEnd(state_->png, state_->info)) {
    failed_ = true;
    return false;
  }
  finished_ = true;
  return true;
}

}  // namespace gfx2d
