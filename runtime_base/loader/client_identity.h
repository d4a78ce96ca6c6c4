// ClientIdentity: a certificate with its private key, which a request presents when a server asks
// for a client certificate during the TLS handshake; and the store of them, a folder of PEM files.
//
//   std::vector<base::RefPtr<ClientIdentity>> identities = ListClientIdentities(folder);
//   context->ChooseClientIdentity(CertificateExceptionKey(url), identities[0]);   // network thread
//
// A store file holds one certificate (the first in the file) and its private key (unencrypted
// PKCS#8 or traditional PEM); a file whose key does not belong to its certificate, or that lacks
// either, is no identity. The key's bytes are kept in memory only, never logged. Values are
// counted (atomic) and never change: share and read them on any thread. Listing reads the folder
// (blocking file work). A ClientCertificateRequest is the question a server's request raises (the
// URL and the store's identities); the ClientCertificateReply answers it once, and a reply
// destroyed unanswered fails the request, so a question nobody takes never leaves a load waiting.

#ifndef RUNTIME_BASE_LOADER_CLIENT_IDENTITY_H_
#define RUNTIME_BASE_LOADER_CLIENT_IDENTITY_H_

#include <string>
#include <string_view>
#include <vector>

#include "base/callback/callback.h"
#include "base/memory/ref_counted_object.h"
#include "runtime_base/loader/x509_certificate.h"

namespace runtime_base {

class ClientIdentity final : public base::RefCountedObject {
 public:
  // The identity of PEM `text` (see above), or null.
  static base::RefPtr<ClientIdentity> FromPemText(std::string_view text);

  const base::RefPtr<X509Certificate>& certificate() const { return certificate_; }
  // The private key as DER bytes.
  const std::string& key_der() const { return key_der_; }

 private:
  ClientIdentity() = default;
  ~ClientIdentity() override;

  base::RefPtr<X509Certificate> certificate_;
  std::string key_der_;
};

// The answer to a server's request for a client certificate: go on presenting `identity` (null:
// without one), or not (the request fails with kNetClientCertificateNeeded).
struct ClientCertificateChoice {
  bool go_on = false;
  base::RefPtr<ClientIdentity> identity;
};

// A server's request for a client certificate: the URL asked for and the identities on offer.
struct ClientCertificateRequest {
  std::string url;
  std::vector<base::RefPtr<ClientIdentity>> certificates;
};

// The one answer to a ClientCertificateRequest. Owned by whoever answers; the thread that made it
// runs the answer.
class ClientCertificateReply {
 public:
  explicit ClientCertificateReply(base::Callback<void(ClientCertificateChoice)> choose)
      : choose_(std::move(choose)) {}
  // Unanswered: answers a choice that does not go on (the request fails).
  ~ClientCertificateReply();
  ClientCertificateReply(const ClientCertificateReply&) = delete;
  ClientCertificateReply& operator=(const ClientCertificateReply&) = delete;

  // The first answer counts; later ones do nothing.
  void Choose(ClientCertificateChoice choice);
  bool answered() const { return !choose_; }

 private:
  base::Callback<void(ClientCertificateChoice)> choose_;
};

// The identities of the ".pem" files directly in `folder`, by file name; a missing folder has
// none.
std::vector<base::RefPtr<ClientIdentity>> ListClientIdentities(const std::string& folder);

// The identity of `identities` whose certificate has the DER bytes `der`, or null.
base::RefPtr<ClientIdentity> FindClientIdentity(
    const std::vector<base::RefPtr<ClientIdentity>>& identities, const std::string& der);

// Makes the TLS session `ssl` (an SSL*) present `identity`; false when the library refuses it.
bool PresentClientIdentity(void* ssl, const ClientIdentity& identity);

}  // namespace runtime_base

#endif  // RUNTIME_BASE_LOADER_CLIENT_IDENTITY_H_
