// InspectorLauncher: starts a script-runtime environment's inspection agent when the command line
// asks for it.
//
//   app::InspectorLauncher launcher(env, process_object);
//   launcher.Start();
//
// The options are read from every argument of the process-wide CommandLine, program path first;
// "--inspect" and "--inspect-brk" (each optionally with "=[host:]port") and "--inspect-brk-node"
// enable inspection, the break forms also ask the runtime to stop before the first line of the
// main script. The agent itself belongs to the script runtime, which starts it for the
// environment from the same command line when the environment is made; the launcher marks the
// process object for the break. Without an inspection switch nothing happens at all. Engine
// thread only, inside the environment's context.

#ifndef APP_STARTUP_DEBUGGING_AGENT_H_
#define APP_STARTUP_DEBUGGING_AGENT_H_

#include <string>
#include <string_view>
#include <vector>

#include <v8-local-handle.h>
#include <v8-object.h>

namespace node {
class Environment;
}  // namespace node

namespace app {

// The boolean process-object property that asks for a break before the first line.
inline constexpr char kBreakFirstLineProperty[] = "_breakFirstLine";

// The inspection options of one command line.
struct InspectionOptions {
  bool enabled = false;
  bool break_first_line = false;

  // Parses one argument as one option; `parser_name` names the parser in diagnostics. Arguments
  // that are no inspection option are ignored.
  void ParseOption(const char* parser_name, std::string_view argument);
};

// The arguments of the process-wide CommandLine that are inspection options, in order, for the
// script runtime's own per-process options (which start the agent when one enables it).
std::vector<std::string> GetInspectionArguments();

class InspectorLauncher {
 public:
  InspectorLauncher(node::Environment* environment, v8::Local<v8::Object> process_object)
      : environment_(environment), process_object_(process_object) {}

  // See the file comment. Nothing when the environment is null.
  void Start();

  const InspectionOptions& options() const { return options_; }

 private:
  node::Environment* environment_;
  v8::Local<v8::Object> process_object_;
  InspectionOptions options_;
};

}  // namespace app

#endif  // APP_STARTUP_DEBUGGING_AGENT_H_
