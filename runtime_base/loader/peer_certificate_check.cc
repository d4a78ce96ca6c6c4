/*
 * Puts a check of our own in place of OpenSSL's chain verification. RunChecker hands the
 * handshake's store context to the PeerChecker, which can use CheckPeerChain for the findings and
 * AcceptPeerChain for the outcome; its answer becomes the 1 or 0 the library expects. The steps
 * share the error field of the store context: verification writes it, and AcceptPeerChain clears
 * it or makes sure it is set.
 */
#include "runtime_base/loader/peer_certificate_check.h"

#include <arpa/inet.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>
#include <openssl/x509_vfy.h>
#include <openssl/x509v3.h>

#include "runtime_base/loader/net_errors.h"

namespace runtime_base {
namespace {

// Groups the library's errors into network codes. An error not listed becomes kNetCertInvalid, so
// a failure without a code of its own does not read as success.
int32_t CodeOfVerifyError(int error) {
  switch (error) {
    case X509_V_OK:
      return kNetOk;
    case X509_V_ERR_CERT_HAS_EXPIRED:
    case X509_V_ERR_CERT_NOT_YET_VALID:
    case X509_V_ERR_ERROR_IN_CERT_NOT_BEFORE_FIELD:
    case X509_V_ERR_ERROR_IN_CERT_NOT_AFTER_FIELD:
      return kNetCertDateInvalid;
    case X509_V_ERR_DEPTH_ZERO_SELF_SIGNED_CERT:
    case X509_V_ERR_SELF_SIGNED_CERT_IN_CHAIN:
    case X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT:
    case X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT_LOCALLY:
    case X509_V_ERR_UNABLE_TO_VERIFY_LEAF_SIGNATURE:
    case X509_V_ERR_CERT_UNTRUSTED:
      return kNetCertAuthorityInvalid;
    case X509_V_ERR_CERT_REVOKED:
      return kNetCertRevoked;
    case X509_V_ERR_HOSTNAME_MISMATCH:
    case X509_V_ERR_IP_ADDRESS_MISMATCH:
      return kNetCertCommonNameInvalid;
    default:
      return kNetCertInvalid;
  }
}

std::string DerOf(X509* certificate) {
  unsigned char* bytes = nullptr;
  // Given a null pointer, i2d_X509 allocates the buffer itself, so it is freed here once copied.
  int length = i2d_X509(certificate, &bytes);
  if (length <= 0) return std::string();
  std::string der(reinterpret_cast<const char*>(bytes), static_cast<size_t>(length));
  OPENSSL_free(bytes);
  return der;
}

bool IsAddressText(const std::string& host) {
  // Sixteen bytes hold an IPv6 address, the larger of the two. "::1" counts as an address, "[::1]"
  // does not.
  unsigned char address[16];
  return inet_pton(AF_INET, host.c_str(), address) == 1 ||
         inet_pton(AF_INET6, host.c_str(), address) == 1;
}

bool LeafNamesHost(X509* leaf, const std::string& host) {
  if (IsAddressText(host)) return X509_check_ip_asc(leaf, host.c_str(), 0) == 1;
  return X509_check_host(leaf, host.data(), host.size(), 0, nullptr) == 1;
}

int RunChecker(X509_STORE_CTX* store_context, void* checker) {
  return static_cast<PeerChecker*>(checker)->OnPeerChain(store_context) ? 1 : 0;
}

}  // namespace

std::string PeerChainCheck::ChainBytes() const {
  // Each certificate is preceded by its length, so no two chains give the same bytes.
  std::string bytes;
  // A leaf "abc" followed by an intermediate "de" gives "3:abc2:de".
  auto add = [&bytes](const std::string& der) {
    bytes += std::to_string(der.size());
    bytes += ':';
    bytes += der;
  };
  add(leaf);
  for (const std::string& der : intermediates) add(der);
  return bytes;
}

PeerChainCheck CheckPeerChain(void* store_context, const std::string& host) {
  auto* store = static_cast<X509_STORE_CTX*>(store_context);
  PeerChainCheck check;
  X509* leaf = X509_STORE_CTX_get0_cert(store);
  if (leaf == nullptr) {
    check.code = kNetCertInvalid;
    return check;
  }
  check.leaf = DerOf(leaf);
  // The stack still belongs to the store context, so nothing is freed. It may hold the leaf too,
  // which the comparison leaves out.
  if (STACK_OF(X509)* sent = X509_STORE_CTX_get0_untrusted(store)) {
    for (int i = 0; i < sk_X509_num(sent); ++i) {
      X509* certificate = sk_X509_value(sent, i);
      if (X509_cmp(certificate, leaf) != 0) check.intermediates.push_back(DerOf(certificate));
    }
  }
  // The chain first (an untrusted chain is the more serious fault), then the name.
  if (X509_verify_cert(store) <= 0) {
    check.code = CodeOfVerifyError(X509_STORE_CTX_get_error(store));
    // Verification can fail without recording an error; the code must not stay 0 then, since 0
    // means an accepted chain.
    if (check.code == kNetOk) check.code = kNetCertInvalid;
  } else if (!LeafNamesHost(leaf, host)) {
    check.code = kNetCertCommonNameInvalid;
  }
  return check;
}

bool AcceptPeerChain(void* store_context, bool accepted) {
  auto* store = static_cast<X509_STORE_CTX*>(store_context);
  if (accepted) {
    // The checker may accept a chain that failed verification, so the error left behind is
    // cleared.
    X509_STORE_CTX_set_error(store, X509_V_OK);
    return true;
  }
  // A refusal may come without an error, as when the chain verified and only the host name did not
  // match. An error already recorded is kept, being the more exact one.
  if (X509_STORE_CTX_get_error(store) == X509_V_OK) {
    X509_STORE_CTX_set_error(store, X509_V_ERR_APPLICATION_VERIFICATION);
  }
  return false;
}

void InstallPeerCheck(void* ssl_context, PeerChecker* checker) {
  SSL_CTX_set_cert_verify_callback(static_cast<SSL_CTX*>(ssl_context), &RunChecker, checker);
}

}  // namespace runtime_base
