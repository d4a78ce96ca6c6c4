// X509Certificate: an immutable, shared X.509 certificate with the chain of intermediates that
// came with it, parsed once with OpenSSL; and CertPrincipal, a distinguished name as plain texts.
//
//   std::vector<base::RefPtr<runtime_base::X509Certificate>> list =
//       runtime_base::X509Certificate::CreateListFromText(pem_text, kCertificateFormatPem);
//   if (!list.empty()) {
//     const runtime_base::CertPrincipal& subject = list[0]->subject();
//     std::string fingerprint = list[0]->FingerprintText();   // "sha256/<base64 of the digest>"
//   }
//
// A certificate holds its DER encoding and those of its intermediates (nearest issuer first);
// every field is read when it is made, so a value that exists is a well-formed certificate. The
// text encoding is PEM ("-----BEGIN CERTIFICATE-----"). Values are counted (atomic) and never
// change: share and read them on any thread.

#ifndef RUNTIME_BASE_LOADER_X509_CERTIFICATE_H_
#define RUNTIME_BASE_LOADER_X509_CERTIFICATE_H_

#include <stdint.h>

#include <string>
#include <string_view>
#include <vector>

#include "base/memory/ref_counted_object.h"
#include "base/time/time_values.h"

namespace runtime_base {

// Formats of certificate text for CreateListFromText.
inline constexpr int kCertificateFormatPem = 1;

struct CertPrincipal {
  std::string common_name;
  std::string locality_name;
  std::string state_or_province_name;
  std::string country_name;
  std::vector<std::string> street_addresses;
  std::vector<std::string> organization_names;
  std::vector<std::string> organization_unit_names;
  std::vector<std::string> domain_components;

  // The common name, else the first organization, else the first organizational unit, else
  // empty.
  std::string GetDisplayName() const;
};

class X509Certificate final : public base::RefCountedObject {
 public:
  // A certificate from its DER bytes and those of its intermediates; null when any of them does
  // not parse as a certificate.
  static base::RefPtr<X509Certificate> CreateFromDer(std::string der,
                                                     std::vector<std::string> intermediates);

  // Every certificate of `text` in order, each without intermediates. Text that holds none, an
  // unknown format and blocks that do not parse give the certificates found before them (possibly
  // none).
  static std::vector<base::RefPtr<X509Certificate>> CreateListFromText(std::string_view text,
                                                                       int format);

  const std::string& der() const { return der_; }
  const std::vector<std::string>& intermediates() const { return intermediates_; }
  const CertPrincipal& subject() const { return subject_; }
  const CertPrincipal& issuer() const { return issuer_; }
  // The serial number's bytes, big-endian, without a sign byte.
  const std::string& serial_number() const { return serial_number_; }
  base::WallTime valid_start() const { return valid_start_; }
  base::WallTime valid_expiry() const { return valid_expiry_; }

  // The PEM text of this certificate alone.
  std::string PemText() const;
  // SHA-256 of the DER bytes.
  std::string Sha256Fingerprint() const;
  // "sha256/" followed by the fingerprint in base64.
  std::string FingerprintText() const;

 private:
  X509Certificate() = default;
  ~X509Certificate() override = default;
  bool Read();

  std::string der_;
  std::vector<std::string> intermediates_;
  CertPrincipal subject_;
  CertPrincipal issuer_;
  std::string serial_number_;
  base::WallTime valid_start_;
  base::WallTime valid_expiry_;
};

}  // namespace runtime_base

#endif  // RUNTIME_BASE_LOADER_X509_CERTIFICATE_H_
