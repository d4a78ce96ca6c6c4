#include "app/api/dialogs/user_certificate_trust.h"

#include <stdlib.h>
#include <unistd.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/files/temporary_directory.h"
#include "base/files/whole_file_io.h"
#include "runtime_base/loader/application_trust_store.h"
#include "runtime_base/loader/certificate_context.h"
#include "runtime_base/loader/net_errors.h"
#include "runtime_base/loader/test/loopback_http_server.h"
#include "runtime_base/loader/test/network_test_thread.h"
#include "runtime_base/loader/test/test_certificates.h"
#include "runtime_base/loader/x509_certificate.h"
#include "win/certificates/certificate_store.h"

namespace app {
namespace {

using runtime_base::ApplicationTrustStore;
using runtime_base::X509Certificate;

base::RefPtr<X509Certificate> FromPem(const std::string& pem) {
  std::vector<base::RefPtr<X509Certificate>> list =
      X509Certificate::CreateListFromText(pem, runtime_base::kCertificateFormatPem);
  return list.empty() ? nullptr : list[0];
}

// Whether the current user's root store holds the certificate.
bool InUserRootStore(const X509Certificate& certificate) {
  win::HCERTSTORE store =
      win::CertOpenStore(win::kCertStoreProvSystemW, 0, 0, win::kCertSystemStoreCurrentUser,
                         runtime_base::kUserRootStoreName);
  bool found = false;
  for (const win::CertContext* context = win::CertEnumCertificatesInStore(store, nullptr);
       context != nullptr; context = win::CertEnumCertificatesInStore(store, context)) {
    found = found || std::string(reinterpret_cast<const char*>(context->pbCertEncoded),
                                 context->cbCertEncoded) == certificate.der();
  }
  win::CertCloseStore(store, 0);
  return found;
}

std::string ReadText(const std::string& path) {
  std::string text;
  base::ReadWholeFile(base::FilePath::FromUtf8Text(path), &text);
  return text;
}

class CertificateTrustImportTest : public testing::Test {
 protected:
  void SetUp() override {
    ApplicationTrustStore::Get().Open(base::FilePath());
    ApplicationTrustStore::Get().Clear();
    ASSERT_TRUE(scratch_.CreateUnique());
    root_ = scratch_.path().ToUtf8Text() + "/root.pem";
    server_.Route("/hello",
                  [](const runtime_base::TestHttpRequest&, runtime_base::TestHttpConnection& c) {
                    runtime_base::WriteTestAnswer(c, 200, "hello");
                  });
    ASSERT_TRUE(server_.EnableTls(root_));
    ASSERT_TRUE(server_.Start());
  }
  void TearDown() override {
    ApplicationTrustStore::Get().Open(base::FilePath());
    ApplicationTrustStore::Get().Clear();
  }

  base::TemporaryDirectory scratch_;
  std::string root_;
  runtime_base::LoopbackHttpServer server_;
};

// Only a chain failing for its root alone is added; the callback runs once in every case.
TEST_F(CertificateTrustImportTest, OnlyAnUntrustedRootIsAdded) {
  runtime_base::TestCertificateFields valid;
  valid.common_name = "untrusted.test";
  valid.not_before = 1600000000;
  valid.not_after = 4000000000;
  runtime_base::TestCertificateFields expired = valid;
  expired.common_name = "expired.test";
  expired.not_after = 1600000001;
  struct Case {
    const char* name;
    base::RefPtr<X509Certificate> certificate;
    std::string roots;  // empty: the system's
    uint32_t status;
    bool added;
  } cases[] = {
      {"untrusted root", FromPem(runtime_base::MakeTestCertificatePem(valid)), "",
       kChainUntrustedRoot, true},
      {"expired and untrusted", FromPem(runtime_base::MakeTestCertificatePem(expired)), "",
       kChainUntrustedRoot | kChainNotTimeValid, false},
      {"self-signed server root", FromPem(ReadText(root_)), "", kChainUntrustedRoot, true},
      {"trusted already", FromPem(ReadText(root_)), root_, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ApplicationTrustStore::Get().Clear();
    ASSERT_NE(c.certificate, nullptr);
    EXPECT_EQ(ChainTrustStatus(*c.certificate, c.roots), c.status);
    const bool held_before = InUserRootStore(*c.certificate);
    int done = 0;
    TrustCertificateWithRoots(c.roots, *c.certificate, [&done] { ++done; });
    EXPECT_EQ(done, 1);
    EXPECT_EQ(ApplicationTrustStore::Get().Contains(*c.certificate), c.added);
    // An earlier case may have put the same certificate there.
    EXPECT_EQ(InUserRootStore(*c.certificate), held_before || c.added);
  }
}

// The store is a file under the user-data folder that a later run reads back, and the network
// stack's checks trust what it holds.
TEST_F(CertificateTrustImportTest, TrustedCertificateLetsHttpsThroughAndSurvivesARestart) {
  base::RefPtr<X509Certificate> root = FromPem(ReadText(root_));
  ASSERT_NE(root, nullptr);
  {
    runtime_base::NetworkTestThread net;
    EXPECT_EQ(net.Fetch(server_.Url("/hello")).error, runtime_base::kNetCertAuthorityInvalid);
  }
  const base::FilePath file = scratch_.path().AddComponent(u"data").AddComponent(u"Trusted");
  ApplicationTrustStore::Get().Open(file);
  TrustCertificate(0, *root, "trust?", nullptr);
  ASSERT_TRUE(ApplicationTrustStore::Get().Contains(*root));

  // A new run: the list comes back from the file.
  ApplicationTrustStore::Get().Clear();
  ApplicationTrustStore::Get().Open(file);
  EXPECT_TRUE(ApplicationTrustStore::Get().Contains(*root));
  runtime_base::NetworkTestThread net;
  runtime_base::FetchResult result = net.Fetch(server_.Url("/hello"));
  EXPECT_EQ(result.error, runtime_base::kNetOk);
  EXPECT_EQ(result.body, "hello");
}

base::FilePath& ResolvedStoreFile() {
  static base::FilePath file;
  return file;
}

// The store named for first use is read when first asked, not before.
TEST_F(CertificateTrustImportTest, AStoreOpenedOnFirstUseIsReadWhenFirstAsked) {
  const std::string pem = ReadText(root_);
  base::RefPtr<X509Certificate> root = FromPem(pem);
  ASSERT_NE(root, nullptr);
  ResolvedStoreFile() = scratch_.path().AddComponent(u"Later");
  ApplicationTrustStore::Get().OpenOnFirstUse([] { return ResolvedStoreFile(); });
  // Written after the resolver was given: what counts is the file at the first use.
  ASSERT_EQ(base::WriteWholeFile(ResolvedStoreFile(), pem.data(), static_cast<int>(pem.size())),
            static_cast<int>(pem.size()));
  EXPECT_TRUE(ApplicationTrustStore::Get().Contains(*root));
  EXPECT_EQ(ApplicationTrustStore::Get().file(), ResolvedStoreFile());
}

TEST_F(CertificateTrustImportTest, AFileThatIsNoStoreGivesAnEmptyList) {
  const base::FilePath file = scratch_.path().AddComponent(u"Trusted");
  const std::string junk = "-----BEGIN CERTIFICATE-----\nnot base64\n-----END CERTIFICATE-----\n";
  ASSERT_EQ(base::WriteWholeFile(file, junk.data(), static_cast<int>(junk.size())),
            static_cast<int>(junk.size()));
  ApplicationTrustStore::Get().Open(file);
  EXPECT_TRUE(ApplicationTrustStore::Get().Fingerprints().empty());
}

}  // namespace
}  // namespace app
