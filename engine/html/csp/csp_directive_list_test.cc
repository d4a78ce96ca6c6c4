/*
 * Checks how a directive list is parsed, queried, compared and exported, with a recording policy
 * as the witness. A test writes a policy as text, List() parses it for the fixture's policy, and
 * the test then asks the list a question and compares both the answer and what the policy
 * recorded: parse reports, console lines, violations, counted features and effects. Lists made
 * through List() in one test share that policy, and its recordings pile up. An expected count or a
 * `.back()` therefore depends on the order of the calls before it, unless the test clears the
 * recordings first.
 */
#include "engine/html/csp/csp_directive_list.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/text/base64.h"
#include "engine/heap/gc_collection.h"
#include "engine/heap/gc_root_handle.h"
#include "engine/heap/ref_string_utf8.h"
#include "engine/heap/test/test_strings.h"
#include "engine/html/csp/csp_directive_type.h"
#include "engine/html/csp/test/recording_csp_policy.h"

namespace engine {
namespace {

using runtime_base::ParsedUrl;

// Gives the Base64 text of `count` equal bytes, so a test can make a digest of a chosen length
// without hashing anything. SHA-256, SHA-384 and SHA-512 digests are 32, 48 and 64 bytes long,
// which is why callers pass those counts together with the matching prefix.
std::string Base64Of(size_t count, uint8_t fill) {
  std::vector<uint8_t> bytes(count, fill);
  return base::EncodeBase64(bytes.data(), bytes.size());
}

// Turns a missing directive into the word "null", so the end of a fallback chain can be compared
// as a string like the other steps.
std::string NameOf(const CspSourceList* list) {
  return list == nullptr ? "null" : RefStringToUtf8(list->name());
}

// A frame of a test's frame tree.
struct TestFrame : CspFrameAncestry {
  // Inside the parentheses `origin` and `parent` are the parameters, not the members they hide.
  // The parent is only pointed to, so a test must declare frames from the root down and keep the
  // parent alive as long as the child.
  TestFrame(std::string origin, const TestFrame* parent)
      : origin(std::move(origin)), parent(parent) {}
  // Null marks the root of the tree and ends a walk over the ancestors.
  const CspFrameAncestry* ParentFrame() const override { return parent; }
  std::string SecurityOriginText() const override { return origin; }
  std::string origin;
  const TestFrame* parent;
};

// GoogleTest builds a new fixture object for each TEST_F, so a test gets a policy of its own and
// doesn't see what another one recorded.
class CspDirectiveListTest : public ::testing::Test {
 protected:
  // What the test made dies with it (no engine pointer is on the stack between tests).
  void TearDown() override { (void)CollectGarbageNow(); }

  // Parses `text` for the shared policy. Unless told otherwise, the list is enforced and comes
  // from a response header, so a test names these two only when they matter.
  CspDirectiveList* List(const std::string& text, int32_t header_type = kCspHeaderEnforce,
                         int32_t header_source = kCspHeaderFromResponse) {
    // Each char becomes one UTF-16 unit, with no decoding, so the text has to stay ASCII. The
    // buffer dies when this function returns, yet tests read header() and the endpoints
    // afterwards: they rely on the list keeping no pointer into it.
    std::u16string units(text.begin(), text.end());
    return CspDirectiveList::Create(policy, units.data(), units.data() + units.size(), header_type,
                                    header_source);
  }

  // Public recordings such as `reports`, `console` and `violations` are read and cleared directly
  // by the tests, and switches such as `request_integrity_enabled` are set on it before a list is
  // parsed.
  RecordingCspPolicy* policy = RecordingCspPolicy::Create("https://self.example");
};

// A chain of n names is tried with n + 1 lists. For worker-src these are the full chain, then the
// chain without worker-src, then default-src alone, then an empty policy, with the expected names
// worker-src, script-src, default-src and "null".
TEST_F(CspDirectiveListTest, EveryTypeHasItsOperativeDirective) {
  // Each type's chain: the directives that may govern it, in the order they are taken. A list
  // with all of them is governed by the first; without it, by the next.
  struct Case {
    int32_t type;
    std::vector<std::string> chain;
  };
  const Case cases[] = {
      {kCspBaseUri, {"base-uri"}},
      {kCspBlockAllMixedContent, {}},
      {kCspChildSrc, {"child-src", "default-src"}},
      {kCspConnectSrc, {"connect-src", "default-src"}},
      {kCspDefaultSrc, {"default-src"}},
      {kCspFrameAncestors, {"frame-ancestors"}},
      {kCspFrameSrc, {"frame-src", "child-src", "default-src"}},
      {kCspFontSrc, {"font-src", "default-src"}},
      {kCspFormAction, {"form-action"}},
      {kCspImgSrc, {"img-src", "default-src"}},
      {kCspManifestSrc, {"manifest-src", "default-src"}},
      {kCspMediaSrc, {"media-src", "default-src"}},
      {kCspObjectSrc, {"object-src", "default-src"}},
      {kCspPluginTypes, {}},
      {kCspReportUri, {}},
      {kCspRequireSriFor, {}},
      {kCspSandbox, {}},
      {kCspScriptSrc, {"script-src", "default-src"}},
      {kCspStyleSrc, {"style-src", "default-src"}},
      {kCspTreatAsPublicAddress, {}},
      {kCspUpgradeInsecureRequests, {}},
      {kCspWorkerSrc, {"worker-src", "script-src", "default-src"}},
  };
  // Every source-list directive at once.
  const char kAll[] =
      "base-uri 'self'; child-src 'self'; connect-src 'self'; default-src 'self'; "
      "frame-ancestors 'self'; frame-src 'self'; font-src 'self'; form-action 'self'; "
      "img-src 'self'; manifest-src 'self'; media-src 'self'; object-src 'self'; "
      "script-src 'self'; style-src 'self'; worker-src 'self'";
  for (const Case& c : cases) {
    SCOPED_TRACE(DirectiveTypeName(c.type));
    // The name of a type must lead back to the same type, so the two lookups can't drift apart
    // when a directive is added to one of them.
    EXPECT_EQ(GetDirectiveType(DirectiveTypeName(c.type)), c.type);
    if (c.chain.empty()) {
      // These types have no source list of their own and don't fall back to default-src, so even a
      // policy with all the source-list directives yields null.
      EXPECT_EQ(List(kAll)->OperativeDirective(c.type), nullptr);
      continue;
    }
    // The bound is `<=` on purpose: the last round has `skip` equal to the chain's size, which
    // leaves the text empty and expects that nothing governs the type.
    for (size_t skip = 0; skip <= c.chain.size(); ++skip) {
      std::string text;
      // For frame-src with `skip` at 1 this builds "child-src 'self';default-src 'self';", and the
      // expected name is then chain[1], child-src.
      for (size_t i = skip; i < c.chain.size(); ++i) text += c.chain[i] + " 'self';";
      std::string expected = skip < c.chain.size() ? c.chain[skip] : "null";
      EXPECT_EQ(NameOf(List(text)->OperativeDirective(c.type)), expected) << text;
    }
  }
  // None of the lists above may cause a parse report, neither the one with everything in it nor
  // the empty text.
  EXPECT_TRUE(policy->reports.empty());
}

// Each row gives a policy, how it was delivered, and the complete reports in order. The delivery
// matters: a report-only list without report-uri is reported when it comes from a response but not
// from a meta element, and frame-ancestors, report-uri and sandbox are reported in meta.
TEST_F(CspDirectiveListTest, ParsingReportsAndDrops) {
  struct Case {
    const char* text;
    int32_t header_type;
    int32_t header_source;
    std::vector<std::string> reports;
  };
  // A repeated directive is a duplicate only if the earlier one took effect. "report-uri;
  // report-uri /a" gives no report because the first names no endpoint, while "report-uri /a;
  // report-uri /b" reports the second. Directive names are matched with their case: SCRIPT-SRC is
  // unsupported.
  const Case cases[] = {
      {" ;; ; ", kCspHeaderEnforce, kCspHeaderFromResponse, {}},
      {"script-src 'self'; script-src *",
       kCspHeaderEnforce,
       kCspHeaderFromResponse,
       {"duplicate script-src"}},
      {"script-src!x 'self'; img-src *",
       kCspHeaderEnforce,
       kCspHeaderFromResponse,
       {"unsupported directive script-src!x"}},
      {"!bad value", kCspHeaderEnforce, kCspHeaderFromResponse, {"unsupported directive !bad"}},
      {"script-src 'self'\x01 x",
       kCspHeaderEnforce,
       kCspHeaderFromResponse,
       {"invalid value script-src: 'self'\x01 x"}},
      {"SCRIPT-SRC 'self'",
       kCspHeaderEnforce,
       kCspHeaderFromResponse,
       {"unsupported directive SCRIPT-SRC"}},
      {"img-src *",
       kCspHeaderReportOnly,
       kCspHeaderFromResponse,
       {"missing report-uri: img-src *"}},
      {"img-src *", kCspHeaderReportOnly, kCspHeaderFromMeta, {}},
      {"img-src *; report-uri /r", kCspHeaderReportOnly, kCspHeaderFromResponse, {}},
      {"frame-ancestors 'none'; report-uri /r; sandbox",
       kCspHeaderEnforce,
       kCspHeaderFromMeta,
       {"invalid in meta frame-ancestors", "invalid in meta report-uri",
        "invalid in meta sandbox"}},
      {"sandbox; upgrade-insecure-requests; treat-as-public-address; report-uri /r",
       kCspHeaderReportOnly,
       kCspHeaderFromResponse,
       {"invalid in report-only sandbox", "invalid in report-only upgrade-insecure-requests",
        "invalid in report-only treat-as-public-address"}},
      {"block-all-mixed-content now; block-all-mixed-content",
       kCspHeaderEnforce,
       kCspHeaderFromResponse,
       {"value ignored block-all-mixed-content: now", "duplicate block-all-mixed-content"}},
      {"upgrade-insecure-requests 1",
       kCspHeaderEnforce,
       kCspHeaderFromResponse,
       {"value ignored upgrade-insecure-requests: 1"}},
      {"require-sri-for bogus; require-sri-for script",
       kCspHeaderEnforce,
       kCspHeaderFromResponse,
       {"console 3: The Content Security Policy directive 'require-sri-for' does not know "
        "'bogus'; it knows only script and style."}},
      {"require-sri-for a script b",
       kCspHeaderEnforce,
       kCspHeaderFromResponse,
       {"console 3: The Content Security Policy directive 'require-sri-for' does not know 'a', "
        "'b'; it knows only script and style."}},
      {"require-sri-for style; require-sri-for script",
       kCspHeaderEnforce,
       kCspHeaderFromResponse,
       {"duplicate require-sri-for"}},
      {"report-uri; report-uri /a", kCspHeaderEnforce, kCspHeaderFromResponse, {}},
      {"report-uri /a; report-uri /b",
       kCspHeaderEnforce,
       kCspHeaderFromResponse,
       {"duplicate report-uri"}},
      {"sandbox allow-scripts frob",
       kCspHeaderEnforce,
       kCspHeaderFromResponse,
       {"console 3: The Content Security Policy directive 'sandbox' has words it does not know: "
        "'frob'."}},
      {"sandbox; sandbox", kCspHeaderEnforce, kCspHeaderFromResponse, {"duplicate sandbox"}},
      {"nonsense-src x",
       kCspHeaderEnforce,
       kCspHeaderFromResponse,
       {"unsupported directive nonsense-src"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // The rows share one policy, so without this a row would also see the reports of the rows
    // before it.
    policy->reports.clear();
    (void)List(c.text, c.header_type, c.header_source);
    // Whole vectors are compared, so an extra report, a missing one or a changed order fails the
    // row.
    EXPECT_EQ(policy->reports, c.reports);
  }
}

// Separates what a list keeps for itself from what it changes on its policy. The two can differ: a
// list may note that a directive was seen while the policy stays as it was.
TEST_F(CspDirectiveListTest, ParsedFieldsAndPolicyEffects) {
  CspDirectiveList* list = List(
      "  script-src 'self' ; report-uri /a  /b ; block-all-mixed-content x; "
      "upgrade-insecure-requests ");
  // Only the blanks at the two ends of the text are trimmed. The blank before the semicolon and
  // the two blanks between /a and /b stay in header(), although the endpoints are split cleanly
  // into two.
  EXPECT_EQ(RefStringToUtf8(list->header()),
            "script-src 'self' ; report-uri /a  /b ; block-all-mixed-content x; "
            "upgrade-insecure-requests");
  // ASSERT rather than EXPECT, because the next check indexes the second endpoint and must not run
  // on a shorter vector.
  ASSERT_EQ(list->report_endpoints().size(), 2u);
  EXPECT_EQ(RefStringToUtf8(list->report_endpoints()[1]), "/b");
  EXPECT_TRUE(list->block_all_mixed_content_seen());
  // An ignored value still lets the flag take effect.
  EXPECT_EQ(policy->effects().insecure_request_policy,
            kCspBlockAllMixedContentBit | kCspUpgradeInsecureRequestsBit);

  // A report-only list only notes block-all-mixed-content.
  RecordingCspPolicy* other = RecordingCspPolicy::Create("https://self.example");
  std::u16string text = u"block-all-mixed-content; report-uri /r";
  // This list gets a policy of its own because the fixture's one already has both bits set by the
  // list above, so a policy left unchanged couldn't be told apart there.
  CspDirectiveList* report_only = CspDirectiveList::Create(
      other, text.data(), text.data() + text.size(), kCspHeaderReportOnly, 0);
  EXPECT_TRUE(report_only->block_all_mixed_content_seen());
  EXPECT_EQ(other->effects().insecure_request_policy, 0);

  // require-sri-for: a directive that set no bit does not count, so the second one is read.
  EXPECT_EQ(List("require-sri-for bogus; require-sri-for SCRIPT")->request_integrity(),
            kCspRequireSriForScript);
  // With the switch off the directive is treated like an unknown name: it is reported as
  // unsupported and sets no bit. The reports are cleared next because the "bogus" list just above
  // has left one behind.
  policy->request_integrity_enabled = false;
  policy->reports.clear();
  EXPECT_EQ(List("require-sri-for script")->request_integrity(), 0);
  EXPECT_EQ(policy->reports, (std::vector<std::string>{"unsupported directive require-sri-for"}));

  // sandbox: allow-scripts lifts the script restriction and nothing else.
  policy->effects().sandbox_flags = 0;
  (void)List("sandbox allow-scripts");
  // A set bit is a restriction, so a word that allows something shows up as a cleared bit. The
  // flags were zeroed before the list was parsed, so the bit found set in the next check was put
  // there by this list.
  EXPECT_EQ(policy->effects().sandbox_flags & 0x10, 0);
  EXPECT_NE(policy->effects().sandbox_flags & 0x4, 0);

  // treat-as-public-address behind its switch.
  policy->treat_as_public_address_enabled = false;
  // The list notes the directive even while the switch is off; only the effect on the policy
  // depends on the switch. The off case comes first, since a 1 already set on the shared policy
  // would spoil the check for 0.
  EXPECT_TRUE(List("treat-as-public-address")->treat_as_public_address_seen());
  EXPECT_EQ(policy->effects().treat_as_public_address, 0);
  policy->treat_as_public_address_enabled = true;
  (void)List("treat-as-public-address");
  EXPECT_EQ(policy->effects().treat_as_public_address, 1);
}

// The masks on the policy are the union over its lists, so each check here includes what the lists
// before it added.
TEST_F(CspDirectiveListTest, HashMasksGoToThePolicy) {
  std::string hash = "'sha256-" + Base64Of(32, 1) + "'";
  (void)List("style-src " + hash);
  // A hash in style-src must not touch the script mask. The zero can only be checked here, before
  // the script-src list below adds to that mask.
  EXPECT_EQ(policy->effects().script_hash_algorithms_used, 0);
  EXPECT_EQ(policy->effects().style_hash_algorithms_used, kCspHashSha256);
  (void)List("script-src 'sha384-" + Base64Of(48, 1) + "'");
  EXPECT_EQ(policy->effects().script_hash_algorithms_used, kCspHashSha384);
  (void)List("default-src 'sha512-" + Base64Of(64, 1) + "'");
  // default-src serves scripts and styles, so its SHA-512 bit lands in both masks. The script mask
  // then holds 384 and 512, the style mask 256 and 512.
  EXPECT_EQ(policy->effects().script_hash_algorithms_used, kCspHashSha384 | kCspHashSha512);
  EXPECT_EQ(policy->effects().style_hash_algorithms_used, kCspHashSha256 | kCspHashSha512);
}

// The governing directive decides alone and isn't combined with default-src. With "default-src
// 'unsafe-eval'; script-src 'self'" evaluation is disabled, because script-src lacks the keyword
// and default-src is no longer asked.
TEST_F(CspDirectiveListTest, EvalDisabledMessageNamesTheGoverningDirective) {
  struct Case {
    const char* text;
    const char* named;  // null: evaluation allowed
  };
  const Case cases[] = {
      {"img-src *", nullptr},
      {"default-src 'self'", "default-src 'self'"},
      {"default-src 'self'; script-src 'unsafe-eval'", nullptr},
      {"default-src 'unsafe-eval'; script-src 'self'", "script-src 'self'"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const RefString& message = List(c.text)->eval_disabled_message();
    if (c.named == nullptr) {
      // A null message is how a list says that it doesn't disable evaluation, so null must stay
      // distinct from a message with text.
      EXPECT_TRUE(message.IsNull());
      continue;
    }
    // The search includes the quotation marks around the directive, so the message has to quote
    // its full text; a longer or shorter directive would not match.
    EXPECT_NE(RefStringToUtf8(message).find(std::string("\"") + c.named + "\""), std::string::npos)
        << RefStringToUtf8(message);
  }
}

// Resource checks. --------------------------------------------------------------------------------

TEST_F(CspDirectiveListTest, ScriptsByNonceHashAndUrl) {
  // The host differs from the policy's own, so 'self' can't allow this script and a pass has to
  // come from the nonce, the hash, the listed host or strict-dynamic.
  const ParsedUrl url("https://other.example/s.js");
  IntegrityMetadataSet none;
  // Asks the same question twice, once silently and once with reporting, and returns the silent
  // answer. A refusal checked through this helper therefore also leaves recordings on the policy,
  // which this test doesn't read.
  auto allows = [&](CspDirectiveList* list, const char* nonce, int32_t disposition,
                    const IntegrityMetadataSet& set = IntegrityMetadataSet()) {
    bool silent = list->AllowScriptFromSource(url, Str(nonce), set, disposition, kCspNotRedirected,
                                              kCspSuppressReport);
    bool reporting = list->AllowScriptFromSource(url, Str(nonce), set, disposition,
                                                 kCspNotRedirected, kCspSendReport);
    // Both paths agree, whatever the list.
    EXPECT_EQ(silent, reporting) << nonce;
    return silent;
  };
  CspDirectiveList* nonce_list = List("script-src 'nonce-x'");
  EXPECT_TRUE(allows(nonce_list, "x", kCspParserInserted));
  // Blanks around the nonce are trimmed before it is compared. A nonce of blanks alone becomes
  // empty in the same way, and the checks below show that neither it nor an empty one matches.
  EXPECT_TRUE(allows(nonce_list, " x\t", kCspParserInserted));
  EXPECT_FALSE(allows(nonce_list, "y", kCspParserInserted));
  EXPECT_FALSE(allows(nonce_list, " ", kCspParserInserted));
  EXPECT_FALSE(allows(nonce_list, "", kCspParserInserted));

  // Nothing governs scripts: everything goes.
  EXPECT_TRUE(allows(List("img-src 'none'"), "", kCspParserInserted));

  // Under strict-dynamic a script another script inserted is trusted; the parser's is allowed
  // neither by its URL nor by 'self' — whether the list is script-src or default-src.
  for (const char* text : {"script-src 'strict-dynamic' https://other.example 'self'",
                           "default-src 'strict-dynamic' https://other.example 'self'"}) {
    SCOPED_TRACE(text);
    CspDirectiveList* dynamic = List(text);
    // The URL, the nonce and the list are the same in both calls; only the disposition differs, so
    // it alone turns the answer.
    EXPECT_TRUE(allows(dynamic, "", kCspNotParserInserted));
    EXPECT_FALSE(allows(dynamic, "", kCspParserInserted));
  }
  // Without it, the parser's script is allowed by its URL.
  EXPECT_TRUE(allows(List("script-src https://other.example"), "", kCspParserInserted));

  // Integrity digests: every one must be a hash source of the list, and decode.
  std::string digest = Base64Of(32, 7);
  // The list names no host and no nonce, so a script can only be allowed through its integrity
  // digests.
  CspDirectiveList* hashes = List("script-src 'sha256-" + digest + "'");
  IntegrityMetadataSet good;
  // If the attribute were not parsed, the set would not hold the digest and the checks below would
  // fail for the wrong reason, hence ASSERT.
  ASSERT_EQ(ParseIntegrityAttribute("sha256-" + digest, &good, nullptr), kIntegrityParsed);
  EXPECT_TRUE(hashes->AreAllMatchingHashesPresent(hashes->OperativeDirective(kCspScriptSrc), good));
  EXPECT_TRUE(allows(hashes, "", kCspParserInserted, good));
  // An empty set does not count as "all present". If it did, a script without any integrity
  // metadata would pass a list that allows scripts only by hash.
  EXPECT_FALSE(
      hashes->AreAllMatchingHashesPresent(hashes->OperativeDirective(kCspScriptSrc), none));
  IntegrityMetadataSet too_long;
  // 65 bytes is one more than the longest digest, the 64 bytes of SHA-512, so this entry goes just
  // past the largest size a digest can have.
  too_long.Add({Base64Of(65, 7), kIntegritySha256});
  EXPECT_FALSE(
      hashes->AreAllMatchingHashesPresent(hashes->OperativeDirective(kCspScriptSrc), too_long));
  IntegrityMetadataSet garbled;
  garbled.Add({"!!!", kIntegritySha256});
  // The second entry is the digest the list allows. The set is still refused, which shows that one
  // entry that doesn't decode spoils the whole set, even when another entry matches.
  garbled.Add({digest, kIntegritySha256});
  EXPECT_FALSE(
      hashes->AreAllMatchingHashesPresent(hashes->OperativeDirective(kCspScriptSrc), garbled));
}

// Walks through the checks of the remaining resource kinds. The counts of features and
// deprecations build up on the shared policy, so these steps can't be reordered freely.
TEST_F(CspDirectiveListTest, StylesObjectsFramesBaseUrisAndWorkers) {
  const ParsedUrl a("https://a.example/x");
  const ParsedUrl b("https://b.example/x");
  CspDirectiveList* styles = List("style-src 'nonce-n' https://a.example");
  // Host b isn't in the list, so the nonce alone allows this style. The next call is the reverse:
  // an empty nonce with a listed host.
  EXPECT_TRUE(styles->AllowStyleFromSource(b, Str("n"), kCspNotRedirected, kCspSendReport));
  EXPECT_TRUE(styles->AllowStyleFromSource(a, Str(""), kCspNotRedirected, kCspSendReport));
  EXPECT_FALSE(styles->AllowStyleFromSource(b, Str(""), kCspNotRedirected, kCspSuppressReport));

  // No frame-src is given, so child-src governs frames and 'none' in default-src is not consulted.
  // Objects have neither object-src nor child-src in their chain, so they do fall to that 'none'.
  CspDirectiveList* frames = List("default-src 'none'; child-src https://a.example");
  EXPECT_TRUE(frames->AllowFrameFromSource(a, kCspNotRedirected, kCspSendReport));
  EXPECT_TRUE(
      frames->AllowFrameFromSource(ParsedUrl("about:blank"), kCspNotRedirected, kCspSendReport));
  EXPECT_FALSE(frames->AllowObjectFromSource(a, kCspNotRedirected, kCspSuppressReport));
  // about:blank passes even though the governing directive is 'none', for objects here as for
  // frames above.
  EXPECT_TRUE(frames->AllowObjectFromSource(ParsedUrl("about:blank"), kCspNotRedirected,
                                            kCspSuppressReport));

  // A base URL that base-uri allows but default-src would not is allowed and counted.
  CspDirectiveList* bases = List("base-uri https://a.example; default-src 'none'");
  EXPECT_TRUE(bases->AllowBaseUri(a, kCspNotRedirected, kCspSendReport));
  EXPECT_EQ(policy->features, (std::vector<uint16_t>{kCspBaseUriRefusedByDefaultSrcFeature}));
  EXPECT_FALSE(bases->AllowBaseUri(b, kCspNotRedirected, kCspSuppressReport));
  // Without base-uri every base URL is allowed (default-src is only counted).
  EXPECT_TRUE(List("default-src 'none'")->AllowBaseUri(b, kCspNotRedirected, kCspSendReport));
  // The second entry comes from the default-src list just above. The refused URL before it added
  // nothing, and the img-src list below adds nothing either, since without default-src there is
  // nothing to count.
  EXPECT_EQ(policy->features.size(), 2u);
  EXPECT_TRUE(List("img-src 'none'")->AllowBaseUri(b, kCspNotRedirected, kCspSendReport));
  EXPECT_EQ(policy->features.size(), 2u);

  // A worker refused by script-src but allowed by child-src (no worker-src) still starts.
  CspDirectiveList* workers = List("script-src 'none'; child-src https://a.example");
  // child-src is not in the worker chain, which is worker-src, script-src, default-src. It is a
  // separate way to pass after script-src has refused, and its use is recorded as a deprecation.
  EXPECT_TRUE(workers->AllowWorkerFromSource(a, kCspNotRedirected, kCspSendReport));
  EXPECT_EQ(policy->deprecations, (std::vector<uint16_t>{kCspWorkerAllowedByChildSrcDeprecation}));
  EXPECT_FALSE(workers->AllowWorkerFromSource(b, kCspNotRedirected, kCspSuppressReport));
  EXPECT_TRUE(List("worker-src 'strict-dynamic'")
                  ->AllowWorkerFromSource(b, kCspNotRedirected, kCspSuppressReport));

  // An empty URL is the policy's own.
  policy->fallback_url = ParsedUrl("https://a.example/doc");
  // Host a.example of the fallback URL is in the list, and with an empty nonce only the URL can
  // allow the style. The fallback must be set before the call, because the list asks its policy
  // for it.
  EXPECT_TRUE(
      styles->AllowStyleFromSource(ParsedUrl(), Str(""), kCspNotRedirected, kCspSuppressReport));
}

// Two conditions must both hold: the plugin's type is in the list, and the type attribute, trimmed
// of blanks, equals that type. The flash row meets the second but not the first; the x-pdf row
// meets the first but not the second.
TEST_F(CspDirectiveListTest, PluginMediaTypes) {
  CspDirectiveList* list = List("plugin-types application/pdf");
  const CspMediaTypeList* types = list->plugin_types();
  struct Case {
    const char* type;
    const char* attribute;
    bool allowed;
  };
  const Case cases[] = {
      {"application/pdf", "application/pdf", true},
      {"application/pdf", " application/pdf\t", true},
      {"application/pdf", "", false},
      {"application/pdf", "application/x-pdf", false},
      {"application/x-shockwave-flash", "application/x-shockwave-flash", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.attribute);
    EXPECT_EQ(list->CheckMediaType(types, Str(c.type), Str(c.attribute)), c.allowed);
  }
  // A null list means there is no plugin-types directive, so nothing is restricted and even a
  // missing attribute is accepted.
  EXPECT_TRUE(List("img-src *")->CheckMediaType(nullptr, Str("a/b"), Str("")));
  // A plugin without a type attribute is told why.
  EXPECT_FALSE(list->CheckMediaTypeAndReportViolation(types, Str("application/pdf"), Str(""),
                                                      "The plugin data 'x.pdf' was refused"));
  // Exactly one entry: the plain CheckMediaType calls above, refusals included, recorded nothing.
  ASSERT_EQ(policy->console.size(), 1u);
  EXPECT_NE(policy->console[0].text.find("'type' attribute"), std::string::npos);
  ASSERT_EQ(policy->violations.size(), 1u);
  EXPECT_EQ(policy->violations[0].effective_type, kCspPluginTypes);
}

// The walk starts at the parent of the frame it is given and goes up to the root, and each
// ancestor must match. The framed document's own origin isn't compared, so x.example needn't be
// listed.
TEST_F(CspDirectiveListTest, FrameAncestorsFromParentToRoot) {
  // root g.example > p.example > the framed document of x.example.
  TestFrame root("https://g.example", nullptr);
  TestFrame parent("https://p.example", &root);
  TestFrame framed("https://x.example", &parent);
  CspDirectiveList* both = List("frame-ancestors https://p.example https://g.example");
  EXPECT_TRUE(both->CheckAncestors(both->OperativeDirective(kCspFrameAncestors), &framed));
  CspDirectiveList* parent_only = List("frame-ancestors https://p.example");
  const CspSourceList* directive = parent_only->OperativeDirective(kCspFrameAncestors);
  // The direct parent p.example matches, but the walk goes on to g.example, which isn't listed.
  // Started from `parent` instead, the walk meets g.example first and is refused as well.
  EXPECT_FALSE(parent_only->CheckAncestors(directive, &framed));
  EXPECT_FALSE(parent_only->CheckAncestors(directive, &parent));
  // Without a frame there is no ancestor to refuse, and the same holds for the root, whose parent
  // is null. Both are allowed whatever the directive says.
  EXPECT_TRUE(parent_only->CheckAncestors(directive, nullptr));
  EXPECT_TRUE(parent_only->CheckAncestors(directive, &root));

  EXPECT_FALSE(parent_only->CheckAncestorsAndReportViolation(directive, &framed,
                                                             ParsedUrl("https://x.example/")));
  ASSERT_EQ(policy->violations.size(), 1u);
  // The violation names the framed document, not the ancestor that failed to match. Its redirect
  // status is set by the check itself, since the caller passes none.
  EXPECT_EQ(policy->violations[0].frame, &framed);
  EXPECT_EQ(policy->violations[0].effective_type, kCspFrameAncestors);
  EXPECT_EQ(policy->violations[0].redirect_status, kCspRedirected);
}

// Violation messages and reports. -----------------------------------------------------------------

TEST_F(CspDirectiveListTest, UrlRefusalsNameTheFallbackAndStrictDynamic) {
  const ParsedUrl url("https://b.example/s.js");
  CspDirectiveList* list = List("default-src https://a.example; report-uri /r1 /r2");
  EXPECT_FALSE(list->AllowScriptFromSource(url, Str(""), IntegrityMetadataSet(), kCspParserInserted,
                                           kCspNotRedirected, kCspSendReport));
  ASSERT_EQ(policy->console.size(), 1u);
  const ConsoleMessage& message = policy->console[0];
  EXPECT_EQ(message.source, kConsoleSourceSecurity);
  EXPECT_EQ(message.level, kConsoleLevelError);
  // The full text is compared, including the closing line break, so a change of wording in the
  // message has to be made here too.
  EXPECT_EQ(message.text,
            "The script 'https://b.example/s.js' was refused: the Content Security Policy "
            "directive \"default-src https://a.example\" does not allow it. There is no "
            "'script-src' directive, so 'default-src' applies.\n");
  ASSERT_EQ(policy->violations.size(), 1u);
  // The report keeps two things apart: the text is that of the directive that governed,
  // default-src, while the effective type is the one that was asked for, script-src.
  const CspViolationReport& report = policy->violations[0];
  EXPECT_EQ(RefStringToUtf8(report.directive_text), "default-src https://a.example");
  EXPECT_EQ(report.effective_type, kCspScriptSrc);
  EXPECT_EQ(report.blocked_url, "https://b.example/s.js");
  EXPECT_EQ(report.endpoints, (std::vector<std::string>{"/r1", "/r2"}));
  EXPECT_EQ(report.violation_type, kCspUrlViolation);
  EXPECT_EQ(report.header_type, kCspHeaderEnforce);

  // A script allowed by URL under strict-dynamic is refused, with the note.
  CspDirectiveList* dynamic = List("script-src 'strict-dynamic' https://b.example");
  // The host is in the list, so a plain match on the URL would allow it. The refusal comes from
  // 'strict-dynamic', and the message has to say so, or the listed host would make it puzzling.
  EXPECT_FALSE(dynamic->CheckSourceAndReportViolation(dynamic->OperativeDirective(kCspScriptSrc),
                                                      url, kCspScriptSrc, kCspNotRedirected));
  EXPECT_NE(policy->console.back().text.find("With 'strict-dynamic' in the directive"),
            std::string::npos);

  // A report-only list reports with its prefix and allows.
  CspDirectiveList* report_only = List("script-src 'none'; report-uri /r", kCspHeaderReportOnly);
  // A report-only list answers true even where its directive refuses. The refusal shows only in
  // the console line and the violation, not in the result.
  EXPECT_TRUE(report_only->AllowScriptFromSource(
      url, Str(""), IntegrityMetadataSet(), kCspParserInserted, kCspNotRedirected, kCspSendReport));
  // `rfind(prefix, 0) == 0u` asks whether the text starts with the prefix: a search from position
  // 0 backwards can only match at the start.
  EXPECT_EQ(policy->console.back().text.rfind("Reported only, not enforced: The script", 0), 0u);
  EXPECT_EQ(policy->violations.back().header_type, kCspHeaderReportOnly);
}

// A refusal has three outward signs that vary separately. An enforced one that will throw writes
// no console line but still tells the policy of a blocked script; a report-only one writes the
// line, allows the evaluation and reports no blocked script. Both record a violation.
TEST_F(CspDirectiveListTest, EvalRefusals) {
  struct Case {
    const char* text;
    int32_t header_type;
    int32_t exception_status;
    bool allowed;
    bool console;
    bool blocked_told;
  };
  const Case cases[] = {
      {"script-src 'self'", kCspHeaderEnforce, kCspWillThrowException, false, false, true},
      {"script-src 'self'", kCspHeaderEnforce, kCspNoException, false, true, true},
      {"script-src 'self'; report-uri /r", kCspHeaderReportOnly, kCspWillThrowException, true, true,
       false},
      {"script-src 'unsafe-eval'", kCspHeaderEnforce, kCspNoException, true, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // The counts below are per row, so the three recordings must start empty each time.
    policy->console.clear();
    policy->violations.clear();
    policy->blocked_scripts.clear();
    CspDirectiveList* list = List(c.text, c.header_type);
    EXPECT_EQ(list->CheckEvalAndReportViolation(list->OperativeDirective(kCspScriptSrc),
                                                "A string was not run", c.exception_status),
              c.allowed);
    EXPECT_EQ(policy->console.size(), c.console ? 1u : 0u);
    EXPECT_EQ(policy->blocked_scripts.size(), c.blocked_told ? 1u : 0u);
    // Allowed with nothing in the console means that nothing was refused at all. A report-only
    // refusal is allowed too but does write to the console, so it goes on to the violation checks.
    if (c.allowed && !c.console) {
      EXPECT_TRUE(policy->violations.empty());
      continue;
    }
    ASSERT_EQ(policy->violations.size(), 1u);
    EXPECT_EQ(policy->violations[0].violation_type, kCspEvalViolation);
    // The report carries the message without the report-only prefix; the console has it.
    EXPECT_EQ(policy->violations[0].message.rfind("A string was not run", 0), 0u);
    if (c.console && c.header_type == kCspHeaderReportOnly) {
      EXPECT_EQ(policy->console[0].text.rfind("Reported only, not enforced: ", 0), 0u);
    }
  }
  // Served by default-src: the fallback note.
  CspDirectiveList* fallback = List("default-src 'self'");
  EXPECT_FALSE(fallback->CheckEvalAndReportViolation(fallback->OperativeDirective(kCspScriptSrc),
                                                     "Refused", kCspNoException));
  EXPECT_EQ(policy->console.back().text,
            "Refused: the Content Security Policy directive \"default-src 'self'\" does not have "
            "'unsafe-eval'. There is no 'script-src' directive, so 'default-src' applies.\n");
}

TEST_F(CspDirectiveListTest, InlineRefusals) {
  // The digest is worked out by the test and handed to the checks as an argument; they quote it in
  // their message as the hash that would allow the content.
  RefString hash = InlineContentDigestText(Str("alert(1)"));
  // SHA-256 of "alert(1)".
  EXPECT_EQ(RefStringToUtf8(hash), "sha256-bhHHL3z2vDgxUt0W3dWQOrprscmda2Y5pLsLg4GF+pI=");

  // A nonce in the list makes 'unsafe-inline' void, so a script without a matching nonce is
  // refused although the keyword is there. 'report-sample' is added so that the violation carries
  // a piece of the script.
  CspDirectiveList* nonce_and_inline = List("script-src 'unsafe-inline' 'nonce-a' 'report-sample'");
  EXPECT_FALSE(nonce_and_inline->CheckInlineAndReportViolation(
      nonce_and_inline->OperativeDirective(kCspScriptSrc), "The inline script was not run", nullptr,
      Str("alert(1)"), "https://self.example/", 4, true, hash));
  EXPECT_NE(policy->console.back().text.find("Its 'unsafe-inline' does not count"),
            std::string::npos);
  // The line passed in is 4. The console message keeps it as given, while the violation report
  // counts from one and holds 5.
  EXPECT_EQ(policy->console.back().line, 4);
  ASSERT_EQ(policy->violations.size(), 1u);
  EXPECT_EQ(policy->violations[0].violation_type, kCspInlineViolation);
  EXPECT_EQ(policy->violations[0].source_line, 5);
  EXPECT_EQ(policy->violations[0].sample, "alert(1)");
  EXPECT_EQ(policy->blocked_scripts.size(), 1u);

  // The hash passed here is still that of the script text, not of "color: red". This works because
  // the message repeats the argument and the check doesn't compare it with the content.
  CspDirectiveList* style_default = List("default-src 'self'");
  EXPECT_FALSE(style_default->CheckInlineAndReportViolation(
      style_default->OperativeDirective(kCspStyleSrc), "The inline style was not applied", nullptr,
      Str("color: red"), "https://self.example/", 0, false, hash));
  // A reference into the console vector: a later message may move the elements, so it must not be
  // used after another check that can report.
  const std::string& text = policy->console.back().text;
  EXPECT_NE(text.find("the hash '" + RefStringToUtf8(hash) + "'"), std::string::npos) << text;
  EXPECT_NE(text.find("There is no 'style-src' directive"), std::string::npos) << text;
  EXPECT_EQ(policy->violations.back().effective_type, kCspStyleSrc);
  // Without 'report-sample' in the directive the sample stays empty, although the content was
  // passed in.
  EXPECT_EQ(policy->violations.back().sample, "");
  // Styles do not tell of blocked script execution.
  EXPECT_EQ(policy->blocked_scripts.size(), 1u);

  // With no nonce or hash beside it, 'unsafe-inline' counts again and the inline script is
  // allowed.
  CspDirectiveList* all = List("script-src 'unsafe-inline'");
  EXPECT_TRUE(all->CheckInlineAndReportViolation(all->OperativeDirective(kCspScriptSrc), "x",
                                                 nullptr, Str(""), "", 0, true, hash));
}

// `script` covers more than script elements: imports and the three worker kinds need integrity as
// well. `style` covers style requests and leaves workers alone.
TEST_F(CspDirectiveListTest, RequestsWithoutIntegrity) {
  const ParsedUrl url("https://a.example/r");
  CspDirectiveList* scripts = List("require-sri-for script");
  EXPECT_TRUE(scripts->CheckRequestWithoutIntegrityAndReportViolation(kCspRequestStyle, url,
                                                                      kCspNotRedirected));
  EXPECT_TRUE(policy->violations.empty());
  for (int32_t context : {kCspRequestImport, kCspRequestScript, kCspRequestServiceWorker,
                          kCspRequestSharedWorker, kCspRequestWorker}) {
    SCOPED_TRACE(context);
    EXPECT_FALSE(
        scripts->CheckRequestWithoutIntegrityAndReportViolation(context, url, kCspNotRedirected));
  }
  // One violation for each of the five contexts in the loop; the style request before it recorded
  // none.
  ASSERT_EQ(policy->violations.size(), 5u);
  EXPECT_EQ(RefStringToUtf8(policy->violations[0].directive_text), "require-sri-for");
  EXPECT_EQ(policy->violations[0].effective_type, kCspRequireSriFor);
  CspDirectiveList* styles = List("require-sri-for style");
  EXPECT_FALSE(styles->CheckRequestWithoutIntegrityAndReportViolation(kCspRequestStyle, url,
                                                                      kCspNotRedirected));
  EXPECT_TRUE(styles->CheckRequestWithoutIntegrityAndReportViolation(kCspRequestWorker, url,
                                                                     kCspNotRedirected));
  // A list without require-sri-for demands nothing, so a request without integrity passes.
  EXPECT_TRUE(List("img-src *")
                  ->CheckRequestWithoutIntegrityAndReportViolation(kCspRequestScript, url,
                                                                   kCspNotRedirected));
}

// Embedded enforcement and export. ----------------------------------------------------------------

TEST_F(CspDirectiveListTest, SubsumesTheEmbeddedPolicies) {
  struct Case {
    const char* required;
    std::vector<const char*> others;
    bool subsumes;
  };
  const Case cases[] = {
      // Nothing of the compared types: anything, even no policy at all.
      {"report-uri /r", {}, true},
      {"upgrade-insecure-requests", {"script-src *"}, true},
      {"plugin-types a/b", {"script-src 'none'"}, false},
      {"plugin-types a/b", {"plugin-types a/b"}, true},
      {"script-src https://a.example", {"script-src https://a.example/p/"}, true},
      {"script-src https://a.example", {"script-src https://b.example"}, false},
      // One embedded 'none' decides alone.
      {"script-src https://a.example", {"script-src https://b.example", "script-src 'none'"}, true},
      // A required default-src stands for each fetch type it serves...
      {"default-src https://a.example", {"img-src https://a.example"}, false},
      {"default-src https://a.example", {"default-src https://a.example/x"}, true},
      // ...but not for frame-ancestors or form-action.
      {"default-src https://a.example",
       {"default-src https://a.example/x; form-action https://z.example"},
       true},
      {"form-action https://a.example", {"form-action https://z.example"}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.required);
    std::vector<const CspDirectiveList*> others;
    for (const char* other : c.others) others.push_back(List(other));
    // The direction matters: the list called is the required policy, and the argument holds the
    // embedded document's policies, which are taken together. An empty vector stands for a
    // document without any policy.
    EXPECT_EQ(List(c.required)->Subsumes(others), c.subsumes);
  }
  // CollectOperativeDirectives: a 'none' one stands alone.
  std::vector<const CspDirectiveList*> lists = {List("script-src *"), List("default-src 'none'"),
                                                List("script-src 'self'")};
  // The second list has no script-src, so its default-src 'none' is the operative directive. The
  // function returns it at once, which drops the script-src * already collected and leaves the
  // third list unread.
  std::vector<const CspSourceList*> collected = CollectOperativeDirectives(kCspScriptSrc, lists);
  ASSERT_EQ(collected.size(), 1u);
  EXPECT_EQ(NameOf(collected[0]), "default-src");
  // form-action has no fallback, so even the list with default-src 'none' contributes nothing.
  EXPECT_EQ(CollectOperativeDirectives(kCspFormAction, lists).size(), 0u);
}

TEST_F(CspDirectiveListTest, ExportsForTheEmbedder) {
  CspExportedPolicy exported;
  // script-src isn't among the four directives that are exported (child-src, default-src,
  // form-action and frame-src), so the vector stays empty although the policy has a directive.
  List("script-src 'self'")->ExportForEmbedder(&exported);
  EXPECT_TRUE(exported.directives.empty());
  // The same struct is filled again, which works because the export clears its vectors and header
  // before adding to them.
  List("frame-src https://f.example; child-src 'self'; report-uri /r", kCspHeaderReportOnly,
       kCspHeaderFromResponse)
      ->ExportForEmbedder(&exported);
  EXPECT_EQ(exported.header_type, kCspHeaderReportOnly);
  ASSERT_EQ(exported.directives.size(), 2u);
  // The text has frame-src first, but the export goes through its members in a fixed order, so
  // child-src comes out first. Only `header` keeps the order of the text.
  EXPECT_EQ(exported.directives[0].name, "child-src");
  EXPECT_EQ(exported.directives[0].source_list.allow_self, 1);
  EXPECT_EQ(exported.directives[1].name, "frame-src");
  ASSERT_EQ(exported.directives[1].source_list.sources.size(), 1u);
  EXPECT_EQ(exported.directives[1].source_list.sources[0].host, "f.example");
  EXPECT_EQ(exported.report_endpoints, (std::vector<std::string>{"/r"}));
  EXPECT_EQ(exported.header, "frame-src https://f.example; child-src 'self'; report-uri /r");
}

// The root handle is meant to be what holds the list, and through it the directives, the plugin
// types and the policy. If the list failed to trace one of them, the collection could free it and
// the reads below would touch dead memory.
TEST_F(CspDirectiveListTest, ListKeepsItsDirectivesAndPolicyAlive) {
  GcRootHandle<CspDirectiveList> list(List("script-src https://a.example; plugin-types a/b"));
  // Drops the fixture's own pointer, so that it can't be what keeps the policy alive.
  policy = nullptr;
  // If the collection didn't run, nothing would have been freed and the checks below would prove
  // nothing, so the test stops here.
  ASSERT_TRUE(CollectGarbageNow());
  EXPECT_TRUE(list->AllowScriptFromSource(ParsedUrl("https://a.example/s.js"), Str(""),
                                          IntegrityMetadataSet(), kCspParserInserted,
                                          kCspNotRedirected, kCspSuppressReport));
  EXPECT_TRUE(list->plugin_types()->Allows(Str("a/b")));
  // Reached through the list, since the fixture no longer has a pointer to the policy.
  EXPECT_TRUE(list->policy()->SelfSchemeIs("https"));
}

}  // namespace
}  // namespace engine
