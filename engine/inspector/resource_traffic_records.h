// The fixed texts of the resource traffic domain's records (load levels, request classifications,
// referrer policies, security states) and the filling of a response's security members from the
// facts of its connection.
//
//   response->security_state = engine::MakeProtocolText(engine::SecurityStateText(state));
//   engine::SetResponseSecurity(response.get(), state, &facts);   // details only for states 2-4
//
// Main thread.

#ifndef ENGINE_INSPECTOR_RESOURCE_TRAFFIC_RECORDS_H_
#define ENGINE_INSPECTOR_RESOURCE_TRAFFIC_RECORDS_H_

#include <stdint.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/inspector/resource_traffic_bindings.h"

namespace engine {

// A header set: a free-form object of header name to value text, written as a deep copy.
using ResourceTrafficHeaders = ProtocolObject;

// Levels 0, 1, 3 and 4 have their own text; 2 and any other level share "medium".
const char* LoadLevelText(int32_t level);
// Class 1 "blockable"; 2 and 3 "optionally-blockable"; any other "none".
const char* RequestClassificationText(int32_t classification);
// Policies 0 and 3-6 have their own text; 2 and above 6 share the default's; 1 reads as 6 when
// `strict_setting` is on, else as the default.
const char* ReferrerPolicyText(int32_t policy, bool strict_setting);
// States 0-4; any other reads as 0.
const char* SecurityStateText(int32_t state);

// What the engine knows of a secure connection.
struct ResourceTrafficConnectionFacts {
  std::string protocol;
  std::string key_exchange;
  std::string key_exchange_group;
  std::string cipher;
  std::string mac;
  std::string subject_name;
  std::vector<std::string> alternative_names;
  std::string issuer;
  double valid_from = 0;
  double valid_to = 0;
  std::vector<ResourceTrafficSecurityStamp> stamps;
};

std::unique_ptr<ResourceTrafficSecurityDetails> MakeSecurityDetails(
    const ResourceTrafficConnectionFacts& facts);
// Sets the state text, and the details when the state is 2, 3 or 4 and `facts` is given.
void SetResponseSecurity(ResourceTrafficResponse* response, int32_t state,
                         const ResourceTrafficConnectionFacts* facts);

}  // namespace engine

#endif  // ENGINE_INSPECTOR_RESOURCE_TRAFFIC_RECORDS_H_
