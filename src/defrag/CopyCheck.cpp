/*
 * Compares a compacted hive file with the live key by reducing each to a digest. The copy is read
 * and parsed first, so a broken file is refused before the live tree is walked. Each early return
 * leaves ok false and gives the reason in problem; ok is set only after the digests match.
 */
#include "defrag/CopyCheck.h"

#include "defrag/LiveKeyPort.h"

#include "registry/RegistryPort.h"
#include "registry/hive/HiveReader.h"
#include "registry/hive/HiveTree.h"
#include "shell/FileSystemPort.h"

namespace hw {
namespace {

std::wstring Counts(const hive::TreeDigest& d) {
  return std::to_wstring(d.keys) + L" keys, " + std::to_wstring(d.values) + L" values";
}

}  // namespace

TCopyCheck CheckCompactCopy(std::wstring_view copyFile, RegHandle liveKey) {
  TCopyCheck check;
  Bytes bytes;
  std::uint32_t error = 0;
  if (!FileSystem().ReadFile(copyFile, bytes, &error)) {
    check.problem = L"the copy cannot be read (error " + std::to_wstring(error) + L")";
    return check;
  }
  hive::HiveReader reader;
  std::wstring walkError;
  if (!reader.Open(std::move(bytes)) || !hive::DigestOfHive(reader, check.copy, walkError)) {
    // walkError is filled by the digest walk; if it is empty, the reader's own error is used, as
    // when Open failed and the walk never ran.
    check.problem = L"the copy is no sound hive: " + (walkError.empty() ? reader.Error() : walkError);
    return check;
  }
  // Volatile keys are never saved and links are followed by the registry
  // functions; both are left out on each side.
  const auto leaveOut = [](RegHandle key) {
    const LiveKeyPort::Kind kind = LiveKeys().KindOf(key);
    return kind == LiveKeyPort::Kind::Volatile || kind == LiveKeyPort::Kind::Link;
  };
  hive::TreeKey live;
  RegStatus status = 0;
  if (!hive::ReadTree(Registry(), liveKey, live, status, nullptr, leaveOut)) {
    check.problem = L"the live hive cannot be read whole (error " + std::to_wstring(status) + L")";
    return check;
  }
  check.live = hive::DigestOfTree(live);
  if (!(check.copy == check.live)) {
    // Equal counts do not suffice: two trees of 120 keys and 300 values can differ in one value's
    // bytes, and then the text adds that the contents differ.
    check.problem = L"the copy holds " + Counts(check.copy) + L", the live hive " + Counts(check.live) +
                    (check.copy.keys == check.live.keys && check.copy.values == check.live.values
                         ? L", with different contents"
                         : L"");
    return check;
  }
  check.ok = true;
  return check;
}

}  // namespace hw
