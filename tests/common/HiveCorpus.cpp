/*
 * Lists and reads the hive files kept under a folder whose root is compiled in as HW_SHARED_DIR.
 * The listed names are relative to that folder and use forward slashes, and the reader joins a
 * name back onto the same root, so a listed name can be passed on as it stands.
 */
#include "common/HiveCorpus.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace hw::test {

std::string CorpusHostPath(const std::string& relative) {
  return std::string(HW_SHARED_DIR) + "/corpora/hives/" + relative;
}

std::vector<std::string> CorpusHiveNames() {
  namespace fs = std::filesystem;
  std::vector<std::string> names;
  const fs::path base = CorpusHostPath("");
  std::error_code ec;
  // With the error code a missing folder gives an end iterator, so the result is an empty list and
  // not an exception.
  for (auto it = fs::recursive_directory_iterator(base, ec); !ec && it != fs::recursive_directory_iterator();
       it.increment(ec)) {
    if (!it->is_regular_file()) continue;
    const std::string rel = fs::relative(it->path(), base).generic_string();
    if (rel == "EXPECTATIONS.tsv") continue;
    names.push_back(rel);
  }
  // Directory order is unspecified; sorting keeps runs comparable.
  std::sort(names.begin(), names.end());
  return names;
}

bool ReadCorpusHive(const std::string& relative, std::vector<std::uint8_t>& bytes) {
  bytes.clear();
  const std::string path = CorpusHostPath(relative);
  if (relative.size() > 3 && relative.compare(relative.size() - 3, 3, ".xz") == 0) {
#if defined(_WIN32)
    return false;
#else
    FILE* pipe = popen(("xz -dc '" + path + "' 2>/dev/null").c_str(), "r");
    if (!pipe) return false;
    std::uint8_t buf[65536];
    std::size_t n;
    while ((n = fread(buf, 1, sizeof buf, pipe)) > 0) bytes.insert(bytes.end(), buf, buf + n);
    // xz may write part of its output before it fails, so `bytes` can be partly filled when this
    // returns false.
    return pclose(pipe) == 0;
#endif
  }
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return true;
}

}  // namespace hw::test
