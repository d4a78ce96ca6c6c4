// Integrity metadata: the hash expressions of a script's (later a style sheet's) `integrity`
// attribute, parsed into an IntegrityMetadataSet, and the check of fetched bytes against it:
// the resource may be used when the set holds no valid expression, or when one of the
// expressions of the strongest algorithm in the set matches the digest of the bytes.
//
//   IntegrityMessages messages;   // console errors and feature counts, for the caller to report
//   if (!engine::CheckIntegrityAttribute(integrity, document->origin(), bytes.data(),
//                                        bytes.size(), url, &messages)) {
//     ...   // blocked: fire `error` instead of running it
//   }
//
// Malformed metadata never blocks a resource on its own: unknown algorithms, tokens without an
// algorithm and invalid digests are reported and skipped. Only a valid expression whose digest
// does not match, or a response the document may not read (another origin's, unless CORS lets it
// read them: a page cannot vouch for bytes it cannot see), blocks. Pure functions of their
// arguments; a parsed set holds engine strings and stays on the thread that parsed it.

#ifndef ENGINE_HTML_CSP_SUBRESOURCE_INTEGRITY_H_
#define ENGINE_HTML_CSP_SUBRESOURCE_INTEGRITY_H_

#include <stddef.h>
#include <stdint.h>

#include <string>
#include <string_view>
#include <vector>

#include "engine/heap/buffer_vector.h"
#include "engine/heap/open_hash_table.h"
#include "engine/heap/ref_string.h"
#include "runtime_base/loader/cross_origin_fetch.h"
#include "runtime_base/loader/resource_digest.h"

namespace engine {

// Integrity algorithms, weakest first (the digest codes of the resource digest routine).
inline constexpr int32_t kIntegritySha256 = runtime_base::kResourceDigestSha256;
inline constexpr int32_t kIntegritySha384 = runtime_base::kResourceDigestSha384;
inline constexpr int32_t kIntegritySha512 = runtime_base::kResourceDigestSha512;

// Features counted by the check.
inline constexpr uint16_t kIntegrityMatchedFeature = 540;
inline constexpr uint16_t kIntegrityMismatchedFeature = 541;
inline constexpr uint16_t kIntegrityMalformedFeature = 542;
inline constexpr uint16_t kIntegrityIneligibleFeature = 838;

// ParseIntegrityAttribute's results.
inline constexpr int32_t kIntegrityParsed = 0;
inline constexpr int32_t kIntegrityNoValidMetadata = 1;

struct IntegrityMetadata {
  // The digest text as written (Base64, or its URL-safe form).
  std::string digest;
  int32_t algorithm = kIntegritySha256;
  bool operator==(const IntegrityMetadata&) const = default;
};

// One stored expression: the digest text's record (counted) and the algorithm. The empty bucket
// is (null, 0), the deleted one (all ones, -1).
struct IntegrityMetadataPair {
  RefStringRecord* digest = nullptr;
  int32_t algorithm = 0;
  friend bool operator==(const IntegrityMetadataPair& a, const IntegrityMetadataPair& b) {
    return a.digest == b.digest && a.algorithm == b.algorithm;
  }
};

// Pairs equal by digest text and algorithm, hashed with IntegrityMetadataPairHash.
struct IntegrityMetadataPairKeyTraits {
  using Key = IntegrityMetadataPair;
  static inline const Key kEmpty = {};
  static inline const Key kDeleted = {reinterpret_cast<RefStringRecord*>(~uintptr_t{0}), -1};
  static uint32_t Hash(const Key& key);
  static bool Equal(const Key& stored, const Key& key);
  static void Acquire(const Key& key) { AddRecordReference(key.digest); }
  static void Release(const Key& key) { DropRecordReference(key.digest); }
};

// The high 32 bits of (0x476ad3e5f09409f7 x text_hash - 0x979dc38a03e94de x HashInt32(algorithm))
// modulo 2^64, where text_hash is the digest text's 24-bit string hash.
uint32_t IntegrityMetadataPairHash(uint32_t text_hash, int32_t algorithm);

// The expressions of one attribute, each once, in a hash table keyed by (digest text,
// algorithm); iteration is in table order. The texts are engine strings, so a set belongs to the
// thread that made it.
class IntegrityMetadataSet {
 public:
  IntegrityMetadataSet() = default;
  IntegrityMetadataSet(IntegrityMetadataSet&&) noexcept = default;
  IntegrityMetadataSet& operator=(IntegrityMetadataSet&&) noexcept = default;

  // Adds `metadata` unless an equal expression is there already (or its digest is empty).
  void Add(const IntegrityMetadata& metadata);
  bool Contains(const IntegrityMetadata& metadata) const;
  bool empty() const { return table_.size() == 0; }
  size_t size() const { return table_.size(); }
  // Calls `visit(digest, algorithm)` for every expression, `digest` a RefString, in table order.
  template <typename Visitor>
  void ForEach(Visitor&& visit) const {
    table_.ForEach(
        [&](const auto& bucket) { visit(RefString(bucket.key.digest), bucket.key.algorithm); });
  }
  // The strongest algorithm among the entries (SHA-256 for an empty set).
  int32_t StrongestAlgorithm() const;

 private:
  OpenHashTable<IntegrityMetadataPairKeyTraits> table_;
};

// The bytes of one digest: up to 64 inline (a SHA-512 digest), more on the heap.
class DigestBuffer {
 public:
  // Appends `count` bytes; `bytes` may point into this buffer.
  void Append(const uint8_t* bytes, uint32_t count);
  uint32_t size() const { return bytes_.size(); }
  const uint8_t* data() const { return bytes_.data(); }
  bool operator==(const DigestBuffer& other) const;

 private:
  InlineVector<uint8_t, 64> bytes_;
};

// What a parse or a check has to tell the page: console errors (security source) and feature
// uses, in the order they arose.
struct IntegrityMessages {
  std::vector<std::string> console_errors;
  std::vector<uint16_t> features;
};

// Fills `set` from the attribute text (emptied first). kIntegrityNoValidMetadata when the set
// stayed empty and some token could not be parsed at all (no algorithm, or an invalid digest);
// else kIntegrityParsed. `messages` may be null.
int32_t ParseIntegrityAttribute(std::string_view text, IntegrityMetadataSet* set,
                                IntegrityMessages* messages);

// The digest of one expression: from `*position` (just past the algorithm's dash) the Base64
// characters (letters, digits, + - / = _) before `token_end`. False (nothing taken) when none is
// there, or when they stop before the token's end at anything but a question mark (the start of
// the options); else the text goes to `digest` and `*position` to where it stopped.
bool ParseIntegrityDigest(std::string_view attribute, size_t* position, size_t token_end,
                          std::string* digest);

// Whether the bytes match: an empty set matches; else one entry of the strongest algorithm
// whose digest decodes to the bytes' digest. On a mismatch `messages` gets why, with the
// SHA-256 digest the bytes have.
bool MatchIntegrityMetadata(const IntegrityMetadataSet& set, const void* data, size_t size,
                            std::string_view url, IntegrityMessages* messages);

// The check of a parsed set for a resource whose response the fetch layer typed `response_type`:
// false for an opaque response (another origin's that CORS did not let the document read), true
// for an empty set, else whether the bytes match.
bool CheckIntegrityMetadata(const IntegrityMetadataSet& set,
                            runtime_base::FetchResponseType response_type, const void* data,
                            size_t size, std::string_view url, IntegrityMessages* messages);

// The check of a resource fetched for an element with the attribute text `integrity`, whose
// response the fetch layer typed `response_type`: true (use it) for an empty text, for metadata
// with no valid expression, or for matching bytes; false for a mismatch, and for an opaque
// response (another origin's that CORS did not let the document read) unless parsing gave
// kIntegrityNoValidMetadata. `messages` may be null.
bool CheckIntegrityAttribute(std::string_view integrity,
                             runtime_base::FetchResponseType response_type, const void* data,
                             size_t size, std::string_view url, IntegrityMessages* messages);

// The check of bytes against an attribute text for a caller that reads the response itself (no
// eligibility question): true for an empty text, for metadata that parsed to nothing usable and
// for matching bytes. The parse's messages go to `reporter` (may be null); a mismatch's message to
// `*mismatch` instead, for the caller to place.
bool CheckIntegrityWithReporter(std::string_view integrity, const void* data, size_t size,
                                std::string_view url, IntegrityMessages* reporter,
                                std::string* mismatch);

}  // namespace engine

#endif  // ENGINE_HTML_CSP_SUBRESOURCE_INTEGRITY_H_
