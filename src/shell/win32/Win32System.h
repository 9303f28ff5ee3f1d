/*
 * Declares the Windows side of the SystemPort interface, so callers can query and drive the system
 * through the base class without touching Windows types. Text crosses the boundary as wide
 * strings, while windows and message parameters travel as plain integers. Several queries return a
 * bool and deliver their value through a reference parameter. The only data the object holds
 * itself is a list of untyped handles and a lock.
 */
#pragma once
// The system port over kernel32, advapi32, user32, shell32 and ntdll.
// Entry points that older systems lack are looked up at run time.
#include <mutex>
#include <vector>

#include "shell/SystemPort.h"

namespace hw {

class Win32System : public SystemPort {
 public:
  ~Win32System() override;

  OsVersion Version() override;
  bool IsWow64Process(bool& wow64) override;
  bool NativeArchitecture(std::uint16_t& arch) override;
  // Settled when the program is built: pointers take 4 bytes in a 32-bit build, so the answer is
  // false there even on 64-bit Windows.
  bool Is64BitProcess() override { return sizeof(void*) == 8; }
  bool IsAdministrator() override;
  std::uint64_t PhysicalMemoryBytes() override;
  std::uint32_t AnsiCodePage() override;
  std::uint16_t UserUiLanguage() override;
  void ThousandsAndDecimalSeparators(wchar_t& thousands, wchar_t& decimal) override;
  std::string ToAnsiCodePage(std::wstring_view text) override;
  std::wstring FromAnsiCodePage(std::string_view bytes) override;
  std::wstring CreateGuid() override;
  void BeginWorkerThread() override;
  void EndWorkerThread() override;
  std::wstring ProgramFile() override;

  // lastError may be left out, so an implementation has to accept null. Default arguments come
  // from the static type of the call, so this default must stay equal to the one in SystemPort.
  std::uint32_t FileAttributes(std::wstring_view path, std::uint32_t* lastError = nullptr) override;
  bool SetFileAttributes(std::wstring_view path, std::uint32_t attributes) override;
  std::uint32_t DriveType(std::wstring_view root) override;
  std::wstring QueryDosDevice(std::wstring_view drive) override;
  bool DisableFsRedirection() override;
  bool RevertFsRedirection() override;
  // The Windows headers define a macro with this name, as they do for SetFileAttributes. Base,
  // override and callers must all be compiled with the macro in the same state, or their names no
  // longer match.
  bool DeleteFile(std::wstring_view path, std::uint32_t* lastError = nullptr) override;
  bool NtDeleteFile(std::wstring_view path) override;
  std::uint32_t OpenExclusive(std::wstring_view path) override;
  bool FindFileSize(std::wstring_view path, std::uint64_t& size) override;
  bool FileVersion(std::wstring_view path, TFixedFileVersion& version) override;

  std::wstring KnownFolder(std::wstring_view guidText) override;
  std::wstring SpecialFolder(int csidl) override;
  std::wstring GetEnv(std::wstring_view name) override;
  std::vector<std::pair<std::wstring, std::wstring>> Environment() override;
  std::wstring ExpandEnvironment(std::wstring_view text, bool& fits) override;
  std::wstring TempFolder() override;
  std::wstring WindowsFolder() override;
  std::wstring SystemFolder() override;

  std::int64_t RunHidden(std::wstring_view commandLine, int showMode, std::uint32_t timeoutMs) override;
  std::int64_t RunHiddenPumping(std::wstring_view commandLine, int showMode) override;
  bool EnablePrivilege(std::wstring_view name, bool enable) override;
  void TrimWorkingSet() override;
  bool Reboot() override;
  bool ShellOpen(std::wstring_view file, std::wstring_view parameters, std::wstring_view folder) override;
  bool CreateShortcut(std::wstring_view target, std::wstring_view arguments, std::wstring_view workDir,
                      std::wstring_view linkFile, std::wstring_view icon) override;
  void DebugOutput(std::wstring_view text) override;

  std::uint32_t CreateNamedMutex(std::wstring_view name) override;
  // Pointer-sized, so a window handle fits without loss in both 32-bit and 64-bit builds.
  std::uintptr_t FindTopWindow(std::wstring_view className) override;
  void SwitchToWindow(std::uintptr_t window) override;
  bool PostToWindow(std::uintptr_t window, std::uint32_t message, std::uintptr_t wParam,
                    std::intptr_t lParam) override;

 private:
  // A std::mutex cannot be copied, which makes the whole class non-copyable and keeps a second
  // object from holding the same handles.
  std::mutex fLock;
  std::vector<void*> fMutexes;   // held until the process ends
};

// FormatMessageW text for a Win32 status code (the system-message source).
std::wstring Win32SystemMessage(std::int32_t code);

}  // namespace hw
