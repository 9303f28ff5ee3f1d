#include "scanner/ExclusionList.h"

#include "shell/FileSystemPort.h"
#include "shell/Text.h"

namespace hw {

TExclusionList::Compiled TExclusionList::Compile(std::wstring_view pattern) {
  Compiled c;
  c.pattern = ToUpper(pattern);
  if (c.pattern.empty() || c.pattern.front() != L'*') c.pattern.insert(c.pattern.begin(), L'*');
  if (c.pattern.back() != L'*') c.pattern.push_back(L'*');
  std::size_t start = 0;
  for (std::size_t i = 0; i <= c.pattern.size(); ++i) {
    if (i == c.pattern.size() || c.pattern[i] == L'*' || c.pattern[i] == L'?') {
      if (i - start > c.literal.size()) c.literal = c.pattern.substr(start, i - start);
      start = i + 1;
    }
  }
  return c;
}

void TExclusionList::Assign(const std::vector<std::wstring>& patterns) {
  Clear();
  AddAll(patterns);
}

void TExclusionList::Add(std::wstring_view pattern) {
  fPatterns.emplace_back(pattern);
  fCompiled.push_back(Compile(pattern));
}

void TExclusionList::AddAll(const std::vector<std::wstring>& patterns) {
  for (const auto& p : patterns) Add(p);
}

void TExclusionList::RemoveFirst(std::wstring_view pattern) {
  for (std::size_t i = 0; i < fPatterns.size(); ++i) {
    if (fPatterns[i] == pattern) {
      fPatterns.erase(fPatterns.begin() + static_cast<std::ptrdiff_t>(i));
      fCompiled.erase(fCompiled.begin() + static_cast<std::ptrdiff_t>(i));
      return;
    }
  }
}

void TExclusionList::Clear() {
  fPatterns.clear();
  fCompiled.clear();
}

bool TExclusionList::Matches(std::wstring_view fullPath) const {
  if (fCompiled.empty()) return false;
  std::wstring upper(fullPath);
  for (auto& c : upper) c = FoldUpper(c);
  for (const Compiled& c : fCompiled) {
    // The longest literal must occur somewhere; most patterns fail here cheaply.
    if (!c.literal.empty() && upper.find(c.literal) == std::wstring::npos) continue;
    if (WildcardMatchName(c.pattern, upper)) return true;
  }
  return false;
}

}  // namespace hw
