#pragma once
// The tuneup ports on the real Windows API: the catalogue resource, power
// status and scheme, sticky keys (Win32TuneupSystem); volumes, disks,
// dial-up connections, adapters, DNS servers and the chassis
// (Win32MachineProbes). Called from the thread that runs the tuneup engine;
// the chassis query needs COM initialised on that thread.
#include "tuneup/TuneupPorts.h"

namespace hw {

class Win32TuneupSystem : public TuneupSystemPort {
 public:
  std::wstring CatalogueResource() override;
  bool GetPowerStatus(TPowerStatus& status) override;
  std::uint32_t GetActiveScheme(std::wstring& scheme) override;
  bool GetStickyKeys(std::uint32_t& flags, std::uint32_t* lastError) override;
  bool SetStickyKeys(std::uint32_t flags, std::uint32_t* lastError) override;
  void BroadcastIniChange(std::wstring_view section) override;
};

class Win32MachineProbes : public MachineProbePort {
 public:
  bool Volumes(std::vector<std::wstring>& names) override;
  bool VolumeDisks(std::wstring_view volume, std::vector<std::uint32_t>& disks) override;
  bool ReadDisk(std::uint32_t disk, TDiskAnswers& answers) override;
  std::uint32_t SeekPenalty(std::uint32_t disk, bool& incursSeekPenalty) override;
  bool RasConnections(std::uint32_t& count) override;
  bool Adapters(std::vector<TAdapterAnswer>& adapters) override;
  bool DnsServers(std::vector<std::wstring>& servers) override;
  bool ChassisTypes(std::vector<std::int32_t>& types) override;
};

// Installs both adapters.
void InstallWin32Tuneup();

}  // namespace hw
