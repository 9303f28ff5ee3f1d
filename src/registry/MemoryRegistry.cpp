#include "registry/MemoryRegistry.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <stdexcept>

#include "shell/Codec.h"
#include "shell/Text.h"

namespace hw {

using namespace regstatus;

namespace {

// Links to links are followed this many times at most, as the system does
// (a loop then fails instead of hanging).
constexpr int kMaxLinkHops = 16;

struct Value {
  std::wstring name;
  std::uint32_t type = 0;
  std::vector<std::uint8_t> data;
};

// Classes sub-keys that the 32-bit view keeps apart under Wow6432Node.
bool IsRedirectedClassesKey(const std::wstring& name) {
  static const wchar_t* kNames[] = {L"CLSID", L"Interface", L"TypeLib", L"AppID", L"DirectShow",
                                    L"Media Type", L"MediaFoundation"};
  for (const wchar_t* n : kNames)
    if (IEquals(name, n)) return true;
  return false;
}

std::wstring_view UpToNul(std::wstring_view s) {
  const std::size_t p = s.find(L'\0');
  return p == std::wstring_view::npos ? s : s.substr(0, p);
}

// Appends the parts of a sub-key path to `parts`. A leading backslash or an
// empty part is a bad path; one trailing backslash is allowed, as on Windows.
RegStatus SplitPath(std::wstring_view path, std::vector<std::wstring>& parts) {
  path = UpToNul(path);
  if (path.empty()) return Success;
  if (path.front() == L'\\') return BadPathName;
  if (path.back() == L'\\') path.remove_suffix(1);
  std::size_t start = 0;
  for (;;) {
    const std::size_t p = path.find(L'\\', start);
    std::wstring_view part = path.substr(start, p == std::wstring_view::npos ? std::wstring_view::npos : p - start);
    if (part.empty()) return BadPathName;
    // Counting UTF-16 units is only needed where a name could reach the limit.
    if (part.size() > 127 && Utf16Length(part) > 255) return InvalidParameter;
    parts.emplace_back(part);
    if (p == std::wstring_view::npos) break;
    start = p + 1;
  }
  return Success;
}

// 32-bit view: the physical path of a path below a root.
std::vector<std::wstring> Redirect32(RegHandle root, std::vector<std::wstring> p) {
  static const std::wstring kWow = L"Wow6432Node";
  auto insertAt = [&](std::size_t i) {
    if (p.size() > i && IEquals(p[i], kWow)) return;
    p.insert(p.begin() + static_cast<std::ptrdiff_t>(i), kWow);
  };
  if (root == HKEY_CLASSES_ROOT_) {
    if (!p.empty() && IsRedirectedClassesKey(p[0])) insertAt(0);
  } else if (root == HKEY_LOCAL_MACHINE_) {
    if (!p.empty() && IEquals(p[0], L"SOFTWARE")) {
      if (p.size() >= 2 && IEquals(p[1], L"Classes")) {
        if (p.size() >= 3 && IsRedirectedClassesKey(p[2])) insertAt(2);
      } else {
        insertAt(1);
      }
    }
  } else if (root == HKEY_CURRENT_USER_) {
    if (p.size() >= 3 && IEquals(p[0], L"Software") && IEquals(p[1], L"Classes") && IsRedirectedClassesKey(p[2]))
      insertAt(2);
  }
  return p;
}

std::uint32_t RightsOf(std::uint32_t access) { return access & ~regaccess::ViewMask; }

}  // namespace

// Children are keyed by their upper-case form, and every lookup passes an
// upper-cased name: ordering them is then a plain comparison of code units,
// the same order as comparing the names case-insensitively.
using FoldLess = std::less<>;

struct MemoryRegistry::Node {
  std::wstring name;
  std::map<std::wstring, NodePtr, FoldLess> children;   // by upper-cased name: Windows' enumeration order
  std::vector<Value> values;                  // insertion order
  std::uint64_t lastWrite = 0;
  std::uint32_t allowed = 0xFFFFFFFFu;
  bool deleted = false;
  bool link = false;   // created with REG_OPTION_CREATE_LINK
  RegStatus enumFailure = 0;
  // QueryInfoKey's longest names and data of this key alone, kept until
  // its sub-keys or values change: checks ask about the same keys again
  // and again, and finding them visits every name. Readers may fill them
  // side by side (under the shared lock), so they are atomic; writers
  // clear them (Changed).
  struct Counts {
    std::atomic<bool> known{false};
    std::atomic<std::uint32_t> maxSubKeyLen{0}, maxValueNameLen{0}, maxValueLen{0};
  };
  mutable Counts counts;

  void Changed() { counts.known.store(false, std::memory_order_relaxed); }
  const Counts& Counted() const {
    if (counts.known.load(std::memory_order_acquire)) return counts;
    std::uint32_t maxSub = 0, maxName = 0, maxData = 0;
    for (const auto& [k, c] : children)
      maxSub = std::max<std::uint32_t>(maxSub, static_cast<std::uint32_t>(Utf16Length(c->name)));
    for (const Value& v : values) {
      maxName = std::max<std::uint32_t>(maxName, static_cast<std::uint32_t>(Utf16Length(v.name)));
      maxData = std::max<std::uint32_t>(maxData, static_cast<std::uint32_t>(v.data.size()));
    }
    counts.maxSubKeyLen.store(maxSub, std::memory_order_relaxed);
    counts.maxValueNameLen.store(maxName, std::memory_order_relaxed);
    counts.maxValueLen.store(maxData, std::memory_order_relaxed);
    counts.known.store(true, std::memory_order_release);
    return counts;
  }

  int FindValue(std::wstring_view n) const {
    for (std::size_t i = 0; i < values.size(); ++i)
      if (IEquals(values[i].name, n)) return static_cast<int>(i);
    return -1;
  }
  void MarkDeleted() {
    deleted = true;
    for (auto& [k, c] : children) c->MarkDeleted();
  }
  NodePtr Clone() const {
    auto n = std::make_shared<Node>();
    n->name = name;
    n->values = values;
    n->lastWrite = lastWrite;
    n->link = link;
    for (auto& [k, c] : children) n->children[k] = c->Clone();
    return n;
  }
  std::size_t Count() const {
    std::size_t total = 1;
    for (auto& [k, c] : children) total += c->Count();
    return total;
  }
};

struct MemoryRegistry::Handle {
  RegHandle root = 0;                 // HKEY_CLASSES_ROOT_ for merged-view handles
  std::vector<std::wstring> path;     // physical path below the root (classes-relative for HKCR)
  NodePtr node;                       // the key; for HKCR the machine classes key (may be null)
  NodePtr userNode;                   // HKCR only: the user classes key (may be null)
  std::uint32_t access = 0;
  // Enumeration cursor: the child key returned for index enumNext - 1, so
  // that enumerating in order costs a lookup per step, not a scan.
  std::uint32_t enumNext = 0;
  std::wstring enumAfter;
  bool Alive() const { return (node && !node->deleted) || (userNode && !userNode->deleted); }
};

MemoryRegistry::MemoryRegistry() {
  fHklm = std::make_shared<Node>();
  fHkcu = std::make_shared<Node>();
  fHku = std::make_shared<Node>();
  fHkcc = std::make_shared<Node>();
  bool c = false;
  // The keys every Windows registry has and that the views and the merged
  // classes view hang on.
  using Path = std::vector<std::wstring>;
  Walk(fHklm, Path{L"SOFTWARE", L"Classes"}, true, &c);
  Walk(fHklm, Path{L"SOFTWARE", L"Wow6432Node"}, true, &c);
  Walk(fHklm, Path{L"SOFTWARE", L"Classes", L"Wow6432Node"}, true, &c);
  Walk(fHklm, Path{L"SYSTEM"}, true, &c);
  Walk(fHkcu, Path{L"Software", L"Classes"}, true, &c);
  Walk(fHku, Path{L".DEFAULT"}, true, &c);
  FindClassesKeys();
}

const MemoryRegistry::NodePtr& MemoryRegistry::MachineClasses() const {
  if (!fMachineClasses) throw std::out_of_range("registry key missing");
  return fMachineClasses;
}

void MemoryRegistry::FindClassesKeys() {
  auto classesOf = [](const NodePtr& root) -> NodePtr {
    auto sw = root->children.find(L"SOFTWARE");
    if (sw == root->children.end()) return nullptr;
    auto cl = sw->second->children.find(L"CLASSES");
    return cl == sw->second->children.end() ? nullptr : cl->second;
  };
  // Assigned only when they change: readers of the merged view take
  // copies while no writer runs, and a scan changes neither.
  if (NodePtr m = classesOf(fHklm); m != fMachineClasses) fMachineClasses = std::move(m);
  if (NodePtr u = classesOf(fHkcu); u != fUserClasses) fUserClasses = std::move(u);
}

MemoryRegistry::~MemoryRegistry() = default;

std::uint64_t MemoryRegistry::Now() const {
  if (fClock) return fClock();
  using namespace std::chrono;
  // FILETIME: 100 ns ticks since 1601-01-01.
  const auto since1970 = duration_cast<nanoseconds>(system_clock::now().time_since_epoch()).count() / 100;
  return static_cast<std::uint64_t>(since1970) + 116444736000000000ULL;
}

void MemoryRegistry::SetClock(std::function<std::uint64_t()> clock) {
  std::unique_lock lock(fTreeLock);
  fClock = std::move(clock);
}

MemoryRegistry::NodePtr MemoryRegistry::RootNode(RegHandle root) const {
  switch (root) {
    case HKEY_LOCAL_MACHINE_: return fHklm;
    case HKEY_CURRENT_USER_: return fHkcu;
    case HKEY_USERS_: return fHku;
    case HKEY_CURRENT_CONFIG_: return fHkcc;
    default: return nullptr;
  }
}

MemoryRegistry::NodePtr MemoryRegistry::Walk(const NodePtr& from, std::span<const std::wstring> parts,
                                             bool create, bool* created, bool openLinkLast, int hops) {
  // Steps through references to the stored pointers: copying a shared
  // pointer per path part costs two atomic operations each. Each part is
  // upper-cased once, on the stack when it fits (key names have at most
  // 255 characters). No thread_local buffer: the cross compiler frees its
  // storage before running its destructor when a thread ends.
  wchar_t stackBuffer[256];
  std::wstring heapBuffer;
  NodePtr followed;
  const NodePtr* at = &from;
  for (std::size_t k = 0; k < parts.size(); ++k) {
    const std::wstring& part = parts[k];
    Node* cur = at->get();
    if (!cur || cur->deleted) return nullptr;
    wchar_t* buffer = stackBuffer;
    if (part.size() > std::size(stackBuffer)) {
      heapBuffer.resize(part.size());
      buffer = heapBuffer.data();
    }
    for (std::size_t i = 0; i < part.size(); ++i) buffer[i] = FoldUpper(part[i]);
    const std::wstring_view folded(buffer, part.size());
    auto it = cur->children.find(folded);
    if (it == cur->children.end()) {
      if (!create) return nullptr;
      auto n = std::make_shared<Node>();
      n->name = part;
      n->lastWrite = Now();
      cur->lastWrite = n->lastWrite;
      it = cur->children.emplace(std::wstring(folded), std::move(n)).first;
      cur->Changed();
      if (created) *created = true;
    }
    at = &it->second;
    if ((*at)->link && !(openLinkLast && k + 1 == parts.size())) {
      NodePtr target = FollowLink(*at, hops);
      if (!target) return nullptr;
      followed = std::move(target);
      at = &followed;
    }
  }
  return *at;
}

bool MemoryRegistry::LinkTarget(const Node& link, NodePtr& root, std::vector<std::wstring>& parts) const {
  const int i = link.FindValue(kSymbolicLinkValue);
  if (i < 0 || link.values[static_cast<std::size_t>(i)].type != regtype::Link) return false;
  const std::wstring target(UpToNul(FromUtf16Le(link.values[static_cast<std::size_t>(i)].data)));
  parts.clear();
  for (std::wstring& p : Split(target, L'\\'))
    if (!p.empty()) parts.push_back(std::move(p));
  if (parts.size() < 2 || !IEquals(parts[0], L"REGISTRY")) return false;
  if (IEquals(parts[1], L"MACHINE")) root = fHklm;
  else if (IEquals(parts[1], L"USER")) root = fHku;
  else return false;
  parts.erase(parts.begin(), parts.begin() + 2);
  return true;
}

MemoryRegistry::NodePtr MemoryRegistry::FollowLink(const NodePtr& link, int hops) {
  if (hops >= kMaxLinkHops) return nullptr;
  NodePtr root;
  std::vector<std::wstring> parts;
  if (!LinkTarget(*link, root, parts)) return nullptr;
  return Walk(root, parts, false, nullptr, false, hops + 1);
}

bool MemoryRegistry::ResolveHandle(RegHandle h, Handle& out, bool withPath) const {
  if (h == HKEY_CLASSES_ROOT_) {
    out = Handle{};
    out.root = h;
    out.node = MachineClasses();
    out.userNode = fUserClasses;
    out.access = regaccess::AllAccess;
    return true;
  }
  if (IsPredefinedRoot(h)) {
    NodePtr n = RootNode(h);
    if (!n) return false;
    out = Handle{};
    out.root = h;
    out.node = n;
    out.access = regaccess::AllAccess;
    return true;
  }
  std::lock_guard lock(fHandleLock);
  auto it = fHandles.find(h);
  if (it == fHandles.end()) return false;
  // Reads and enumerations run once per call and need neither the path nor
  // the cursor's name (EnumKey uses it in place): copying their strings for
  // each call was a large part of a scan.
  const Handle& stored = *it->second;
  out.root = stored.root;
  out.node = stored.node;
  out.userNode = stored.userNode;
  out.access = stored.access;
  out.enumNext = stored.enumNext;
  if (withPath) out.path = stored.path;
  return true;
}

RegHandle MemoryRegistry::NewHandle(Handle h) {
  std::lock_guard lock(fHandleLock);
  const RegHandle id = fNextHandle;
  fNextHandle += 4;
  fHandles.emplace(id, std::make_unique<Handle>(std::move(h)));
  return id;
}

RegStatus MemoryRegistry::Locate(RegHandle parent, std::wstring_view subKey, std::uint32_t view,
                                 bool create, std::uint32_t access, Handle& out, bool* created,
                                 std::uint32_t options) {
  const bool openLink = (options & (regoption::OpenLink | regoption::CreateLink)) != 0;
  Handle base;
  if (!ResolveHandle(parent, base, true)) return InvalidHandle;
  if (!base.Alive()) return KeyDeleted;
  // The handle's path and the sub-key's parts in one vector, which becomes
  // the new handle's path.
  std::vector<std::wstring> full = std::move(base.path);
  const std::size_t baseLength = full.size();
  if (RegStatus st = SplitPath(subKey, full); st != Success) return st;
  const std::span<const std::wstring> parts(full.data() + baseLength, full.size() - baseLength);
  const bool redirect = (view & regaccess::Wow64_32Key) != 0 && !(view & regaccess::Wow64_64Key);
  std::vector<std::wstring> redirected;
  if (redirect) redirected = Redirect32(base.root, full);
  const std::vector<std::wstring>& phys = redirect ? redirected : full;

  out = Handle{};
  out.root = base.root;
  out.access = access;
  bool made = false;
  if (base.root == HKEY_CLASSES_ROOT_) {
    // For the predefined handle, ResolveHandle has just found both classes
    // keys; a handle opened earlier may hold keys replaced since.
    const bool predefined = parent == HKEY_CLASSES_ROOT_;
    const NodePtr lm = predefined ? base.node : MachineClasses();
    const NodePtr cu = predefined ? base.userNode : fUserClasses;
    if (options & regoption::CreateLink) return InvalidParameter;   // not through the merged view
    out.node = Walk(lm, phys, false, nullptr, openLink);
    out.userNode = cu ? Walk(cu, phys, false, nullptr, openLink) : nullptr;
    if (!out.node && !out.userNode) {
      if (!create) return FileNotFound;
      // New classes keys go to the user's classes when the parent is the
      // user's own, else to the machine's, as Windows does.
      const std::span<const std::wstring> parentPath(phys.data(), phys.size() - (phys.empty() ? 0 : 1));
      NodePtr userParent = cu ? Walk(cu, parentPath, false, nullptr) : nullptr;
      NodePtr machineParent = Walk(lm, parentPath, false, nullptr);
      if (userParent && !machineParent)
        out.userNode = Walk(cu, phys, true, &made);
      else
        out.node = Walk(lm, phys, true, &made);
    }
    NodePtr effective = out.userNode ? out.userNode : out.node;
    if (RightsOf(access) & ~effective->allowed) return AccessDenied;
  } else {
    NodePtr start = base.node;
    std::span<const std::wstring> rel = parts;
    if (redirect && phys != full) { start = RootNode(base.root); rel = phys; }
    if (!start) return InvalidHandle;
    if (options & regoption::CreateLink) {
      // The link key must be new; everything above it is created as usual.
      if (rel.empty()) return AccessDenied;
      out.node = Walk(start, rel, true, &made, true);
      if (!out.node) return FileNotFound;
      if (!made) return AlreadyExists;
      out.node->link = true;
    } else {
      out.node = Walk(start, rel, create, &made, openLink);
    }
    if (!out.node) return FileNotFound;
    if (RightsOf(access) & ~out.node->allowed) return AccessDenied;
  }
  out.path = redirect ? std::move(redirected) : std::move(full);
  if (created) *created = made;
  return Success;
}

RegStatus MemoryRegistry::OpenKey(RegHandle parent, std::wstring_view subKey, std::uint32_t access,
                                  RegHandle& result) {
  return OpenKeyEx(parent, subKey, 0, access, result);
}

RegStatus MemoryRegistry::OpenKeyEx(RegHandle parent, std::wstring_view subKey, std::uint32_t options,
                                    std::uint32_t access, RegHandle& result) {
  result = 0;
  Handle h;
  RegStatus st;
  {
    std::shared_lock lock(fTreeLock);
    st = Locate(parent, subKey, access & regaccess::ViewMask, false, access, h, nullptr,
                options & regoption::OpenLink);
  }
  if (st != Success) return st;
  result = NewHandle(std::move(h));
  return Success;
}

RegStatus MemoryRegistry::CreateKey(RegHandle parent, std::wstring_view subKey, std::uint32_t access,
                                    RegHandle& result, bool* created) {
  return CreateKeyEx(parent, subKey, 0, access, result, created);
}

RegStatus MemoryRegistry::CreateKeyEx(RegHandle parent, std::wstring_view subKey, std::uint32_t options,
                                      std::uint32_t access, RegHandle& result, bool* created) {
  result = 0;
  Handle h;
  bool made = false;
  RegStatus st;
  {
    std::unique_lock lock(fTreeLock);
    st = Locate(parent, subKey, access & regaccess::ViewMask, true, access, h, &made,
                options & (regoption::OpenLink | regoption::CreateLink));
    if (made) FindClassesKeys();
  }
  if (created) *created = made;
  if (st != Success) return st;
  result = NewHandle(std::move(h));
  return Success;
}

RegStatus MemoryRegistry::CloseKey(RegHandle key) {
  if (IsPredefinedRoot(key)) return Success;
  std::lock_guard lock(fHandleLock);
  return fHandles.erase(key) ? Success : InvalidHandle;
}

RegStatus MemoryRegistry::FlushKey(RegHandle key) {
  Handle h;
  return ResolveHandle(key, h) ? Success : InvalidHandle;
}

const MemoryRegistry::Node* MemoryRegistry::ValuesNode(const Handle& h) const {
  if (h.userNode && !h.userNode->deleted) return h.userNode.get();
  return h.node && !h.node->deleted ? h.node.get() : nullptr;
}

MemoryRegistry::Node* MemoryRegistry::WritableValuesNode(const Handle& h) const {
  return const_cast<Node*>(ValuesNode(h));
}

namespace {
// Sub-key names of a handle: for the merged classes view the union of both
// sides, still in the registry's order.
template <class NodeT, class Visit>
void ForMergedChildren(const NodeT* a, const NodeT* b, Visit&& visit) {
  auto ia = a ? a->children.begin() : decltype(a->children.begin()){};
  auto ea = a ? a->children.end() : ia;
  auto ib = b ? b->children.begin() : decltype(b->children.begin()){};
  auto eb = b ? b->children.end() : ib;
  while (ia != ea || ib != eb) {
    if (ib == eb || (ia != ea && ia->first < ib->first)) { visit(ia->second->name); ++ia; }
    else if (ia == ea || ib->first < ia->first) { visit(ib->second->name); ++ib; }
    else { visit(ib->second->name); ++ia; ++ib; }
  }
}
template <class NodeT>
void MergedChildren(const NodeT* a, const NodeT* b, std::vector<const std::wstring*>& out) {
  out.clear();
  ForMergedChildren(a, b, [&](const std::wstring& name) { out.push_back(&name); });
}
}  // namespace

RegStatus MemoryRegistry::QueryInfoKey(RegHandle key, RegKeyInfo& info) {
  info = RegKeyInfo{};
  Handle h;
  if (!ResolveHandle(key, h)) return InvalidHandle;
  std::shared_lock lock(fTreeLock);
  if (!h.Alive()) return KeyDeleted;
  if (!(h.access & regaccess::QueryValue)) return AccessDenied;
  const Node* vals = ValuesNode(h);
  const Node* a = h.node && !h.node->deleted ? h.node.get() : nullptr;
  const Node* b = h.userNode && !h.userNode->deleted ? h.userNode.get() : nullptr;
  if (a && b) {   // a merged classes key: the union of both sides' names
    ForMergedChildren(a, b, [&](const std::wstring& name) {
      ++info.subKeys;
      info.maxSubKeyLen = std::max<std::uint32_t>(info.maxSubKeyLen, static_cast<std::uint32_t>(Utf16Length(name)));
    });
  } else {
    const Node* one = a ? a : b;
    info.subKeys = static_cast<std::uint32_t>(one->children.size());
    info.maxSubKeyLen = one->Counted().maxSubKeyLen.load(std::memory_order_relaxed);
  }
  const Node::Counts& c = vals->Counted();
  info.values = static_cast<std::uint32_t>(vals->values.size());
  info.maxValueNameLen = c.maxValueNameLen.load(std::memory_order_relaxed);
  info.maxValueLen = c.maxValueLen.load(std::memory_order_relaxed);
  info.lastWriteTime = std::max(a ? a->lastWrite : 0, b ? b->lastWrite : 0);
  return Success;
}

RegStatus MemoryRegistry::EnumKey(RegHandle key, std::uint32_t index, std::wstring& name) {
  name.clear();
  Handle h;
  if (!ResolveHandle(key, h)) return InvalidHandle;
  const bool predefined = IsPredefinedRoot(key);
  std::shared_lock lock(fTreeLock);
  if (!h.Alive()) return KeyDeleted;
  if (!(h.access & regaccess::EnumerateSubKeys)) return AccessDenied;
  const Node* a = h.node && !h.node->deleted ? h.node.get() : nullptr;
  const Node* b = h.userNode && !h.userNode->deleted ? h.userNode.get() : nullptr;
  if (const Node* v = b ? b : a; v && v->enumFailure) return v->enumFailure;
  // The cursor's name is used and replaced in place under the handle lock
  // (always taken after the tree lock): an in-order enumeration then copies
  // no name but the one returned.
  std::unique_lock<std::mutex> handles;
  Handle* stored = nullptr;
  if (!predefined) {
    handles = std::unique_lock(fHandleLock);
    auto it = fHandles.find(key);
    if (it == fHandles.end()) return InvalidHandle;
    stored = it->second.get();
  }
  const bool cursor = stored && index > 0 && stored->enumNext == index;
  // The upper-cased name returned, where the cursor continues from.
  const std::wstring* found = nullptr;
  std::wstring merged;
  if (cursor) {
    // The next child after the last one returned, from either side of a merged view.
    const Node* pick = nullptr;
    if (a) {
      auto it = a->children.upper_bound(stored->enumAfter);
      if (it != a->children.end()) { pick = it->second.get(); found = &it->first; }
    }
    if (b) {
      auto it = b->children.upper_bound(stored->enumAfter);
      if (it != b->children.end() && (!pick || it->first <= *found)) { pick = it->second.get(); found = &it->first; }
    }
    if (!pick) return NoMoreItems;
    name = pick->name;
  } else if (!b) {
    if (index >= a->children.size()) return NoMoreItems;
    auto it = a->children.begin();
    std::advance(it, index);
    name = it->second->name;
    found = &it->first;
  } else {
    std::vector<const std::wstring*> names;
    MergedChildren(a, b, names);
    if (index >= names.size()) return NoMoreItems;
    name = *names[index];
    merged = ToUpper(name);
    found = &merged;
  }
  if (stored) {
    stored->enumNext = index + 1;
    stored->enumAfter.assign(*found);
  }
  return Success;
}

RegStatus MemoryRegistry::ValueAt(RegHandle key, std::uint32_t index, std::wstring& name, std::uint32_t* type,
                                  std::vector<std::uint8_t>* data) const {
  name.clear();
  Handle h;
  if (!ResolveHandle(key, h)) return InvalidHandle;
  std::shared_lock lock(fTreeLock);
  if (!h.Alive()) return KeyDeleted;
  if (!(h.access & regaccess::QueryValue)) return AccessDenied;
  const Node* n = ValuesNode(h);
  if (index >= n->values.size()) return NoMoreItems;
  const Value& v = n->values[index];
  name = v.name;
  if (type) *type = v.type;
  if (data) data->assign(v.data.begin(), v.data.end());
  return Success;
}

RegStatus MemoryRegistry::EnumValue(RegHandle key, std::uint32_t index, std::wstring& name) {
  return ValueAt(key, index, name, nullptr, nullptr);
}

RegStatus MemoryRegistry::EnumValueData(RegHandle key, std::uint32_t index, std::wstring& name, std::uint32_t& type,
                                        std::vector<std::uint8_t>& data, RegStatus& readStatus) {
  const RegStatus st = ValueAt(key, index, name, &type, &data);
  if (st == Success) readStatus = Success;
  return st;
}

RegStatus MemoryRegistry::QueryValue(RegHandle key, std::wstring_view name, std::uint32_t* type,
                                     std::uint8_t* data, std::uint32_t* size) {
  Handle h;
  if (!ResolveHandle(key, h)) return InvalidHandle;
  std::shared_lock lock(fTreeLock);
  if (!h.Alive()) return KeyDeleted;
  if (!(h.access & regaccess::QueryValue)) return AccessDenied;
  const Node* n = ValuesNode(h);
  const int i = n->FindValue(UpToNul(name));
  if (i < 0) return FileNotFound;
  const Value& v = n->values[static_cast<std::size_t>(i)];
  if (type) *type = v.type;
  const auto need = static_cast<std::uint32_t>(v.data.size());
  if (data) {
    if (!size) return InvalidParameter;
    if (*size < need) { *size = need; return MoreData; }
    if (need) std::memcpy(data, v.data.data(), need);
  }
  if (size) *size = need;
  return Success;
}

RegStatus MemoryRegistry::SetValue(RegHandle key, std::wstring_view name, std::uint32_t type,
                                   const std::uint8_t* data, std::uint32_t size) {
  Handle h;
  if (!ResolveHandle(key, h)) return InvalidHandle;
  std::unique_lock lock(fTreeLock);
  if (!h.Alive()) return KeyDeleted;
  if (!(h.access & regaccess::SetValue)) return AccessDenied;
  if (size && !data) return InvalidParameter;
  name = UpToNul(name);
  if (Utf16Length(name) > 16383) return InvalidParameter;
  Node* n = WritableValuesNode(h);
  const int i = n->FindValue(name);
  Value* v;
  if (i < 0) {
    n->values.push_back(Value{std::wstring(name), 0, {}});
    v = &n->values.back();
  } else {
    v = &n->values[static_cast<std::size_t>(i)];
  }
  v->type = type;
  v->data.assign(data, data + size);
  n->Changed();
  n->lastWrite = Now();
  return Success;
}

RegStatus MemoryRegistry::DeleteValue(RegHandle key, std::wstring_view name) {
  Handle h;
  if (!ResolveHandle(key, h)) return InvalidHandle;
  std::unique_lock lock(fTreeLock);
  if (!h.Alive()) return KeyDeleted;
  if (!(h.access & regaccess::SetValue)) return AccessDenied;
  Node* n = WritableValuesNode(h);
  const int i = n->FindValue(UpToNul(name));
  if (i < 0) return FileNotFound;
  n->values.erase(n->values.begin() + i);
  n->Changed();
  n->lastWrite = Now();
  return Success;
}

RegStatus MemoryRegistry::DeleteTree(RegHandle parent, std::wstring_view subKey, std::uint32_t view) {
  std::unique_lock lock(fTreeLock);
  if (UpToNul(subKey).empty()) return InvalidParameter;
  Handle target;
  // A link in the subtree is deleted itself, never entered: its target
  // belongs elsewhere (the Win32 adapter does the same).
  RegStatus st = Locate(parent, subKey, view & regaccess::ViewMask, false, regaccess::Delete, target, nullptr,
                        regoption::OpenLink);
  if (st != Success) return st;
  // The merged classes view deletes the user's key when there is one, else the machine's.
  const bool userSide = target.root == HKEY_CLASSES_ROOT_ && target.userNode;
  NodePtr victim = userSide ? target.userNode : target.node;
  // Every key of the subtree must allow deletion; the fake refuses as a whole.
  std::function<bool(const Node&)> deletable = [&](const Node& n) {
    if (!(n.allowed & regaccess::Delete)) return false;
    for (auto& [k, c] : n.children)
      if (!deletable(*c)) return false;
    return true;
  };
  if (!deletable(*victim)) return AccessDenied;
  std::vector<std::wstring> parentPath(target.path.begin(), target.path.end() - 1);
  NodePtr parentNode;
  if (target.root == HKEY_CLASSES_ROOT_) {
    const NodePtr& side = userSide ? fUserClasses : MachineClasses();
    parentNode = Walk(side, parentPath, false, nullptr);
  } else {
    parentNode = Walk(RootNode(target.root), parentPath, false, nullptr);
  }
  if (!parentNode) return FileNotFound;
  victim->MarkDeleted();
  parentNode->children.erase(ToUpper(target.path.back()));
  parentNode->Changed();
  parentNode->lastWrite = Now();
  FindClassesKeys();
  return Success;
}

RegStatus MemoryRegistry::LoadHive(RegHandle root, std::wstring_view subKey, std::wstring_view file) {
  if (root != HKEY_USERS_ && root != HKEY_LOCAL_MACHINE_) return InvalidParameter;
  std::unique_lock lock(fTreeLock);
  if (!fHivePrivilege) return PrivilegeNotHeld;
  std::vector<std::wstring> parts;
  if (RegStatus st = SplitPath(subKey, parts); st != Success) return st;
  if (parts.size() != 1) return InvalidParameter;
  auto it = fHiveFiles.find(ToUpper(file));
  if (it == fHiveFiles.end()) return FileNotFound;
  NodePtr r = RootNode(root);
  const std::wstring key = ToUpper(parts[0]);
  if (r->children.count(key)) return AccessDenied;   // the name is taken (already loaded)
  NodePtr copy = it->second->Clone();
  copy->name = parts[0];
  r->children.emplace(key, std::move(copy));
  r->Changed();
  FindClassesKeys();
  return Success;
}

RegStatus MemoryRegistry::UnloadHive(RegHandle root, std::wstring_view subKey) {
  if (root != HKEY_USERS_ && root != HKEY_LOCAL_MACHINE_) return InvalidParameter;
  std::unique_lock lock(fTreeLock);
  if (!fHivePrivilege) return PrivilegeNotHeld;
  NodePtr r = RootNode(root);
  auto it = r->children.find(ToUpper(UpToNul(subKey)));
  if (it == r->children.end()) return FileNotFound;
  {
    // A hive with open handles stays loaded, as on Windows.
    std::lock_guard hl(fHandleLock);
    std::function<bool(const Node*, const Node*)> within = [&](const Node* top, const Node* n) {
      if (top == n) return true;
      for (auto& [k, c] : top->children)
        if (within(c.get(), n)) return true;
      return false;
    };
    for (auto& [id, h] : fHandles)
      if (h->node && within(it->second.get(), h->node.get())) return AccessDenied;
  }
  it->second->MarkDeleted();
  r->children.erase(it);
  r->Changed();
  FindClassesKeys();
  return Success;
}

RegStatus MemoryRegistry::SaveKey(RegHandle key, std::wstring_view file) {
  Handle h;
  if (!ResolveHandle(key, h)) return InvalidHandle;
  std::unique_lock lock(fTreeLock);
  if (!fHivePrivilege) return PrivilegeNotHeld;
  if (!h.Alive()) return KeyDeleted;
  const Node* n = ValuesNode(h);
  fHiveFiles[ToUpper(file)] = n->Clone();
  return Success;
}

RegStatus MemoryRegistry::ReplaceKey(RegHandle key, std::wstring_view subKey, std::wstring_view newFile,
                                     std::wstring_view oldFile) {
  Handle h;
  if (!ResolveHandle(key, h)) return InvalidHandle;
  std::unique_lock lock(fTreeLock);
  if (!fHivePrivilege) return PrivilegeNotHeld;
  auto it = fHiveFiles.find(ToUpper(newFile));
  if (it == fHiveFiles.end()) return FileNotFound;
  // Takes effect at the next start on Windows; here the old contents are
  // kept as the backup file and the new file is consumed.
  fHiveFiles[ToUpper(oldFile)] = ValuesNode(h)->Clone();
  fHiveFiles.erase(ToUpper(newFile));
  return Success;
}

bool MemoryRegistry::SetAllowedAccess(RegHandle root, std::wstring_view path, std::uint32_t allowed) {
  std::unique_lock lock(fTreeLock);
  std::vector<std::wstring> parts;
  if (SplitPath(path, parts) != Success) return false;
  NodePtr n;
  if (root == HKEY_CLASSES_ROOT_) {
    n = Walk(MachineClasses(), parts, false, nullptr);
  } else {
    n = Walk(RootNode(root), parts, false, nullptr);
  }
  if (!n) return false;
  n->allowed = allowed | regaccess::ViewMask;
  return true;
}

bool MemoryRegistry::SetEnumKeyFailure(RegHandle root, std::wstring_view path, RegStatus status) {
  std::unique_lock lock(fTreeLock);
  std::vector<std::wstring> parts;
  if (SplitPath(path, parts) != Success) return false;
  NodePtr n = Walk(RootNode(root), parts, false, nullptr);
  if (!n) return false;
  n->enumFailure = status;
  return true;
}

bool MemoryRegistry::AddHiveFile(std::wstring_view file, MemoryRegistry& source, RegHandle root,
                                 std::wstring_view path) {
  Handle h;
  bool ok = false;
  {
    std::shared_lock lock(source.fTreeLock);
    if (source.Locate(root, path, 0, false, regaccess::Read, h, nullptr) == Success) ok = true;
  }
  if (!ok) return false;
  NodePtr copy;
  {
    std::shared_lock lock(source.fTreeLock);
    copy = source.ValuesNode(h)->Clone();
  }
  std::unique_lock lock(fTreeLock);
  fHiveFiles[ToUpper(file)] = std::move(copy);
  return true;
}

bool MemoryRegistry::HasHiveFile(std::wstring_view file) const {
  std::shared_lock lock(fTreeLock);
  return fHiveFiles.count(ToUpper(file)) != 0;
}

void MemoryRegistry::SetHivePrivilege(bool held) {
  std::unique_lock lock(fTreeLock);
  fHivePrivilege = held;
}

std::size_t MemoryRegistry::OpenHandleCount() const {
  std::lock_guard lock(fHandleLock);
  return fHandles.size();
}

std::size_t MemoryRegistry::KeyCount(RegHandle root) const {
  std::shared_lock lock(fTreeLock);
  NodePtr n = RootNode(root);
  return n ? n->Count() - 1 : 0;
}

}  // namespace hw
