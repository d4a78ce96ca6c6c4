// CspSourceList: the directive object of a content security policy whose value is a source list
// (script-src, style-src, default-src and the other fetch directives): its keyword flags, nonces,
// hash values and source expressions, parsed once from the value; whether it allows a URL or all
// inline content; and the embedded-enforcement comparison of lists.
//
//   CspSourceList* list = CspSourceList::Create(name, value, policy);  // "script-src" "'self' …"
//   if (list->Matches(runtime_base::ParsedUrl(url), kCspNotRedirected)) ...
//   bool inline_ok = list->AllowsAllInline();
//
// Nothing in a value is fatal: a token that does not parse is reported to the policy and
// skipped, and the rest is read. Under 'strict-dynamic' a list that governs scripts ignores its
// host and scheme sources, 'self' and '*': scripts are then allowed only by nonce, hash or by the
// script that loads them, never by URL. Built once, never changed. Collected heap; main thread
// only.

#ifndef ENGINE_HTML_CSP_CSP_SOURCE_LIST_H_
#define ENGINE_HTML_CSP_CSP_SOURCE_LIST_H_

#include <stdint.h>
#include <string.h>

#include <string>
#include <vector>

#include "engine/heap/gc_heap_vector.h"
#include "engine/heap/open_hash_table.h"
#include "engine/heap/ref_string.h"
#include "engine/html/csp/csp_directive.h"
#include "engine/html/csp/csp_source.h"
#include "runtime_base/url/parsed_url.h"

namespace engine {

// Hash-source algorithms: one bit each, OR-ed into a list's mask.
inline constexpr int32_t kCspHashSha256 = 4;
inline constexpr int32_t kCspHashSha384 = 8;
inline constexpr int32_t kCspHashSha512 = 16;
inline constexpr int32_t kCspHashEd25519 = 32;

inline constexpr uint32_t kCspMaxDigestSize = 64;

// One hash source: its algorithm bit and up to 64 digest bytes, held in the value itself.
struct CspHashValue {
  int32_t algorithm = 0;
  uint32_t size = 0;
  uint8_t digest[kCspMaxDigestSize] = {};

  // Requires size <= 64.
  static CspHashValue Make(int32_t algorithm, const uint8_t* bytes, uint32_t size);
  friend bool operator==(const CspHashValue& a, const CspHashValue& b) {
    return a.algorithm == b.algorithm && a.size == b.size &&
           memcmp(a.digest, b.digest, a.size) == 0;
  }
};

// Hash values by algorithm and digest bytes; the empty bucket is algorithm 0 with no digest, the
// deleted one algorithm -1.
struct CspHashValueKeyTraits {
  using Key = CspHashValue;
  static inline const Key kEmpty = {};
  static inline const Key kDeleted = {-1, 0, {}};
  static uint32_t Hash(const Key& key);
  static bool Equal(const Key& stored, const Key& key) { return stored == key; }
  static void Acquire(const Key&) {}
  static void Release(const Key&) {}
};

using CspNonceSet = OpenHashTable<RefStringKeyTraits>;
using CspHashSet = OpenHashTable<CspHashValueKeyTraits>;
// Scheme text to source; adding a scheme already there keeps the first source.
using CspSchemeMap = OpenHashTable<RefStringKeyTraits, CspSource*>;

// A source as the embedder reads it.
struct CspExportedSource {
  std::string scheme;
  std::string host;
  int32_t host_wildcard = 0;
  int32_t port = 0;
  int32_t port_wildcard = 0;
  std::string path;
};

struct CspExportedSourceList {
  uint8_t allow_self = 0;
  uint8_t allow_star = 0;
  std::vector<CspExportedSource> sources;
};

// Decodes a digest written in Base64 of either alphabet, padding optional; false (nothing
// appended) when it does not decode, or decodes to nothing or to more than 64 bytes.
bool ParseBase64Digest(std::u16string_view text, std::vector<uint8_t>* digest);

class CspSourceList : public CspDirective {
 public:
  // Parses `value` (may be null) as the list of the directive `name`, reporting to `policy`
  // (required).
  static CspSourceList* Create(const RefString& name, const RefString& value,
                               CspPolicyHooks* policy);
  CspSourceList(const RefString& name, const RefString& value, CspPolicyHooks* policy);
  ~CspSourceList() override;

  // Marks the policy, the source vector and its sources.
  void Trace(runtime_base::GcTracer* tracer) const override;

  // Matching.
  // Whether the list allows `url` by '*', 'self' or a source expression, for the list's own
  // directive. Under 'strict-dynamic' a script-src list allows no URL this way.
  bool Matches(const runtime_base::ParsedUrl& url, int32_t redirect_status) const;
  // The same for a list serving `effective_type` (a default-src list serving script-src takes
  // the script rules).
  bool Matches(const runtime_base::ParsedUrl& url, int32_t redirect_status,
               int32_t effective_type) const;
  // Whether one of the source expressions, in list order, matches.
  bool HasSourceMatchInList(const runtime_base::ParsedUrl& url, int32_t redirect_status) const;
  // Whether every inline script or style is allowed: default-src, script-src or style-src with
  // 'unsafe-inline', no nonce, no hash, and for script-src no 'strict-dynamic'.
  bool AllowsAllInline() const;
  // No sources, no keyword but 'report-sample', no nonce and no hash.
  bool IsNone() const;
  bool HasHashOrNonce() const { return nonces_.size() != 0 || hash_algorithms_used_ != 0; }

  // Embedded enforcement.
  // The sources with '*' and 'self' spelt out: '*' as ftp, ws and http and `self`'s scheme;
  // 'self' as `self` (may be null).
  std::vector<CspSource*> GetSources(CspSource* self) const;
  // Whether this list (a required policy's) allows no more than `others` (the policies in force)
  // allow together. False for no others.
  bool Subsumes(const std::vector<const CspSourceList*>& others) const;
  bool SubsumesNoncesAndHashes(const CspNonceSet& nonces, const CspHashSet& hashes) const;
  CspNonceSet IntersectNonces(const CspNonceSet& nonces) const;
  CspHashSet IntersectHashes(const CspHashSet& hashes) const;
  CspSchemeMap IntersectSchemeSources(const std::vector<CspSource*>& sources) const;
  std::vector<CspSource*> IntersectSources(const std::vector<CspSource*>& sources) const;
  static void AddSourceToSchemeMap(CspSchemeMap* map, CspSource* source);

  CspExportedSourceList ExportForEmbedder() const;

  // Parsing, over 16-bit characters [begin, end).
  void Parse(const char16_t* begin, const char16_t* end);
  bool ParseSourceExpression(const char16_t* begin, const char16_t* end, RefString* scheme,
                             RefString* host, int32_t* port, RefString* path,
                             int32_t* host_wildcard, int32_t* port_wildcard);
  static bool IsNoneValue(const char16_t* begin, const char16_t* end);
  // True with `*nonce` set, true with it left null (no nonce token), or false (malformed).
  static bool ParseNonce(const char16_t* begin, const char16_t* end, RefString* nonce);
  // True with the algorithm and digest, true with algorithm 0 (no hash token), or false.
  static bool ParseHash(const char16_t* begin, const char16_t* end, int32_t* algorithm,
                        std::vector<uint8_t>* digest);
  static bool ParseScheme(const char16_t* begin, const char16_t* end, RefString* scheme);
  static bool ParseHost(const char16_t* begin, const char16_t* end, RefString* host,
                        int32_t* host_wildcard);
  static bool ParsePort(const char16_t* begin, const char16_t* end, int32_t* port,
                        int32_t* port_wildcard);
  bool ParsePath(const char16_t* begin, const char16_t* end, RefString* path);

  // What the parser found.
  const GcHeapVector<CspSource*>& sources() const { return sources_; }
  bool allow_self() const { return allow_self_ != 0; }
  bool allow_star() const { return allow_star_ != 0; }
  bool allow_inline() const { return allow_inline_ != 0; }
  bool allow_eval() const { return allow_eval_ != 0; }
  bool allow_dynamic() const { return allow_dynamic_ != 0; }
  bool allow_hashed_attributes() const { return allow_hashed_attributes_ != 0; }
  bool report_sample() const { return report_sample_ != 0; }
  const CspNonceSet& nonces() const { return nonces_; }
  const CspHashSet& hashes() const { return hashes_; }
  uint8_t hash_algorithms_used() const { return hash_algorithms_used_; }
  // The directive type of the list's name.
  int32_t directive_type() const;

 private:
  GcHeapVector<CspSource*> sources_;
  uint8_t allow_self_ = 0;
  uint8_t allow_star_ = 0;
  uint8_t allow_inline_ = 0;
  uint8_t allow_eval_ = 0;
  uint8_t allow_dynamic_ = 0;
  uint8_t allow_hashed_attributes_ = 0;
  uint8_t report_sample_ = 0;
  CspNonceSet nonces_;
  CspHashSet hashes_;
  uint8_t hash_algorithms_used_ = 0;
};

}  // namespace engine

#endif  // ENGINE_HTML_CSP_CSP_SOURCE_LIST_H_
