// The optional process-wide observer of file activity.
//
//   class MyTracer : public base::FileTracer { ... };
//   base::InstallFileTracer(&my_tracer);   // must stay alive while installed
//   ...
//   base::InstallFileTracer(nullptr);
//
// Every File registers itself when made and forgets itself when destroyed, and brackets each
// operation that touches the open file with OperationStarted and OperationFinished, when a tracer
// is installed and says it is active. The tracer owns the trace id slot it is handed: it assigns
// and reads the value. The installed pointer is read anew at every use; installing is not
// synchronised with running operations, so install before files are used and remove after.

#ifndef BASE_FILES_FILE_TRACER_H_
#define BASE_FILES_FILE_TRACER_H_

#include <stdint.h>

#include <string>

namespace base {

class FileTracer {
 public:
  // Not called by File: the tracer's destruction belongs to whoever installed it.
  virtual ~FileTracer() = default;
  virtual bool IsActive() = 0;
  virtual void RegisterFile(int32_t* trace_id) = 0;
  virtual void ForgetFile(int32_t* trace_id) = 0;
  // `path` is the file's path when the tracer was active while it opened, else empty. `size` is
  // the operation's size or offset argument, 0 when it has none.
  virtual void OperationStarted(const char* operation, int32_t* trace_id,
                                const std::u16string* path, int64_t size) = 0;
  virtual void OperationFinished(const char* operation, int32_t* trace_id) = 0;
};

// Stores the process-wide tracer (null removes it).
void InstallFileTracer(FileTracer* tracer);
// The installed tracer or null.
FileTracer* GetFileTracer();

}  // namespace base

#endif  // BASE_FILES_FILE_TRACER_H_
