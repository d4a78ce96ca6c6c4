#include "crashlib/test/loopback_http_server.h"

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>

namespace crashlib::test {
namespace {

// The canned answer that is none.
constexpr int kSilence = 0;

}  // namespace

LoopbackHttpServer::~LoopbackHttpServer() { listener_.reset(); }

bool LoopbackHttpServer::Start() {
  listener_ = std::make_unique<base::test::LoopbackTestServer>(
      base::test::LoopbackTestServer::kOneAtATime, [this](int fd) { Answer(fd); });
  return listener_->Start();
}

std::string LoopbackHttpServer::Url(const std::string& path) const {
  return "http://127.0.0.1:" + std::to_string(port()) + path;
}

void LoopbackHttpServer::AddAnswer(int status, const std::string& body) {
  std::lock_guard<std::mutex> lock(mutex_);
  answers_.emplace_back(status, body);
}

void LoopbackHttpServer::AddSilence() { AddAnswer(kSilence, std::string()); }

bool LoopbackHttpServer::AwaitRequests(size_t count) {
  std::unique_lock<std::mutex> lock(mutex_);
  return changed_.wait_for(lock, std::chrono::seconds(60),
                           [&] { return requests_.size() >= count; });
}

std::vector<LoopbackHttpServer::Request> LoopbackHttpServer::requests() {
  std::lock_guard<std::mutex> lock(mutex_);
  return requests_;
}

void LoopbackHttpServer::Answer(int fd) {
  Request request;
  std::string data;
  char buffer[65536];
  size_t head_end = std::string::npos;
  size_t body_length = 0;
  for (;;) {
    if (head_end != std::string::npos && data.size() >= head_end + 4 + body_length) break;
    const ssize_t got = read(fd, buffer, sizeof(buffer));
    if (got <= 0) return;
    data.append(buffer, static_cast<size_t>(got));
    if (head_end == std::string::npos && (head_end = data.find("\r\n\r\n")) != std::string::npos) {
      std::string head = data.substr(0, head_end);
      for (char& c : head) c = static_cast<char>(tolower(static_cast<unsigned char>(c)));
      const size_t field = head.find("content-length:");
      if (field != std::string::npos) body_length = strtoul(head.c_str() + field + 15, nullptr, 10);
    }
  }
  request.head = data.substr(0, head_end);
  request.body = data.substr(head_end + 4, body_length);
  std::pair<int, std::string> answer{500, "no answer prepared"};
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!answers_.empty()) {
      answer = answers_.front();
      answers_.pop_front();
    }
  }
  {
    std::lock_guard<std::mutex> lock(mutex_);
    requests_.push_back(std::move(request));
    changed_.notify_all();
  }
  if (answer.first == kSilence) {
    // Until the client gives up or the server stops: either way the connection reads as
    // readable (the listener shuts open connections down when it goes).
    pollfd fds[1] = {{fd, POLLIN, 0}};
    while (poll(fds, 1, -1) < 0) {
    }
    return;
  }
  const std::string reply = "HTTP/1.1 " + std::to_string(answer.first) + " Answer\r\n" +
                            "Content-Length: " + std::to_string(answer.second.size()) +
                            "\r\nConnection: close\r\n\r\n" + answer.second;
  // A client that already hung up (a cut-off upload) must not raise SIGPIPE in the test process.
  if (send(fd, reply.data(), reply.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(reply.size())) {
    // The client went away; it sees a failed send.
  }
}

}  // namespace crashlib::test
