#pragma once
// Test helpers: a fresh memory registry installed as the process registry,
// loaded from registration-file text, and small value builders.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "registry/MemoryRegistry.h"
#include "registry/RegFileReader.h"

namespace hw::test {

// Installs a new memory registry for the test's lifetime, optionally loaded
// from registration-file text (the header line is added when missing).
class MemoryRegistryScope {
 public:
  explicit MemoryRegistryScope(std::wstring_view regText = L"");
  ~MemoryRegistryScope();
  MemoryRegistry& reg() { return *fReg; }
  void Load(std::wstring_view regText);

 private:
  std::shared_ptr<MemoryRegistry> fReg;
  std::shared_ptr<RegistryPort> fPrevious;
};

std::vector<std::uint8_t> Sz(std::wstring_view text, bool terminate = true);
std::vector<std::uint8_t> Dword(std::uint32_t v);
std::vector<std::uint8_t> Qword(std::uint64_t v);

// Creates `path` below `root` as a registry link to `target`, a kernel path
// such as "\\REGISTRY\\MACHINE\\SOFTWARE\\X". Returns the create status, or
// the status of setting the link value.
RegStatus MakeLink(RegistryPort& r, RegHandle root, std::wstring_view path, std::wstring_view target);

// Full path of the test corpora folder (../shared/corpora), in the form the
// file-system port of this platform takes.
std::wstring CorporaPath(std::wstring_view relative);

}  // namespace hw::test
