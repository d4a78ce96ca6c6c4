/*
 * Turns integrity attribute text into a set of (digest text, algorithm) pairs and decides from it
 * whether fetched bytes may be used. The text is split at white space; each token passes the
 * prefix table and ParseIntegrityDigest, and what survives is stored undecoded. Matching then
 * takes the strongest algorithm in the set, hashes the bytes with it and decodes the stored texts
 * as it compares them. The entry points differ in whether they look at the response type and in
 * where a mismatch's text goes. Messages are only collected for the caller, who may pass null to
 * drop them.
 */
#include "engine/html/csp/subresource_integrity.h"

#include <string.h>

#include <algorithm>
#include <utility>

#include "base/text/base64.h"
#include "engine/heap/hash_functions.h"
#include "engine/heap/ref_string_utf8.h"
#include "runtime_base/url/parsed_url.h"

namespace engine {
namespace {

// The algorithm prefixes, searched in order: the names without and with the dash.
struct Prefix {
  const char* text;
  int32_t algorithm;
};
// Names are compared with exact case, so "SHA256-abc" finds no entry and counts as an unknown
// algorithm.
constexpr Prefix kPrefixes[] = {
    {"sha256", kIntegritySha256},  {"sha384", kIntegritySha384},  {"sha512", kIntegritySha512},
    {"sha-256", kIntegritySha256}, {"sha-384", kIntegritySha384}, {"sha-512", kIntegritySha512},
};

constexpr char kAttributeLead[] = "The integrity attribute '";

bool IsIntegritySpace(char c) {
  return c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r' || c == ' ';
}

bool IsDigestChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '+' ||
         c == '-' || c == '/' || c == '=' || c == '_';
}

// A feature of 0 adds the text alone, as the report of an unknown option does.
void Report(IntegrityMessages* messages, std::string text, uint16_t feature) {
  if (messages == nullptr) return;
  messages->console_errors.push_back(std::move(text));
  if (feature != 0) messages->features.push_back(feature);
}

void CountFeature(IntegrityMessages* messages, uint16_t feature) {
  if (messages != nullptr) messages->features.push_back(feature);
}

// A stronger algorithm has a larger code.
bool IsWeaker(int32_t a, int32_t b) { return a < b; }

// The digest text as bytes: Base64 in either alphabet, padding optional.
bool DecodeDigest(const std::string& text, DigestBuffer* out) {
  // Works on a copy because the set keeps the text as written. For example "b_-" becomes "b/+" and
  // is then padded to the four characters "b/+=" before decoding.
  std::string standard = text;
  for (char& c : standard) {
    if (c == '-') c = '+';
    if (c == '_') c = '/';
  }
  while (standard.size() % 4 != 0) standard.push_back('=');
  std::vector<uint8_t> bytes;
  if (!base::DecodeBase64(standard, &bytes)) return false;
  out->Append(bytes.data(), static_cast<uint32_t>(bytes.size()));
  return true;
}

// Appends instead of replacing, so `out` has to come in empty to end up as exactly the digest. A
// failure leaves it untouched, which lets the caller pass the same buffer again.
bool ComputeDigest(int32_t algorithm, const void* data, size_t size, DigestBuffer* out) {
  std::vector<uint8_t> bytes;
  if (!runtime_base::ComputeResourceDigest(algorithm, data, size, &bytes)) return false;
  out->Append(bytes.data(), static_cast<uint32_t>(bytes.size()));
  return true;
}

// The URL as messages show it: long ones elided in the middle.
std::string ElidedUrl(std::string_view url) {
  constexpr size_t kMaxShown = 150;
  if (url.size() <= kMaxShown) return std::string(url);
  // Keeps the first 75 characters and the last 72, which with the three dots make exactly 150: a
  // URL of 200 characters shows 0 to 74, then 128 to 199.
  return std::string(url.substr(0, kMaxShown / 2)) + "..." +
         std::string(url.substr(url.size() - kMaxShown / 2 + 3));
}

}  // namespace

void DigestBuffer::Append(const uint8_t* bytes, uint32_t count) {
  const uint8_t* start = bytes_.data();
  // The end of the range is exclusive: a pointer just past the stored bytes is not one of them.
  if (count != 0 && bytes >= start && bytes < start + bytes_.size()) {
    // From this buffer itself: the growth may move it, so copy by position.
    uint32_t offset = static_cast<uint32_t>(bytes - start);
    // A second buffer keeps the source bytes alive while `bytes_` grows; up to 64 of them fit
    // inline here.
    InlineVector<uint8_t, 64> copy;
    copy.AppendRange(bytes_.data() + offset, count);
    bytes_.AppendRange(copy.data(), count);
    return;
  }
  bytes_.AppendRange(bytes, count);
}

bool DigestBuffer::operator==(const DigestBuffer& other) const {
  // Comparing the sizes first keeps memcmp within both buffers, and two empty buffers are equal
  // without calling it.
  return size() == other.size() && (size() == 0 || memcmp(data(), other.data(), size()) == 0);
}

bool ParseIntegrityDigest(std::string_view attribute, size_t* position, size_t token_end,
                          std::string* digest) {
  // Scans with a local index so that a refusal leaves `*position` and `*digest` as they were.
  size_t end = *position;
  while (end < token_end && IsDigestChar(attribute[end])) ++end;
  // The bound is tested before the character is read, since `token_end` may be the end of the
  // attribute. Only the character set is checked here; whether the text decodes is found out when
  // matching, so "=a" passes this step.
  if (end == *position || (end < token_end && attribute[end] != '?')) return false;
  *digest = std::string(attribute.substr(*position, end - *position));
  *position = end;
  return true;
}

uint32_t IntegrityMetadataPairHash(uint32_t text_hash, int32_t algorithm) {
  // The hash is widened before the multiplication, and the unsigned arithmetic wraps by
  // definition. The upper half is returned because carries run upwards, so its bits depend on more
  // of the input than the low ones do.
  uint64_t mixed = uint64_t{text_hash} * 0x476ad3e5f09409f7ull -
                   uint64_t{HashInt32(static_cast<uint32_t>(algorithm))} * 0x979dc38a03e94deull;
  return static_cast<uint32_t>(mixed >> 32);
}

uint32_t IntegrityMetadataPairKeyTraits::Hash(const Key& key) {
  // Hashes the text and not the record's address, in step with Equal: pairs that compare equal
  // must hash alike or the table would store both.
  return IntegrityMetadataPairHash(runtime_base::RecordHash(key.digest), key.algorithm);
}

bool IntegrityMetadataPairKeyTraits::Equal(const Key& stored, const Key& key) {
  // The inexpensive algorithm test runs first. Texts are compared by content because equal digests
  // may sit in different records, unlike the pair's own operator==, which compares pointers.
  return stored.algorithm == key.algorithm && RefStringKeyTraits::Equal(stored.digest, key.digest);
}

void IntegrityMetadataSet::Add(const IntegrityMetadata& metadata) {
  // No expression has an empty digest; nothing is kept for one.
  if (metadata.digest.empty()) return;
  // The pair carries a bare record pointer, so this string must stay alive until the table call
  // returns.
  RefString digest;
  MakeRefStringFromUtf8(&digest, metadata.digest.data(), metadata.digest.size());
  table_.Add(IntegrityMetadataPair{digest.record(), metadata.algorithm});
}

bool IntegrityMetadataSet::Contains(const IntegrityMetadata& metadata) const {
  if (metadata.digest.empty()) return false;
  RefString digest;
  MakeRefStringFromUtf8(&digest, metadata.digest.data(), metadata.digest.size());
  return table_.Contains(IntegrityMetadataPair{digest.record(), metadata.algorithm});
}

int32_t IntegrityMetadataSet::StrongestAlgorithm() const {
  // Starting from the weakest code means that any stronger entry replaces it, whatever order the
  // table yields.
  int32_t strongest = kIntegritySha256;
  ForEach([&](const RefString&, int32_t algorithm) {
    if (algorithm != strongest && IsWeaker(strongest, algorithm)) strongest = algorithm;
  });
  return strongest;
}

int32_t ParseIntegrityAttribute(std::string_view text, IntegrityMetadataSet* set,
                                IntegrityMessages* messages) {
  *set = IntegrityMetadataSet();
  std::string attribute(text);
  size_t begin = 0;
  size_t end = attribute.size();
  while (begin < end && IsIntegritySpace(attribute[begin])) ++begin;
  while (end > begin && IsIntegritySpace(attribute[end - 1])) --end;
  // Trimmed before parsing, so the messages that quote the attribute show it without its outer
  // white space.
  attribute = attribute.substr(begin, end - begin);
  bool error = false;
  size_t position = 0;
  while (position < attribute.size()) {
    while (position < attribute.size() && IsIntegritySpace(attribute[position])) ++position;
    if (position == attribute.size()) break;
    size_t token_end = position;
    while (token_end < attribute.size() && !IsIntegritySpace(attribute[token_end])) ++token_end;
    std::string_view token(attribute.data() + position, token_end - position);

    // The algorithm: the first prefix followed by a dash.
    int32_t algorithm = 0;
    size_t digest_start = 0;
    for (const Prefix& prefix : kPrefixes) {
      std::string_view name(prefix.text);
      // The strict size test makes the read of the next character valid. "sha256" alone therefore
      // fails here, while "sha256-" passes with an empty digest that is refused below; "sha2567-x"
      // fails on the '7'.
      if (token.size() > name.size() && token.substr(0, name.size()) == name &&
          token[name.size()] == '-') {
        algorithm = prefix.algorithm;
        digest_start = position + name.size() + 1;
        break;
      }
    }
    // Zero stands for "no prefix matched", so no algorithm code may be zero.
    if (algorithm == 0) {
      // Unknown algorithms are skipped (a later standard may add them); a token with no dash
      // at all is no hash expression.
      bool has_dash = token.find('-') != std::string_view::npos;
      if (!has_dash) error = true;
      Report(messages,
             kAttributeLead + attribute +
                 (has_dash ? "' names a hash algorithm other than sha256, sha384 and sha512; "
                             "that expression is skipped."
                           : "' holds an expression without an algorithm name and a '-'; it "
                             "is skipped."),
             kIntegrityMalformedFeature);
      position = token_end;
      continue;
    }

    // The digest: Base64 characters up to the token's end or a question mark.
    size_t digest_end = digest_start;
    std::string digest;
    // On success `digest_end` is either the token's end or the position of a question mark; the
    // option handling below relies on that.
    if (!ParseIntegrityDigest(attribute, &digest_end, token_end, &digest)) {
      error = true;
      Report(
          messages,
          kAttributeLead + attribute + "' holds a digest that is not Base64 text; it is skipped.",
          kIntegrityMalformedFeature);
      position = token_end;
      continue;
    }

    // Options after a question mark are reported and otherwise ignored.
    if (digest_end < token_end) {
      size_t options_start = digest_end + 1;
      size_t options_end = options_start;
      // Takes printable ASCII only, so control and non-ASCII bytes never reach the message; the
      // option text shown ends at the first of them.
      while (options_end < token_end && attribute[options_end] >= 0x21 &&
             attribute[options_end] <= 0x7E) {
        ++options_end;
      }
      if (options_end > options_start) {
        Report(messages,
               "The integrity option '" +
                   attribute.substr(options_start, options_end - options_start) +
                   "' is not known and has no effect.",
               0);
      }
    }
    set->Add({std::move(digest), algorithm});
    position = token_end;
  }
  // The error flag matters only while the set is empty. "garbage sha512-abc" is parsed with one
  // entry, "garbage" has no valid metadata, and "md5-abc" is parsed with an empty set because an
  // unknown algorithm raises no error.
  return set->empty() && error ? kIntegrityNoValidMetadata : kIntegrityParsed;
}

bool MatchIntegrityMetadata(const IntegrityMetadataSet& set, const void* data, size_t size,
                            std::string_view url, IntegrityMessages* messages) {
  if (set.empty()) return true;
  int32_t strongest = set.StrongestAlgorithm();
  DigestBuffer digest;
  bool computed = false;
  bool matched = false;
  set.ForEach([&](const RefString& text, int32_t algorithm) {
    // ForEach has no early exit, so once an entry has matched the remaining visits return here.
    if (matched || algorithm != strongest) return;
    // The bytes are hashed at the first entry that needs it and the result is reused for the
    // others. If hashing fails nothing can match, so the resource is blocked.
    if (!computed && !(computed = ComputeDigest(strongest, data, size, &digest))) return;
    DigestBuffer expected;
    // An entry that does not decode cannot match but still counts as an expression: if no other
    // entry matches, the resource is blocked.
    if (!DecodeDigest(RefStringToUtf8(text), &expected)) return;
    matched = expected == digest;
  });
  if (matched) {
    CountFeature(messages, kIntegrityMatchedFeature);
    return true;
  }
  std::vector<uint8_t> sha256;
  std::string text;
  // Always SHA-256, whatever algorithm was compared, so this is a separate computation from the
  // one above.
  if (runtime_base::ComputeResourceDigest(kIntegritySha256, data, size, &sha256)) {
    text = "Blocked '" + ElidedUrl(url) +
           "': no digest of its integrity attribute matches its bytes, whose SHA-256 digest is '" +
           base::EncodeBase64(sha256.data(), sha256.size()) + "'.";
  } else {
    text = "Blocked '" + ElidedUrl(url) + "': the digest of its bytes could not be computed.";
  }
  Report(messages, std::move(text), kIntegrityMismatchedFeature);
  return false;
}

bool CheckIntegrityMetadata(const IntegrityMetadataSet& set,
                            runtime_base::FetchResponseType response_type, const void* data,
                            size_t size, std::string_view url, IntegrityMessages* messages) {
  // Tested before the set is looked at, so an opaque response is refused even for an empty set.
  if (response_type == runtime_base::FetchResponseType::kOpaque) {
    Report(messages,
           "Blocked '" + ElidedUrl(url) +
               "': it has an integrity attribute but comes from another origin that did not let "
               "this page read it (no CORS), so its bytes cannot be vouched for.",
           kIntegrityIneligibleFeature);
    return false;
  }
  return MatchIntegrityMetadata(set, data, size, url, messages);
}

bool CheckIntegrityAttribute(std::string_view integrity,
                             runtime_base::FetchResponseType response_type, const void* data,
                             size_t size, std::string_view url, IntegrityMessages* messages) {
  if (integrity.empty()) return true;
  IntegrityMetadataSet set;
  // Returns before the response type is considered: "garbage" lets an opaque response through,
  // whereas "md5-abc" goes on to the check and is refused there.
  if (ParseIntegrityAttribute(integrity, &set, messages) == kIntegrityNoValidMetadata) return true;
  return CheckIntegrityMetadata(set, response_type, data, size, url, messages);
}

bool CheckIntegrityWithReporter(std::string_view integrity, const void* data, size_t size,
                                std::string_view url, IntegrityMessages* reporter,
                                std::string* mismatch) {
  if (integrity.empty()) return true;
  IntegrityMetadataSet set;
  if (ParseIntegrityAttribute(integrity, &set, reporter) != kIntegrityParsed || set.empty()) {
    return true;
  }
  // A separate collector keeps the match's text apart from the parse's messages, so that only its
  // features are passed on to `reporter`.
  IntegrityMessages outcome;
  bool matched = MatchIntegrityMetadata(set, data, size, url, &outcome);
  if (reporter != nullptr) {
    reporter->features.insert(reporter->features.end(), outcome.features.begin(),
                              outcome.features.end());
  }
  // A mismatch leaves exactly one text in `outcome`. With a null `mismatch` it is dropped, and on
  // a match the caller's string is not touched.
  if (!matched && mismatch != nullptr && !outcome.console_errors.empty()) {
    *mismatch = std::move(outcome.console_errors.back());
  }
  return matched;
}

}  // namespace engine
