// The executable's entry: hands the process over to ProgramMain with the command-line text after
// the program name (the form the entry receives on the platform the program was written for).

#include <fcntl.h>
#include <unistd.h>

#include <string>

#include "app/startup/program_main.h"

namespace {

// Descriptors 0 to 2 must name the standard streams from the start: a process started without
// them (the relaunch agent's target, a child of a daemon) would otherwise get its first own
// descriptors there, where handle 0 means "none" and the streams would be written into them.
void OpenMissingStandardStreams() {
  // open() answers the lowest free descriptor: each call fills the lowest gap until one lands
  // above the standard streams.
  for (;;) {
    int opened = open("/dev/null", O_RDWR);
    if (opened < 0) return;
    if (opened > 2) {
      close(opened);
      return;
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  OpenMissingStandardStreams();
  std::string command_line_text;
  for (int i = 1; i < argc; ++i) {
    if (i > 1) command_line_text.push_back(' ');
    command_line_text.append(argv[i]);
  }
  int exit_code = app::ProgramMain(nullptr, nullptr, command_line_text.c_str(), 0);
  // Exit codes are 8 bits wide here: -1 leaves the process as 255.
  return exit_code & 0xff;
}
