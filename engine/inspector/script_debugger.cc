#include "engine/inspector/script_debugger.h"

#include "engine/inspector/protocol_value.h"

namespace engine {
namespace {

class DebuggerWithoutDomains final : public ScriptDebugger {
 public:
  bool HandlesMethod(const RefString&) const override { return false; }
  void DispatchMessage(const RefString&) override {}
  RefString StateText() const override { return MakeProtocolText("{}"); }
};

class InspectorWithoutDomains final : public ScriptInspector {
 public:
  std::unique_ptr<ScriptDebugger> Connect(int32_t, ScriptDebuggerChannel*,
                                          const RefString&) override {
    return std::make_unique<DebuggerWithoutDomains>();
  }
};

}  // namespace

ScriptInspector* ScriptInspectorWithoutDomains() {
  // Stateless, so one instance serves every thread.
  static InspectorWithoutDomains* const inspector = new InspectorWithoutDomains();
  return inspector;
}

}  // namespace engine
