#include "registry/AccountsPort.h"

#include <atomic>

namespace hw {
namespace {
std::mutex gLock;
std::shared_ptr<AccountsPort> gPort;
}  // namespace

AccountsPort& Accounts() {
  std::lock_guard l(gLock);
  if (!gPort) gPort = std::make_shared<FakeAccounts>();
  return *gPort;
}

void SetAccounts(std::shared_ptr<AccountsPort> port) {
  std::lock_guard l(gLock);
  gPort = std::move(port);
}

}  // namespace hw
