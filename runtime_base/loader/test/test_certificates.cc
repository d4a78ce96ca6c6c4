#include "runtime_base/loader/test/test_certificates.h"

#include <openssl/asn1.h>
#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>

namespace runtime_base {
namespace {

void AddEntry(X509_NAME* name, const char* field, const std::string& value) {
  if (value.empty()) return;
  X509_NAME_add_entry_by_txt(name, field, MBSTRING_UTF8,
                             reinterpret_cast<const unsigned char*>(value.c_str()), -1, -1, 0);
}

}  // namespace

std::string MakeTestCertificatePem(const TestCertificateFields& fields) {
  EVP_PKEY* key = EVP_EC_gen("P-256");
  X509* certificate = X509_new();
  std::string pem;
  if (key != nullptr && certificate != nullptr) {
    X509_set_version(certificate, 2);
    ASN1_INTEGER_set_uint64(X509_get_serialNumber(certificate), fields.serial);
    ASN1_TIME_set(X509_getm_notBefore(certificate), static_cast<time_t>(fields.not_before));
    ASN1_TIME_set(X509_getm_notAfter(certificate), static_cast<time_t>(fields.not_after));
    X509_set_pubkey(certificate, key);
    X509_NAME* subject = X509_get_subject_name(certificate);
    AddEntry(subject, "CN", fields.common_name);
    for (const std::string& organization : fields.organizations)
      AddEntry(subject, "O", organization);
    for (const std::string& unit : fields.organization_units) AddEntry(subject, "OU", unit);
    AddEntry(subject, "L", fields.locality);
    AddEntry(subject, "ST", fields.state);
    AddEntry(subject, "C", fields.country);
    X509_NAME* issuer = X509_NAME_new();
    AddEntry(issuer, "CN", fields.issuer_common_name);
    X509_set_issuer_name(certificate, issuer);
    X509_NAME_free(issuer);
    if (X509_sign(certificate, key, EVP_sha256()) != 0) {
      BIO* bio = BIO_new(BIO_s_mem());
      PEM_write_bio_X509(bio, certificate);
      char* data = nullptr;
      long size = BIO_get_mem_data(bio, &data);
      pem.assign(data, static_cast<size_t>(size));
      BIO_free(bio);
    }
  }
  X509_free(certificate);
  EVP_PKEY_free(key);
  return pem;
}

}  // namespace runtime_base
