// Feeds arbitrary bytes to the readers of the crash library's outside input: the first byte
// chooses the dump reader or the service-message readers, the rest is the input. Every read must
// stay inside the bytes, and what a reader accepts must hold together.

#include <stddef.h>
#include <stdint.h>

#include <string>
#include <vector>

#include "base/check/check.h"
#include "crashlib/dump_reader.h"
#include "crashlib/service_messages.h"

namespace {

void ReadAsDump(const uint8_t* data, size_t size) {
  crashlib::DumpContents dump;
  std::string error;
  if (!crashlib::ReadDump(data, size, &dump, &error)) {
    KILN_CHECK(!error.empty(), "a refused dump says why");
    KILN_CHECK(dump.threads.empty() && dump.modules.empty() && dump.annotations.empty(),
               "a refused dump leaves nothing behind");
    return;
  }
  // Everything copied out of the dump came from its bytes, and no byte twice.
  size_t copied = 0;
  for (const crashlib::DumpThread& thread : dump.threads) copied += thread.stack.size();
  for (const crashlib::DumpModule& module : dump.modules) {
    copied += module.path.size() + module.build_id.size();
    KILN_CHECK(module.start <= module.end, "modules end after they start");
  }
  for (const auto& [key, value] : dump.annotations) copied += key.size() + value.size();
  KILN_CHECK(copied <= size, "the reader copies no more than the file holds");
  dump.CrashingThread();
  dump.Annotation("key");
}

void ReadAsMessages(const uint8_t* data, size_t size) {
  std::vector<crashlib::CustomInfoEntry> entries;
  std::string error;
  if (crashlib::ParseRegistration(data, size, &entries, &error)) {
    KILN_CHECK(size == sizeof(crashlib::ServiceMessageHeader) +
                           entries.size() * sizeof(crashlib::CustomInfoEntry),
               "a registration's entries fill its bytes");
    for (const crashlib::CustomInfoEntry& entry : entries) {
      KILN_CHECK(crashlib::EntryFieldText(entry.name).size() <= crashlib::kCustomInfoFieldUnits,
                 "names end within their field");
      crashlib::EntryFieldText(entry.value);
    }
  }
  crashlib::DumpRequestMessage request;
  if (crashlib::ParseDumpRequestMessage(data, size, &request)) {
    KILN_CHECK(size == sizeof(request) && request.has_context <= 1, "a sound dump request");
  }
  crashlib::DumpDoneMessage done;
  if (crashlib::ParseDumpDoneMessage(data, size, &done)) {
    KILN_CHECK(size == sizeof(done), "a sound answer");
  }
  crashlib::RegisteredMessage registered;
  crashlib::ParseRegisteredMessage(data, size, &registered);
  crashlib::ServiceMessageType type;
  crashlib::PeekServiceMessageType(data, size, &type);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  if (data[0] & 1) {
    ReadAsMessages(data + 1, size - 1);
  } else {
    ReadAsDump(data + 1, size - 1);
  }
  return 0;
}
