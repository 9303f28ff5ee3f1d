#pragma once
// What the tuneup asks of Windows besides the registry, files and command
// lines (those go through the registry and system ports). Each call has the
// meaning and status codes of the Win32 function named beside it.
// Thread-safety: called from the thread that runs the tuneup engine only.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace hw {

struct TPowerStatus {
  std::uint8_t ACLineStatus = 255;   // 0 off, 1 on, 255 unknown
  std::uint8_t BatteryFlag = 255;    // 255 unknown, 0x80 no system battery
};

inline constexpr std::uint32_t kSkfHotkeyAvailable = 0x4;   // SKF_HOTKEYAVAILABLE

class TuneupSystemPort {
 public:
  virtual ~TuneupSystemPort() = default;
  // The catalogue text carried by the program (RCDATA "optcfg"); empty when
  // the program carries none.
  virtual std::wstring CatalogueResource() = 0;
  virtual bool GetPowerStatus(TPowerStatus& status) = 0;              // GetSystemPowerStatus
  // PowerGetActiveScheme(NULL): 0 and the scheme as lower-case text without braces, else the error.
  virtual std::uint32_t GetActiveScheme(std::wstring& scheme) = 0;
  // SystemParametersInfoW SPI_GETSTICKYKEYS / SPI_SETSTICKYKEYS (update the
  // profile, send the change); false with the last error.
  virtual bool GetStickyKeys(std::uint32_t& flags, std::uint32_t* lastError = nullptr) = 0;
  virtual bool SetStickyKeys(std::uint32_t flags, std::uint32_t* lastError = nullptr) = 0;
  // SendMessageTimeoutW(HWND_BROADCAST, WM_WININICHANGE, 0, section, SMTO_ABORTIFHUNG, 100).
  virtual void BroadcastIniChange(std::wstring_view section) = 0;
};

// One physical disk's answers, as the device gives them.
struct TDiskAnswers {
  bool identified = false;           // SMART_RCV_DRIVE_DATA with IDENTIFY DEVICE succeeded
  std::uint16_t rotationWord = 0;    // word 217 of the identify data
  bool described = false;            // IOCTL_STORAGE_QUERY_PROPERTY StorageDeviceProperty succeeded
  std::uint8_t busType = 0;          // STORAGE_BUS_TYPE
};

struct TAdapterAnswer {
  std::wstring name;                 // AdapterName: the interface GUID text
  std::uint32_t type = 0;            // 6 Ethernet, 71 IEEE 802.11
  bool dhcpEnabled = false;
};

class MachineProbePort {
 public:
  virtual ~MachineProbePort() = default;
  // FindFirstVolumeW / FindNextVolumeW: false when the functions are missing.
  virtual bool Volumes(std::vector<std::wstring>& names) = 0;
  // IOCTL_VOLUME_GET_VOLUME_DISK_EXTENTS on the volume (trailing backslash
  // dropped, opened with no access rights): the disk number of each extent.
  virtual bool VolumeDisks(std::wstring_view volume, std::vector<std::uint32_t>& disks) = 0;
  // Opens \\.\PhysicalDriveN (read and write, shared); false when it does not open.
  virtual bool ReadDisk(std::uint32_t disk, TDiskAnswers& answers) = 0;
  // IOCTL_STORAGE_QUERY_PROPERTY StorageDeviceSeekPenaltyProperty: 0 and the
  // answer, else the error (50 where the device does not say).
  virtual std::uint32_t SeekPenalty(std::uint32_t disk, bool& incursSeekPenalty) = 0;
  // RasEnumConnectionsW into 10 records: false on any failure.
  virtual bool RasConnections(std::uint32_t& count) = 0;
  virtual bool Adapters(std::vector<TAdapterAnswer>& adapters) = 0;   // GetAdaptersInfo
  virtual bool DnsServers(std::vector<std::wstring>& servers) = 0;    // GetNetworkParams
  // Win32_SystemEnclosure.ChassisTypes of the first enclosure.
  virtual bool ChassisTypes(std::vector<std::int32_t>& types) = 0;
};

TuneupSystemPort& TuneupSystem();
void SetTuneupSystem(std::shared_ptr<TuneupSystemPort> port);
MachineProbePort& MachineProbes();
void SetMachineProbes(std::shared_ptr<MachineProbePort> port);

}  // namespace hw
