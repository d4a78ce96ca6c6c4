// BuildUserAgent: the User-Agent text the network stack sends, from a product text.
//
//   std::string agent = runtime_base::BuildUserAgent("Notes/1.2 KilnCore/1.0");
//   // "Mozilla/5.0 (X11; Linux x86_64) Notes/1.2 KilnCore/1.0"
//
// Pure function; any thread.

#ifndef RUNTIME_BASE_LOADER_USER_AGENT_H_
#define RUNTIME_BASE_LOADER_USER_AGENT_H_

#include <string>

namespace runtime_base {

// The platform part every agent starts with.
inline constexpr char kUserAgentPlatformPart[] = "Mozilla/5.0 (X11; Linux x86_64)";

std::string BuildUserAgent(const std::string& product);

}  // namespace runtime_base

#endif  // RUNTIME_BASE_LOADER_USER_AGENT_H_
