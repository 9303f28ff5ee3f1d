/*
 * Answers the tuneup ports from public fields that a test fills in, without asking the system.
 * Sticky-key writes land in the same field that reads return, so code that checks its own write by
 * reading it back sees the new flags.
 */
#include "tuneup/FakeTuneup.h"

namespace hw {

bool FakeTuneupSystem::GetStickyKeys(std::uint32_t& flags, std::uint32_t* lastError) {
  if (!stickyReadable) {
    if (lastError) *lastError = 1439;
    return false;
  }
  flags = stickyFlags;
  return true;
}

bool FakeTuneupSystem::SetStickyKeys(std::uint32_t flags, std::uint32_t* lastError) {
  if (!stickyWritable) {
    if (lastError) *lastError = 1439;
    return false;
  }
  stickyFlags = flags;
  return true;
}

bool FakeMachineProbes::Volumes(std::vector<std::wstring>& names) {
  names.clear();
  if (!volumeFunctions) return false;
  for (const auto& [name, disks] : volumes) names.push_back(name);
  return true;
}

bool FakeMachineProbes::VolumeDisks(std::wstring_view volume, std::vector<std::uint32_t>& out) {
  const auto it = volumes.find(std::wstring(volume));
  if (it == volumes.end()) return false;
  out = it->second;
  return true;
}

bool FakeMachineProbes::ReadDisk(std::uint32_t disk, TDiskAnswers& answers) {
  // Logged before the lookup, so attempts on unknown disks and on disks that do not open show up
  // too.
  diskReads.push_back(disk);
  const auto it = disks.find(disk);
  if (it == disks.end() || !it->second.opens) return false;
  answers = it->second.answers;
  return true;
}

std::uint32_t FakeMachineProbes::SeekPenalty(std::uint32_t disk, bool& incurs) {
  seekQueries.push_back(disk);
  const auto it = disks.find(disk);
  if (it == disks.end()) return 2;
  // Filled in whatever the status, so a caller has to test for 0 first.
  incurs = it->second.incursSeekPenalty;
  return it->second.seekStatus;
}

}  // namespace hw
