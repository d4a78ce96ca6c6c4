// Requests the desktop makes of the running application, as a desktop's launcher or file manager
// does when the user opens a file or an address with an application that already runs, or
// activates it again (clicks its launcher entry). The application installs one handler at
// start-up; every request is recorded with whether the application took it, and a dumped run
// lists them in desktop.json under "applicationRequests".
//
//   runtime_base::SetApplicationRequestHandler(&OnDesktopRequest);   // the application host
//   runtime_base::DeliverApplicationRequest(
//       {runtime_base::ApplicationRequest::kOpenFile, u"/tmp/notes.txt"});
//
// On this desktop the requests come from a scenario's input timeline (runtime_base/ui/
// desktop_scenario.h: entries of type "open-file", "open-url" and "activate"). Any thread may
// set the handler or read the record; requests are delivered on the thread that plays them (the
// main thread), and the handler runs there without the record's lock held.

#ifndef RUNTIME_BASE_UI_APPLICATION_REQUESTS_H_
#define RUNTIME_BASE_UI_APPLICATION_REQUESTS_H_

#include <memory>
#include <string>
#include <vector>

#include "base/values/value.h"

namespace runtime_base {

struct ApplicationRequest {
  enum Kind { kOpenFile, kOpenUrl, kActivate };
  Kind kind = kActivate;
  // The file's path or the address; empty for an activation.
  std::u16string target;
};

// Answers whether the application took the request (for a file: a listener claimed it).
using ApplicationRequestHandler = bool (*)(const ApplicationRequest& request);

// Replaces the handler; null removes it, and later requests are recorded as not taken.
void SetApplicationRequestHandler(ApplicationRequestHandler handler);

// Hands the request to the handler, records it and answers the handler's result.
bool DeliverApplicationRequest(const ApplicationRequest& request);

struct DeliveredApplicationRequest {
  ApplicationRequest request;
  bool taken = false;
};
std::vector<DeliveredApplicationRequest> GetDeliveredApplicationRequests();
void ClearDeliveredApplicationRequestsForTesting();

// The request's type as scenario files and the dump name it: "open-file", "open-url", "activate".
const char* ApplicationRequestTypeName(ApplicationRequest::Kind kind);

// The dump section: a list of {type, target, taken}.
std::unique_ptr<base::Value> ApplicationRequestsRecord();

}  // namespace runtime_base

#endif  // RUNTIME_BASE_UI_APPLICATION_REQUESTS_H_
