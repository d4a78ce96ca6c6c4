/*
 * Turns the numeric codes of a request or response into fixed protocol texts, and connection facts
 * into the security members of a response. The code-to-text functions return string literals, so
 * callers may keep the pointers and free nothing. SetResponseSecurity joins the two halves: it
 * takes its text from SecurityStateText and, for some states, its details from
 * MakeSecurityDetails. No state is kept between calls.
 */
#include "engine/inspector/resource_traffic_records.h"

#include "engine/inspector/protocol_value.h"

namespace engine {
namespace {

RefString Text(const std::string& text) { return MakeProtocolTextFromUtf8(text); }

}  // namespace

const char* LoadLevelText(int32_t level) {
  switch (level) {
    case 0: return "lowest";
    case 1: return "low";
    case 3: return "high";
    case 4: return "highest";
    default: return "medium";
  }
}

const char* RequestClassificationText(int32_t classification) {
  if (classification == 1) return "blockable";
  if (classification == 2 || classification == 3) return "optionally-blockable";
  return "none";
}

const char* ReferrerPolicyText(int32_t policy, bool strict_setting) {
  // One constant serves policy 1 with the setting off and every policy without its own case, so
  // these cannot drift apart.
  constexpr const char* kDefault = "no-referrer-when-downgrade";
  switch (policy) {
    case 0: return "unsafe-url";
    case 1: return strict_setting ? "strict-origin-when-cross-origin" : kDefault;
    case 3: return "no-referrer";
    case 4: return "origin";
    case 5: return "origin-when-cross-origin";
    case 6: return "strict-origin-when-cross-origin";
    default: return kDefault;
  }
}

const char* SecurityStateText(int32_t state) {
  switch (state) {
    case 1: return "neutral";
    case 2: return "insecure";
    case 3: return "secure";
    case 4: return "info";
    default: return "unknown";
  }
}

std::unique_ptr<ResourceTrafficSecurityDetails> MakeSecurityDetails(
    const ResourceTrafficConnectionFacts& facts) {
  auto details = std::make_unique<ResourceTrafficSecurityDetails>();
  details->protocol = Text(facts.protocol);
  details->key_exchange = Text(facts.key_exchange);
  // Left unset when empty, which drops the member from the written object; an empty key_exchange
  // is still written as "".
  if (!facts.key_exchange_group.empty()) details->key_exchange_group = Text(facts.key_exchange_group);
  details->cipher = Text(facts.cipher);
  if (!facts.mac.empty()) details->mac = Text(facts.mac);
  details->certificate_id = 0;
  details->subject_name = Text(facts.subject_name);
  // Allocated even when there are no names, so the list is then empty rather than null.
  details->san_list = std::make_unique<std::vector<RefString>>();
  for (const std::string& name : facts.alternative_names) details->san_list->push_back(Text(name));
  details->issuer = Text(facts.issuer);
  details->valid_from = facts.valid_from;
  details->valid_to = facts.valid_to;
  details->stamp_list = std::make_unique<std::vector<std::unique_ptr<ResourceTrafficSecurityStamp>>>();
  for (const ResourceTrafficSecurityStamp& stamp : facts.stamps) {
    // The list owns its stamps, so each is copied; `facts` stays unchanged and can fill another
    // response.
    details->stamp_list->push_back(std::make_unique<ResourceTrafficSecurityStamp>(stamp));
  }
  return details;
}

void SetResponseSecurity(ResourceTrafficResponse* response, int32_t state,
                         const ResourceTrafficConnectionFacts* facts) {
  response->security_state = MakeProtocolText(SecurityStateText(state));
  // States outside 0-4 read as 0, which has no details.
  if (state >= 2 && state <= 4 && facts != nullptr) {
    response->security_details = MakeSecurityDetails(*facts);
  } else {
    // Clears details left by an earlier call: state 3 with facts and then state 1 on the same
    // response ends with none.
    response->security_details.reset();
  }
}

}  // namespace engine
