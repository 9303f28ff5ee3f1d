// The reader against an independent reader of the same format: Debian's
// hivexregedit exports every corpus hive it can read; the same export made
// from this reader must hold the same keys, values, types and bytes.
// Both exports are compared as sets of key blocks with their value lines
// sorted, since the two readers list siblings in different orders.
#if !defined(_WIN32)
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <set>
#include <sstream>

#include "common/HiveCorpus.h"
#include "registry/hive/HiveWalk.h"
#include "shell/Codec.h"
#include "shell/Text.h"

namespace hw::hive {
namespace {

// How the oracle prints a name: Latin-1 bytes when every character fits, else UTF-8.
std::string OracleText(const std::wstring& s) {
  bool narrow = true;
  for (wchar_t c : s) narrow &= std::uint32_t(c) <= 0xFF;
  if (!narrow) return ToUtf8(s);
  std::string out;
  for (wchar_t c : s) out += char(c);
  return out;
}

class Exporter : public HiveVisitor {
 public:
  std::vector<std::string> blocks;
  void EnterKey(const HiveKey& key, unsigned depth) override {
    Flush();
    fNames.resize(depth > 0 ? depth - 1 : 0);
    if (depth > 0) fNames.push_back(key.name);
    std::wstring path = L"\\";
    for (std::size_t i = 0; i < fNames.size(); ++i) path += (i ? L"\\" : L"") + fNames[i];
    fHead = "[P" + OracleText(path) + "]";
  }
  void Value(const HiveKey&, const HiveValue& v) override {
    std::string line;
    if (v.name.empty()) {
      line = "@=";
    } else {
      std::string name = OracleText(v.name), escaped;
      for (char c : name) {
        if (c == '\\' || c == '"') escaped += '\\';
        escaped += c;
      }
      line = "\"" + escaped + "\"=";
    }
    char buf[32];
    if (v.type == 4 && v.size == 4) {
      std::snprintf(buf, sizeof buf, "dword:%08x", unsigned(v.data[0] | v.data[1] << 8 | v.data[2] << 16) |
                                                       (unsigned(v.data[3]) << 24));
      line += buf;
    } else {
      std::snprintf(buf, sizeof buf, "hex(%x):", unsigned(v.type));
      line += buf;
      for (std::uint32_t i = 0; i < v.size; ++i) {
        std::snprintf(buf, sizeof buf, i ? ",%02x" : "%02x", unsigned(v.data[i]));
        line += buf;
      }
    }
    fLines.push_back(line);
  }
  void Flush() {
    if (fHead.empty()) return;
    std::sort(fLines.begin(), fLines.end());
    std::string block = fHead;
    for (auto& l : fLines) block += "\n" + l;
    blocks.push_back(block);
    fHead.clear();
    fLines.clear();
  }

 private:
  std::vector<std::wstring> fNames;
  std::string fHead;
  std::vector<std::string> fLines;
};

// The oracle's export as sorted blocks; false when it refuses the file.
bool OracleBlocks(const std::string& file, std::vector<std::string>& blocks) {
  const std::string cmd = "hivexregedit --export --prefix P '" + file + "' '\\' 2>/dev/null";
  FILE* pipe = popen(cmd.c_str(), "r");
  if (!pipe) return false;
  std::string text;
  char buf[65536];
  std::size_t n;
  while ((n = fread(buf, 1, sizeof buf, pipe)) > 0) text.append(buf, n);
  if (pclose(pipe) != 0) return false;
  // Blocks are separated by an empty line; the first one is the header line.
  std::size_t pos = text.find("\n\n");
  if (pos == std::string::npos) return false;
  pos += 2;
  while (pos < text.size()) {
    std::size_t end = text.find("\n\n", pos);
    if (end == std::string::npos) end = text.size();
    std::string block = text.substr(pos, end - pos);
    std::vector<std::string> lines;
    std::istringstream in(block);
    std::string head, line;
    std::getline(in, head);
    while (std::getline(in, line)) lines.push_back(line);
    std::sort(lines.begin(), lines.end());
    for (auto& l : lines) head += "\n" + l;
    blocks.push_back(head);
    pos = end + 2;
  }
  std::sort(blocks.begin(), blocks.end());
  return true;
}

TEST(HiveOracle, SameKeysValuesTypesAndBytesAsHivexregedit) {
  if (std::system("command -v hivexregedit >/dev/null 2>&1") != 0) GTEST_SKIP() << "hivexregedit missing";
  int compared = 0, refusedByOracle = 0;
  for (const std::string& name : test::CorpusHiveNames()) {
    SCOPED_TRACE(name);
    std::vector<std::uint8_t> bytes;
    if (!test::ReadCorpusHive(name, bytes)) continue;
    // The oracle reads a plain file.
    char tmpl[] = "/tmp/hw-oracle-XXXXXX";
    const int fd = mkstemp(tmpl);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(write(fd, bytes.data(), bytes.size()), ssize_t(bytes.size()));
    close(fd);
    std::vector<std::string> theirs;
    const bool oracleRead = OracleBlocks(tmpl, theirs);
    unlink(tmpl);

    HiveReader reader;
    Exporter mine;
    HiveWalkStats stats;
    std::wstring error;
    const bool weRead = reader.Open(std::move(bytes)) && WalkHive(reader, &mine, stats, error);
    if (!oracleRead) {
      ++refusedByOracle;
      continue;
    }
    // The oracle is lenient with broken trees that Windows would not load;
    // this reader refuses them (each must also fail in the corpus table).
    static const std::set<std::string> kBrokenTrees = {
        "yarp/BadListHive",      "yarp/BadSubkeyHive",   "yarp/DuplicateSubkeysHive",
        "yarp/InvalidParentHive", "yarp/WrongOrderHive", "yarp/TruncatedNameHive"};
    if (kBrokenTrees.count(name)) {
      EXPECT_FALSE(weRead);
      continue;
    }
    ASSERT_TRUE(weRead) << "the oracle reads it: " << Narrow(reader.Error()) << Narrow(error);
    mine.Flush();
    std::sort(mine.blocks.begin(), mine.blocks.end());
    ASSERT_EQ(mine.blocks.size(), theirs.size());
    for (std::size_t i = 0; i < theirs.size(); ++i) ASSERT_EQ(mine.blocks[i], theirs[i]);
    ++compared;
  }
  std::printf("compared with the oracle: %d hives; refused by the oracle: %d files\n", compared, refusedByOracle);
  EXPECT_GT(compared, 20);
}

}  // namespace
}  // namespace hw::hive
#endif
