// Paths that may pass through an application archive: splitting them at the archive, one open
// ArchiveReader per archive per thread, and reading a file whether it lies on disk, packed in an
// archive or unpacked beside it.
//
//   std::string bytes;
//   if (app::ReadFileAllowingArchive(u"/opt/notes/app.kiln/icons/app.png", &bytes)) ...
//   std::u16string archive, inner;
//   app::SplitArchivePath(u"/opt/notes/app.kiln/ui/x.js", &archive, &inner);  // ".../app.kiln",
//   "ui/x.js"
//
// An archive is a path component whose extension is kArchiveFileExtension (compared without
// regard to ASCII case); the component nearest the end of the path wins, and a path that names
// the archive file itself is an ordinary file. Readers are cached per thread (each thread keeps
// its own, so no reader is shared across threads); an archive that fails to open is not cached,
// so the next call tries again. DropThreadArchiveCache releases the calling thread's readers.
// Every failure is a false answer (or a null reader); nothing is logged.

#ifndef APP_HOST_ARCHIVE_FILE_ACCESS_H_
#define APP_HOST_ARCHIVE_FILE_ACCESS_H_

#include <memory>
#include <string>

#include "app/host/archive_reader.h"
#include "base/text/string_span.h"

namespace app {

// The extension of application archive files, its dot included.
inline constexpr char16_t kArchiveFileExtension[] = u".kiln";

// True when a proper ancestor component of `path` is an archive: `archive_path` is the path up
// to and including it, `inner_path` the rest without its leading separator.
bool SplitArchivePath(base::WideStringSpan path, std::u16string* archive_path,
                      std::u16string* inner_path);

// The calling thread's reader of the archive, opened (header read) and cached on first use; null
// when the archive cannot be read.
std::shared_ptr<ArchiveReader> GetCachedArchiveReader(base::WideStringSpan archive_path);

// Reads the whole file at `path` into `out`, through the archive when the path passes through
// one. False when the file, the archive or the entry is missing or a read falls short, and for an
// inner path with an empty, "." or ".." component (IsPlainInnerPath).
bool ReadFileAllowingArchive(base::WideStringSpan path, std::string* out);

// True when every component of an in-archive path (split at '/' and '\\') is a name: not empty,
// ".", or "..".
bool IsPlainInnerPath(base::WideStringSpan inner_path);

// Releases every reader the calling thread has cached.
void DropThreadArchiveCache();

}  // namespace app

#endif  // APP_HOST_ARCHIVE_FILE_ACCESS_H_
