/*
 * Keeps the process-wide access point to System Restore and an in-memory implementation of it. The
 * fake's public fields script its behaviour: creation and removal change the same list that List
 * copies out, while Enable only arms a switch that later probes complete.
 */
#include "backup/RestorePointPort.h"

#include "shell/DateTime.h"
#include "shell/PortSlot.h"

namespace hw {
namespace {
PortSlot<RestorePointPort, FakeRestorePoints> gSlot;
}

RestorePointPort& RestorePoints() { return gSlot.Get(); }
void SetRestorePoints(std::shared_ptr<RestorePointPort> port) { gSlot.Set(std::move(port)); }

bool FakeRestorePoints::Probe(std::uint32_t& status) {
  // The countdown runs only after Enable. With enableAfterPolls 2, two probes fail while it drops
  // to 0, and the third switches the service on.
  if (!enabled && fEnabling && enableAfterPolls-- <= 0) enabled = true;
  if (!enabled) return status = 1058, false;   // ERROR_SERVICE_DISABLED
  if (probeFailure) return status = probeFailure, false;
  status = 0;
  return true;
}

std::uint32_t FakeRestorePoints::Remove(std::uint32_t sequenceNumber) {
  for (auto it = points.begin(); it != points.end(); ++it) {
    if (static_cast<std::uint32_t>(it->SequenceNumber) == sequenceNumber) {
      points.erase(it);
      return 0;
    }
  }
  return 13;   // ERROR_INVALID_DATA: the sequence number is invalid
}

bool FakeRestorePoints::CreatePoint(std::wstring_view description, std::uint32_t type, std::uint32_t event,
                                    std::uint32_t& returnValue) {
  if (!wmiWorks) return false;
  // A refused creation still returns true, because the call itself went through; the refusal is in
  // returnValue.
  returnValue = enabled ? createResult : 1058;
  if (returnValue == 0) {
    TRawRestorePoint p;
    p.Description = description;
    p.RestorePointType = type;
    p.EventType = event;
    // Numbering follows the last point in the list, so removing the newest one frees its number
    // for the next creation.
    p.SequenceNumber = points.empty() ? 1 : points.back().SequenceNumber + 1;
    p.timeOk = true;
    p.CreationTime = NowLocal();
    points.push_back(p);
  }
  return true;
}

bool FakeRestorePoints::Restore(std::uint32_t sequenceNumber, std::uint32_t& returnValue) {
  if (!wmiWorks) return false;
  // The request is recorded whatever the scripted result, and the number is not looked up among
  // the points.
  restored.push_back(sequenceNumber);
  returnValue = restoreResult;
  return true;
}

bool FakeRestorePoints::Enable(std::wstring_view, std::uint32_t& returnValue) {
  if (!wmiWorks) return false;
  fEnabling = true;
  returnValue = 0;
  return true;
}

bool FakeRestorePoints::List(std::vector<TRawRestorePoint>& out) {
  if (!wmiWorks) return false;
  out.insert(out.end(), points.begin(), points.end());
  return true;
}

}  // namespace hw
