#pragma once
// System restore points for the rest of the program: whether System
// Restore exists here and is switched on, switching it on, creating,
// listing and restoring points, and the status texts. Every failure comes
// back as false (or the worker's -1); nothing here shows a message.
// Thread use: the checks and WMI operations run on any thread (the worker,
// the restore-point lister); the client-loaded flag is written on the
// window thread and read by workers after it is set.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "shell/DateTime.h"
#include "shell/Messenger.h"

namespace hw {

struct TRestorePointInfo {
  std::wstring Description;        // "%-15s"
  std::uint32_t RestorePointType = 0;
  std::uint32_t EventType = 0;
  std::int64_t SequenceNumber = 0;
  TDateTime CreationTime = 0;      // local
};

enum TWorkType { wtCreate, wtRestore };

inline constexpr std::wstring_view kRestorePointName = L"Created by Hivewarden";
inline constexpr std::uint32_t kApplicationInstall = 0, kBeginSystemChange = 100, kCancelledOperation = 13;
inline constexpr std::uint32_t kWmClose = 0x0010;
inline constexpr std::intptr_t kBusyHintCloseCode = 12345;

bool IsSysRestoreSupported();
bool LoadSrClient();
// Module start-up: when System Restore is supported, loads the client and
// sets the flag below from the result.
void InitSrClient();
// The process-wide client-loaded flag (set at start-up and by callers that
// found it false and loaded the client again).
bool SrClientLoaded();
void SetSrClientLoaded(bool loaded);
// Any probe failure other than 1058 (service disabled) still counts as
// enabled; `status` then holds its text.
bool IsSysRestoreEnabled(std::wstring& status);
bool EnableSysRestore(const std::wstring& drive);
bool CreateSysRestorePoint(const std::wstring& description, std::uint32_t type, std::uint32_t event);
bool RestoreSysRestorePoint(std::int64_t sequenceNumber);
// Appends the points (cancelled operations skipped); false when the walk
// was stopped by an error, keeping what was appended.
bool ListSysRestorePoints(std::vector<TRestorePointInfo>& list);
// On Windows 8 and later: "SystemRestorePointCreationFrequency" and
// "ScopeSnapshots" become REG_DWORD 0, so a point can follow another at once.
void AllowFrequentRestorePoints();
std::wstring SrStatusText(std::int32_t code);
// SRRemoveRestorePoint with the low 32 bits; 0 or a status code.
std::uint32_t RemoveSysRestorePoint(std::int64_t sequenceNumber);

// The pauses of enabling (100 x 100 ms) and after creation on Windows 10
// (5000 ms); tests replace the sleep.
void SetRestoreSleep(std::function<void(std::uint32_t ms)> sleep);

// Creates or restores a point on its own thread, then posts WM_CLOSE with
// wParam = 0 or -1 and lParam 12345 to the busy hint `fShowWin`.
class TSystemRestoreWorker {
 public:
  TSystemRestoreWorker(TWorkType worktype, std::int64_t seqnum, WindowHandle hintWin, std::wstring pointName);
  // Runs the job on a new thread that ends by itself (the object is copied into it).
  void Start();
  // The job itself, on the calling thread; returns fErrorCode.
  std::int32_t Execute();

 private:
  TWorkType fWorkType;
  std::int64_t fseqnum;
  WindowHandle fShowWin;
  std::int32_t fErrorCode = 0;
  std::wstring FPointName;
};

}  // namespace hw
