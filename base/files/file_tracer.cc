/*
 * Holds the tracer in one atomic pointer; release and acquire let a reader see it fully built.
 */
#include "base/files/file_tracer.h"

#include <atomic>

namespace base {

namespace {
std::atomic<FileTracer*> g_file_tracer{nullptr};
}  // namespace

void InstallFileTracer(FileTracer* tracer) {
  g_file_tracer.store(tracer, std::memory_order_release);
}

FileTracer* GetFileTracer() { return g_file_tracer.load(std::memory_order_acquire); }

}  // namespace base
