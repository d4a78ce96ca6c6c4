/*
 * Stores form entries as bytes in one encoding and turns them into request bodies or back into
 * script values. Names and string values pass through EncodeText on the way in, so lookups compare
 * encoded bytes and the body writers copy them without converting again. DecodeText and ValueOf
 * undo this for script reads and for the iteration source. Blob entries keep a pointer to their
 * blob, which becomes a file object only when AsFile is asked for one.
 */
#include "engine/html/forms/form_data.h"

#include <algorithm>

#include <memory>

#include "base/time/time_values.h"
#include "engine/heap/gc_allocation.h"
#include "engine/heap/ref_string_utf8.h"
#include "engine/html/fileapi/blob_file.h"
#include "engine/html/fileapi/file_blob.h"
#include "runtime_base/text/text_codec.h"
#include "runtime_base/text/text_encoder.h"

namespace engine {
namespace {

RefString TextOf(const std::u16string& units) {
  return RefString::Adopt(runtime_base::MakeStringRecordFromUtf16(units.data(), units.size()));
}

RefString Latin1Text(const char* text) {
  RefString result;
  MakeRefString(&result, text);
  return result;
}

// The byte-based encoding a list keeps its texts in.
runtime_base::TextEncoding ListEncoding(runtime_base::TextEncoding encoding) {
  // Checked before kind() is consulted, so an invalid encoding takes the UTF-8 fallback without
  // reaching the switch.
  if (!encoding.IsValid()) return runtime_base::Utf8Encoding();
  switch (encoding.kind()) {
    case runtime_base::TextCodecKind::kUtf16Le:
    case runtime_base::TextCodecKind::kUtf16Be:
    case runtime_base::TextCodecKind::kUtf32Le:
    case runtime_base::TextCodecKind::kUtf32Be:
    case runtime_base::TextCodecKind::kReplacement:
      return runtime_base::Utf8Encoding();
    case runtime_base::TextCodecKind::kUtf8:
    case runtime_base::TextCodecKind::kWindows1252:
    case runtime_base::TextCodecKind::kUserDefined:
    case runtime_base::TextCodecKind::kIcu:
      return encoding;
  }
  // Reached only by a kind with no case above, which then also falls back to UTF-8.
  return runtime_base::Utf8Encoding();
}

}  // namespace

// --- FormDataEntry ---

FormDataEntry::FormDataEntry(std::string name, std::string value)
    : name_(std::move(name)), value_(std::move(value)) {}

// value_ stays empty here. IsString tests blob_ alone, so a null blob would make this a string
// entry with an empty value.
FormDataEntry::FormDataEntry(std::string name, Blob* blob, const RefString& file_name)
    : name_(std::move(name)), blob_(blob), file_name_(file_name) {}

FileBlob* FormDataEntry::AsFile() const {
  if (blob_ == nullptr) return nullptr;
  // Comparing the record's address is the type test that makes the static_cast below valid; any
  // blob with a different record takes the path at the end.
  if (blob_->GetWrapperTypeRecord() == &FileBlob::kWrapperTypeRecord) {
    auto* file = static_cast<FileBlob*>(blob_);
    if (file_name_.IsNull()) return file;
    // The rename is done on a copy, so the file object that was appended keeps its own name.
    FileBlob* copy = FileBlob::ConstructCopy(*file);
    copy->set_name(file_name_);
    return copy;
  }
  RefString name = file_name_.IsNull() ? Latin1Text(kFormDataDefaultFileName) : file_name_;
  // The time is read on each call, so two reads of one such entry give two file objects whose
  // times may differ.
  return FileBlob::ConstructFromBlobData(name, base::WallTime::Now().ToScriptTime(),
                                         blob_->data_handle());
}

void FormDataEntry::Trace(runtime_base::GcTracer* tracer) const {
  tracer->TraceMember(blob_);
  // Both members are raw pointers to collected objects, so a new pointer member needs a line here
  // as well.
  tracer->TraceMember(control_file_);
}

// --- FormData ---

FormData::FormData() : FormData(runtime_base::Utf8Encoding()) {}

// The encoding is settled before any entry exists. Stored bytes carry no encoding of their own, so
// entries could not be compared or decoded consistently if it changed later.
FormData::FormData(runtime_base::TextEncoding encoding) : encoding_(ListEncoding(encoding)) {}

void FormData::Trace(runtime_base::GcTracer* tracer) const {
  for (FormDataEntry* entry : entries_) tracer->TraceMember(entry);
}

std::string FormData::EncodeText(const RefString& text) const {
  std::u16string units;
  units.reserve(text.Length());
  for (uint32_t i = 0; i < text.Length(); ++i) units += text[i];
  // Line breaks are normalized after encoding, on bytes, which relies on ListEncoding having ruled
  // out UTF-16 and UTF-32. "a\nb" is stored as the four bytes a, CR, LF, b, so a name given with
  // LF also matches one given with CR LF.
  return runtime_base::NormalizeLineBreaksToCrLf(
      runtime_base::EncodeText(encoding_, units, runtime_base::kUnencodableAsEntities));
}

// Not an exact inverse of EncodeText: a text appended with bare LF comes back with CR LF.
RefString FormData::DecodeText(const std::string& bytes) const {
  std::unique_ptr<runtime_base::TextCodec> codec = runtime_base::MakeTextCodec(encoding_);
  std::u16string text;
  bool saw_error = false;
  // The bytes are a complete text, so flush makes the codec finish a truncated last sequence now.
  // Decoding goes on past malformed input, and saw_error is not reported.
  codec->Decode(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), /*flush=*/true,
                /*stop_on_error=*/false, &saw_error, &text);
  return TextOf(text);
}

FormDataEntryValue FormData::ValueOf(const FormDataEntry& entry) const {
  FormDataEntryValue value;
  if (entry.IsString()) {
    value.kind = FormDataEntryValue::kText;
    value.text = DecodeText(entry.value());
  } else {
    value.kind = FormDataEntryValue::kFile;
    value.file = entry.AsFile();
  }
  return value;
}

void FormData::Append(const RefString& name, const RefString& value) {
  entries_.push_back(MakeGarbageCollected<FormDataEntry>(EncodeText(name), EncodeText(value)));
}

void FormData::AppendBlob(const RefString& name, Blob* blob, const RefString& file_name) {
  entries_.push_back(MakeGarbageCollected<FormDataEntry>(EncodeText(name), blob, file_name));
}

void FormData::AppendFile(const RefString& name, BlobFile* file) {
  // The entry holds two views of one file: the script file as its blob, for script reads and
  // request bodies, and the control's own file, which entries() hands back. The null file name
  // lets the blob's own name apply.
  auto* entry =
      MakeGarbageCollected<FormDataEntry>(EncodeText(name), file->ScriptFile(), RefString());
  entry->set_control_file(file);
  entries_.push_back(entry);
}

void FormData::Delete(const RefString& name) {
  std::string encoded = EncodeText(name);
  std::erase_if(entries_, [&](const FormDataEntry* entry) { return entry->name() == encoded; });
}

std::optional<FormDataEntryValue> FormData::Get(const RefString& name) const {
  std::string encoded = EncodeText(name);
  for (const FormDataEntry* entry : entries_) {
    if (entry->name() == encoded) return ValueOf(*entry);
  }
  return std::nullopt;
}

std::vector<FormDataEntryValue> FormData::GetAll(const RefString& name) const {
  std::string encoded = EncodeText(name);
  std::vector<FormDataEntryValue> values;
  for (const FormDataEntry* entry : entries_) {
    if (entry->name() == encoded) values.push_back(ValueOf(*entry));
  }
  return values;
}

bool FormData::Has(const RefString& name) const {
  std::string encoded = EncodeText(name);
  return std::any_of(entries_.begin(), entries_.end(),
                     [&](const FormDataEntry* entry) { return entry->name() == encoded; });
}

void FormData::Set(const RefString& name, const RefString& value) {
  SetEntry(MakeGarbageCollected<FormDataEntry>(EncodeText(name), EncodeText(value)));
}

void FormData::SetBlob(const RefString& name, Blob* blob, const RefString& file_name) {
  SetEntry(MakeGarbageCollected<FormDataEntry>(EncodeText(name), blob, file_name));
}

// With a=1, b=2, a=3 in the list, setting a to 9 leaves a=9, b=2.
void FormData::SetEntry(FormDataEntry* entry) {
  // The first entry of the name is replaced in place; every later one is dropped.
  bool replaced = false;
  std::erase_if(entries_, [&](FormDataEntry*& existing) {
    if (existing->name() != entry->name()) return false;
    if (replaced) return true;
    existing = entry;
    replaced = true;
    return false;
  });
  if (!replaced) entries_.push_back(entry);
}

std::vector<FormData::Entry> FormData::entries() const {
  std::vector<Entry> view;
  view.reserve(entries_.size());
  for (const FormDataEntry* entry : entries_) {
    Entry item;
    item.name = DecodeText(entry->name());
    if (entry->IsString()) item.value = DecodeText(entry->value());
    // Null for a blob entry that did not come from AppendFile; such an entry shows only its name
    // in this view.
    item.file = entry->control_file();
    view.push_back(std::move(item));
  }
  return view;
}

EncodedFormBody FormData::EncodeFormData(runtime_base::FormEncodingType type) const {
  std::string bytes;
  for (const FormDataEntry* entry : entries_) {
    if (entry->IsString()) {
      runtime_base::AppendFormPair(type, entry->name(), entry->value(), &bytes);
    } else {
      // The name and string values are already encoded, but a file's name is still text and has to
      // be encoded here. The blob's contents do not enter this body.
      runtime_base::AppendFormPair(type, entry->name(), EncodeText(entry->AsFile()->name()),
                                   &bytes);
    }
  }
  EncodedFormBody body;
  body.AppendData(bytes);
  return body;
}

EncodedFormBody FormData::EncodeMultiPartFormData() const {
  EncodedFormBody body;
  std::string boundary = runtime_base::MakeMultipartBoundary();
  // The body keeps the same boundary that separates the parts, so the two cannot disagree.
  body.set_boundary(boundary);
  for (const FormDataEntry* entry : entries_) {
    // The part's header: its name, and for a blob the file name and the content type.
    std::string header;
    runtime_base::BeginMultipartPart(boundary, entry->name(), &header);
    Blob* blob = entry->blob();
    // Stays null for a blob that is not a file; both the file name and the choice of body below
    // depend on it.
    FileBlob* file = nullptr;
    if (blob != nullptr && blob->GetWrapperTypeRecord() == &FileBlob::kWrapperTypeRecord) {
      file = static_cast<FileBlob*>(blob);
    }
    if (blob != nullptr) {
      RefString file_name;
      // A name given with the entry wins, then the file's relative path, then its plain name. A
      // file "a.txt" with relative path "d/a.txt" is sent as "d/a.txt" unless the entry names it
      // otherwise.
      if (!entry->file_name().IsNull()) {
        file_name = entry->file_name();
      } else if (file != nullptr) {
        file_name = file->relative_path().IsEmpty() ? file->name() : file->relative_path();
      } else {
        file_name = Latin1Text(kFormDataDefaultFileName);
      }
      runtime_base::AddMultipartFileName(EncodeText(file_name), &header);
      RefString type = blob->type();
      runtime_base::AddMultipartContentType(
          type.IsEmpty() ? std::string(kFormDataDefaultContentType) : EncodeText(type), &header);
    }
    runtime_base::FinishMultipartHeader(&header);
    body.AppendData(header);

    // The part's body: the value's bytes, the file by path or URL, or the blob's data.
    if (blob == nullptr) {
      body.AppendData(entry->value());
    } else if (file != nullptr && file->has_backing_file()) {
      // With an empty path nothing is added, so the part keeps its header and has an empty body.
      if (!file->path().IsEmpty()) body.AppendFile(RefStringToUtf8(file->path()));
    } else if (file != nullptr && !file->file_system_url().empty()) {
      body.AppendFileSystemFile(file->file_system_url());
    } else {
      body.AppendBlob(blob->id(), blob->data_handle());
    }
    // This line break ends the part and must precede the next boundary line; it is not part of the
    // value.
    body.AppendData("\r\n");
  }
  std::string closing;
  runtime_base::AppendMultipartBoundaryLine(boundary, /*is_last=*/true, &closing);
  body.AppendData(closing);
  return body;
}

// --- FormDataIterationSource ---

bool FormDataIterationSource::Next(RefString* key, FormDataEntryValue* value) {
  // The list is fetched again at each step because a script may change it between steps. After the
  // first of a, b, c is returned, removing a makes the next step return c.
  const std::vector<FormDataEntry*>& entries = list_->entry_list();
  // At the end, key and value are left untouched. The index does not move either, so an entry
  // appended later can still be reached by another call.
  if (index_ >= entries.size()) return false;
  const FormDataEntry* entry = entries[index_++];
  *key = list_->DecodeText(entry->name());
  *value = list_->ValueOf(*entry);
  return true;
}

}  // namespace engine
