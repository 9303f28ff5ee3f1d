#pragma once
// The scan model shared by the scanner, its checks, the cleaner, the report
// and the windows. Ordinals are fixed: stored settings and other modules use them.
#include <cstdint>
#include <string>

#include "registry/RegTypes.h"

namespace hw {

enum TScanLevel : std::uint8_t { slNormal = 0, slSafe = 1, slDeep = 2 };

enum TJobStatus : std::uint8_t { SBusy = 0, SPause = 1, SStop = 2, SAborted = 3 };

// Category ids. `_SharedDLL` is the shared-DLL category (7): the plain
// spelling `_DLL` is a predefined macro of the Windows C runtime headers.
enum TScanType : std::uint8_t {
  _ACTIVEX = 0,
  _SoftWare = 1,
  _AppPath = 2,
  _FileType = 3,
  _HelpFiles = 4,
  _FWALL = 5,
  _Fonts = 6,
  _SharedDLL = 7,
  _MRU = 8,
  _Uninstall = 9,
  _StartMenu = 10,
  _Startup = 11,
  _Sound = 12,
  _IEUrl = 13,
  _IFEO = 14,
  _EMPTY = 15,
  _APP = 16,
  _Services = 17,
  _MUICache = 18,
  _ContextMenu = 19,
  _None = 20,
};
inline constexpr int kScanTypeCount = 20;   // ids 0..19

// Shared with the program's other cleaners; the registry scanner uses
// ttRegKey (the key with its subtree) and ttRegValue (one value).
enum TTrashType : std::uint8_t {
  ttFile = 0, ttLnk = 1, ttRegKey = 2, ttSQL = 3, ttIE = 4, ttBin = 5, ttStartMenu = 6,
  ttIECache = 7, ttTask = 8, ttWI = 9, ttRegCls = 10, ttAds = 11, ttMalware = 12, ttSafe = 13,
  ttOpt = 14, ttDNS = 15, ttIEPass = 16, ttNotify = 17, ttRegValue = 18,
};

// Where a problem is. `value` empty: the whole key, or the default value
// when RemoveType is ttRegValue.
struct TRegData {
  RegHandle root = 0;
  std::wstring key;     // below the root, no leading backslash
  std::wstring value;
  std::wstring Data;    // the value's data as text
  TTrashType RemoveType = ttRegKey;
};

// One problem found by a check.
struct TResultData {
  TRegData RegData;
  bool SafeToFix = false;
  TScanType ScanSection = _None;
  std::wstring StranSection;   // reason id: key in the language file's "ErrorMessage" section
  std::wstring StranPars;      // comma-separated parameters of the reason text
  std::wstring ErrorMsg;       // the reason text in English
  std::wstring User;           // profile whose hive holds the entry
  bool Checked = false;        // ticked for cleaning; set from SafeToFix when copied out
};

// Window messages of the scanner (2024) and the cleaner (2025): WM_USER + 1000 / + 1001.
namespace notice {
inline constexpr std::uint32_t kScanner = 2024;
inline constexpr std::uint32_t kCleaner = 2025;
inline constexpr std::uintptr_t kKeyExamined = 1025;     // lParam 1: counted
inline constexpr std::uintptr_t kCategoryStarted = 1026; // lParam: category id
inline constexpr std::uintptr_t kScanStarted = 1027;
inline constexpr std::uintptr_t kScanEnded = 1028;
inline constexpr std::uintptr_t kProblemFound = 1029;
}  // namespace notice

}  // namespace hw
