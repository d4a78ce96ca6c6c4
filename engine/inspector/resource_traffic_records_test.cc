/*
 * Checks which codes share a text and when a response carries security details. One set of
 * connection facts is applied to a fresh response for each state, and the result is read back as a
 * protocol object; a last response is compared as JSON text.
 */
#include "engine/inspector/resource_traffic_records.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/heap/ref_string_utf8.h"
#include "engine/inspector/protocol_value.h"

namespace engine {
namespace {

// Texts are compared with each other, not with literals, so rewording one passes while regrouping
// the codes fails.
TEST(ResourceTrafficRecordsTest, FixedTextsShareWhereTheirValuesDo) {
  EXPECT_STREQ(LoadLevelText(2), LoadLevelText(9));
  EXPECT_STRNE(LoadLevelText(1), LoadLevelText(3));
  EXPECT_STREQ(RequestClassificationText(2), RequestClassificationText(3));
  EXPECT_STREQ(RequestClassificationText(0), RequestClassificationText(4));
  // The setting is on for policy 7 to show that it does not affect unknown policies.
  EXPECT_STREQ(ReferrerPolicyText(2, false), ReferrerPolicyText(7, true));
  EXPECT_STREQ(ReferrerPolicyText(1, false), ReferrerPolicyText(2, false));
  EXPECT_STREQ(ReferrerPolicyText(1, true), ReferrerPolicyText(6, false));
  EXPECT_STREQ(SecurityStateText(5), SecurityStateText(0));
}

TEST(ResourceTrafficRecordsTest, SecurityDetailsOnlyForSecureStates) {
  ResourceTrafficConnectionFacts facts;
  facts.protocol = "TLS 1.3";
  facts.cipher = "AES_128_GCM";
  facts.alternative_names = {"a.example"};
  ResourceTrafficSecurityStamp stamp;
  stamp.status = MakeProtocolText("ok");
  stamp.timestamp = 5;
  facts.stamps.push_back(stamp);
  // Covers both edges of the range 2 to 4 and codes beyond the known states on either side.
  for (int32_t state : {0, 1, 2, 3, 4, 5, -1}) {
    ResourceTrafficResponse response;
    SetResponseSecurity(&response, state, &facts);
    std::unique_ptr<ProtocolObject> object = response.ToObject();
    // True means details are expected, not that the connection is secure: state 2 reads "insecure"
    // and still has them.
    bool secure = state >= 2 && state <= 4;
    EXPECT_EQ(object->Get("securityDetails") != nullptr, secure) << state;
    if (!secure) continue;
    ProtocolObject* details = object->GetObject("securityDetails");
    // Starts at -1 so that the 0 expected below can only come from the member.
    int32_t certificate_id = -1;
    ASSERT_TRUE(details->Get("certificateId")->AsInteger(&certificate_id));
    EXPECT_EQ(certificate_id, 0);
    // Empty group and message-authentication texts leave their members out.
    EXPECT_EQ(details->Get("keyExchangeGroup"), nullptr);
    EXPECT_EQ(details->Get("mac"), nullptr);
  }
  ResourceTrafficResponse response;
  SetResponseSecurity(&response, 3, &facts);
  // The exact text fixes the member order and shows that unset required texts appear as "".
  EXPECT_EQ(RefStringToUtf8(response.security_details->ToJsonText()),
            R"({"protocol":"TLS 1.3","keyExchange":"","cipher":"AES_128_GCM","certificateId":0,)"
            R"("subjectName":"","sanList":["a.example"],"issuer":"","validFrom":0,"validTo":0,)"
            R"("stampList":[{"status":"ok","origin":"","logDescription":"","logId":"",)"
            R"("timestamp":5,"hashAlgorithm":"","signatureAlgorithm":"","signatureData":""}]})");
  // No timing and no endpoint: neither member, nor the port.
  std::string text = RefStringToUtf8(response.ToJsonText());
  EXPECT_EQ(text.find("timing"), std::string::npos);
  EXPECT_EQ(text.find("remotePort"), std::string::npos);
}

}  // namespace
}  // namespace engine
