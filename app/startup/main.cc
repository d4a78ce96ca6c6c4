// The executable's entry: hands the process over to ProgramMain with the command-line text after
// the program name (the form the entry receives on the platform the program was written for).

#include <string>

#include "app/startup/program_main.h"
#include "base/process/standard_streams.h"

int main(int argc, char** argv) {
  // Descriptors 0 to 2 must name the standard streams from the start.
  base::OpenMissingStandardStreams();
  std::string command_line_text;
  for (int i = 1; i < argc; ++i) {
    if (i > 1) command_line_text.push_back(' ');
    command_line_text.append(argv[i]);
  }
  int exit_code = app::ProgramMain(nullptr, nullptr, command_line_text.c_str(), 0);
  // Exit codes are 8 bits wide here: -1 leaves the process as 255.
  return exit_code & 0xff;
}
