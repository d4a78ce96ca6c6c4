/*
 * Checks certificates end to end: generated PEM text is read into X509Certificate objects and
 * their fields, fingerprints and list order are compared with what was asked for. The PEM comes
 * from MakeTestCertificatePem, whose field struct each test fills as it needs. The text path goes
 * through CreateListFromText, while the last test takes the DER of a parsed certificate and feeds
 * variations of it to CreateFromDer. The display name test needs no certificate, as it fills a
 * CertPrincipal by hand.
 */
#include "runtime_base/loader/x509_certificate.h"

#include <gtest/gtest.h>

#include "base/text/base64.h"
#include "runtime_base/loader/test/test_certificates.h"

namespace runtime_base {
namespace {

TEST(X509CertificateTest, ReadsNamesSerialAndValidity) {
  TestCertificateFields fields;
  fields.common_name = "leaf.kiln.test";
  // Two organizations, so that the check below covers both the repeated field and the order of its
  // values.
  fields.organizations = {"Kiln", "Second Org"};
  fields.organization_units = {"Runtime"};
  fields.locality = "Zürich";
  fields.state = "ZH";
  fields.country = "CH";
  fields.issuer_common_name = "Kiln Issuing CA";
  fields.serial = 0x0102A0FF;
  fields.not_before = 1700000000;
  fields.not_after = 1800000123;
  auto list =
      X509Certificate::CreateListFromText(MakeTestCertificatePem(fields), kCertificateFormatPem);
  // An assertion rather than an expectation, since it ends the test before list[0] is read from an
  // empty list.
  ASSERT_EQ(list.size(), 1u);
  // Borrowed from the list, whose counted pointer keeps the certificate alive for the rest of the
  // test.
  const X509Certificate& certificate = *list[0];
  EXPECT_EQ(certificate.subject().common_name, "leaf.kiln.test");
  EXPECT_EQ(certificate.subject().organization_names,
            (std::vector<std::string>{"Kiln", "Second Org"}));
  EXPECT_EQ(certificate.subject().organization_unit_names, std::vector<std::string>{"Runtime"});
  EXPECT_EQ(certificate.subject().locality_name, "Zürich");
  EXPECT_EQ(certificate.subject().state_or_province_name, "ZH");
  EXPECT_EQ(certificate.subject().country_name, "CH");
  // The issuer was given a common name, and GetDisplayName prefers that to the organizations.
  EXPECT_EQ(certificate.issuer().GetDisplayName(), "Kiln Issuing CA");
  // The serial 0x0102A0FF comes back as four raw bytes, most significant first: 01, 02, A0, FF.
  EXPECT_EQ(certificate.serial_number(), std::string("\x01\x02\xA0\xFF", 4));
  EXPECT_EQ(certificate.valid_start().ToUnixSeconds(), 1700000000);
  EXPECT_EQ(certificate.valid_expiry().ToUnixSeconds(), 1800000123);
  EXPECT_TRUE(certificate.intermediates().empty());

  // The PEM text reads back as the same certificate.
  auto again = X509Certificate::CreateListFromText(certificate.PemText(), kCertificateFormatPem);
  ASSERT_EQ(again.size(), 1u);
  EXPECT_EQ(again[0]->der(), certificate.der());

  std::string fingerprint = certificate.Sha256Fingerprint();
  // The digest is raw bytes, not hexadecimal text: SHA-256 gives 256 bits, which is 32 bytes.
  EXPECT_EQ(fingerprint.size(), 32u);
  EXPECT_EQ(certificate.FingerprintText(),
            "sha256/" + base::EncodeBase64(fingerprint.data(), fingerprint.size()));
}

TEST(X509CertificateTest, DisplayNameFallsBackThroughTheNames) {
  // Each row empties one more of the preferred names, so the expected text moves from the common
  // name to the organization, to the unit and at last to nothing.
  struct Case {
    const char* common_name;
    std::vector<std::string> organizations;
    std::vector<std::string> units;
    const char* expected;
  } cases[] = {
      {"cn", {"org"}, {"unit"}, "cn"},
      {"", {"org", "other"}, {"unit"}, "org"},
      {"", {}, {"unit"}, "unit"},
      {"", {}, {}, ""},
  };
  for (const Case& test : cases) {
    CertPrincipal principal;
    principal.common_name = test.common_name;
    principal.organization_names = test.organizations;
    principal.organization_unit_names = test.units;
    // Set in every row, so the last one also proves that a locality is not used when the other
    // names are empty.
    principal.locality_name = "not a display name";
    EXPECT_EQ(principal.GetDisplayName(), test.expected);
  }
}

TEST(X509CertificateTest, TextListsKeepOrderAndStopAtGarbage) {
  TestCertificateFields first;
  first.common_name = "first";
  TestCertificateFields second;
  second.common_name = "second";
  std::string a = MakeTestCertificatePem(first);
  std::string b = MakeTestCertificatePem(second);
  struct Case {
    std::string text;
    int format;
    std::vector<std::string> names;
  } cases[] = {
      {a + b, kCertificateFormatPem, {"first", "second"}},
      {"leading words\n" + b, kCertificateFormatPem, {"second"}},
      {"", kCertificateFormatPem, {}},
      {"not a certificate", kCertificateFormatPem, {}},
      {"-----BEGIN CERTIFICATE-----\nAAAA\n-----END CERTIFICATE-----\n", kCertificateFormatPem, {}},
      {a, 7, {}},  // unknown format
  };
  // A row with no names expects an empty list. The AAAA row has valid PEM markers, but its base64
  // decodes to three zero bytes, which are not a certificate.
  for (const Case& test : cases) {
    auto list = X509Certificate::CreateListFromText(test.text, test.format);
    std::vector<std::string> names;
    for (const auto& certificate : list) names.push_back(certificate->subject().common_name);
    EXPECT_EQ(names, test.names) << test.text.substr(0, 20);
  }
}

TEST(X509CertificateTest, DerMustBeExactlyCertificates) {
  auto leaf =
      X509Certificate::CreateListFromText(MakeTestCertificatePem({}), kCertificateFormatPem);
  ASSERT_EQ(leaf.size(), 1u);
  const std::string der = leaf[0]->der();
  // The certificate serves twice as its own intermediate and is accepted, so intermediates need to
  // parse, but need not be distinct.
  EXPECT_TRUE(X509Certificate::CreateFromDer(der, {der, der}));
  EXPECT_EQ(X509Certificate::CreateFromDer(der, {der, der})->intermediates().size(), 2u);
  // One byte too many and one too few must both fail: the DER has to end exactly where the
  // certificate does.
  EXPECT_FALSE(X509Certificate::CreateFromDer(der + "x", {}));
  EXPECT_FALSE(X509Certificate::CreateFromDer(der.substr(0, der.size() - 1), {}));
  // A bad intermediate makes the whole result null, even though the leaf itself parses.
  EXPECT_FALSE(X509Certificate::CreateFromDer(der, {"junk"}));
  EXPECT_FALSE(X509Certificate::CreateFromDer("", {}));
}

}  // namespace
}  // namespace runtime_base
