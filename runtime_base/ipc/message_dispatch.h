// The receive routine every host-message receiver shares: it reads a message of a known kind and
// runs the receiver's member operation with the fields, inside the bookkeeping every task of the
// system gets.
//
//   bool FramePrinter::OnMessageReceived(const runtime_base::HostMessage& message) {
//     switch (message.type()) {
//       case app::PrintFrameMessage::kType:
//         KILN_DISPATCH_HOST_MESSAGE(app::PrintFrameMessage, message, this,
//         &FramePrinter::OnPrint); return true;
//       default:
//         return false;       // an unknown type is left untouched
//     }
//   }
//
// For a known type the dispatch makes the case's code location (the handler's name, this file,
// the case's line, the caller's address), names the work on the thread's context tracker, and,
// while task statistics record and the thread keeps them, counts a birth at the location and
// times the handler to a death there. The handler opens one trace event in the category
// kHostMessageTraceCategory named after the message kind, reads the fields and calls the member
// operation only when every field read. A payload that does not read sets the message's dispatch
// error; the trace event still closes and the death is still recorded. The member operation gets
// the fields as lvalues (it may take them by value or by reference); they are destroyed after the
// call. Runs on the receiver's thread.

#ifndef RUNTIME_BASE_IPC_MESSAGE_DISPATCH_H_
#define RUNTIME_BASE_IPC_MESSAGE_DISPATCH_H_

#include <atomic>
#include <tuple>

#include "base/callback/code_location.h"
#include "base/tasks/task_stats.h"
#include "base/threads/task_context_scope.h"
#include "base/trace/trace_scope.h"
#include "runtime_base/ipc/host_message.h"

namespace runtime_base {

inline constexpr char kHostMessageTraceCategory[] = "kiln.host_messages";

// The category entry of the host-message handlers, looked up once.
const base::TraceCategory* HostMessageTraceCategory();

// Reads `message` as a `Kind` and calls `method` on `receiver` with its fields; false (the
// method not called) when the payload does not read.
template <typename Kind, typename Receiver, typename Method>
bool RunHostMessageHandler(const HostMessage& message, Receiver* receiver, Method method) {
  base::ScopedTraceEvent event(HostMessageTraceCategory(), Kind::kName);
  typename Kind::Params fields;
  if (!Kind::Read(message, &fields)) return false;
  std::apply([&](auto&... field) { (receiver->*method)(field...); }, fields);
  return true;
}

// The whole dispatch of one recognised message; true when the handler ran.
template <typename Kind, typename Receiver, typename Method>
bool DispatchHostMessage(const HostMessage& message, const base::CodeLocation& location,
                         Receiver* receiver, Method method) {
  base::TaskContextScope context(location.file_name());
  bool handled;
  {
    base::TaskStatsScope statistics(location, /*enabled=*/true);
    handled = RunHostMessageHandler<Kind>(message, receiver, method);
    if (!handled) message.set_dispatch_error();
  }
  return handled;
}

// What a filter's handler gets besides the fields: the request (for the reply constructors) and
// where replies go.
struct HostMessageReplyContext {
  const HostMessage& request;
  HostMessageSender* reply_channel;
};

// The dispatch of receivers that answer with a result code: the same bookkeeping, the member
// operation gets `extra` (a reply context, say) first and gives the result; a payload that does
// not read gives `unread_result` and leaves the message unflagged.
template <typename Kind, typename Receiver, typename Method, typename Extra>
int32_t DispatchHostMessageForResult(const HostMessage& message, const base::CodeLocation& location,
                                     Receiver* receiver, Method method, Extra&& extra,
                                     int32_t unread_result) {
  base::TaskContextScope context(location.file_name());
  base::TaskStatsScope statistics(location, /*enabled=*/true);
  base::ScopedTraceEvent event(HostMessageTraceCategory(), Kind::kName);
  typename Kind::Params fields;
  if (!Kind::Read(message, &fields)) return unread_result;
  return std::apply([&](auto&... field) { return (receiver->*method)(extra, field...); }, fields);
}

}  // namespace runtime_base

// One dispatch case: the location is made here, at the case's own line.
#define KILN_DISPATCH_HOST_MESSAGE(Kind, message, receiver, method)                             \
  ::runtime_base::DispatchHostMessage<Kind>(                                                    \
      (message), ::base::CodeLocation(#method, __FILE__, __LINE__, ::base::GetCallerAddress()), \
      (receiver), (method))

// One case of a receiver that answers with a result code.
#define KILN_DISPATCH_HOST_MESSAGE_FOR_RESULT(Kind, message, receiver, method, extra,           \
                                              unread_result)                                    \
  ::runtime_base::DispatchHostMessageForResult<Kind>(                                           \
      (message), ::base::CodeLocation(#method, __FILE__, __LINE__, ::base::GetCallerAddress()), \
      (receiver), (method), (extra), (unread_result))

#endif  // RUNTIME_BASE_IPC_MESSAGE_DISPATCH_H_
