// Sound event and audio policy store checks (category 12).
#include <string>
#include <vector>

#include "registry/RegHelpers.h"
#include "scanner/FileRefs.h"
#include "scanner/checks/Checks.h"
#include "scanner/checks/KeyRead.h"
#include "scanner/checks/SystemReasons.h"
#include "shell/Regex.h"
#include "shell/Text.h"

namespace hw {

// Finds sound entries whose file is gone. The event check walks a whole key tree with its own
// stack and tests the default value of keys without sub-keys, leaving the verdict to
// ReportIfMissing. The audio policy check looks at one level only, turns a device path in the
// default value into a drive path and reports by itself.
void CheckSoundEvents(TRegScanner& s, const TScanHive& hive, std::wstring_view key) {
  const std::wstring user = hive.UserName();
  const TScanHive bare{hive.root, L"", nullptr};
  // Depth-first without recursion: hostile trees may nest deeply.
  std::vector<std::wstring> pending;
  {
    std::vector<std::wstring> top;
    RegSubKeyNames(hive.root, hive.Key(key), top);
    // The stack is emptied from its back, so names go on in reverse: A, B, C are pushed as C, B,
    // A, and A is visited first, with all below it before B.
    for (auto it = top.rbegin(); it != top.rend(); ++it) pending.push_back(hive.Key(key) + L"\\" + *it);
  }
  while (!pending.empty()) {
    if (s.Aborted()) return;
    // The string is moved out before pop_back destroys its element; a reference would not survive
    // that or the pushes below.
    const std::wstring path = std::move(pending.back());
    pending.pop_back();
    s.SetCurKey(bare.FullPath(path), true);
    TKeyRead k(hive.root, path);
    std::vector<std::wstring> subs = k.SubKeyNames();
    if (!subs.empty()) {
      for (auto it = subs.rbegin(); it != subs.rend(); ++it) pending.push_back(path + L"\\" + *it);
      continue;
    }
    const std::wstring text = k.Text(L"");
    TProblem p;
    p.root = hive.root;
    p.key = path;
    p.data = text;
    p.user = user;
    ReportIfMissing(s, p, ExtractFileRef(text, hive.Expand()), sysreason::SoundFileNotExist);
  }
}

void CheckAudioPolicyStore(TRegScanner& s, const TScanHive& hive, std::wstring_view key) {
  const std::wstring at = hive.Key(key);
  const std::wstring user = hive.UserName();
  std::vector<std::wstring> entries;
  RegSubKeyNames(hive.root, at, entries);
  for (const std::wstring& name : entries) {
    if (s.Aborted()) return;
    const std::wstring sub = at + L"\\" + name;
    s.SetCurKey(hive.FullPath(std::wstring(key) + L"\\" + name), true);
    TKeyRead k(hive.root, sub);
    const std::wstring text = k.Text(L"");
    // "...|\Device\HarddiskVolume2\Program Files\App\app.exe%b{...}"
    const std::wstring device = RegexFirstGroup(L"\\|(\\\\Device\\\\[^\\\\]+)\\\\", text);
    // For the sample above, device is "\Device\HarddiskVolume2" and rest is "Program
    // Files\App\app.exe", which ends before the percent sign.
    const std::wstring rest = RegexFirstGroup(L"\\|\\\\Device\\\\[^\\\\]+\\\\([^%]+)%", text);
    if (device.empty()) continue;
    const std::wstring devicePath = device + L"\\" + rest;
    const std::wstring path = DosPathFromDevicePath(devicePath);
    if (path == devicePath || FileExistsEx(path)) continue;   // no drive for the device, or present
    TProblem p;
    p.root = hive.root;
    p.key = sub;
    p.data = text;
    p.user = user;
    p.removal = ttRegKey;
    p.reason = sysreason::AudioFileNotExist;
    p.params = path;
    Report(s, p);
  }
}

}  // namespace hw
