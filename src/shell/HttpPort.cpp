/*
 * Holds the process-wide HTTP client and the fake that stands in until one is set. Http() reads a
 * raw pointer without locking and takes the lock only while none is published; SetHttp replaces
 * both pointers under the same lock. The shared pointer owns the client, the raw one only speeds
 * up access.
 */
#include "shell/HttpPort.h"

#include <atomic>
#include <mutex>

namespace hw {
namespace {
std::mutex gLock;
std::shared_ptr<HttpPort> gPort;
std::atomic<HttpPort*> gRaw{nullptr};
}  // namespace

HttpPort& Http() {
  // Acquire pairs with the release stores, so a thread that sees the pointer also sees the
  // finished object.
  if (HttpPort* p = gRaw.load(std::memory_order_acquire)) return *p;
  std::lock_guard l(gLock);
  // Tested again under the lock, since another thread may have installed a client meanwhile.
  if (!gPort) {
    gPort = std::make_shared<FakeHttp>();   // nothing reaches the network until an entry point installs a client
    gRaw.store(gPort.get(), std::memory_order_release);
  }
  return *gPort;
}

void SetHttp(std::shared_ptr<HttpPort> port) {
  std::lock_guard l(gLock);
  // A null port brings the fake back at the next Http() call.
  gPort = std::move(port);
  gRaw.store(gPort.get(), std::memory_order_release);
}

bool FakeHttp::Send(const HttpRequest& request, HttpResponse& response) {
  sent.push_back(request);
  response = HttpResponse{};
  if (!onSend) {
    response.error = 12029;
    return false;
  }
  if (!onSend(request, response)) return false;
  // A body of exactly maxBytes still passes.
  if (request.maxBytes && response.body.size() > request.maxBytes) {   // as the platform client refuses it
    response.body.clear();
    response.error = kHttpTooLarge;
    return false;
  }
  return true;
}

bool FakeHttp::LegacyGet(std::wstring_view url, std::wstring_view, std::string& body, std::size_t maxBytes) {
  legacyUrls.emplace_back(url);
  body.clear();
  if (!onLegacyGet || !onLegacyGet(url, body)) return false;
  if (maxBytes && body.size() > maxBytes) {
    body.clear();
    return false;
  }
  return true;
}

}  // namespace hw
