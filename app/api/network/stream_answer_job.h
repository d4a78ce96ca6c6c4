// StreamAnswerJob: the script-answered kind whose answer is a stream: {statusCode, headers, data}
// where data (or the answer itself) is an event emitter (on / removeListener) whose "data"
// events carry byte buffers, then "end" or "error".
//
//   // script: handler(details, answer) {
//   //   const s = makeEmitter();
//   //   answer({statusCode: 200, headers: {'content-type': 'text/plain'}, data: s});
//   //   s.emit('data', Buffer.from('hi')); s.emit('end');
//   // }
//
// The bytes wait in a StreamCore, a counted object both threads hold: the main thread fills it
// from the events and answers reads there; the network thread asks for reads and takes their
// results through tasks bound to a weak link it tests on its own thread. So a job that dies on
// the network thread never leaves the main thread with a dangling link, and the core goes (with
// its listeners removed) on the main thread when its last holder lets go.
//
// A read answers what is queued (up to its size), waits while the stream runs, then 0 at the end
// or kNetFailed after an error (bytes queued before the error are read first). A status outside
// 100..599, or a status, header name or value that would hold CR, LF or NUL, fails the request
// with kNetInvalidHeader; an answer that is no object, or a stream without on and
// removeListener, fails it with kNetFailed; a null data member is an empty body.

#ifndef APP_API_NETWORK_STREAM_ANSWER_JOB_H_
#define APP_API_NETWORK_STREAM_ANSWER_JOB_H_

#include <memory>
#include <string>

#include "app/api/network/script_answered_job.h"
#include "base/memory/ref_counted_object.h"

namespace app {

class StreamCore;

class StreamAnswerJob final : public ScriptAnsweredJob<runtime_base::RequestJob> {
 public:
  StreamAnswerJob(runtime_base::UrlRequest* request, base::RefPtr<ScriptFunctionHolder> handler);
  ~StreamAnswerJob() override;

  void Kill() override;
  int ReadRawData(char* buffer, int size) override;
  // A content-encoding line whose whole value names gzip, x-gzip or deflate (any case) makes the
  // body decoded; the first such line counts.
  runtime_base::ContentCoding GetContentCoding(
      const runtime_base::ResponseHeaders& headers) const override;

  // For the core's posted completions (network thread).
  void DidRead(std::string bytes, int result);

 private:
  RawAnswerCallback MakeRawAnswerCallback() override;
  void StartWithAnswer(std::unique_ptr<base::Value> answer) override;

  base::RefPtr<StreamCore> core_;
  char* pending_buffer_ = nullptr;
  base::WeakLinkIssuerFor<StreamAnswerJob> stream_weak_links_{this};
};

}  // namespace app

#endif  // APP_API_NETWORK_STREAM_ANSWER_JOB_H_
