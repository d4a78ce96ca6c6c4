#include "engine/html/csp/csp_source_list.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "base/text/base64.h"
#include "engine/heap/gc_collection.h"
#include "engine/heap/gc_root_handle.h"
#include "engine/heap/ref_string_utf8.h"
#include "engine/html/csp/csp_directive_type.h"
#include "engine/html/csp/subresource_integrity.h"
#include "engine/html/csp/test/recording_csp_policy.h"

namespace engine {
namespace {

// Wraps the out parameter of MakeRefString so that a string can be made inside an argument list.
// Only c_str() is passed on, so the text ends at the first NUL.
RefString SourceText(const std::string& text) {
  RefString made;
  MakeRefString(&made, text.c_str());
  return made;
}

std::string DescribeSource(const CspSource& source) {
  std::string text = RefStringToUtf8(source.scheme());
  if (source.IsSchemeOnly()) return text + ":";
  if (!text.empty()) text += "://";
  // A wildcard with an empty host is the bare "*"; with a host it is the "*." prefix.
  if (source.host_wildcard() != 0) text += source.host().IsEmpty() ? "*" : "*.";
  text += RefStringToUtf8(source.host());
  if (source.port_wildcard() != 0) text += ":*";
  // Port 0 means that the source names no port, so nothing is printed for it.
  if (source.port() != 0) text += ":" + std::to_string(source.port());
  return text + RefStringToUtf8(source.path());
}

// Flags, then sources, nonces and hashes, space-separated.
std::string Describe(const CspSourceList& list) {
  // The order of the parts is fixed here and not taken from the directive text, so expected
  // strings must list flags in this order, ahead of the sources.
  std::vector<std::string> parts;
  if (list.allow_self()) parts.push_back("self");
  if (list.allow_star()) parts.push_back("star");
  if (list.allow_inline()) parts.push_back("inline");
  if (list.allow_eval()) parts.push_back("eval");
  if (list.allow_dynamic()) parts.push_back("dynamic");
  if (list.allow_hashed_attributes()) parts.push_back("hashed-attributes");
  if (list.report_sample()) parts.push_back("sample");
  for (CspSource* source : list.sources()) parts.push_back(DescribeSource(*source));
  // Nonces are gathered apart and sorted, so the expected text does not depend on the order in
  // which the set is walked.
  std::vector<std::string> nonces;
  list.nonces().ForEach([&](const auto& bucket) {
    nonces.push_back("nonce:" + RefStringToUtf8(RefString(bucket.key)));
  });
  std::sort(nonces.begin(), nonces.end());
  parts.insert(parts.end(), nonces.begin(), nonces.end());
  // A hash shows its algorithm bit and digest length, not its bytes: sha256 with 32 bytes reads
  // "hash:4/32". Hashes are not sorted, so a row with several of them would depend on the set's
  // order.
  list.hashes().ForEach([&](const auto& bucket) {
    parts.push_back("hash:" + std::to_string(bucket.key.algorithm) + "/" +
                    std::to_string(bucket.key.size));
  });
  std::string text;
  for (const std::string& part : parts) text += (text.empty() ? "" : " ") + part;
  return text;
}

// Makes a digest of a chosen length without hashing anything. The fill byte tells apart digests of
// equal length, as the subsumption cases need.
std::string Base64Run(size_t count, uint8_t fill) {
  std::vector<uint8_t> bytes(count, fill);
  return base::EncodeBase64(bytes.data(), bytes.size());
}

// gtest builds a new fixture for each test, so every test starts with its own policy and no state
// from the tests before it.
class CspSourceListTest : public ::testing::Test {
 protected:
  // What the test made dies with it: a collection finalizes it (no engine pointer is on the
  // stack between tests).
  void TearDown() override { (void)CollectGarbageNow(); }

  // Parsing happens inside Create, so any reports are already in the policy when this returns. The
  // name matters as well as the value, since some keywords act only under certain directives.
  CspSourceList* List(const std::string& value, const std::string& name = "script-src") {
    return CspSourceList::Create(SourceText(name), SourceText(value), policy);
  }
  // Parses a new list on each call and asks it about a request that was not redirected, without
  // naming an effective directive.
  bool Matches(const std::string& value, const std::string& url,
               const std::string& name = "script-src") {
    return List(value, name)->Matches(runtime_base::ParsedUrl(url), kCspNotRedirected);
  }

  // Shared by the lists that List makes, so reports from several parses add up in it. Its URL
  // makes 'self' mean https on the default port of self.example.
  RecordingCspPolicy* policy = RecordingCspPolicy::Create("https://self.example");
};

// A token that fails to parse leaves a report and adds nothing to the list, while a path cut at
// '?' or '#' is reported and its source kept. 'none' counts only when it stands alone: beside
// 'self' it is reported as invalid and 'self' still applies.
TEST_F(CspSourceListTest, ParsesValues) {
  const std::string digest32 = Base64Run(32, 0xFB);  // holds '+' and '/'
  std::string url_safe = digest32;
  // Three 0xFB bytes encode to "+/v7", which becomes "-_v7" here: the same bits in the URL-safe
  // alphabet.
  for (char& c : url_safe) c = c == '+' ? '-' : c == '/' ? '_' : c;
  struct Case {
    std::string value;
    // Written in the form Describe returns; empty means that nothing was kept. The digest length
    // is bounded but not tied to the algorithm: "YWI" under sha256 is kept as "hash:4/2", while 65
    // bytes under sha512 are refused.
    std::string parsed;
    // Compared as a whole, so a missing, extra or reordered report fails the row.
    std::vector<std::string> reports;
  } cases[] = {
      {"", "", {}},
      {"'none'", "", {}},
      {"  'NONE'\t ", "", {}},
      {"'none' 'self'", "self", {"invalid source script-src: 'none'"}},
      {"*", "star", {}},
      {"'SELF' 'Unsafe-Inline' 'unsafe-eval' 'strict-dynamic' 'unsafe-hashed-attributes' "
       "'report-sample'",
       "self inline eval dynamic hashed-attributes sample",
       {}},
      // Hosts.
      {"*.a.example", "*.a.example", {}},
      {"*a.example", "", {"invalid source script-src: *a.example"}},
      {"HTTPS://Mixed.Example", "https://mixed.example", {}},
      {"1.2.3.4", "1.2.3.4", {}},
      {"a..example", "", {"invalid source script-src: a..example"}},
      {"a.example.", "", {"invalid source script-src: a.example."}},
      {"a_b.example", "", {"invalid source script-src: a_b.example"}},
      // Schemes.
      {"https:", "https:", {}},
      {"Data:", "data:", {}},
      {"https://", "", {"invalid source script-src: https://"}},
      {"https:/a.example", "", {"invalid source script-src: https:/a.example"}},
      {"1http://a.example", "", {"invalid source script-src: 1http://a.example"}},
      {"https:///p", "", {"invalid source script-src: https:///p"}},
      // Ports.
      {"a.example:*", "a.example:*", {}},
      {"https://a.example:8080", "https://a.example:8080", {}},
      {"a.example:12x", "", {"invalid source script-src: a.example:12x"}},
      {"https://a.example:", "", {"invalid source script-src: https://a.example:"}},
      {"a.example:99999999999", "", {"invalid source script-src: a.example:99999999999"}},
      // A bare wildcard host is a source of its own.
      {"*:8080 https://*", "*:8080 https://*", {}},
      // Paths stop at a query or fragment, which is reported.
      {"https://a.example/p/", "https://a.example/p/", {}},
      {"a.example/p?q=1", "a.example/p", {"invalid path character script-src: /p?q=1 at ?"}},
      {"a.example/p#f", "a.example/p", {"invalid path character script-src: /p#f at #"}},
      {"a.example/%7Eu/", "a.example/~u/", {}},
      // A host naming a directive is reported and kept.
      {"style-src", "style-src", {"directive as source script-src: style-src"}},
      // Nonces.
      {"'nonce-abc+/='", "nonce:abc+/=", {}},
      {"'NONCE-x' 'nonce-y'", "nonce:x nonce:y", {}},
      {"'nonce-abc", "", {"invalid source script-src: 'nonce-abc"}},
      {"'nonce-'", "", {"invalid source script-src: 'nonce-'"}},
      {"'nonce-a!'", "", {"invalid source script-src: 'nonce-a!'"}},
      {"'nonce", "", {"invalid source script-src: 'nonce"}},
      // Hashes.
      {"'sha256-" + digest32 + "'", "hash:4/32", {}},
      {"'SHA-384-" + Base64Run(48, 1) + "'", "hash:8/48", {}},
      {"'sha512-" + Base64Run(64, 2) + "'", "hash:16/64", {}},
      {"'sha512-" + Base64Run(65, 2) + "'",
       "",
       {"invalid source script-src: 'sha512-" + Base64Run(65, 2) + "'"}},
      {"'sha256-YWI==='", "", {"invalid source script-src: 'sha256-YWI==='"}},
      {"'sha256-YWI'", "hash:4/2", {}},
      {"'sha256-a'", "", {"invalid source script-src: 'sha256-a'"}},
      {"'sha256-'", "", {"invalid source script-src: 'sha256-'"}},
      {"'sha256-YWI", "", {"invalid source script-src: 'sha256-YWI"}},
      // The rest of the list is read after a bad token.
      {"!! 'self' https:", "self https:", {"invalid source script-src: !!"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    // Must run before the list is made: reports are added during parsing, and those of earlier
    // rows would otherwise count against this one.
    policy->reports.clear();
    CspSourceList* list = List(c.value);
    EXPECT_EQ(Describe(*list), c.parsed);
    EXPECT_EQ(policy->reports, c.reports);
  }

  // The URL-safe alphabet gives the same hash value as the standard one.
  CspSourceList* standard = List("'sha256-" + digest32 + "'");
  CspSourceList* safe = List("'sha256-" + url_safe + "'");
  // Were the two spellings equal, the comparison below would prove nothing about the alphabets.
  ASSERT_NE(digest32, url_safe);
  // An empty set would run the lambda zero times and let the check inside it pass unseen.
  ASSERT_EQ(safe->hashes().size(), 1u);
  safe->hashes().ForEach(
      [&](const auto& bucket) { EXPECT_TRUE(standard->hashes().Contains(bucket.key)); });
  EXPECT_EQ(safe->hash_algorithms_used(), kCspHashSha256);
}

// The kept text is the name, one space and the value as written. The double space inside the value
// survives, so the text is not rebuilt from the parsed sources.
TEST_F(CspSourceListTest, KeepsTheDirectiveText) {
  CspSourceList* list = List("'self'  https:", "img-src");
  EXPECT_TRUE(list->name().EqualsCString("img-src"));
  EXPECT_TRUE(list->text().EqualsCString("img-src 'self'  https:"));
  EXPECT_EQ(list->directive_type(), kCspImgSrc);
}

TEST_F(CspSourceListTest, HashDigestsDecodeInBothAlphabets) {
  std::vector<uint8_t> digest;
  // '-' is 62, '_' is 63 and '8' is 60, which gives the bits 111110 111111 111100. The first
  // sixteen are 0xFB 0xFF, and the two left over are zero. No padding is needed.
  EXPECT_TRUE(ParseBase64Digest(u"-_8", &digest));
  EXPECT_EQ(digest, (std::vector<uint8_t>{0xFB, 0xFF}));
  EXPECT_FALSE(ParseBase64Digest(u"", &digest));
  // One character carries six bits, too few for a byte.
  EXPECT_FALSE(ParseBase64Digest(u"a", &digest));
  // The size still stems from the first call: a failed parse does not empty the output, so a
  // caller must go by the returned bool.
  EXPECT_EQ(digest.size(), 2u);
}

TEST_F(CspSourceListTest, HashSourcesMeetIntegrityMetadata) {
  // A request's integrity pairs, decoded and given the hash-source bits, are found in the list's
  // hash set whichever alphabet either side wrote.
  std::string digest = Base64Run(32, 0xFB);
  std::string url_safe = digest;
  for (char& c : url_safe) c = c == '+' ? '-' : c == '/' ? '_' : c;
  CspSourceList* list = List("'sha256-" + url_safe + "'");
  IntegrityMetadataSet set;
  // The same digest is listed under two algorithms, so one pair should be found and the other
  // should differ from the list's hash by its algorithm alone.
  ASSERT_EQ(ParseIntegrityAttribute("sha256-" + digest + " sha384-" + digest, &set, nullptr),
            kIntegrityParsed);
  std::vector<bool> found;
  set.ForEach([&](const RefString& text, int32_t algorithm) {
    // Integrity metadata and hash sources have separate algorithm constants, and the algorithm is
    // part of the hash value, so it has to be translated before the lookup.
    int32_t bit = algorithm == kIntegritySha256   ? kCspHashSha256
                  : algorithm == kIntegritySha384 ? kCspHashSha384
                                                  : kCspHashSha512;
    // ParseBase64Digest is given UTF-16 here, so the characters are copied over one by one.
    std::u16string units(text.Length(), u' ');
    for (uint32_t i = 0; i < text.Length(); ++i) units[i] = text[i];
    std::vector<uint8_t> bytes;
    // A failed ASSERT leaves only this lambda. The pair then adds nothing to found, and the
    // comparison after the loop fails too.
    ASSERT_TRUE(ParseBase64Digest(units, &bytes));
    found.push_back(list->hashes().Contains(
        CspHashValue::Make(bit, bytes.data(), static_cast<uint32_t>(bytes.size()))));
  });
  // Sorting removes the set's walking order from the result: false for sha384, true for sha256.
  std::sort(found.begin(), found.end());
  EXPECT_EQ(found, (std::vector<bool>{false, true}));
}

TEST_F(CspSourceListTest, StarMatchesTheNetworkSchemesAndSelfScheme) {
  struct Case {
    const char* url;
    bool matches;
  } cases[] = {
      {"http://any.example/", true}, {"https://any.example/", true}, {"ftp://any.example/", true},
      {"ws://any.example/", true},   {"wss://any.example/", true},   {"data:text/plain,x", false},
      {"blob:https://a/1", false},   {"file:///etc/passwd", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.url);
    EXPECT_EQ(Matches("*", c.url, "img-src"), c.matches);
    // 'self' beside '*' changes nothing.
    EXPECT_EQ(Matches("* 'self'", c.url, "img-src"), c.matches);
  }
  // Other schemes need a source of their own.
  EXPECT_TRUE(Matches("* data:", "data:text/plain,x", "img-src"));

  // The protected resource's own scheme is covered too.
  RecordingCspPolicy* file_policy = RecordingCspPolicy::Create("file:///home/u/app.html");
  CspSourceList* list = CspSourceList::Create(SourceText("img-src"), SourceText("*"), file_policy);
  EXPECT_TRUE(list->Matches(runtime_base::ParsedUrl("file:///x.png"), kCspNotRedirected));
}

// Scheme, host and port must all agree with the policy's URL. Port 8443 fails because the policy's
// URL implies 443, and http fails because a match may move up to https but not down.
TEST_F(CspSourceListTest, SelfMatchesTheProtectedOrigin) {
  EXPECT_TRUE(Matches("'self'", "https://self.example/a.js"));
  EXPECT_FALSE(Matches("'self'", "https://other.example/a.js"));
  EXPECT_FALSE(Matches("'self'", "http://self.example/a.js"));
  EXPECT_FALSE(Matches("'self'", "https://self.example:8443/a.js"));
  EXPECT_FALSE(Matches("", "https://self.example/a.js"));
  EXPECT_TRUE(Matches("'self' https://b.example", "https://b.example/"));
}

// The first source has an exact path, so a direct request for /else is refused. After a redirect
// the path is left out and scheme, host and port decide, so the same list accepts the same URL.
TEST_F(CspSourceListTest, SourcesMatchInListOrderWithRedirects) {
  CspSourceList* list = List("https://a.example/only https://b.example");
  runtime_base::ParsedUrl other_path("https://a.example/else");
  EXPECT_FALSE(list->Matches(other_path, kCspNotRedirected));
  EXPECT_TRUE(list->Matches(other_path, kCspRedirected));
  // The first source fails on its host, so this passes only if the search goes on to the second.
  EXPECT_TRUE(list->HasSourceMatchInList(runtime_base::ParsedUrl("https://b.example/x"),
                                         kCspNotRedirected));
}

TEST_F(CspSourceListTest, StrictDynamicIgnoresUrlsOfScripts) {
  // The host source, 'self', the star and the scheme stand beside the keyword to show that none of
  // them lets a script URL through.
  const std::string value = "'strict-dynamic' https://a.example 'self' * https:";
  const std::string url = "https://a.example/x.js";
  EXPECT_FALSE(Matches(value, url, "script-src"));
  // The control: without the keyword, the host source alone accepts this URL.
  EXPECT_TRUE(Matches("https://a.example", url, "script-src"));
  // Outside scripts the keyword means nothing.
  EXPECT_TRUE(Matches(value, url, "style-src"));
  EXPECT_TRUE(Matches(value, url, "img-src"));
  // A default-src list serving scripts takes the script rules; serving anything else not.
  CspSourceList* fallback = List(value, "default-src");
  runtime_base::ParsedUrl parsed(url);
  EXPECT_TRUE(fallback->Matches(parsed, kCspNotRedirected));
  // The third argument names the directive that the list stands in for. Left out, as in the call
  // before, a default-src list is not treated as a script list, so the keyword takes effect only
  // if the caller passes kCspScriptSrc.
  EXPECT_FALSE(fallback->Matches(parsed, kCspNotRedirected, kCspScriptSrc));
  EXPECT_TRUE(fallback->Matches(parsed, kCspNotRedirected, kCspImgSrc));
}

// 'unsafe-inline' is needed, under a script, style or default directive. A nonce or hash beside it
// cancels it, as it does for script-src with 'nonce-x'. 'strict-dynamic' cancels it for script-src
// but not for style-src or default-src.
TEST_F(CspSourceListTest, AllowsAllInline) {
  const std::string hash = "'sha256-" + Base64Run(32, 7) + "'";
  struct Case {
    const char* name;
    std::string value;
    bool allows;
  } cases[] = {
      {"script-src", "'unsafe-inline'", true},
      {"style-src", "'unsafe-inline'", true},
      {"default-src", "'unsafe-inline'", true},
      {"img-src", "'unsafe-inline'", false},
      {"script-src", "'self'", false},
      {"script-src", "'unsafe-inline' 'nonce-x'", false},
      {"style-src", "'unsafe-inline' " + hash, false},
      {"script-src", "'unsafe-inline' 'strict-dynamic'", false},
      {"style-src", "'unsafe-inline' 'strict-dynamic'", true},
      {"default-src", "'unsafe-inline' 'strict-dynamic'", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " " + c.value);
    EXPECT_EQ(List(c.value, c.name)->AllowsAllInline(), c.allows);
  }
}

// IsNone tells whether the list allows nothing, not whether 'none' was written. 'report-sample'
// grants nothing, so a list of it alone still counts as none, while a nonce or 'unsafe-eval' does
// not.
TEST_F(CspSourceListTest, NoneLists) {
  EXPECT_TRUE(List("'none'")->IsNone());
  EXPECT_TRUE(List("'report-sample'")->IsNone());
  EXPECT_FALSE(List("'nonce-a'")->IsNone());
  EXPECT_FALSE(List("'unsafe-eval'")->IsNone());
  EXPECT_FALSE(List("https:")->IsNone());
}

TEST_F(CspSourceListTest, GetSourcesSpellsOutStarAndSelf) {
  CspSource* self = policy->SelfSource();
  std::vector<std::string> star;
  // The star is spelled out as scheme-only sources after the listed ones. There is no entry for
  // wss:, which a ws: source matches by upgrade.
  for (CspSource* source : List("https://a.example *")->GetSources(self)) {
    star.push_back(DescribeSource(*source));
  }
  EXPECT_EQ(star,
            (std::vector<std::string>{"https://a.example", "ftp:", "ws:", "http:", "https:"}));
  std::vector<CspSource*> with_self = List("'self'")->GetSources(self);
  ASSERT_EQ(with_self.size(), 1u);
  // Compares pointers: the caller's own source is handed back, not a copy.
  EXPECT_EQ(with_self[0], self);
  // With no self source to put in, 'self' yields no entry instead of a null one.
  EXPECT_TRUE(List("'self'")->GetSources(nullptr).empty());
}

// Adds the comparison of one required list with several lists in force, all parsed under the same
// directive name and policy.
class CspSubsumptionTest : public CspSourceListTest {
 protected:
  // Whether the required list (of `name`) subsumes the lists in force.
  bool Subsumes(const std::string& required, const std::vector<std::string>& others,
                const std::string& name = "script-src") {
    std::vector<const CspSourceList*> lists;
    for (const std::string& other : others) lists.push_back(List(other, name));
    return List(required, name)->Subsumes(lists);
  }
};

// Lists in force apply together, so the required list is held against what they have in common. An
// empty required list does not cover a.example alone, but it covers a.example with b.example,
// since no URL passes both. With no list in force the answer is false.
TEST_F(CspSubsumptionTest, ComparesListsInForce) {
  struct Case {
    std::string name;
    std::string required;
    // A keyword counts only if every list in force has it: 'unsafe-eval' in one of two lists is no
    // obstacle. Nonces work alike: {a, b} and {a} share only a, and {b} and {c} share none.
    std::vector<std::string> others;
    bool subsumes;
  } cases[] = {
      {"script-src", "https:", {}, false},
      {"script-src", "https://a.example", {"'none'"}, true},
      {"script-src", "https://a.example", {"'none'", "https:"}, true},
      // Sources.
      {"img-src", "https:", {"https://a.example/p"}, true},
      {"img-src", "https://a.example/p", {"https:"}, false},
      {"img-src", "https://a.example/p", {"https:", "https://a.example/p/q"}, false},
      {"img-src", "https://*.a.example", {"https://b.a.example", "https:"}, true},
      {"img-src", "'self'", {"https://self.example/x"}, true},
      {"img-src", "", {"https://a.example"}, false},
      {"img-src", "", {"https://a.example", "https://b.example"}, true},
      {"img-src", "http:", {"https:"}, true},
      {"img-src", "https:", {"http:"}, false},
      // Keywords the required list lacks.
      {"script-src", "https:", {"https: 'unsafe-eval'"}, false},
      {"script-src", "https: 'unsafe-eval'", {"https: 'unsafe-eval'"}, true},
      {"script-src", "https:", {"https: 'unsafe-eval'", "https:"}, true},
      {"style-src", "https:", {"https: 'unsafe-inline'"}, false},
      {"style-src", "https: 'nonce-a'", {"https: 'unsafe-inline' 'nonce-a'"}, true},
      // Nonces and hashes: those common to the lists in force must all be required ones.
      {"script-src", "'nonce-a'", {"'nonce-a' 'nonce-b'"}, false},
      {"script-src", "'nonce-a'", {"'nonce-a' 'nonce-b'", "'nonce-a'"}, true},
      {"script-src", "'nonce-a'", {"'nonce-b'", "'nonce-c'"}, true},
      {"script-src",
       "'sha256-" + Base64Run(32, 1) + "'",
       {"'sha256-" + Base64Run(32, 1) + "' 'sha256-" + Base64Run(32, 2) + "'"},
       false},
      {"script-src",
       "'sha256-" + Base64Run(32, 1) + "'",
       {"'sha256-" + Base64Run(32, 1) + "'"},
       true},
      // 'strict-dynamic'.
      {"script-src", "'strict-dynamic'", {"'strict-dynamic' https:", "'strict-dynamic'"}, true},
      {"script-src", "'strict-dynamic'", {"https:"}, false},
      {"script-src", "https:", {"'strict-dynamic' https:", "'strict-dynamic'"}, false},
  };
  for (const Case& c : cases) {
    std::string others;
    for (const std::string& other : c.others) others += " [" + other + "]";
    SCOPED_TRACE(c.name + " " + c.required + " vs" + others);
    EXPECT_EQ(Subsumes(c.required, c.others, c.name), c.subsumes);
  }
}

TEST_F(CspSubsumptionTest, SchemeIntersectionsKeepTheUpgrade) {
  // http: accepts https by upgrade, so the part common to https: and http: is https:, and likewise
  // wss: for wss: and ws:. The result keeps the narrower scheme, whichever side it came from.
  CspSourceList* secure = List("https: wss:", "img-src");
  std::vector<CspSource*> insecure = List("http: ws:", "img-src")->GetSources(nullptr);
  std::vector<std::string> kept;
  for (CspSource* source : secure->IntersectSources(insecure)) {
    kept.push_back(DescribeSource(*source));
  }
  // The test checks which sources are kept, not the order in which they come out.
  std::sort(kept.begin(), kept.end());
  EXPECT_EQ(kept, (std::vector<std::string>{"https:", "wss:"}));

  // Both http and https in the map: only the http entry comes out.
  CspSourceList* both = List("http:", "img-src");
  // http: met with itself gives a single source and stays http; the upgrade does not turn it into
  // https.
  std::vector<CspSource*> result =
      both->IntersectSources(List("http:", "img-src")->GetSources(nullptr));
  ASSERT_EQ(result.size(), 1u);
  EXPECT_TRUE(result[0]->scheme().EqualsCString("http"));
}

TEST_F(CspSourceListTest, ExportsForTheEmbedder) {
  // Four tokens give two exported sources, because 'self' and '*' travel as flags and not as
  // entries.
  CspExportedSourceList exported =
      List("'self' * https://*.a.example:* b.example/p/")->ExportForEmbedder();
  EXPECT_EQ(exported.allow_self, 1);
  EXPECT_EQ(exported.allow_star, 1);
  // Has to be an ASSERT, since the lines below index both entries.
  ASSERT_EQ(exported.sources.size(), 2u);
  EXPECT_EQ(exported.sources[0].scheme, "https");
  EXPECT_EQ(exported.sources[0].host, "a.example");
  EXPECT_EQ(exported.sources[0].host_wildcard, 1);
  EXPECT_EQ(exported.sources[0].port_wildcard, 1);
  // A source written without a scheme is exported with an empty one; the policy's scheme is not
  // filled in.
  EXPECT_EQ(exported.sources[1].scheme, "");
  EXPECT_EQ(exported.sources[1].host, "b.example");
  EXPECT_EQ(exported.sources[1].path, "/p/");
}

TEST_F(CspSourceListTest, ListKeepsItsSourcesAndPolicyAlive) {
  // The handle roots the list alone. Its sources and its policy have to be reached through it.
  GcRootHandle<CspSourceList> list(List("https://a.example/p/ 'nonce-n'"));
  // Drops the fixture's own pointer before the collection, so that it cannot be what keeps the
  // policy alive.
  policy = nullptr;
  // If no collection ran, the checks below would pass without proving anything.
  ASSERT_TRUE(CollectGarbageNow());
  ASSERT_EQ(list->sources().size(), 1u);
  EXPECT_EQ(DescribeSource(**list->sources().begin()), "https://a.example/p/");
  EXPECT_TRUE(list->Matches(runtime_base::ParsedUrl("https://a.example/p/x"), kCspNotRedirected));
  // Calls into the policy through the list, which needs a live object and not just a pointer that
  // is not null.
  EXPECT_TRUE(list->policy()->SelfSchemeIs("https"));
}

}  // namespace
}  // namespace engine
