// FormData: the entry list a form submission builds and scripts reach as `FormData`: (name,
// string) and (name, blob or file) entries in the order they were appended. Names and values are
// kept as bytes already in the list's encoding, with their line breaks as CR LF, so a request
// body is built by concatenation; the script operations decode them back.
//
//   engine::FormData data;                       // UTF-8
//   data.Append(name, value);                    // what the controls contribute
//   data.AppendBlob(name, blob, file_name);      // a blob entry (file name may be null)
//   data.Set(name, other);                       // replaces at the first position
//   EncodedFormBody body = data.EncodeMultiPartFormData();
//
// FormDataEntry is one entry; FormDataIterationSource walks a list for scripts. Collected; main
// thread only. The list traces its entries, each entry its blob.

#ifndef ENGINE_HTML_FORMS_FORM_DATA_H_
#define ENGINE_HTML_FORMS_FORM_DATA_H_

#include <stdint.h>

#include <optional>
#include <string>
#include <vector>

#include "engine/bindings/core/wrappable_object.h"
#include "engine/heap/ref_string.h"
#include "engine/html/forms/encoded_form_body.h"
#include "runtime_base/heap/gc_tracer.h"
#include "runtime_base/loader/form_body_writers.h"
#include "runtime_base/text/text_encoding.h"

namespace engine {

class Blob;
class BlobFile;
class FileBlob;

// The name a blob entry's file takes when none was given, and the type of a part whose blob has
// none.
inline constexpr char kFormDataDefaultFileName[] = "blob";
inline constexpr char kFormDataDefaultContentType[] = "application/octet-stream";

// A script operation's entry value: a file (kind 1) or a text (kind 2).
struct FormDataEntryValue {
  static constexpr int32_t kFile = 1;
  static constexpr int32_t kText = 2;
  int32_t kind = kText;
  FileBlob* file = nullptr;
  RefString text;
};

class FormDataEntry {
 public:
  // A string entry; `name` and `value` are bytes in the list's encoding.
  FormDataEntry(std::string name, std::string value);
  // A blob entry; `file_name` may be null.
  FormDataEntry(std::string name, Blob* blob, const RefString& file_name);

  const std::string& name() const { return name_; }
  // The value's bytes; empty for a blob entry.
  const std::string& value() const { return value_; }
  Blob* blob() const { return blob_; }
  const RefString& file_name() const { return file_name_; }
  bool IsString() const { return blob_ == nullptr; }

  // The entry's blob as a file: a file without a file name as it is, a file with one as a copy
  // under that name, any other blob as a new file of its data under the file name (the default
  // name when none) made now.
  FileBlob* AsFile() const;

  // The form control's file this entry was made from (null for others).
  BlobFile* control_file() const { return control_file_; }
  void set_control_file(BlobFile* file) { control_file_ = file; }

  void Trace(runtime_base::GcTracer* tracer) const;

 private:
  std::string name_;
  std::string value_;
  Blob* blob_ = nullptr;
  RefString file_name_;
  BlobFile* control_file_ = nullptr;
};

class FormData : public WrappableObject {
 public:
  static const WrapperTypeRecord kWrapperTypeRecord;

  // The controls' view of an entry: its name and value as texts, and for a control's file entry
  // that file.
  struct Entry {
    RefString name;
    RefString value;           // string entries
    BlobFile* file = nullptr;  // file entries of file controls
  };

  // A list in UTF-8; the encoding of the form's submission otherwise. An encoding that is not
  // byte-based (UTF-16, UTF-32, the replacement encoding) or an invalid one becomes UTF-8.
  FormData();
  explicit FormData(runtime_base::TextEncoding encoding);

  const WrapperTypeRecord* GetWrapperTypeRecord() const override { return &kWrapperTypeRecord; }
  void Trace(runtime_base::GcTracer* tracer) const override;

  runtime_base::TextEncoding encoding() const { return encoding_; }
  const std::vector<FormDataEntry*>& entry_list() const { return entries_; }

  void Append(const RefString& name, const RefString& value);
  void AppendBlob(const RefString& name, Blob* blob, const RefString& file_name);
  // Removes every entry of the name, keeping the others' order.
  void Delete(const RefString& name);
  // The first entry of the name; nothing when none has it.
  std::optional<FormDataEntryValue> Get(const RefString& name) const;
  std::vector<FormDataEntryValue> GetAll(const RefString& name) const;
  bool Has(const RefString& name) const;
  // The new entry takes the place of the first entry of the name and the later ones go; with
  // none of the name it is appended.
  void Set(const RefString& name, const RefString& value);
  void SetBlob(const RefString& name, Blob* blob, const RefString& file_name);

  // A URL-encoded or plain-text body of every entry, a blob entry giving its file's name.
  EncodedFormBody EncodeFormData(runtime_base::FormEncodingType type) const;
  // A multipart body under a new boundary (kept in the body); an empty list gives the closing
  // boundary line alone.
  EncodedFormBody EncodeMultiPartFormData() const;

  // What the form controls call: a string entry, and a file control's file entry.
  void AppendString(const RefString& name, const RefString& value) { Append(name, value); }
  void AppendFile(const RefString& name, BlobFile* file);
  // Every entry in the controls' view, made afresh on each call.
  std::vector<Entry> entries() const;

  // `text` in the list's encoding with CR LF line breaks.
  std::string EncodeText(const RefString& text) const;
  RefString DecodeText(const std::string& bytes) const;
  // The script operations' value of an entry.
  FormDataEntryValue ValueOf(const FormDataEntry& entry) const;

 private:
  void SetEntry(FormDataEntry* entry);

  runtime_base::TextEncoding encoding_;
  std::vector<FormDataEntry*> entries_;
};

// Walks a list for scripts' entries(), keys(), values() and forEach: one entry per step, in the
// list's order at the step (entries removed behind the index shift later ones forward).
class FormDataIterationSource {
 public:
  explicit FormDataIterationSource(const FormData* list) : list_(list) {}
  // False at the end; else the decoded name and the entry's value, and the index moves on.
  bool Next(RefString* key, FormDataEntryValue* value);

 private:
  const FormData* list_;
  uint32_t index_ = 0;
};

}  // namespace engine

#endif  // ENGINE_HTML_FORMS_FORM_DATA_H_
