// TransferFileList: the files of a data transfer (clipboard or drag data), in order, as
// DataTransfer.files hands them to scripts.
//
//   auto* files = engine::MakeGarbageCollected<engine::TransferFileList>();
//   files->Append(file);
//   engine::File* first = files->item(0);
//
// Collected; the thread of its heap.

#ifndef ENGINE_EDITING_TRANSFER_FILE_LIST_H_
#define ENGINE_EDITING_TRANSFER_FILE_LIST_H_

#include <stdint.h>

#include <vector>

#include "engine/html/fileapi/file.h"
#include "runtime_base/heap/gc_tracer.h"

namespace engine {

using runtime_base::GcTracer;

class TransferFileList {
 public:
  void Append(File* file) { files_.push_back(file); }
  uint32_t length() const { return static_cast<uint32_t>(files_.size()); }
  // Null past the end.
  File* item(uint32_t index) const { return index < files_.size() ? files_[index] : nullptr; }
  void Trace(GcTracer* tracer) const {
    for (File* file : files_) tracer->TraceMember(file);
  }

 private:
  std::vector<File*> files_;
};

}  // namespace engine

#endif  // ENGINE_EDITING_TRANSFER_FILE_LIST_H_
