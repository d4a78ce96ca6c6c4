#include "app/host/file_type_icon_loader.h"

#include <utility>

#include "base/callback/bind.h"
#include "base/callback/code_location.h"
#include "base/tasks/task_runner_handle.h"

namespace app {
namespace {

void CompleteWithoutImage(FileTypeIconLoader::Completion completion, std::u16string group) {
  completion.RunOnce(nullptr, std::move(group));
}

class StandInFileTypeIconLoader final : public FileTypeIconLoader {
 public:
  void Load(const base::FilePath& path, FileIconSize, Completion completion) override {
    // Completing through the thread's runner keeps the caller's view of a real load: the
    // completion never runs inside Load.
    base::GetCurrentTaskRunner()->PostTask(
        KILN_FROM_HERE,
        base::BindOnce(&CompleteWithoutImage, std::move(completion), path.ExtensionText()));
  }
};

}  // namespace

std::unique_ptr<FileTypeIconLoader> MakeStandInFileTypeIconLoader() {
  return std::make_unique<StandInFileTypeIconLoader>();
}

}  // namespace app
