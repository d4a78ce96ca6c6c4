// The check of a server's certificate chain during a TLS handshake, for requests whose context
// has a certificate-verify hook: PeerChainCheck holds what the verifier found (the certificate
// error, or 0) and the chain the server sent; InstallPeerCheck makes a handshake's TLS context
// (an SSL_CTX) call a function of ours in place of the library's own chain verification.
//
//   InstallPeerCheck(ssl_context, job);        // from libcurl's TLS context hook; job: a
//   PeerChecker
//   // during the handshake, on the same thread:
//   bool Job::OnPeerChain(void* store_context) {
//     PeerChainCheck check = CheckPeerChain(store_context, "a.test");
//     return AcceptPeerChain(store_context, check.code == 0);
//   }
//
// The check is the library's chain verification against the context's trusted roots, then the
// host name (a DNS name or an IP address) against the leaf certificate. The certificate codes are
// those of net_errors.h. Functions here run on the thread driving the handshake; nothing is kept.

#ifndef RUNTIME_BASE_LOADER_PEER_CERTIFICATE_CHECK_H_
#define RUNTIME_BASE_LOADER_PEER_CERTIFICATE_CHECK_H_

#include <stdint.h>

#include <string>
#include <vector>

namespace runtime_base {

struct PeerChainCheck {
  // 0, or the certificate error the verifier found.
  int32_t code = 0;
  // The DER bytes of the leaf, and of the intermediates the server sent (nearest issuer first).
  std::string leaf;
  std::vector<std::string> intermediates;

  // The leaf and the intermediates as one byte string (compares whole chains).
  std::string ChainBytes() const;
};

// Verifies the chain of `store_context` (an X509_STORE_CTX* handed to the verification function)
// for `host` ("127.0.0.1", "a.test"; brackets of an IPv6 host removed).
PeerChainCheck CheckPeerChain(void* store_context, const std::string& host);

// Tells the handshake the outcome and answers what the verification function must return: an
// accepted chain goes on without an error, a refused one ends the handshake.
bool AcceptPeerChain(void* store_context, bool accepted);

class PeerChecker {
 public:
  // Decides about the chain of `store_context`; answers what AcceptPeerChain answered.
  virtual bool OnPeerChain(void* store_context) = 0;

 protected:
  ~PeerChecker() = default;
};

// Makes `ssl_context` (an SSL_CTX*) ask `checker` in place of its chain verification. The checker
// must outlive every handshake of the context.
void InstallPeerCheck(void* ssl_context, PeerChecker* checker);

}  // namespace runtime_base

#endif  // RUNTIME_BASE_LOADER_PEER_CERTIFICATE_CHECK_H_
