#include "runtime_base/loader/content_decoder.h"

#include <zlib.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include "base/text/ascii_case.h"
#include "runtime_base/loader/response_headers.h"

namespace runtime_base {
namespace {

// zlib's inflater. A deflate body is a zlib stream, or a raw deflate stream as some servers send
// it: its first two bytes tell which, so they are held until both are in.
class ZlibDecoder final : public ContentDecoder {
 public:
  explicit ZlibDecoder(ContentCoding coding) {
    if (coding == ContentCoding::kGzip) Begin(16 + MAX_WBITS);
  }
  ~ZlibDecoder() override {
    if (ready_) inflateEnd(&stream_);
  }

  bool Decode(const char* input, size_t input_size, size_t* consumed, char* output,
              size_t output_size, size_t* produced) override {
    *consumed = 0;
    *produced = 0;
    if (failed_) return false;
    if (finished_) {
      *consumed = input_size;
      return true;
    }
    if (!ready_) {
      size_t take = std::min(input_size, sizeof(head_) - head_size_);
      std::memcpy(head_ + head_size_, input, take);
      head_size_ += take;
      *consumed = take;
      input += take;
      input_size -= take;
      if (head_size_ < sizeof(head_)) return true;
      unsigned first = static_cast<unsigned char>(head_[0]);
      unsigned second = static_cast<unsigned char>(head_[1]);
      bool zlib = (first & 0x0f) == Z_DEFLATED && (first * 256 + second) % 31 == 0;
      if (!Begin(zlib ? MAX_WBITS : -MAX_WBITS)) return false;
      head_left_ = head_size_;
    }
    if (head_left_ > 0) {
      size_t used = 0;
      if (!Inflate(head_ + head_size_ - head_left_, head_left_, &used, output, output_size,
                   produced)) {
        return false;
      }
      head_left_ -= used;
      if (head_left_ > 0 || finished_) return true;
    }
    size_t used = 0;
    size_t made = 0;
    bool ok = Inflate(input, input_size, &used, output + *produced, output_size - *produced, &made);
    *consumed += used;
    *produced += made;
    return ok;
  }

  bool finished() const override { return finished_; }

 private:
  bool Begin(int window_bits) {
    ready_ = inflateInit2(&stream_, window_bits) == Z_OK;
    failed_ = !ready_;
    return ready_;
  }

  bool Inflate(const char* input, size_t input_size, size_t* consumed, char* output,
               size_t output_size, size_t* produced) {
    // zlib counts in 32-bit units; a larger call simply does part of the work.
    uInt in = static_cast<uInt>(std::min<size_t>(input_size, UINT_MAX));
    uInt out = static_cast<uInt>(std::min<size_t>(output_size, UINT_MAX));
    stream_.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(input));
    stream_.avail_in = in;
    stream_.next_out = reinterpret_cast<Bytef*>(output);
    stream_.avail_out = out;
    int result = inflate(&stream_, Z_NO_FLUSH);
    *consumed = in - stream_.avail_in;
    *produced = out - stream_.avail_out;
    if (result == Z_STREAM_END) {
      finished_ = true;
      return true;
    }
    // Z_BUF_ERROR only says that no progress was possible with what was given.
    if (result == Z_OK || result == Z_BUF_ERROR) return true;
    failed_ = true;
    return false;
  }

  z_stream stream_{};
  bool ready_ = false;
  bool failed_ = false;
  bool finished_ = false;
  char head_[2] = {};
  size_t head_size_ = 0;
  size_t head_left_ = 0;
};

}  // namespace

ContentCoding ContentCodingFromName(std::string_view name) {
  name = TrimHeaderSpaces(name);
  if (base::EqualIgnoringAsciiCase(name, "gzip") || base::EqualIgnoringAsciiCase(name, "x-gzip")) {
    return ContentCoding::kGzip;
  }
  if (base::EqualIgnoringAsciiCase(name, "deflate")) return ContentCoding::kDeflate;
  return ContentCoding::kNone;
}

ContentCoding ContentCodingOf(const ResponseHeaders& headers) {
  std::vector<std::string_view> codings;
  for (const auto& [name, value] : headers.headers()) {
    if (!base::EqualIgnoringAsciiCase(name, "content-encoding")) continue;
    std::string_view rest = value;
    while (true) {
      size_t comma = rest.find(',');
      std::string_view coding = TrimHeaderSpaces(rest.substr(0, comma));
      if (!coding.empty() && !base::EqualIgnoringAsciiCase(coding, "identity"))
        codings.push_back(coding);
      if (comma == std::string_view::npos) break;
      rest.remove_prefix(comma + 1);
    }
  }
  return codings.size() == 1 ? ContentCodingFromName(codings[0]) : ContentCoding::kNone;
}

std::unique_ptr<ContentDecoder> ContentDecoder::Create(ContentCoding coding) {
  switch (coding) {
    case ContentCoding::kNone:
      return nullptr;
    case ContentCoding::kDeflate:
    case ContentCoding::kGzip:
      return std::make_unique<ZlibDecoder>(coding);
  }
  return nullptr;
}

}  // namespace runtime_base
