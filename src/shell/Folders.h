#pragma once
// Folders, environment and WOW64 redirection through the system port.
#include <string>
#include <string_view>

#include "shell/Codec.h"

namespace hw {

inline constexpr int kCsidlLocalAppDataCreate = 0x801C;   // CSIDL_LOCAL_APPDATA | CSIDL_FLAG_CREATE

// A shell folder by CSIDL number; 0x801C instead gives "%USERPROFILE%\AppData\LocalLow"
// expanded. Empty on failure.
std::wstring GetSpecialFolder(std::uintptr_t window, int csidl);
std::wstring GetDesktopFolder();
// A known folder by its GUID text ("{F1B32785-...}"); empty on failure.
std::wstring GetKnownFolder(std::wstring_view guidText);
// Environment expansion into 1024 characters; the input itself when the
// result is empty or does not fit.
std::wstring ExpandEnvText(std::wstring_view text);
std::wstring GetTempFolder();      // long form, trailing backslash
std::wstring GetWindowsFolder();   // trailing backslash
std::wstring IncludeTrailingBackslash(std::wstring_view path);
// Writes `data` to a new file in the user's temporary folder named `prefix`,
// `letters` random lower-case letters and `extension`; never over an existing
// file and never anywhere else (an unexpanded variable in the folder's path
// means no usable folder). Answers the path, empty when nothing was written.
std::wstring WriteFreshTempFile(std::wstring_view prefix, int letters, std::wstring_view extension, const Bytes& data);

// Only on 64-bit Windows; nothing happens elsewhere.
void DisableWow64Redirection();
void RevertWow64Redirection();

// Saves a shell link at folder + "\" + fileName. False without a folder or
// when saving fails; throws std::runtime_error when the shell link object
// cannot be created.
bool CreateShortcut(std::wstring_view target, std::wstring_view arguments, std::wstring_view workDir,
                    std::wstring_view folder, std::wstring_view fileName, std::wstring_view icon = L"");

}  // namespace hw
