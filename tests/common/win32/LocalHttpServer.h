#pragma once
// A small HTTP/1.1 server on 127.0.0.1 for the client tests, one thread per
// connection. Paths: /text (UTF-8 text), /echo (answers "content type|body"),
// /charset (the Accept-Charset header it got), /slow (never answers until
// the server stops), and the routes a test adds. Every request is kept.
#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace hw::test {

struct TServedRequest {
  std::string method, target, head, body;   // head: the request line and headers
  std::string Header(const std::string& name) const;
};

class LocalHttpServer {
 public:
  LocalHttpServer();
  ~LocalHttpServer();
  bool Running() const { return fListener != ~std::uintptr_t{0}; }
  std::wstring Url(const char* path) const;
  bool SlowAnswered() const { return fSlowAnswered; }

  static const char kText[];   // the /text body, UTF-8

  // Answers requests for exactly this target (path and query) with the body.
  void Route(const std::string& target, const std::string& body);
  std::vector<TServedRequest> Requests() const;

  // A port on 127.0.0.1 where nothing listens.
  static std::uint16_t ClosedPort();

 private:
  void AcceptLoop();
  void Serve(std::uintptr_t client);

  std::uintptr_t fListener = ~std::uintptr_t{0};
  std::uint16_t fPort = 0;
  std::atomic<bool> fStop{false};
  std::atomic<bool> fSlowAnswered{false};
  std::thread fAcceptThread;
  mutable std::mutex fLock;
  std::vector<std::thread> fWorkers;
  std::vector<std::pair<std::string, std::string>> fRoutes;
  std::vector<TServedRequest> fRequests;
};

}  // namespace hw::test
