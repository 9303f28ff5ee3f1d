/*
 * Builds a table from folder names to paths and uses it to replace %NAME% in text. The constructor
 * asks the system port for known folders, then numbered special folders, then environment
 * variables, and Store keeps the first non-empty answer for a name, so this order is a priority
 * order. ExpandPath and Lookup then read the map under the mutex. The free functions work on one
 * shared table, which has to be created before the free ExpandPath changes anything.
 */
#include "scanner/EnvironmentStrings.h"

#include <array>
#include <memory>

#include "shell/SystemPort.h"
#include "shell/Text.h"

namespace hw {
namespace {

struct KnownFolderName {
  const wchar_t* id;
  const wchar_t* name;
};

// Published known-folder ids, in the order they are asked.
const KnownFolderName kKnownFolders[] = {
    {L"{B4BFCC3A-DB2C-424C-B029-7FE99A87C641}", L"DESKTOP"},
    {L"{4D9F7874-4E0C-4904-967B-40B0D20C3E4B}", L"INTERNET"},
    {L"{A77F5D77-2E2B-44C3-A6A2-ABA601054A51}", L"PROGRAMS"},
    {L"{82A74AEB-AEB4-465C-A014-D097EE346D63}", L"CONTROLPANEL"},
    {L"{76FC4E2D-D6AD-4519-A663-37BD56068185}", L"PRINTERS"},
    {L"{FDD39AD0-238F-46AF-ADB4-6C85480369C7}", L"DOCUMENTS"},
    {L"{1777F761-68AD-4D8A-87BD-30B759FA33DD}", L"FAVORITES"},
    {L"{B97D20BB-F46A-4C97-BA10-5E3608430854}", L"STARTUP"},
    {L"{AE50C081-EBD2-438A-8655-8A092E34987A}", L"RECENT"},
    {L"{8983036C-27C0-404B-8F08-102D10DCFD74}", L"SENDTO"},
    {L"{B7534046-3ECB-4C18-BE4E-64CD4CB7D6AC}", L"RECYCLEBIN"},
    {L"{625B53C3-AB48-4EC1-BA1F-A1EF4146FC19}", L"STARTMENU"},
    {L"{FDD39AD0-238F-46AF-ADB4-6C85480369C7}", L"DOCUMENTS"},
    {L"{4BD8D571-6D19-48D3-BE97-422220080E43}", L"MUSIC"},
    {L"{18989B1D-99B5-455B-841C-AB7C74E4DDFC}", L"VIDEOS"},
    {L"{0AC0837C-BBF8-452A-850D-79D08E667CA7}", L"COMPUTER"},
    {L"{D20BEEC4-5CA8-4905-AE3B-BF251EA09B53}", L"NETWORK"},
    {L"{C5ABBF53-E17F-4121-8900-86626FC2C973}", L"NETHOOD"},
    {L"{FD228CB7-AE11-4AE3-864C-16F3910AB8FE}", L"FONTS"},
    {L"{A63293E8-664E-48DB-A079-DF759E0509F7}", L"TEMPLATES"},
    {L"{A4115719-D62E-491D-AA7C-E74B8BE3B067}", L"COMMONSTARTMENU"},
    {L"{0139D44E-6AFE-49F2-8690-3DAFCAE6FFB8}", L"COMMONPROGRAMS"},
    {L"{82A5EA35-D9CD-47C5-9629-E15D2F714E6E}", L"COMMONSTARTUP"},
    {L"{C4AA340D-F20F-4863-AFEF-F87EF2E6BA25}", L"PUBLICDESKTOP"},
    {L"{3EB685DB-65F9-4CF6-A03A-E3EF65729F3D}", L"ROAMINGAPPDATA"},
    {L"{9274BD8D-CFD1-41C3-B35E-B13F55A758F4}", L"PRINTHOOD"},
    {L"{F1B32785-6FBA-4FCF-9D55-7B8E7F157091}", L"LOCALAPPDATA"},
    {L"{352481E8-33BE-4251-BA85-6007CAEDCF9D}", L"INTERNETCACHE"},
    {L"{2B0F765D-C0E9-4171-908E-08A611B84FF6}", L"COOKIES"},
    {L"{D9DC8A3B-B784-432E-A781-5A1130A75963}", L"HISTORY"},
    {L"{F38BF404-1D43-42F2-9305-67DE0B28FC23}", L"WINDOWS"},
    {L"{1AC14E77-02E7-4E5D-B744-2EB1AE5198B7}", L"SYSTEM"},
    {L"{905E63B6-C1BF-494E-B29C-65B732D3D21A}", L"PROGRAMFILES"},
    {L"{33E28130-4E1E-4676-835A-98395C3BC3BB}", L"PICTURES"},
    {L"{5E6C858F-0E22-4760-9AFE-EA3317B67173}", L"PROFILE"},
    {L"{D65231B0-B2F1-4857-A4CE-A8E7C6EA7D27}", L"SYSTEMX86"},
    {L"{7C5A40EF-A0FB-4BFC-874A-C0F2E0B9FA8E}", L"PROGRAMFILESX86"},
    {L"{F7F1ED05-9F6D-47A2-AAAE-29D317C6F066}", L"COMMONPROGRAMFILES"},
    {L"{DE974D24-D9C6-4D3E-BF91-F4455120B917}", L"COMMONPROGRAMFILESX86"},
    {L"{B94237E7-57AC-4347-9151-B08C6C32D1F7}", L"COMMONTEMPLATES"},
    {L"{ED4824AF-DCE4-45A8-81E2-FC7965083634}", L"PUBLICDOCUMENTS"},
    {L"{D0384E7D-BAC3-4797-8F14-CBA229B392B5}", L"COMMONADMINTOOLS"},
    {L"{724EF170-A42D-4FEF-9F26-B60E846FBA4F}", L"ADMINTOOLS"},
    {L"{6F0CD92B-2E97-45D1-88FF-B0D186B8DEDD}", L"CONNECTIONS"},
    {L"{3214FAB5-9757-4298-BB61-92A9DEAA44FF}", L"PUBLICMUSIC"},
    {L"{B6EBFB86-6907-413C-9AF7-4FC2ABF07CC5}", L"PUBLICPICTURES"},
    {L"{2400183A-6185-49FB-A2D8-4A392A602BA3}", L"PUBLICVIDEOS"},
    {L"{8AD10C31-2ADB-4296-A8F7-E4701232C972}", L"RESOURCEDIR"},
    {L"{2A00375E-224C-49DE-B8D1-440DF7EF3DDC}", L"LOCALIZEDRESOURCESDIR"},
    {L"{C1BAE2D0-10DF-4334-BEDD-7AA20B227A9D}", L"COMMONOEMLINKS"},
    {L"{9E52AB10-F80D-49DF-ACB8-4330F5687855}", L"CDBURNING"},
    {L"{0F214138-B1D3-4A90-BBA9-27CBC0C5389A}", L"SYNCSETUP"},
    {L"{4BFEFB45-347D-4006-A5BE-AC0CB0567192}", L"CONFLICT"},
    {L"{289A9A43-BE44-4057-A41B-587A76D7E7F9}", L"SYNCRESULTS"},
    {L"{62AB5D82-FDC1-4DC3-A9DD-070D1D495D97}", L"PROGRAMDATA"},
    {L"{A520A1A4-1780-4FF6-BD18-167343C5AF16}", L"LOCALAPPDATALOW"},
    {L"{6D809377-6AF0-444B-8957-A3773F02200E}", L"PROGRAMFILESX64"},
    {L"{6365D5A7-0F0D-45E5-87F6-0DA56B6A4F7D}", L"COMMONPROGRAMFILESX64"},
    {L"{5CD7AEE2-2219-4A67-B85D-6C9CE15660CB}", L"USERPROGRAMFILES"},
    {L"{BCBD3057-CA5C-4622-B42D-BC56DB0AE516}", L"USERPROGRAMFILESCOMMON"},
    {L"{C870044B-F49E-4126-A9C3-B52A1FF411E8}", L"RINGTONES"},
    {L"{E555AB60-153B-4D17-9F04-A5FE99FC15EC}", L"PUBLICRINGTONES"},
    {L"{0762D272-C50A-4BB0-A382-697DCD729B80}", L"USERPROFILES"},
    {L"{DE92C1C7-837F-4F69-A3BB-86E631204A23}", L"PLAYLISTS"},
    {L"{15CA69B3-30EE-49C1-ACE1-6B5EC372AFB5}", L"SAMPLEPLAYLISTS"},
    {L"{B250C668-F57D-4EE1-A63C-290EE7D1AA1F}", L"SAMPLEMUSIC"},
    {L"{C4900540-2379-4C75-844B-64E6FAF8716B}", L"SAMPLEPICTURES"},
    {L"{859EAD94-2E85-48AD-A71A-0969CB56A6CD}", L"SAMPLEVIDEOS"},
    {L"{69D2CF90-FC33-4FB7-9A0C-EBB0F0FCB43C}", L"PHOTOALBUMS"},
    {L"{DFDF76A2-C82A-4D63-906A-5644AC457385}", L"PUBLIC"},
    {L"{DF7266AC-9274-4867-8D55-3BD661DE872D}", L"CHANGEREMOVEPROGRAMS"},
    {L"{A305CE99-F527-492B-8B1A-7E76FA98D6E4}", L"APPUPDATES"},
    {L"{DE61D971-5EBC-4F02-A3A9-6C82895E5C04}", L"ADDNEWPROGRAMS"},
    {L"{374DE290-123F-4565-9164-39C4925E467B}", L"DOWNLOADS"},
    {L"{3D644C9B-1FB8-4F30-9B45-F670235F79C0}", L"PUBLICDOWNLOADS"},
    {L"{7D1D3A04-DEBB-4115-95CF-2F29DA2920DA}", L"SAVEDSEARCHES"},
    {L"{52A4F021-7B75-48A9-9F6B-4B87A210BC8F}", L"QUICKLAUNCH"},
    {L"{56784854-C6CB-462B-8169-88E350ACB882}", L"CONTACTS"},
    {L"{9E3995AB-1F9C-4F13-B827-48B24B6C7174}", L"UserPinned"},
};

// Shell special folders by number; nullptr: no name. MYDOCUMENTS (12) is asked as PERSONAL (5).
const std::array<const wchar_t*, 62> kCsidlNames = {
    L"DESKTOP", L"INTERNET", L"PROGRAMS", L"CONTROLS", L"PRINTERS", L"PERSONAL", L"FAVORITES", L"STARTUP",
    L"RECENT", L"SENDTO", L"BITBUCKET", L"STARTMENU", L"MYDOCUMENTS", L"MYMUSIC", L"MYVIDEO", nullptr,
    L"DESKTOPDIRECTORY", L"DRIVES", L"NETWORK", L"NETHOOD", L"FONTS", L"TEMPLATES", L"COMMON_STARTMENU",
    L"COMMON_PROGRAMS", L"COMMON_STARTUP", L"COMMON_DESKTOPDIRECTORY", L"APPDATA", L"PRINTHOOD",
    L"LOCAL_APPDATA", L"ALTSTARTUP", L"COMMON_ALTSTARTUP", L"COMMON_FAVORITES", L"INTERNET_CACHE", L"COOKIES",
    L"HISTORY", L"COMMON_APPDATA", L"WINDOWS", L"SYSTEM", L"PROGRAM_FILES", L"MYPICTURES", L"PROFILE",
    L"SYSTEMX86", L"PROGRAM_FILESX86", L"PROGRAM_FILES_COMMON", L"PROGRAM_FILES_COMMONX86", L"COMMON_TEMPLATES",
    L"COMMON_DOCUMENTS", L"COMMON_ADMINTOOLS", L"ADMINTOOLS", L"CONNECTIONS", nullptr, nullptr, nullptr,
    L"COMMON_MUSIC", L"COMMON_PICTURES", L"COMMON_VIDEO", L"RESOURCES", L"RESOURCES_LOCALIZED",
    L"COMMON_OEM_LINKS", L"CDBURN_AREA", nullptr, L"COMPUTERSNEARME",
};
// Both numbers are indexes into kCsidlNames as well as folder numbers, so slot 12 is stored as
// "mydocuments" with the folder returned for 5, the same query that fills "personal".
constexpr int kCsidlMyDocuments = 12, kCsidlPersonal = 5;

// These are asked last, so LOCALAPPDATA, ProgramData and PUBLIC count only when nothing was stored
// under that name before.
const wchar_t* const kEnvNames[] = {L"ALLUSERSPROFILE", L"HOMEDRIVE", L"HOMEPATH", L"LOCALAPPDATA", L"ProgramData",
                                    L"PUBLIC", L"SystemDrive", L"SystemRoot", L"TEMP", L"TMP", L"USERPROFILE",
                                    L"windir", L"ProgramW6432", L"CommonProgramW6432"};

// Names that mean the native Program Files folders; a 32-bit process gets
// their "x86" twin when asked with wow.
bool IsProgramFilesName(std::wstring_view lower) {
  // The name must already be lower-case. Appending "x86" to any of these four gives a name that
  // the tables above also list, which ExpandPath relies on; a name added here needs such a twin.
  return lower == L"programfiles" || lower == L"program_files" || lower == L"program_files_common" ||
         lower == L"commonprogramfiles";
}

// Replaces hits of `from` ignoring case and copies the rest unchanged. `from` must not be empty,
// or pos would not move past a hit.
std::wstring IReplaceAll(std::wstring_view text, std::wstring_view from, std::wstring_view to) {
  std::wstring out;
  std::size_t pos = 0;
  for (;;) {
    const std::size_t hit = IFind(text, from, pos);
    if (hit == std::wstring_view::npos) break;
    out.append(text.substr(pos, hit - pos));
    out.append(to);
    // The search resumes behind the hit in the source text, so inserted text is not scanned again,
    // even when it contains `from`.
    pos = hit + from.size();
  }
  out.append(text.substr(pos));
  return out;
}

std::unique_ptr<TEnvironmentStrings> gShared;

}  // namespace

void TEnvironmentStrings::Store(std::wstring_view name, std::wstring folder) {
  // An empty answer leaves the name free for a later source.
  if (folder.empty()) return;
  std::wstring key = ToLower(name);
  if (IsProgramFilesName(key)) {
    // A 32-bit process is given the x86 folder for the native names, so "C:\Program Files (x86)"
    // is cut to "C:\Program Files" by dropping 6 characters. Names ending in x86 do not get here
    // and keep the suffix.
    const std::size_t p = IFind(folder, L" (x86)");
    if (p != std::wstring::npos) folder.erase(p, 6);
  }
  PathList.emplace(std::move(key), std::move(folder));   // the first one stored wins
}

TEnvironmentStrings::TEnvironmentStrings() {
  SystemPort& sys = System();
  for (const auto& kf : kKnownFolders) Store(kf.name, sys.KnownFolder(kf.id));
  for (int i = 0; i < static_cast<int>(kCsidlNames.size()); ++i) {
    if (!kCsidlNames[i]) continue;
    Store(kCsidlNames[i], sys.SpecialFolder(i == kCsidlMyDocuments ? kCsidlPersonal : i));
  }
  // Lookup takes the mutex, which is not recursive; Store takes none, being called only from this
  // constructor, before others can see the object.
  std::wstring profile = Lookup(L"profile");
  if (profile.empty()) profile = sys.GetEnv(L"USERPROFILE");
  // A profile of C:\Users\x gives C:\Users\x\AppData\LocalLow; without a profile the name stays
  // unknown rather than becoming a path with no user folder.
  if (!profile.empty()) Store(L"LOCAL_APPDATA_LOW", profile + L"\\AppData\\LocalLow");
  for (const wchar_t* name : kEnvNames) Store(name, sys.GetEnv(name));
}

// The name is compared exactly with the lower-cased keys, so "Profile" finds nothing where
// "profile" does. The result is a copy and outlives the lock.
std::wstring TEnvironmentStrings::Lookup(std::wstring_view lowerName) const {
  std::lock_guard l(en);
  auto it = PathList.find(lowerName);
  return it == PathList.end() ? std::wstring() : it->second;
}

std::size_t TEnvironmentStrings::Count() const {
  std::lock_guard l(en);
  return PathList.size();
}

// Just the name between the first two percent signs is tried. In "100% of %TEMP%" that is " of ",
// which is unknown, so the text comes back unchanged although TEMP follows. In "%TEMP%;%windir%"
// TEMP is replaced and %windir% stays.
std::wstring TEnvironmentStrings::ExpandPath(std::wstring_view path, bool wow) const {
  const std::size_t first = path.find(L'%');
  if (first == std::wstring_view::npos) return std::wstring(path);
  const std::size_t second = path.find(L'%', first + 1);
  if (second == std::wstring_view::npos) return std::wstring(path);
  const std::wstring_view name = path.substr(first + 1, second - first - 1);
  std::wstring key(name);
  // Windows spells the variable ProgramFiles(x86) while the table's name is programfilesx86, so 5
  // characters become 3.
  if (const std::size_t p = IFind(key, L"(x86)"); p != std::wstring::npos) key.replace(p, 5, L"x86");
  key = ToLower(key);
  std::wstring folder;
  {
    std::lock_guard l(en);
    // "programfiles" becomes "programfilesx86" here; a key that already ends in x86 does not match
    // and gets no second suffix. When the twin is missing, the text is returned unchanged, with no
    // fallback to the native folder.
    if (wow && IsProgramFilesName(key)) key += L"x86";
    auto it = PathList.find(key);
    if (it == PathList.end()) return std::wstring(path);
    folder = it->second;
  }
  // The token is built from the name as written, not from key, which may have lost its brackets or
  // gained x86 and would then not be found in the text. Repeats of the same token are replaced
  // too, whatever their case.
  std::wstring token = L"%";
  token.append(name);
  token += L'%';
  return IReplaceAll(path, token, folder);
}

// A second call builds the new table first and then destroys the old one, so pointers from
// EnvironmentStrings() dangle. gShared has no lock of its own: do not create or clear it while
// other threads may expand paths.
void CreateEnvironmentStrings() { gShared = std::make_unique<TEnvironmentStrings>(); }
void ClearEnvironmentStrings() { gShared.reset(); }
TEnvironmentStrings* EnvironmentStrings() { return gShared.get(); }

std::wstring ExpandPath(std::wstring_view path) {
  if (TEnvironmentStrings* e = gShared.get()) return e->ExpandPath(path, false);
  return std::wstring(path);
}

}  // namespace hw
