/*
 * Appends a product to the platform part; an empty one leaves no trailing space.
 */
#include "runtime_base/loader/user_agent.h"

namespace runtime_base {

std::string BuildUserAgent(const std::string& product) {
  std::string agent = kUserAgentPlatformPart;
  if (!product.empty()) agent += " " + product;
  return agent;
}

}  // namespace runtime_base
