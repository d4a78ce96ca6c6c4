// The annotations of a crash dump as the crash-report service keeps them: the table made from a
// client's entries, the annotation file written beside each dump, and the record of uploads.
//
//   app::DumpAnnotations annotations;
//   app::CollectDumpAnnotations(client, reporter_tag, &annotations);
//   app::WriteAnnotationFile(dump_path, annotations);      // "<dump without extension>.txt"
//   app::AppendUploadRecord(dump_path, report_id);         // "<dump directory>/uploads.log"
//
// The annotation file holds one line per annotation in key order, "key:value" and a line feed;
// the upload record one line per successful upload, "seconds since 1970 (UTC),report id" and a
// line feed. Both files are appended to. Keys, values and report ids come from outside (the
// crashed client, the collector), so before a line is written carriage returns and line feeds
// are taken out of all of them and ':' out of keys: every line stays one "key:value" pair. A
// UTF-16 unit below 256 is written as one byte, any other as "\uXXXX". Any thread; the files
// are opened and closed by each call.

#ifndef APP_STARTUP_DUMP_ANNOTATIONS_H_
#define APP_STARTUP_DUMP_ANNOTATIONS_H_

#include <map>
#include <string>
#include <string_view>

#include "app/api/process/crash_report_client.h"
#include "crashlib/client_record.h"

namespace app {

// Ordered by UTF-16 units, shorter prefixes first; one value per key.
using DumpAnnotations = std::map<std::u16string, std::u16string>;

// Keys with a meaning to the service.
inline constexpr std::u16string_view kReporterTagKey = u"rtag";
// A directory the dump is moved into (an absolute path without "..").
inline constexpr std::u16string_view kDumpLocationKey = u"crash-dump-destination";
// Any value: the dump is not uploaded.
inline constexpr std::u16string_view kSkipUploadKey = u"skip-upload";

inline constexpr std::u16string_view kAnnotationFileExtension = u".txt";
// The upload record's place: a separator and a file name, after the dump's directory.
inline constexpr std::u16string_view kUploadRecordFileText = u"/uploads.log";

static_assert(kReporterTagKey.size() == 4 && kDumpLocationKey.size() == 22 &&
              kSkipUploadKey.size() == 11);
static_assert(kAnnotationFileExtension.size() == 4 && kUploadRecordFileText.size() == 12);
// The list the crash-report client reads is this record.
static_assert(kUploadRecordFileText.substr(1) == std::u16string_view(kReportListFileName));

// Every entry of the client (the registered ones and the server's running time) as key and
// value, a later entry of a name replacing an earlier one, then the reporter tag under its key.
// True when the table is not empty (always: the tag is set).
bool CollectDumpAnnotations(const crashlib::ClientRecord& client,
                            const std::u16string& reporter_tag, DumpAnnotations* annotations);

// Appends the annotations to the file named as the dump with everything from the path's last '.'
// replaced by the extension. False when the path has no '.' or the file cannot be opened or
// written.
bool WriteAnnotationFile(const std::u16string& dump_path, const DumpAnnotations& annotations);

// The annotation file of a dump as WriteAnnotationFile wrote it, read back into `annotations` (a
// later line of a key replacing an earlier one; a line without ':' is skipped; "\uXXXX" gives
// its unit back). The file is outside input: at most kMaximumAnnotationFileBytes are read. False
// when the dump has no readable annotation file.
inline constexpr size_t kMaximumAnnotationFileBytes = 1 << 20;
bool ReadAnnotationFile(const std::u16string& dump_path, DumpAnnotations* annotations);

// Appends "seconds,report id" to the upload record of the dump's directory (the path cut before
// its last '/'). False when the path has no '/' or the file cannot be opened or written.
bool AppendUploadRecord(const std::u16string& dump_path, const std::u16string& report_id);

// The text without carriage returns and line feeds, and without ':' when it is a key.
std::u16string CleanAnnotationText(std::u16string_view text, bool is_key);

}  // namespace app

#endif  // APP_STARTUP_DUMP_ANNOTATIONS_H_
