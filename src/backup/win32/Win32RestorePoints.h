#pragma once
// System Restore through SRCLIENT.DLL (loaded at run time, kept until the
// process ends) and the WMI class SystemRestore, reached through the
// "winmgmts:" moniker and late-bound IDispatch calls. Each WMI operation
// initialises COM on the calling thread and uninitialises it afterwards.
#include "backup/RestorePointPort.h"

namespace hw {

class Win32RestorePoints : public RestorePointPort {
 public:
  bool LoadClient() override;
  bool Probe(std::uint32_t& status) override;
  std::uint32_t Remove(std::uint32_t sequenceNumber) override;
  std::uint32_t LastError() override { return fLastError; }
  bool CreatePoint(std::wstring_view description, std::uint32_t type, std::uint32_t event,
                   std::uint32_t& returnValue) override;
  bool Restore(std::uint32_t sequenceNumber, std::uint32_t& returnValue) override;
  bool Enable(std::wstring_view drive, std::uint32_t& returnValue) override;
  bool List(std::vector<TRawRestorePoint>& points) override;

 private:
  std::uint32_t fLastError = 0;
};

}  // namespace hw
