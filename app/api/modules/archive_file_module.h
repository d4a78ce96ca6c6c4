// The packed-archive module: scripts open an application archive and ask it about its entries.
// Loaded by name, `process._linkedBinding('packed_archive')`:
//
//   const { openArchive } = process._linkedBinding('packed_archive');
//   const archive = openArchive('/opt/notes/app.kiln');   // an ArchiveFile, or false
//   archive.entryStat('ui');       // {byteSize, dataOffset, isFileEntry, isDirectoryEntry,
//                                  //  isLinkEntry}, or false
//   archive.entryInfo('ui/a.js');  // {byteSize, storedOutside, dataOffset}, or false
//   archive.listEntries('');       // the root's names, or false
//   archive.resolveLink('start');  // a link's target, or the path itself
//   archive.extractToFile('ui/a.js');   // a real file holding the bytes, or false
//   archive.descriptor(); archive.archivePath; archive.dispose();
//
// Every ArchiveFile owns one ArchiveReader (app/host/archive_reader.h), which does all the reading
// and checking: an archive is outside input, and a query the reader refuses (a missing entry, a
// link cycle, a path leaving the archive) answers false without a script error. After dispose the
// reader is gone: every method answers false and descriptor() -1; archivePath stays.
// A path argument is a string (cut at its first NUL) or null; anything else throws the argument
// error, and a receiver that is no live ArchiveFile throws the receiver error.
//
// runArchiveBootstrap(target, name) runs the module's bootstrap text, a function, and calls it with
// (target, name, support text); the support text installs `target[name]`, a frozen object with
// splitPath(path), which cuts a path at the first component naming an archive file (".kiln",
// any case) into {archive, entry}, or answers null when no component does.
//
// Script thread only; readers are never shared.

#ifndef APP_API_MODULES_ARCHIVE_FILE_MODULE_H_
#define APP_API_MODULES_ARCHIVE_FILE_MODULE_H_

#include <stdint.h>

#include <memory>
#include <string>

#include <v8-context.h>
#include <v8-local-handle.h>
#include <v8-object.h>
#include <v8-value.h>

#include "app/api/binding/argument_cursor.h"
#include "app/api/binding/script_exposed_object.h"
#include "app/host/archive_reader.h"
#include "base/path/file_path.h"

namespace app {

inline constexpr char kArchiveFileModuleName[] = "packed_archive";

// The native object behind one ArchiveFile.
class ArchiveFileObject final : public ScriptExposedObject {
 public:
  static const ScriptClassTag kScriptClass;

  explicit ArchiveFileObject(std::unique_ptr<ArchiveReader> reader);
  ~ArchiveFileObject() override;

  std::u16string GetArchivePath();
  v8::Local<v8::Value> GetEntryInfo(v8::Isolate* isolate, const base::FilePath& path);
  v8::Local<v8::Value> StatEntry(v8::Isolate* isolate, const base::FilePath& path);
  v8::Local<v8::Value> ListEntries(v8::Isolate* isolate, const base::FilePath& path);
  v8::Local<v8::Value> ResolveLink(v8::Isolate* isolate, const base::FilePath& path);
  v8::Local<v8::Value> ExtractToFile(v8::Isolate* isolate, const base::FilePath& path);
  int32_t GetDescriptor();
  // Deletes the reader; again does nothing.
  void Dispose();

  bool is_open() const { return reader_ != nullptr; }

 private:
  std::u16string archive_path_;
  std::unique_ptr<ArchiveReader> reader_;
};

// Registers the module with the script runtime; once, at start-up.
void RegisterArchiveFileModule();

// The module's initializer: sets openArchive and runArchiveBootstrap on `exports`.
void InstallArchiveFileModule(v8::Local<v8::Object> exports, v8::Local<v8::Value> module,
                              v8::Local<v8::Context> context);

// The two embedded texts runArchiveBootstrap runs and passes on.
extern const char kArchiveBootstrapSource[];
extern const char kArchiveSupportSource[];

}  // namespace app

#endif  // APP_API_MODULES_ARCHIVE_FILE_MODULE_H_
