#pragma once
// The system questions a scan asks (files, drives, devices, folders,
// environment, rights) answered by Win32, for the console front end until
// the shell's full system adapter is installed in its place. Everything
// else keeps the fake's neutral answers.
#include "shell/FakeSystem.h"

namespace hw {

class HwcliSystem : public FakeSystem {
 public:
  OsVersion Version() override;
  bool IsWow64Process(bool& wow64) override;
  bool Is64BitProcess() override { return sizeof(void*) == 8; }
  bool IsAdministrator() override;
  std::uint32_t FileAttributes(std::wstring_view path, std::uint32_t* lastError = nullptr) override;
  std::uint32_t DriveType(std::wstring_view root) override;
  std::wstring QueryDosDevice(std::wstring_view drive) override;
  bool DisableFsRedirection() override;
  bool RevertFsRedirection() override;
  std::wstring KnownFolder(std::wstring_view guidText) override;
  std::wstring SpecialFolder(int csidl) override;
  std::wstring GetEnv(std::wstring_view name) override;

 private:
  void* fOldRedirection = nullptr;
};

}  // namespace hw
