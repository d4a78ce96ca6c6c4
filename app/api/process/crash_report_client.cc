#include "app/api/process/crash_report_client.h"

#include <utility>

namespace app {

namespace {
CrashReportClient* g_crash_report_client = nullptr;
}  // namespace

CrashReportClient* GetCrashReportClient() { return g_crash_report_client; }

CrashReportClient* SetCrashReportClient(CrashReportClient* client) {
  return std::exchange(g_crash_report_client, client);
}

}  // namespace app
