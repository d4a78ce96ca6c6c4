#include "runtime_base/loader/client_identity.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <string>

#include "runtime_base/loader/test/loopback_http_server.h"

namespace runtime_base {
namespace {

// The certificate blocks and the key block of an issued identity's PEM text.
std::string CertificatePart(const std::string& pem) {
  return pem.substr(0, pem.find("-----BEGIN PRIVATE KEY-----"));
}
std::string KeyPart(const std::string& pem) {
  return pem.substr(pem.find("-----BEGIN PRIVATE KEY-----"));
}

TEST(ClientIdentityTest, ACertificateNeedsItsOwnKey) {
  char folder[] = "/tmp/kiln-identity-XXXXXX";
  ASSERT_NE(mkdtemp(folder), nullptr);
  LoopbackHttpServer issuer;
  ASSERT_TRUE(issuer.EnableTls(std::string(folder) + "/root.pem"));
  const std::string one = issuer.IssueClientIdentity("one");
  const std::string two = issuer.IssueClientIdentity("two");
  ASSERT_FALSE(one.empty());
  ASSERT_FALSE(two.empty());

  struct Case {
    const char* name;
    std::string text;
    const char* subject;  // null: no identity
  };
  const Case cases[] = {
      {"certificate and its key", one, "one"},
      {"key first", KeyPart(two) + CertificatePart(two), "two"},
      {"another certificate's key", CertificatePart(one) + KeyPart(two), nullptr},
      {"certificate alone", CertificatePart(one), nullptr},
      {"key alone", KeyPart(one), nullptr},
      {"neither", "not a certificate", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    base::RefPtr<ClientIdentity> identity = ClientIdentity::FromPemText(c.text);
    if (c.subject == nullptr) {
      EXPECT_FALSE(identity);
      continue;
    }
    ASSERT_TRUE(identity);
    EXPECT_EQ(identity->certificate()->subject().common_name, c.subject);
    EXPECT_FALSE(identity->key_der().empty());
  }

  // The store: the ".pem" files of the folder that hold identities, by file name.
  const std::string store = std::string(folder) + "/store";
  ASSERT_EQ(mkdir(store.c_str(), 0700), 0);
  const std::pair<const char*, std::string> files[] = {
      {"b.pem", one},
      {"a.pem", two},
      {"c.pem", CertificatePart(one) + KeyPart(two)},
      {"d.txt", one},
  };
  for (const auto& [name, text] : files) std::ofstream(store + "/" + name) << text;
  std::vector<base::RefPtr<ClientIdentity>> listed = ListClientIdentities(store);
  ASSERT_EQ(listed.size(), 2u);
  EXPECT_EQ(listed[0]->certificate()->subject().common_name, "two");
  EXPECT_EQ(listed[1]->certificate()->subject().common_name, "one");
  EXPECT_EQ(FindClientIdentity(listed, listed[1]->certificate()->der()), listed[1]);
  EXPECT_FALSE(FindClientIdentity(listed, "not a certificate"));
  EXPECT_TRUE(ListClientIdentities(store + "/missing").empty());

  for (const auto& [name, text] : files) unlink((store + "/" + name).c_str());
  rmdir(store.c_str());
  unlink((std::string(folder) + "/root.pem").c_str());
  rmdir(folder);
}

}  // namespace
}  // namespace runtime_base
