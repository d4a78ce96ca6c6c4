// Script-answered request jobs: a request for a scheme an application answers from script. The
// job asks the scheme's script handler on the main thread (protocol_handler_query.h) and serves
// what it answers: a file path, bytes or a text.
//
//   auto job = std::make_unique<app::TextAnswerJob>(request, handler);   // network thread
//   // script: handler(details, answer) { answer({mimeType: 'text/plain', data: 'hi'}) }
//
// Every kind shares the frame of ScriptAnsweredJob: the details of FillRequestBasics go to the
// handler; an answer that is an error code (an integer, or {error: code}) fails the request with
// it; no answer argument or a null answer fails it with kNetNotImplemented. Kinds:
//   - FileAnswerJob: a string, or {path: string}: that file (or archive entry) is served; the
//     path is cut at its first NUL; anything else fails with kNetNotImplemented.
//   - BufferAnswerJob: a binary, or {mimeType, charset, data: binary}; without a MIME type the
//     one of the URL path's extension is used (none when the path has no extension).
//   - TextAnswerJob: a string, or {mimeType, charset, data: string}; an empty text is an empty
//     body.
// MIME types and character sets from scripts holding CR, LF or NUL fail the request with
// kNetInvalidHeader and add no header line. Every answer of the three kinds carries the fixed
// header line kAnswerHeaderName: kAnswerHeaderValue behind its status line "HTTP/1.1 200 OK": a
// script may answer the next request otherwise, so a cache must not serve an old answer again
// without asking. Jobs live on the network thread; the main thread sees
// only the handler and the posted details. A job that goes away before the answer drops it.

#ifndef APP_API_NETWORK_SCRIPT_ANSWERED_JOB_H_
#define APP_API_NETWORK_SCRIPT_ANSWERED_JOB_H_

#include <memory>
#include <string>

#include "app/api/binding/script_function_holder.h"
#include "app/api/network/archive_file_request_job.h"
#include "app/api/network/protocol_handler_query.h"
#include "base/memory/weak_link.h"
#include "base/time/time_values.h"
#include "base/values/value.h"
#include "runtime_base/loader/data_request_job.h"

namespace app {

inline constexpr char kAnswerPathKey[] = "path";
inline constexpr char kAnswerDataKey[] = "data";
inline constexpr char kAnswerMimeTypeKey[] = "mimeType";
inline constexpr char kAnswerCharsetKey[] = "charset";
// The header line every file, buffer and text answer carries.
inline constexpr char kAnswerHeaderName[] = "Cache-Control";
inline constexpr char kAnswerHeaderValue[] = "must-revalidate";

// The frame every kind shares, over one of the network library's job bases.
template <typename Base>
class ScriptAnsweredJob : public Base {
 public:
  ScriptAnsweredJob(runtime_base::UrlRequest* request, base::RefPtr<ScriptFunctionHolder> handler)
      : Base(request), handler_(std::move(handler)) {}
  ~ScriptAnsweredJob() override { weak_links_.Invalidate(); }

  void Start() override { StartScriptAnsweredJob(); }
  void Kill() override {
    weak_links_.Invalidate();
    Base::Kill();
  }

  // The request went out when the handler was asked; its headers were in with the answer.
  void GetLoadTimingRecord(runtime_base::LoadTimingRecord* timing) const override {
    timing->send_start = asked_at_;
    timing->send_end = asked_at_;
    timing->receive_headers_end = answered_at_;
  }

  base::MonotonicTime asked_at() const { return asked_at_; }
  base::MonotonicTime answered_at() const { return answered_at_; }

 protected:
  // Serves an answer that is neither missing nor an error code (network thread).
  virtual void StartWithAnswer(std::unique_ptr<base::Value> answer) = 0;
  // The callback shown the script's answer on the main thread before it is converted; it must
  // not reach this job there (bind it to state both threads hold). The default is none.
  virtual RawAnswerCallback MakeRawAnswerCallback() { return RawAnswerCallback(); }
  void FailWith(int error) { this->NotifyStartError(error); }

 private:
  void StartScriptAnsweredJob();
  void OnAnswer(bool given, std::unique_ptr<base::Value> answer);

  base::RefPtr<ScriptFunctionHolder> handler_;
  base::MonotonicTime asked_at_;
  base::MonotonicTime answered_at_;
  base::WeakLinkIssuerFor<ScriptAnsweredJob> weak_links_{this};
};

class FileAnswerJob final : public ScriptAnsweredJob<ArchiveFileRequestJob> {
 public:
  FileAnswerJob(runtime_base::UrlRequest* request, base::RefPtr<ScriptFunctionHolder> handler,
                base::RefPtr<base::TaskRunner> file_runner)
      : ScriptAnsweredJob(request, std::move(handler)), file_runner_(std::move(file_runner)) {}

 private:
  void StartWithAnswer(std::unique_ptr<base::Value> answer) override;
  // The file's headers with the answers' fixed line.
  runtime_base::ResponseHeaders MakeHeaders(int64_t first, int64_t last, int64_t size) override;
  base::RefPtr<base::TaskRunner> file_runner_;
};

// The data kinds: GetData answers what StartWithAnswer kept.
class DataAnswerJob : public ScriptAnsweredJob<runtime_base::SimpleDataJob> {
 public:
  using ScriptAnsweredJob::ScriptAnsweredJob;

 protected:
  int GetData(std::string* mime_type, std::string* charset, std::string* data) override;
  // The data's headers with the answers' fixed line.
  runtime_base::ResponseHeaders MakeHeaders(const std::string& mime_type,
                                            const std::string& charset) override;
  // Takes mimeType and charset from a dictionary answer; false (request failed) when unsafe.
  bool TakeTypeAndCharset(const base::Value& answer);

  std::string mime_type_;
  std::string charset_;
  std::string data_;
};

class BufferAnswerJob final : public DataAnswerJob {
 public:
  using DataAnswerJob::DataAnswerJob;

 private:
  void StartWithAnswer(std::unique_ptr<base::Value> answer) override;
};

class TextAnswerJob final : public DataAnswerJob {
 public:
  using DataAnswerJob::DataAnswerJob;

 private:
  void StartWithAnswer(std::unique_ptr<base::Value> answer) override;
};

// The MIME type of the extension of `url_path`'s last segment (the query is not part of it);
// empty when the segment has no extension or the extension is unknown.
std::string MimeTypeForUrlPath(const std::string& url_path);

}  // namespace app

#endif  // APP_API_NETWORK_SCRIPT_ANSWERED_JOB_H_
