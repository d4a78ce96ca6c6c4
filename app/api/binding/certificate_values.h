// Certificates and distinguished names as script objects: the shape scripts see wherever a
// certificate reaches them (request details, certificate-error and login events, option objects),
// and the ScriptDictionary setters that put one under a key.
//
//   v8::Local<v8::Object> object = app::CertificateToScriptObject(isolate, *certificate);
//   // {data: PEM, issuer: {...}, issuerName, subject: {...}, subjectName, serialNumber: hex,
//   //  validStart: seconds, validExpiry: seconds, fingerprint: "sha256/...",
//   //  issuerCert: {...} (only when the chain has an intermediate)}
//   dictionary.SetCertificate("certificate", certificate);
//
// A certificate with n intermediates nests n issuer objects deep: each issuer is made from the
// next intermediate with the remaining ones as its own chain. Principals carry commonName,
// organizations, organizationUnits, locality, state and country (street addresses and domain
// components stay out). Failed property sets are ignored by the converters. Engine thread only,
// inside a handle scope with a current context.

#ifndef APP_API_BINDING_CERTIFICATE_VALUES_H_
#define APP_API_BINDING_CERTIFICATE_VALUES_H_

#include <v8-isolate.h>
#include <v8-local-handle.h>
#include <v8-object.h>

#include "runtime_base/loader/x509_certificate.h"

namespace app {

inline constexpr char kCertificateDataKey[] = "data";
inline constexpr char kCertificateIssuerKey[] = "issuer";
inline constexpr char kCertificateIssuerNameKey[] = "issuerName";
inline constexpr char kCertificateSubjectKey[] = "subject";
inline constexpr char kCertificateSubjectNameKey[] = "subjectName";
inline constexpr char kCertificateSerialKey[] = "serialNumber";
inline constexpr char kCertificateValidStartKey[] = "validStart";
inline constexpr char kCertificateValidExpiryKey[] = "validExpiry";
inline constexpr char kCertificateFingerprintKey[] = "fingerprint";
inline constexpr char kCertificateIssuerCertKey[] = "issuerCert";

inline constexpr char kPrincipalCommonNameKey[] = "commonName";
inline constexpr char kPrincipalOrganizationsKey[] = "organizations";
inline constexpr char kPrincipalUnitsKey[] = "organizationUnits";
inline constexpr char kPrincipalLocalityKey[] = "locality";
inline constexpr char kPrincipalStateKey[] = "state";
inline constexpr char kPrincipalCountryKey[] = "country";

v8::Local<v8::Object> CertificateToScriptObject(v8::Isolate* isolate,
                                                const runtime_base::X509Certificate& certificate);
v8::Local<v8::Object> PrincipalToScriptObject(v8::Isolate* isolate,
                                              const runtime_base::CertPrincipal& principal);

}  // namespace app

#endif  // APP_API_BINDING_CERTIFICATE_VALUES_H_
