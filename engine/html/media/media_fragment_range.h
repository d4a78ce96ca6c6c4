// MediaFragmentRange: the temporal fragment of a media resource address ("#t=10,20",
// "#t=npt:01:02:30.5,", ...), read in Normal Play Time as the media fragment syntax gives it:
// playback starts at the start time and pauses when it reaches the end time.
//
//   engine::MediaFragmentRange range(runtime_base::ParsedUrl("https://a.example/v.webm#t=10,20"));
//   range.ParseTimeRange();
//   range.state();       // kMediaFragmentTimeRangeFound
//   range.start();       // 10
//   range.end();         // 20
//
// Until parsed (and when the address has no valid time range) start and end are NaN: the media
// element then starts from 0 and has no end. The fragment is outside input: any text is read
// without fault, and a malformed time skips its parameter. A value type; any thread.

#ifndef ENGINE_HTML_MEDIA_MEDIA_FRAGMENT_RANGE_H_
#define ENGINE_HTML_MEDIA_MEDIA_FRAGMENT_RANGE_H_

#include <math.h>
#include <stddef.h>
#include <stdint.h>

#include <string>
#include <utility>
#include <vector>

#include "runtime_base/url/parsed_url.h"

namespace engine {

inline constexpr int32_t kMediaFragmentNotParsed = 0;
inline constexpr int32_t kMediaFragmentNoTimeRange = 1;
inline constexpr int32_t kMediaFragmentTimeRangeFound = 2;

class MediaFragmentRange {
 public:
  explicit MediaFragmentRange(runtime_base::ParsedUrl url) : url_(std::move(url)) {}

  // Fills the (name, value) pairs from the address's fragment: parameters separated by '&',
  // each split at its first '=' (a parameter without one is skipped), both parts
  // percent-decoded and kept only as well-formed UTF-8.
  void SplitFragmentPairs();
  // Reads every "t" pair in order (the last valid one wins) and sets the state, start and end;
  // the pairs are released afterwards.
  void ParseTimeRange();

  int32_t state() const { return state_; }
  double start() const { return start_; }
  double end() const { return end_; }
  const std::vector<std::pair<std::string, std::string>>& pairs() const { return pairs_; }

 private:
  runtime_base::ParsedUrl url_;
  int32_t state_ = kMediaFragmentNotParsed;
  double start_ = NAN;
  double end_ = NAN;
  std::vector<std::pair<std::string, std::string>> pairs_;
};

// Reads one Normal Play Time value at `*position` of `characters` (`length` of them): seconds
// ("10", "10.5"), minutes and seconds ("01:30") or hours, minutes and seconds ("1:02:03" is
// refused, "01:02:03.5" and "100:02:03" are read). True with `*out` set on success; on failure
// the position may have moved.
[[nodiscard]] bool ParseClockTime(const char* characters, size_t length, size_t* position,
                                  double* out);
// The run of ASCII digits at `*position` (empty when there is none); the position moves past it.
std::string ReadDigitRun(const char* characters, size_t length, size_t* position);
// A '.' at `*position` and the digits after it ("." alone when none follow), the position moved
// past them; the empty string when the character there is not '.'.
std::string ReadFractionRun(const char* characters, size_t length, size_t* position);

}  // namespace engine

#endif  // ENGINE_HTML_MEDIA_MEDIA_FRAGMENT_RANGE_H_
