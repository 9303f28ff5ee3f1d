/*
 * Marks one free letter or digit per caption, working on upper-case forms so that "f" and "F"
 * count as the same key. Marks already present are collected first, then the other captions choose
 * in list order; WithoutAccessKey turns a marked caption back into its visible text.
 */
#include "frontend/AccessKeys.h"

#include <cwctype>
#include <set>

namespace hw {
namespace {

// The marked letter of a caption, or 0.
wchar_t MarkedLetter(std::wstring_view c) {
  for (std::size_t i = 0; i + 1 < c.size(); ++i) {
    if (c[i] != L'&') continue;
    if (c[i + 1] == L'&') {
      // Steps over both halves of the pair, so "&&File" marks nothing.
      ++i;
      continue;
    }
    // Only "&" before a letter or digit marks one; "Tools & more" marks none.
    if (std::iswalnum(c[i + 1])) return static_cast<wchar_t>(std::towupper(c[i + 1]));
  }
  return 0;
}

std::wstring Escaped(std::wstring_view c) {
  std::wstring out;
  for (wchar_t ch : c) {
    if (ch == L'&') out += L'&';
    out += ch;
  }
  return out;
}

}  // namespace

std::vector<std::wstring> AddAccessKeys(const std::vector<std::wstring>& captions) {
  std::set<wchar_t> taken;
  // This full pass comes first, or an early caption could take a letter that a later one already
  // marks.
  for (const std::wstring& c : captions)
    if (wchar_t m = MarkedLetter(c)) taken.insert(m);
  std::vector<std::wstring> out;
  for (const std::wstring& c : captions) {
    if (MarkedLetter(c)) {
      out.push_back(c);
      continue;
    }
    std::size_t pick = std::wstring::npos;
    // Pass 0 tries word starts, pass 1 any position: after "&File", the caption "Find" becomes
    // "F&ind".
    for (int pass = 0; pass < 2 && pick == std::wstring::npos; ++pass) {
      for (std::size_t i = 0; i < c.size(); ++i) {
        const bool wordStart = i == 0 || std::iswspace(c[i - 1]);
        if (!std::iswalnum(c[i]) || (pass == 0 && !wordStart)) continue;
        if (taken.count(static_cast<wchar_t>(std::towupper(c[i])))) continue;
        pick = i;
        break;
      }
    }
    if (pick == std::wstring::npos) {
      out.push_back(Escaped(c));
      continue;
    }
    taken.insert(static_cast<wchar_t>(std::towupper(c[pick])));
    // The halves are escaped apart from the new mark, which must stay single: "Tools & more" gives
    // "&Tools && more".
    out.push_back(Escaped(c.substr(0, pick)) + L"&" + Escaped(c.substr(pick)));
  }
  return out;
}

std::wstring WithoutAccessKey(std::wstring_view caption) {
  std::wstring out;
  for (std::size_t i = 0; i < caption.size(); ++i) {
    if (caption[i] != L'&') {
      out += caption[i];
    } else if (i + 1 < caption.size()) {
      out += caption[++i];   // "&&" shows one "&", "&x" shows "x"
    }
  }
  return out;
}

}  // namespace hw
