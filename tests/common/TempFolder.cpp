/*
 * Gives a test its own folder on disk and handles files in it by names relative to that folder.
 * Names may use backslashes; outside Windows they are turned into slashes just before the file
 * system is called. The stored path ends in a separator, so names are joined by plain appending.
 */
#include "common/TempFolder.h"

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <stdexcept>

namespace fs = std::filesystem;

namespace hwtest {
namespace {

std::atomic<unsigned> gCounter{0};

fs::path Native(std::wstring_view p) {
  std::wstring s(p);
#if !defined(_WIN32)
  for (auto& c : s)
    if (c == L'\\') c = L'/';
#endif
  return fs::path(s);
}

}  // namespace

TempFolder::TempFolder() {
  const auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
  // The clock value tells runs apart, and the counter tells apart objects made within one clock
  // tick.
  fs::path p = fs::temp_directory_path() /
               ("hwtest-" + std::to_string(stamp) + "-" + std::to_string(gCounter.fetch_add(1)));
  fs::create_directories(p);
  fPath = p.wstring() + static_cast<wchar_t>(fs::path::preferred_separator);
}

TempFolder::~TempFolder() {
  std::error_code ec;
  // The error code keeps a failed removal from throwing out of the destructor.
  fs::remove_all(Native(fPath), ec);
}

void TempFolder::Write(std::wstring_view name, const hw::Bytes& data) const {
  const fs::path p = Native(fPath + std::wstring(name));
  fs::create_directories(p.parent_path());
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
  // A failed open also leaves the stream in a failed state, so this catches it too.
  if (!out) throw std::runtime_error("cannot write test file");
}

void TempFolder::WriteText(std::wstring_view name, std::wstring_view text, hw::TextEncoding enc) const {
  Write(name, hw::EncodeText(text, enc));
}

hw::Bytes TempFolder::Read(std::wstring_view name) const {
  std::ifstream in(Native(fPath + std::wstring(name)), std::ios::binary);
  // A missing file reads as empty; Exists tells the two apart.
  return hw::Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

bool TempFolder::Exists(std::wstring_view name) const {
  std::error_code ec;
  return fs::exists(Native(fPath + std::wstring(name)), ec);
}

void TempFolder::MakeFolder(std::wstring_view name) const { fs::create_directories(Native(fPath + std::wstring(name))); }

std::wstring SourceRoot() {
  // The three steps up drop the file name, then "common", then "tests".
  fs::path p = fs::path(__FILE__).parent_path().parent_path().parent_path();
  return p.wstring() + static_cast<wchar_t>(fs::path::preferred_separator);
}

}  // namespace hwtest
