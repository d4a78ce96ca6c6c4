/*
 * Turns network events into JSON lines and writes them to a stdio stream. NetworkLogConstants
 * spells its phases with the same PhaseText the event lines use, so a log's first line agrees with
 * the lines after it. StartObserving writes that dictionary and only then registers with the
 * context; from there an event passes through OnNetworkEvent, NetworkLogEventText and WriteLine.
 */
#include "runtime_base/loader/network_log.h"

#include <utility>
#include <vector>

#include "base/time/time_values.h"
#include "base/values/json_writer.h"
#include "runtime_base/loader/request_context.h"

namespace runtime_base {

namespace {

const char* PhaseText(NetworkLogPhase phase) {
  switch (phase) {
    case NetworkLogPhase::kNone:
      return "none";
    case NetworkLogPhase::kStart:
      return "start";
    case NetworkLogPhase::kEnd:
      return "end";
  }
  // Reached only for a value that is none of the enumerators; the caller still gets a text, not a
  // null pointer.
  return "none";
}

}  // namespace

std::unique_ptr<base::ValueDictionary> NetworkLogConstants() {
  std::vector<base::Value> types;
  for (const char* type :
       {kNetworkLogRequestEvent, kNetworkLogRedirectEvent, kNetworkLogTransactionEvent,
        kNetworkLogReadEvent, kNetworkLogErrorEvent}) {
    types.emplace_back(type);
  }
  std::vector<base::Value> phases;
  for (NetworkLogPhase phase :
       {NetworkLogPhase::kNone, NetworkLogPhase::kStart, NetworkLogPhase::kEnd}) {
    phases.emplace_back(PhaseText(phase));
  }
  auto constants = std::make_unique<base::ValueDictionary>();
  constants->StoreForKey("eventTypes", std::make_unique<base::Value>(std::move(types)));
  constants->StoreForKey("phases", std::make_unique<base::Value>(std::move(phases)));
  constants->StoreStringForKey("timeUnit", "ms");
  return constants;
}

std::string NetworkLogEventText(const NetworkLogEvent& event) {
  base::ValueDictionary line;
  line.StoreStringForKey("type", event.type);
  line.StoreStringForKey("phase", PhaseText(event.phase));
  // JSON numbers are stored as doubles here, so a serial number stays exact up to 2^53.
  line.StoreDoubleForKey("source", static_cast<double>(event.source));
  line.StoreDoubleForKey("time",
                         static_cast<double>(base::MonotonicTime::Now().ToMicroseconds() / 1000));
  line.StoreForKey("params", event.params.Clone());
  std::string text;
  (void)base::JsonWriter::WriteWithFlags(line, base::JsonIntegralDoublesAsIntegers, &text);
  return text;
}

FileNetworkLogObserver::FileNetworkLogObserver(FILE* stream,
                                               std::unique_ptr<base::ValueDictionary> constants)
    : stream_(stream), constants_(std::move(constants)) {}

FileNetworkLogObserver::~FileNetworkLogObserver() {
  // The context keeps a plain pointer to the observer, so RemoveNetworkLogObserver has to come
  // before this destructor.
  if (stream_ != nullptr) fclose(stream_);
}

void FileNetworkLogObserver::StartObserving(RequestContext* context) {
  // The first call moves the constants out and leaves the pointer null, so starting on a second
  // context adds no second constants line.
  if (constants_ != nullptr) {
    base::ValueDictionary first;
    first.StoreForKey("constants", std::move(constants_));
    std::string text;
    (void)base::JsonWriter::WriteDefault(first, &text);
    WriteLine(text);
  }
  context->AddNetworkLogObserver(this);
}

void FileNetworkLogObserver::OnNetworkEvent(const NetworkLogEvent& event) {
  WriteLine(NetworkLogEventText(event));
}

void FileNetworkLogObserver::WriteLine(const std::string& text) {
  fwrite(text.data(), 1, text.size(), stream_);
  fputc('\n', stream_);
  // Each line is out at once, so a run that ends abruptly still leaves a readable log.
  fflush(stream_);
}

}  // namespace runtime_base
