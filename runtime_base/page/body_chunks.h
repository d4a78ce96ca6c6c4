// BodySender and BodyAssembler: a body (a committed document's bytes, a fetched resource's or a
// child frame's document) carried from the main process to a frame of a page process in pieces
// of at most kBodyChunkSize bytes. One host message holds at most 64 MiB, and a body sent whole
// would also be held once more in each side's queues while it travels.
//
//   // main process: the message announcing the body names its id and size, then
//   BodySender sender([host](std::unique_ptr<HostMessage> m) { return host->Send(std::move(m)); });
//   (void)sender.Start(frame_id, body_id, std::move(bytes));
//   ...  // for each BodyChunkTakenMessage of the frame:
//   if (!sender.OnTaken(frame_id, body_id)) { /* refused: not a body of that frame */ }
//
//   // page process, per frame:
//   (void)assembler.Expect(body_id, size, [](bool complete, std::string body) { ... });
//   ...  // for each BodyChunkMessage routed to the frame:
//   BodyAssembler::Finished finished;
//   if (assembler.Take(body_id, offset, bytes, &finished) != BodyAssembler::kRefused) {
//     frame->Send(std::make_unique<BodyChunkTakenMessage>(frame_id, body_id));
//   }
//   finished.Run();   // the body's `done`, when this piece ended it
//
// The pieces of a body follow its announcement in order, each at the offset the bytes before it
// end at. The page acknowledges each piece it took; the sender keeps at most kBodyWindowChunks
// pieces of a body unacknowledged, so that what one body holds in the channel and in the main
// process's queues beside the body itself is bounded. Both sides take what the other sends as
// outside input: an acknowledgement of a body the frame is not being sent, or beyond the pieces
// sent, is refused; a piece of a body not expected, out of order, empty, over kBodyChunkSize or
// past the announced size is refused, and a refused piece of an expected body fails that body.
// Each object belongs to one thread.

#ifndef RUNTIME_BASE_PAGE_BODY_CHUNKS_H_
#define RUNTIME_BASE_PAGE_BODY_CHUNKS_H_

#include <stddef.h>
#include <stdint.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "runtime_base/ipc/host_message.h"
#include "runtime_base/ipc/message_codecs.h"
#include "runtime_base/page/page_messages.h"

namespace runtime_base {

inline constexpr size_t kBodyChunkSize = size_t{1} << 20;
inline constexpr size_t kBodyWindowChunks = 4;
// The largest body a frame takes; the page's memory bound usually ends a page before it.
inline constexpr uint64_t kMaxBodySize = uint64_t{2} << 30;

// Main to page, routed to the frame: a piece of a body announced earlier: the body's id, the
// piece's offset in the body and its bytes.
KILN_HOST_MESSAGE(BodyChunkMessage, MakeMessageType(kPageMessageClass, 60), uint64_t, uint64_t,
                  std::string);
// Page to main, routed to the frame: the frame took the next piece of the body with this id.
KILN_HOST_MESSAGE(BodyChunkTakenMessage, MakeMessageType(kPageMessageClass, 61), uint64_t);

class BodySender {
 public:
  // Sends a message to the page process; false when it could not be sent.
  using SendFunction = std::function<bool(std::unique_ptr<HostMessage>)>;

  explicit BodySender(SendFunction send) : send_(std::move(send)) {}
  BodySender(const BodySender&) = delete;
  BodySender& operator=(const BodySender&) = delete;

  // Sends `body` to the frame `routing_id` as the body `id` (announced already): its first
  // kBodyWindowChunks pieces now, the rest as they are taken. An empty body sends nothing. False,
  // with nothing sent, when a body of that id is being sent already. The sender shares the bytes
  // (whoever else keeps them holds no copy of its own) until its last piece left.
  [[nodiscard]] bool Start(int32_t routing_id, uint64_t id,
                           std::shared_ptr<const std::string> body);
  [[nodiscard]] bool Start(int32_t routing_id, uint64_t id, std::string body) {
    return Start(routing_id, id, std::make_shared<const std::string>(std::move(body)));
  }
  // The frame `routing_id` took a piece of body `id`: the next piece goes, and the body is let go
  // once every piece was taken. False for a body this sender is not sending that frame, or one
  // none of whose pieces waits to be taken.
  [[nodiscard]] bool OnTaken(int32_t routing_id, uint64_t id);
  // Stops sending body `id`, or every body of the frame `routing_id`, or every body.
  void Drop(uint64_t id) { bodies_.erase(id); }
  void DropFrame(int32_t routing_id);
  void Clear() { bodies_.clear(); }
  size_t size() const { return bodies_.size(); }

 private:
  struct Outgoing {
    int32_t routing_id = 0;
    std::shared_ptr<const std::string> body;
    size_t sent = 0;
    size_t unacknowledged = 0;
    // Every piece left; the bytes were let go.
    bool all_sent = false;
  };
  // Sends pieces of `outgoing` while the window has room; false when sending failed.
  bool SendMore(uint64_t id, Outgoing* outgoing);

  SendFunction send_;
  std::map<uint64_t, Outgoing> bodies_;
};

class BodyAssembler {
 public:
  // Runs once per body: with its bytes when every piece came, or with false when a piece was
  // refused.
  using Done = std::function<void(bool complete, std::string body)>;
  enum TakeResult { kTaken, kRefused };
  // A body that ended with a piece (complete, or failed by a refused one): its `done` is the
  // caller's to run, after it answered the piece.
  struct Finished {
    Done done;
    bool complete = false;
    std::string body;
    void Run() {
      if (done) std::exchange(done, nullptr)(complete, std::move(body));
    }
  };

  BodyAssembler() = default;
  BodyAssembler(const BodyAssembler&) = delete;
  BodyAssembler& operator=(const BodyAssembler&) = delete;

  // Expects the body `id` of `size` bytes; an empty one is done at once. False, `done` not run,
  // for an id expected already or a size over kMaxBodySize.
  [[nodiscard]] bool Expect(uint64_t id, uint64_t size, Done done);
  // A piece of body `id` at `offset`: kTaken when it was the body's next piece (`*finished` gets
  // the complete body when it was its last), kRefused otherwise (`*finished` then gets the failure
  // of an expected body).
  [[nodiscard]] TakeResult Take(uint64_t id, uint64_t offset, std::string_view bytes,
                                Finished* finished);
  // Forgets the body `id` without running its `done`; later pieces of it are refused.
  void Forget(uint64_t id) { bodies_.erase(id); }
  void Clear() { bodies_.clear(); }
  size_t size() const { return bodies_.size(); }

 private:
  struct Incoming {
    uint64_t size = 0;
    std::string bytes;
    Done done;
  };
  std::map<uint64_t, Incoming> bodies_;
};

}  // namespace runtime_base

#endif  // RUNTIME_BASE_PAGE_BODY_CHUNKS_H_
