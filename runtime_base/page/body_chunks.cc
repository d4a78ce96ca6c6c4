/*
 * Splits a body into pieces on the sending side and joins them on the receiving one. BodySender
 * fills a window of unacknowledged pieces at Start, and OnTaken refills it as acknowledgements
 * arrive. BodyAssembler needs Expect before Take, and accepts a piece just where the bytes so far
 * end. Both drop their entry for a body once it is finished or has failed.
 */
#include "runtime_base/page/body_chunks.h"

#include <algorithm>
#include <utility>

namespace runtime_base {

bool BodySender::Start(int32_t routing_id, uint64_t id, std::shared_ptr<const std::string> body) {
  if (body == nullptr || body->empty()) return !bodies_.contains(id);
  auto [place, added] = bodies_.try_emplace(id);
  if (!added) return false;
  place->second.routing_id = routing_id;
  place->second.body = std::move(body);
  // A failed send drops the body, yet the result is still true: it says the id was free, not that
  // the pieces left.
  if (!SendMore(id, &place->second)) bodies_.erase(place);
  return true;
}

bool BodySender::OnTaken(int32_t routing_id, uint64_t id) {
  auto found = bodies_.find(id);
  if (found == bodies_.end() || found->second.routing_id != routing_id ||
      found->second.unacknowledged == 0) {
    return false;
  }
  Outgoing& outgoing = found->second;
  --outgoing.unacknowledged;
  // A body of 5.5 MiB has six pieces: four go at Start, the first two acknowledgements release the
  // others, and four more end the entry.
  if (outgoing.all_sent) {
    if (outgoing.unacknowledged == 0) bodies_.erase(found);
    return true;
  }
  if (!SendMore(id, &outgoing)) bodies_.erase(found);
  return true;
}

void BodySender::DropFrame(int32_t routing_id) {
  std::erase_if(bodies_,
                [routing_id](const auto& entry) { return entry.second.routing_id == routing_id; });
}

bool BodySender::SendMore(uint64_t id, Outgoing* outgoing) {
  const std::string& body = *outgoing->body;
  while (!outgoing->all_sent && outgoing->unacknowledged < kBodyWindowChunks &&
         outgoing->sent < body.size()) {
    const size_t length = std::min(kBodyChunkSize, body.size() - outgoing->sent);
    // The offset is read before sent advances, so it is where this piece begins.
    auto piece =
        std::make_unique<BodyChunkMessage>(outgoing->routing_id, id, uint64_t{outgoing->sent},
                                           std::string(body, outgoing->sent, length));
    if (!send_(std::move(piece))) return false;
    outgoing->sent += length;
    ++outgoing->unacknowledged;
  }
  // Once the last piece left, only the count of pieces still to be taken is needed.
  if (outgoing->sent == body.size()) {
    outgoing->all_sent = true;
    outgoing->body.reset();
  }
  return true;
}

bool BodyAssembler::Expect(uint64_t id, uint64_t size, Done done) {
  if (size > kMaxBodySize || bodies_.contains(id)) return false;
  if (size == 0) {
    // Runs inside Expect, before it returns, and leaves no entry behind.
    done(true, std::string());
    return true;
  }
  Incoming& incoming = bodies_[id];
  incoming.size = size;
  incoming.bytes.reserve(static_cast<size_t>(size));
  incoming.done = std::move(done);
  return true;
}

BodyAssembler::TakeResult BodyAssembler::Take(uint64_t id, uint64_t offset, std::string_view bytes,
                                              Finished* finished) {
  auto found = bodies_.find(id);
  // For an unknown id `*finished` is left untouched.
  if (found == bodies_.end()) return kRefused;
  Incoming& incoming = found->second;
  const uint64_t have = incoming.bytes.size();
  // The bytes held stay below the announced size, so the subtraction cannot wrap around.
  if (offset != have || bytes.empty() || bytes.size() > kBodyChunkSize ||
      bytes.size() > incoming.size - have) {
    *finished = {std::move(incoming.done), false, std::string()};
    bodies_.erase(found);
    return kRefused;
  }
  incoming.bytes.append(bytes);
  if (incoming.bytes.size() < incoming.size) return kTaken;
  *finished = {std::move(incoming.done), true, std::move(incoming.bytes)};
  // The callback and bytes were moved out first, because erasing destroys what `incoming` refers
  // to.
  bodies_.erase(found);
  return kTaken;
}

}  // namespace runtime_base
