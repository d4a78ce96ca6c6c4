// EngineRequest, EngineRequestOption and RequestProgressClient: the document engine's side of
// the requests that a service of the main process carries out for a page: the request object
// (three texts and three numbers), an entry of the service's option list, and the interface the
// engine is told of each request's progress through.
//
//   base::RefPtr<runtime_base::EngineRequest> request =
//       base::MakeRefCounted<runtime_base::EngineRequest>(u"text", u"lang", u"voice", 1, 1, 1);
//   channel.Submit(request);                     // later: client->OnRequestStarted(request)
//
// A stand-in for the document engine's request objects and client: the engine's request
// interfaces implement these once they exist. Requests are counted (the channel keeps one
// reference per mapped request); page side's main thread.

#ifndef RUNTIME_BASE_PAGE_ENGINE_REQUEST_H_
#define RUNTIME_BASE_PAGE_ENGINE_REQUEST_H_

#include <stdint.h>

#include <string>
#include <vector>

#include "base/memory/ref_counted_object.h"

namespace runtime_base {

class EngineRequest : public base::RefCountedObject {
 public:
  EngineRequest(std::u16string first_text, std::u16string second_text, std::u16string third_text,
                float first_number, float second_number, float third_number)
      : first_text_(std::move(first_text)),
        second_text_(std::move(second_text)),
        third_text_(std::move(third_text)),
        first_number_(first_number),
        second_number_(second_number),
        third_number_(third_number) {}

  const std::u16string& first_text() const { return first_text_; }
  const std::u16string& second_text() const { return second_text_; }
  const std::u16string& third_text() const { return third_text_; }
  float first_number() const { return first_number_; }
  float second_number() const { return second_number_; }
  float third_number() const { return third_number_; }

 private:
  std::u16string first_text_;
  std::u16string second_text_;
  std::u16string third_text_;
  float first_number_;
  float second_number_;
  float third_number_;
};

struct EngineRequestOption {
  std::u16string first_text;
  std::u16string second_text;
  std::u16string third_text;
  bool first_flag = false;
  bool second_flag = false;
};

class RequestProgressClient {
 public:
  // The service's option list arrived.
  virtual void OnOptionList(const std::vector<EngineRequestOption>& options) = 0;
  virtual void OnRequestStarted(EngineRequest* request) = 0;
  virtual void OnRequestPaused(EngineRequest* request) = 0;
  virtual void OnRequestResumed(EngineRequest* request) = 0;
  // The request ended (done, cancelled or interrupted); it is forgotten afterwards.
  virtual void OnRequestEnded(EngineRequest* request) = 0;
  // The request failed; it is forgotten afterwards.
  virtual void OnRequestFailed(EngineRequest* request) = 0;
  // Progress marks within the request.
  virtual void OnFirstIndexReached(EngineRequest* request, uint32_t index) = 0;
  virtual void OnSecondIndexReached(EngineRequest* request, uint32_t index) = 0;

 protected:
  virtual ~RequestProgressClient() = default;
};

}  // namespace runtime_base

#endif  // RUNTIME_BASE_PAGE_ENGINE_REQUEST_H_
