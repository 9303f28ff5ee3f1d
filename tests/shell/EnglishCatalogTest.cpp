// The shipped English file is the fallback of every other language and the
// translators' starting point: it must hold every text the program looks up.
// Every lookup names its text as a TText of three wide literals (see
// shell/LangText.h); this test reads the sources and checks each one.
#include <gtest/gtest.h>

#include <array>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "common/TempFolder.h"
#include "shell/Codec.h"
#include "shell/IniFile.h"
#include "shell/Text.h"

namespace fs = std::filesystem;
using namespace hw;

namespace {

std::string ReadAll(const fs::path& p) {
  // Binary mode keeps the byte order mark and the line ends as they are on disk. A file that
  // cannot be opened gives an empty string.
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

fs::path Root() { return fs::path(hwtest::SourceRoot()); }

// Comments removed, string and character literals kept intact.
std::string StripComments(const std::string& s) {
  std::string out;
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '"' || s[i] == '\'') {
      const char q = s[i];
      out += s[i++];
      while (i < s.size() && s[i] != q) {
        // An escape is copied as a pair, so an escaped quote does not end the literal.
        if (s[i] == '\\' && i + 1 < s.size()) out += s[i++];
        out += s[i++];
      }
      if (i < s.size()) out += s[i];
    } else if (s.compare(i, 2, "//") == 0) {
      while (i < s.size() && s[i] != '\n') ++i;
      out += '\n';
    } else if (s.compare(i, 2, "/*") == 0) {
      const std::size_t end = s.find("*/", i + 2);
      // Stops on the closing slash, which the loop's own step then passes. An unclosed comment
      // runs to the end of the text.
      i = end == std::string::npos ? s.size() : end + 1;
      // A space stays behind so that the words on both sides do not run together.
      out += ' ';
    } else {
      out += s[i];
    }
  }
  return out;
}

// A small reader for the one pattern the test needs, not for C++ in general. All() finds a TText
// and hands its initialiser to Group(), which calls itself for inner brackets and Literal() for
// texts. They share the position i, and each leaves it just after what it has read. The source is
// held by reference, so it must outlive the parser.
struct Parser {
  const std::string& s;
  std::size_t i = 0;

  // The cast matters: a negative char, as in UTF-8 text, is not a valid argument for isalnum.
  static bool IdChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }
  void Ws() { while (i < s.size() && std::isspace(static_cast<unsigned char>(s[i]))) ++i; }

  // A wide literal or adjacent wide literals; false when none starts here.
  bool Literal(std::wstring& out) {
    bool any = false;
    out.clear();
    for (;;) {
      Ws();
      // Goes round again after a literal, so L"a" L"b" comes out as one text, just as the compiler
      // joins them.
      if (s.compare(i, 2, "L\"") != 0) return any;
      i += 2;
      // Bytes are gathered and converted together, because a UTF-8 character may span several of
      // them.
      std::string raw;
      while (i < s.size() && s[i] != '"') {
        if (s[i] == '\\' && i + 1 < s.size()) {
          const char e = s[++i];
          if (e == 'u' && i + 4 < s.size()) {
            out += FromUtf8(raw);
            raw.clear();
            out += static_cast<wchar_t>(std::stoul(s.substr(i + 1, 4), nullptr, 16));
            i += 5;
            continue;
          }
          raw += e == 'n' ? '\n' : e == 't' ? '\t' : e;
          ++i;
          continue;
        }
        raw += s[i++];
      }
      ++i;
      out += FromUtf8(raw);
      any = true;
    }
  }

  // A bracketed group at i; collects every inner group that is exactly three literals.
  void Group(std::vector<std::array<std::wstring, 3>>& triples) {
    const char open = s[i], close = open == '{' ? '}' : open == '(' ? ')' : ']';
    ++i;
    std::vector<std::wstring> lits;
    bool onlyLiterals = true;
    int elements = 0, litInElement = 0;
    bool elementOther = false;
    auto endElement = [&] {
      // An element fits when it is one text, possibly in adjacent pieces, and nothing else.
      if (litInElement != 1 || elementOther) onlyLiterals = false;
      ++elements;
      litInElement = 0;
      elementOther = false;
    };
    while (i < s.size()) {
      Ws();
      if (i >= s.size()) break;
      const char c = s[i];
      if (c == close) { ++i; break; }
      if (c == ',') { endElement(); ++i; continue; }
      // An inner group spoils the outer one as a triple but may be one itself. That is how a table
      // yields its rows and not the table as a whole.
      if (c == '{' || c == '(' || c == '[') { elementOther = true; Group(triples); continue; }
      std::wstring lit;
      if (Literal(lit)) { lits.push_back(lit); ++litInElement; continue; }
      // A narrow literal is skipped whole, so that brackets and commas inside it are not counted.
      if (c == '"') { std::wstring ignored; ++i; while (i < s.size() && s[i] != '"') i += s[i] == '\\' ? 2 : 1; ++i; }
      else ++i;
      elementOther = true;
    }
    // No comma follows the last element, so it is closed here.
    endElement();
    if (onlyLiterals && elements == 3 && lits.size() == 3) triples.push_back({lits[0], lits[1], lits[2]});
  }

  // "TText", then an optional name, "[...]" and "=", then the initialiser.
  std::vector<std::array<std::wstring, 3>> All() {
    std::vector<std::array<std::wstring, 3>> triples;
    for (std::size_t at = s.find("TText"); at != std::string::npos; at = s.find("TText", at + 5)) {
      // Whole words only: TTextual, or a longer name that ends in TText, is passed over.
      if ((at > 0 && IdChar(s[at - 1])) || (at + 5 < s.size() && IdChar(s[at + 5]))) continue;
      i = at + 5;
      Ws();
      while (i < s.size() && IdChar(s[i])) ++i;
      Ws();
      if (i < s.size() && s[i] == '[') { while (i < s.size() && s[i] != ']') ++i; ++i; Ws(); }
      if (i < s.size() && s[i] == '=') { ++i; Ws(); }
      // Without a bracket here it is not an initialiser. In "const TText& t" the next character is
      // &, so a parameter is ignored.
      if (i < s.size() && (s[i] == '{' || s[i] == '(')) Group(triples);
    }
    return triples;
  }
};

TEST(EnglishCatalog, ShippedFileIsUtf16AndMatchesItsSource) {
  const fs::path dir = Root() / "resources" / "Languages";
  if (!fs::exists(dir / "English.source.ini")) GTEST_SKIP() << "sources not reachable";
  const std::string shipped = ReadAll(dir / "English.ini");
  ASSERT_GE(shipped.size(), 2u);
  EXPECT_EQ(static_cast<unsigned char>(shipped[0]), 0xFF);
  EXPECT_EQ(static_cast<unsigned char>(shipped[1]), 0xFE);
  const Bytes bytes(shipped.begin(), shipped.end());
  std::wstring source = FromUtf8(ReadAll(dir / "English.source.ini"));
  // First everything to LF, then to CRLF, so that either kind of checkout compares equal and no CR
  // is doubled.
  source = ReplaceAll(ReplaceAll(source, L"\r\n", L"\n"), L"\n", L"\r\n");
  EXPECT_TRUE(DecodeText(bytes) == source) << "run scripts/make-english-ini.sh";

  // Every key once per section: a repeated key would hide its second text.
  std::map<std::wstring, std::set<std::wstring>> seen;
  std::wstring section;
  for (const auto& line : Split(ReplaceAll(source, L"\r\n", L"\n"), L'\n')) {
    const std::wstring t = Trim(line);
    if (t.empty() || t[0] == L';') continue;
    if (t[0] == L'[') { section = ToUpper(t); continue; }
    // Sections and keys are put in upper case, so two keys that differ just in case count as a
    // repeat.
    const std::wstring key = ToUpper(Trim(t.substr(0, t.find(L'='))));
    EXPECT_TRUE(seen[section].insert(key).second) << "repeated key " << Narrow(t);
  }
}

TEST(EnglishCatalog, EveryTextTheProgramLooksUpIsThere) {
  const fs::path src = Root() / "src";
  const fs::path english = Root() / "resources" / "Languages" / "English.ini";
  if (!fs::exists(src) || !fs::exists(english)) GTEST_SKIP() << "sources not reachable";
  const std::string raw = ReadAll(english);
  TMemIniFile ini;
  ini.LoadFromBytes(Bytes(raw.begin(), raw.end()));

  std::size_t found = 0;
  for (const auto& entry : fs::recursive_directory_iterator(src)) {
    const auto ext = entry.path().extension();
    if (!entry.is_regular_file() || (ext != ".h" && ext != ".cpp")) continue;
    // Kept in a named variable because the parser refers to it throughout the loop below.
    const std::string text = StripComments(ReadAll(entry.path()));
    Parser p{text};
    for (const auto& [section, key, def] : p.All()) {
      ++found;
      // A key that is present but has no text fails as well.
      EXPECT_FALSE(ini.ReadString(section, key, L"").empty())
          << entry.path().string() << ": [" << Narrow(section) << "] " << Narrow(key) << " (\"" << Narrow(def)
          << "\") is missing from English.ini";
    }
  }
  // Without this the test would pass when the reader finds nothing at all.
  EXPECT_GT(found, 0u) << "no lookups found: the source reader is broken";
}

TEST(EnglishCatalog, TheSourceReaderFindsEachForm) {
  const std::string code = StripComments(
      "// TText kGone{L\"No\", L\"Such\", L\"Text\"};\n"
      "inline constexpr TText kA{L\"Message\", L\"NoNews\", L\"You have \" L\"no unread message.\"};\n"
      "const TText kB = {L\"GUI\", L\"ButtonYes\", L\"Yes\"};\n"
      "constexpr TText kTable[] = {{L\"Type\", L\"Fonts\", L\"Fonts\"}, {L\"Type\", L\"App\", L\"Applications\"}};\n"
      "auto t = TText{L\"Skin\", L\"SkinDark\", L\"D\\u00E4rk\"};\n"
      "std::wstring Translate(const TText& t) { return f(L\"a\", L\"b\", L\"c\"); }\n"
      "struct TTextual { int x; }; TTextual y{1};\n");
  Parser p{code};
  const auto got = p.All();
  // One each from kA, kB and the unnamed TText, and two from the table. The commented-out line,
  // the call with three literals and TTextual must add nothing.
  ASSERT_EQ(got.size(), 5u);
  EXPECT_EQ(got[0][2], L"You have no unread message.");
  EXPECT_EQ(got[1][1], L"ButtonYes");
  EXPECT_EQ(got[2][1], L"Fonts");
  EXPECT_EQ(got[3][1], L"App");
  EXPECT_EQ(got[4][2], L"D\u00E4rk");
}

}  // namespace
