// kiln-dump: prints a crash dump written by the crash-report service (or by a process itself)
// as text: the crash, its annotations, and every thread's stack with symbol names.
//
//   kiln-dump 3f2a9c1e-7b4d-4e8a-9c3b-0d1e2f3a4b5c.dmp
//
// The module files named in the dump are read from where the crashed process had them. Exit
// status: 0 when every dump was printed, 1 when one could not be read, 2 for a wrong command.

#include <iostream>
#include <string>

#include "crashlib/dump_reader.h"
#include "crashlib/stack_printer.h"

int main(int argc, char** argv) {
  if (argc < 2 || std::string(argv[1]) == "--help") {
    std::cerr << "usage: kiln-dump DUMP_FILE...\n";
    return 2;
  }
  int status = 0;
  for (int i = 1; i < argc; ++i) {
    crashlib::DumpContents dump;
    std::string error;
    if (!crashlib::ReadDumpFile(argv[i], &dump, &error)) {
      std::cerr << "kiln-dump: " << argv[i] << ": " << error << "\n";
      status = 1;
      continue;
    }
    if (argc > 2) std::cout << "== " << argv[i] << "\n";
    crashlib::PrintDumpReport(dump, std::cout);
  }
  return status;
}
