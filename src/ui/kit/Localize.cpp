#include "ui/kit/Localize.h"

#include <string>

#include "shell/Language.h"
#include "shell/Localize.h"
#include "ui/kit/Controls.h"

namespace hw::ui {
namespace {

constexpr wchar_t kEnglishProp[] = L"HwEnglish";

// The text a control was created with: the default of every later lookup,
// so that switching back to a language without the key shows English again.
std::wstring OriginalText(HWND h) {
  if (auto* kept = static_cast<std::wstring*>(GetPropW(h, kEnglishProp))) return *kept;
  const int n = GetWindowTextLengthW(h);
  std::wstring text(static_cast<std::size_t>(n) + 1, L'\0');
  text.resize(static_cast<std::size_t>(GetWindowTextW(h, text.data(), n + 1)));
  SetPropW(h, kEnglishProp, new std::wstring(text));   // freed with the process: one per control
  return text;
}

struct Walk {
  const wchar_t* window;
};

BOOL CALLBACK LocalizeChild(HWND h, LPARAM l) {
  const auto* walk = reinterpret_cast<Walk*>(l);
  const std::wstring name = ControlName(h);
  if (name.empty()) return TRUE;
  wchar_t cls[32] = {};
  GetClassNameW(h, cls, 32);
  const bool button = lstrcmpiW(cls, L"BUTTON") == 0;
  if (!button && lstrcmpiW(cls, L"STATIC") != 0) return TRUE;   // the kit's own controls carry data, not captions
  const std::wstring text = TranslateControl(walk->window, name, OriginalText(h), button);
  SetWindowTextW(h, text.c_str());
  return TRUE;
}

}  // namespace

void LocalizeWindow(HWND window, const wchar_t* windowName, bool caption) {
  Walk walk{windowName};
  EnumChildWindows(window, LocalizeChild, reinterpret_cast<LPARAM>(&walk));
  if (!caption) return;
  const std::wstring text = Translate(kTranslationSection, WindowCaptionKey(windowName), OriginalText(window));
  SetWindowTextW(window, text.c_str());
  InvalidateRect(window, nullptr, TRUE);
}

}  // namespace hw::ui
