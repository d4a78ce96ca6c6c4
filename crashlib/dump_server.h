// DumpServer: the crash-report service's end of its pipe. Client processes register with it
// (crashlib/crash_dump_client.h); when one crashes, the server writes a dump of it
// (crashlib/dump_writer.h) into the dump directory and tells the service through callbacks.
//
//   crashlib::DumpServer::Callbacks callbacks;
//   callbacks.client_started = &OnStarted;      // (context, client)
//   callbacks.dump_written = &OnDumpWritten;    // (context, client, dump path)
//   callbacks.client_ended = &OnEnded;          // (context, client)
//   callbacks.context = service;
//   crashlib::DumpServer server(pipe_name, callbacks, dump_directory);
//   if (!server.Start()) return false;
//   ...                                         // the destructor stops it
//
// The pipe is a sequenced-packet Unix socket (win/kernel/named_pipe_path.h). A peer whose user id is not
// ours is refused at once. A connection registers once; its process id comes from the socket's
// credentials and its end is watched through a process descriptor, so "client ended" means the
// process is gone, however the connection ended. Only a registered connection may ask for a
// dump, only of its own process and of one of that process's threads; malformed messages close
// the connection. Dumps are named from a new random id, "<id>.dmp".
//
// Threads: one listening thread of the server's own reads the sockets; every callback runs on a
// thread of the system's work pool, several at once (the writing of a dump with it, since ptrace
// ties a dump to one thread). A client is told it is registered once the client-started callback
// has returned, and that its dump is written once the dump-written callback has returned. The
// destructor stops listening, releases every client record and returns only when no callback runs
// any more. Start and the destructor belong to the thread that made the server.

#ifndef CRASHLIB_DUMP_SERVER_H_
#define CRASHLIB_DUMP_SERVER_H_

#include <stdint.h>

#include <map>
#include <memory>
#include <string>

#include "base/path/file_path.h"
#include "base/sync/lock_word.h"
#include "base/threads/condition_variable.h"
#include "crashlib/client_record.h"
#include "win/kernel/handles.h"

namespace crashlib {

class DumpServer {
 public:
  using ClientCallback = void (*)(void* context, const ClientRecord* client);
  // The path is the full path of the new dump file.
  using DumpCallback = void (*)(void* context, const ClientRecord* client,
                                const std::u16string* dump_path);

  struct Callbacks {
    ClientCallback client_started = nullptr;
    DumpCallback dump_written = nullptr;
    ClientCallback client_ended = nullptr;
    void* context = nullptr;
  };

  DumpServer(std::u16string pipe_name, const Callbacks& callbacks, base::FilePath dump_directory);
  DumpServer(const DumpServer&) = delete;
  DumpServer& operator=(const DumpServer&) = delete;
  ~DumpServer();

  // Makes the socket and starts listening: false when the pipe's socket cannot be made or another
  // server listens on it already (a socket left behind by a server that is gone is replaced).
  // Call once.
  bool Start();

  // The socket's path once started.
  const std::string& socket_path() const { return socket_path_; }

  // A piece of work the server runs on the work pool (defined in the implementation).
  class Job;

 private:
  class Listener;
  friend class Listener;

  // Runs the job on the work pool (on the calling thread when the pool cannot take it).
  void Dispatch(std::unique_ptr<Job> job);
  static win::DWORD RunJob(void* job);
  void FinishJob();

  const std::u16string pipe_name_;
  const Callbacks callbacks_;
  const base::FilePath dump_directory_;
  std::string socket_path_;
  std::unique_ptr<Listener> listener_;

  base::LockWord jobs_lock_;
  base::ConditionVariable jobs_done_{&jobs_lock_};
  int jobs_running_ = 0;  // under jobs_lock_
};

}  // namespace crashlib

#endif  // CRASHLIB_DUMP_SERVER_H_
