#pragma once
// The machine facts the tuneup adapts to: solid-state disks, dial-up
// connections, DHCP and wireless adapters, DNS servers and the chassis.
// Read-only; a probe that fails answers false, 0 or an empty list. Runs on
// the caller's thread.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace hw {

inline constexpr std::uint8_t kBusTypeNvme = 17;

class THardDisk {
 public:
  THardDisk(std::uint32_t number, std::uint8_t busType, std::int32_t rpm)
      : FDiskNumber(number), FBusType(busType), FRpm(rpm) {}
  std::uint32_t DiskNumber() const { return FDiskNumber; }
  std::uint8_t BusType() const { return FBusType; }
  // 0 not reported, 1 non-rotating, a rate from 1025 on; a reserved value negated.
  std::int32_t Rpm() const { return FRpm; }
  bool IsSSD() const;

 private:
  std::uint32_t FDiskNumber;
  std::uint8_t FBusType;
  std::int32_t FRpm;
};

// Word 217 of the identify data as the disk's rotation rate.
std::int32_t RotationRateFromIdentify(std::uint16_t word217);

class TDiskList {
 public:
  void Add(std::unique_ptr<THardDisk> disk) { fDisks.push_back(std::move(disk)); }
  const THardDisk* FindDisk(std::uint32_t number) const;
  const THardDisk* GetDisk(std::size_t index) const { return index < fDisks.size() ? fDisks[index].get() : nullptr; }
  std::size_t Count() const { return fDisks.size(); }

 private:
  std::vector<std::unique_ptr<THardDisk>> fDisks;
};

// The physical disks holding at least one volume, each once.
TDiskList BuildDiskList();
bool HasSSD();

bool HasRasConnection();
bool HasDhcpAdapter();
bool IsWirelessAdapter(const std::wstring& adapterName);
void GetDnsServers(std::vector<std::wstring>& list);
int GetChassisType();
bool IsDesktopChassis();

}  // namespace hw
