// ProtocolRouter: checks each parsed command of one connection and hands it to the dispatcher of
// its domain (the text before the first '.' of its method).
//
//   engine::ProtocolRouter router(&channel, /*fall_through=*/false);
//   router.InstallDispatcher("NodeTree", std::move(dispatcher));
//   router.Dispatch(engine::ParseJsonValueFromText(text));
//
// A text that did not parse, a command that is not an object and one without an integer `id` are
// answered without an id (through the channel's notification path, since no call owns them); a
// command without a string `method` and one for an unknown domain are answered with their id.
// With fall-through set, commands for unknown domains are left to the caller unanswered. The
// router owns its dispatchers; main thread only.

#ifndef ENGINE_INSPECTOR_PROTOCOL_ROUTER_H_
#define ENGINE_INSPECTOR_PROTOCOL_ROUTER_H_

#include <memory>

#include "engine/heap/open_hash_table.h"
#include "engine/heap/ref_string.h"
#include "engine/inspector/domain_dispatcher.h"
#include "engine/inspector/protocol_messages.h"
#include "engine/inspector/protocol_value.h"

namespace engine {

class ProtocolRouter {
 public:
  // `channel` may be null: nothing is then sent.
  ProtocolRouter(ProtocolMessageChannel* channel, bool fall_through);
  ProtocolRouter(const ProtocolRouter&) = delete;
  ProtocolRouter& operator=(const ProtocolRouter&) = delete;
  virtual ~ProtocolRouter();

  ProtocolMessageChannel* channel() const { return channel_; }
  bool fall_through() const { return fall_through_; }

  // Routes or answers a parsed command (null: the text did not parse).
  DispatchOutcome Dispatch(std::unique_ptr<ProtocolValue> command);

  // Copies every redirect in, replacing entries of the same name.
  void MergeRedirects(const StringPairTable& redirects);
  // Stores `dispatcher` for `domain`, destroying one stored before under that name.
  void InstallDispatcher(const char* domain, std::unique_ptr<DomainDispatcher> dispatcher);
  DomainDispatcher* DispatcherFor(const char* domain) const;

 private:
  ProtocolMessageChannel* channel_;
  bool fall_through_;
  StringPairTable redirects_;
  OpenHashTable<RefStringKeyTraits, std::unique_ptr<DomainDispatcher>> dispatchers_;
};

// The string under `method` when the whole text is an object holding one.
[[nodiscard]] bool ReadMessageMethod(const RefString& text, RefString* method);

}  // namespace engine

#endif  // ENGINE_INSPECTOR_PROTOCOL_ROUTER_H_
