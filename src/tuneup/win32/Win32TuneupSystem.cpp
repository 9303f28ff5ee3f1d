/*
 * Answers the tuneup engine's system requests with direct Win32 calls and installs this adapter
 * beside the machine probes. The methods keep no state, so their order is free. Failure comes back
 * by value: an empty text, false or a Win32 error code.
 */
#include <windows.h>
#include <objbase.h>
#include <powrprof.h>

#include <memory>

#include "shell/Codec.h"
#include "shell/Text.h"
#include "tuneup/win32/Win32Tuneup.h"

namespace hw {

std::wstring Win32TuneupSystem::CatalogueResource() {
  HMODULE self = GetModuleHandleW(nullptr);
  HRSRC info = FindResourceW(self, L"optcfg", MAKEINTRESOURCEW(10));   // RT_RCDATA
  if (!info) return L"";
  HGLOBAL res = LoadResource(self, info);
  const void* data = res ? LockResource(res) : nullptr;
  if (!data) return L"";
  // The bytes belong to the loaded module, so nothing is freed; the length comes from
  // SizeofResource, not from a terminator.
  return DecodeText(static_cast<const std::uint8_t*>(data), SizeofResource(self, info));
}

bool Win32TuneupSystem::GetPowerStatus(TPowerStatus& status) {
  SYSTEM_POWER_STATUS s{};
  if (!::GetSystemPowerStatus(&s)) return false;
  status.ACLineStatus = s.ACLineStatus;
  status.BatteryFlag = s.BatteryFlag;
  return true;
}

std::uint32_t Win32TuneupSystem::GetActiveScheme(std::wstring& scheme) {
  GUID* guid = nullptr;
  const DWORD rc = PowerGetActiveScheme(nullptr, &guid);
  if (rc != ERROR_SUCCESS) return rc;
  wchar_t text[64] = {};
  StringFromGUID2(*guid, text, 64);
  // The API allocates the GUID and leaves freeing it to the caller, so this follows its last use.
  LocalFree(guid);
  std::wstring t = text;
  if (t.size() > 2) t = t.substr(1, t.size() - 2);   // without the braces
  scheme = ToLower(t);
  return 0;
}

bool Win32TuneupSystem::GetStickyKeys(std::uint32_t& flags, std::uint32_t* lastError) {
  STICKYKEYS sk{sizeof(sk), 0};
  if (!SystemParametersInfoW(SPI_GETSTICKYKEYS, sizeof(sk), &sk, 0)) {
    // Written only on failure; the caller may pass null.
    if (lastError) *lastError = GetLastError();
    return false;
  }
  flags = sk.dwFlags;
  return true;
}

bool Win32TuneupSystem::SetStickyKeys(std::uint32_t flags, std::uint32_t* lastError) {
  STICKYKEYS sk{sizeof(sk), flags};
  if (!SystemParametersInfoW(SPI_SETSTICKYKEYS, sizeof(sk), &sk, SPIF_UPDATEINIFILE | SPIF_SENDCHANGE)) {
    if (lastError) *lastError = GetLastError();
    return false;
  }
  return true;
}

void Win32TuneupSystem::BroadcastIniChange(std::wstring_view section) {
  // A view need not end in a null, which the message's text must.
  const std::wstring text(section);
  // The timeout applies per window, so one slow program cannot block the tuneup thread for long.
  SendMessageTimeoutW(HWND_BROADCAST, WM_WININICHANGE, 0, reinterpret_cast<LPARAM>(text.c_str()), SMTO_ABORTIFHUNG,
                      100, nullptr);
}

void InstallWin32Tuneup() {
  SetTuneupSystem(std::make_shared<Win32TuneupSystem>());
  SetMachineProbes(std::make_shared<Win32MachineProbes>());
}

}  // namespace hw
