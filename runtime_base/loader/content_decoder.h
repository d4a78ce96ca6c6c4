// Content decoding: the codings a response body may be sent in (gzip and deflate) and the
// decoder that turns such a body back into its bytes as it arrives.
//
//   runtime_base::ContentCoding coding = runtime_base::ContentCodingOf(headers);
//   auto decoder = runtime_base::ContentDecoder::Create(coding);   // null for kNone
//   size_t used, made;
//   if (!decoder->Decode(in, in_size, &used, out, out_size, &made))
//   Fail(kNetContentDecodingFailed);
//
// Names are compared without regard to ASCII case: "gzip" and "x-gzip" are gzip, "deflate" is
// deflate (a zlib stream, or a raw deflate stream as some servers send it). Anything else, and a
// body sent in more than one coding, is left as it came. The body is outside input: corrupt data
// is a false answer, never a crash, and the decoder never writes past the space it is given.
// One decoder belongs to one body on one thread.

#ifndef RUNTIME_BASE_LOADER_CONTENT_DECODER_H_
#define RUNTIME_BASE_LOADER_CONTENT_DECODER_H_

#include <stddef.h>

#include <memory>
#include <string_view>

#include "runtime_base/loader/response_headers.h"

namespace runtime_base {

enum class ContentCoding { kNone = 0, kDeflate = 1, kGzip = 2 };

// The coding of one name ("GZip" is gzip); kNone for names we do not decode.
ContentCoding ContentCodingFromName(std::string_view name);

// The coding of a body with these headers: that of the Content-Encoding header when it names
// exactly one coding we decode, else kNone.
ContentCoding ContentCodingOf(const ResponseHeaders& headers);

class ContentDecoder {
 public:
  // A decoder for `coding`; null for kNone.
  static std::unique_ptr<ContentDecoder> Create(ContentCoding coding);
  virtual ~ContentDecoder() = default;

  // Decodes from `input` into `output`: `*consumed` input bytes were used and `*produced` bytes
  // written. Output the decoder still holds comes out of a later call, even one with no input.
  // False when the data is not of the coding.
  virtual bool Decode(const char* input, size_t input_size, size_t* consumed, char* output,
                      size_t output_size, size_t* produced) = 0;
  // True once the coded stream has ended; later input is ignored.
  virtual bool finished() const = 0;
};

}  // namespace runtime_base

#endif  // RUNTIME_BASE_LOADER_CONTENT_DECODER_H_
