/*
 * Decides by comparing text alone, without opening the key. The path is cut down to the part its
 * root leaves significant, and that rest must equal a list entry as a whole: "Directory" is
 * protected, "Directory\shell" is not. Sound scheme keys are the exception, matched by their last
 * part under whatever root.
 */
#include "scanner/ProtectedKeys.h"

#include "shell/Text.h"

namespace hw {
namespace {

// Below the classes root.
constexpr std::wstring_view kClassKeys[] = {L"*",       L"AllFilesystemObjects", L"Directory",          L"Directory\\Background",
                                            L"Drive",   L"Folder",               L"Unknown",            L"ActivatableClasses",
                                            L"SystemFileAssociations"};
// Below a user's or the machine's root.
constexpr std::wstring_view kSoftwareKeys[] = {L"Software\\AppDataLow", L"Software\\RegisteredApplications",
                                               L"Software\\Registered Applications"};

// Drops a leading "<prefix>\" (ignoring case); false when it is not there.
bool DropPrefix(std::wstring_view& key, std::wstring_view prefix) {
  // The size test comes first so that the index stays in range; the backslash test keeps
  // "Software\ClassesX" from passing as "Software\Classes".
  if (key.size() <= prefix.size() || key[prefix.size()] != L'\\' || !IStartsWith(key, prefix)) return false;
  key.remove_prefix(prefix.size() + 1);
  return true;
}

template <std::size_t N>
bool IsOneOf(std::wstring_view key, const std::wstring_view (&names)[N]) {
  for (std::wstring_view n : names)
    if (IEquals(key, n)) return true;
  return false;
}

// A sound scheme's ".Default" or ".Current" key: "...AppEvents\Schemes\Apps\<app>\<event>\.Current".
bool IsSchemeSoundKey(std::wstring_view key) {
  const std::size_t last = key.rfind(L'\\');
  const std::wstring_view name = last == std::wstring_view::npos ? key : key.substr(last + 1);
  constexpr std::wstring_view kSchemeKeys[] = {L".Default", L".Current"};
  if (!IsOneOf(name, kSchemeKeys)) return false;
  // Under a user's root the path starts with AppEvents; under HKEY_USERS the SID still stands
  // before it.
  return IStartsWith(key, L"AppEvents\\Schemes\\") || IContains(key, L"\\AppEvents\\Schemes\\");
}

}  // namespace

bool IsProtectedEmptyKey(RegHandle root, std::wstring_view key) {
  while (!key.empty() && key.back() == L'\\') key.remove_suffix(1);
  if (IsSchemeSoundKey(key)) return true;
  if (root == HKEY_USERS_) {
    // "<SID>\..." or a classes hive "<SID>_Classes\...".
    const std::size_t slash = key.find(L'\\');
    if (slash == std::wstring_view::npos) return false;
    const std::wstring_view hive = key.substr(0, slash);
    key.remove_prefix(slash + 1);
    // Any other hive falls through with its SID removed: "S-1-5-18\Software\Classes\*" goes on as
    // "Software\Classes\*", and the last test compares "*".
    if (IEndsWith(hive, L"_Classes")) return IsOneOf(key, kClassKeys);
  }
  if (root == HKEY_CLASSES_ROOT_) return IsOneOf(key, kClassKeys);
  if (IsOneOf(key, kSoftwareKeys)) return true;
  // Cut on a copy.
  std::wstring_view classes = key;
  return DropPrefix(classes, L"Software\\Classes") && IsOneOf(classes, kClassKeys);
}

bool IsEmptyKeyReason(std::wstring_view reasonId) { return IEquals(reasonId, L"EmptyKey"); }

}  // namespace hw
