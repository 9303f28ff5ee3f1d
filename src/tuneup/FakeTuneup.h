/*
 * Stands in for the system and the hardware probes so that detection and tuneup code can run
 * against chosen answers. Each port answer comes from a public field, usually paired with a flag
 * or status that makes the call fail, and a few calls are logged for a test to inspect.
 */
#pragma once
// Fakes of the tuneup ports whose answers a test sets. The defaults are a
// desktop on mains power with one rotating disk, no dial-up connection and
// no catalogue resource (the embedded text is used).
#include <map>

#include "tuneup/TuneupPorts.h"

namespace hw {

class FakeTuneupSystem : public TuneupSystemPort {
 public:
  std::wstring resource;
  bool powerOk = true;
  TPowerStatus power{1, 0x80};
  std::uint32_t schemeStatus = 0;
  // No method here changes this, so a test of SetPowerScheme has to set the expected plan itself
  // to pass the read-back.
  std::wstring activeScheme = L"381b4222-f694-41f0-9685-ff5bb260df2e";
  bool stickyReadable = true, stickyWritable = true;
  std::uint32_t stickyFlags = 510;
  std::vector<std::wstring> broadcasts;

  std::wstring CatalogueResource() override { return resource; }
  bool GetPowerStatus(TPowerStatus& s) override { s = power; return powerOk; }
  std::uint32_t GetActiveScheme(std::wstring& scheme) override {
    if (schemeStatus == 0) scheme = activeScheme;
    return schemeStatus;
  }
  bool GetStickyKeys(std::uint32_t& flags, std::uint32_t* lastError) override;
  bool SetStickyKeys(std::uint32_t flags, std::uint32_t* lastError) override;
  void BroadcastIniChange(std::wstring_view section) override { broadcasts.emplace_back(section); }
};

class FakeMachineProbes : public MachineProbePort {
 public:
  struct Disk {
    bool opens = true;
    TDiskAnswers answers;
    // Not 0, so a disk added with the defaults fails the seek query and THardDisk::IsSSD does not
    // take it for solid-state on that ground.
    std::uint32_t seekStatus = 50;
    bool incursSeekPenalty = true;
  };
  bool volumeFunctions = true;
  std::map<std::wstring, std::vector<std::uint32_t>> volumes{{L"\\\\?\\Volume{1}\\", {0}}};
  // A reported rate of 7200 settles IsSSD without a seek query, so seekQueries stays empty for
  // this disk.
  std::map<std::uint32_t, Disk> disks{{0, Disk{true, {true, 7200, true, 11}, 0, true}}};
  std::vector<std::uint32_t> diskReads;   // disks read, in order
  std::vector<std::uint32_t> seekQueries;
  bool rasOk = true;
  std::uint32_t rasCount = 0;
  bool adaptersOk = true;
  std::vector<TAdapterAnswer> adapters;
  bool dnsOk = true;
  std::vector<std::wstring> dns;
  bool chassisOk = true;
  std::vector<std::int32_t> chassis{3};

  bool Volumes(std::vector<std::wstring>& names) override;
  bool VolumeDisks(std::wstring_view volume, std::vector<std::uint32_t>& out) override;
  bool ReadDisk(std::uint32_t disk, TDiskAnswers& answers) override;
  std::uint32_t SeekPenalty(std::uint32_t disk, bool& incurs) override;
  // The count is filled in even when the call reports failure, which lets a test prove that the
  // caller checks the result.
  bool RasConnections(std::uint32_t& count) override { count = rasCount; return rasOk; }
  bool Adapters(std::vector<TAdapterAnswer>& out) override { out = adapters; return adaptersOk; }
  bool DnsServers(std::vector<std::wstring>& out) override { out = dns; return dnsOk; }
  bool ChassisTypes(std::vector<std::int32_t>& out) override { out = chassis; return chassisOk; }
};

}  // namespace hw
