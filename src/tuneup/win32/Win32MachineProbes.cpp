/*
 * Answers questions about volumes, physical disks, RAS connections, network adapters, DNS servers
 * and the chassis through device control codes, IP Helper, RAS and WMI. The methods share no
 * state: each gathers its answer within one call, and Handle and ComPtr free what was opened on
 * early returns too. Several answers arrive in byte buffers that are then read as system
 * structures, so the buffer sizes and returned lengths matter. ChassisTypes expects COM to be
 * initialised already on the calling thread.
 */
#include <winsock2.h>
#include <windows.h>
#include <iphlpapi.h>
#include <ras.h>
#include <wbemcli.h>
#include <winioctl.h>

#include <cstring>
#include <vector>

#include "shell/Codec.h"
#include "tuneup/win32/Win32Tuneup.h"

namespace hw {
namespace {

// INVALID_HANDLE_VALUE, which CreateFileW returns on failure, means there is nothing to close. A
// copy would close the same handle twice, so keep it as a local.
struct Handle {
  HANDLE h = INVALID_HANDLE_VALUE;
  ~Handle() {
    if (h != INVALID_HANDLE_VALUE) CloseHandle(h);
  }
};

// SMART_RCV_DRIVE_DATA needs a handle with both read and write access. Without the rights for that
// the open fails, and the callers report it.
HANDLE OpenDisk(std::uint32_t n) {
  const std::wstring path = L"\\\\.\\PhysicalDrive" + std::to_wstring(n);
  return CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                     OPEN_EXISTING, 0, nullptr);
}

// Releases its pointer at the end of the scope. Locals are destroyed in reverse order, so in
// ChassisTypes the rows go before the services and the locator.
template <class T>
struct ComPtr {
  T* p = nullptr;
  ~ComPtr() {
    if (p) p->Release();
  }
};

// Stops at the first zero byte or after max bytes, so a field filled to its end is not read past.
std::wstring FromAnsiZ(const char* s, std::size_t max) { return FromAnsi(std::string_view(s, strnlen(s, max))); }

}  // namespace

bool Win32MachineProbes::Volumes(std::vector<std::wstring>& names) {
  using FindFirst = HANDLE(WINAPI*)(LPWSTR, DWORD);
  using FindNext = BOOL(WINAPI*)(HANDLE, LPWSTR, DWORD);
  using FindClose = BOOL(WINAPI*)(HANDLE);
  HMODULE k32 = GetModuleHandleW(L"kernel32.dll");
  // Looked up at run time, so that the program still loads where kernel32 lacks these functions.
  auto first = reinterpret_cast<FindFirst>(reinterpret_cast<void*>(GetProcAddress(k32, "FindFirstVolumeW")));
  auto next = reinterpret_cast<FindNext>(reinterpret_cast<void*>(GetProcAddress(k32, "FindNextVolumeW")));
  auto close = reinterpret_cast<FindClose>(reinterpret_cast<void*>(GetProcAddress(k32, "FindVolumeClose")));
  names.clear();
  if (!first || !next || !close) return false;
  wchar_t name[260];
  HANDLE find = first(name, 260);
  if (find == INVALID_HANDLE_VALUE) return true;
  // The first call has already filled name, so it is stored before the next one is asked for.
  do names.emplace_back(name);
  while (next(find, name, 260));
  close(find);
  return true;
}

bool Win32MachineProbes::VolumeDisks(std::wstring_view volume, std::vector<std::uint32_t>& disks) {
  std::wstring path(volume);
  // With the trailing backslash the path would open the volume's root directory instead of the
  // volume device.
  if (!path.empty() && path.back() == L'\\') path.pop_back();
  Handle v;
  v.h = CreateFileW(path.c_str(), 0, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  if (v.h == INVALID_HANDLE_VALUE) return false;
  // 32 bytes hold the header (8) and one extent (24). Each retry adds room for one more, so a
  // volume on three disks goes through 32, 56 and 80 bytes.
  std::vector<std::uint8_t> buf(32);
  DWORD got = 0;
  while (!DeviceIoControl(v.h, IOCTL_VOLUME_GET_VOLUME_DISK_EXTENTS, nullptr, 0, buf.data(),
                          static_cast<DWORD>(buf.size()), &got, nullptr)) {
    const DWORD e = GetLastError();
    if ((e != ERROR_INSUFFICIENT_BUFFER && e != ERROR_MORE_DATA) || buf.size() > 65536) return false;
    buf.resize(buf.size() + 24);
  }
  const auto* ext = reinterpret_cast<const VOLUME_DISK_EXTENTS*>(buf.data());
  disks.clear();
  // Keeps the loop inside the buffer whatever count the driver reports: 32 bytes give (32 - 8) /
  // 24 = 1 extent.
  const std::size_t fit = (buf.size() - offsetof(VOLUME_DISK_EXTENTS, Extents)) / sizeof(DISK_EXTENT);
  for (DWORD i = 0; i < ext->NumberOfDiskExtents && i < fit; ++i) disks.push_back(ext->Extents[i].DiskNumber);
  return true;
}

// True means only that the disk opened. The two queries are independent, and identified and
// described tell which of them succeeded.
bool Win32MachineProbes::ReadDisk(std::uint32_t n, TDiskAnswers& a) {
  Handle d;
  d.h = OpenDisk(n);
  if (d.h == INVALID_HANDLE_VALUE) return false;
  a = TDiskAnswers{};
  SENDCMDINPARAMS in{};
  in.cBufferSize = 512;
  in.irDriveRegs.bSectorCountReg = 1;
  in.irDriveRegs.bSectorNumberReg = 1;
  // Bit 4 selects the drive: an even n gives 0xA0, an odd one 0xB0.
  in.irDriveRegs.bDriveHeadReg = static_cast<BYTE>(0xA0 | ((n & 1) << 4));
  in.irDriveRegs.bCommandReg = 0xEC;   // IDENTIFY DEVICE
  in.bDriveNumber = static_cast<BYTE>(n);
  // 16 bytes of SENDCMDOUTPARAMS header before bBuffer, plus the 512-byte identify sector.
  std::vector<std::uint8_t> out(528);
  DWORD got = 0;
  if (DeviceIoControl(d.h, SMART_RCV_DRIVE_DATA, &in, sizeof(in) - 1, out.data(), static_cast<DWORD>(out.size()), &got,
                      nullptr)) {
    const std::uint8_t* identify = reinterpret_cast<SENDCMDOUTPARAMS*>(out.data())->bBuffer;
    a.identified = true;
    // Word 217 lies at bytes 434 and 435, low byte first: 0x01 and 0x00 give 1.
    a.rotationWord = static_cast<std::uint16_t>(identify[434] | (identify[435] << 8));
  }
  STORAGE_PROPERTY_QUERY q{};
  q.PropertyId = StorageDeviceProperty;
  q.QueryType = PropertyStandardQuery;
  std::vector<std::uint8_t> desc(1024);
  // A device may return a short descriptor, so BusType is read only if the returned bytes reach
  // its end.
  if (DeviceIoControl(d.h, IOCTL_STORAGE_QUERY_PROPERTY, &q, sizeof(q), desc.data(), static_cast<DWORD>(desc.size()),
                      &got, nullptr) &&
      got >= offsetof(STORAGE_DEVICE_DESCRIPTOR, BusType) + sizeof(STORAGE_BUS_TYPE)) {
    a.described = true;
    a.busType = static_cast<std::uint8_t>(reinterpret_cast<STORAGE_DEVICE_DESCRIPTOR*>(desc.data())->BusType);
  }
  return true;
}

std::uint32_t Win32MachineProbes::SeekPenalty(std::uint32_t n, bool& incurs) {
  Handle d;
  d.h = OpenDisk(n);
  if (d.h == INVALID_HANDLE_VALUE) return GetLastError();
  STORAGE_PROPERTY_QUERY q{};
  q.PropertyId = StorageDeviceSeekPenaltyProperty;
  q.QueryType = PropertyStandardQuery;
  DEVICE_SEEK_PENALTY_DESCRIPTOR sp{};
  DWORD got = 0;
  // The error is fetched before d closes its handle, so closing cannot change it. incurs is
  // written only on success.
  if (!DeviceIoControl(d.h, IOCTL_STORAGE_QUERY_PROPERTY, &q, sizeof(q), &sp, sizeof(sp), &got, nullptr))
    return GetLastError();
  incurs = sp.IncursSeekPenalty != FALSE;
  return 0;
}

bool Win32MachineProbes::RasConnections(std::uint32_t& count) {
  std::vector<RASCONNW> conns(10);
  // RAS reads the structure size from the first record only. More than ten connections do not fit
  // and make the call fail.
  conns[0].dwSize = sizeof(RASCONNW);
  DWORD bytes = static_cast<DWORD>(sizeof(RASCONNW) * conns.size()), n = 0;
  if (RasEnumConnectionsW(conns.data(), &bytes, &n) != 0) return false;
  count = n;
  return true;
}

bool Win32MachineProbes::Adapters(std::vector<TAdapterAnswer>& adapters) {
  // Too small for even one record: the first call normally fails and stores the needed size, which
  // the second call uses.
  ULONG size = 508;
  std::vector<std::uint8_t> buf(size);
  if (GetAdaptersInfo(reinterpret_cast<IP_ADAPTER_INFO*>(buf.data()), &size) != ERROR_SUCCESS) {
    buf.assign(size, 0);
    if (GetAdaptersInfo(reinterpret_cast<IP_ADAPTER_INFO*>(buf.data()), &size) != ERROR_SUCCESS) return false;
  }
  adapters.clear();
  // The records are linked by pointers into buf, so their texts are converted while buf is alive.
  for (auto* a = reinterpret_cast<IP_ADAPTER_INFO*>(buf.data()); a; a = a->Next)
    adapters.push_back({FromAnsiZ(a->AdapterName, sizeof(a->AdapterName)), a->Type, a->DhcpEnabled != 0});
  return true;
}

bool Win32MachineProbes::DnsServers(std::vector<std::wstring>& servers) {
  ULONG size = 1024;
  std::vector<std::uint8_t> buf(size);
  DWORD rc = GetNetworkParams(reinterpret_cast<FIXED_INFO*>(buf.data()), &size);
  if (rc == ERROR_BUFFER_OVERFLOW) {
    buf.assign(size, 0);
    rc = GetNetworkParams(reinterpret_cast<FIXED_INFO*>(buf.data()), &size);
  }
  servers.clear();
  if (rc != ERROR_SUCCESS) return false;
  // The first address is part of FIXED_INFO itself, so a successful call gives at least one entry,
  // possibly an empty text.
  for (const IP_ADDR_STRING* s = &reinterpret_cast<FIXED_INFO*>(buf.data())->DnsServerList; s; s = s->Next)
    servers.push_back(FromAnsiZ(s->IpAddress.String, sizeof(s->IpAddress.String)));
  return true;
}

bool Win32MachineProbes::ChassisTypes(std::vector<std::int32_t>& types) {
  types.clear();
  ComPtr<IWbemLocator> locator;
  if (FAILED(CoCreateInstance(CLSID_WbemLocator, nullptr, CLSCTX_INPROC_SERVER, IID_IWbemLocator,
                              reinterpret_cast<void**>(&locator.p))))
    return false;
  ComPtr<IWbemServices> services;
  BSTR ns = SysAllocString(L"\\\\localhost\\root\\cimv2");
  const HRESULT hr = locator.p->ConnectServer(ns, nullptr, nullptr, nullptr, 0, nullptr, nullptr, &services.p);
  SysFreeString(ns);
  if (FAILED(hr)) return false;
  // Lets WMI act under the caller's identity for calls through this proxy.
  CoSetProxyBlanket(services.p, RPC_C_AUTHN_WINNT, RPC_C_AUTHZ_NONE, nullptr, RPC_C_AUTHN_LEVEL_CALL,
                    RPC_C_IMP_LEVEL_IMPERSONATE, nullptr, EOAC_NONE);
  ComPtr<IEnumWbemClassObject> rows;
  BSTR wql = SysAllocString(L"WQL");
  BSTR query = SysAllocString(L"Select * from Win32_SystemEnclosure");
  // Returns before the query has finished, so Next below does the waiting and may still report its
  // failure.
  const HRESULT q = services.p->ExecQuery(wql, query, WBEM_FLAG_FORWARD_ONLY | WBEM_FLAG_RETURN_IMMEDIATELY, nullptr,
                                          &rows.p);
  SysFreeString(wql);
  SysFreeString(query);
  if (FAILED(q)) return false;
  ComPtr<IWbemClassObject> first;
  ULONG got = 0;
  if (rows.p->Next(static_cast<LONG>(WBEM_INFINITE), 1, &first.p, &got) != WBEM_S_NO_ERROR || got == 0) return false;
  VARIANT v;
  VariantInit(&v);
  if (FAILED(first.p->Get(L"ChassisTypes", 0, &v, nullptr, nullptr))) return false;
  bool ok = false;
  if ((v.vt & VT_ARRAY) && v.parray) {
    // An empty array has its upper bound below the lower one: the loop adds nothing and the answer
    // is still true.
    LONG lo = 0, hi = -1;
    SafeArrayGetLBound(v.parray, 1, &lo);
    SafeArrayGetUBound(v.parray, 1, &hi);
    for (LONG i = lo; i <= hi; ++i) {
      VARIANT e;
      VariantInit(&e);
      LONG value = 0;
      // Elements of any type: read as the array's own type, then converted.
      const VARTYPE elem = static_cast<VARTYPE>(v.vt & ~VT_ARRAY);
      HRESULT got;
      if (elem == VT_VARIANT) {
        got = SafeArrayGetElement(v.parray, &i, &e);
      } else {
        // The raw element is copied into the union, whose members share one address, and vt says
        // how to read it.
        e.vt = elem;
        got = SafeArrayGetElement(v.parray, &i, &e.llVal);
      }
      // An element that cannot be read or converted is stored as 0, so the list keeps one entry
      // per element.
      if (SUCCEEDED(got) &&
          SUCCEEDED(VariantChangeType(&e, &e, 0, VT_I4)))
        value = e.lVal;
      VariantClear(&e);
      types.push_back(static_cast<std::int32_t>(value & 0xFFFF));   // the enumeration is 16-bit
    }
    ok = true;
  }
  VariantClear(&v);
  return ok;
}

}  // namespace hw
