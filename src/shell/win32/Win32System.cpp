/*
 * Answers the system port's questions and requests directly with Win32 calls: version and rights,
 * text conversion, files and folders, environment, processes, shell and windows. Incoming texts
 * that name something pass through a helper that makes them NUL-terminated, and several functions
 * are looked up by name so that an absent one becomes an ordinary failure result. The state shared
 * between calls is small: the list of mutex handles, guarded by a lock, and per-thread COM
 * counters that tie the begin and end of worker threads together.
 */
#include "shell/win32/Win32System.h"

#include <windows.h>
#include <winternl.h>
#include <objbase.h>
#include <shlobj.h>
#include <shellapi.h>
#include <winver.h>

#include <cstdint>
#include <stdexcept>

// The port's names, not the Win32 A/W macros.
#undef DeleteFile
#undef SetFileAttributes
#undef QueryDosDevice

namespace hw {
namespace {

// A view need not end in a NUL, which the Win32 calls require. The copy also stops at the first
// embedded NUL, so L"ab\0cd" becomes "ab". Used as Z(x).c_str() inside a call, the temporary lives
// until that call returns.
std::wstring Z(std::wstring_view s) {
  const std::size_t p = s.find(L'\0');
  return std::wstring(p == std::wstring_view::npos ? s : s.substr(0, p));
}

// Uses the module when it is already loaded and loads it otherwise. It is not unloaded again, so
// callers may keep the pointer in a static. A missing module or function gives null, which callers
// test before calling.
template <typename F>
F Resolve(const wchar_t* module, const char* name) {
  HMODULE m = GetModuleHandleW(module);
  if (!m) m = LoadLibraryW(module);
  return m ? reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(m, name))) : nullptr;
}

// Calls a Win32 function that fills a buffer and returns the length it
// needs when the buffer is too small.
template <typename Fill>
std::wstring FillBuffer(Fill fill, DWORD first = MAX_PATH + 1) {
  // These functions return the length without the NUL on success but the size with it when the
  // buffer is too small, so only n below the buffer size is success. A 300-character value returns
  // 301 against the first 261, the buffer becomes 302, and the second call returns 300. The loop
  // allows for a value that grows between calls and gives up after four.
  std::wstring buf(first, L'\0');
  for (int tries = 0; tries < 4; ++tries) {
    const DWORD n = fill(buf.data(), static_cast<DWORD>(buf.size()));
    // Zero stands for a failure as well as for an empty value; both give an empty text.
    if (n == 0) return L"";
    if (n < buf.size()) {
      buf.resize(n);
      return buf;
    }
    buf.assign(n + 1, L'\0');
  }
  return L"";
}

// Initialises COM for a scope. S_FALSE (already initialised on this thread) also counts as success
// and needs its own CoUninitialize; a refused call, as on a thread in another apartment, must not
// be undone.
struct ComScope {
  HRESULT hr = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  ~ComScope() {
    if (SUCCEEDED(hr)) CoUninitialize();
  }
};

// Closes a kernel handle at the end of the scope. Both null and INVALID_HANDLE_VALUE count as no
// handle, since Win32 functions differ in which they return.
struct Handle {
  HANDLE h = nullptr;
  ~Handle() {
    if (h && h != INVALID_HANDLE_VALUE) CloseHandle(h);
  }
};

// On success the caller owns both handles in pi and must close them. Visibility comes from
// showMode alone; a console program gets a new console instead of sharing this one.
bool StartHidden(std::wstring_view commandLine, int showMode, PROCESS_INFORMATION& pi) {
  STARTUPINFOW si{};
  si.cb = sizeof(si);
  si.dwFlags = STARTF_USESHOWWINDOW;
  si.wShowWindow = static_cast<WORD>(showMode);
  std::wstring cmd = Z(commandLine);   // CreateProcessW may write into it
  return CreateProcessW(nullptr, cmd.data(), nullptr, nullptr, FALSE, CREATE_NEW_CONSOLE | NORMAL_PRIORITY_CLASS,
                        nullptr, nullptr, &si, &pi) != FALSE;
}

}  // namespace

Win32System::~Win32System() = default;   // mutex handles stay open: the system frees them at exit

// RtlGetVersion reports the real version, whereas GetVersionEx answers according to the program's
// manifest. When it is absent or fails, the result goes back as constructed, without known being
// set.
OsVersion Win32System::Version() {
  using RtlGetVersionFn = LONG(WINAPI*)(OSVERSIONINFOW*);
  static const auto rtlGetVersion = Resolve<RtlGetVersionFn>(L"ntdll.dll", "RtlGetVersion");
  OsVersion v;
  if (!rtlGetVersion) return v;
  OSVERSIONINFOW info{};
  info.dwOSVersionInfoSize = sizeof(info);
  if (rtlGetVersion(&info) != 0) return v;
  v.known = true;
  v.major = info.dwMajorVersion;
  v.minor = info.dwMinorVersion;
  v.build = info.dwBuildNumber;
  return v;
}

// The return value tells whether the question could be answered, and wow64 holds the answer. It is
// false whenever the call fails.
bool Win32System::IsWow64Process(bool& wow64) {
  using Fn = BOOL(WINAPI*)(HANDLE, PBOOL);
  static const auto fn = Resolve<Fn>(L"kernel32.dll", "IsWow64Process");
  wow64 = false;
  if (!fn) return false;
  BOOL w = FALSE;
  if (!fn(GetCurrentProcess(), &w)) return false;
  wow64 = w != FALSE;
  return true;
}

bool Win32System::NativeArchitecture(std::uint16_t& arch) {
  using Fn = void(WINAPI*)(LPSYSTEM_INFO);
  static const auto fn = Resolve<Fn>(L"kernel32.dll", "GetNativeSystemInfo");
  // Set before the lookup, so a caller that ignores the result still gets a usable value.
  arch = kArchIntel;
  if (!fn) return false;
  SYSTEM_INFO si{};
  fn(&si);
  arch = si.wProcessorArchitecture;
  return true;
}

// Looks for the Administrators group in the process token itself, so the answer describes the
// rights this process has now, not those the user could get by elevation.
bool Win32System::IsAdministrator() {
  Handle token;
  if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token.h)) return false;
  DWORD size = 0;
  // This call is expected to fail: without a buffer it only reports the size needed.
  GetTokenInformation(token.h, TokenGroups, nullptr, 0, &size);
  if (size == 0) return false;
  std::vector<std::uint8_t> buf(size);
  if (!GetTokenInformation(token.h, TokenGroups, buf.data(), size, &size)) return false;
  SID_IDENTIFIER_AUTHORITY nt = SECURITY_NT_AUTHORITY;
  PSID admins = nullptr;
  // Builds S-1-5-32-544, the fixed identifier of the group, because its name differs between
  // Windows languages.
  if (!AllocateAndInitializeSid(&nt, 2, SECURITY_BUILTIN_DOMAIN_RID, DOMAIN_ALIAS_RID_ADMINS, 0, 0, 0, 0, 0, 0,
                                &admins))
    return false;
  const auto* groups = reinterpret_cast<const TOKEN_GROUPS*>(buf.data());
  bool found = false;
  for (DWORD i = 0; i < groups->GroupCount && !found; ++i)
    // A filtered (not elevated) token lists the group for deny only: no rights.
    found = EqualSid(groups->Groups[i].Sid, admins) && !(groups->Groups[i].Attributes & SE_GROUP_USE_FOR_DENY_ONLY);
  FreeSid(admins);
  return found;
}

std::uint64_t Win32System::PhysicalMemoryBytes() {
  MEMORYSTATUSEX ms{};
  ms.dwLength = sizeof(ms);
  return GlobalMemoryStatusEx(&ms) ? ms.ullTotalPhys : 0;
}

std::uint32_t Win32System::AnsiCodePage() { return GetACP(); }

std::uint16_t Win32System::UserUiLanguage() { return GetUserDefaultUILanguage(); }

void Win32System::ThousandsAndDecimalSeparators(wchar_t& thousands, wchar_t& decimal) {
  wchar_t buf[8] = {};
  // The count includes the NUL, so above 1 means at least one character. An empty separator
  // returns 1 and falls back to the default; of a longer one only the first character is taken.
  thousands = GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_STHOUSAND, buf, 8) > 1 ? buf[0] : L',';
  decimal = GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_SDECIMAL, buf, 8) > 1 ? buf[0] : L'.';
}

std::string Win32System::ToAnsiCodePage(std::wstring_view text) {
  if (text.empty()) return {};
  // The first call measures and the second converts. With explicit lengths no NUL is added to the
  // count, and embedded ones are converted like other characters.
  const int n = WideCharToMultiByte(CP_ACP, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
  if (n <= 0) return {};
  std::string out(static_cast<std::size_t>(n), '\0');
  WideCharToMultiByte(CP_ACP, 0, text.data(), static_cast<int>(text.size()), out.data(), n, nullptr, nullptr);
  return out;
}

std::wstring Win32System::FromAnsiCodePage(std::string_view bytes) {
  if (bytes.empty()) return {};
  // Measures first as in ToAnsiCodePage; the count may be smaller than the number of bytes, since
  // a multi-byte code page can use two for one character.
  const int n = MultiByteToWideChar(CP_ACP, 0, bytes.data(), static_cast<int>(bytes.size()), nullptr, 0);
  if (n <= 0) return {};
  std::wstring out(static_cast<std::size_t>(n), L'\0');
  MultiByteToWideChar(CP_ACP, 0, bytes.data(), static_cast<int>(bytes.size()), out.data(), n);
  return out;
}

std::wstring Win32System::CreateGuid() {
  GUID g{};
  if (FAILED(CoCreateGuid(&g))) return {};
  // The text with braces has 38 characters, 39 with its NUL, so 40 is enough.
  wchar_t buf[40] = {};
  if (StringFromGUID2(g, buf, 40) == 0) return {};
  return buf;
}

namespace {
// Per thread, whether each BeginWorkerThread initialised COM (a thread
// already in another apartment keeps it and must not be uninitialised): one
// bit per nesting level. Plain integers on purpose: the cross compiler frees
// a thread's thread_local storage before it runs their destructors, so a
// thread_local with a destructor frees its memory twice when a thread ends.
thread_local std::uint64_t tComInitialised = 0;
// The number of levels open on this thread, and so the bit that the next BeginWorkerThread uses.
thread_local std::uint32_t tComDepth = 0;
}  // namespace

// Each call needs a matching EndWorkerThread on the same thread, because both the COM apartment
// and the two counters belong to the thread.
void Win32System::BeginWorkerThread() {
  // The scan worker asks the shell for the paths of item-id lists.
  const HRESULT hr = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
  // Two nested successful calls set bits 0 and 1. A refused one has to clear its bit, because
  // EndWorkerThread leaves old bits standing and one from an earlier use of the level would cause
  // an extra CoUninitialize.
  if (tComDepth < 64 && SUCCEEDED(hr)) tComInitialised |= std::uint64_t{1} << tComDepth;
  else if (tComDepth < 64) tComInitialised &= ~(std::uint64_t{1} << tComDepth);
  else if (SUCCEEDED(hr)) CoUninitialize();   // deeper than anyone nests: keep the count balanced now
  ++tComDepth;
}

void Win32System::EndWorkerThread() {
  // An end without a begin is ignored, which keeps the unsigned depth from wrapping round.
  if (tComDepth == 0) return;
  // Lowered first, so that it names the bit its begin used. Levels from 64 up were already
  // balanced there and are skipped.
  --tComDepth;
  if (tComDepth < 64 && (tComInitialised >> tComDepth & 1)) CoUninitialize();
}

namespace {
// While one exists, a query on a drive without media fails at once instead
// of raising the system's "insert a disk" box, which would stall the caller
// until someone answers it.
class NoCriticalErrorBox {
 public:
  // Replaces the mode of this thread alone and keeps the old one for the destructor. Where the
  // function is absent, the object does nothing.
  NoCriticalErrorBox() {
    if (fSet) fSet(SEM_FAILCRITICALERRORS, &fOld);
  }
  ~NoCriticalErrorBox() {
    if (fSet) fSet(fOld, nullptr);
  }

 private:
  using SetFn = BOOL(WINAPI*)(DWORD, LPDWORD);
  static inline const SetFn fSet = Resolve<SetFn>(L"kernel32.dll", "SetThreadErrorMode");   // Windows 7 and later
  DWORD fOld = 0;
};
}  // namespace
std::wstring Win32System::ProgramFile() {
  // Long paths: grow the buffer until the name fits.
  std::wstring buf(MAX_PATH, L'\0');
  for (;;) {
    // When the name does not fit, this returns the buffer size and not the size needed, so the
    // buffer is doubled: 260, 520 and so on up to 33280. That is past the longest path Windows
    // allows, so the search ends there.
    const DWORD n = GetModuleFileNameW(nullptr, buf.data(), static_cast<DWORD>(buf.size()));
    if (n == 0) return L"";
    if (n < buf.size()) return buf.substr(0, n);
    if (buf.size() >= 32768) return L"";
    buf.resize(buf.size() * 2);
  }
}

// Reads the fixed version block of a file. A file without one, or any failing step, returns false
// and leaves version untouched.
bool Win32System::FileVersion(std::wstring_view path, TFixedFileVersion& version) {
  const std::wstring file = Z(path);
  DWORD ignored = 0;
  const DWORD size = GetFileVersionInfoSizeW(file.c_str(), &ignored);
  if (size == 0) return false;
  std::vector<std::uint8_t> block(size);
  if (!GetFileVersionInfoW(file.c_str(), 0, size, block.data())) return false;
  VS_FIXEDFILEINFO* info = nullptr;
  UINT length = 0;
  // info points into block and is valid only while block lives. Size and signature are checked
  // before its fields are read.
  if (!VerQueryValueW(block.data(), L"\\", reinterpret_cast<void**>(&info), &length) || !info ||
      length < sizeof(VS_FIXEDFILEINFO) || info->dwSignature != VS_FFI_SIGNATURE)
    return false;
  // Each 32-bit half packs two numbers: 0x00020005 gives Major 2 and Minor 5.
  version.Major = HIWORD(info->dwFileVersionMS);
  version.Minor = LOWORD(info->dwFileVersionMS);
  version.Build = HIWORD(info->dwFileVersionLS);
  version.Revision = LOWORD(info->dwFileVersionLS);
  return true;
}

std::uint32_t Win32System::FileAttributes(std::wstring_view path, std::uint32_t* lastError) {
  NoCriticalErrorBox quiet;
  SetLastError(0);
  const DWORD a = GetFileAttributesW(Z(path).c_str());
  // The error is stored only for a failed query, so zero tells the caller that the attributes are
  // real.
  if (lastError) *lastError = a == INVALID_FILE_ATTRIBUTES ? GetLastError() : 0;
  return a;
}

bool Win32System::SetFileAttributes(std::wstring_view path, std::uint32_t attributes) {
  return SetFileAttributesW(Z(path).c_str(), attributes) != FALSE;
}

std::uint32_t Win32System::DriveType(std::wstring_view root) { return GetDriveTypeW(Z(root).c_str()); }

std::wstring Win32System::QueryDosDevice(std::wstring_view drive) {
  // Device names carry no trailing backslash: a root such as "C:\" must be asked for as "C:".
  std::wstring name = Z(drive);
  while (!name.empty() && name.back() == L'\\') name.pop_back();
  std::wstring buf(1024, L'\0');
  const DWORD n = QueryDosDeviceW(name.c_str(), buf.data(), static_cast<DWORD>(buf.size()));
  if (n == 0) return L"";
  return std::wstring(buf.c_str());   // the first of the NUL-separated targets
}

// The switch applies to the calling thread, so RevertFsRedirection must run on the same one. Until
// then this thread's file calls see the real System32 folder. Where the function is missing the
// result is false and nothing has changed.
bool Win32System::DisableFsRedirection() {
  using Fn = BOOLEAN(WINAPI*)(BOOLEAN);
  const auto fn = Resolve<Fn>(L"kernel32.dll", "Wow64EnableWow64FsRedirection");
  return fn && fn(FALSE);
}

bool Win32System::RevertFsRedirection() {
  using Fn = BOOLEAN(WINAPI*)(BOOLEAN);
  const auto fn = Resolve<Fn>(L"kernel32.dll", "Wow64EnableWow64FsRedirection");
  return fn && fn(TRUE);
}

bool Win32System::DeleteFile(std::wstring_view path, std::uint32_t* lastError) {
  const BOOL ok = DeleteFileW(Z(path).c_str());
  if (lastError) *lastError = ok ? 0 : GetLastError();
  return ok != FALSE;
}

bool Win32System::NtDeleteFile(std::wstring_view path) {
  using ToNtFn = BOOLEAN(NTAPI*)(PCWSTR, PUNICODE_STRING, PWSTR*, void*);
  using DeleteFn = LONG(NTAPI*)(POBJECT_ATTRIBUTES);
  using FreeFn = VOID(NTAPI*)(PUNICODE_STRING);
  static const auto toNt = Resolve<ToNtFn>(L"ntdll.dll", "RtlDosPathNameToNtPathName_U");
  static const auto del = Resolve<DeleteFn>(L"ntdll.dll", "NtDeleteFile");
  static const auto freeStr = Resolve<FreeFn>(L"ntdll.dll", "RtlFreeUnicodeString");
  // All three are needed before starting, since the converted path could not be released without
  // the last.
  if (!toNt || !del || !freeStr) return false;
  UNICODE_STRING nt{};
  if (!toNt(Z(path).c_str(), &nt, nullptr, nullptr)) return false;
  OBJECT_ATTRIBUTES oa;
  InitializeObjectAttributes(&oa, &nt, OBJ_CASE_INSENSITIVE, nullptr, nullptr);
  // oa refers to nt, so the path may be freed only after this call.
  const LONG status = del(&oa);
  freeStr(&nt);
  // An NTSTATUS below zero is an error or a warning; zero and above mean success.
  return status >= 0;
}

// Probes whether a file can be opened for reading and writing with no sharing. Another open handle
// usually makes this fail with 32 (sharing violation). The handle is closed at once, so a result
// of 0 reserves nothing for later.
std::uint32_t Win32System::OpenExclusive(std::wstring_view path) {
  HANDLE h = CreateFileW(Z(path).c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return GetLastError();
  CloseHandle(h);
  return 0;
}

bool Win32System::FindFileSize(std::wstring_view path, std::uint64_t& size) {
  NoCriticalErrorBox quiet;
  size = 0;
  WIN32_FIND_DATAW fd{};
  // The size comes from the directory search, without opening the file, so a file locked by
  // another program can still be measured.
  HANDLE h = FindFirstFileW(Z(path).c_str(), &fd);
  if (h == INVALID_HANDLE_VALUE) return false;
  FindClose(h);
  // The size arrives in two halves: high 1 and low 5 give 4294967301. The cast comes first because
  // shifting a 32-bit value by 32 is undefined.
  size = (static_cast<std::uint64_t>(fd.nFileSizeHigh) << 32) | fd.nFileSizeLow;
  return true;
}

std::wstring Win32System::KnownFolder(std::wstring_view guidText) {
  using Fn = HRESULT(WINAPI*)(REFGUID, DWORD, HANDLE, PWSTR*);
  static const auto fn = Resolve<Fn>(L"shell32.dll", "SHGetKnownFolderPath");
  if (!fn) return L"";
  std::wstring text = Z(guidText);
  // CLSIDFromString wants the braces, so a bare GUID gets them.
  if (!text.empty() && text.front() != L'{') text = L"{" + text + L"}";
  GUID id{};
  if (FAILED(CLSIDFromString(text.c_str(), &id))) return L"";
  PWSTR path = nullptr;
  std::wstring out;
  if (SUCCEEDED(fn(id, 0, nullptr, &path)) && path) out = path;
  // The caller must free the path whether or not the call succeeded; null is accepted.
  CoTaskMemFree(path);
  return out;
}

std::wstring Win32System::SpecialFolder(int csidl) {
  PIDLIST_ABSOLUTE pidl = nullptr;
  // The shell allocates this list and the caller frees it, which happens below before either
  // result is returned. A virtual folder has a list but no path on disk and gives an empty text.
  if (FAILED(SHGetSpecialFolderLocation(nullptr, csidl, &pidl)) || !pidl) return L"";
  wchar_t buf[MAX_PATH + 1] = {};
  const bool ok = SHGetPathFromIDListW(pidl, buf) != FALSE;
  CoTaskMemFree(pidl);
  return ok ? std::wstring(buf) : L"";
}

std::wstring Win32System::GetEnv(std::wstring_view name) {
  const std::wstring n = Z(name);
  // A variable that is not set and one that is empty both give an empty text.
  return FillBuffer([&](wchar_t* b, DWORD size) { return GetEnvironmentVariableW(n.c_str(), b, size); });
}

std::vector<std::pair<std::wstring, std::wstring>> Win32System::Environment() {
  std::vector<std::pair<std::wstring, std::wstring>> out;
  wchar_t* block = GetEnvironmentStringsW();
  if (!block) return out;
  // The block is a row of NUL-terminated texts closed by an empty one, so each step skips a text
  // and its NUL.
  for (const wchar_t* p = block; *p; p += wcslen(p) + 1) {
    const std::wstring_view entry(p);
    const std::size_t eq = entry.find(L'=', 1);   // "=C:=C:\x" entries hide drive folders
    if (eq == std::wstring_view::npos || entry.front() == L'=') continue;
    out.emplace_back(std::wstring(entry.substr(0, eq)), std::wstring(entry.substr(eq + 1)));
  }
  FreeEnvironmentStringsW(block);
  return out;
}

std::wstring Win32System::ExpandEnvironment(std::wstring_view text, bool& fits) {
  wchar_t buf[1024] = {};
  const DWORD n = ExpandEnvironmentStringsW(Z(text).c_str(), buf, 1024);
  // The count includes the NUL, so up to 1023 characters fit. The flag also separates a failure
  // from a text that expands to nothing.
  fits = n != 0 && n <= 1024;
  return fits ? std::wstring(buf) : L"";
}

std::wstring Win32System::TempFolder() {
  std::wstring temp = FillBuffer([](wchar_t* b, DWORD size) { return GetTempPathW(size, b); });
  if (temp.empty()) return temp;
  std::wstring longForm =
      FillBuffer([&](wchar_t* b, DWORD size) { return GetLongPathNameW(temp.c_str(), b, size); });
  // The temp path may contain short names such as "ABCDEF~1". The long form cannot be found when
  // the folder does not exist, and then the path stays as it was.
  return longForm.empty() ? temp : longForm;
}

std::wstring Win32System::WindowsFolder() {
  return FillBuffer([](wchar_t* b, DWORD size) { return GetWindowsDirectoryW(b, size); });
}

std::wstring Win32System::SystemFolder() {
  return FillBuffer([](wchar_t* b, DWORD size) { return GetSystemDirectoryW(b, size); });
}

// Returns the exit code, the wait status when the wait ends otherwise, or -1 when the process
// cannot start.
std::int64_t Win32System::RunHidden(std::wstring_view commandLine, int showMode, std::uint32_t timeoutMs) {
  PROCESS_INFORMATION pi{};
  if (!StartHidden(commandLine, showMode, pi)) return -1;
  Handle process{pi.hProcess}, thread{pi.hThread};
  const DWORD wait = WaitForSingleObject(pi.hProcess, timeoutMs);
  // After a time-out (258) the process goes on running; only this program's handles to it are
  // closed.
  if (wait != WAIT_OBJECT_0) return wait;
  DWORD code = 0;
  GetExitCodeProcess(pi.hProcess, &code);
  return code;
}

// Waits without a time limit while the calling thread's windows keep repainting and answering sent
// messages. Mouse and keyboard input stays in the queue, so the user cannot start other actions
// meanwhile.
std::int64_t Win32System::RunHiddenPumping(std::wstring_view commandLine, int showMode) {
  PROCESS_INFORMATION pi{};
  if (!StartHidden(commandLine, showMode, pi)) return -1;
  Handle process{pi.hProcess}, thread{pi.hThread};
  for (;;) {
    // With one handle, WAIT_OBJECT_0 means that the process ended and WAIT_OBJECT_0 + 1 that
    // messages wait.
    const DWORD r = MsgWaitForMultipleObjects(1, &pi.hProcess, FALSE, INFINITE, QS_PAINT | QS_SENDMESSAGE);
    if (r != WAIT_OBJECT_0 + 1) break;   // the process ended (or the wait failed)
    MSG msg;
    // Peeking delivers the sent messages; paint messages are dispatched here.
    while (PeekMessageW(&msg, nullptr, WM_PAINT, WM_PAINT, PM_REMOVE)) DispatchMessageW(&msg);
  }
  DWORD code = 0;
  if (!GetExitCodeProcess(pi.hProcess, &code)) return -1;
  return code;
}

// Changes the token of the whole process, so other threads gain or lose the privilege as well.
bool Win32System::EnablePrivilege(std::wstring_view name, bool enable) {
  Handle token;
  if (!OpenProcessToken(GetCurrentProcess(), TOKEN_ADJUST_PRIVILEGES | TOKEN_QUERY, &token.h)) return false;
  TOKEN_PRIVILEGES tp{};
  tp.PrivilegeCount = 1;
  if (!LookupPrivilegeValueW(nullptr, Z(name).c_str(), &tp.Privileges[0].Luid)) return false;
  tp.Privileges[0].Attributes = enable ? SE_PRIVILEGE_ENABLED : 0;
  if (!AdjustTokenPrivileges(token.h, FALSE, &tp, sizeof(tp), nullptr, nullptr)) return false;
  // It succeeds also when the token does not hold the privilege at all.
  return GetLastError() != ERROR_NOT_ALL_ASSIGNED;
}

void Win32System::TrimWorkingSet() {
  Handle self{OpenProcess(PROCESS_SET_QUOTA | PROCESS_QUERY_INFORMATION, FALSE, GetCurrentProcessId())};
  // The pair of -1 values asks Windows to take as many pages as it can out of the working set.
  // They return when next touched, so this costs some page faults later.
  if (self.h) SetProcessWorkingSetSize(self.h, static_cast<SIZE_T>(-1), static_cast<SIZE_T>(-1));
}

// Windows demands SeShutdownPrivilege, so it has to be enabled first, for instance through
// EnablePrivilege. True means that the shutdown has started, not that it will complete.
bool Win32System::Reboot() { return ExitWindowsEx(EWX_REBOOT, 0) != FALSE; }

bool Win32System::ShellOpen(std::wstring_view file, std::wstring_view parameters, std::wstring_view folder) {
  // The structure below keeps pointers into these copies, so they have to outlive the call.
  const std::wstring f = Z(file), p = Z(parameters), d = Z(folder);
  SHELLEXECUTEINFOW sei{};
  sei.cbSize = sizeof(sei);
  sei.fMask = SEE_MASK_NOCLOSEPROCESS;
  sei.lpVerb = L"open";
  sei.lpFile = f.c_str();
  sei.lpParameters = p.empty() ? nullptr : p.c_str();
  sei.lpDirectory = d.empty() ? nullptr : d.c_str();
  sei.nShow = SW_SHOWNORMAL;
  const bool ok = ShellExecuteExW(&sei) != FALSE;
  // The flag above makes the closing of the handle this program's duty. It can be null even on
  // success, when a running program opens the file.
  if (sei.hProcess) CloseHandle(sei.hProcess);
  return ok;
}

// Fails in two ways: it throws when the link object cannot be created, and returns false when the
// link cannot be saved.
bool Win32System::CreateShortcut(std::wstring_view target, std::wstring_view arguments, std::wstring_view workDir,
                                 std::wstring_view linkFile, std::wstring_view icon) {
  // Declared first so that it is destroyed last: the interfaces are released while COM is still
  // initialised.
  ComScope com;
  IShellLinkW* link = nullptr;
  if (FAILED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                              reinterpret_cast<void**>(&link))))
    throw std::runtime_error("The shell link object cannot be created");
  link->SetPath(Z(target).c_str());
  link->SetArguments(Z(arguments).c_str());
  link->SetWorkingDirectory(Z(workDir).c_str());
  // Without an icon of its own the link shows that of its target.
  if (!icon.empty()) link->SetIconLocation(Z(icon).c_str(), 0);
  IPersistFile* file = nullptr;
  bool ok = false;
  if (SUCCEEDED(link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file)))) {
    ok = SUCCEEDED(file->Save(Z(linkFile).c_str(), TRUE));
    file->Release();
  }
  link->Release();
  return ok;
}

void Win32System::DebugOutput(std::wstring_view text) { OutputDebugStringW(Z(text).c_str()); }

// Returns 0 for a new name, ERROR_ALREADY_EXISTS when the name was taken, and another error code
// when no handle came back.
std::uint32_t Win32System::CreateNamedMutex(std::wstring_view name) {
  HANDLE m = CreateMutexW(nullptr, FALSE, Z(name).c_str());
  // Read at once, before the lock and the list can change it. A name that exists still yields a
  // valid handle, so this code is the only sign of it.
  const DWORD error = GetLastError();
  if (!m) return error ? error : ERROR_INVALID_HANDLE;
  std::lock_guard l(fLock);
  // An open handle keeps the name alive, so it is stored instead of closed, even when the mutex
  // existed before.
  fMutexes.push_back(m);
  return error == ERROR_ALREADY_EXISTS ? ERROR_ALREADY_EXISTS : 0;
}

std::uintptr_t Win32System::FindTopWindow(std::wstring_view className) {
  return reinterpret_cast<std::uintptr_t>(FindWindowW(Z(className).c_str(), nullptr));
}

void Win32System::SwitchToWindow(std::uintptr_t window) {
  SwitchToThisWindow(reinterpret_cast<HWND>(window), FALSE);
}

bool Win32System::PostToWindow(std::uintptr_t window, std::uint32_t message, std::uintptr_t wParam,
                               std::intptr_t lParam) {
  return PostMessageW(reinterpret_cast<HWND>(window), message, wParam, lParam) != FALSE;
}

std::wstring Win32SystemMessage(std::int32_t code) {
  // Zero means no error, so it gets no text instead of the system's success message.
  if (code == 0) return L"";
  wchar_t* text = nullptr;
  const DWORD n = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                                     FORMAT_MESSAGE_IGNORE_INSERTS,
                                 nullptr, static_cast<DWORD>(code), 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  // A code without a text, say 99999, becomes "System error 99999."
  std::wstring out = n && text ? std::wstring(text, n) : L"System error " + std::to_wstring(code) + L".";
  LocalFree(text);
  while (!out.empty() && (out.back() == L'\r' || out.back() == L'\n' || out.back() == L' ')) out.pop_back();
  return out;
}

}  // namespace hw
