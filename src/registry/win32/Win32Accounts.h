#pragma once
// The accounts port over advapi32.
#include "registry/AccountsPort.h"

namespace hw {

class Win32Accounts : public AccountsPort {
 public:
  std::wstring UserName() override;
  bool LookupAccount(std::wstring_view sidText, std::wstring& accountName) override;
};

}  // namespace hw
