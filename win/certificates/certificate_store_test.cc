#include "win/certificates/certificate_store.h"

#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <openssl/x509.h>
#include <time.h>

#include <string>
#include <vector>

#include "win/certificates/certificate_chain.h"

namespace {

// A self-signed certificate (an EC key) valid from `not_before` to `not_after` (seconds from now).
std::vector<uint8_t> SelfSigned(const char* name, long not_before, long not_after) {
  EVP_PKEY* key = EVP_EC_gen("P-256");
  X509* certificate = X509_new();
  X509_set_version(certificate, 2);
  ASN1_INTEGER_set(X509_get_serialNumber(certificate), static_cast<long>(time(nullptr)) & 0xffff);
  X509_gmtime_adj(X509_getm_notBefore(certificate), not_before);
  X509_gmtime_adj(X509_getm_notAfter(certificate), not_after);
  X509_NAME* subject = X509_get_subject_name(certificate);
  X509_NAME_add_entry_by_txt(subject, "CN", MBSTRING_ASC,
                             reinterpret_cast<const unsigned char*>(name), -1, -1, 0);
  X509_set_issuer_name(certificate, subject);
  X509_set_pubkey(certificate, key);
  X509_sign(certificate, key, EVP_sha256());
  unsigned char* der = nullptr;
  int length = i2d_X509(certificate, &der);
  std::vector<uint8_t> bytes(der, der + (length > 0 ? length : 0));
  OPENSSL_free(der);
  X509_free(certificate);
  EVP_PKEY_free(key);
  return bytes;
}

const win::CertContext* ContextOf(const std::vector<uint8_t>& der) {
  return win::CertCreateCertificateContext(win::kX509AsnEncoding, der.data(),
                                           static_cast<win::DWORD>(der.size()));
}

std::vector<std::vector<uint8_t>> Listed(win::HCERTSTORE store) {
  std::vector<std::vector<uint8_t>> listed;
  for (const win::CertContext* context = win::CertEnumCertificatesInStore(store, nullptr);
       context != nullptr; context = win::CertEnumCertificatesInStore(store, context)) {
    listed.emplace_back(context->pbCertEncoded, context->pbCertEncoded + context->cbCertEncoded);
    EXPECT_EQ(context->hCertStore, store);
  }
  EXPECT_EQ(win::GetLastError(), win::kCryptErrorNotFound);
  return listed;
}

TEST(CertificateStoreTest, ContextsHoldWholeCertificatesOnly) {
  std::vector<uint8_t> der = SelfSigned("a.test", 0, 3600);
  const win::CertContext* context = ContextOf(der);
  ASSERT_NE(context, nullptr);
  EXPECT_EQ(
      std::vector<uint8_t>(context->pbCertEncoded, context->pbCertEncoded + context->cbCertEncoded),
      der);
  const win::CertContext* copy = win::CertDuplicateCertificateContext(context);
  EXPECT_EQ(copy, context);
  EXPECT_TRUE(win::CertFreeCertificateContext(copy));
  EXPECT_TRUE(win::CertFreeCertificateContext(context));

  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
    win::DWORD error;
  } cases[] = {
      {"cut short", std::vector<uint8_t>(der.begin(), der.end() - 1), win::kCryptErrorAsn1Bad},
      {"trailing bytes",
       [&] {
         std::vector<uint8_t> longer = der;
         longer.push_back(0);
         return longer;
       }(),
       win::kCryptErrorAsn1Bad},
      {"not a certificate", {0x30, 0x03, 0x02, 0x01, 0x01}, win::kCryptErrorAsn1Bad},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ContextOf(c.bytes), nullptr);
    EXPECT_EQ(win::GetLastError(), c.error);
  }
  EXPECT_EQ(win::CertCreateCertificateContext(0x10000, der.data(), 10), nullptr);
  EXPECT_EQ(win::GetLastError(), win::kErrorInvalidParameter);
}

TEST(CertificateStoreTest, AddingFollowsTheDisposition) {
  win::HCERTSTORE store = win::CertOpenStore(win::kCertStoreProvMemory, 0, 0, 0, nullptr);
  ASSERT_NE(store, nullptr);
  std::vector<uint8_t> first = SelfSigned("first.test", 0, 3600);
  std::vector<uint8_t> second = SelfSigned("second.test", 0, 3600);
  const win::CertContext* a = ContextOf(first);
  const win::CertContext* b = ContextOf(second);
  const win::CertContext* added = nullptr;
  ASSERT_TRUE(win::CertAddCertificateContextToStore(store, a, win::kCertStoreAddNew, &added));
  ASSERT_NE(added, nullptr);
  EXPECT_EQ(added->hCertStore, store);
  win::CertFreeCertificateContext(added);
  EXPECT_FALSE(win::CertAddCertificateContextToStore(store, a, win::kCertStoreAddNew, nullptr));
  EXPECT_EQ(win::GetLastError(), win::kCryptErrorExists);
  EXPECT_TRUE(
      win::CertAddCertificateContextToStore(store, a, win::kCertStoreAddUseExisting, nullptr));
  EXPECT_TRUE(
      win::CertAddCertificateContextToStore(store, a, win::kCertStoreAddReplaceExisting, nullptr));
  EXPECT_TRUE(
      win::CertAddCertificateContextToStore(store, b, win::kCertStoreAddReplaceExisting, nullptr));
  EXPECT_FALSE(win::CertAddCertificateContextToStore(store, b, 9, nullptr));
  EXPECT_EQ(Listed(store), (std::vector<std::vector<uint8_t>>{first, second}));
  win::CertFreeCertificateContext(a);
  win::CertFreeCertificateContext(b);
  EXPECT_TRUE(win::CertCloseStore(store, win::kCertCloseStoreForceFlag));
  EXPECT_FALSE(win::CertCloseStore(nullptr, 0));
}

TEST(CertificateStoreTest, TheUsersSystemStoresAreSharedByName) {
  win::HCERTSTORE one = win::CertOpenStore(win::kCertStoreProvSystemW, 0, 0,
                                           win::kCertSystemStoreCurrentUser, u"KilnTestShared");
  win::HCERTSTORE two = win::CertOpenStore(win::kCertStoreProvSystemW, 0, 0,
                                           win::kCertSystemStoreCurrentUser, u"kilntestshared");
  ASSERT_NE(one, nullptr);
  ASSERT_NE(two, nullptr);
  std::vector<uint8_t> der = SelfSigned("shared.test", 0, 3600);
  const win::CertContext* context = ContextOf(der);
  ASSERT_TRUE(win::CertAddCertificateContextToStore(one, context, win::kCertStoreAddReplaceExisting,
                                                    nullptr));
  win::CertFreeCertificateContext(context);
  win::CertCloseStore(one, win::kCertCloseStoreForceFlag);
  EXPECT_EQ(Listed(two), (std::vector<std::vector<uint8_t>>{der}));
  win::CertCloseStore(two, 0);

  struct Case {
    const char* name;
    uintptr_t provider;
    win::DWORD flags;
    const char16_t* store;
    win::DWORD error;
  } refused[] = {
      {"machine-wide", win::kCertStoreProvSystemW, win::kCertSystemStoreLocalMachine, u"Root",
       win::kErrorAccessDenied},
      {"no name", win::kCertStoreProvSystemW, win::kCertSystemStoreCurrentUser, u"",
       win::kErrorInvalidParameter},
      {"no location", win::kCertStoreProvSystemW, 0, u"Root", win::kErrorInvalidParameter},
      {"unknown provider", 77, win::kCertSystemStoreCurrentUser, u"Root",
       win::kErrorInvalidParameter},
  };
  for (const Case& c : refused) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(win::CertOpenStore(c.provider, 0, 0, c.flags, c.store), nullptr);
    EXPECT_EQ(win::GetLastError(), c.error);
  }
}

TEST(CertificateChainTest, TheStatusNamesEveryFaultOfTheChain) {
  std::vector<uint8_t> valid = SelfSigned("valid.test", -60, 3600);
  std::vector<uint8_t> expired = SelfSigned("expired.test", -7200, -3600);
  win::HCERTSTORE roots = win::CertOpenStore(win::kCertStoreProvMemory, 0, 0, 0, nullptr);
  const win::CertContext* valid_context = ContextOf(valid);
  win::CertAddCertificateContextToStore(roots, valid_context, win::kCertStoreAddNew, nullptr);
  win::CertChainEngineConfig config;
  config.hExclusiveRoot = roots;
  win::HCERTCHAINENGINE engine = nullptr;
  ASSERT_TRUE(win::CertCreateCertificateChainEngine(&config, &engine));
  win::CertCloseStore(roots, 0);

  struct Case {
    const char* name;
    const std::vector<uint8_t>* certificate;
    bool own_roots;
    win::DWORD status;
  } cases[] = {
      {"trusted root", &valid, true, 0},
      {"unknown root", &valid, false, win::kCertTrustIsUntrustedRoot},
      {"expired and unknown", &expired, true,
       win::kCertTrustIsUntrustedRoot | win::kCertTrustIsNotTimeValid},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const win::CertContext* context = ContextOf(*c.certificate);
    win::CertChainPara para;
    const win::CertChainContext* chain = nullptr;
    ASSERT_TRUE(win::CertGetCertificateChain(c.own_roots ? engine : nullptr, context, nullptr,
                                             nullptr, &para, 0, nullptr, &chain));
    EXPECT_EQ(chain->TrustStatus.dwErrorStatus, c.status);
    win::CertFreeCertificateChain(chain);
    win::CertFreeCertificateContext(context);
  }

  win::CertChainPara small;
  small.cbSize = 8;
  const win::CertChainContext* chain = nullptr;
  EXPECT_FALSE(win::CertGetCertificateChain(engine, valid_context, nullptr, nullptr, &small, 0,
                                            nullptr, &chain));
  EXPECT_EQ(chain, nullptr);
  win::CertFreeCertificateContext(valid_context);
  win::CertFreeCertificateChainEngine(engine);
}

// A certificate in the user's root store is trusted by the default engine.
TEST(CertificateChainTest, TheDefaultEngineTrustsTheUsersRootStore) {
  std::vector<uint8_t> der = SelfSigned("user-root.test", -60, 3600);
  const win::CertContext* context = ContextOf(der);
  auto status = [&] {
    win::CertChainPara para;
    const win::CertChainContext* chain = nullptr;
    EXPECT_TRUE(win::CertGetCertificateChain(nullptr, context, nullptr, nullptr, &para, 0, nullptr,
                                             &chain));
    win::DWORD error = chain != nullptr ? chain->TrustStatus.dwErrorStatus : ~0u;
    win::CertFreeCertificateChain(chain);
    return error;
  };
  EXPECT_EQ(status(), win::kCertTrustIsUntrustedRoot);
  win::HCERTSTORE user = win::CertOpenStore(win::kCertStoreProvSystemW, 0, 0,
                                            win::kCertSystemStoreCurrentUser, u"Root");
  ASSERT_TRUE(win::CertAddCertificateContextToStore(user, context, win::kCertStoreAddNew, nullptr));
  win::CertCloseStore(user, 0);
  EXPECT_EQ(status(), 0u);
  win::CertFreeCertificateContext(context);
}

}  // namespace
