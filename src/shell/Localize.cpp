/*
 * Builds the keys under which window texts are stored, and holds small helpers for font scaling
 * and message box titles. The key builders only join strings; TranslateControl passes such a key
 * on to the language lookup.
 */
#include "shell/Localize.h"

#include "shell/Language.h"

namespace hw {

std::wstring WindowCaptionKey(std::wstring_view window) { return std::wstring(window) + L".Caption"; }

std::wstring ControlCaptionKey(std::wstring_view window, std::wstring_view control, bool isButton) {
  return std::wstring(window) + L"." + std::wstring(control) + (isButton ? L".Caption" : L".caption");
}

std::wstring ControlHintKey(std::wstring_view window, std::wstring_view control) {
  return std::wstring(window) + L"." + std::wstring(control) + L".Hint";
}

std::wstring MenuItemCaptionKey(std::wstring_view window, std::wstring_view item) {
  return std::wstring(window) + L"." + std::wstring(item) + L".caption";
}

std::wstring TranslateControl(std::wstring_view window, std::wstring_view control, std::wstring_view current,
                              bool isButton) {
  // The current caption is the default, so a control without a translation keeps its text.
  return Translate(kTranslationSection, ControlCaptionKey(window, control, isButton), current);
}

int ScaleFontSize(int points, int dpi) {
  if (dpi <= 0) return points;
  const long long scaled = static_cast<long long>(points) * dpi;
  // Adds half of 96 away from zero before dividing: 10 points at 120 DPI give 1248 / 96 = 13, and
  // -10 gives -13.
  return static_cast<int>((scaled + (scaled >= 0 ? 48 : -48)) / 96);   // MulDiv rounding
}

const TText& MessageBoxTitle(int type) {
  switch (type) {
    case 0: return texts::kWarning;
    case 1: return texts::kError;
    case 3: return texts::kConfirm;
    // Covers type 2 and any unknown type.
    default: return texts::kInformation;
  }
}

}  // namespace hw
