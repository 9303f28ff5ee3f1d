#pragma once
// A portable registry that behaves like the Windows one on everything the
// core relies on: status codes, case-insensitive names that keep their case,
// sub-keys in sorted order and values in insertion order, the 32-bit view
// (Wow6432Node), HKEY_CLASSES_ROOT as the merged view of the machine and
// user classes, hives under HKEY_USERS, last-write times, access denial and
// registry links (followed on open unless opened as a link; a deleted tree
// loses its links, never their targets).
// Thread-safety: any number of readers alongside one writer.
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <span>
#include <shared_mutex>
#include <unordered_map>

#include "registry/RegistryPort.h"

namespace hw {

class MemoryRegistry : public RegistryPort {
 public:
  MemoryRegistry();
  ~MemoryRegistry() override;

  RegStatus OpenKey(RegHandle parent, std::wstring_view subKey, std::uint32_t access,
                    RegHandle& result) override;
  RegStatus CreateKey(RegHandle parent, std::wstring_view subKey, std::uint32_t access,
                      RegHandle& result, bool* created = nullptr) override;
  RegStatus OpenKeyEx(RegHandle parent, std::wstring_view subKey, std::uint32_t options, std::uint32_t access,
                      RegHandle& result) override;
  RegStatus CreateKeyEx(RegHandle parent, std::wstring_view subKey, std::uint32_t options, std::uint32_t access,
                        RegHandle& result, bool* created = nullptr) override;
  RegStatus CloseKey(RegHandle key) override;
  RegStatus FlushKey(RegHandle key) override;
  RegStatus QueryInfoKey(RegHandle key, RegKeyInfo& info) override;
  RegStatus EnumKey(RegHandle key, std::uint32_t index, std::wstring& name) override;
  RegStatus EnumValue(RegHandle key, std::uint32_t index, std::wstring& name) override;
  RegStatus EnumValueData(RegHandle key, std::uint32_t index, std::wstring& name, std::uint32_t& type,
                          std::vector<std::uint8_t>& data, RegStatus& readStatus) override;
  RegStatus QueryValue(RegHandle key, std::wstring_view name, std::uint32_t* type,
                       std::uint8_t* data, std::uint32_t* size) override;
  RegStatus SetValue(RegHandle key, std::wstring_view name, std::uint32_t type,
                     const std::uint8_t* data, std::uint32_t size) override;
  RegStatus DeleteValue(RegHandle key, std::wstring_view name) override;
  RegStatus DeleteTree(RegHandle parent, std::wstring_view subKey, std::uint32_t view) override;
  RegStatus LoadHive(RegHandle root, std::wstring_view subKey, std::wstring_view file) override;
  RegStatus UnloadHive(RegHandle root, std::wstring_view subKey) override;
  RegStatus SaveKey(RegHandle key, std::wstring_view file) override;
  RegStatus ReplaceKey(RegHandle key, std::wstring_view subKey, std::wstring_view newFile,
                       std::wstring_view oldFile) override;

  // --- Test controls ---------------------------------------------------
  // Opens of this key asking for any right outside `allowed` fail with 5.
  // The key must exist (physical path, no view redirection).
  bool SetAllowedAccess(RegHandle root, std::wstring_view path, std::uint32_t allowed);
  // Sub-key enumeration of this key fails with `status` at every index
  // (0: works again), as a damaged or oversized key can make it fail.
  bool SetEnumKeyFailure(RegHandle root, std::wstring_view path, RegStatus status);
  // The clock behind last-write times (FILETIME ticks); default: system time.
  void SetClock(std::function<std::uint64_t()> clock);
  // Makes `file` a hive file that LoadHive can load: the contents of key
  // `path` of `source` are copied now.
  bool AddHiveFile(std::wstring_view file, MemoryRegistry& source, RegHandle root, std::wstring_view path);
  // Whether a saved or replaced hive file exists (SaveKey / ReplaceKey).
  bool HasHiveFile(std::wstring_view file) const;
  // When set, LoadHive/UnloadHive/SaveKey/ReplaceKey fail with 1314 (no privilege).
  void SetHivePrivilege(bool held);
  std::size_t OpenHandleCount() const;
  // Total keys and values below a root (for benchmarks and sanity checks).
  std::size_t KeyCount(RegHandle root) const;

  struct Node;

 private:
  struct Handle;
  using NodePtr = std::shared_ptr<Node>;

  NodePtr RootNode(RegHandle root) const;
  // `withPath`: also the handle's path (only opens below it need that).
  bool ResolveHandle(RegHandle h, Handle& out, bool withPath = false) const;
  // The physical key(s) that a path below a handle names in a view.
  RegStatus Locate(RegHandle parent, std::wstring_view subKey, std::uint32_t view, bool create,
                   std::uint32_t access, Handle& out, bool* created, std::uint32_t options = 0);
  // Links on the way are followed; the last element is left as it is when
  // `openLinkLast` (REG_OPTION_OPEN_LINK).
  NodePtr Walk(const NodePtr& from, std::span<const std::wstring> parts, bool create, bool* created,
               bool openLinkLast = false, int hops = 0);
  // A link's target: its root node and the path below it; false when the
  // link value is missing or names no root this registry has.
  bool LinkTarget(const Node& link, NodePtr& root, std::vector<std::wstring>& parts) const;
  NodePtr FollowLink(const NodePtr& link, int hops);
  // Finds the two classes keys again; called (under the writer's lock)
  // after every change that can add or remove a key.
  void FindClassesKeys();
  // The machine's classes key; throws when it was deleted (the merged view needs it).
  const NodePtr& MachineClasses() const;
  RegHandle NewHandle(Handle h);
  std::uint64_t Now() const;
  const Node* ValuesNode(const Handle& h) const;
  // The value at `index` of the handle's key: its name, and its type and
  // bytes where asked for.
  RegStatus ValueAt(RegHandle key, std::uint32_t index, std::wstring& name, std::uint32_t* type,
                    std::vector<std::uint8_t>* data) const;
  Node* WritableValuesNode(const Handle& h) const;

  mutable std::shared_mutex fTreeLock;
  mutable std::mutex fHandleLock;
  std::unordered_map<RegHandle, std::unique_ptr<Handle>> fHandles;
  RegHandle fNextHandle = 0x1000;
  NodePtr fHklm, fHkcu, fHku, fHkcc;
  // HKLM\SOFTWARE\Classes and HKCU\Software\Classes (null when absent): the
  // merged view resolves them on every call through it.
  NodePtr fMachineClasses, fUserClasses;
  std::map<std::wstring, NodePtr> fHiveFiles;   // upper-cased path -> contents
  std::function<std::uint64_t()> fClock;
  bool fHivePrivilege = true;
};

}  // namespace hw
