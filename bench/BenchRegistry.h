/*
 * Fills an in-memory registry and a fake file system with generated software entries, then makes
 * them the ones a scan sees. The first TheWorld call does the whole build from one seeded random
 * generator; later calls return the same object. The build opens a key, writes values into it and
 * moves on, while paths from its file helper are either added to the file system or counted as
 * missing. Install then puts that world, fixed system flags, a messenger and one user into
 * process-wide settings, so it has to run before a scan.
 */
#pragma once
// The generated machine-sized registry the scan benchmarks run on
// (about 300,000 keys and 527,000 values; a quarter of the file references
// name missing files), built once per process, and the ports a scan of it
// needs. Deterministic: the same registry and file system on every run.
#include <memory>
#include <random>
#include <string>

#include "registry/MemoryRegistry.h"
#include "registry/OrvaRegistry.h"
#include "registry/UserList.h"
#include "scanner/EnvironmentStrings.h"
#include "shell/FakeSystem.h"
#include "shell/RecordingMessenger.h"
#include "shell/SystemFlags.h"

namespace hw::bench {

// Shared pointers, because Install hands these same two objects to the global ports while the
// benchmarks go on using them through World.
struct World {
  std::shared_ptr<MemoryRegistry> reg = std::make_shared<MemoryRegistry>();
  std::shared_ptr<FakeSystem> sys = std::make_shared<FakeSystem>();
  std::size_t keys = 0, values = 0, missing = 0;
};

inline std::wstring Guid(std::mt19937& rng) {
  wchar_t buf[40];
  // The text is 38 characters with its braces, so 40 leaves room for the terminator. Each id takes
  // six numbers from the shared generator, so adding or dropping one id changes everything random
  // after it.
  swprintf(buf, 40, L"{%08X-%04X-%04X-%04X-%04X%08X}", rng(), rng() & 0xFFFF, rng() & 0xFFFF, rng() & 0xFFFF,
           rng() & 0xFFFF, rng());
  return buf;
}

// Builds the registry and the file system once.
inline World& TheWorld() {
  // A static initialiser runs once even if several threads arrive together. The object is never
  // deleted, so the returned reference holds until the process ends.
  static World* w = [] {
    auto* w = new World;
    std::mt19937 rng(42);
    TOrvaRegistry r(*w->reg);
    auto key = [&](RegHandle root, const std::wstring& path) {
      r.SetRootKey(root);
      r.OpenKey(L"\\" + path, true);
      // Counts calls, not distinct keys: parents named along a path are left out, and the Run key
      // below counts 300 times.
      ++w->keys;
    };
    auto value = [&](const std::wstring& name, const std::wstring& text) {
      // Writes into the key opened last, so a key call has to come before its values.
      r.WriteString(name, text);
      ++w->values;
    };
    // A file path; about one in four does not exist.
    auto file = [&](const std::wstring& folder, const std::wstring& name) {
      std::wstring p = L"C:\\Program Files\\" + folder + L"\\" + name;
      // The draw is made per call, not per path. t5.exe is asked for twice, for the icon and for
      // the command, and exists if either draw adds it.
      if (rng() % 4 == 0)
        ++w->missing;
      else
        w->sys->AddFile(p);
      return p;
    };
    const std::wstring classes = L"SOFTWARE\\Classes\\";
    for (int i = 0; i < 40000; ++i) {   // classes with servers
      const std::wstring id = classes + L"CLSID\\" + Guid(rng);
      key(HKEY_LOCAL_MACHINE_, id);
      value(L"", L"Component " + std::to_wstring(i));
      key(HKEY_LOCAL_MACHINE_, id + L"\\InprocServer32");
      // 700 folders share the 40,000 components, about 57 each: i = 1401 gives
      // Vendor1\comp1401.dll.
      value(L"", file(L"Vendor" + std::to_wstring(i % 700), L"comp" + std::to_wstring(i) + L".dll"));
      value(L"ThreadingModel", L"Apartment");
      key(HKEY_LOCAL_MACHINE_, id + L"\\ProgID");
      value(L"", L"Vendor.Comp" + std::to_wstring(i));
    }
    for (int i = 0; i < 8000; ++i) {   // type libraries and interfaces
      key(HKEY_LOCAL_MACHINE_, classes + L"TypeLib\\" + Guid(rng) + L"\\1.0\\0\\win32");
      value(L"", file(L"Vendor" + std::to_wstring(i % 700), L"lib" + std::to_wstring(i) + L".tlb"));
      key(HKEY_LOCAL_MACHINE_, classes + L"Interface\\" + Guid(rng) + L"\\ProxyStubClsid32");
      value(L"", L"{00020424-0000-0000-C000-000000000046}");
    }
    for (int i = 0; i < 10000; ++i) {   // file types and program ids
      const std::wstring prog = classes + L"Vendor.Type" + std::to_wstring(i);
      key(HKEY_LOCAL_MACHINE_, classes + L".x" + std::to_wstring(i));
      value(L"", L"Vendor.Type" + std::to_wstring(i));
      key(HKEY_LOCAL_MACHINE_, prog + L"\\DefaultIcon");
      // The icon index is added after the draw, so the file system knows the path without ",1".
      value(L"", file(L"Types", L"t" + std::to_wstring(i) + L".exe") + L",1");
      key(HKEY_LOCAL_MACHINE_, prog + L"\\shell\\open\\command");
      value(L"", L"\"" + file(L"Types", L"t" + std::to_wstring(i) + L".exe") + L"\" \"%1\"");
    }
    for (int v = 0; v < 800; ++v) {   // machine software
      for (int p = 0; p < 25; ++p) {
        const std::wstring k = L"SOFTWARE\\Vendor" + std::to_wstring(v) + L"\\Product" + std::to_wstring(p);
        key(HKEY_LOCAL_MACHINE_, k);
        value(L"InstallDir", L"C:\\Program Files\\Vendor" + std::to_wstring(v));
        value(L"Exe", file(L"Vendor" + std::to_wstring(v), L"p" + std::to_wstring(p) + L".exe"));
        value(L"Version", L"1.2." + std::to_wstring(p));
        value(L"Flags", L"0");
        key(HKEY_LOCAL_MACHINE_, k + L"\\Settings");
        for (int s = 0; s < 6; ++s) value(L"Option" + std::to_wstring(s), L"value " + std::to_wstring(s));
      }
    }
    for (int i = 0; i < 5000; ++i) {   // application paths and uninstall entries
      key(HKEY_LOCAL_MACHINE_, L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths\\app" + std::to_wstring(i) + L".exe");
      value(L"", file(L"Apps", L"app" + std::to_wstring(i) + L".exe"));
      value(L"Path", L"C:\\Program Files\\Apps");
      key(HKEY_LOCAL_MACHINE_, L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\" + Guid(rng));
      value(L"DisplayName", L"Product " + std::to_wstring(i));
      value(L"UninstallString", L"MsiExec.exe /X" + Guid(rng));
      value(L"DisplayIcon", file(L"Apps", L"app" + std::to_wstring(i) + L".exe"));
      value(L"InstallLocation", L"C:\\Program Files\\Apps");
      value(L"Publisher", L"Vendor");
      value(L"DisplayVersion", L"1.0");
    }
    for (int i = 0; i < 300; ++i) {   // start-up entries
      key(HKEY_LOCAL_MACHINE_, L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run");
      value(L"Run" + std::to_wstring(i), L"\"" + file(L"Run", L"r" + std::to_wstring(i) + L".exe") + L"\" /background");
    }
    for (int v = 0; v < 1000; ++v) {   // user software
      for (int p = 0; p < 20; ++p) {
        key(HKEY_CURRENT_USER_, L"Software\\Vendor" + std::to_wstring(v) + L"\\Tool" + std::to_wstring(p));
        value(L"LastFile", file(L"Docs" + std::to_wstring(v), L"d" + std::to_wstring(p) + L".txt"));
        value(L"Window", L"10,10,640,480");
        // Document paths bypass the file helper: they are not added to the file system and not
        // counted in missing.
        value(L"Recent", L"C:\\Users\\User\\Documents\\f" + std::to_wstring(p) + L".doc");
        value(L"Count", std::to_wstring(p));
      }
    }
    for (int m = 0; m < 19; ++m) {   // history lists
      key(HKEY_CURRENT_USER_, L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\RecentDocs\\.t" + std::to_wstring(m));
      for (int i = 0; i < 60; ++i) value(std::to_wstring(i), L"C:\\Users\\User\\Documents\\r" + std::to_wstring(i) + L".txt");
    }
    return w;
  }();
  return *w;
}

inline void Install(World& w) {
  SetRegistry(w.reg);
  SetSystem(w.sys);
  SystemFlags f;
  f.isWin64 = true;
  f.isAdmin = true;
  f.major = 10;
  SetFlags(f);
  // The scan benchmarks cast Messenger() back to RecordingMessenger to set a handler, so this type
  // has to stay.
  auto m = std::make_shared<RecordingMessenger>();
  m->record = false;
  SetMessenger(m);
  UserList() = {TUserInfo{true, L"User", L"", L"C:\\Users\\User", true}};
  CreateEnvironmentStrings();
}

}  // namespace hw::bench
