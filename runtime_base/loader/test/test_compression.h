// Compressing bytes for tests of content decoding: gzip, zlib-wrapped deflate or raw deflate,
// made with zlib.
//
//   std::string body = runtime_base::CompressForTest("hello", runtime_base::TestCoding::kGzip);
//
// Any thread.

#ifndef RUNTIME_BASE_LOADER_TEST_TEST_COMPRESSION_H_
#define RUNTIME_BASE_LOADER_TEST_TEST_COMPRESSION_H_

#include <string>
#include <string_view>

namespace runtime_base {

enum class TestCoding { kGzip, kZlib, kRawDeflate };

std::string CompressForTest(std::string_view data, TestCoding coding);

}  // namespace runtime_base

#endif  // RUNTIME_BASE_LOADER_TEST_TEST_COMPRESSION_H_
