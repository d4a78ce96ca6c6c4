// FormData: the entry list a form submission builds: (name, string) and (name, file) entries in
// the order the controls append them.
//
//   engine::FormData data;
//   data.AppendString(name, value);
//   data.AppendFile(name, file);
//
// Note: the entry list as the controls fill it; the script interface, the encodings and the
// submission body come with the form element's own work. Main thread only; files are collected
// objects kept alive by whoever holds the list (a submission traces it).

#ifndef ENGINE_HTML_FORMS_FORM_DATA_H_
#define ENGINE_HTML_FORMS_FORM_DATA_H_

#include <vector>

#include "engine/heap/ref_string.h"
#include "runtime_base/heap/gc_tracer.h"

namespace engine {

class BlobFile;

class FormData {
 public:
  struct Entry {
    RefString name;
    RefString value;           // string entries
    BlobFile* file = nullptr;  // file entries
  };

  void AppendString(const RefString& name, const RefString& value) {
    entries_.push_back({name, value, nullptr});
  }
  void AppendFile(const RefString& name, BlobFile* file) { entries_.push_back({name, {}, file}); }
  const std::vector<Entry>& entries() const { return entries_; }
  void Trace(runtime_base::GcTracer* tracer) const;

 private:
  std::vector<Entry> entries_;
};

}  // namespace engine

#endif  // ENGINE_HTML_FORMS_FORM_DATA_H_
