/*
 * Wraps another SystemPort and decides, call by call, whether the offline installation or the
 * running system answers. File queries and the drive-type query send their path through Map first,
 * so callers keep using the installation's own paths and need not know where it is mounted. File
 * deletion, attribute changes and reboot are refused here without reaching the wrapped port. Most
 * other calls, including the environment and system folders, are forwarded as they are and
 * describe the running system. The drive and root are set at construction and only read
 * afterwards.
 */
#pragma once
// The running system seen from an offline installation: paths on the drive
// the installation was on ("C:\Windows\...") are tested below the folder
// where that drive is now reachable (a mounted image, "D:\"), and that drive
// reports the folder's drive type. Everything else goes to the real system.
// Thread-safety: as the wrapped port.
#include <memory>

#include "shell/SystemPort.h"

namespace hw::hive {

class OfflineSystem : public SystemPort {
 public:
  // `root` is the folder standing for `systemDrive` ("C:"); a trailing backslash is added.
  OfflineSystem(std::shared_ptr<SystemPort> real, std::wstring_view systemDrive, std::wstring_view root);
  // One separator after the drive is dropped because the root already ends in one: with "C:" and
  // "D:\", "C:\Windows\a.dll" becomes "D:\Windows\a.dll" and "C:" alone becomes "D:\". Map a path
  // once only: with a root of "C:\mnt\", a second pass would turn "C:\mnt\a" into "C:\mnt\mnt\a".
  std::wstring Map(std::wstring_view path) const;

  OsVersion Version() override { return fReal->Version(); }
  bool IsWow64Process(bool& w) override { return fReal->IsWow64Process(w); }
  bool NativeArchitecture(std::uint16_t& a) override { return fReal->NativeArchitecture(a); }
  bool Is64BitProcess() override { return fReal->Is64BitProcess(); }
  bool IsAdministrator() override { return fReal->IsAdministrator(); }
  std::uint64_t PhysicalMemoryBytes() override { return fReal->PhysicalMemoryBytes(); }
  std::uint32_t AnsiCodePage() override { return fReal->AnsiCodePage(); }
  std::uint16_t UserUiLanguage() override { return fReal->UserUiLanguage(); }
  void ThousandsAndDecimalSeparators(wchar_t& t, wchar_t& d) override { fReal->ThousandsAndDecimalSeparators(t, d); }
  std::wstring ProgramFile() override { return fReal->ProgramFile(); }
  bool FileVersion(std::wstring_view path, TFixedFileVersion& v) override { return fReal->FileVersion(Map(path), v); }
  std::uint32_t FileAttributes(std::wstring_view path, std::uint32_t* lastError = nullptr) override {
    return fReal->FileAttributes(Map(path), lastError);
  }
  // Unlike DeleteFile, this refusal carries no error code; the return value is all the caller
  // gets.
  bool SetFileAttributes(std::wstring_view, std::uint32_t) override { return false; }
  std::uint32_t DriveType(std::wstring_view root) override { return fReal->DriveType(Map(root)); }
  // Does not go through Map, because Windows wants a bare "D:" here and Map would supply "D:\".
  std::wstring QueryDosDevice(std::wstring_view drive) override;
  bool DisableFsRedirection() override { return fReal->DisableFsRedirection(); }
  bool RevertFsRedirection() override { return fReal->RevertFsRedirection(); }
  // Nothing of the offline installation is changed.
  bool DeleteFile(std::wstring_view, std::uint32_t* lastError = nullptr) override {
    // The same code OfflineRegistry gives for a refused write, stored only if the caller asked for
    // it.
    if (lastError) *lastError = 5;
    return false;
  }
  bool NtDeleteFile(std::wstring_view) override { return false; }
  std::uint32_t OpenExclusive(std::wstring_view path) override { return fReal->OpenExclusive(Map(path)); }
  bool FindFileSize(std::wstring_view path, std::uint64_t& size) override { return fReal->FindFileSize(Map(path), size); }
  // A folder returned here belongs to the running system, yet if it lies on the offline drive
  // letter and is then passed to a file query above, Map moves it below the root.
  std::wstring KnownFolder(std::wstring_view g) override { return fReal->KnownFolder(g); }
  std::wstring SpecialFolder(int csidl) override { return fReal->SpecialFolder(csidl); }
  std::wstring GetEnv(std::wstring_view name) override { return fReal->GetEnv(name); }
  std::vector<std::pair<std::wstring, std::wstring>> Environment() override { return fReal->Environment(); }
  std::wstring ExpandEnvironment(std::wstring_view text, bool& fits) override {
    return fReal->ExpandEnvironment(text, fits);
  }
  std::wstring TempFolder() override { return fReal->TempFolder(); }
  std::wstring WindowsFolder() override { return fReal->WindowsFolder(); }
  std::wstring SystemFolder() override { return fReal->SystemFolder(); }
  std::int64_t RunHidden(std::wstring_view c, int s, std::uint32_t t) override { return fReal->RunHidden(c, s, t); }
  std::int64_t RunHiddenPumping(std::wstring_view c, int s) override { return fReal->RunHiddenPumping(c, s); }
  bool EnablePrivilege(std::wstring_view name, bool enable) override { return fReal->EnablePrivilege(name, enable); }
  void TrimWorkingSet() override { fReal->TrimWorkingSet(); }
  // Forwarding this would restart the running system, not the offline one.
  bool Reboot() override { return false; }
  bool ShellOpen(std::wstring_view f, std::wstring_view p, std::wstring_view d) override {
    return fReal->ShellOpen(f, p, d);
  }
  bool CreateShortcut(std::wstring_view t, std::wstring_view a, std::wstring_view w, std::wstring_view l,
                      std::wstring_view i) override {
    return fReal->CreateShortcut(t, a, w, l, i);
  }
  void DebugOutput(std::wstring_view text) override { fReal->DebugOutput(text); }
  std::uint32_t CreateNamedMutex(std::wstring_view name) override { return fReal->CreateNamedMutex(name); }
  std::uintptr_t FindTopWindow(std::wstring_view c) override { return fReal->FindTopWindow(c); }
  void SwitchToWindow(std::uintptr_t w) override { fReal->SwitchToWindow(w); }
  bool PostToWindow(std::uintptr_t w, std::uint32_t m, std::uintptr_t wp, std::intptr_t lp) override {
    return fReal->PostToWindow(w, m, wp, lp);
  }

 private:
  // Called without a null test throughout, so the constructor must be given a real port.
  std::shared_ptr<SystemPort> fReal;
  std::wstring fDrive;   // "C:"
  // Ends in a separator unless empty; empty turns mapping off.
  std::wstring fRoot;    // "D:\" or "Z:\mnt\image\"
};

}  // namespace hw::hive
