/*
 * Loads client certificates with their private keys from PEM files and installs a chosen one on a
 * TLS session. An identity is created only when the key belongs to the first certificate in the
 * text. Keys are held as DER between loading and use, and the buffers that carried them are wiped
 * when they are done with.
 */
#include "runtime_base/loader/client_identity.h"

#include <openssl/bio.h>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <utility>

namespace runtime_base {
namespace {

// A store file larger than this is no identity (a certificate with its key is a few kilobytes).
constexpr std::uintmax_t kMaxStoreFileSize = 1 << 20;

std::string DerOfKey(EVP_PKEY* key) {
  unsigned char* bytes = nullptr;
  // Given a null pointer, OpenSSL allocates the output itself, so the buffer must be freed here;
  // the clearing variant also wipes the key bytes.
  int length = i2d_PrivateKey(key, &bytes);
  if (length <= 0) return std::string();
  std::string der(reinterpret_cast<const char*>(bytes), static_cast<size_t>(length));
  OPENSSL_clear_free(bytes, static_cast<size_t>(length));
  return der;
}

}  // namespace

ClientIdentity::~ClientIdentity() { OPENSSL_cleanse(key_der_.data(), key_der_.size()); }

base::RefPtr<ClientIdentity> ClientIdentity::FromPemText(std::string_view text) {
  std::vector<base::RefPtr<X509Certificate>> certificates =
      X509Certificate::CreateListFromText(text, kCertificateFormatPem);
  if (certificates.empty()) return nullptr;
  BIO* input = BIO_new_mem_buf(text.data(), static_cast<int>(text.size()));
  if (input == nullptr) return nullptr;
  // Reads past the certificate blocks to the first private key (no pass phrase is asked for).
  EVP_PKEY* key = PEM_read_bio_PrivateKey(input, nullptr, nullptr, const_cast<char*>(""));
  BIO_free(input);
  if (key == nullptr) return nullptr;
  const std::string& der = certificates[0]->der();
  // d2i_X509 advances the pointer it is given, so it gets a local cursor.
  const unsigned char* cursor = reinterpret_cast<const unsigned char*>(der.data());
  X509* certificate = d2i_X509(nullptr, &cursor, static_cast<long>(der.size()));
  // The first certificate must be the key's own; text that starts with an intermediate yields no
  // identity.
  const bool belongs = certificate != nullptr && X509_check_private_key(certificate, key) == 1;
  X509_free(certificate);
  base::RefPtr<ClientIdentity> identity;
  if (belongs) {
    identity = base::RefPtr<ClientIdentity>(new ClientIdentity());
    identity->certificate_ = certificates[0];
    identity->key_der_ = DerOfKey(key);
    if (identity->key_der_.empty()) identity = nullptr;
  }
  EVP_PKEY_free(key);
  return identity;
}

ClientCertificateReply::~ClientCertificateReply() {
  // A reply dropped without an answer still runs the callback, with a default choice, so the asker
  // isn't left waiting.
  if (choose_) choose_.RunOnce(ClientCertificateChoice());
}

void ClientCertificateReply::Choose(ClientCertificateChoice choice) {
  if (choose_) choose_.RunOnce(std::move(choice));
}

std::vector<base::RefPtr<ClientIdentity>> ListClientIdentities(const std::string& folder) {
  std::vector<std::filesystem::path> files;
  std::error_code error;
  for (std::filesystem::directory_iterator entry(folder, error), end; !error && entry != end;
       entry.increment(error)) {
    if (entry->path().extension() != ".pem") continue;
    std::error_code ignored;
    if (!entry->is_regular_file(ignored)) continue;
    files.push_back(entry->path());
  }
  // Directory iteration has no defined order; sorting by path makes the resulting list repeatable.
  std::sort(files.begin(), files.end());
  std::vector<base::RefPtr<ClientIdentity>> identities;
  for (const std::filesystem::path& file : files) {
    std::error_code ignored;
    // On failure file_size returns the largest uintmax_t value, so a file that can't be measured
    // is skipped by the same test as one that is too large. The limit also keeps the text's size
    // within the int that FromPemText casts to.
    if (std::filesystem::file_size(file, ignored) > kMaxStoreFileSize) continue;
    std::ifstream stream(file, std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(stream)), std::istreambuf_iterator<char>());
    // Files without a usable certificate and key pair are passed over, and the rest are still
    // listed.
    if (base::RefPtr<ClientIdentity> identity = ClientIdentity::FromPemText(text)) {
      identities.push_back(std::move(identity));
    }
    OPENSSL_cleanse(text.data(), text.size());
  }
  return identities;
}

base::RefPtr<ClientIdentity> FindClientIdentity(
    const std::vector<base::RefPtr<ClientIdentity>>& identities, const std::string& der) {
  for (const base::RefPtr<ClientIdentity>& identity : identities) {
    // Matches the whole DER encoding byte for byte, not a name or serial number.
    if (identity->certificate()->der() == der) return identity;
  }
  return nullptr;
}

bool PresentClientIdentity(void* ssl, const ClientIdentity& identity) {
  auto* session = static_cast<SSL*>(ssl);
  const std::string& der = identity.certificate()->der();
  // The certificate goes in before the key, so that OpenSSL can check the key against it when the
  // key is set.
  if (SSL_use_certificate_ASN1(session, reinterpret_cast<const unsigned char*>(der.data()),
                               static_cast<int>(der.size())) != 1) {
    return false;
  }
  const unsigned char* cursor = reinterpret_cast<const unsigned char*>(identity.key_der().data());
  EVP_PKEY* key =
      d2i_AutoPrivateKey(nullptr, &cursor, static_cast<long>(identity.key_der().size()));
  if (key == nullptr) return false;
  const bool used = SSL_use_PrivateKey(session, key) == 1;
  // The session takes its own reference to the key, so this one is released whether or not the
  // call succeeded.
  EVP_PKEY_free(key);
  return used;
}

}  // namespace runtime_base
