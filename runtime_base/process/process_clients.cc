/*
 * Keeps one process-wide client pointer, null until set, which it neither owns nor locks; setting
 * null unregisters the client.
 */
#include "runtime_base/process/process_clients.h"

namespace runtime_base {

namespace {
MainProcessClientInterface* g_main_process_client = nullptr;
}  // namespace

MainProcessClientInterface* GetMainProcessClient() { return g_main_process_client; }

void SetMainProcessClient(MainProcessClientInterface* client) { g_main_process_client = client; }

}  // namespace runtime_base
