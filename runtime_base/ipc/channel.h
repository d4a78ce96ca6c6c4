// Channel: one end of the host-message connection between two processes of an application, over
// a connected Unix stream socket.
//
//   base::RefPtr<runtime_base::Channel> channel =
//       runtime_base::Channel::Create(socket_fd, &listener, main_runner, "page process 4242");
//   channel->Start();
//   channel->Send(std::move(message));        // any thread
//   ...
//   channel->Close();                          // the listener's thread: no callback after this
//
// Reading happens on the host's I/O thread (thread 6, whose pump watches the socket), and on the
// thread of a sender that waits for its reply (below); messages and the end of the channel are
// delivered to the listener on the thread of the runner given at creation, in the order they
// arrived. With ReadingThread::kListener the listener's own thread watches the socket and reads
// it instead of the I/O thread, so that a message reaches its handler without a thread hand-off
// between the reader and the handler (a page process's main thread reads its channel so); when
// that thread's pump cannot watch descriptors (base/tasks/message_pump.h), the I/O thread reads
// after all, and it reads too while a sender on another thread waits with kPumpWhileWaitingFlag
// (below), so that its reply never waits for the listener's thread. A message is written by the
// sending thread itself when nothing waits to be written before it (writes are serialised by a
// lock); what the socket does not take at once waits in a queue that the I/O thread writes when the
// socket is writable, and later sends queue behind it, so messages leave in the order they were
// sent; a sender that waits for its reply on the socket (below) writes the rest of its own
// request itself instead, as the socket makes room. Messages travel as their bytes (header and
// payload, runtime_base/ipc/host_message.h) with
// their attachments as descriptors passed along with the first byte. What arrives is outside input:
// the framing rules of runtime_base/ipc/message_framer.h apply, and a peer that breaks them gets
// its channel closed with an error line in the log, never a crash. The listener is told once that
// the channel is closed (by the peer, by a broken rule, or by a failed write), unless it closed the
// channel itself. Send is refused once the channel is closed. The object is shared by counted
// references between its owner and its pending tasks.
//
// A request that waits (SyncHostMessage, kSyncMessageFlag) makes Send block until its reply has
// come (its reader then reads it on the sending thread) or the channel has ended. The request
// carries an id of the channel in its flags; the peer answers with a message from MakeReply
// (runtime_base/ipc/host_message.h), which whoever reads it hands to the waiting sender instead of
// the listener. With kPumpWhileWaitingFlag a sender on a thread with a task loop keeps running
// that loop's posted tasks while it waits (the I/O thread reads for it); without it the thread
// runs no task but waits on the socket itself and reads what comes, handing other messages on to
// the listener as the I/O thread would, so the reply reaches it without a further thread hand-off.
// Meanwhile the I/O thread's pump stops watching the socket for reading (changed from the sender's
// thread, runtime_base/threads/descriptor_watch_pump.h), so that the reply wakes only the waiting
// sender; the last such sender puts the watch back, and what came after its reply is reported then.
// A request may not be sent from the I/O thread itself (it would wait for itself) and is refused
// there.
//
// What one channel may have waiting is bounded, so that a peer cannot exhaust this process: the
// messages read and not yet delivered to the listener (kMaxWaitingMessages, kMaxWaitingBytes) and
// the messages sent and not yet written to the socket (kMaxWaitingBytes). The bytes counted are
// the memory the waiting messages hold (their objects and blocks), not only their bytes on the
// wire, so that small messages cannot hold several times the bound; once both queues are empty
// again after more than 16 MiB waited, the allocator is asked to hand its free memory back to the
// system, so that the process falls back to its size before the flood. Every reader keeps to the
// same bounds. The I/O thread, above either, stops reading from the peer until the listener and
// the peer have brought both down to half; the peer's writes then wait in its own socket. The
// listener's thread, as the reader, stops reading while what waits for it is above the bounds
// and reads on once its deliveries brought it down to half. A sender that waits for its reply
// cannot stop (its reply may be behind what it reads): when what waits for the listener passes
// the bounds under its read, the channel closes with kOverflowError, and the sender's wait ends
// as for any close. A channel that its listener's thread reads (a child's channel to its parent)
// closes with the same error once more than kMaxWaitingBytes wait to be written behind the message
// on the wire: the parent takes no more, and the child would only pile up what it sends.
// The peer's requests that wait are answered with an error reply at once while
// kMaxUnansweredRequests of them are delivered and unanswered; each delivered one holds its place
// (RequestPlace, runtime_base/ipc/host_message.h) until it is answered or its receiver drops it,
// and every place is free again once the channel closes. Those refusals are logged once, with
// their count when the channel closes (RefusalLog).

#ifndef RUNTIME_BASE_IPC_CHANNEL_H_
#define RUNTIME_BASE_IPC_CHANNEL_H_

#include <stddef.h>

#include <atomic>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "base/memory/ref_counted_object.h"
#include "base/os/owned_os_handle.h"
#include "base/tasks/message_pump.h"
#include "base/tasks/task_runner.h"
#include "base/time/time_values.h"
#include "runtime_base/ipc/host_message.h"
#include "runtime_base/ipc/message_framer.h"
#include "runtime_base/ipc/refusal_log.h"
#include "runtime_base/threads/descriptor_watch_pump.h"

namespace runtime_base {

class Channel final : public base::RefCountedObject,
                      private DescriptorWatcher,
                      private base::ReadableWatcher {
 public:
  // The thread whose pump watches the socket for reading.
  enum class ReadingThread { kIo, kListener };

  class Listener {
   public:
    virtual void OnChannelMessage(std::unique_ptr<HostMessage> message) = 0;
    virtual void OnChannelClosed() = 0;

   protected:
    virtual ~Listener() = default;
  };

  // What one channel may have waiting (see the file comment).
  static constexpr size_t kMaxWaitingMessages = 4096;
  static constexpr size_t kMaxWaitingBytes = size_t{64} << 20;
  static constexpr size_t kMaxUnansweredRequests = 256;
  // Why a channel closes when more waits than it may hold.
  static constexpr char kOverflowError[] =
      "more waits than a channel may hold (4096 messages or 64 MiB to be handled, or 64 MiB to be "
      "written)";

  // Takes ownership of `socket`. `framer` carries bytes already read from it (may be null).
  // `peer_name` names the other end in log lines.
  static base::RefPtr<Channel> Create(int socket, Listener* listener,
                                      base::RefPtr<base::TaskRunner> listener_runner,
                                      std::string peer_name,
                                      std::unique_ptr<MessageFramer> framer = nullptr,
                                      ReadingThread reading = ReadingThread::kIo);

  // Starts reading on the reading thread; false when the I/O thread is not running.
  bool Start();
  // Writes or queues `message`; false (the message dropped) once the channel is closed or when
  // writing to the socket failed (the channel then closes). For a request that waits: true once its
  // reply came and was read, false when the channel ended first, the reply was an error reply or
  // did not read (the out-parameters then stay as the caller prepared them).
  bool Send(std::unique_ptr<HostMessage> message);
  // The listener's thread: stops every delivery and closes the socket on the I/O thread (one that
  // the listener's thread reads is shut down there and closed when the channel goes).
  void Close();
  // The listener's thread, while it waits without running its loop (a nested wait that handles
  // only some messages): waits up to `timeout_ms` for the socket, reads what came and delivers
  // each message read to the listener here, in order, instead of from posted tasks. Messages read
  // before stay where they are. False once the channel ended, or when the listener's thread is
  // not the socket's reader (nothing is delivered then).
  bool DeliverHere(int timeout_ms);

  const std::string& peer_name() const { return peer_name_; }
  // Any thread, a snapshot: the messages read and not yet delivered, the memory they hold, the
  // memory of those not yet written, the peer's requests not yet answered, and whether reading
  // stopped for them.
  size_t waiting_messages() const { return waiting_messages_.load(std::memory_order_relaxed); }
  size_t waiting_bytes() const { return waiting_bytes_.load(std::memory_order_relaxed); }
  size_t unwritten_bytes() const { return unwritten_bytes_.load(std::memory_order_relaxed); }
  size_t unanswered_requests() const;
  bool reading_stopped() const {
    return read_paused_.load(std::memory_order_relaxed) ||
           listener_reading_stopped_.load(std::memory_order_relaxed);
  }

 private:
  Channel(int socket, Listener* listener, base::RefPtr<base::TaskRunner> listener_runner,
          std::string peer_name, std::unique_ptr<MessageFramer> framer, ReadingThread reading);
  ~Channel() override;

  struct PendingReply;
  class UnansweredRequests;

  bool SendAndWait(std::unique_ptr<SyncHostMessage> request);
  // A sender that waits without running its loop waits on the socket itself and reads what comes
  // until `pending` is answered (by its own read or another thread's) or the channel closes.
  void ReadUntilAnswered(PendingReply* pending);
  // Under read_lock_: a reply goes to its waiting sender; false when it answers no request of ours.
  bool HandOverReply(std::unique_ptr<HostMessage>* reply);
  // Any thread: counts a sender that reads its own reply (change +1 or -1); while one does, the
  // I/O thread's watch leaves out reading.
  void ChangeOwnReplyReaders(int change);
  // Under watch_lock_: the events the I/O thread's watch reports while `wanted` are asked for.
  uint32_t WatchedEventsLocked(uint32_t wanted) const;
  void FailPendingReplies();

  // Any thread: writes `message` now when nothing is queued, queues it otherwise. False when the
  // channel's writing has ended or the write failed (the I/O thread is then told to close). With
  // `sender_finishes`, what the socket does not take at once is left to the calling thread
  // (ContinueSendersWrite) instead of the I/O thread.
  bool Write(std::unique_ptr<HostMessage> message, bool sender_finishes = false);
  enum WriteResult { kWritten, kWouldBlock, kWriteFailed };
  // Under write_lock_: writes what it can of the queue's front message.
  WriteResult WriteFront();
  static constexpr uint64_t kWholeQueue = ~uint64_t{0};
  // Under write_lock_: writes the queue until it is empty, the socket is full or messages_left_
  // reaches `until`; the error text when a write failed, else empty.
  std::string WriteQueueLocked(uint64_t until);
  // The sender that Write left its message's rest to: writes what the socket takes now; true
  // while bytes of its message are left. When its message is out, the messages queued behind it
  // go to the I/O thread.
  bool ContinueSendersWrite();
  // The sender stops writing (its wait ended): the I/O thread writes whatever is left.
  void HandSendersWriteToIo();
  bool SenderIsWriting();

  // I/O thread.
  void StartOnIo();
  // The listener's thread could not watch the socket: the I/O thread reads it from now on.
  void ReadOnIo();
  // Any thread: counts a sender that needs the I/O thread to read while the listener's thread
  // is the reader (change +1 or -1).
  void ChangeIoReadRequests(int change);
  // Reads on the I/O thread while it is the reader, the fallback, or asked to help.
  void UpdateIoReading();
  void WriteQueuedOnIo();
  void CloseOnIo(const std::string& reason);
  void OnDescriptorReady(int descriptor, uint32_t events) override;
  void OnWatchPumpGone(int descriptor) override;
  void ReadAvailable();
  // Watches the socket for reading while io_reads_, and for writing while watch_writable_.
  void UpdateWatch();

  // The listener's thread, with ReadingThread::kListener.
  void StartReadingOnListener();
  void OnReadable(int descriptor) override;
  void StopReadingOnListener();

  // Under read_lock_, on the reading thread: reads what the socket holds (a bounded number of
  // reads) and hands on the whole messages; false when the stream ended or broke, or when a
  // reader that may not stop (`may_stop` false) took more than the bounds let wait, with the
  // reason to close for (empty for a plain end). A reader that may stop stops reading, and
  // leaves whole messages in the framer, once what waits reaches the bounds; the drain reads on.
  // A round that stops at the bound (whole messages may then wait in the framer) sets `*held_back`
  // when given.
  bool ReadRoundLocked(std::string* reason, bool may_stop, bool* held_back = nullptr);
  // `past_the_bound`: every whole message is handed on (the stream has ended).
  bool DeliverFramedLocked(std::string* reason, bool may_stop, bool past_the_bound = false);

  // Any thread: whether the waiting messages or bytes are above their bounds (`share` 1), or
  // above half of them (`share` 2).
  bool WaitingAbove(size_t share) const;
  // Any thread: the same for what waits for the listener alone.
  bool DeliveriesAbove(size_t share) const;
  // Under write_lock_: the bytes queued behind the message being written.
  size_t QueuedBehindFrontLocked() const;
  // The listener's thread, while it is the reader: stops watching the socket while too much
  // waits for it, and watches (and reads) again once it is down to half.
  bool StopListenerReadingWhileFull();
  void ResumeListenerReading();
  // The I/O thread, before it reads: true (and reading stopped) while too much waits.
  bool StopReadingWhileFull();
  // Any thread, once something that waited went: reading starts again when it stopped and what
  // waits is down to half the bounds.
  void ResumeReadingWhenDrained();
  // Under read_lock_: counts a message read for the listener.
  void CountWaiting(const HostMessage& message);
  // Any thread: `waiting` is what one queue holds now, for the peak since the last hand-back.
  void NoteQueued(size_t waiting);
  // Any thread, when a queue emptied: after a peak of kReturnFreedMemoryAfter or more and with
  // both queues empty, has the I/O thread ask the allocator to hand its free memory back.
  void NoteDrained();

  // Listener's thread.
  void Deliver(std::unique_ptr<HostMessage> message);
  void NotifyClosed();

  base::RefPtr<base::TaskRunner> io_runner_;
  const base::RefPtr<base::TaskRunner> listener_runner_;
  const bool reads_on_listener_;
  const std::string peer_name_;
  std::atomic<bool> closed_{false};

  // Requests waiting for their replies (each in its sender's frame, with its id; a sender waits
  // for one reply at a time, so the list is short); any thread, under pending_lock_.
  std::mutex pending_lock_;
  std::vector<PendingReply*> pending_;
  bool pending_closed_ = false;
  uint32_t last_request_id_ = 0;

  // The listener's thread only.
  // Cleared by Close() on the owner's thread while the listener's thread may be delivering.
  std::atomic<Listener*> listener_;

  // Writing, from any thread, under write_lock_. Readers use the socket without the lock: only
  // the I/O thread closes it, under the lock, and only while it is its reader; a socket that the
  // listener's thread reads is shut down instead and closed with the channel, so that it never
  // closes under that thread's watch.
  std::mutex write_lock_;
  base::OwnedOsHandle socket_;
  std::deque<std::unique_ptr<HostMessage>> outgoing_;
  size_t written_of_front_ = 0;
  bool write_closed_ = false;
  // Messages that have left the queue, written (or refused) whole.
  uint64_t messages_left_ = 0;
  // A sender that waits for its reply is writing its request's rest, which is out once
  // messages_left_ reaches sender_done_at_; the I/O thread is not asked to write meanwhile.
  bool sender_writing_ = false;
  uint64_t sender_done_at_ = 0;

  // Reading: the I/O thread, or a sender that waits for its reply and reads meanwhile; under
  // read_lock_, which is held only for reads that do not block. A waiting sender waits on the
  // socket without the lock; its own thread's eventfd (raised when another thread settles its
  // request, by a read or by the close) wakes it, or, for a sender without one, closing_signal_
  // (raised for good when the channel closes).
  std::mutex read_lock_;
  std::unique_ptr<MessageFramer> framer_;
  bool read_ended_ = false;
  base::OwnedOsHandle closing_signal_;
  // Under read_lock_: where DeliverHere collects the messages of its round (null otherwise).
  std::deque<std::unique_ptr<HostMessage>>* delivered_here_ = nullptr;

  // The listener's thread only: its pump while that watches the socket, and the reference that
  // keeps the channel alive meanwhile; whether the watch is off while too much waits.
  base::MessagePump* listener_pump_ = nullptr;
  base::RefPtr<Channel> listener_self_;
  std::atomic<bool> listener_reading_stopped_{false};

  // Senders on other threads that run their loops while the listener's thread reads; any thread.
  std::atomic<int> io_read_requests_{0};

  // The I/O thread only.
  bool io_reads_;
  bool io_fallback_ = false;
  bool watch_writable_ = false;

  // The I/O thread's watch of the socket, changed there and by senders that read their own
  // replies, under watch_lock_ (taken under no other lock of the channel, and with none taken
  // under it). watching_ turns false before the socket leaves the pump and long before it closes,
  // so a sender never changes the watch of a descriptor that is no longer this channel's.
  std::mutex watch_lock_;
  bool watching_ = false;
  // What the I/O thread asks for, and what the pump is told (without reading while
  // own_reply_readers_ is above 0).
  uint32_t wanted_events_ = 0;
  uint32_t watched_events_ = 0;
  int own_reply_readers_ = 0;
  DescriptorWatchPump::RemoteWatch remote_watch_;

  // What waits (see the file comment); written under the locks of the paths that change them,
  // read anywhere.
  std::atomic<size_t> waiting_messages_{0};
  std::atomic<size_t> waiting_bytes_{0};
  std::atomic<size_t> unwritten_bytes_{0};
  // The most memory that waited either way since the allocator was last asked to hand back
  // what is free (NoteDrained).
  std::atomic<size_t> queued_peak_{0};
  const std::shared_ptr<UnansweredRequests> unanswered_;
  // Set by the I/O thread when it stops reading, cleared by whoever finds the channel drained
  // (who then has the I/O thread look again).
  std::atomic<bool> read_paused_{false};
  RefusalLog refused_requests_;

  // The I/O thread only.
  bool io_closed_ = false;
  // Held while the socket is watched: the pump knows the channel only by a plain pointer.
  base::RefPtr<Channel> self_;
};

// Reads from the blocking or non-blocking `socket` into `framer` until it yields a whole message
// or `timeout` runs out. The message, or null when the time ran out, the peer ended the stream or
// broke the framing (`*error` says which).
std::unique_ptr<HostMessage> ReadOneMessage(int socket, MessageFramer* framer,
                                            base::Duration timeout, std::string* error);

}  // namespace runtime_base

#endif  // RUNTIME_BASE_IPC_CHANNEL_H_
