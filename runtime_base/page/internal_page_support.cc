/*
 * Keeps one unowned, process-wide support pointer; setting it returns the previous one, so callers
 * can restore it afterwards.
 */
#include "runtime_base/page/internal_page_support.h"

namespace runtime_base {

namespace {

InternalPageSupport* g_support = nullptr;

}  // namespace

InternalPageSupport* SetInternalPageSupport(InternalPageSupport* support) {
  InternalPageSupport* before = g_support;
  g_support = support;
  return before;
}

InternalPageSupport* GetInternalPageSupport() { return g_support; }

}  // namespace runtime_base
