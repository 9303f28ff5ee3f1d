#pragma once
// The program's version: the fixed file version of its version resource
// (one version for the whole build, see cmake/Version.cmake) and the texts
// made from it. Any thread may call these; ProgramVersion asks the system
// port, so it runs after the adapters are installed.
#include <cstdint>
#include <string>

namespace hw {

// The executable's fixed file version (VS_FIXEDFILEINFO's four words).
struct TFixedFileVersion {
  std::uint16_t Major = 0, Minor = 0, Build = 0, Revision = 0;
  bool operator==(const TFixedFileVersion&) const = default;
};

// What the program reports as its version: major "." minor build "."
// revision, with nothing between minor and build (11.3.3.735 -> "11.33.735").
std::wstring VersionText(const TFixedFileVersion& v);
// All four numbers, dot-separated (11.3.3.735), as file properties show them.
std::wstring FullVersionText(const TFixedFileVersion& v);

// The running program's own fixed file version; zeros when it has no
// version resource.
TFixedFileVersion ProgramVersion();

}  // namespace hw
