// TraceCaptureAgent: serves the TraceCapture domain. A client asks it to begin and to end a trace
// capture of the inspected page; the agent records nothing itself. It hands the capture's filter to
// the host's TraceCaptureClient, names the capture with a protocol identifier, writes trace events
// that tie the identifier to the inspected frames and to the host's integer, and tells the worker
// session agent the identifier so that the page's workers join the capture. The identifier is kept
// in the agent's state, so a reconnected client finds the capture announced again.
//
//   TraceCaptureAgent agent(&client, &children, &frames);
//   connection.AddAgent(&agent);
//
// Main thread only; the capture counter is process-wide.

#ifndef ENGINE_INSPECTOR_TRACE_CAPTURE_AGENT_H_
#define ENGINE_INSPECTOR_TRACE_CAPTURE_AGENT_H_

#include <stdint.h>

#include <memory>
#include <optional>

#include "engine/frame/frame_trace_args.h"
#include "engine/heap/ref_string.h"
#include "engine/inspector/protocol_agent.h"
#include "engine/inspector/trace_capture_bindings.h"

namespace engine {

class WorkerSessionAgent;
class InspectedFrames;

// The trace category of the agent's events.
inline constexpr char kTraceCaptureCategory[] = "kiln.inspection.capture";
// The names of its two instant events and of the capture identifier argument.
inline constexpr char kCaptureStartedEventName[] = "CaptureStarted";
inline constexpr char kCaptureHostIdEventName[] = "CaptureHostId";
// The capture identifier goes under the trace arguments' one capture key.
inline constexpr const char* kCaptureIdArgumentName = trace_keys::kCaptureId;

// What the host does for a capture: starts and ends its recording, and resets what it holds.
class TraceCaptureClient {
 public:
  virtual ~TraceCaptureClient() = default;
  // `filter` is the client's category filter text, null when it gave none.
  virtual void StartCapture(const RefString& filter) = 0;
  virtual void EndCapture() = 0;
  virtual void Reset() = 0;
};

class TraceCaptureAgent final : public ProtocolAgent, public TraceCaptureBackend {
 public:
  // `client` (may be null: nothing records) and `children` (may be null) are not owned.
  TraceCaptureAgent(TraceCaptureClient* client, WorkerSessionAgent* children,
                    InspectedFrames* frames);
  ~TraceCaptureAgent() override;

  // TraceCaptureBackend.
  void BeginCapture(std::optional<RefString> filter, std::optional<RefString> option_text,
                    std::optional<double> option_number,
                    std::optional<RefString> second_option_text,
                    std::unique_ptr<TraceCaptureSettings> settings,
                    std::unique_ptr<BeginCaptureCallback> callback) override;
  void EndCapture(std::unique_ptr<EndCaptureCallback> callback) override;
  // What disposing runs (no command reaches it): the capture stops.
  ResponseStatus Disable();

  // ProtocolAgent.
  void Restore() override;
  void SetHostId(int32_t host_id) override;

  // Called by the host: resets the client while a capture runs.
  void ResetClientIfCapturing();
  // The running capture's identifier; null when none runs.
  RefString CaptureId() const;

 protected:
  void WireDomain(ProtocolRouter* router) override;
  ResponseStatus DisableDomain() override { return Disable(); }

 private:
  void AnnounceCapture();
  void StopCapture();

  int32_t host_id_ = 0;
  TraceCaptureClient* client_;
  WorkerSessionAgent* children_;
  InspectedFrames* frames_;
};

}  // namespace engine

#endif  // ENGINE_INSPECTOR_TRACE_CAPTURE_AGENT_H_
