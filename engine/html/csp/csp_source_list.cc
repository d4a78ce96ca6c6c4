/*
 * Answers questions about one parsed source list: whether it admits a URL, whether it admits all
 * inline content, and whether it is at least as strict as other lists. The constructor fills the
 * flags, nonces, hashes and sources through Parse, and the queries here read that state without
 * changing it. URL checks go from the '*' and 'self' flags down to the listed sources. Subsumes
 * folds the other lists into one combined allowance using the Intersect methods, then compares it
 * with this list. GetSources feeds that comparison by turning '*' and 'self' into ordinary
 * sources, so both sides can be compared source by source.
 */
#include "engine/html/csp/csp_source_list.h"

#include <utility>

#include "base/text/ascii_case.h"
#include "engine/heap/gc_allocation.h"
#include "engine/heap/gc_tracing.h"
#include "engine/heap/hash_functions.h"
#include "engine/heap/ref_string_utf8.h"
#include "engine/html/csp/csp_directive_type.h"
#include "runtime_base/strings/string_hasher.h"

namespace engine {
namespace {

// Spelt in lower case, the form ParseScheme keeps, because Matches compares these with the URL's
// scheme character by character.
constexpr char kHttp[] = "http";
constexpr char kHttps[] = "https";
constexpr char kWs[] = "ws";
constexpr char kWss[] = "wss";
constexpr char kFtp[] = "ftp";

RefString Text(const char* text) {
  RefString made;
  MakeRefString(&made, text);
  return made;
}

// Gives the same shape that Parse builds for a token such as "https:": a scheme with null host and
// path, port 0 and no wildcards.
CspSource* NewSchemeSource(CspPolicyHooks* policy, RefString scheme) {
  CspSource* source = AllocateCspSource();
  source->Fill(policy, std::move(scheme), RefString(), 0, RefString(), 0, 0);
  return source;
}

CspSource* FindInMap(const CspSchemeMap& map, const RefString& scheme) {
  // A source written without a scheme, such as "example.com", has a null one; it counts as not
  // found rather than being looked up.
  if (scheme.IsNull()) return nullptr;
  auto* bucket = map.Find(scheme.record());
  return bucket != nullptr ? bucket->value : nullptr;
}

CspSource* FindInMap(const CspSchemeMap& map, const char* scheme) {
  return FindInMap(map, Text(scheme));
}

void AddUnderScheme(CspSchemeMap* map, const RefString& scheme, CspSource* source) {
  if (scheme.IsNull()) return;
  map->Add(scheme.record(), source);
}

}  // namespace

CspHashValue CspHashValue::Make(int32_t algorithm, const uint8_t* bytes, uint32_t size) {
  // Must come before the copy below, since the digest array has room for exactly kCspMaxDigestSize
  // bytes.
  KILN_CHECK(size <= kCspMaxDigestSize, "a hash digest holds at most 64 bytes");
  CspHashValue value;
  value.algorithm = algorithm;
  value.size = size;
  // With size 0 nothing is copied, so `bytes` may then be null. Algorithm 0 with size 0 equals the
  // table's empty bucket and must not be added to a CspHashSet.
  if (size != 0) memcpy(value.digest, bytes, size);
  return value;
}

// Covers what operator== compares: the algorithm, and the digest up to `size`. Bytes past `size`
// affect neither, so equal keys hash alike.
uint32_t CspHashValueKeyTraits::Hash(const Key& key) {
  uint32_t algorithm_hash = HashInt32(static_cast<uint32_t>(key.algorithm));
  uint32_t digest_hash = runtime_base::ComputePlainStringHash8(key.digest, key.size);
  // Unsigned arithmetic wraps modulo 2^64 here; the upper half of the result becomes the hash.
  uint64_t mixed = uint64_t{algorithm_hash} * 0x476ad3e5f09409f7ull -
                   uint64_t{digest_hash} * 0x979dc38a03e94deull;
  return static_cast<uint32_t>(mixed >> 32);
}

CspSourceList* CspSourceList::Create(const RefString& name, const RefString& value,
                                     CspPolicyHooks* policy) {
  return MakeGarbageCollected<CspSourceList>(name, value, policy);
}

CspSourceList::CspSourceList(const RefString& name, const RefString& value, CspPolicyHooks* policy)
    : CspDirective(name, value, policy) {
  std::u16string units = CspWidenText(value);
  // The member initializers have run by now, so Parse starts from cleared flags and empty sets,
  // and just turns flags on and adds entries.
  Parse(units.data(), units.data() + units.size());
}

CspSourceList::~CspSourceList() = default;

void CspSourceList::Trace(runtime_base::GcTracer* tracer) const {
  CspDirective::Trace(tracer);
  // The sources live on the collected heap and must be reached from here to stay alive as long as
  // the list does.
  TraceVectorMember(sources_, tracer);
}

int32_t CspSourceList::directive_type() const { return GetDirectiveType(name()); }

bool CspSourceList::Matches(const runtime_base::ParsedUrl& url, int32_t redirect_status) const {
  // With the list's own type, a default-src list holding 'strict-dynamic' still matches by URL; it
  // refuses when the caller passes kCspScriptSrc to the other overload.
  return Matches(url, redirect_status, directive_type());
}

bool CspSourceList::Matches(const runtime_base::ParsedUrl& url, int32_t redirect_status,
                            int32_t effective_type) const {
  // Note: under 'strict-dynamic' scripts load by nonce, hash or through the script that asks for
  // them; the URL rules are ignored so that every check of the list refuses alike.
  if (allow_dynamic_ != 0 && effective_type == kCspScriptSrc) return false;
  // '*' covers the network schemes and the policy's own scheme. For "* data:" a data: URL fails
  // this test and is admitted by the listed "data:" source instead.
  if (allow_star_ != 0) {
    const std::string& scheme = url.scheme();
    if (scheme == kHttp || scheme == kHttps || scheme == kFtp || scheme == kWs || scheme == kWss ||
        (policy() != nullptr && policy()->SelfSchemeIs(scheme))) {
      return true;
    }
    return HasSourceMatchInList(url, redirect_status);
  }
  if (allow_self_ != 0 && policy() != nullptr) {
    CspSource* self = policy()->SelfSource();
    // 'self' is compared as if no redirect had happened, whatever `redirect_status` says; the
    // listed sources get the real status.
    if (self != nullptr && self->MatchesUrl(url, kCspNotRedirected)) return true;
  }
  return HasSourceMatchInList(url, redirect_status);
}

bool CspSourceList::HasSourceMatchInList(const runtime_base::ParsedUrl& url,
                                         int32_t redirect_status) const {
  for (CspSource* source : sources_) {
    if (source->MatchesUrl(url, redirect_status)) return true;
  }
  return false;
}

bool CspSourceList::AllowsAllInline() const {
  int32_t type = directive_type();
  if (type != kCspDefaultSrc && type != kCspScriptSrc && type != kCspStyleSrc) return false;
  // A nonce or hash switches 'unsafe-inline' off: "'unsafe-inline' 'nonce-abc'" gives false.
  // 'strict-dynamic' does so for script-src, but not for a default-src list asked here.
  return allow_inline_ != 0 && !HasHashOrNonce() && (type != kCspScriptSrc || allow_dynamic_ == 0);
}

// An empty value, "'none'", and a value whose tokens were all rejected end up the same here.
bool CspSourceList::IsNone() const {
  return sources_.size() == 0 && allow_self_ == 0 && allow_star_ == 0 && allow_inline_ == 0 &&
         allow_eval_ == 0 && allow_dynamic_ == 0 && allow_hashed_attributes_ == 0 &&
         !HasHashOrNonce();
}

// Listed sources come first, then the expanded keywords. With '*' set, 'self' adds no source of
// its own, because its whole scheme is added instead. The expanded scheme sources are allocated
// anew on each call.
std::vector<CspSource*> CspSourceList::GetSources(CspSource* self) const {
  std::vector<CspSource*> result(sources_.begin(), sources_.end());
  if (allow_star_ != 0) {
    for (const char* scheme : {kFtp, kWs, kHttp}) {
      result.push_back(NewSchemeSource(policy(), Text(scheme)));
    }
    if (self != nullptr) {
      std::string lower = RefStringToUtf8(self->scheme());
      // Parsed schemes are kept in lower case, so the scheme of `self` is brought to the same
      // form.
      for (char& c : lower) c = base::LowerAsciiUnit(c);
      result.push_back(NewSchemeSource(policy(), Text(lower.c_str())));
    }
  } else if (allow_self_ != 0 && self != nullptr) {
    result.push_back(self);
  }
  return result;
}

// An http source also stands for https, and ws for wss, but not the reverse: "http:" is entered
// under both http and https, "https:" under https alone.
void CspSourceList::AddSourceToSchemeMap(CspSchemeMap* map, CspSource* source) {
  const RefString& scheme = source->scheme();
  AddUnderScheme(map, scheme, source);
  if (scheme.EqualsCString(kHttp)) AddUnderScheme(map, Text(kHttps), source);
  if (scheme.EqualsCString(kWs)) AddUnderScheme(map, Text(kWss), source);
}

// Keeps the narrower side of each pair of scheme sources. With "http:" here and "https:" in
// `sources`, the https entry made for "http:" is found and the result is https. With the two
// swapped, the first lookup fails and the second branch yields https as well.
CspSchemeMap CspSourceList::IntersectSchemeSources(const std::vector<CspSource*>& sources) const {
  CspSchemeMap own;
  for (CspSource* source : sources_) {
    if (source->IsSchemeOnly()) AddSourceToSchemeMap(&own, source);
  }
  CspSchemeMap result;
  for (CspSource* other : sources) {
    if (!other->IsSchemeOnly()) continue;
    if (FindInMap(own, other->scheme()) != nullptr) {
      AddSourceToSchemeMap(&result, other);
    } else if (CspSource* https = FindInMap(own, kHttps);
               https != nullptr && other->scheme().EqualsCString(kHttp)) {
      AddUnderScheme(&result, Text(kHttps), https);
    } else if (CspSource* wss = FindInMap(own, kWss);
               wss != nullptr && other->scheme().EqualsCString(kWs)) {
      AddUnderScheme(&result, Text(kWss), wss);
    }
  }
  return result;
}

std::vector<CspSource*> CspSourceList::IntersectSources(
    const std::vector<CspSource*>& sources) const {
  // Scheme sources are settled first, because a scheme that both sides allow in full makes their
  // host sources under it redundant.
  CspSchemeMap schemes = IntersectSchemeSources(sources);
  std::vector<CspSource*> result;
  // One source per scheme family: the one under https or wss gives way to the one under http or
  // ws.
  bool has_http = FindInMap(schemes, kHttp) != nullptr;
  bool has_ws = FindInMap(schemes, kWs) != nullptr;
  schemes.ForEach([&](auto& bucket) {
    RefString scheme(bucket.key);
    if (has_http && scheme.EqualsCString(kHttps)) return;
    if (has_ws && scheme.EqualsCString(kWss)) return;
    result.push_back(bucket.value);
  });
  CspSource* self = policy() != nullptr ? policy()->SelfSource() : nullptr;
  for (CspSource* own : GetSources(self)) {
    // Already covered by a scheme source in the result. A source with no scheme is not found in
    // the map, so it goes on to be compared.
    if (FindInMap(schemes, own->scheme()) != nullptr) continue;
    CspSource* match = nullptr;
    for (CspSource* other : sources) {
      if (FindInMap(schemes, other->scheme()) != nullptr) continue;
      if (own->IsSchemeOnly()) {
        if (CspSource* both = other->IntersectWith(*own)) result.push_back(both);
      } else if (other->Subsumes(*own)) {
        // `other` allows everything `own` does, so `own` itself is the full intersection and no
        // further source can widen it.
        match = own;
        break;
      } else if (CspSource* both = other->IntersectWith(*own)) {
        match = both;
      }
    }
    if (match != nullptr) result.push_back(match);
  }
  return result;
}

CspNonceSet CspSourceList::IntersectNonces(const CspNonceSet& nonces) const {
  CspNonceSet result;
  if (nonces_.size() == 0 || nonces.size() == 0) return result;
  nonces_.ForEach([&](auto& bucket) {
    if (nonces.Contains(bucket.key)) result.Add(bucket.key);
  });
  return result;
}

CspHashSet CspSourceList::IntersectHashes(const CspHashSet& hashes) const {
  CspHashSet result;
  if (hashes_.size() == 0 || hashes.size() == 0) return result;
  hashes_.ForEach([&](auto& bucket) {
    if (hashes.Contains(bucket.key)) result.Add(bucket.key);
  });
  return result;
}

bool CspSourceList::SubsumesNoncesAndHashes(const CspNonceSet& nonces,
                                            const CspHashSet& hashes) const {
  // ForEach visits every bucket, so a miss is recorded in a flag instead of ending the walk. Empty
  // sets are subsumed by anything.
  bool subsumed = true;
  nonces.ForEach([&](auto& bucket) {
    if (!nonces_.Contains(bucket.key)) subsumed = false;
  });
  hashes.ForEach([&](auto& bucket) {
    if (!hashes_.Contains(bucket.key)) subsumed = false;
  });
  return subsumed;
}

bool CspSourceList::Subsumes(const std::vector<const CspSourceList*>& others) const {
  if (others.empty()) return false;
  const CspSourceList* first = others[0];
  // A first list that allows nothing leaves nothing to exceed. A later list of that kind needs no
  // test, since it clears the flags and empties the sets in the loop below.
  if (first->IsNone()) return true;

  // What the policies in force allow together.
  bool allow_inline = first->allow_inline_ != 0;
  bool allow_eval = first->allow_eval_ != 0;
  bool allow_dynamic = first->allow_dynamic_ != 0;
  bool allow_hashed_attributes = first->allow_hashed_attributes_ != 0;
  bool has_hash_or_nonce = first->HasHashOrNonce();
  // Intersecting a set with itself yields a copy, which the loop can then narrow without touching
  // `first`.
  CspNonceSet nonces = first->IntersectNonces(first->nonces_);
  CspHashSet hashes = first->IntersectHashes(first->hashes_);
  CspSource* first_self = first->policy() != nullptr ? first->policy()->SelfSource() : nullptr;
  std::vector<CspSource*> theirs = first->GetSources(first_self);
  // Keywords survive if each list has them; nonces, hashes and sources are narrowed list by list,
  // so `theirs` ends as what remains after all of them.
  for (size_t i = 1; i < others.size(); ++i) {
    const CspSourceList* other = others[i];
    allow_inline = allow_inline && other->allow_inline_ != 0;
    allow_eval = allow_eval && other->allow_eval_ != 0;
    allow_dynamic = allow_dynamic && other->allow_dynamic_ != 0;
    allow_hashed_attributes = allow_hashed_attributes && other->allow_hashed_attributes_ != 0;
    has_hash_or_nonce = has_hash_or_nonce && other->HasHashOrNonce();
    nonces = other->IntersectNonces(nonces);
    hashes = other->IntersectHashes(hashes);
    theirs = other->IntersectSources(theirs);
  }

  if (!SubsumesNoncesAndHashes(nonces, hashes)) return false;
  int32_t type = directive_type();
  if (type == kCspScriptSrc || type == kCspStyleSrc) {
    if (allow_eval && allow_eval_ == 0) return false;
    if (allow_hashed_attributes && allow_hashed_attributes_ == 0) return false;
    bool others_allow_all_inline =
        allow_inline && !has_hash_or_nonce && (type != kCspScriptSrc || !allow_dynamic);
    if (!AllowsAllInline() && others_allow_all_inline) return false;
  }
  if (type == kCspScriptSrc) {
    // 'strict-dynamic' makes this list ignore URL sources, so comparing them is pointless: the
    // others must have it too, or have no sources left.
    if (allow_dynamic_ != 0) return allow_dynamic || theirs.empty();
    if (allow_dynamic) return false;
  }

  // 'self' in this list is resolved to the origin of the first policy in force, so both sides mean
  // the same origin by it.
  std::vector<CspSource*> ours = GetSources(first_self);
  // No sources means no URL is allowed: if `theirs` is empty the answer is true, and if just
  // `ours` is empty it is false.
  if (ours.empty() || theirs.empty()) return theirs.empty();
  for (CspSource* their : theirs) {
    bool subsumed = false;
    for (CspSource* our : ours) {
      // One source of ours must cover the whole of `their`; partial covers by several are not
      // added up.
      if (our->Subsumes(*their)) {
        subsumed = true;
        break;
      }
    }
    if (!subsumed) return false;
  }
  return true;
}

// 'self' and '*' travel as flags and are not expanded as in GetSources. Nonces, hashes and the
// inline and eval keywords are not exported.
CspExportedSourceList CspSourceList::ExportForEmbedder() const {
  CspExportedSourceList exported;
  exported.allow_self = allow_self_;
  exported.allow_star = allow_star_;
  for (CspSource* source : sources_) {
    exported.sources.push_back(CspExportedSource{
        RefStringToUtf8(source->scheme()), RefStringToUtf8(source->host()), source->host_wildcard(),
        source->port(), source->port_wildcard(), RefStringToUtf8(source->path())});
  }
  return exported;
}

}  // namespace engine
