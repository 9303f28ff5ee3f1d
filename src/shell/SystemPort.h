#pragma once
// What the shell, the scanner and the tuneup engine ask of Windows besides
// the registry and plain file I/O. Each call has the meaning of the Win32
// function named beside it.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "shell/Codec.h"
#include "shell/ProgramVersion.h"

namespace hw {

struct OsVersion {
  bool known = false;            // RtlGetVersion could be called
  std::uint32_t major = 0, minor = 0, build = 0;
};

// Processor architectures of GetNativeSystemInfo.
inline constexpr std::uint16_t kArchIntel = 0, kArchItanium = 6, kArchAmd64 = 9, kArchArm64 = 12;

class SystemPort {
 public:
  virtual ~SystemPort() = default;

  // --- Machine and process -------------------------------------------
  virtual OsVersion Version() = 0;                              // RtlGetVersion
  virtual bool IsWow64Process(bool& wow64) = 0;                 // false: entry point missing
  virtual bool NativeArchitecture(std::uint16_t& arch) = 0;     // GetNativeSystemInfo; false: missing
  virtual bool Is64BitProcess() = 0;                            // this build's own bitness
  virtual bool IsAdministrator() = 0;                           // token groups hold Administrators
  virtual std::uint64_t PhysicalMemoryBytes() = 0;              // GlobalMemoryStatusEx
  virtual std::uint32_t AnsiCodePage() = 0;                     // GetACP
  virtual std::uint16_t UserUiLanguage() = 0;                   // GetUserDefaultUILanguage
  virtual void ThousandsAndDecimalSeparators(wchar_t& thousands, wchar_t& decimal) = 0;
  // Text in the system's ANSI code page and back (WideCharToMultiByte /
  // MultiByteToWideChar with CP_ACP); characters it lacks become "?".
  // The portable default is Windows-1252.
  virtual std::string ToAnsiCodePage(std::wstring_view text) { return ToAnsi(text); }
  virtual std::wstring FromAnsiCodePage(std::string_view bytes) { return FromAnsi(bytes); }
  // A new GUID from the system's generator (CoCreateGuid), braced upper-case
  // text; empty when the system gives none.
  virtual std::wstring CreateGuid() { return {}; }
  // Called by a worker thread on itself when it starts and before it ends:
  // the shell calls it makes need COM on that thread (CoInitializeEx).
  virtual void BeginWorkerThread() {}
  virtual void EndWorkerThread() {}
  virtual std::wstring ProgramFile() = 0;                       // GetModuleFileNameW(NULL), full length

  // --- Files beyond plain I/O ------------------------------------------
  // GetFileAttributesW; 0xFFFFFFFF (INVALID_FILE_ATTRIBUTES) with lastError when absent.
  virtual std::uint32_t FileAttributes(std::wstring_view path, std::uint32_t* lastError = nullptr) = 0;
  virtual bool SetFileAttributes(std::wstring_view path, std::uint32_t attributes) = 0;
  virtual std::uint32_t DriveType(std::wstring_view root) = 0;  // GetDriveTypeW: 0..6
  virtual std::wstring QueryDosDevice(std::wstring_view drive) = 0;   // "C:" -> "\Device\HarddiskVolume1"
  virtual bool DisableFsRedirection() = 0;                      // Wow64EnableWow64FsRedirection(FALSE)
  virtual bool RevertFsRedirection() = 0;
  virtual bool DeleteFile(std::wstring_view path, std::uint32_t* lastError = nullptr) = 0;   // DeleteFileW
  // NtDeleteFile on the NT form of the path (RtlDosPathNameToNtPathName_U), case-insensitive.
  virtual bool NtDeleteFile(std::wstring_view path) = 0;
  // CreateFileW for reading and writing without sharing: 0 when it opened, else the last error
  // (32 ERROR_SHARING_VIOLATION when another handle holds the file).
  virtual std::uint32_t OpenExclusive(std::wstring_view path) = 0;
  virtual bool FindFileSize(std::wstring_view path, std::uint64_t& size) = 0;   // FindFirstFileW
  // GetFileVersionInfoW + VerQueryValueW("\"): the fixed file version;
  // false when the file is missing or has no version resource.
  virtual bool FileVersion(std::wstring_view path, TFixedFileVersion& version) = 0;

  // --- Folders and environment ------------------------------------------
  virtual std::wstring KnownFolder(std::wstring_view guidText) = 0;    // SHGetKnownFolderPath
  virtual std::wstring SpecialFolder(int csidl) = 0;                    // SHGetSpecialFolderLocation
  virtual std::wstring GetEnv(std::wstring_view name) = 0;              // empty when unset
  virtual std::vector<std::pair<std::wstring, std::wstring>> Environment() = 0;
  virtual std::wstring ExpandEnvironment(std::wstring_view text, bool& fits) = 0;   // ExpandEnvironmentStringsW, 1024 chars
  virtual std::wstring TempFolder() = 0;                                // GetTempPathW, long form
  virtual std::wstring WindowsFolder() = 0;                             // GetWindowsDirectoryW
  virtual std::wstring SystemFolder() = 0;                              // GetSystemDirectoryW

  // --- Processes, privileges, shell ---------------------------------------
  // CreateProcessW hidden; exit code, the wait status when not ended, -1 when it cannot start.
  virtual std::int64_t RunHidden(std::wstring_view commandLine, int showMode, std::uint32_t timeoutMs) = 0;
  virtual std::int64_t RunHiddenPumping(std::wstring_view commandLine, int showMode) = 0;
  virtual bool EnablePrivilege(std::wstring_view name, bool enable) = 0;
  virtual void TrimWorkingSet() = 0;
  virtual bool Reboot() = 0;                                             // never called by tests
  virtual bool ShellOpen(std::wstring_view file, std::wstring_view parameters, std::wstring_view folder) = 0;
  virtual bool CreateShortcut(std::wstring_view target, std::wstring_view arguments, std::wstring_view workDir,
                              std::wstring_view linkFile, std::wstring_view icon) = 0;
  virtual void DebugOutput(std::wstring_view text) = 0;                 // OutputDebugStringW

  // --- Single instance ------------------------------------------------------
  // CreateMutexW (default security, not owned); the handle is kept until the
  // process ends. 0 for a new mutex, 183 when it existed, else the error.
  virtual std::uint32_t CreateNamedMutex(std::wstring_view name) = 0;
  virtual std::uintptr_t FindTopWindow(std::wstring_view className) = 0;   // FindWindowW(class, NULL); 0: none
  virtual void SwitchToWindow(std::uintptr_t window) = 0;                  // SwitchToThisWindow(window, FALSE)
  virtual bool PostToWindow(std::uintptr_t window, std::uint32_t message, std::uintptr_t wParam,
                            std::intptr_t lParam) = 0;                       // PostMessageW
};

SystemPort& System();
void SetSystem(std::shared_ptr<SystemPort> port);

// Text as bytes of the system's ANSI code page (files for people to read:
// the scan report, the error log).
Bytes EncodeSystemAnsi(std::wstring_view text);

// BeginWorkerThread on construction, EndWorkerThread on destruction; a
// worker holds one for its whole run.
class TWorkerThreadScope {
 public:
  TWorkerThreadScope() { System().BeginWorkerThread(); }
  ~TWorkerThreadScope() { System().EndWorkerThread(); }
  TWorkerThreadScope(const TWorkerThreadScope&) = delete;
  TWorkerThreadScope& operator=(const TWorkerThreadScope&) = delete;
};

}  // namespace hw
