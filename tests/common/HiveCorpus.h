#pragma once
// The hive files of the shared corpora, read at run time. Compressed ones
// (".xz") are unpacked through the xz tool, so they are available to native
// runs only.
#include <cstdint>
#include <string>
#include <vector>

namespace hw::test {

// Relative names ("yarp/BigDataHive", "regipy/SYSTEM.xz") of every file under corpora/hives.
std::vector<std::string> CorpusHiveNames();
// The file's bytes (unpacked when compressed); false when it cannot be read here.
bool ReadCorpusHive(const std::string& relative, std::vector<std::uint8_t>& bytes);
// Host path of a corpus file, for external tools.
std::string CorpusHostPath(const std::string& relative);

}  // namespace hw::test
