// Context menus of category 19: shell verbs and context-menu handlers of a
// few classes whose program or server file is gone.
#include <string>
#include <vector>

#include "registry/RegHelpers.h"
#include "registry/RegPaths.h"
#include "scanner/FileRefs.h"
#include "scanner/checks/Checks.h"
#include "scanner/checks/ComCheckParts.h"

namespace hw {
namespace {

// Finds context-menu entries below one class key whose program file is gone. CheckContextMenu
// walks the Shell verbs first, then the handlers; a verb gives its command text directly, while a
// handler is resolved to a class id and, through ServerText, to a server path. Both walks end in
// ReportMissing.
constexpr RegHandle kClasses = HKEY_CLASSES_ROOT_;

void ReportMissing(TRegScanner& s, const std::wstring& key, const std::wstring& text) {
  TProblem p = KeyProblem(kClasses, key, reason::FileNotExist);
  p.data = text;
  ReportIfMissing(s, p, ExtractFileRef(text, true), reason::FileNotExist);
}

// The in-process server of a class, from the 32-bit registration when
// the native one is absent.
std::wstring ServerText(const TRegScanner& s, const std::wstring& clsid) {
  std::wstring text;
  const std::wstring native = L"CLSID\\" + clsid + L"\\InProcServer32";
  // An existing native key settles the choice: if its default value is empty, the 32-bit branch is
  // not tried and the handler goes unreported.
  if (RegKeyExistsOrDenied(kClasses, native))
    RegReadValueText(kClasses, native, L"", true, text);
  else if (s.Win64())
    RegReadValueText(kClasses, L"Wow6432Node\\" + native, L"", true, text);
  return text;
}

}  // namespace

void CheckContextMenu(TRegScanner& s, std::wstring_view cls) {
  const std::wstring shown = SubKeyPath(L"HKEY_CLASSES_ROOT", cls);
  const std::wstring shell = SubKeyPath(cls, L"Shell");
  std::vector<std::wstring> names;
  RegSubKeyNames(kClasses, shell, names);
  for (const std::wstring& verb : names) {
    if (s.Aborted()) return;
    const std::wstring key = SubKeyPath(shell, verb);
    s.SetCurKey(shown + L"\\Shell\\" + verb, true);
    const std::wstring command = SubKeyPath(key, L"command");
    std::wstring text;
    // The text comes from the command sub-key, but the verb key is what gets reported, so removal
    // takes Shell\open, not just Shell\open\command.
    if (RegKeyExistsOrDenied(kClasses, command) && RegReadValueText(kClasses, command, L"", true, text))
      ReportMissing(s, key, text);
  }

  const std::wstring handlers = SubKeyPath(cls, L"shellex\\ContextMenuHandlers");
  RegSubKeyNames(kClasses, handlers, names);
  for (const std::wstring& handler : names) {
    if (s.Aborted()) return;
    const std::wstring key = SubKeyPath(handlers, handler);
    s.SetCurKey(shown + L"\\shellex\\ContextMenuHandlers\\" + handler, true);
    std::wstring clsid = handler;
    // The key's own name may be the class id; otherwise its default value must hold one, or the
    // handler is skipped.
    if (!IsGuidText(clsid)) {
      RegReadValueText(kClasses, key, L"", true, clsid);
      if (!IsGuidText(clsid)) continue;
    }
    const std::wstring server = ServerText(s, clsid);
    // The handler key is reported, not the class registration that names the server.
    if (!server.empty()) ReportMissing(s, key, server);
  }
}

}  // namespace hw
