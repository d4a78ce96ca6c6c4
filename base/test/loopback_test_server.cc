/*
 * Accepts on one thread and lists each accepted socket under a mutex until its handler returns.
 * Through that list the destructor can unblock handlers before it joins their threads. Serve
 * closes the accepted sockets; the listener is closed last, once no thread can use it.
 */
#include "base/test/loopback_test_server.h"

#include <arpa/inet.h>
#include <errno.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <utility>

namespace base::test {

LoopbackTestServer::LoopbackTestServer(Serving serving, ConnectionHandler handler,
                                       ClosedCallback closed)
    : serving_(serving), handler_(std::move(handler)), closed_(std::move(closed)) {}

LoopbackTestServer::~LoopbackTestServer() {
  stopping_ = true;
  // Shutting the listener down ends the accept that waits on it.
  if (listener_ >= 0) shutdown(listener_, SHUT_RDWR);
  {
    // With one connection at a time the acceptor may be inside a handler, so this must precede its
    // join.
    std::lock_guard<std::mutex> lock(mutex_);
    for (int socket : open_sockets_) shutdown(socket, SHUT_RDWR);
  }
  if (acceptor_.joinable()) acceptor_.join();
  {
    // Connections accepted before the acceptor stopped are shut down too.
    std::lock_guard<std::mutex> lock(mutex_);
    for (int socket : open_sockets_) shutdown(socket, SHUT_RDWR);
  }
  // The acceptor has ended, so the vector no longer grows; holding the mutex here would deadlock
  // with Serve.
  for (std::thread& thread : connections_) thread.join();
  if (listener_ >= 0) close(listener_);
}

bool LoopbackTestServer::Start() {
  listener_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (listener_ < 0) return false;
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t size = sizeof(address);
  // The port is still 0 at bind; getsockname writes the chosen one back into the address.
  if (bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 ||
      listen(listener_, 64) != 0 ||
      getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
    return false;
  }
  port_ = ntohs(address.sin_port);
  acceptor_ = std::thread([this] { AcceptLoop(); });
  return true;
}

void LoopbackTestServer::AcceptLoop() {
  while (!stopping_) {
    const int socket = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
    if (socket < 0) {
      if (stopping_ || errno == EINVAL) return;
      continue;
    }
    {
      std::lock_guard<std::mutex> lock(mutex_);
      open_sockets_.push_back(socket);
      if (serving_ == kThreadPerConnection) {
        connections_.emplace_back([this, socket] { Serve(socket); });
        continue;
      }
    }
    Serve(socket);
  }
}

void LoopbackTestServer::Serve(int socket) {
  handler_(socket);
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // Erasing and closing under one lock keeps the destructor from shutting down a descriptor
    // number that has been reused.
    std::erase(open_sockets_, socket);
    close(socket);
  }
  if (closed_) closed_();
}

}  // namespace base::test
