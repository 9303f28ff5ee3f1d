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
  if (HttpPort* p = gRaw.load(std::memory_order_acquire)) return *p;
  std::lock_guard l(gLock);
  if (!gPort) {
    gPort = std::make_shared<FakeHttp>();   // nothing reaches the network until an entry point installs a client
    gRaw.store(gPort.get(), std::memory_order_release);
  }
  return *gPort;
}

void SetHttp(std::shared_ptr<HttpPort> port) {
  std::lock_guard l(gLock);
  gPort = std::move(port);
  gRaw.store(gPort.get(), std::memory_order_release);
}

bool FakeHttp::Send(const HttpRequest& request, HttpResponse& response) {
  sent.push_back(request);
  response = HttpResponse{};
  if (onSend) return onSend(request, response);
  response.error = 12029;
  return false;
}

bool FakeHttp::LegacyGet(std::wstring_view url, std::wstring_view, std::string& body) {
  legacyUrls.emplace_back(url);
  body.clear();
  return onLegacyGet ? onLegacyGet(url, body) : false;
}

}  // namespace hw
