// The main side's answer to a page's request for the bytes of a local file
// (GrantedFileReadRequest, app/messages/host_message_kinds.h): the modules of a page without the
// script runtime read local files only through it, so what such a page reads is decided here, out
// of the page's reach.
//
//   // in the page's delegate, for each message the contents did not handle itself:
//   if (app::AnswerGrantedFileRead(contents, message)) return true;
//
// A request is answered kGrantedFileRead with the bytes only when every check holds: the frame it
// is routed to is one of the page's (HostedPageContents::OwnsFrame) and its document has the main
// frame's origin (a child frame of another origin reads nothing, whatever was granted); the path
// is absolute, without a ".." component or a NUL, and the page's process was granted it, itself
// or through a folder that holds it (grantPathToProcess: runtime_base::ProcessGrants::CanReadPath).
// Any other request is answered kGrantedFileRefused and logged (an error for a frame the page
// does not own or one of another origin, an info line for a path not granted); a granted file that
// is missing, unreadable or larger than kMaxGrantedFileBytes is kGrantedFileUnreadable. Files may
// lie in application archives. Main thread.

#ifndef APP_API_PAGE_GRANTED_FILE_READS_H_
#define APP_API_PAGE_GRANTED_FILE_READS_H_

#include <string>

#include "runtime_base/ipc/host_message.h"
#include "runtime_base/page/hosted_page_contents.h"

namespace app {

// False for a message of another type (left to the caller); true once `message` was answered.
bool AnswerGrantedFileRead(runtime_base::HostedPageContents* contents,
                           const runtime_base::HostMessage& message);

// The checks and the read without the message: a kGrantedFile... result, with `*bytes` the
// file's bytes for kGrantedFileRead (and empty otherwise). `why` gets the reason of a refusal.
int32_t ReadGrantedFile(runtime_base::HostedPageContents* contents, int32_t routing_id,
                        const std::u16string& path, std::string* bytes, std::string* why);

}  // namespace app

#endif  // APP_API_PAGE_GRANTED_FILE_READS_H_
