/*
 * Holds the one slot through which callers get or replace the accounts port.
 */
#include "registry/AccountsPort.h"

#include "shell/PortSlot.h"

namespace hw {
namespace {
PortSlot<AccountsPort, FakeAccounts> gSlot;
}

AccountsPort& Accounts() { return gSlot.Get(); }
void SetAccounts(std::shared_ptr<AccountsPort> port) { gSlot.Set(std::move(port)); }

}  // namespace hw
