#pragma once
// System Restore as the platform offers it: the client library's two entry
// points and the WMI class SystemRestore (root/default). Results are the
// platform's own: BOOL plus a STATEMGRSTATUS code for the probe, a status
// code for removal, the WMI method's return value (0 = success).
// Thread use: any thread; the Win32 adapter initialises COM itself for the
// WMI calls, on the calling thread.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace hw {

struct TRawRestorePoint {
  std::wstring Description;
  std::uint32_t RestorePointType = 0;
  std::uint32_t EventType = 0;
  std::int64_t SequenceNumber = 0;
  bool timeOk = false;           // CreationTime converted to local time
  double CreationTime = 0;       // local date-time (days since 1899-12-30)
};

class RestorePointPort {
 public:
  virtual ~RestorePointPort() = default;
  // LoadLibraryW("SRCLIENT.DLL") and both entry points; the library is kept.
  virtual bool LoadClient() = 0;
  // SRSetRestorePointW with END_NESTED_SYSTEM_CHANGE (103), type 0,
  // sequence -1 and "query": its BOOL result and nStatus.
  virtual bool Probe(std::uint32_t& status) = 0;
  // SRRemoveRestorePoint: 0 or a status code. Only after LoadClient succeeded.
  virtual std::uint32_t Remove(std::uint32_t sequenceNumber) = 0;
  // GetLastError of the failed load.
  virtual std::uint32_t LastError() = 0;
  // WMI methods of SystemRestore; false when binding or the call raised,
  // else true with the method's return value.
  virtual bool CreatePoint(std::wstring_view description, std::uint32_t type, std::uint32_t event,
                           std::uint32_t& returnValue) = 0;
  virtual bool Restore(std::uint32_t sequenceNumber, std::uint32_t& returnValue) = 0;
  virtual bool Enable(std::wstring_view drive, std::uint32_t& returnValue) = 0;
  // "SELECT * FROM SystemRestore": every object in order; false when the
  // walk was stopped by an error (the objects read before it stay).
  virtual bool List(std::vector<TRawRestorePoint>& points) = 0;
};

RestorePointPort& RestorePoints();
void SetRestorePoints(std::shared_ptr<RestorePointPort> port);

// System Restore as the documentation describes it, for tests: points are
// kept in memory, creation appends one, removal of an unknown sequence
// number gives 13, a disabled service makes the probe fail with 1058 until
// Enable. The default installed port until the program installs the real one.
class FakeRestorePoints : public RestorePointPort {
 public:
  bool clientPresent = true;
  std::uint32_t loadError = 126;       // ERROR_MOD_NOT_FOUND
  bool enabled = true;
  bool wmiWorks = true;                // false: every WMI call raises
  std::uint32_t createResult = 0;      // the method's return value
  std::uint32_t restoreResult = 0;
  std::uint32_t probeFailure = 0;      // non-zero: the probe fails with this status while enabled
  int enableAfterPolls = 0;            // probes that still fail after Enable
  std::vector<TRawRestorePoint> points;
  std::vector<std::int64_t> restored;  // sequence numbers asked for

  bool LoadClient() override { return clientPresent; }
  bool Probe(std::uint32_t& status) override;
  std::uint32_t Remove(std::uint32_t sequenceNumber) override;
  std::uint32_t LastError() override { return loadError; }
  bool CreatePoint(std::wstring_view description, std::uint32_t type, std::uint32_t event,
                   std::uint32_t& returnValue) override;
  bool Restore(std::uint32_t sequenceNumber, std::uint32_t& returnValue) override;
  bool Enable(std::wstring_view drive, std::uint32_t& returnValue) override;
  bool List(std::vector<TRawRestorePoint>& out) override;

 private:
  bool fEnabling = false;
};

}  // namespace hw
