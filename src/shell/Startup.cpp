#include "shell/Startup.h"

#include <algorithm>

#include "shell/SystemPort.h"
#include "shell/Text.h"

namespace hw {
namespace {
bool IsBlank(wchar_t c) { return c == L' ' || c == L'\t'; }
constexpr std::uint32_t kAlreadyExists = 183;
}  // namespace

std::vector<std::wstring> SplitCommandLine(std::wstring_view s) {
  std::vector<std::wstring> args;
  std::size_t i = 0;
  // The program path: up to the closing quote, or up to the first blank; no escapes.
  std::wstring first;
  if (i < s.size() && s[i] == L'"') {
    ++i;
    while (i < s.size() && s[i] != L'"') first += s[i++];
    if (i < s.size()) ++i;
  } else {
    while (i < s.size() && !IsBlank(s[i])) first += s[i++];
  }
  args.push_back(first);
  for (;;) {
    while (i < s.size() && IsBlank(s[i])) ++i;
    if (i >= s.size()) break;
    std::wstring arg;
    bool quoted = false;
    while (i < s.size() && (quoted || !IsBlank(s[i]))) {
      if (s[i] == L'\\') {
        std::size_t n = 0;
        while (i < s.size() && s[i] == L'\\') { ++n; ++i; }
        const bool endsArgument = i + 1 >= s.size() || IsBlank(s[i + 1]);
        const bool literalQuoteOpen = std::count(arg.begin(), arg.end(), L'"') % 2 != 0;
        if (i < s.size() && s[i] == L'"' && quoted && n % 2 && endsArgument && !literalQuoteOpen) {
          // A quoted folder ending in a backslash ("C:\dir\" -a): the quote
          // closes the argument instead of swallowing the next one (a path
          // holds no quotes; an escaped quote that pairs an earlier one stays).
          arg.append(n, L'\\');
          quoted = false;
          ++i;
        } else if (i < s.size() && s[i] == L'"') {
          arg.append(n / 2, L'\\');
          if (n % 2) { arg += L'"'; ++i; }
        } else {
          arg.append(n, L'\\');
        }
      } else if (s[i] == L'"') {
        // "" inside quotes is one literal quote.
        if (quoted && i + 1 < s.size() && s[i + 1] == L'"') { arg += L'"'; i += 2; }
        else { quoted = !quoted; ++i; }
      } else {
        arg += s[i++];
      }
    }
    args.push_back(arg);
  }
  return args;
}

bool IsUnattendedCommandLine(const std::vector<std::wstring>& args) {
  for (const auto& a : args) {
    const std::wstring lower = ToLower(a);
    if (lower == L"a" || lower == L"-a") return true;
  }
  return false;
}

StartMode DecideStartMode(const std::vector<std::wstring>& args) {
  SystemPort& sys = System();
  // Any failure other than "already exists" counts as a first instance.
  if (sys.CreateNamedMutex(kInstanceMutexName) == kAlreadyExists) {
    if (const std::uintptr_t window = sys.FindTopWindow(kMainWindowClass)) {
      sys.SwitchToWindow(window);
      sys.PostToWindow(window, kActivateInstanceMessage, 1, 1);
    }
    return StartMode::SecondInstance;
  }
  return IsUnattendedCommandLine(args) ? StartMode::Unattended : StartMode::Interactive;
}

}  // namespace hw
