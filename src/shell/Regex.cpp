#include "shell/Regex.h"

#include <map>
#include <mutex>
#include <regex>

namespace hw {

// Placeholder engine over std::wregex until the dedicated engine lands.
struct TRegex::Impl {
  std::wregex re;
  bool valid = false;
};

TRegex::TRegex(std::wstring_view pattern) : fImpl(std::make_unique<Impl>()) {
  try {
    fImpl->re = std::wregex(std::wstring(pattern), std::regex::ECMAScript | std::regex::icase);
    fImpl->valid = true;
  } catch (const std::regex_error&) {
    fImpl->valid = false;
  }
}
TRegex::~TRegex() = default;
TRegex::TRegex(TRegex&&) noexcept = default;
TRegex& TRegex::operator=(TRegex&&) noexcept = default;
bool TRegex::Valid() const { return fImpl->valid; }

bool TRegex::Matches(std::wstring_view text) const {
  if (!fImpl->valid) return false;
  return std::regex_search(text.begin(), text.end(), fImpl->re);
}

bool TRegex::FirstGroup(std::wstring_view text, std::wstring& group) const {
  group.clear();
  if (!fImpl->valid) return false;
  std::match_results<std::wstring_view::const_iterator> m;
  if (!std::regex_search(text.begin(), text.end(), m, fImpl->re) || m.size() < 2) return false;
  group = m[1].str();
  return true;
}

namespace {
const TRegex& Cached(std::wstring_view pattern) {
  static std::mutex lock;
  static std::map<std::wstring, std::unique_ptr<TRegex>, std::less<>> cache;
  std::lock_guard l(lock);
  auto it = cache.find(pattern);
  if (it == cache.end()) it = cache.emplace(std::wstring(pattern), std::make_unique<TRegex>(pattern)).first;
  return *it->second;
}
}  // namespace

bool RegexMatches(std::wstring_view pattern, std::wstring_view text) { return Cached(pattern).Matches(text); }

std::wstring RegexFirstGroup(std::wstring_view pattern, std::wstring_view text) {
  std::wstring g;
  Cached(pattern).FirstGroup(text, g);
  return g;
}

}  // namespace hw
