/*
 * Counts the live scopes in one integer, so throttling is allowed from the first constructor to
 * the last destructor.
 */
#include "engine/dom/names/throttling_allowed_scope.h"

namespace engine {
namespace {

int32_t g_throttling_allowed_count = 0;

}  // namespace

ThrottlingAllowedScope::ThrottlingAllowedScope() { ++g_throttling_allowed_count; }

ThrottlingAllowedScope::~ThrottlingAllowedScope() { --g_throttling_allowed_count; }

bool ThrottlingAllowedScope::IsAllowed() { return g_throttling_allowed_count != 0; }

}  // namespace engine
