// Certificates made at test time: MakeTestCertificatePem signs a certificate with a fresh key
// (signature not meant to verify) carrying the names, serial and validity a test asks for.
//
//   runtime_base::TestCertificateFields fields;
//   fields.common_name = "leaf.test";
//   std::string pem = runtime_base::MakeTestCertificatePem(fields);
//
// Any thread.

#ifndef RUNTIME_BASE_LOADER_TEST_TEST_CERTIFICATES_H_
#define RUNTIME_BASE_LOADER_TEST_TEST_CERTIFICATES_H_

#include <stdint.h>

#include <string>
#include <vector>

namespace runtime_base {

struct TestCertificateFields {
  std::string common_name = "kiln.test";
  std::vector<std::string> organizations;
  std::vector<std::string> organization_units;
  std::string locality;
  std::string state;
  std::string country;
  std::string issuer_common_name = "Kiln Test Root";
  uint64_t serial = 1;
  // Unix seconds.
  int64_t not_before = 1700000000;
  int64_t not_after = 1800000000;
};

// The PEM text of a new certificate; empty when OpenSSL cannot make one.
std::string MakeTestCertificatePem(const TestCertificateFields& fields);

}  // namespace runtime_base

#endif  // RUNTIME_BASE_LOADER_TEST_TEST_CERTIFICATES_H_
