// Certificates, principals and challenges as scripts see them, and certificates read back.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/api/binding/certificate_values.h"
#include "app/api/binding/script_dictionary.h"
#include "app/api/binding/script_value_conversion.h"
#include "app/api/network/request_records.h"
#include "app/test/script_engine_fixture.h"
#include "runtime_base/loader/test/test_certificates.h"

namespace app {
namespace {

using runtime_base::X509Certificate;

// Builds PEM text from the fields and parses it back, so the tests use certificates that went
// through the real reader. Issuer and organization derive from the name: "leaf" gives "leaf
// issuer" and "leaf org". The result is null when the text yields no certificate, so callers check
// before use.
base::RefPtr<X509Certificate> MakeCertificate(const std::string& name, uint64_t serial = 1) {
  runtime_base::TestCertificateFields fields;
  fields.common_name = name;
  fields.issuer_common_name = name + " issuer";
  fields.organizations = {name + " org"};
  fields.serial = serial;
  auto list = X509Certificate::CreateListFromText(runtime_base::MakeTestCertificatePem(fields),
                                                  runtime_base::kCertificateFormatPem);
  return list.empty() ? nullptr : list[0];
}

class CertificateRecordsTest : public ScriptEngineTest {
 protected:
  void SetUp() override {
    ScriptEngineTest::SetUp();
    // The serial has letters in its hexadecimal form, which lets a test see that scripts get
    // uppercase digits without a prefix.
    leaf_ = MakeCertificate("leaf", 0xABCD);
    first_ = MakeCertificate("first");
    second_ = MakeCertificate("second");
    // A fatal failure here leaves SetUp before the pointers are dereferenced below, and the test
    // body is then skipped.
    ASSERT_TRUE(leaf_ && first_ && second_);
    // The same bytes as leaf_, plus two intermediates in this order. The names do not link up:
    // leaf_ is issued by "leaf issuer", while the next certificate is "first". The chain therefore
    // comes from list order alone.
    chained_ = X509Certificate::CreateFromDer(leaf_->der(), {first_->der(), second_->der()});
    ASSERT_TRUE(chained_);
  }

  std::string Text(std::string_view source) { return ScriptValueToUtf8StringOrEmpty(Run(source)); }

  base::RefPtr<X509Certificate> leaf_, first_, second_, chained_;
};

TEST_F(CertificateRecordsTest, IssuersNestOncePerIntermediate) {
  // Both globals describe the same leaf bytes, so their fingerprints agree and only the one with
  // intermediates has an issuerCert.
  SetGlobal("chained", CertificateToScriptObject(isolate(), *chained_));
  SetGlobal("alone", CertificateToScriptObject(isolate(), *leaf_));
  // The key lists also fix the order in which properties are added, because Object.keys follows
  // insertion order. At the end of the chain issuerCert is absent, not null, which is why the rows
  // use the `in` operator.
  struct Case {
    const char* expression;
    const char* expected;
  } cases[] = {
      {"Object.keys(chained).join()",
       "data,issuer,issuerName,subject,subjectName,serialNumber,validStart,validExpiry,"
       "fingerprint,issuerCert"},
      {"'issuerCert' in alone", "false"},
      {"chained.subjectName", "leaf"},
      {"chained.issuerName", "leaf issuer"},
      {"chained.issuerCert.subjectName", "first"},
      {"chained.issuerCert.issuerCert.subjectName", "second"},
      {"'issuerCert' in chained.issuerCert.issuerCert", "false"},
      {"chained.serialNumber", "ABCD"},
      {"chained.validStart + '/' + chained.validExpiry", "1700000000/1800000000"},
      {"Object.keys(chained.subject).join()",
       "commonName,organizations,organizationUnits,locality,state,country"},
      {"JSON.stringify(chained.subject.organizations)", "[\"leaf org\"]"},
      {"chained.fingerprint === alone.fingerprint", "true"},
      {"chained.fingerprint.startsWith('sha256/')", "true"},
      {"chained.data.startsWith('-----BEGIN CERTIFICATE-----')", "true"},
  };
  // String() turns the boolean results into "true" or "false", so one text comparison serves the
  // whole table.
  for (const Case& test : cases) {
    EXPECT_EQ(Text(std::string("String(") + test.expression + ")"), test.expected)
        << test.expression;
  }
}

TEST_F(CertificateRecordsTest, CertificatesReadBackWithTheirChain) {
  v8::Local<v8::Object> object = CertificateToScriptObject(isolate(), *chained_);
  base::RefPtr<X509Certificate> back;
  ASSERT_TRUE(ScriptObjectToCertificate(isolate(), object, &back));
  EXPECT_EQ(back->der(), chained_->der());
  // Compares the intermediates' content and order, not just their number.
  EXPECT_EQ(back->intermediates(), chained_->intermediates());

  SetGlobal("leafData", MakeScriptString(isolate(), leaf_->PemText()));
  // `intermediates` is compared only in rows that convert. The leaf data decides whether a row
  // converts at all; a bad issuerCert merely ends the chain. Two nested issuerCert objects with
  // good data give 2, while 'garbage' or 5 in that place gives 0.
  struct Case {
    const char* source;
    bool converts;
    size_t intermediates;
  } cases[] = {
      {"({data: leafData})", true, 0},
      {"({data: leafData, issuerCert: {data: 'garbage'}})", true, 0},  // broken issuer ignored
      {"({data: leafData, issuerCert: 5})", true, 0},
      {"({data: leafData, issuerCert: {data: leafData, issuerCert: {data: leafData}}})", true, 2},
      {"({data: 'garbage'})", false, 0},
      {"({data: 42})", false, 0},
      {"({})", false, 0},
      {"leafData", false, 0},
      {"(function f() {})", false, 0},
      {"null", false, 0},
  };
  for (const Case& test : cases) {
    // Starts from a certificate other than the leaf, so a successful row must replace it and a
    // failed row must leave this very pointer in place.
    base::RefPtr<X509Certificate> out = second_;
    v8::Local<v8::Value> value = Run(test.source);
    // An empty handle would mean the source itself did not run. The script value null is not an
    // empty handle and goes on to the conversion.
    ASSERT_FALSE(value.IsEmpty()) << test.source;
    EXPECT_EQ(ScriptObjectToCertificate(isolate(), value, &out), test.converts) << test.source;
    if (test.converts) {
      EXPECT_EQ(out->der(), leaf_->der()) << test.source;
      EXPECT_EQ(out->intermediates().size(), test.intermediates) << test.source;
    } else {
      EXPECT_EQ(out.get(), second_.get()) << test.source;  // untouched
    }
  }
}

TEST_F(CertificateRecordsTest, DictionarySettersAndChallenges) {
  ScriptDictionary result = ScriptDictionary::Create(isolate());
  EXPECT_TRUE(result.SetCertificate("certificate", leaf_));
  // A null certificate is reported as false and adds no key, as the `in` check further down
  // confirms.
  EXPECT_FALSE(result.SetCertificate("missing", nullptr));
  EXPECT_TRUE(result.SetStringList("names", {"a", "b"}));
  runtime_base::CertPrincipal principal;
  principal.common_name = "cn";
  // Filled in only to show that it does not reach the script object.
  principal.street_addresses = {"street"};
  EXPECT_TRUE(result.SetPrincipal("who", principal));
  // The record's challenger_host and challenger_port appear to scripts as host and port.
  auto challenge = base::MakeRefCounted<runtime_base::AuthChallengeRecord>();
  challenge->is_proxy = true;
  challenge->scheme = "Basic";
  challenge->challenger_host = "127.0.0.1";
  challenge->challenger_port = 8080;
  challenge->realm = "kiln";
  result.SetValue("challenge", AuthChallengeToScriptObject(isolate(), *challenge));
  SetGlobal("result", result.GetHandle());
  EXPECT_EQ(Text("result.certificate.subjectName"), "leaf");
  EXPECT_EQ(Text("String('missing' in result)"), "false");
  EXPECT_EQ(Text("JSON.stringify(result.names)"), "[\"a\",\"b\"]");
  // Street addresses and domain components stay out of principals.
  EXPECT_EQ(Text("JSON.stringify(result.who)"),
            "{\"commonName\":\"cn\",\"organizations\":[],\"organizationUnits\":[],"
            "\"locality\":\"\",\"state\":\"\",\"country\":\"\"}");
  EXPECT_EQ(Text("JSON.stringify(result.challenge)"),
            "{\"isProxy\":true,\"scheme\":\"Basic\",\"host\":\"127.0.0.1\",\"port\":8080,"
            "\"realm\":\"kiln\"}");
}

TEST(CertificateRefTest, AssignmentTakesTheNewReferenceFirst) {
  base::RefPtr<X509Certificate> slot = MakeCertificate("slot");
  // The raw pointer holds no reference, so the count stays at one. Releasing the old value before
  // taking the new one would destroy the certificate in the middle of the call.
  X509Certificate* raw = slot.get();
  // Assigning a certificate to the slot that holds its only reference keeps it alive.
  AssignCertificateRef(&slot, raw);
  ASSERT_EQ(slot.get(), raw);
  // One reference taken and one released: a count still above one here would be a leak.
  EXPECT_TRUE(slot->HasOneRef());
  EXPECT_EQ(slot->subject().common_name, "slot");
  base::RefPtr<X509Certificate> other = MakeCertificate("other");
  AssignCertificateRef(&slot, other.get());
  EXPECT_EQ(slot.get(), other.get());
  // The slot and `other` now share the certificate, so it has two references.
  EXPECT_FALSE(other->HasOneRef());
  // Assigning null gives up the slot's reference and leaves `other` as the only holder.
  AssignCertificateRef(&slot, nullptr);
  EXPECT_TRUE(other->HasOneRef());
}

}  // namespace
}  // namespace app
