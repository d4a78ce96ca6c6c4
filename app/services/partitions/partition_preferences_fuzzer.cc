// Feeds arbitrary bytes to a partition's preference store as the file it reads at start. A file
// that reads is an object whose every key is looked up again as a literal key of the object (a
// dotted name inside is no path); written back and read again it gives the same values. A file
// that does not read starts an empty store and is set aside whole beside it.
#include <stddef.h>
#include <stdint.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "app/services/partitions/partition_preferences.h"
#include "base/files/atomic_file_write.h"
#include "base/files/file_operations.h"
#include "base/files/whole_file_io.h"
#include "base/path/file_path.h"
#include "base/tasks/task_loop.h"

namespace {

void Check(bool condition) {
  if (!condition) std::abort();
}

struct Fixture {
  Fixture() {
    char name[] = "/tmp/kiln-preferences-fuzz-XXXXXX";
    Check(mkdtemp(name) != nullptr);
    folder = base::FilePath::FromUtf8Text(name);
  }
  base::TaskLoop loop{base::TaskLoop::kTypeDefault};
  base::FilePath folder;
};

Fixture& TheFixture() {
  static Fixture* fixture = new Fixture();
  return *fixture;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Fixture& fixture = TheFixture();
  const base::FilePath file =
      fixture.folder.AddAsciiComponent(app::PartitionPreferences::kFileName);
  const base::FilePath bad = file.WithExtensionAdded(u"bad");
  (void)base::DeletePath(bad, false);
  const std::string text(reinterpret_cast<const char*>(data), size);
  Check(base::WriteFileAtomically(file, text));

  std::unique_ptr<base::ValueDictionary> expected;
  {
    app::PartitionPreferences prefs(fixture.folder, fixture.loop.task_runner());
    if (prefs.read_error()) {
      Check(prefs.values().empty());
      // Set aside whole; the file itself stays until the next write.
      std::string kept;
      Check(base::ReadWholeFileUpTo(bad, &kept, text.size() + 1) && kept == text);
      return 0;
    }
    // Every key of the object reads back as that key, dots and all.
    for (const base::ValueDictionaryEntry& entry : prefs.values()) {
      const base::Value* value = nullptr;
      Check(prefs.values().LookupForKey(entry.key, &value) && value != nullptr);
    }
    // A change, written through the store's own writer.
    prefs.SetValue("kiln_fuzz_marker", base::Value(true));
    expected = prefs.values().Clone();
    prefs.CommitPendingWrite();
  }
  base::LoopRun run;
  run.StopWhenIdle();
  run.Run();
  app::PartitionPreferences again(fixture.folder, fixture.loop.task_runner());
  Check(!again.read_error());
  Check(again.values() == *expected);
  return 0;
}
