#pragma once
// A system whose answers a test sets: version, bitness, administrator flag,
// files and their attributes, drives, folders and environment. Files named
// here exist for FileAttributes; plain file I/O stays with the file-system port.
#include <atomic>
#include <functional>
#include <map>
#include <mutex>

#include "shell/SystemPort.h"

namespace hw {

class FakeSystem : public SystemPort {
 public:
  FakeSystem();

  // --- Test controls (call before sharing the fake with a worker) ---
  OsVersion version{true, 10, 0, 19045};
  bool wow64 = false;
  bool hasWow64Entry = true;
  std::uint16_t nativeArch = kArchAmd64;
  bool is64BitProcess = true;
  bool admin = true;
  std::uint64_t physicalMemory = 8ull << 30;
  std::uint32_t ansiCodePage = 1252;
  std::uint16_t uiLanguage = 0x0409;
  wchar_t thousandsSeparator = L',', decimalSeparator = L'.';
  std::wstring windowsFolder = L"C:\\Windows";
  std::wstring systemFolder = L"C:\\Windows\\system32";
  std::wstring tempFolder = L"C:\\Users\\User\\AppData\\Local\\Temp\\";
  std::wstring programFile = L"C:\\Program Files\\Hivewarden\\hivewarden.exe";
  std::map<std::wstring, std::wstring> knownFolders;   // upper-cased GUID text -> path
  std::map<int, std::wstring> specialFolders;          // CSIDL -> path
  std::function<std::int64_t(std::wstring_view)> onRun;   // default: -1 (cannot start)
  std::vector<std::wstring> ranCommands;
  std::vector<std::wstring> shellOpened;
  std::vector<std::wstring> debugLines;

  void SetEnv(std::wstring_view name, std::wstring_view value);
  // A file or folder that exists, with its attributes (0x10 folder, 0x80 normal).
  void AddFile(std::wstring_view path, std::uint32_t attributes = 0x80);
  void AddFolder(std::wstring_view path) { AddFile(path, 0x10); }
  // A path whose test fails with this error (5 denied, 3 path not found ...).
  void SetFileError(std::wstring_view path, std::uint32_t error);
  void SetDrive(wchar_t letter, std::uint32_t driveType, std::wstring_view device = L"");
  // Size reported by FindFileSize for a file added with AddFile (default 0).
  void SetFileSize(std::wstring_view path, std::uint64_t size);
  // Another handle holds the file: OpenExclusive gives 32.
  void SetFileInUse(std::wstring_view path, bool inUse = true);
  // A version resource for a file added with AddFile.
  void SetFileVersion(std::wstring_view path, const TFixedFileVersion& version);
  bool HasFile(std::wstring_view path) const;
  std::size_t FileQueries() const { return fFileQueries; }

  OsVersion Version() override { return version; }
  bool IsWow64Process(bool& w) override { w = wow64; return hasWow64Entry; }
  bool NativeArchitecture(std::uint16_t& a) override { a = nativeArch; return true; }
  bool Is64BitProcess() override { return is64BitProcess; }
  bool IsAdministrator() override { return admin; }
  std::uint64_t PhysicalMemoryBytes() override { return physicalMemory; }
  std::uint32_t AnsiCodePage() override { return ansiCodePage; }
  std::uint16_t UserUiLanguage() override { return uiLanguage; }
  void ThousandsAndDecimalSeparators(wchar_t& t, wchar_t& d) override { t = thousandsSeparator; d = decimalSeparator; }
  // Another code page than Windows-1252 (a test sets both directions).
  std::function<std::string(std::wstring_view)> toAnsi;
  std::function<std::wstring(std::string_view)> fromAnsi;
  std::string ToAnsiCodePage(std::wstring_view text) override { return toAnsi ? toAnsi(text) : ToAnsi(text); }
  std::wstring FromAnsiCodePage(std::string_view bytes) override { return fromAnsi ? fromAnsi(bytes) : FromAnsi(bytes); }
  // GUIDs "{00000000-0000-4000-8000-00000000000N}", N counting from 1;
  // none at all with noGuids.
  std::wstring CreateGuid() override;
  int guidsMade = 0;
  bool noGuids = false;
  // Worker threads that began and have not ended yet, and all that began.
  std::atomic<int> workersInside{0}, workersBegun{0};
  void BeginWorkerThread() override { ++workersInside; ++workersBegun; }
  void EndWorkerThread() override { --workersInside; }
  std::wstring ProgramFile() override { return programFile; }

  std::uint32_t FileAttributes(std::wstring_view path, std::uint32_t* lastError = nullptr) override;
  bool SetFileAttributes(std::wstring_view path, std::uint32_t attributes) override;
  std::uint32_t DriveType(std::wstring_view root) override;
  std::wstring QueryDosDevice(std::wstring_view drive) override;
  bool DisableFsRedirection() override { ++redirectionOff; return true; }
  bool RevertFsRedirection() override { --redirectionOff; return true; }
  int redirectionOff = 0;

  bool DeleteFile(std::wstring_view path, std::uint32_t* lastError = nullptr) override;
  bool NtDeleteFile(std::wstring_view path) override { return DeleteFile(path); }
  std::uint32_t OpenExclusive(std::wstring_view path) override;
  bool FindFileSize(std::wstring_view path, std::uint64_t& size) override;
  bool FileVersion(std::wstring_view path, TFixedFileVersion& version) override;

  std::wstring KnownFolder(std::wstring_view guidText) override;
  std::wstring SpecialFolder(int csidl) override;
  std::wstring GetEnv(std::wstring_view name) override;
  std::vector<std::pair<std::wstring, std::wstring>> Environment() override;
  std::wstring ExpandEnvironment(std::wstring_view text, bool& fits) override;
  std::wstring TempFolder() override { return tempFolder; }
  std::wstring WindowsFolder() override { return windowsFolder; }
  std::wstring SystemFolder() override { return systemFolder; }

  std::int64_t RunHidden(std::wstring_view commandLine, int showMode, std::uint32_t timeoutMs) override;
  std::int64_t RunHiddenPumping(std::wstring_view commandLine, int showMode) override;
  bool EnablePrivilege(std::wstring_view name, bool enable) override;
  std::vector<std::wstring> enabledPrivileges;
  void TrimWorkingSet() override {}
  bool Reboot() override { ++reboots; return true; }
  int reboots = 0;
  bool ShellOpen(std::wstring_view file, std::wstring_view parameters, std::wstring_view folder) override;
  bool CreateShortcut(std::wstring_view target, std::wstring_view arguments, std::wstring_view workDir,
                      std::wstring_view linkFile, std::wstring_view icon) override;
  std::vector<std::wstring> shortcuts;
  void DebugOutput(std::wstring_view text) override;

  // Single instance: mutex names already created (a second creation gives 183),
  // top-level windows by class name, and what was switched to and posted.
  struct Posted {
    std::uintptr_t window;
    std::uint32_t message;
    std::uintptr_t wParam;
    std::intptr_t lParam;
  };
  std::vector<std::wstring> mutexes;
  std::map<std::wstring, std::uintptr_t> windows;   // upper-cased class name -> handle
  std::vector<std::uintptr_t> switchedTo;
  std::vector<Posted> posted;
  std::uint32_t CreateNamedMutex(std::wstring_view name) override;
  std::uintptr_t FindTopWindow(std::wstring_view className) override;
  void SwitchToWindow(std::uintptr_t window) override;
  bool PostToWindow(std::uintptr_t window, std::uint32_t message, std::uintptr_t wParam,
                    std::intptr_t lParam) override;

 private:
  mutable std::mutex fLock;
  std::map<std::wstring, std::wstring> fEnv;            // upper-cased name -> value (name case kept in fEnvNames)
  std::map<std::wstring, std::wstring> fEnvNames;
  std::map<std::wstring, std::uint32_t> fFiles;         // upper-cased path -> attributes
  std::map<std::wstring, std::uint32_t> fFileErrors;
  std::map<std::wstring, TFixedFileVersion> fFileVersions;   // upper-cased path -> version
  std::map<std::wstring, std::uint64_t> fFileSizes;
  std::map<std::wstring, bool> fInUse;
  std::map<wchar_t, std::pair<std::uint32_t, std::wstring>> fDrives;
  std::size_t fFileQueries = 0;
};

}  // namespace hw
