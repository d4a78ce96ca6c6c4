// EmbedderClient: the embedding program's object that the base layer asks about the program as a
// whole, and its registration as the process's client.
//
//   std::unique_ptr<runtime_base::EmbedderClient> client = ...;   // the program's class
//   runtime_base::RegisterEmbedderClient(client.get());           // the process's client now
//
// The base layer constructs and destroys the base part; the program chooses the class. One client
// is registered per process (not owned; the registration is cleared when that client is
// destroyed). Registered during start-up, before other threads run; read from any thread.

#ifndef RUNTIME_BASE_PROCESS_EMBEDDER_CLIENT_H_
#define RUNTIME_BASE_PROCESS_EMBEDDER_CLIENT_H_

#include <string>

namespace runtime_base {

class EmbedderClient {
 public:
  EmbedderClient();
  EmbedderClient(const EmbedderClient&) = delete;
  EmbedderClient& operator=(const EmbedderClient&) = delete;
  // Clears the registration when this client is the registered one.
  virtual ~EmbedderClient();

  // The name the process's start-up log lines give the program.
  virtual std::string ProductName() const;
};

// Makes `client` the process's client (null: none).
void RegisterEmbedderClient(EmbedderClient* client);
// The registered client, or null.
EmbedderClient* GetEmbedderClient();

}  // namespace runtime_base

#endif  // RUNTIME_BASE_PROCESS_EMBEDDER_CLIENT_H_
