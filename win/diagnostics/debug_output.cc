/*
 * Forwards text to one process-wide sink held in an atomic pointer.
 */
#include "win/diagnostics/debug_output.h"

#include <atomic>

namespace win {

namespace {
std::atomic<DebugOutputSink> g_sink{nullptr};
}  // namespace

void OutputDebugStringA(const char* text) {
  // Loaded once, so the null check and the call use the same sink.
  DebugOutputSink sink = g_sink.load(std::memory_order_acquire);
  if (sink != nullptr && text != nullptr) sink(text);
}

DebugOutputSink SetDebugOutputSink(DebugOutputSink sink) {
  return g_sink.exchange(sink, std::memory_order_acq_rel);
}

}  // namespace win
