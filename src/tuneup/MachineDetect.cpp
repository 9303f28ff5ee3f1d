/*
 * Turns raw probe answers into the facts the tuneup decides on. BuildDiskList goes from volumes to
 * disk numbers to one THardDisk per disk, and HasSSD asks each of those whether it is solid-state.
 * Nothing is cached: every call probes the machine again through MachineProbes or the registry.
 */
#include "tuneup/MachineDetect.h"

#include "registry/OrvaRegistry.h"
#include "shell/WinVersion.h"
#include "tuneup/TuneupPorts.h"

namespace hw {

// 7200 stays 7200, while 512 becomes -512. The negative value matches neither the 0 nor the 1 test
// in IsSSD, so such a disk counts as rotating without a seek query.
std::int32_t RotationRateFromIdentify(std::uint16_t word217) {
  if (word217 == 0 || word217 == 0xFFFF) return 0;
  if (word217 == 1) return 1;
  if (word217 <= 1024) return -static_cast<std::int32_t>(word217);   // reserved: neither 0 nor 1
  return word217;
}

bool THardDisk::IsSSD() const {
  if (FBusType == kBusTypeNvme) return true;
  if (FRpm == 1) return true;
  // Only an unreported rate is worth the query, and only from Windows 7 (6.1) on. A failed query
  // leaves the disk counted as rotating.
  if (FRpm == 0 && IsWinVersionAtLeast(6, 1, 0)) {
    bool incurs = true;
    return MachineProbes().SeekPenalty(FDiskNumber, incurs) == 0 && !incurs;
  }
  return false;
}

// The list owns the disk returned; the pointer stays valid through later Add calls, as long as the
// list lives.
const THardDisk* TDiskList::FindDisk(std::uint32_t number) const {
  for (const auto& d : fDisks)
    if (d->DiskNumber() == number) return d.get();
  return nullptr;
}

TDiskList BuildDiskList() {
  TDiskList list;
  MachineProbePort& probes = MachineProbes();
  std::vector<std::wstring> volumes;
  if (!probes.Volumes(volumes)) return list;
  for (const std::wstring& volume : volumes) {
    std::vector<std::uint32_t> disks;
    if (!probes.VolumeDisks(volume, disks)) continue;
    for (std::uint32_t n : disks) {
      // Volumes can share a disk: with extents {0,1} and {1}, disk 1 is read once.
      if (list.FindDisk(n)) continue;
      TDiskAnswers a;
      if (!probes.ReadDisk(n, a)) break;   // no rights to the disk: the volume's other extents are left too
      const std::int32_t rpm = a.identified ? RotationRateFromIdentify(a.rotationWord) : 0;
      list.Add(std::make_unique<THardDisk>(n, a.described ? a.busType : 0, rpm));
    }
  }
  return list;
}

bool HasSSD() {
  const TDiskList list = BuildDiskList();
  for (std::size_t i = 0; i < list.Count(); ++i)
    if (list.GetDisk(i)->IsSSD()) return true;
  return false;
}

bool HasRasConnection() {
  std::uint32_t count = 0;
  return MachineProbes().RasConnections(count) && count > 0;
}

bool HasDhcpAdapter() {
  std::vector<TAdapterAnswer> adapters;
  if (!MachineProbes().Adapters(adapters)) return false;
  for (const TAdapterAnswer& a : adapters)
    if (a.dhcpEnabled) return true;
  return false;
}

bool IsWirelessAdapter(const std::wstring& adapterName) {
  TOrvaRegistry reg;
  reg.SetRootKey(HKEY_LOCAL_MACHINE_);
  reg.SetAccess(regaccess::Read);
  if (!reg.OpenKey(L"SYSTEM\\CurrentControlSet\\Control\\Network\\{4D36E972-E325-11CE-BFC1-08002BE10318}\\" +
                       adapterName + L"\\Connection",
                   false))
    return false;
  std::uint32_t type = 0;
  std::vector<std::uint8_t> data;
  // The four bytes are the little-endian DWORD 2. A missing key or value, or another type, means
  // not wireless.
  return reg.ReadRaw(L"MediaSubType", type, data) && type == regtype::Dword && data.size() == 4 && data[0] == 2 &&
         data[1] == 0 && data[2] == 0 && data[3] == 0;
}

void GetDnsServers(std::vector<std::wstring>& list) {
  list.clear();
  std::vector<std::wstring> servers;
  if (!MachineProbes().DnsServers(servers) || servers.empty() || servers.front().empty()) return;
  list = std::move(servers);
}

int GetChassisType() {
  std::vector<std::int32_t> types;
  if (!MachineProbes().ChassisTypes(types) || types.empty()) return 0;
  return types.front();
}

// Only the first reported type counts: {3, 10} is a desktop, {10, 3} is not.
bool IsDesktopChassis() { return GetChassisType() == 3; }

}  // namespace hw
