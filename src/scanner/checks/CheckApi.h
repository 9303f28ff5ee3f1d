#pragma once
// What a category check sees of the scanner: the hive it runs on, the
// reasons it reports, and the report, progress and abort calls.
//
// A check:
//   - shows each key it examines with s.SetCurKey(fullPath, counted);
//   - stops its walk as soon as s.Aborted() is true;
//   - reports through Report(...) (or s.AddResult directly), which applies
//     the result filter, the exclusions and the scan level;
//   - reads keys through the one-shot helpers of registry/RegHelpers.h or a
//     short-lived TOrvaRegistry, and file references through scanner/FileRefs.h.
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "registry/RegTypes.h"
#include "registry/UserList.h"
#include "scanner/RegScanner.h"
#include "scanner/ScanSnapshot.h"
#include "scanner/ScanTypes.h"

namespace hw {

// Where a per-user (or machine) check runs: a root and a key path below it
// that the check's own paths are appended to. The current user is
// HKEY_CURRENT_USER with an empty base; another profile is HKEY_USERS with
// base "<SID>" and `user` set; the machine is HKEY_LOCAL_MACHINE.
struct TScanHive {
  RegHandle root = HKEY_CURRENT_USER_;
  std::wstring base;                 // no leading or trailing backslash; may be empty
  const TUserInfo* user = nullptr;   // another profile; nullptr: the current user or the machine

  // base + "\" + rel (or rel alone when base is empty).
  std::wstring Key(std::wstring_view rel) const;
  // Root name + "\" + Key(rel), for SetCurKey.
  std::wstring FullPath(std::wstring_view rel) const;
  // The name that goes into results: empty for the current user (AddResult fills it in).
  std::wstring UserName() const { return user ? user->UserName : std::wstring(); }
  // ExtractFileRef's `expand`: environment variables are the current user's.
  bool Expand() const { return user == nullptr; }
};

TScanHive MachineHive();       // HKEY_LOCAL_MACHINE
TScanHive CurrentUserHive();   // HKEY_CURRENT_USER
TScanHive ClassesHive();       // HKEY_CLASSES_ROOT
// The checked profiles that are not the current user and whose
// HKEY_USERS\<SID> opens for reading (or is access-denied), in list order.
std::vector<TScanHive> OtherUserHives();

// HKEY_CLASSES_ROOT's top-level key names: within a scan, the one listing
// that scan shares between its categories; outside a scan, listed now.
// The listing ends early when the scan is aborted.
TKeyNamesPtr ClassRootNames(TRegScanner& s);
// RegKeyExistsOrDenied below HKEY_CLASSES_ROOT: within a scan each path is
// asked of the registry once; outside a scan, asked now.
bool ClassKeyExists(TRegScanner& s, std::wstring_view path);

// Patterns excluded while part of a check runs; removed again (first match
// by text) when the guard ends, also when a check fails.
class TTempExclusions {
 public:
  TTempExclusions(TRegScanner& s, std::vector<std::wstring> patterns);
  ~TTempExclusions();
  TTempExclusions(const TTempExclusions&) = delete;
  TTempExclusions& operator=(const TTempExclusions&) = delete;

 private:
  TRegScanner& fScanner;
  std::vector<std::wstring> fPatterns;
};

// A reason: its key in the language file's "ErrorMessage" section and its English text.
struct TReason {
  const wchar_t* id;
  const wchar_t* text;
};
namespace reason {
inline constexpr TReason FileNotExist{L"FileNotExist", L"File(Folder) does not exist."};
inline constexpr TReason FileNotExist1{
    L"FileNotExist1", L"File(Folder) does not exist, but drive \"%s\" is %s, recommend you ignore this error."};
inline constexpr TReason HelpFileNotExist{L"HFileNotExist", L"Help File(Folder) does not exist."};
inline constexpr TReason EmptyKey{L"EmptyKey", L"Empty Key"};
inline constexpr TReason EmptyKeys{L"EmptyKey", L"Empty Keys"};
}  // namespace reason

// One problem of the current category. `user` empty: the current user.
struct TProblem {
  RegHandle root = 0;
  std::wstring_view key;
  std::wstring_view value;
  std::wstring_view data;
  bool safe = true;
  TTrashType removal = ttRegValue;
  TReason reason{L"", L""};
  std::wstring_view params;
  std::wstring_view user;
  TScanType section = _None;   // _None: the current category
  // The check's own handle on `key`, opened with full access as the result
  // filter opens it (without the link option), or 0: the filter then
  // needs no open of its own. Used for value removals only.
  RegHandle openKey = 0;
};
void Report(TRegScanner& s, const TProblem& p);

// The drive rule: when the drive of `path` (its first three characters) is
// "Removable Disk" or "CD\DVD-ROM", reports FileNotExist1 (not safe, the
// drive letter and classification as parameters) and returns true; the
// caller then skips its existence test.
bool ReportDriveRule(TRegScanner& s, TProblem p, std::wstring_view path);
// "X,Classification" for FileNotExist1-style reasons.
std::wstring DriveHintParams(std::wstring_view path);
// The existence test, then the drive rule, for a path a check extracted: a
// file that is gone is reported as FileNotExist1 (never safe) when its
// drive is absent now or optical, else as `p` with `missing` and the path as
// parameters (unless `p` already carries parameters). A file that is there,
// also on a CD, is not reported. True when something was reported.
bool ReportIfMissing(TRegScanner& s, TProblem p, std::wstring_view path, const TReason& missing);

// The file-reference walk of a key tree: every value that names a missing
// file is reported (FileNotExist, or FileNotExist1 by the drive rule), then
// every sub-key is walked the same way. `user` nullptr: the current user.
struct TValueWalkOptions {
  // Called once the starting key's values were walked, with its counts
  // (none when they could not be read) and sub-key names (`listed` false
  // when they could not be listed); false ends the walk there.
  std::function<bool(const std::optional<RegKeyInfo>& info, const std::vector<std::wstring>& subKeys, bool listed)>
      afterStart;
  // The classes root's own walk keeps there the keys the snapshot asks for.
  TScanSnapshot* keepClassKeys = nullptr;
};
void CheckValueFileRefs(TRegScanner& s, RegHandle root, std::wstring_view key, const TUserInfo* user,
                        const TValueWalkOptions& options = {});

}  // namespace hw
