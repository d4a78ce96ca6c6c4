/*
 * Turns srcset text into candidates and picks the one that suits a device pixel ratio.
 * ParseSrcsetImpl cuts out each URL, hands the text after it to the tokenizer and then to the
 * descriptor reader, and appends only the candidates that pass. PickImageCandidate then fills in
 * densities, sorts, thins out equals and walks upward to its choice; the BestFit functions feed it
 * srcset candidates first and src last, an order its tie-breaking depends on. Candidates carry -1
 * for an unknown density until that step. The only state kept between calls is the installed cache
 * query, which is consulted only when a document is passed.
 */
#include "engine/html/elements/image_candidate.h"

#include <errno.h>
#include <math.h>
#include <stdint.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <type_traits>

#include "base/text/double_conversion.h"
#include "engine/bindings/contexts/script_source_location.h"
#include "engine/dom/names/console_message.h"
#include "engine/dom/nodes/document.h"
#include "engine/heap/ref_string_utf8.h"
#include "runtime_base/strings/string_storage.h"

namespace engine {
namespace {

// The reason texts below finish this sentence, so each starts in lower case and ends with a full
// stop.
constexpr char kSrcsetErrorLeadIn[] = "Failed parsing 'srcset' attribute value since ";
constexpr char kDroppedCandidateLeadIn[] = "Dropped srcset candidate ";

constexpr char kWidthAfterWidthOrDensity[] =
    "it has multiple 'w' descriptors or a mix of 'x' and 'w' descriptors.";
constexpr char kBadWidth[] = "its 'w' descriptor is invalid.";
constexpr char kHeightAfterHeightOrDensity[] =
    "it has multiple 'h' descriptors or a mix of 'x' and 'h' descriptors.";
constexpr char kBadHeight[] = "its 'h' descriptor is invalid.";
constexpr char kDensityAfterAnyDescriptor[] =
    "it has multiple 'x' descriptors or a mix of 'x' and 'w'/'h' descriptors.";
constexpr char kBadDensity[] = "its 'x' descriptor is invalid.";
constexpr char kUnknownDescriptor[] = "it has an unknown descriptor.";
constexpr char kHeightWithoutWidth[] = "it has an 'h' descriptor and no 'w' descriptor.";

// The one scheme whose resources are never fetched: its images count as cached.
constexpr char kNeverFetchedScheme[] = "data";

// Null until SetImageMemoryCacheQuery installs one; IsCachedOrNeverFetched tests for that before
// calling.
ImageMemoryCacheQuery g_cache_query = nullptr;

template <typename CharT>
bool IsSpace(CharT c) {
  // The five characters HTML counts as ASCII whitespace; a vertical tab or a no-break space stays
  // part of a URL or descriptor.
  return c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '\r';
}

// The code unit as an unsigned number (8-bit text comes as plain chars).
template <typename CharT>
uint32_t UnitOf(CharT c) {
  return static_cast<uint32_t>(static_cast<std::make_unsigned_t<CharT>>(c));
}

template <typename CharT>
bool IsDigit(CharT c) {
  return c >= '0' && c <= '9';
}

// The characters of `text` as one form or the other.
const char* CharactersOf(const RefString& text, const char*) {
  // The unnamed pointer parameter is never read: its type alone selects the 8-bit or the 16-bit
  // overload.
  return reinterpret_cast<const char*>(text.record()->Characters8());
}
const char16_t* CharactersOf(const RefString& text, const char16_t*) {
  return text.record()->Characters16();
}

// A value text of ASCII digits only as a base-10 integer of at least `minimum`; false when it is
// empty, holds anything else or leaves the 32-bit range.
template <typename CharT>
bool ParseDescriptorInteger(const CharT* begin, const CharT* end, int32_t minimum, int32_t* out) {
  if (begin == end) return false;
  int64_t value = 0;
  for (const CharT* p = begin; p != end; ++p) {
    if (!IsDigit(*p)) return false;
    value = value * 10 + (*p - '0');
    // Checking after every digit keeps the 64-bit value from overflowing however long the text is:
    // it is at most 2147483647 before the next multiplication by ten. So 99999999999 is refused at
    // its tenth digit, 9999999999.
    if (value > std::numeric_limits<int32_t>::max()) return false;
  }
  // The descriptor reader passes a minimum of 1, so "0w" is refused; a sign never gets this far
  // because it is not a digit.
  if (value < minimum) return false;
  *out = static_cast<int32_t>(value);
  return true;
}

// A decimal number that must start with '-', '.' or a digit and be finite and in range.
template <typename CharT>
bool ParseDescriptorDecimal(const CharT* begin, const CharT* end, double* out) {
  if (begin == end) return false;
  // Keeps out leading whitespace, a plus sign and words such as "inf", which a general number
  // parser may accept.
  if (*begin != '-' && *begin != '.' && !IsDigit(*begin)) return false;
  std::string ascii;
  for (const CharT* p = begin; p != end; ++p) {
    // Non-ASCII units must go before the narrowing cast, which could turn a 16-bit unit into an
    // unrelated ASCII character. An embedded zero would end the C string early.
    if (UnitOf(*p) > 0x7F || *p == 0) return false;
    ascii.push_back(static_cast<char>(*p));
  }
  const char* stop = nullptr;
  // Cleared first because errno keeps its value from earlier calls, and a stale ERANGE would
  // refuse a good number.
  errno = 0;
  const double value = base::StringToDouble(ascii.c_str(), &stop);
  // The parser has to consume the whole text, so trailing characters as in "1.5ab" refuse it, and
  // so does an overflow such as 1e999.
  if (stop != ascii.c_str() + ascii.size() || errno == ERANGE || !std::isfinite(value)) {
    return false;
  }
  *out = value;
  return true;
}

// A state machine over one candidate's descriptors. Whitespace ends a token and a comma ends the
// candidate, except inside parentheses, where both are ordinary characters. For "100w 10h, b.png"
// it appends "100w" and "10h" and leaves the position just after the comma.
template <typename CharT>
void SplitDescriptorsImpl(const CharT* chars, uint32_t* position, uint32_t end,
                          DescriptorTokens* tokens) {
  enum class State { kInDescriptor, kInParentheses, kAfterDescriptor };
  State state = State::kInDescriptor;
  uint32_t at = *position;
  uint32_t token_start = at;
  auto append_token = [&](uint32_t token_end) {
    // Skips empty tokens, which come up when a comma or the end follows directly, as in "a.png
    // ,b.png".
    if (token_end > token_start) tokens->Append({token_start, token_end - token_start});
  };
  for (;; ++at) {
    switch (state) {
      case State::kInDescriptor:
        if (at == end) {
          append_token(at);
          *position = at;
          return;
        }
        if (chars[at] == ',') {
          append_token(at);
          *position = at + 1;
          return;
        }
        if (IsSpace(chars[at])) {
          append_token(at);
          token_start = at;
          state = State::kAfterDescriptor;
        } else if (chars[at] == '(') {
          // The token start stays put, so "(1x 2x)" comes out as a single token with its
          // parentheses; its last character is then no known descriptor letter.
          state = State::kInParentheses;
        }
        break;
      case State::kInParentheses:
        // An unclosed parenthesis swallows the rest of the attribute, commas included, into one
        // token.
        if (at == end) {
          append_token(at);
          *position = at;
          return;
        }
        if (chars[at] == ')') state = State::kInDescriptor;
        break;
      case State::kAfterDescriptor:
        if (at == end) {
          *position = at;
          return;
        }
        if (!IsSpace(chars[at])) {
          token_start = at;
          state = State::kInDescriptor;
          // Cannot wrap below zero: this state is entered only after a whitespace character was
          // read, so the index is at least 1 here.
          --at;  // the character starts the token: read it again in the new state
        }
        break;
    }
  }
}

// Classifies each token by its last character, case-sensitively, and parses what precedes it. The
// -1 defaults in `out` double as "not seen yet", which is how repeats and forbidden mixes are
// found. On failure `out` may hold the descriptors read before the bad one.
template <typename CharT>
bool ReadDescriptorsImpl(const CharT* chars, const DescriptorTokens& tokens, DescriptorValues* out,
                         Document* document) {
  auto fail = [document](const char* message) {
    ReportSrcsetError(document, message);
    return false;
  };
  for (const DescriptorToken& token : tokens) {
    // An empty token has no last character to look at; the subtraction below would step before its
    // start.
    if (token.length == 0) continue;
    const CharT* begin = chars + token.start;
    const CharT* value_end = begin + token.length - 1;
    const CharT last = *value_end;
    if (last == 'w') {
      if (out->density >= 0 || out->width >= 0) return fail(kWidthAfterWidthOrDensity);
      // A bare "w" gives an empty value text and is refused here too.
      if (!ParseDescriptorInteger(begin, value_end, 1, &out->width)) return fail(kBadWidth);
    } else if (last == 'h') {
      // A width seen earlier is fine: w and h may appear together in either order.
      if (out->density >= 0 || out->height >= 0) return fail(kHeightAfterHeightOrDensity);
      if (!ParseDescriptorInteger(begin, value_end, 1, &out->height)) return fail(kBadHeight);
    } else if (last == 'x') {
      if (out->density >= 0 || out->height >= 0 || out->width >= 0) {
        return fail(kDensityAfterAnyDescriptor);
      }
      double density = 0;
      if (begin != value_end && *begin == '+') return fail(kBadDensity);
      // A value such as 1e300 is a finite double but too large for a float, so it is stopped
      // before the conversion.
      if (!ParseDescriptorDecimal(begin, value_end, &density) ||
          density > std::numeric_limits<float>::max()) {
        return fail(kBadDensity);
      }
      const float as_float = static_cast<float>(density);
      // Zero is allowed: "0x" gives density 0, while "-1x" is refused.
      if (as_float < 0) return fail(kBadDensity);
      out->density = as_float;
    } else {
      return fail(kUnknownDescriptor);
    }
  }
  // Checked only after all tokens, because the width may follow the height, as in "10h 100w".
  if (out->height >= 0 && out->width < 0) return fail(kHeightWithoutWidth);
  return true;
}

// Each round of the loop handles one candidate and leaves `at` behind it, so a refused candidate
// does not disturb the next one. Every candidate shares the attribute string and stores only
// offsets into it.
template <typename CharT>
void ParseSrcsetImpl(const RefString& attribute, const CharT* chars,
                     std::vector<SrcsetCandidate>* out, Document* document) {
  const uint32_t end = attribute.Length();
  uint32_t at = 0;
  while (at < end) {
    // Whitespace and commas between candidates.
    while (at < end && (IsSpace(chars[at]) || chars[at] == ',')) ++at;
    if (at == end) return;
    // The URL runs to the next whitespace.
    const uint32_t url_start = at;
    while (at < end && !IsSpace(chars[at])) ++at;
    // Commas inside the run belong to the URL: "a.png,b.png 2x" is one candidate with the URL
    // "a.png,b.png", and data URLs keep theirs. Only trailing commas are separators.
    uint32_t url_end = at;
    SrcsetCandidate candidate;
    candidate.string = attribute;
    candidate.url_start = url_start;
    if (chars[url_end - 1] == ',') {
      // A URL ending in commas ends its candidate: no descriptors.
      while (url_end > url_start && chars[url_end - 1] == ',') --url_end;
      if (url_end == url_start) continue;
      candidate.url_length = static_cast<int32_t>(url_end - url_start);
      // Replaces the struct's default of 1 with "unknown", which PickImageCandidate later
      // resolves.
      candidate.density = -1;
      out->push_back(std::move(candidate));
      continue;
    }
    candidate.url_length = static_cast<int32_t>(url_end - url_start);
    while (at < end && IsSpace(chars[at])) ++at;
    DescriptorTokens tokens;
    // Moves `at` past the candidate's closing comma whether or not its descriptors turn out valid.
    SplitDescriptors(chars, &at, end, &tokens);
    DescriptorValues values;
    if (!ReadDescriptors(chars, tokens, &values, document)) {
      if (document != nullptr) {
        document->CountFeatureUse(kSrcsetDroppedCandidateFeature);
        ReportSrcsetError(document,
                          std::string(kDroppedCandidateLeadIn) + RefStringToUtf8(candidate.Url()));
      }
      continue;
    }
    candidate.density = values.density >= 0 ? values.density : -1;
    // The height served only for validation and is not kept: "100w 10h" yields just the width 100.
    candidate.width = values.width >= 0 ? values.width : -1;
    out->push_back(std::move(candidate));
  }
}

// The whole src value becomes the URL, with no splitting at spaces or commas. An empty src gives
// length 0, so the candidate has no URL.
SrcsetCandidate SrcCandidate(const RefString& src) {
  SrcsetCandidate candidate;
  candidate.string = src;
  candidate.url_length = static_cast<int32_t>(src.Length());
  candidate.density = -1;
  candidate.width = -1;
  candidate.origin = SrcsetCandidate::kFromSrcAttribute;
  return candidate;
}

// Whether `document` holds the candidate's image already (or needs no fetch for it).
bool IsCachedOrNeverFetched(Document& document, const SrcsetCandidate& candidate) {
  // The query is asked with the resolved URL text, so a relative candidate URL has to be resolved
  // against the document first.
  const runtime_base::ParsedUrl url = document.ResolveUrl(candidate.Url());
  if (!url.is_valid()) return false;
  if (url.scheme() == kNeverFetchedScheme) return true;
  return g_cache_query != nullptr && g_cache_query(document, url.text());
}

ImageCandidate ToImageCandidate(const SrcsetCandidate& candidate) {
  ImageCandidate result;
  // Without a URL the result keeps its defaults: null URL, density 1, no width.
  if (!candidate.HasUrl()) return result;
  result.url = InternedString(candidate.Url());
  result.density = candidate.density;
  result.resource_width = candidate.width;
  // The origin constants of SrcsetCandidate and the source type of ImageCandidate must keep the
  // same values, 0 for srcset and 1 for src, since the number is carried over as it is.
  result.source_type = static_cast<uint32_t>(candidate.origin);
  return result;
}

}  // namespace

RefString SrcsetCandidate::Url() const {
  if (!HasUrl()) return RefString();
  // A candidate that spans its whole string, as one made from src does, returns that string
  // without building a new one.
  if (url_start == 0 && static_cast<uint32_t>(url_length) == string.Length()) return string;
  if (string.Is8Bit()) {
    return RefString::Adopt(runtime_base::MakeStringRecord8(
        string.record()->Characters8() + url_start, static_cast<uint32_t>(url_length)));
  }
  return MakeRefString16(string.record()->Characters16() + url_start,
                         static_cast<uint32_t>(url_length));
}

// These overloads give the tokenizer and the reader below ordinary declarations for both character
// widths; ParseSrcsetImpl reaches them by overload resolution.
void SplitDescriptors(const char* chars, uint32_t* position, uint32_t end,
                      DescriptorTokens* tokens) {
  SplitDescriptorsImpl(chars, position, end, tokens);
}

void SplitDescriptors(const char16_t* chars, uint32_t* position, uint32_t end,
                      DescriptorTokens* tokens) {
  SplitDescriptorsImpl(chars, position, end, tokens);
}

bool ReadDescriptors(const char* chars, const DescriptorTokens& tokens, DescriptorValues* out,
                     Document* document) {
  return ReadDescriptorsImpl(chars, tokens, out, document);
}

bool ReadDescriptors(const char16_t* chars, const DescriptorTokens& tokens, DescriptorValues* out,
                     Document* document) {
  return ReadDescriptorsImpl(chars, tokens, out, document);
}

void ReportSrcsetError(Document* document, const std::string& message) {
  if (document == nullptr || document->frame() == nullptr) return;
  ConsoleMessage console;
  console.source = kConsoleSourceOther;
  console.level = kConsoleLevelError;
  console.text = kSrcsetErrorLeadIn + message;
  // Without a script location the message is still sent, with its URL, line and column left at
  // their defaults.
  if (auto location = CaptureSourceLocation(document)) {
    console.url = RefStringToUtf8(location->url());
    console.line = location->line_number();
    console.column = location->column_number();
  }
  document->AddConsoleMessage(std::move(console));
}

void ParseSrcsetAttribute(const RefString& attribute, std::vector<SrcsetCandidate>* out,
                          Document* document) {
  if (attribute.IsEmpty()) return;
  if (attribute.Is8Bit()) {
    ParseSrcsetImpl(attribute, CharactersOf(attribute, static_cast<const char*>(nullptr)), out,
                    document);
  } else {
    ParseSrcsetImpl(attribute, CharactersOf(attribute, static_cast<const char16_t*>(nullptr)), out,
                    document);
  }
}

// Changes the caller's list: densities are written into it and it ends up sorted by density.
// Densities of width candidates are recomputed on each call, so they follow the source size given.
SrcsetCandidate PickImageCandidate(float device_pixel_ratio, float source_size,
                                   std::vector<SrcsetCandidate>& candidates, Document* document) {
  if (candidates.empty()) return SrcsetCandidate();
  // Densities of width candidates come from the source size; unknown ones are 1.
  bool has_widths = false;
  for (SrcsetCandidate& candidate : candidates) {
    if (candidate.width > 0) {
      // 800w at a source size of 400 becomes density 2.
      candidate.density = static_cast<float>(candidate.width) / source_size;
      has_widths = true;
    } else if (candidate.density < 0) {
      candidate.density = 1;
    }
  }
  // Stability matters: equal densities keep their list order, so the first one listed wins. As
  // callers append src last, "a.png" without a descriptor beats src when both have density 1.
  std::stable_sort(
      candidates.begin(), candidates.end(),
      [](const SrcsetCandidate& a, const SrcsetCandidate& b) { return a.density < b.density; });
  // One candidate per density, the first of its run; src never competes with widths.
  std::vector<const SrcsetCandidate*> kept;
  // NaN equals nothing, so the first candidate is never taken for a duplicate.
  float previous = std::numeric_limits<float>::quiet_NaN();
  for (const SrcsetCandidate& candidate : candidates) {
    const bool duplicate = candidate.density == previous;
    previous = candidate.density;
    if (duplicate) continue;
    // Beside widths, src is dropped even if its density fits better: with "b.png 100w" at source
    // size 400, b.png has density 0.25 and still wins over src at 1.
    if (has_widths && candidate.origin == SrcsetCandidate::kFromSrcAttribute) continue;
    // These pointers refer into `candidates`, which must not be resized or reordered from here on.
    kept.push_back(&candidate);
  }
  if (kept.empty()) return SrcsetCandidate();  // only a src candidate beside widths
  // The walk up the densities.
  size_t i = 0;
  // Finds the pair of neighbouring densities around the ratio, then decides between the two. With
  // densities 1, 2 and 3 and a ratio of 2.5, it steps past 1, compares 2 with 3, whose mean is
  // about 2.449, and takes 3. A ratio above every density ends at the highest one.
  while (i + 1 < kept.size()) {
    const float next = kept[i + 1]->density;
    if (device_pixel_ratio > next) {
      ++i;
      continue;
    }
    const float current = kept[i]->density;
    const float mean = sqrtf(current * next);
    // The first half covers low ratios: at 0.6 between 0.5 and 2 the mean is 1, yet 2 is taken
    // because 0.6 exceeds 0.5.
    if ((device_pixel_ratio <= kSrcsetHigherDensityThreshold && device_pixel_ratio > current) ||
        device_pixel_ratio >= mean) {
      ++i;
    }
    break;
  }
  // A higher density whose image is at hand costs nothing more.
  if (document != nullptr) {
    // Searches from the top down, so the highest density at hand wins, not the nearest. Densities
    // below the choice are not looked at.
    for (size_t j = kept.size() - 1; j > i; --j) {
      if (IsCachedOrNeverFetched(*document, *kept[j])) {
        i = j;
        break;
      }
    }
  }
  // Returned by value, with its own hold on the attribute string, so it outlives the callers'
  // local lists.
  return *kept[i];
}

SrcsetCandidate BestFitImageFromSrcset(float device_pixel_ratio, float source_size,
                                       const RefString& srcset, Document* document) {
  std::vector<SrcsetCandidate> candidates;
  ParseSrcsetAttribute(srcset, &candidates, document);
  return PickImageCandidate(device_pixel_ratio, source_size, candidates, document);
}

SrcsetCandidate BestFitImageFromAttributes(float device_pixel_ratio, float source_size,
                                           const RefString& src, const RefString& srcset,
                                           Document* document) {
  // A null srcset and an empty one differ: with null, src is returned directly and its density
  // stays -1, while with an empty srcset it goes through the picker and gets density 1.
  if (srcset.IsNull()) return src.IsNull() ? SrcsetCandidate() : SrcCandidate(src);
  std::vector<SrcsetCandidate> candidates;
  ParseSrcsetAttribute(srcset, &candidates, document);
  if (!src.IsEmpty()) candidates.push_back(SrcCandidate(src));
  return PickImageCandidate(device_pixel_ratio, source_size, candidates, document);
}

// Works on a copy of `candidate`, so the caller's density is untouched. If the candidate has a
// width, src is left out by the picker and the candidate's URL is returned.
RefString BestFitImageUrl(float device_pixel_ratio, float source_size, const RefString& src,
                          const SrcsetCandidate& candidate) {
  if (!candidate.HasUrl()) return src;
  std::vector<SrcsetCandidate> candidates = {candidate};
  if (!src.IsEmpty()) candidates.push_back(SrcCandidate(src));
  return PickImageCandidate(device_pixel_ratio, source_size, candidates, nullptr).Url();
}

// Replaces the previous query; passing null removes it, and then only data URLs count as cached.
void SetImageMemoryCacheQuery(ImageMemoryCacheQuery query) { g_cache_query = query; }

// This and the function below run the matching chooser and convert its result, interning the URL
// so that the stored choice no longer refers to a slice of the attribute.
ImageCandidate BestFitSourceForSrcset(const RefString& srcset, float device_pixel_ratio,
                                      float source_size, Document* document) {
  return ToImageCandidate(
      BestFitImageFromSrcset(device_pixel_ratio, source_size, srcset, document));
}

ImageCandidate BestFitSourceForImageAttributes(const RefString& src, const RefString& srcset,
                                               float device_pixel_ratio, float source_size,
                                               Document* document) {
  return ToImageCandidate(
      BestFitImageFromAttributes(device_pixel_ratio, source_size, src, srcset, document));
}

}  // namespace engine
