// The bar of one bucket in the text form of a histogram.
//
//   WriteAsciiBucketGraph(count, largest_count, &line);   // "------O" + padding
//
// A bar of `count / largest_count` times 72 dashes (rounded down after adding a half), a marker
// character, then spaces up to 72 columns (none when the bar is 72 or longer). Pure function.

#ifndef BASE_METRICS_ASCII_BUCKET_GRAPH_H_
#define BASE_METRICS_ASCII_BUCKET_GRAPH_H_

#include <string>

namespace base {

inline constexpr int kAsciiGraphWidth = 72;

void WriteAsciiBucketGraph(double count, double largest_count, std::string* out);

}  // namespace base

#endif  // BASE_METRICS_ASCII_BUCKET_GRAPH_H_
