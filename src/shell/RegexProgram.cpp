/*
 * Compiles a pattern into the instruction list that the matcher runs. Parser reads the text into a
 * tree of nodes and stores character classes directly in the program; Emitter then walks the tree
 * and appends instructions, filling in jump targets once they are known. Compile joins the two,
 * frames the code with the saves for the whole match, and derives the hints that let a search skip
 * start positions. A null node or the overflow flag carries a refusal up to Compile, which returns
 * false.
 */
#include "shell/RegexProgram.h"

#include <memory>

namespace hw::regex_detail {
namespace {

constexpr int kMaxRepeat = 1000;              // {n,m} bounds above this are refused
constexpr std::size_t kMaxProgram = 200'000;  // instructions after expanding counted repeats
constexpr int kMaxDepth = 200;                // nesting of groups

bool IsDigit(wchar_t c) { return c >= L'0' && c <= L'9'; }

// Group and Repeat have exactly one kid, Alt at least two, and Concat may have none, which then
// matches the empty text.
struct Node {
  enum Kind { Empty, Char, Any, Class, Bol, Eol, WordB, NotWordB, Group, Concat, Alt, Repeat } kind = Empty;
  wchar_t ch = 0;
  std::uint32_t index = 0;   // Class: class index; Group: capture number (0 = not capturing)
  int min = 0, max = 0;      // Repeat; max -1 = unbounded
  bool lazy = false;
  std::vector<std::unique_ptr<Node>> kids;
};
using NodePtr = std::unique_ptr<Node>;

NodePtr Make(Node::Kind k) {
  auto n = std::make_unique<Node>();
  n->kind = k;
  return n;
}

// Recursive descent: ParseAlt splits at |, ParseConcat collects atoms with their quantifiers, and
// ParseAtom calls ParseAlt again for a group. A null node means the pattern is refused.
class Parser {
 public:
  Parser(std::wstring_view p, bool lazy, Program& out) : fP(p), fLazy(lazy), fOut(out) {}

  NodePtr Parse() {
    NodePtr n = ParseAlt(0);
    // ParseAlt stops at a closing bracket, so leftover text here means one without a partner, as
    // in "a)".
    if (!n || fPos != fP.size()) return nullptr;
    return n;
  }
  std::uint32_t Groups() const { return fGroups; }

 private:
  bool AtEnd() const { return fPos >= fP.size(); }
  wchar_t Peek() const { return fP[fPos]; }

  NodePtr ParseAlt(int depth) {
    // Bounds the recursion here and, since the tree is no deeper than its groups allow, in Emitter
    // too.
    if (depth > kMaxDepth) return nullptr;
    std::vector<NodePtr> alts;
    for (;;) {
      NodePtr c = ParseConcat(depth);
      if (!c) return nullptr;
      alts.push_back(std::move(c));
      if (AtEnd() || Peek() != L'|') break;
      ++fPos;
    }
    if (alts.size() == 1) return std::move(alts[0]);
    NodePtr n = Make(Node::Alt);
    n->kids = std::move(alts);
    return n;
  }

  NodePtr ParseConcat(int depth) {
    NodePtr n = Make(Node::Concat);
    while (!AtEnd() && Peek() != L'|' && Peek() != L')') {
      NodePtr atom = ParseAtom(depth);
      if (!atom) return nullptr;
      if (!ParseQuantifier(atom)) return nullptr;
      n->kids.push_back(std::move(atom));
    }
    // An empty Concat is a valid result, so "a|" and "()" are accepted.
    return n;
  }

  // Reads {n}, {n,} or {n,m} at fPos; false when it is not one (then fPos is unchanged).
  bool ReadBraces(int& lo, int& hi) {
    std::size_t p = fPos + 1;
    auto number = [&](int& v) {
      const std::size_t s = p;
      v = 0;
      while (p < fP.size() && IsDigit(fP[p])) {
        v = v * 10 + (fP[p] - L'0');
        // Sticking at one above the limit keeps a long number from overflowing int while the
        // caller can still refuse it.
        if (v > kMaxRepeat) v = kMaxRepeat + 1;
        ++p;
      }
      return p > s;
    };
    if (!number(lo)) return false;
    hi = lo;
    if (p < fP.size() && fP[p] == L',') {
      ++p;
      // {3} gives 3 and 3, {3,} gives 3 and -1, {3,5} gives 3 and 5.
      if (!number(hi)) hi = -1;
    }
    if (p >= fP.size() || fP[p] != L'}') return false;
    fPos = p + 1;
    return true;
  }

  // Wraps the atom in a Repeat node when a quantifier follows, otherwise leaves it as it is. False
  // means the pattern is refused, not that there was no quantifier.
  bool ParseQuantifier(NodePtr& atom) {
    if (AtEnd()) return true;
    int lo = 0, hi = 0;
    const wchar_t c = Peek();
    if (c == L'*') { lo = 0; hi = -1; ++fPos; }
    else if (c == L'+') { lo = 1; hi = -1; ++fPos; }
    else if (c == L'?') { lo = 0; hi = 1; ++fPos; }
    else if (c == L'{') {
      // The brace stays unread, and the next ParseAtom takes it as an ordinary character.
      if (!ReadBraces(lo, hi)) return true;   // a lone "{" is a literal, as in Perl
      if (lo > kMaxRepeat || hi > kMaxRepeat || (hi >= 0 && hi < lo)) return false;
    } else {
      return true;
    }
    // Refuses a repeat directly on a position test, such as ^*.
    if (atom->kind == Node::Bol || atom->kind == Node::Eol || atom->kind == Node::WordB ||
        atom->kind == Node::NotWordB)
      return false;
    bool lazy = fLazy;
    // A question mark here belongs to the quantifier; a second quantifier, as in a** or a*+, is
    // refused.
    if (!AtEnd() && Peek() == L'?') { lazy = true; ++fPos; }
    else if (!AtEnd() && (Peek() == L'+' || Peek() == L'*' || Peek() == L'{')) return false;
    NodePtr r = Make(Node::Repeat);
    r->min = lo;
    r->max = hi;
    r->lazy = lazy;
    r->kids.push_back(std::move(atom));
    atom = std::move(r);
    return true;
  }

  // Nodes and instructions hold the index, so copies of a repeated body share one class.
  std::uint32_t AddClass(CharClass cls) {
    fOut.classes.push_back(std::move(cls));
    return static_cast<std::uint32_t>(fOut.classes.size() - 1);
  }

  static void AddShorthand(CharClass& cls, wchar_t kind) {
    switch (kind) {
      case L'd': cls.ranges.push_back({L'0', L'9'}); break;
      case L's': cls.ranges.push_back({L'\t', L'\r'}); cls.ranges.push_back({L' ', L' '}); break;
      case L'w':
        cls.ranges.push_back({L'0', L'9'});
        cls.ranges.push_back({L'A', L'Z'});
        cls.ranges.push_back({L'a', L'z'});
        cls.ranges.push_back({L'_', L'_'});
        cls.ranges.push_back({0x00C0, 0x024F});   // Latin letters with accents
        cls.ranges.push_back({0x0370, 0x052F});   // Greek and Cyrillic
        break;
    }
  }

  // A single escaped character (after the backslash); false when malformed.
  bool EscapedChar(wchar_t& out) {
    if (AtEnd()) return false;
    // Steps past the character after the backslash; \x goes on to read its digits.
    const wchar_t c = fP[fPos++];
    switch (c) {
      case L't': out = L'\t'; return true;
      case L'n': out = L'\n'; return true;
      case L'r': out = L'\r'; return true;
      case L'f': out = L'\f'; return true;
      case L'v': out = L'\v'; return true;
      case L'e': out = 0x1B; return true;
      case L'0': out = 0; return true;
      case L'x': {
        unsigned v = 0;
        if (!AtEnd() && Peek() == L'{') {
          ++fPos;
          int digits = 0;
          while (!AtEnd() && Peek() != L'}') {
            const int d = HexDigit(fP[fPos++]);
            // At most four digits, leading zeros included.
            if (d < 0 || ++digits > 4) return false;
            v = v * 16 + static_cast<unsigned>(d);
          }
          if (AtEnd() || digits == 0) return false;
          ++fPos;
        } else {
          for (int i = 0; i < 2; ++i) {
            // Without braces exactly two digits are needed: \x41 gives 4 x 16 + 1 = 65, the letter
            // A.
            if (AtEnd() || HexDigit(Peek()) < 0) return false;
            v = v * 16 + static_cast<unsigned>(HexDigit(fP[fPos++]));
          }
        }
        out = static_cast<wchar_t>(v);
        return true;
      }
      default:
        // Letters and digits other than the above have meanings we do not offer.
        if ((c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z') || IsDigit(c)) return false;
        out = c;
        return true;
    }
  }

  NodePtr ParseClass() {
    CharClass cls;
    if (!AtEnd() && Peek() == L'^') { cls.negated = true; ++fPos; }
    bool first = true;
    // A closing bracket in first place is a literal, also after ^: []a] holds ] and a.
    while (!AtEnd() && (Peek() != L']' || first)) {
      first = false;
      wchar_t lo = fP[fPos++];
      if (lo == L'\\') {
        if (AtEnd()) return nullptr;
        const wchar_t k = Peek();
        // The shorthand cannot start a range: in [\w-z] the hyphen is then read as a character of
        // its own.
        if (k == L'w' || k == L'd' || k == L's') { ++fPos; AddShorthand(cls, k); continue; }
        if (k == L'W' || k == L'D' || k == L'S') return nullptr;   // negated shorthand inside a class
        if (k == L'b') { ++fPos; lo = L'\b'; }
        else if (!EscapedChar(lo)) return nullptr;
      }
      wchar_t hi = lo;
      // A hyphen just before the closing bracket is a literal, so [a-] holds a and the hyphen.
      if (fPos + 1 < fP.size() && Peek() == L'-' && fP[fPos + 1] != L']') {
        ++fPos;
        hi = fP[fPos++];
        if (hi == L'\\' && !EscapedChar(hi)) return nullptr;
        if (hi < lo) return nullptr;
      }
      cls.ranges.push_back({lo, hi});
    }
    if (AtEnd()) return nullptr;   // no closing bracket
    ++fPos;
    NodePtr n = Make(Node::Class);
    n->index = AddClass(std::move(cls));
    return n;
  }

  NodePtr ParseAtom(int depth) {
    const wchar_t c = fP[fPos++];
    switch (c) {
      case L'.': return Make(Node::Any);
      case L'^': return Make(Node::Bol);
      case L'$': return Make(Node::Eol);
      case L'[': return ParseClass();
      case L'*': case L'+': case L'?': return nullptr;   // quantifier without an atom
      case L'(': {
        std::uint32_t number = 0;
        if (fPos + 1 < fP.size() && Peek() == L'?') {
          if (fP[fPos + 1] != L':') return nullptr;
          fPos += 2;
        } else {
          // Counted before the inside is parsed, so groups are numbered by their opening bracket:
          // in ((a)b) the outer one is 1 and the inner one 2.
          number = ++fGroups;
        }
        NodePtr inner = ParseAlt(depth + 1);
        if (!inner || AtEnd() || Peek() != L')') return nullptr;
        ++fPos;
        NodePtr g = Make(Node::Group);
        g->index = number;
        g->kids.push_back(std::move(inner));
        return g;
      }
      case L'\\': {
        if (AtEnd()) return nullptr;
        const wchar_t k = Peek();
        if (k == L'b') { ++fPos; return Make(Node::WordB); }
        if (k == L'B') { ++fPos; return Make(Node::NotWordB); }
        if (k == L'w' || k == L'd' || k == L's' || k == L'W' || k == L'D' || k == L'S') {
          ++fPos;
          CharClass cls;
          AddShorthand(cls, FoldLower(k));
          // Capital letters sort before a, so \W, \D and \S come out negated.
          cls.negated = k < L'a';
          NodePtr n = Make(Node::Class);
          n->index = AddClass(std::move(cls));
          return n;
        }
        wchar_t lit = 0;
        if (!EscapedChar(lit)) return nullptr;
        NodePtr n = Make(Node::Char);
        // Stored folded, because the matcher folds only the character from the text.
        n->ch = FoldLower(lit);
        return n;
      }
      default: {
        NodePtr n = Make(Node::Char);
        n->ch = FoldLower(c);
        return n;
      }
    }
  }

  std::wstring_view fP;
  std::size_t fPos = 0;
  bool fLazy;
  Program& fOut;
  std::uint32_t fGroups = 0;
};

// Appends code for a tree. Targets are kept as instruction numbers, not pointers, since the vector
// may move as it grows.
class Emitter {
 public:
  explicit Emitter(Program& p) : fP(p) {}
  bool overflow = false;

  std::uint32_t Pc() const { return static_cast<std::uint32_t>(fP.code.size()); }
  std::uint32_t Add(Op op, std::uint32_t a = 0, std::uint32_t b = 0) {
    // The instruction is still appended, so the index returned is valid for callers that fill in
    // targets while the recursion unwinds. Emit adds nothing for further nodes, which stops nested
    // counted repeats from growing without limit.
    if (fP.code.size() >= kMaxProgram) overflow = true;
    Inst in;
    in.op = op;
    in.arg = a;
    in.arg2 = b;
    fP.code.push_back(in);
    return Pc() - 1;
  }

  void Emit(const Node& n) {
    if (overflow) return;
    switch (n.kind) {
      case Node::Empty: break;
      case Node::Char: fP.code[Add(Op::Char)].ch = n.ch; break;
      case Node::Any: Add(Op::Any); break;
      case Node::Class: Add(Op::Class, n.index); break;
      case Node::Bol: Add(Op::Bol); break;
      case Node::Eol: Add(Op::Eol); break;
      case Node::WordB: Add(Op::WordBoundary); break;
      case Node::NotWordB: Add(Op::NotWordBoundary); break;
      case Node::Concat:
        for (auto& k : n.kids) Emit(*k);
        break;
      case Node::Group:
        // Group n uses slots 2n and 2n + 1; number 0 marks a group that does not capture.
        if (n.index) Add(Op::Save, 2 * n.index);
        Emit(*n.kids[0]);
        if (n.index) Add(Op::Save, 2 * n.index + 1);
        break;
      // Each alternative but the last gets a Split before it and a Jmp after it. For a|b, starting
      // at 1: Split to 2 or 4, a, Jmp to 5, b. The left one is preferred, and the exits are filled
      // in when the end is known.
      case Node::Alt: {
        std::vector<std::uint32_t> exits;
        for (std::size_t i = 0; i < n.kids.size(); ++i) {
          if (i + 1 < n.kids.size()) {
            const std::uint32_t split = Add(Op::Split);
            fP.code[split].arg = Pc();
            Emit(*n.kids[i]);
            exits.push_back(Add(Op::Jmp));
            fP.code[split].arg2 = Pc();
          } else {
            Emit(*n.kids[i]);
          }
        }
        for (auto e : exits) fP.code[e].arg = Pc();
        break;
      }
      case Node::Repeat: EmitRepeat(n); break;
    }
  }

 private:
  // Split whose preferred branch is the body (greedy) or the way out (lazy).
  void SetSplit(std::uint32_t split, std::uint32_t body, std::uint32_t out, bool lazy) {
    fP.code[split].arg = lazy ? out : body;
    fP.code[split].arg2 = lazy ? body : out;
  }

  // The body is written out once for each required pass. An unbounded repeat then adds a loop: a+
  // from 1 is a, Split, a, Jmp to 2, with the way out at 5. A bounded one adds optional copies:
  // a{2,4} is a, a, Split, a, Split, a, and both splits leave to the same end.
  void EmitRepeat(const Node& n) {
    const Node& body = *n.kids[0];
    for (int i = 0; i < n.min && !overflow; ++i) Emit(body);
    if (n.max < 0) {
      const std::uint32_t loop = Add(Op::Split);
      Emit(body);
      Add(Op::Jmp, loop);
      SetSplit(loop, loop + 1, Pc(), n.lazy);
      return;
    }
    std::vector<std::uint32_t> splits;
    for (int i = n.min; i < n.max && !overflow; ++i) {
      splits.push_back(Add(Op::Split));
      Emit(body);
    }
    for (auto s : splits) SetSplit(s, s + 1, Pc(), n.lazy);
  }

  Program& fP;
};

// The character every match must start with, when the pattern makes that plain.
wchar_t FirstChar(const Program& p) {
  // Only saves are skipped, as they consume nothing. A Split ends the scan, so a?b and a|b give 0,
  // the value for no hint.
  std::size_t pc = 0;
  while (pc < p.code.size() && p.code[pc].op == Op::Save) ++pc;
  return pc < p.code.size() && p.code[pc].op == Op::Char ? p.code[pc].ch : 0;
}

}  // namespace

// Must run after the ranges and the negation are final, since Contains answers from these bits
// alone below 128. The letter a, 97, is bit 33 of word 1.
void CharClass::Seal() {
  ascii[0] = ascii[1] = 0;
  for (std::uint32_t c = 0; c < 128; ++c)
    if (ContainsSlow(static_cast<wchar_t>(c))) ascii[c >> 6] |= std::uint64_t{1} << (c & 63);
}

bool CharClass::ContainsSlow(wchar_t c) const {
  const wchar_t forms[3] = {c, FoldLower(c), FoldUpper(c)};
  bool in = false;
  for (wchar_t f : forms) {
    for (const auto& [lo, hi] : ranges)
      if (f >= lo && f <= hi) { in = true; break; }
    if (in) break;
  }
  // Negation is applied after all case forms were tried, so [^a] refuses A as well.
  return in != negated;
}

bool IsWordChar(wchar_t c) {
  if ((c >= L'0' && c <= L'9') || (c >= L'A' && c <= L'Z') || (c >= L'a' && c <= L'z') || c == L'_') return true;
  return (c >= 0x00C0 && c <= 0x024F && c != 0x00D7 && c != 0x00F7) || (c >= 0x0370 && c <= 0x052F);
}

// On false the program must not be run.
bool Compile(std::wstring_view pattern, bool lazyByDefault, Program& out) {
  out = Program{};
  Parser parser(pattern, lazyByDefault, out);
  NodePtr root = parser.Parse();
  if (!root) return false;
  // Two groups give 2 x 3 = 6 slots.
  out.slotCount = 2 * (parser.Groups() + 1);
  Emitter e(out);
  e.Add(Op::Save, 0);
  e.Emit(*root);
  e.Add(Op::Save, 1);
  e.Add(Op::Match);
  if (e.overflow) {
    out = Program{};
    return false;
  }
  // Instruction 0 is the save of the match start, so the pattern's own code begins at 1. In (^a) a
  // save stands there; the hint stays off and only the speed differs.
  out.anchoredStart = out.code.size() > 1 && out.code[1].op == Op::Bol;
  out.firstChar = FirstChar(out);
  for (auto& cls : out.classes) cls.Seal();
  // Looks at the same instruction as FirstChar, so at most one of the two hints is set.
  std::size_t pc = 0;
  while (pc < out.code.size() && out.code[pc].op == Op::Save) ++pc;
  if (pc < out.code.size() && out.code[pc].op == Op::Class) out.firstClass = static_cast<int>(out.code[pc].arg);
  return true;
}

}  // namespace hw::regex_detail
