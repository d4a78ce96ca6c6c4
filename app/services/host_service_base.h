// HostServiceBase: the base of the main process's application host, owning three service objects
// that the start-up steps around the host give it.
//
//   class MyHost : public app::HostServiceBase { ... };
//   host.SetPreStartupObjects(std::move(first), std::move(second));
//   host.SetLastStartupObject(std::move(third));
//   // ~HostServiceBase destroys them: the third, the first, then the second.
//
// It holds the three objects, all null at construction, and destroys those it holds when it goes.
// The step before start-up (RunPreStartupStep) hands the base layer the worker-pool posts made
// while the platform library's pools are not enabled, and reads the executable's path;
// RegisterProcessServices hands the base layer the application's delegates and starts the remote
// inspection server when the command line asks for it. Main thread only.

#ifndef APP_SERVICES_HOST_SERVICE_BASE_H_
#define APP_SERVICES_HOST_SERVICE_BASE_H_

#include <memory>
#include <string>

#include "base/process/command_line.h"

namespace app {

// An object a host service base owns.
class HostService {
 public:
  virtual ~HostService() = default;
};

class HostServiceBase {
 public:
  HostServiceBase(const HostServiceBase&) = delete;
  HostServiceBase& operator=(const HostServiceBase&) = delete;

  // Each replaces (and destroys) the object held before.
  void SetPreStartupObjects(std::unique_ptr<HostService> first,
                            std::unique_ptr<HostService> second);
  void SetLastStartupObject(std::unique_ptr<HostService> third);

  // Installs the platform library's worker-post hook, which forwards every post made while its
  // pools are not enabled to runtime_base::ForwardWorkerPost; then reads the executable's path
  // (kept for executable_path): false, and nothing kept, when it cannot be read.
  bool RunPreStartupStep();
  const std::u16string& executable_path() const { return executable_path_; }
  // Registers the base-layer delegate and the front end's pages factory with the base layer; when
  // `line` has the inspection-port switch, also starts the remote inspection server.
  void RegisterProcessServices(const base::CommandLine& line);

  // Null until set.
  HostService* first_object() const { return first_.get(); }
  HostService* second_object() const { return second_.get(); }
  HostService* third_object() const { return third_.get(); }

 protected:
  HostServiceBase() = default;
  // Destroys the third object, then the first, then the second.
  virtual ~HostServiceBase();

 private:
  std::unique_ptr<HostService> first_;
  std::unique_ptr<HostService> second_;
  std::unique_ptr<HostService> third_;
  std::u16string executable_path_;
};

}  // namespace app

#endif  // APP_SERVICES_HOST_SERVICE_BASE_H_
