/*
 * Serves HTTP on a loopback port from background threads. The constructor binds the port and
 * starts the accept thread, which hands each connection to a worker; the worker reads one request,
 * records it, answers and closes. fLock guards the routes, the recorded requests and the worker
 * list, while the atomic fStop ends both the accept loop and the waiting /slow answers. If setup
 * fails no thread starts and Running() is false, so check that first.
 */
#include "common/win32/LocalHttpServer.h"

#include <winsock2.h>
#include <ws2tcpip.h>
#include <windows.h>

#include <chrono>

namespace hw::test {
namespace {

// Meant for a function-local static, which C++ initialises once even when threads race. Winsock
// counts its startups, so one in each of several functions does no harm.
struct WinsockInit {
  WinsockInit() {
    WSADATA d;
    WSAStartup(MAKEWORD(2, 2), &d);
  }
};

std::string HeaderValue(const std::string& head, const std::string& name) {
  std::string lower = head;
  for (auto& c : lower) c = static_cast<char>(tolower(static_cast<unsigned char>(c)));
  // The leading line break ties the match to the start of a header line, so "Length" does not
  // match inside "Content-Length". Only copies are lowered; the value is cut from the original and
  // keeps its case.
  std::string key = "\r\n" + name + ":";
  for (auto& c : key) c = static_cast<char>(tolower(static_cast<unsigned char>(c)));
  const std::size_t p = lower.find(key);
  if (p == std::string::npos) return "";
  std::size_t s = p + key.size();
  while (s < head.size() && head[s] == ' ') ++s;
  return head.substr(s, head.find("\r\n", s) - s);
}

void SendAll(SOCKET s, const std::string& data) {
  std::size_t sent = 0;
  while (sent < data.size()) {
    // send may take fewer bytes than offered, hence the loop. An error ends it quietly and the
    // client sees a cut answer.
    const int n = send(s, data.data() + sent, static_cast<int>(data.size() - sent), 0);
    if (n <= 0) return;
    sent += static_cast<std::size_t>(n);
  }
}

}  // namespace

std::string TServedRequest::Header(const std::string& name) const { return HeaderValue(head, name); }

void LocalHttpServer::Route(const std::string& target, const std::string& body) {
  std::lock_guard l(fLock);
  fRoutes.emplace_back(target, body);
}

std::vector<TServedRequest> LocalHttpServer::Requests() const {
  std::lock_guard l(fLock);
  return fRequests;
}

const char LocalHttpServer::kText[] = "gr\xC3\xBC\xC3\x9F\x65 \xE2\x82\xAC \xE4\xB8\xAD";   // "grüße € 中"

LocalHttpServer::LocalHttpServer() {
  static WinsockInit init;
  SOCKET l = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  if (l == INVALID_SOCKET) return;
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // Port 0 lets the system pick a free port, which getsockname then reads back, so parallel runs
  // do not collide.
  a.sin_port = 0;
  int len = sizeof(a);
  if (bind(l, reinterpret_cast<sockaddr*>(&a), sizeof(a)) != 0 || listen(l, 16) != 0 ||
      getsockname(l, reinterpret_cast<sockaddr*>(&a), &len) != 0) {
    closesocket(l);
    return;
  }
  fPort = ntohs(a.sin_port);
  fListener = l;
  fAcceptThread = std::thread([this] { AcceptLoop(); });
}

LocalHttpServer::~LocalHttpServer() {
  // The order matters: once the accept thread has ended, nobody uses the listener and no worker is
  // added, so the listener can be closed and the workers joined.
  fStop = true;
  if (fAcceptThread.joinable()) fAcceptThread.join();
  if (Running()) closesocket(static_cast<SOCKET>(fListener));
  std::lock_guard l(fLock);
  for (auto& t : fWorkers) t.join();
}

std::wstring LocalHttpServer::Url(const char* path) const {
  std::wstring p;
  // Characters are widened one by one, so the path must be ASCII, with anything else already
  // escaped.
  for (const char* c = path; *c; ++c) p += static_cast<wchar_t>(*c);
  return L"http://127.0.0.1:" + std::to_wstring(fPort) + p;
}

std::uint16_t LocalHttpServer::ClosedPort() {
  static WinsockInit init;
  SOCKET s = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  int len = sizeof(a);
  bind(s, reinterpret_cast<sockaddr*>(&a), sizeof(a));
  getsockname(s, reinterpret_cast<sockaddr*>(&a), &len);
  closesocket(s);   // bound but never listening, now free: connections are refused
  return ntohs(a.sin_port);
}

void LocalHttpServer::AcceptLoop() {
  const SOCKET l = static_cast<SOCKET>(fListener);
  while (!fStop) {
    // Wait in short steps: closing the listener does not wake a blocked accept everywhere.
    fd_set ready;
    FD_ZERO(&ready);
    FD_SET(l, &ready);
    timeval step{0, 50000};
    // A step is 50,000 microseconds, so a stop is noticed within about 50 ms. A timeout comes back
    // as 0 and leads to the next look at fStop.
    if (select(0, &ready, nullptr, nullptr, &step) <= 0) continue;
    SOCKET c = accept(l, nullptr, nullptr);
    if (c == INVALID_SOCKET) break;
    std::lock_guard l(fLock);
    fWorkers.emplace_back([this, c] { Serve(c); });
  }
}

void LocalHttpServer::Serve(std::uintptr_t client) {
  const SOCKET s = static_cast<SOCKET>(client);
  std::string data;
  char buf[4096];
  std::size_t headEnd;
  while ((headEnd = data.find("\r\n\r\n")) == std::string::npos) {
    const int n = recv(s, buf, sizeof(buf), 0);
    if (n <= 0) { closesocket(s); return; }
    data.append(buf, n);
  }
  // Keeps the line break after the last header, which HeaderValue needs to find where that value
  // ends; the body starts after the blank line, at headEnd + 4.
  const std::string head = data.substr(0, headEnd + 2);
  // A missing header gives an empty string and so length 0, and the body loop below does not run.
  const std::size_t length = std::strtoul(HeaderValue(head, "Content-Length").c_str(), nullptr, 10);
  std::string body = data.substr(headEnd + 4);
  while (body.size() < length) {
    const int n = recv(s, buf, sizeof(buf), 0);
    if (n <= 0) break;
    body.append(buf, n);
  }
  // The text between the first two spaces: for "GET /echo?x=1 HTTP/1.1" they are at 3 and 13, so 9
  // characters from index 4 give "/echo?x=1". The query stays in, so that target does not match
  // the built-in "/echo".
  const std::string target = head.substr(head.find(' ') + 1, head.find(' ', head.find(' ') + 1) - head.find(' ') - 1);
  std::string answer;
  bool routed = false;
  {
    std::lock_guard l(fLock);
    // Recorded before anything is sent, so a client that has its answer already finds its request
    // in Requests().
    fRequests.push_back({head.substr(0, head.find(' ')), target, head, body});
    // The loop runs to the end, so the route added last wins for a repeated target. Routes also
    // come before the built-in paths and can replace them.
    for (const auto& [t, b] : fRoutes)
      if (t == target) answer = b, routed = true;
  }
  if (routed) {
  } else if (target == "/text") {
    answer = kText;
  } else if (target == "/echo") {
    answer = HeaderValue(head, "Content-Type") + "|" + body;
  } else if (target == "/charset") {
    answer = HeaderValue(head, "Accept-Charset");
  } else if (target == "/slow") {
    while (!fStop) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    // Reached only once the server is stopping; the connection then closes without a response.
    fSlowAnswered = true;
    closesocket(s);
    return;
  } else {
    SendAll(s, "HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
    closesocket(s);
    return;
  }
  SendAll(s, "HTTP/1.1 200 OK\r\nContent-Type: text/plain; charset=utf-8\r\nContent-Length: " +
                 std::to_string(answer.size()) + "\r\nConnection: close\r\n\r\n" + answer);
  shutdown(s, SD_SEND);
  closesocket(s);
}

}  // namespace hw::test
