/*
 * Turns certificates and distinguished names into fresh script objects. CertificateToScriptObject
 * fills one object, reaching PrincipalToScriptObject through the dictionary's SetPrincipal, and
 * calls itself for the issuer taken from the chain. The ScriptDictionary setters defined here go
 * through the same converters, so an object stored under a key has the same shape as one returned
 * directly. No state is kept between calls.
 */
#include "app/api/binding/certificate_values.h"

#include <string>
#include <utility>
#include <vector>

#include <v8-container.h>
#include <v8-primitive.h>

#include "app/api/binding/bound_method_dispatch.h"
#include "app/api/binding/script_dictionary.h"
#include "base/text/number_conversion.h"

namespace app {

v8::Local<v8::Object> PrincipalToScriptObject(v8::Isolate* isolate,
                                              const runtime_base::CertPrincipal& principal) {
  ScriptDictionary object = ScriptDictionary::Create(isolate);
  object.SetString(kPrincipalCommonNameKey, principal.common_name);
  object.SetStringList(kPrincipalOrganizationsKey, principal.organization_names);
  object.SetStringList(kPrincipalUnitsKey, principal.organization_unit_names);
  object.SetString(kPrincipalLocalityKey, principal.locality_name);
  object.SetString(kPrincipalStateKey, principal.state_or_province_name);
  object.SetString(kPrincipalCountryKey, principal.country_name);
  return object.GetHandle();
}

v8::Local<v8::Object> CertificateToScriptObject(v8::Isolate* isolate,
                                                const runtime_base::X509Certificate& certificate) {
  ScriptDictionary object = ScriptDictionary::Create(isolate);
  object.SetString(kCertificateDataKey, certificate.PemText());
  object.SetPrincipal(kCertificateIssuerKey, certificate.issuer());
  object.SetString(kCertificateIssuerNameKey, certificate.issuer().GetDisplayName());
  object.SetPrincipal(kCertificateSubjectKey, certificate.subject());
  object.SetString(kCertificateSubjectNameKey, certificate.subject().GetDisplayName());
  const std::string& serial = certificate.serial_number();
  // The serial is raw bytes that may include zeros, so its length is passed along with the
  // pointer.
  object.SetString(kCertificateSerialKey, base::BytesToHexText(serial.data(), serial.size()));
  // Seconds, while a script Date takes milliseconds: a script has to multiply by 1000.
  object.SetValue(kCertificateValidStartKey,
                  v8::Number::New(isolate, certificate.valid_start().ToUnixSecondsDouble()));
  object.SetValue(kCertificateValidExpiryKey,
                  v8::Number::New(isolate, certificate.valid_expiry().ToUnixSecondsDouble()));
  object.SetString(kCertificateFingerprintKey, certificate.FingerprintText());
  const std::vector<std::string>& chain = certificate.intermediates();
  if (!chain.empty()) {
    // Each level uses up one intermediate, which ends the recursion: for a chain [A, B] the issuer
    // is A with chain [B], its issuer is B with an empty chain, and B's object gets no issuer key.
    base::RefPtr<runtime_base::X509Certificate> issuer =
        runtime_base::X509Certificate::CreateFromDer(
            chain.front(), std::vector<std::string>(chain.begin() + 1, chain.end()));
    // When no certificate can be made from the bytes, the key is left out and the rest of the
    // object is still returned.
    if (issuer) {
      object.SetValue(kCertificateIssuerCertKey, CertificateToScriptObject(isolate, *issuer));
    }
  }
  return object.GetHandle();
}

bool ScriptDictionary::SetCertificate(std::string_view key,
                                      base::RefPtr<runtime_base::X509Certificate> certificate) {
  // Both checks come before the certificate is dereferenced; on false no key is set.
  if (isolate_ == nullptr || !certificate) return false;
  return SetValue(key, CertificateToScriptObject(isolate_, *certificate));
}

bool ScriptDictionary::SetPrincipal(std::string_view key,
                                    const runtime_base::CertPrincipal& principal) {
  if (isolate_ == nullptr) return false;
  runtime_base::CertPrincipal copy = principal;
  return SetValue(key, PrincipalToScriptObject(isolate_, copy));
}

bool ScriptDictionary::SetStringList(std::string_view key, const std::vector<std::string>& list) {
  if (isolate_ == nullptr) return false;
  std::vector<std::string> copy = list;
  return SetValue(key, StringVectorToScriptArray(isolate_, copy));
}

}  // namespace app
