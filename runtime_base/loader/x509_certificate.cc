/*
 * Reads DER certificates with OpenSSL into plain fields and writes them back out as PEM and
 * fingerprint text. CreateFromDer stores the bytes and lets Read fill the fields from them, so a
 * caller gets a fully read object or null. CreateListFromText turns PEM blocks into DER and sends
 * each through the same path. PEM and fingerprints are computed from the stored DER, so they cover
 * exactly the bytes that were given.
 */
#include "runtime_base/loader/x509_certificate.h"

#include <openssl/asn1.h>
#include <openssl/bio.h>
#include <openssl/bn.h>
#include <openssl/err.h>
#include <openssl/objects.h>
#include <openssl/pem.h>
#include <openssl/sha.h>
#include <openssl/x509.h>
#include <time.h>

#include <memory>

#include "base/text/base64.h"

namespace runtime_base {
namespace {

struct X509Deleter {
  void operator()(X509* certificate) const { X509_free(certificate); }
};
using ScopedX509 = std::unique_ptr<X509, X509Deleter>;

struct BioDeleter {
  void operator()(BIO* bio) const { BIO_free(bio); }
};

// Returns null unless the whole buffer is one certificate. d2i_X509 moves at past what it
// consumed, so a 900-byte certificate in a 904-byte buffer leaves at four bytes short of the end
// and is refused.
ScopedX509 ParseDer(const std::string& der) {
  const unsigned char* at = reinterpret_cast<const unsigned char*>(der.data());
  ScopedX509 certificate(d2i_X509(nullptr, &at, static_cast<long>(der.size())));
  // Trailing bytes after the certificate make the buffer something else.
  if (certificate && at != reinterpret_cast<const unsigned char*>(der.data()) + der.size()) {
    certificate.reset();
  }
  // OpenSSL keeps errors in a queue per thread; entries left by a failed parse could be taken for
  // the failure of a later, unrelated call.
  ERR_clear_error();
  return certificate;
}

// The conversion allocates its output, which must be released with OPENSSL_free. A negative length
// means failure and gives an empty string.
std::string EntryText(const X509_NAME_ENTRY* entry) {
  unsigned char* utf8 = nullptr;
  int length = ASN1_STRING_to_UTF8(&utf8, X509_NAME_ENTRY_get_data(entry));
  if (length < 0) return {};
  std::string text(reinterpret_cast<char*>(utf8), static_cast<size_t>(length));
  OPENSSL_free(utf8);
  return text;
}

// Single-valued fields keep the first non-empty value, so common names "a" then "b" give "a".
// Repeatable fields collect every value in certificate order.
void ReadPrincipal(const X509_NAME* name, CertPrincipal* out) {
  for (int i = 0; i < X509_NAME_entry_count(name); ++i) {
    const X509_NAME_ENTRY* entry = X509_NAME_get_entry(name, i);
    std::string text = EntryText(entry);
    switch (OBJ_obj2nid(X509_NAME_ENTRY_get_object(entry))) {
      case NID_commonName:
        if (out->common_name.empty()) out->common_name = std::move(text);
        break;
      case NID_localityName:
        if (out->locality_name.empty()) out->locality_name = std::move(text);
        break;
      case NID_stateOrProvinceName:
        if (out->state_or_province_name.empty()) out->state_or_province_name = std::move(text);
        break;
      case NID_countryName:
        if (out->country_name.empty()) out->country_name = std::move(text);
        break;
      case NID_streetAddress:
        out->street_addresses.push_back(std::move(text));
        break;
      case NID_organizationName:
        out->organization_names.push_back(std::move(text));
        break;
      case NID_organizationalUnitName:
        out->organization_unit_names.push_back(std::move(text));
        break;
      case NID_domainComponent:
        out->domain_components.push_back(std::move(text));
        break;
      default:
        break;
    }
  }
}

bool ReadTime(const ASN1_TIME* time, base::WallTime* out) {
  struct tm fields = {};
  // Null is refused first, because ASN1_TIME_to_tm would take it to mean the current time. The
  // fields it fills are in UTC, which is why timegm converts them: mktime would shift them by the
  // local zone.
  if (time == nullptr || ASN1_TIME_to_tm(time, &fields) != 1) return false;
  *out = base::WallTime::FromUnixSecondsDouble(static_cast<double>(timegm(&fields)));
  return true;
}

}  // namespace

// Falls back from common name to the first organization, then the first organizational unit; the
// result is empty if none is present.
std::string CertPrincipal::GetDisplayName() const {
  if (!common_name.empty()) return common_name;
  if (!organization_names.empty()) return organization_names[0];
  if (!organization_unit_names.empty()) return organization_unit_names[0];
  return {};
}

base::RefPtr<X509Certificate> X509Certificate::CreateFromDer(
    std::string der, std::vector<std::string> intermediates) {
  base::RefPtr<X509Certificate> certificate(new X509Certificate());
  certificate->der_ = std::move(der);
  certificate->intermediates_ = std::move(intermediates);
  if (!certificate->Read()) return nullptr;
  return certificate;
}

// Needs der_ and intermediates_ to be set already. A false return can leave some fields filled,
// which is harmless because CreateFromDer then drops the object.
bool X509Certificate::Read() {
  ScopedX509 parsed = ParseDer(der_);
  if (!parsed) return false;
  // Intermediates are only checked to be parseable; one bad entry refuses the whole certificate.
  for (const std::string& intermediate : intermediates_) {
    if (!ParseDer(intermediate)) return false;
  }
  ReadPrincipal(X509_get_subject_name(parsed.get()), &subject_);
  ReadPrincipal(X509_get_issuer_name(parsed.get()), &issuer_);
  BIGNUM* serial = ASN1_INTEGER_to_BN(X509_get0_serialNumber(parsed.get()), nullptr);
  if (serial == nullptr) return false;
  // BN_bn2bin writes without a bound, so the string is sized first. The bytes are big-endian with
  // no leading zero: a serial encoded as 00 A1 B2 is stored as A1 B2, and a serial of zero gives
  // an empty string.
  serial_number_.resize(static_cast<size_t>(BN_num_bytes(serial)));
  BN_bn2bin(serial, reinterpret_cast<unsigned char*>(serial_number_.data()));
  BN_free(serial);
  bool times = ReadTime(X509_get0_notBefore(parsed.get()), &valid_start_) &&
               ReadTime(X509_get0_notAfter(parsed.get()), &valid_expiry_);
  ERR_clear_error();
  return times;
}

// Gives the certificates up to the first block that fails, or an empty list for another format or
// empty text. A bad block ends the list but keeps what came before it.
std::vector<base::RefPtr<X509Certificate>> X509Certificate::CreateListFromText(
    std::string_view text, int format) {
  std::vector<base::RefPtr<X509Certificate>> list;
  if (format != kCertificateFormatPem || text.empty()) return list;
  // The BIO reads the caller's text in place without copying it, so text must stay alive until the
  // loop ends.
  std::unique_ptr<BIO, BioDeleter> bio(BIO_new_mem_buf(text.data(), static_cast<int>(text.size())));
  if (!bio) return list;
  while (true) {
    ScopedX509 parsed(PEM_read_bio_X509(bio.get(), nullptr, nullptr, nullptr));
    // Reaching the end of the text also shows up as a failed read, which leaves an error queued;
    // the clear after the loop removes it.
    if (!parsed) break;
    // A null pointer makes i2d_X509 allocate the buffer itself, so it is copied and then freed
    // here.
    unsigned char* der = nullptr;
    int length = i2d_X509(parsed.get(), &der);
    if (length <= 0) break;
    std::string bytes(reinterpret_cast<char*>(der), static_cast<size_t>(length));
    OPENSSL_free(der);
    base::RefPtr<X509Certificate> certificate = CreateFromDer(std::move(bytes), {});
    if (!certificate) break;
    list.push_back(std::move(certificate));
  }
  ERR_clear_error();
  return list;
}

std::string X509Certificate::PemText() const {
  std::string text = "-----BEGIN CERTIFICATE-----\n";
  std::string body = base::EncodeBase64(der_.data(), der_.size());
  // append stops at the end of body, so the last line may be shorter: 1200 characters make 18
  // lines of 64 and one of 48.
  for (size_t at = 0; at < body.size(); at += 64) {
    text.append(body, at, 64);
    text.push_back('\n');
  }
  text += "-----END CERTIFICATE-----\n";
  return text;
}

// Returns the 32 raw digest bytes, not text; FingerprintText gives the printable form.
std::string X509Certificate::Sha256Fingerprint() const {
  std::string digest(SHA256_DIGEST_LENGTH, '\0');
  SHA256(reinterpret_cast<const unsigned char*>(der_.data()), der_.size(),
         reinterpret_cast<unsigned char*>(digest.data()));
  return digest;
}

std::string X509Certificate::FingerprintText() const {
  std::string digest = Sha256Fingerprint();
  return "sha256/" + base::EncodeBase64(digest.data(), digest.size());
}

}  // namespace runtime_base
