/*
 * Holds registry paths as compile-time views, so that a progress estimate and the check it
 * predicts name the same keys. The paths have no leading backslash, because the caller supplies
 * the root and, for another profile, the base in front of them. The Wow twins name the 32-bit
 * branch of 64-bit Windows and need a visit of their own, since walking the plain key does not
 * cover them.
 */
#pragma once
// Key lists shared by the categories' progress estimates and their checks.
#include <array>
#include <string_view>

namespace hw::keys {

// Windows stores value names below this key in ROT13, so they must be decoded before they can be
// read as paths.
inline constexpr std::wstring_view kUserAssist = L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\UserAssist";
// History lists, in check order; the progress estimate counts the first 19.
inline constexpr std::array<std::wstring_view, 20> kMruKeys = {
    L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\ComDlg32\\FirstFolder",
    L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\ComDlg32\\OpenSaveMRU",
    L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\ComDlg32\\OpenSavePidlMRU",
    L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\ComDlg32\\LastVisitedPidlMRU",
    L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\ComDlg32\\LastVisitedPidlMRULegacy",
    L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\ComDlg32\\LastVisitedMRU",
    L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\RunMRU",
    L"Software\\Microsoft\\Windows\\CurrentVersion\\Applets\\Wordpad\\Recent File List",
    L"Software\\Microsoft\\Windows\\CurrentVersion\\Applets\\Paint\\Recent File List",
    L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\PrnPortsMRU",
    L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\FindComputerMRU",
    L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\RecentDocs",
    L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\StreamMRU",
    L"Software\\Microsoft\\Search Assistant\\ACMru\\5647",
    L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\TypedPaths",
    L"Software\\Microsoft\\Search Assistant\\ACMru\\5604",
    L"Software\\Microsoft\\Search Assistant\\ACMru\\5603",
    L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\WordWheelQuery",
    L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Map Network Drive MRU",
    L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\ComDlg32\\CIDSizeMRU",
};
// A prefix length: index 19, ComDlg32\CIDSizeMRU, is checked but not estimated. Inserting or
// moving entries in kMruKeys changes which keys are counted.
inline constexpr std::size_t kMruKeysEstimated = 19;

inline constexpr std::wstring_view kTypedUrls = L"Software\\Microsoft\\Internet Explorer\\TypedURLs";
// Lies in the per-user classes, so it is joined to a user hive. Value names here begin with a
// program's path and may carry a suffix such as ".FriendlyAppName".
inline constexpr std::wstring_view kMuiCache =
    L"Software\\Classes\\Local Settings\\Software\\Microsoft\\Windows\\Shell\\MuiCache";
inline constexpr std::wstring_view kFileExts = L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\FileExts";

// One sub-key per program file name; its default value holds the full path.
inline constexpr std::wstring_view kAppPaths = L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths";
inline constexpr std::wstring_view kAppPathsWow =
    L"SOFTWARE\\Wow6432Node\\Microsoft\\Windows\\CurrentVersion\\App Paths";
// In this key and the Store and Layers keys below, the value name is the program's path, so a
// missing file is found from the name and not the data.
inline constexpr std::wstring_view kCompatPersisted =
    L"Software\\Microsoft\\Windows NT\\CurrentVersion\\AppCompatFlags\\Compatibility Assistant\\Persisted";
inline constexpr std::wstring_view kCompatStore =
    L"Software\\Microsoft\\Windows NT\\CurrentVersion\\AppCompatFlags\\Compatibility Assistant\\Store";
inline constexpr std::wstring_view kCompatLayers = L"Software\\Microsoft\\Windows NT\\CurrentVersion\\AppCompatFlags\\Layers";

// In the help keys the value name is the help file and the data its folder, so both are needed to
// build the path.
inline constexpr std::wstring_view kHelp = L"SOFTWARE\\Microsoft\\Windows\\Help";
inline constexpr std::wstring_view kHtmlHelp = L"SOFTWARE\\Microsoft\\Windows\\Html Help";
inline constexpr std::wstring_view kHelpWow = L"SOFTWARE\\Wow6432Node\\Microsoft\\Windows\\Help";
inline constexpr std::wstring_view kHtmlHelpWow = L"SOFTWARE\\Wow6432Node\\Microsoft\\Windows\\Html Help";

// Two formats share this list: the AuthorizedApplications keys name the program in the value name,
// while FirewallRules packs fields separated by "|" into the data, with the program after "App=".
inline constexpr std::array<std::wstring_view, 3> kFirewallKeys = {
    L"SYSTEM\\CurrentControlSet\\Services\\SharedAccess\\Parameters\\FirewallPolicy\\DomainProfile\\AuthorizedApplications\\List",
    L"SYSTEM\\CurrentControlSet\\Services\\SharedAccess\\Parameters\\FirewallPolicy\\StandardProfile\\AuthorizedApplications\\List",
    L"SYSTEM\\CurrentControlSet\\Services\\SharedAccess\\Parameters\\FirewallPolicy\\FirewallRules",
};

// The data is often a bare file name, which Windows looks for in its Fonts folder.
inline constexpr std::wstring_view kFonts = L"SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Fonts";
inline constexpr std::wstring_view kFontsWow = L"SOFTWARE\\Wow6432Node\\Microsoft\\Windows NT\\CurrentVersion\\Fonts";

// The value name is the file's path and the data its usage count.
inline constexpr std::wstring_view kSharedDlls = L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\SharedDlls";
inline constexpr std::wstring_view kSharedDllsWow = L"SOFTWARE\\Wow6432Node\\Microsoft\\Windows\\CurrentVersion\\SharedDlls";
// Value names here are class ids, so judging an entry means following the id to its class
// registration.
inline constexpr std::wstring_view kApprovedShellExt =
    L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Shell Extensions\\Approved";
inline constexpr std::wstring_view kApprovedShellExtWow =
    L"SOFTWARE\\WOW6432Node\\Microsoft\\Windows\\CurrentVersion\\Shell Extensions\\Approved";
// Excluded while the approved shell extensions are checked.
inline constexpr std::array<std::wstring_view, 2> kApprovedShellExtExclusions = {
    L"{E6FB5E20-DE35-11CF-9C87-00AA005127ED}", L"{0F8604A5-4ECE-4DE1-BA7D-CF10F8AA4F48}"};

// One sub-key per installed product, so removing an entry concerns a whole key and not one value.
inline constexpr std::wstring_view kUninstall = L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall";
inline constexpr std::wstring_view kUninstallWow = L"SOFTWARE\\Wow6432Node\\Microsoft\\Windows\\CurrentVersion\\Uninstall";

inline constexpr std::wstring_view kStartMenu2Programs =
    L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\MenuOrder\\Start Menu2\\Programs";

// Start-up keys below "SOFTWARE\Microsoft\Windows\CurrentVersion\" (and the Wow6432Node twin).
inline constexpr std::wstring_view kRunBase = L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\";
inline constexpr std::wstring_view kRunBaseWow = L"SOFTWARE\\Wow6432Node\\Microsoft\\Windows\\CurrentVersion\\";
// Appended straight to kRunBase or kRunBaseWow, whose trailing backslash is the separator:
// "...\CurrentVersion\" plus "RunOnce" gives "...\CurrentVersion\RunOnce". An entry may span
// several levels, as the Policies one does.
inline constexpr std::array<std::wstring_view, 6> kRunKeys = {
    L"Run", L"RunOnce", L"RunOnceEx", L"RunServicesOnce", L"Policies\\Explorer\\Run", L"RunServices"};

// Begins with a hive name, so it belongs directly below HKEY_USERS with no base; kAppEvents is the
// same path relative to a user's hive.
inline constexpr std::wstring_view kDefaultAppEvents = L".DEFAULT\\AppEvents\\Schemes\\Apps";
inline constexpr std::wstring_view kAppEvents = L"AppEvents\\Schemes\\Apps";
inline constexpr std::wstring_view kAudioPolicyStore =
    L"Software\\Microsoft\\Internet Explorer\\LowRegistry\\Audio\\PolicyConfig\\PropertyStore";

// One sub-key per program file name, without a folder, so the sub-key name alone does not tell
// where the program is.
inline constexpr std::wstring_view kIfeo = L"SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Image File Execution Options";
inline constexpr std::wstring_view kIfeoWow =
    L"SOFTWARE\\Wow6432Node\\Microsoft\\Windows NT\\CurrentVersion\\Image File Execution Options";

// Holds drivers as well as services, one sub-key each. Registry lookups ignore case, so the
// lower-case last part still matches.
inline constexpr std::wstring_view kServices = L"SYSTEM\\CurrentControlSet\\services";

// Classes whose shell verbs and context-menu handlers category 19 checks, in order;
// the progress estimate also counts "acmfile".
inline constexpr std::array<std::wstring_view, 9> kContextMenuClasses = {
    L"*", L"Drive", L"Directory", L"Folder", L"lnkfile", L"Directory\\Background", L"exefile",
    L"CLSID\\{645FF040-5081-101B-9F08-00AA002F954E}", L"CLSID\\{20D04FE0-3AEA-1069-A2D8-08002B30309D}"};
// Kept out of kContextMenuClasses so that it is not checked: the estimate covers ten classes, the
// check nine.
inline constexpr std::wstring_view kContextMenuEstimateExtra = L"acmfile";

}  // namespace hw::keys
