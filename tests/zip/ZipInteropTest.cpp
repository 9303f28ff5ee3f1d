// The container against independent readers and writers: Python's zipfile
// and Info-ZIP's unzip. Native only (the tools are Linux programs).
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "common/TempFolder.h"
#include "shell/zip/ZipReader.h"
#include "shell/zip/ZipWriter.h"

#if !defined(_WIN32)
namespace {

namespace fs = std::filesystem;
using hw::zip::TZipReader;
using hw::zip::TZipWriter;

// `command -v` exits with 0 when the shell finds the tool. The tests ask here first, so that a
// machine without the tools skips them instead of failing.
bool Have(const char* tool) { return std::system((std::string("command -v ") + tool + " >/dev/null 2>&1").c_str()) == 0; }

// Runs a Python script with the folder as its argument; its standard output.
std::string Python(const hwtest::TempFolder& dir, const std::string& script, int* rc = nullptr) {
  // script.py and py.out go into the folder the script works in, so a test must not use these two
  // names itself. The scripts join sys.argv[1] and a file name without a separator, so they need
  // dir.Path() to end in one.
  const fs::path py = fs::path(dir / L"script.py");
  // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
  // script before python3 opens it.
  std::ofstream(py) << script;
  const std::string out = fs::path(dir / L"py.out").string();
  // Standard error follows standard output into py.out, so a traceback comes back as the result
  // and the tests can print it when `rc` is not 0.
  const int code = std::system(("python3 " + py.string() + " " + fs::path(dir.Path()).string() + " >" + out + " 2>&1").c_str());
  if (rc) *rc = code;
  std::ifstream in(out);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// A file that cannot be opened gives an empty string, the same as an empty file.
std::string Slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST(ZipInterop, OurArchivesPassPythonAndUnzip) {
  if (!Have("python3") || !Have("unzip")) GTEST_SKIP() << "python3 or unzip missing";
  hwtest::TempFolder dir;
  {
    TZipWriter w(dir / L"ours.zip");
    ASSERT_TRUE(w.AddBytes(L"empty", ""));
    ASSERT_TRUE(w.AddBytes(L"FullReg.rbk", std::string(200000, 'a') + "end"));
    ASSERT_TRUE(w.AddBytes(L"sub\\n\u00e4me.txt", "x"));
    ASSERT_TRUE(w.Commit()) << w.Error();
  }
  int rc = 0;
  const std::string out = Python(dir, R"PY(
import sys, zipfile, zlib
z = zipfile.ZipFile(sys.argv[1] + "ours.zip")
assert z.testzip() is None
for i in z.infolist():
    d = z.read(i)
    print(i.filename, len(d), i.compress_type, zlib.crc32(d) == i.CRC)
)PY", &rc);
  EXPECT_EQ(rc, 0) << out;
  // Type 8 is deflate, used for the empty entry too. 200000 letters plus "end" make 200003 bytes,
  // and the backslash given to AddBytes has become the slash of ZIP names.
  EXPECT_EQ(out, "empty 0 8 True\nFullReg.rbk 200003 8 True\nsub/n\u00e4me.txt 1 8 True\n");
  // unzip exits with 1 for a mere warning, so 0 asks for an archive without even that.
  const std::string cmd = "unzip -tq " + fs::path(dir / L"ours.zip").string() + " >/dev/null 2>&1";
  EXPECT_EQ(std::system(cmd.c_str()), 0);
}

TEST(ZipInterop, PythonArchivesReadBackByOurs) {
  if (!Have("python3")) GTEST_SKIP() << "python3 missing";
  hwtest::TempFolder dir;
  int rc = 0;
  // Stored and deflated entries, an empty file, a folder entry, and an entry
  // streamed to an unseekable file (sizes in a data descriptor after the data).
  const std::string out = Python(dir, R"PY(
import sys, zipfile, io, os
d = sys.argv[1]
big = bytes(range(256)) * 4000
with zipfile.ZipFile(d + "py.zip", "w") as z:
    z.writestr("stored.txt", "plain", compress_type=zipfile.ZIP_STORED)
    z.writestr("big.bin", big, compress_type=zipfile.ZIP_DEFLATED)
    z.writestr("empty", b"", compress_type=zipfile.ZIP_DEFLATED)
    z.writestr("dir/", b"")
class Pipe(io.RawIOBase):
    def __init__(self): self.buf = bytearray()
    def writable(self): return True
    def write(self, b): self.buf += b; return len(b)
p = Pipe()
with zipfile.ZipFile(p, "w", compression=zipfile.ZIP_DEFLATED) as z:
    with z.open("streamed.txt", "w") as f: f.write(b"streamed " * 1000)
open(d + "streamed.zip", "wb").write(p.buf)
open(d + "big.expected", "wb").write(big)
)PY", &rc);
  // The rest reads files the script wrote. Without them the big.bin comparison would prove little,
  // as two missing files read as equal empty strings.
  ASSERT_EQ(rc, 0) << out;
  TZipReader r;
  ASSERT_TRUE(r.Open(dir / L"py.zip")) << r.Error();
  ASSERT_EQ(r.Entries().size(), 4u);
  dir.MakeFolder(L"out");
  ASSERT_TRUE(r.ExtractAll(dir / L"out")) << r.Error();
  EXPECT_EQ(Slurp(fs::path(dir / L"out/stored.txt")), "plain");
  EXPECT_EQ(Slurp(fs::path(dir / L"out/big.bin")), Slurp(fs::path(dir / L"big.expected")));
  EXPECT_EQ(fs::file_size(fs::path(dir / L"out/empty")), 0u);
  EXPECT_TRUE(fs::is_directory(fs::path(dir / L"out/dir")));

  TZipReader s;
  // The local header of a streamed entry is written before its sizes are known, so the reader has
  // to take them from the central directory or the descriptor.
  ASSERT_TRUE(s.Open(dir / L"streamed.zip")) << s.Error();
  std::string data;
  ASSERT_TRUE(s.ReadEntry(s.Entries().at(0), data)) << s.Error();
  std::string expected;
  for (int i = 0; i < 1000; ++i) expected += "streamed ";
  EXPECT_EQ(data, expected);
}

TEST(ZipInterop, Zip64ArchiveDeclaringOver4GBIsRefusedCleanly) {
  if (!Have("python3")) GTEST_SKIP() << "python3 missing";
  hwtest::TempFolder dir;
  int rc = 0;
  // A central directory that declares a 5 GB entry through the ZIP64 extra
  // field, as a writer does for a real export of that size; no data needed.
  const std::string out = Python(dir, R"PY(
import sys, struct
d = sys.argv[1]
name = b"FullReg.rbk"
local = struct.pack("<IHHHHHIII HH", 0x04034b50, 45, 0, 8, 0, 0x21, 0, 0xFFFFFFFF, 0xFFFFFFFF, len(name), 20) + name
local += struct.pack("<HHQQ", 1, 16, 5 << 30, 5 << 30)
extra = struct.pack("<HHQQ", 1, 16, 5 << 30, 5 << 30)
central = struct.pack("<IHHHHHHIIIHHHHHII", 0x02014b50, 45, 45, 0, 8, 0, 0x21, 0, 0xFFFFFFFF, 0xFFFFFFFF,
                      len(name), len(extra), 0, 0, 0, 0, 0) + name + extra
end = struct.pack("<IHHHHIIH", 0x06054b50, 0, 0, 1, 1, len(central), len(local), 0)
open(d + "z64.zip", "wb").write(local + central + end)
)PY", &rc);
  ASSERT_EQ(rc, 0) << out;
  TZipReader r;
  // The 32-bit size fields hold the marker 0xFFFFFFFF and the extra field holds 5 << 30 =
  // 5368709120 bytes. Open must refuse on the declaration, before any extraction.
  EXPECT_FALSE(r.Open(dir / L"z64.zip"));
  // The archive holds no entry data, so the reason is checked too: a refusal on other grounds
  // would not do.
  EXPECT_NE(r.Error().find(L"ZIP64"), std::wstring::npos);
}

}  // namespace
#endif
