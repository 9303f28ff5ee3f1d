#pragma once
// Accounts: the logon name and SID text to account. (Process privileges
// belong to the system port.)
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace hw {

class AccountsPort {
 public:
  virtual ~AccountsPort() = default;
  virtual std::wstring UserName() = 0;   // GetUserNameW; empty on failure
  // ConvertStringSidToSidW + LookupAccountSidW on the local machine; false
  // when the text is not a SID or has no account here.
  virtual bool LookupAccount(std::wstring_view sidText, std::wstring& accountName) = 0;
};

AccountsPort& Accounts();
void SetAccounts(std::shared_ptr<AccountsPort> port);

class FakeAccounts : public AccountsPort {
 public:
  std::wstring userName = L"User";
  std::map<std::wstring, std::wstring> accounts;   // SID text -> account name

  std::wstring UserName() override { return userName; }
  bool LookupAccount(std::wstring_view sid, std::wstring& name) override {
    auto it = accounts.find(std::wstring(sid));
    if (it == accounts.end()) return false;
    name = it->second;
    return true;
  }
};

}  // namespace hw
