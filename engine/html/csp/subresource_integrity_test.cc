/*
 * Checks the integrity code from the parser up to the complete decision, mostly with tables of
 * cases whose text is put in the failure trace. Expected digests are computed from one short
 * script by the same digest routine the code uses, so the tests cover selection, decoding and
 * reporting but not the hash algorithms themselves. Single functions with delicate contracts, such
 * as the digest scanner and the self-appending buffer, have tests of their own.
 */
#include "engine/html/csp/subresource_integrity.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "base/text/base64.h"
#include "engine/heap/ref_string_utf8.h"

namespace engine {
namespace {

constexpr char kBytes[] = "log.push('x')";

// Gives standard Base64 with its padding. A failed digest is recorded as a test failure, but the
// helper still returns a string.
std::string DigestOf(int32_t algorithm, const std::string& bytes) {
  std::vector<uint8_t> digest;
  EXPECT_TRUE(runtime_base::ComputeResourceDigest(algorithm, bytes.data(), bytes.size(), &digest));
  return base::EncodeBase64(digest.data(), digest.size());
}

TEST(SubresourceIntegrityTest, ParsingKeepsValidExpressionsAndSaysWhenNoneWasUsable) {
  struct Case {
    const char* text;
    int32_t result;
    size_t entries;
    // Counts console errors and not parse errors: an unknown algorithm or an ignored option adds
    // one while the result stays kIntegrityParsed.
    size_t errors;
  } cases[] = {
      {"sha256-abc=", kIntegrityParsed, 1, 0},
      {"  sha384-abc  sha-512-abc\t", kIntegrityParsed, 2, 0},
      // The same expression twice is kept once.
      {"sha256-abc sha256-abc", kIntegrityParsed, 1, 0},
      // An unknown algorithm is reported but is no parse error.
      {"md5-abc", kIntegrityParsed, 0, 1},
      // No dash: no expression at all.
      {"garbage", kIntegrityNoValidMetadata, 0, 1},
      // Prefixes are case-sensitive.
      {"SHA256-abc", kIntegrityParsed, 0, 1},
      // An empty digest, and one stopped by a character that is not '?'.
      {"sha256-", kIntegrityNoValidMetadata, 0, 1},
      {"sha256-ab!c", kIntegrityNoValidMetadata, 0, 1},
      // Options are reported and ignored.
      {"sha256-abc?foo=bar", kIntegrityParsed, 1, 1},
      {"sha256-abc?", kIntegrityParsed, 1, 0},
      // A valid expression beside an unparsable token.
      {"garbage sha512-abc", kIntegrityParsed, 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    IntegrityMetadataSet set;
    IntegrityMessages messages;
    EXPECT_EQ(ParseIntegrityAttribute(c.text, &set, &messages), c.result);
    EXPECT_EQ(set.size(), c.entries);
    EXPECT_EQ(messages.console_errors.size(), c.errors);
  }
  // A second parse with null messages shows that reporting is optional even when there is an
  // option to report, and that the stored texts keep their '=' and URL-safe characters unchanged.
  IntegrityMetadataSet set;
  (void)ParseIntegrityAttribute("sha-384-a+/=?x sha512-b_-", &set, nullptr);
  ASSERT_EQ(set.size(), 2u);
  EXPECT_TRUE(set.Contains(IntegrityMetadata{"a+/=", kIntegritySha384}));
  EXPECT_TRUE(set.Contains(IntegrityMetadata{"b_-", kIntegritySha512}));
  // The text is in the set, but only under SHA-384; both halves of the pair have to agree.
  EXPECT_FALSE(set.Contains(IntegrityMetadata{"a+/=", kIntegritySha512}));
}

TEST(SubresourceIntegrityTest, SetKeepsEachPairOnce) {
  IntegrityMetadataSet set;
  // Same text and algorithm once; same text under another algorithm is another pair.
  (void)ParseIntegrityAttribute("sha256-abc sha256-abc sha384-abc sha256-abd", &set, nullptr);
  EXPECT_EQ(set.size(), 3u);
  std::vector<std::string> seen;
  set.ForEach([&](const RefString& digest, int32_t algorithm) {
    seen.push_back(RefStringToUtf8(digest) + "/" + std::to_string(algorithm));
  });
  // Iteration follows table order, which is not the order of the attribute, so the entries are
  // sorted before comparing.
  std::sort(seen.begin(), seen.end());
  EXPECT_EQ(seen, (std::vector<std::string>{"abc/1", "abc/2", "abd/1"}));
  EXPECT_EQ(set.StrongestAlgorithm(), kIntegritySha384);
  // An empty digest is ignored even with the strongest algorithm, so the size stays at three.
  set.Add(IntegrityMetadata{"", kIntegritySha512});
  EXPECT_EQ(set.size(), 3u);
  EXPECT_FALSE(set.Contains(IntegrityMetadata{"", kIntegritySha512}));
}

TEST(SubresourceIntegrityTest, OnlyTheStrongestAlgorithmDecides) {
  std::string bytes = kBytes;
  std::string sha256 = DigestOf(kIntegritySha256, bytes);
  std::string sha512 = DigestOf(kIntegritySha512, bytes);
  // Rewrites the digest in the URL-safe alphabet without padding: 64 bytes encode to 88 characters
  // ending in "==", so 86 remain and the decoder has to restore two.
  std::string url_safe = sha512;
  for (char& c : url_safe) {
    if (c == '+') c = '-';
    if (c == '/') c = '_';
  }
  while (!url_safe.empty() && url_safe.back() == '=') url_safe.pop_back();
  // A digest filed under the wrong algorithm fails on length alone, 64 bytes against 32 or the
  // reverse. "AAAA" decodes to three bytes, so it is well formed but can match neither algorithm.
  struct Case {
    std::string text;
    bool matches;
  } cases[] = {
      {"sha256-" + sha256, true},
      {"sha256-" + sha512, false},
      // A right SHA-256 digest does not save a wrong SHA-512 one.
      {"sha256-" + sha256 + " sha512-" + sha256, false},
      {"sha256-AAAA sha512-AAAA sha512-" + sha512, true},
      {"sha512-" + url_safe, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    IntegrityMetadataSet set;
    // Parsed with null messages, so that `messages` below holds only what the match itself
    // reports.
    ASSERT_EQ(ParseIntegrityAttribute(c.text, &set, nullptr), kIntegrityParsed);
    IntegrityMessages messages;
    EXPECT_EQ(MatchIntegrityMetadata(set, bytes.data(), bytes.size(), "https://a.example/x.js",
                                     &messages),
              c.matches);
    ASSERT_EQ(messages.features.size(), 1u);
    EXPECT_EQ(messages.features[0],
              c.matches ? kIntegrityMatchedFeature : kIntegrityMismatchedFeature);
    if (!c.matches) {
      // The message names the digest the bytes do have.
      ASSERT_EQ(messages.console_errors.size(), 1u);
      // Holds for the SHA-512 cases too, since the message gives the SHA-256 digest whichever
      // algorithm was compared.
      EXPECT_NE(messages.console_errors[0].find(sha256), std::string::npos);
    }
  }
}

TEST(SubresourceIntegrityTest, TheCheckBlocksOnlyMismatchesAndUnreadableResponses) {
  using runtime_base::FetchResponseType;
  std::string bytes = kBytes;
  std::string good = "sha256-" + DigestOf(kIntegritySha256, bytes);
  // An opaque response passes only where the check ends before looking at its type: for an empty
  // text and for a text without valid metadata.
  struct Case {
    std::string integrity;
    FetchResponseType type;
    bool passes;
  } cases[] = {
      {"", FetchResponseType::kBasic, true},
      {"", FetchResponseType::kOpaque, true},
      {good, FetchResponseType::kBasic, true},
      {"sha256-AAAA", FetchResponseType::kBasic, false},
      // Nothing usable: the resource is used whatever it is.
      {"garbage", FetchResponseType::kBasic, true},
      {"garbage", FetchResponseType::kOpaque, true},
      // Another origin's bytes that CORS let the page read are checked like its own.
      {good, FetchResponseType::kCors, true},
      {"sha256-AAAA", FetchResponseType::kCors, false},
      // Bytes the page may not read cannot be vouched for, even when they match.
      {good, FetchResponseType::kOpaque, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.integrity + " " + std::to_string(static_cast<int>(c.type)));
    IntegrityMessages messages;
    EXPECT_EQ(CheckIntegrityAttribute(c.integrity, c.type, bytes.data(), bytes.size(),
                                      "https://b.example/x.js", &messages),
              c.passes);
    // Counted by value because parsing may add features of its own, as "garbage" does.
    const bool ineligible = std::count(messages.features.begin(), messages.features.end(),
                                       kIntegrityIneligibleFeature) != 0;
    // The ineligible feature must appear for a refused opaque response and nowhere else; in
    // particular an ordinary mismatch must not raise it.
    EXPECT_EQ(ineligible, c.type == FetchResponseType::kOpaque && !c.passes);
  }
}

// `stop` is the position after the call: 3 for "abc?ct=x", which is the question mark itself, and
// still 0 after a refusal, where the digest stays empty as well.
TEST(SubresourceIntegrityTest, ADigestEndsAtTheTokenOrAtItsOptions) {
  struct Case {
    const char* token;
    bool parses;
    const char* digest;
    size_t stop;
  } cases[] = {
      {"abc+/=_-9", true, "abc+/=_-9", 9},
      {"abc?ct=x", true, "abc", 3},
      {"abc!def", false, "", 0},
      {"", false, "", 0},
      {"?opt", false, "", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.token);
    std::string_view token(c.token);
    size_t position = 0;
    std::string digest;
    EXPECT_EQ(ParseIntegrityDigest(token, &position, token.size(), &digest), c.parses);
    EXPECT_EQ(digest, c.digest);
    EXPECT_EQ(position, c.stop);
  }
}

TEST(SubresourceIntegrityTest, ADigestBufferGrowsPastItsInlineBytesAndCopiesFromItself) {
  DigestBuffer buffer;
  uint8_t bytes[40];
  for (uint8_t i = 0; i < 40; ++i) bytes[i] = i;
  // These 40 bytes fit in the 64 inline ones; the next append makes 80 and forces the move to the
  // heap.
  buffer.Append(bytes, 40);
  // From its own bytes, across the growth out of the inline storage.
  buffer.Append(buffer.data(), 40);
  // Copies from the middle of the buffer: bytes 70 to 79 hold 30 to 39 and land at 80 to 89, which
  // is why the last loop expects (i - 10) % 40, for instance 30 at index 80.
  buffer.Append(buffer.data() + 70, 10);
  ASSERT_EQ(buffer.size(), 90u);
  for (uint32_t i = 0; i < 80; ++i) EXPECT_EQ(buffer.data()[i], i % 40) << i;
  for (uint32_t i = 80; i < 90; ++i) EXPECT_EQ(buffer.data()[i], (i - 10) % 40) << i;
  DigestBuffer same;
  // The copy is made in one append of 90 bytes, so equality must not depend on how a buffer was
  // filled.
  same.Append(buffer.data(), buffer.size());
  EXPECT_TRUE(same == buffer);
}

TEST(SubresourceIntegrityTest, TheReporterCheckGivesTheMismatchToItsCaller) {
  std::string bytes = kBytes;
  std::string good = "sha256-" + DigestOf(kIntegritySha256, bytes);
  IntegrityMessages reporter;
  std::string mismatch;
  EXPECT_TRUE(
      CheckIntegrityWithReporter(good, bytes.data(), bytes.size(), "u", &reporter, &mismatch));
  // A match leaves the caller's string alone and reports only its feature.
  EXPECT_TRUE(mismatch.empty());
  EXPECT_EQ(reporter.features, (std::vector<uint16_t>{kIntegrityMatchedFeature}));
  // Only an unknown algorithm: parsed to an empty set, used, with the parse's error reported.
  reporter = IntegrityMessages();
  EXPECT_TRUE(
      CheckIntegrityWithReporter("md5-abc", bytes.data(), bytes.size(), "u", &reporter, &mismatch));
  EXPECT_EQ(reporter.console_errors.size(), 1u);
  // Reset between the calls because the check adds to the reporter's lists and does not clear
  // them.
  reporter = IntegrityMessages();
  // The correct SHA-256 expression does not help, since the SHA-512 one is stronger and decides.
  EXPECT_FALSE(CheckIntegrityWithReporter("sha512-AAAA " + good, bytes.data(), bytes.size(),
                                          "https://b.example/x.js", &reporter, &mismatch));
  EXPECT_NE(mismatch.find("https://b.example/x.js"), std::string::npos);
  // The mismatch text went to `mismatch` alone, while its feature still reached the reporter.
  EXPECT_TRUE(reporter.console_errors.empty());
  EXPECT_EQ(reporter.features, (std::vector<uint16_t>{kIntegrityMismatchedFeature}));
}

}  // namespace
}  // namespace engine
