#include "runtime_base/loader/test/test_compression.h"

#include <zlib.h>

namespace runtime_base {

std::string CompressForTest(std::string_view data, TestCoding coding) {
  int bits = coding == TestCoding::kGzip   ? 16 + MAX_WBITS
             : coding == TestCoding::kZlib ? MAX_WBITS
                                           : -MAX_WBITS;
  z_stream stream{};
  if (deflateInit2(&stream, Z_BEST_SPEED, Z_DEFLATED, bits, 8, Z_DEFAULT_STRATEGY) != Z_OK) {
    return std::string();
  }
  std::string out(deflateBound(&stream, data.size()), '\0');
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
  stream.avail_in = static_cast<uInt>(data.size());
  stream.next_out = reinterpret_cast<Bytef*>(out.data());
  stream.avail_out = static_cast<uInt>(out.size());
  deflate(&stream, Z_FINISH);
  out.resize(stream.total_out);
  deflateEnd(&stream);
  return out;
}

}  // namespace runtime_base
