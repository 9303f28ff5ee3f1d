/*
 * Turns a word list beginning with "scan" into scan options. ParseArgs walks the words once from
 * left to right, each option consuming the values behind it, and stops at the first word it cannot
 * use, with the reason in `error`. Category words go through ParseCategory, which accepts a number
 * or a section name from the category table.
 */
#include "app/hwcli/HwcliCore.h"

#include "scanner/CheckTypeManager.h"
#include "shell/Text.h"

namespace hw::cli {

std::wstring Usage() {
  return L"usage: hwcli scan [--level safe|normal|deep] [--category N|Section ...] [--json FILE|-]";
}

namespace {

bool ParseCategory(const std::wstring& text, TScanType& id) {
  // ASCII digits only: the C library also calls superscripts and other
  // scripts' digits digits, which no number conversion takes.
  bool digits = !text.empty() && text.size() <= 2;
  for (wchar_t c : text) digits = digits && c >= L'0' && c <= L'9';
  if (digits) {
    // Two digits at most, so n cannot pass 99; "07" gives 7. A number beyond the table fails here
    // and is not tried as a section name.
    int n = 0;
    for (wchar_t c : text) n = n * 10 + (c - L'0');
    if (n < 0 || n >= kScanTypeCount) return false;
    id = static_cast<TScanType>(n);
    return true;
  }
  for (int i = 0; i < kScanTypeCount; ++i) {
    if (IEquals(CategoryInfo(static_cast<TScanType>(i)).section, text)) {
      id = static_cast<TScanType>(i);
      return true;
    }
  }
  return false;
}

}  // namespace

bool ParseArgs(const std::vector<std::wstring>& args, TCliOptions& o, std::wstring& error) {
  // Starts from the defaults, so nothing of an earlier parse survives. After a failure `o` may
  // hold the options read before the bad word.
  o = TCliOptions{};
  if (args.empty() || args[0] != L"scan") {
    error = args.empty() ? L"no command given" : L"unknown command: " + args[0];
    return false;
  }
  for (std::size_t i = 1; i < args.size(); ++i) {
    const std::wstring& a = args[i];
    const bool hasNext = i + 1 < args.size();
    if (a == L"--level") {
      if (!hasNext) return error = L"--level needs safe, normal or deep", false;
      const std::wstring v = ToLower(args[++i]);
      if (v == L"safe") o.level = slSafe;
      else if (v == L"normal") o.level = slNormal;
      else if (v == L"deep") o.level = slDeep;
      else return error = L"unknown level: " + args[i], false;
    } else if (a == L"--category") {
      if (!hasNext || args[i + 1].starts_with(L"--")) return error = L"--category needs a number or a section", false;
      // Takes words up to the next one starting with "--". A repeated --category adds to the list,
      // and duplicates are kept.
      while (i + 1 < args.size() && !args[i + 1].starts_with(L"--")) {
        TScanType id;
        if (!ParseCategory(args[++i], id)) return error = L"unknown category: " + args[i], false;
        o.categories.push_back(id);
      }
    } else if (a == L"--json") {
      if (!hasNext) return error = L"--json needs a file name or -", false;
      o.json = true;
      o.jsonTarget = args[++i];
    } else {
      return error = L"unknown option: " + a, false;
    }
  }
  return true;
}

}  // namespace hw::cli
