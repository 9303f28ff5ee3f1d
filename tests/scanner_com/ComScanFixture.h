#pragma once
// Runs one check, or whole categories, inside a real scan over a memory
// registry loaded from registration-file text, and turns each result into
// one comparable row.
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "common/RegFixture.h"
#include "scanner/ScanFixture.h"
#include "scanner/checks/CheckApi.h"

namespace hw::test {

// "root|key|value|data|removal|safety|reason id|English text|parameters",
// with "|user" appended for another profile's entries.
std::wstring Row(std::wstring_view root, std::wstring_view key, std::wstring_view value, std::wstring_view data,
                 std::wstring_view removal, std::wstring_view safety, const TReason& reason,
                 std::wstring_view params, std::wstring_view user = L"");
using Rows = std::vector<std::wstring>;

// A memory registry loaded from registration text and shaped like a 64-bit
// system's: its 32-bit class branch is not empty.
class ClassesScope : public MemoryRegistryScope {
 public:
  explicit ClassesScope(std::wstring_view regText);
};

// One registration and the answer it must give. Healthy twins expect no rows.
struct TCheckCase {
  const char* name;
  const wchar_t* reg;                 // registration-file text without the header line
  std::vector<std::wstring> files;    // files and folders that exist
  Rows expected;
};

class ComScan : public ScanFixture {
 protected:
  void SetUp() override;
  // A fresh file system holding only `files` (plus the fake's Windows
  // folders); D: is a CD drive, E: a second hard disk, other letters absent.
  void UseFiles(const std::vector<std::wstring>& files);
  // One check inside a scan of `category` (built-in exclusions, level and
  // result filter apply); every result must carry that category.
  Rows RunCheck(TScanType category, const std::function<void(TRegScanner&)>& check, TScanLevel level = slNormal);
  // The category blocks themselves.
  Rows Scan(std::initializer_list<TScanType> categories, TScanLevel level = slNormal, bool admin = true);
  // Each case's registration and files, run through `check`.
  void RunCases(TScanType category, const std::function<void(TRegScanner&)>& check,
                const std::vector<TCheckCase>& cases, TScanLevel level = slNormal);

  Rows Collect(TScanType expectedSection);
};

// The English texts, as the language file's defaults give them.
namespace text {
inline constexpr TReason FileNotExist{L"FileNotExist", L"File(Folder) does not exist."};
inline constexpr TReason FileNotExist1{
    L"FileNotExist1", L"File(Folder) does not exist, but drive \"%s\" is %s, recommend you ignore this error."};
}  // namespace text

}  // namespace hw::test
