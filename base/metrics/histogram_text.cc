// The diagnostic text of bucketed histograms (plain and HTML).

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>

#include "base/metrics/ascii_bucket_graph.h"
#include "base/metrics/histogram.h"
#include "base/metrics/sample_vector.h"

namespace base {
namespace {

// Exponential buckets are compared by their count per unit of width, but no bucket counts as
// wider than this, so that the wide upper buckets are not flattened into nothing.
constexpr double kTransitionWidth = 5;

constexpr char kHtmlOpen[] = "<PRE>";
constexpr char kHtmlClose[] = "</PRE>";
constexpr char kHtmlLineBreak[] = "<br>";
constexpr char kTextLineBreak[] = "\n";
constexpr char kElision[] = "... ";

void AppendFormatted(std::string* out, const char* format, ...)
    __attribute__((format(printf, 2, 3)));

void AppendFormatted(std::string* out, const char* format, ...) {
  char text[256];
  va_list args;
  va_start(args, format);
  int written = std::vsnprintf(text, sizeof(text), format, args);
  va_end(args);
  if (written > 0)
    out->append(text, std::min<size_t>(static_cast<size_t>(written), sizeof(text) - 1));
}

// The count of bucket `index` in a snapshot of a bucketed histogram.
int32_t CountAt(const SampleStore& samples, size_t index) {
  return static_cast<const SampleVector&>(samples).GetCountAtIndex(index);
}

void WriteTextBody(const Histogram& histogram, std::string_view line_break, std::string* out) {
  std::unique_ptr<SampleStore> samples = histogram.CopySamples();
  const int32_t total = samples->TotalCount();
  const size_t buckets = histogram.BucketCount();

  // Header.
  AppendFormatted(out, "Histogram: %s recorded %d samples", histogram.name().c_str(), total);
  if (total != 0) {
    float mean = static_cast<float>(samples->sum()) / static_cast<float>(total);
    AppendFormatted(out, ", mean = %.1f", static_cast<double>(mean));
  }
  if (histogram.flags() != 0) {
    AppendFormatted(out, " (flags = 0x%x)", static_cast<unsigned>(histogram.flags()));
  }
  out->append(line_break);

  // Scale of the bars and width of the label column.
  double max_density = 0;
  size_t width = 1;
  for (size_t i = 0; i < buckets; ++i) {
    int32_t count = CountAt(*samples, i);
    max_density = std::max(max_density, histogram.BucketDensity(count, i));
    if (count != 0) width = std::max(width, histogram.BoundaryLabel(i).size() + 1);
  }

  int64_t remaining = total;
  int64_t past = 0;
  for (size_t i = 0; i < buckets; ++i) {
    int32_t count = CountAt(*samples, i);
    if (count <= 0 && !histogram.ShowsEmptyBucket(i)) continue;
    remaining -= count;
    std::string label = histogram.BoundaryLabel(i);
    out->append(label);
    if (label.size() < width + 1) out->append(width + 1 - label.size(), ' ');

    bool last = i + 1 == buckets;
    if (count > 0 || last || CountAt(*samples, i + 1) != 0) {
      WriteAsciiBucketGraph(histogram.BucketDensity(count, i), max_density, out);
      double scaled = static_cast<double>(past + count + remaining) / 100.0;
      auto percent = [scaled](double part) { return scaled > 0 ? part / scaled : 0.0; };
      AppendFormatted(out, "(%d = %3.1f%%)", count, percent(count));
      if (i > 0) AppendFormatted(out, " {%3.1f%%}", percent(static_cast<double>(past)));
      out->append(line_break);
      past += count;
      continue;
    }
    // An empty bucket followed by another: one elision line for the whole run (the last bucket
    // included when the run reaches it).
    while (i + 1 < buckets && CountAt(*samples, i + 1) == 0) ++i;
    out->append(kElision);
    out->append(line_break);
  }
}

}  // namespace

void Histogram::RenderText(std::string* out) const { WriteTextBody(*this, kTextLineBreak, out); }

void Histogram::RenderHtml(std::string* out) const {
  out->append(kHtmlOpen);
  WriteTextBody(*this, kHtmlLineBreak, out);
  out->append(kHtmlClose);
}

double Histogram::BucketDensity(int32_t count, size_t index) const {
  double width = static_cast<double>(Boundary(index + 1)) - Boundary(index);
  return count / std::min(kTransitionWidth, width);
}

std::string Histogram::BoundaryLabel(size_t index) const { return std::to_string(Boundary(index)); }

bool Histogram::ShowsEmptyBucket(size_t) const { return true; }

double LinearBucketHistogram::BucketDensity(int32_t count, size_t index) const {
  double width = static_cast<double>(Boundary(index + 1)) - Boundary(index);
  return count / width;
}

std::string LinearBucketHistogram::BoundaryLabel(size_t index) const {
  auto it = descriptions().find(Boundary(index));
  return it != descriptions().end() ? it->second : Histogram::BoundaryLabel(index);
}

bool LinearBucketHistogram::ShowsEmptyBucket(size_t index) const {
  return descriptions().find(Boundary(index)) == descriptions().end();
}

double ExplicitBucketHistogram::BucketDensity(int32_t count, size_t) const { return count; }

}  // namespace base
