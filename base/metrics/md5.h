// MD5 digests of byte strings (RFC 1321), for identities such as histogram name hashes; not for
// security.
//
//   Md5Context context;
//   Md5Init(&context);
//   Md5Update(&context, data, size);        // any number of times
//   Md5Digest digest;
//   Md5Final(&digest, &context);            // the context is cleared afterwards
//   std::string hex = Md5DigestToHex(digest);
//   Md5HexOfText("abc", 3);                 // "900150983cd24fb0d6963f7d28e17f72"
//
// The compression is done by the process's cryptographic library; the context's layout, the
// buffering and the bit count are ours. A context belongs to one thread at a time; the functions
// share no state.

#ifndef BASE_METRICS_MD5_H_
#define BASE_METRICS_MD5_H_

#include <stddef.h>
#include <stdint.h>

#include <string>

namespace base {

struct Md5Context {
  uint32_t chaining[4];
  uint32_t bit_count[2];  // low word first
  uint8_t block[64];
};

struct Md5Digest {
  uint8_t bytes[16];
};

void Md5Init(Md5Context* context);
void Md5Update(Md5Context* context, const void* data, uint64_t length);
// Pads, writes the digest and clears the whole context to zero bytes.
void Md5Final(Md5Digest* digest, Md5Context* context);
// The compression of one 64-byte block.
void Md5Transform(Md5Context* context, const uint8_t block[64]);
// 32 lower-case hexadecimal digits, high nibble first.
std::string Md5DigestToHex(const Md5Digest& digest);
std::string Md5HexOfText(const char* text, uint64_t length);

}  // namespace base

#endif  // BASE_METRICS_MD5_H_
