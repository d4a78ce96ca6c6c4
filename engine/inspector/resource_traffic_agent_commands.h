// The checks and fixed texts of the resource traffic domain's setting commands: the identity
// (user-agent) override and the extra request headers refuse line breaks and NUL characters and
// header names that are not tokens, connection kinds are named by a fixed list, and the default
// limits of the traffic store. ResourceTrafficAgent (resource_traffic_agent.h) serves the
// commands with them.
//
//   ResponseStatus status = engine::ValidateExtraHeaders(*headers);   // -32000 when refused
//
// Main thread.

#ifndef ENGINE_INSPECTOR_RESOURCE_TRAFFIC_AGENT_COMMANDS_H_
#define ENGINE_INSPECTOR_RESOURCE_TRAFFIC_AGENT_COMMANDS_H_

#include <stdint.h>

#include "engine/heap/ref_string.h"
#include "engine/inspector/protocol_messages.h"
#include "engine/inspector/protocol_value.h"
#include "engine/inspector/resource_traffic_bindings.h"
#include "engine/inspector/resource_traffic_engine_link.h"
#include "engine/inspector/resource_traffic_records.h"
#include "engine/inspector/resource_traffic_store.h"

namespace engine {

// The limits an enable without limits takes (bytes).
inline constexpr int32_t kDefaultTrafficTotalLimit = 100 * 1000 * 1000;
inline constexpr int32_t kDefaultTrafficResourceLimit = 10 * 1000 * 1000;
// Connection kinds of emulateConditions, by index.
inline constexpr const char* kConnectionKindTexts[] = {"none",       "cellular2g", "cellular3g",
                                                       "cellular4g", "bluetooth",  "ethernet",
                                                       "wifi",       "wimax",      "other"};
// Bytes per second to the engine's bandwidth unit (megabits per second).
inline constexpr double kBandwidthFactor = 8.0 / 1000000.0;

inline constexpr char kForbiddenIdentityMessage[] =
    "the identity text holds a line break or a NUL character";
inline constexpr char kBadHeaderNameMessage[] =
    "a header name is empty or holds a character other than a token character";
inline constexpr char kBadHeaderValueMessage[] =
    "a header value is not a text or holds a line break or a NUL character";
inline constexpr char kNegativeBufferLimitMessage[] = "a buffer limit is negative";
inline constexpr char kNoResourceWithIdMessage[] = "no resource has that id";
inline constexpr char kNoBodyDataMessage[] = "the resource's body is not available";
inline constexpr char kNoRecordedRequestMessage[] = "no recorded request has that id";
inline constexpr char kRequestContextGoneMessage[] = "the request's script context is gone";
inline constexpr char kUnknownConnectionKindMessage[] = "the connection type names no kind";

// Success, or the refusal of a text with CR, LF or NUL.
ResponseStatus ValidateIdentityOverride(const RefString& identity);
// Success when every member's name is a token and its value a text without CR, LF or NUL.
ResponseStatus ValidateExtraHeaders(const ResourceTrafficHeaders& headers);
// The index into kConnectionKindTexts, or -1.
int32_t ConnectionKindFromText(const RefString& text);

}  // namespace engine

#endif  // ENGINE_INSPECTOR_RESOURCE_TRAFFIC_AGENT_COMMANDS_H_
