#include "app/startup/debugging_agent.h"

#include <v8-isolate.h>

#include <string>
#include <utility>

#include "app/api/binding/script_dictionary.h"
#include "base/process/command_line.h"
#include "base/text/utf_conversion.h"

namespace app {

namespace {

constexpr char kOptionParserName[] = "inspector";

// True when `argument` is `name` alone or `name=` followed by a value.
bool IsOption(std::string_view argument, std::string_view name) {
  if (!argument.starts_with(name)) return false;
  return argument.size() == name.size() || argument[name.size()] == '=';
}

// Every argument of the process's command line as UTF-8, program path first.
std::vector<std::string> NarrowArguments() {
  std::vector<std::string> arguments;
  const base::CommandLine* command_line = base::CommandLine::OfThisProcess();
  if (command_line == nullptr) return arguments;
  for (const std::u16string& argument : command_line->argv()) {
    std::string narrow;
    if (base::IsWideAscii(argument)) {
      narrow = base::NarrowAscii(argument);
    } else {
      base::AppendUtf16AsUtf8(argument.data(), static_cast<int32_t>(argument.size()), &narrow);
    }
    arguments.push_back(std::move(narrow));
  }
  return arguments;
}

}  // namespace

void InspectionOptions::ParseOption(const char* /*parser_name*/, std::string_view argument) {
  if (IsOption(argument, "--inspect")) {
    enabled = true;
  } else if (IsOption(argument, "--inspect-brk") || argument == "--inspect-brk-node") {
    enabled = true;
    break_first_line = true;
  }
}

std::vector<std::string> GetInspectionArguments() {
  std::vector<std::string> options;
  for (const std::string& argument : NarrowArguments()) {
    InspectionOptions one;
    one.ParseOption(kOptionParserName, argument);
    if (one.enabled) options.push_back(argument);
  }
  return options;
}

void InspectorLauncher::Start() {
  if (environment_ == nullptr) return;
  options_ = InspectionOptions();
  for (const std::string& argument : NarrowArguments()) {
    options_.ParseOption(kOptionParserName, argument);
  }
  if (!options_.enabled) return;
  if (options_.break_first_line) {
    ScriptDictionary process(v8::Isolate::GetCurrent(), process_object_);
    process.SetBoolean(kBreakFirstLineProperty, true);
  }
}

}  // namespace app
