// Writes a picture of every window of the program (BMP, with its frame, as
// the screen shows it) into a folder, for a person to look at; the theme is
// the argument's. scripts/screens.sh runs it inside Wine's virtual desktop
// at each DPI and turns the pictures into PNG files. Not a test.
//   hwscreens.exe OUTPUT-FOLDER light|dark
#include <windows.h>
#include <commctrl.h>
#include <shellapi.h>

#include <functional>
#include <string>
#include <vector>

#include "frontend/SmallWindows.h"
#include "shell/Config.h"
#include "shell/DateTime.h"
#include "shell/FileSystemPort.h"
#include "shell/SystemFlags.h"
#include "shell/win32/InstallWin32.h"
#include "ui/kit/Controls.h"
#include "ui/kit/MessageDlg.h"
#include "ui/kit/Modal.h"
#include "ui/kit/Theme.h"
#include "ui/ProgramInfo.h"
#include "ui/uAbout.h"
#include "ui/uErrorHint.h"
#include "ui/uFeedback.h"
#include "ui/uFrmRegClean.h"
#include "cleaner/CleanerFacade.h"
#include "scanner/CheckTypeManager.h"
#include "ui/uMain.h"
#include "ui/uNotice.h"
#include "ui/uBusyHint.h"
#include "ui/uFrmBackup.h"
#include "ui/uFrmBr.h"
#include "ui/uFrmRestore.h"
#include "ui/uAutoRun.h"
#include "ui/kit/CheckDropDown.h"
#include "ui/uOptimizer.h"
#include "ui/uProcess.h"
#include "ui/uRestorePreview.h"
#include "ui/uSettings.h"
#include "shell/Exclusions.h"

namespace {

// Set once from the command line and read by Capture, which turns main-cleaner and dark into
// main-cleaner-dark.bmp. The folder must exist already, because Capture creates files but no
// folders.
std::wstring gFolder, gTheme;

// Dispatches this thread's messages until the time is up. Timer callbacks run from here too, so
// Watch can fire inside it. The deadline is tested between bursts of messages, so a modal loop
// entered by one of them can outlast `ms`.
void Pump(unsigned ms) {
  const ULONGLONG end = GetTickCount64() + ms;
  while (GetTickCount64() < end) {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    }
    Sleep(10);
  }
}

// The window's screen rectangle as a 24-bit BMP file.
void Capture(HWND window, const wchar_t* name) {
  // Repaints frame, client area and children at once, so that no stale part gets into the picture.
  RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN | RDW_FRAME);
  GdiFlush();
  Pump(250);   // the last paints reach the screen before it is read
  // Read after the pump, as the window may have moved or changed its size meanwhile.
  RECT r;
  GetWindowRect(window, &r);
  const int w = r.right - r.left, h = r.bottom - r.top;
  HDC screen = GetDC(nullptr);
  HDC mem = CreateCompatibleDC(screen);
  BITMAPINFO bi{};
  bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  bi.bmiHeader.biWidth = w;
  // A positive height means that the bottom row comes first. BMP files have the same order, so the
  // bits can be written as they are.
  bi.bmiHeader.biHeight = h;
  bi.bmiHeader.biPlanes = 1;
  bi.bmiHeader.biBitCount = 24;
  bi.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  HBITMAP bmp = CreateDIBSection(screen, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
  HGDIOBJ old = SelectObject(mem, bmp);
  // Copies from the screen and not from the window, so an open menu over it is in the picture, but
  // so is anything else that covers it.
  BitBlt(mem, 0, 0, w, h, screen, r.left, r.top, SRCCOPY);
  // GDI may still hold the copy in its batch; it has to be carried out before `bits` is read
  // directly.
  GdiFlush();
  // Rows are padded to a multiple of four bytes: a width of 341 gives 1023 bytes, and (1023 + 3) &
  // ~3 makes 1024.
  const DWORD stride = ((w * 3 + 3) & ~3), size = stride * h;
  BITMAPFILEHEADER fh{0x4D42, static_cast<DWORD>(sizeof(BITMAPFILEHEADER) + sizeof(BITMAPINFOHEADER) + size), 0, 0,
                      sizeof(BITMAPFILEHEADER) + sizeof(BITMAPINFOHEADER)};
  const std::wstring path = gFolder + L"\\" + name + L"-" + gTheme + L".bmp";
  HANDLE f = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  DWORD written;
  WriteFile(f, &fh, sizeof fh, &written, nullptr);
  WriteFile(f, &bi.bmiHeader, sizeof bi.bmiHeader, &written, nullptr);
  WriteFile(f, bits, size, &written, nullptr);
  CloseHandle(f);
  // The bitmap must be out of the device context before DeleteObject, which fails on a selected
  // one.
  SelectObject(mem, old);
  DeleteObject(bmp);
  DeleteDC(mem);
  ReleaseDC(nullptr, screen);
}

// Captures the first window of a class once it shows, then runs `close`.
struct Pending {
  // There is one slot, so a new WhenShown replaces a request that has not fired yet. The two names
  // are kept as pointers and must outlive the wait; the callers pass literals.
  const wchar_t* cls;
  const wchar_t* name;
  std::function<void(HWND)> close;
} gPending;

void CALLBACK Watch(HWND, UINT, UINT_PTR id, DWORD) {
  // Looks among the top-level windows of the whole desktop, so another program's window of this
  // class would match too.
  HWND w = FindWindowW(gPending.cls, nullptr);
  // The timer stays on when nothing shows yet, and the next tick looks again.
  if (!w || !IsWindowVisible(w)) return;
  // Stopped before the pump below, which dispatches timer messages and would otherwise enter Watch
  // again for the same window.
  KillTimer(nullptr, id);
  Pump(300);
  Capture(w, gPending.name);
  // The function runs from inside gPending, so it must not call WhenShown, which would overwrite
  // it while it runs.
  gPending.close(w);
}

// Must be called before the window is opened: a modal window or menu does not return until it
// closes, and the timer then fires from its message loop.
void WhenShown(const wchar_t* cls, const wchar_t* name, std::function<void(HWND)> close) {
  gPending = {cls, name, std::move(close)};
  // Without a window the id passed in is ignored and the system picks one, which Watch receives
  // and uses to stop the timer.
  SetTimer(nullptr, 0, 100, Watch);
}

// Closes by WM_CLOSE, not by a key. The message is posted, so Watch can return before the window
// starts to go.
void PressEsc(HWND w) { PostMessageW(w, WM_CLOSE, 0, 0); }

// Pumps for 100 ms before asking `busy` the first time, so that work started by a click can get
// under way. `ms` caps the wait, and the caller is not told whether the work ended or time ran
// out.
void PumpWhile(const std::function<bool()>& busy, unsigned ms) {
  const ULONGLONG end = GetTickCount64() + ms;
  do Pump(100);
  while (busy() && GetTickCount64() < end);
}

// The cleaner page after a scan that found planted start-up problems (one
// entry open, one category selected) and after the clean.
void ShootCleanerPage(hw::TFrmHWD& form) {
  hw::TFrmRegClean* page = form.CleanerPage();
  if (!page) return;
  constexpr wchar_t run[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Run";
  const std::pair<const wchar_t*, const wchar_t*> planted[] = {
      {L"ScreensGone", L"C:\\Program Files\\Gone Tool\\gone.exe /tray"},
      {L"ScreensUsb", L"Q:\\Tools\\usbtool.exe"},
      {L"ScreensOld", L"C:\\Old\\updater.exe"},
  };
  // The byte count includes the closing null: each UTF-16 unit takes two bytes, hence (length + 1)
  // * 2.
  for (const auto& [name, text] : planted)
    RegSetKeyValueW(HKEY_CURRENT_USER, run, name, REG_SZ, text, static_cast<DWORD>((wcslen(text) + 1) * 2));
  hw::TCheckTypeManager& table = hw::CheckTypes();
  // Sets the mark of each check type, on for four of them and off for the rest, which narrows the
  // scan.
  for (int i = 0; i < table.GetCount(); ++i)
    table.GetEntry(i).Checked = i == hw::_Startup || i == hw::_AppPath || i == hw::_Fonts || i == hw::_Sound;
  page->ReLoad();
  // Waits for both the page and the engine, since either may still be at work when the other has
  // finished.
  auto busy = [page] { return page->Presenter().State().Busy || hw::IsEngineBusy(); };
  SendMessageW(hw::ui::FindControl(page->Handle(), L"btnScan"), BM_CLICK, 0, 0);
  PumpWhile(busy, 60000);
  Pump(300);
  HWND tree = page->Tree();
  // Walks the categories until NodeItem gives null. Those without rows are passed over; the first
  // one with rows gets its first entry opened, is selected and ends the loop.
  for (std::size_t n = 0; HTREEITEM node = page->NodeItem(n); ++n) {
    TreeView_Expand(tree, node, TVE_EXPAND);   // its rows go into the tree now
    if (HTREEITEM first = TreeView_GetChild(tree, node)) {
      TreeView_Expand(tree, first, TVE_EXPAND);
      TreeView_SelectItem(tree, node);
      break;
    }
  }
  Capture(form.Handle(), L"cleaner-results");
  // The same button again: with results on the page, this click starts the clean.
  SendMessageW(hw::ui::FindControl(page->Handle(), L"btnScan"), BM_CLICK, 0, 0);
  PumpWhile(busy, 60000);
  Capture(form.Handle(), L"cleaner-cleaned");
  // Removes what the clean may have left of the planted values. For one that is already gone the
  // call fails, which does no harm.
  for (const auto& [name, text] : planted) RegDeleteKeyValueW(HKEY_CURRENT_USER, run, name);
}

// A small themed window holding the check-mark drop-down.
class ShotHost : public hw::ui::TWindow {
 public:
  bool Make(bool) {
    RegisterWindowClass(L"HwShotHost");
    if (!CreateWindowFor(WS_EX_CONTROLPARENT, L"HwShotHost", L"Days", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 60, 60, 340,
                         300, nullptr))
      return false;
    // The control becomes a child of this window, so it is made after the window exists and before
    // the theme is applied.
    drop.Create(fHandle, 7, L"cbdays");
    MoveWindow(drop.Handle(), Scale(20), Scale(20), Scale(280), Scale(30), TRUE);
    hw::ui::ApplyTheme(fHandle);
    Pump(200);
    return true;
  }
  hw::ui::TCheckDropDown drop;

 protected:
  LRESULT HandleMessage(UINT m, WPARAM w, LPARAM l) override {
    // The drop-down sees each WM_COMMAND first; what it does not take goes on to the base class.
    if (m == WM_COMMAND && drop.HandleCommand(w, l)) return 0;
    return TWindow::HandleMessage(m, w, l);
  }
};

// Scratch keys standing for loaded hives, each with a zero-filled file of
// its own in the hive list, so that the analysis has something to show;
// removed again afterwards.
constexpr wchar_t kHiveList[] = L"SYSTEM\\CurrentControlSet\\Control\\hivelist";
// Answers pairs of the value name in the hive list and the path of the file, which RemoveHives
// needs to undo the work. The list lies under HKEY_LOCAL_MACHINE, so writing it takes
// administrator rights.
std::vector<std::pair<std::wstring, std::wstring>> PlantHives(int count) {
  std::vector<std::pair<std::wstring, std::wstring>> planted;
  wchar_t temp[MAX_PATH];
  GetTempPathW(MAX_PATH, temp);
  wchar_t device[MAX_PATH] = {};
  // The hive list names files by device and not by drive letter, so the device behind the
  // temporary folder's drive is looked up. This needs a temporary path that starts with a letter
  // and a colon.
  QueryDosDeviceW(std::wstring(temp, 2).c_str(), device, MAX_PATH);
  HKEY list = nullptr;
  RegCreateKeyExW(HKEY_LOCAL_MACHINE, kHiveList, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &list, nullptr);
  for (int i = 0; i < count; ++i) {
    const std::wstring name = L"ScreenHive" + std::to_wstring(i);
    HKEY k = nullptr;
    RegCreateKeyExW(HKEY_CURRENT_USER, (L"Software\\HwScreens\\" + name).c_str(), 0, nullptr, 0, KEY_ALL_ACCESS,
                    nullptr, &k, nullptr);
    // Five letters and the closing null are six UTF-16 units, 12 bytes.
    RegSetValueExW(k, L"Text", 0, REG_SZ, reinterpret_cast<const BYTE*>(L"value"), 12);
    RegCloseKey(k);
    const std::wstring file = std::wstring(temp) + name + L".DAT";
    HANDLE h = CreateFileW(file.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    // The sizes grow from 16384 bytes for the first hive to 131072 for the eighth, so the rows
    // differ.
    std::vector<char> zeros((i + 1) * 16384);
    DWORD written = 0;
    WriteFile(h, zeros.data(), static_cast<DWORD>(zeros.size()), &written, nullptr);
    CloseHandle(h);
    // Spells the key made above under HKEY_CURRENT_USER by its full registry path. The two are the
    // same key just where the current user has this SID.
    const std::wstring entry = L"\\REGISTRY\\USER\\S-1-5-21-0-0-0-1000\\Software\\HwScreens\\" + name;
    // Replaces the drive by its device: for C:\Temp\ScreenHive0.DAT, substr(2) leaves
    // \Temp\ScreenHive0.DAT to follow the device name.
    const std::wstring data = std::wstring(device) + file.substr(2);
    RegSetValueExW(list, entry.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(data.c_str()),
                   static_cast<DWORD>((data.size() + 1) * sizeof(wchar_t)));
    planted.push_back({entry, file});
  }
  RegCloseKey(list);
  return planted;
}

void RemoveHives(const std::vector<std::pair<std::wstring, std::wstring>>& planted) {
  HKEY list = nullptr;
  // Keys and files are removed below even when the list cannot be opened.
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, kHiveList, 0, KEY_ALL_ACCESS, &list) == ERROR_SUCCESS) {
    for (const auto& p : planted) RegDeleteValueW(list, p.first.c_str());
    RegCloseKey(list);
  }
  RegDeleteTreeW(HKEY_CURRENT_USER, L"Software\\HwScreens");
  for (const auto& p : planted) {
    // Cuts the four characters of .DAT, so that files with the same stem and the other two endings
    // go as well.
    const std::wstring stem = p.second.substr(0, p.second.size() - 4);
    for (const wchar_t* ext : {L".DAT", L".rhk", L".bak"}) DeleteFileW((stem + ext).c_str());
  }
}

// The analysis window while it works (over the grey snapshot), then the
// page with the result per hive.
void DefragScreens(hw::TFrmHWD& form) {
  // The hives must be in the list before the analysis starts, and stay there until its result has
  // been captured.
  const auto planted = PlantHives(8);
  SendMessageW(form.PageButton(3), BM_CLICK, 0, 0);
  Pump(300);
  // The close function is empty: the window is captured and left to end by itself.
  WhenShown(hw::kProcessWindowClass, L"defrag-analysis", [](HWND) {});
  SendMessageW(hw::ui::FindControl(form.PageWindow(3), L"btnanalysis"), BM_CLICK, 0, 0);
  Pump(600);
  Capture(form.Handle(), L"main-defrag-analysed");
  RemoveHives(planted);
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
  int argc = 0;
  wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc);
  // argc counts the program too, so both arguments are required. The exit code is 2 here, 1 when
  // the main window cannot be made and 0 at the end.
  if (argc < 3) return 2;
  gFolder = argv[1];
  gTheme = argv[2];
  // Any word but dark gives the light theme, yet the word itself goes into the file names.
  const bool dark = gTheme == L"dark";
  hw::InstallWin32Adapters();
  hw::PrepareProgramValues();
  INITCOMMONCONTROLSEX c{sizeof c, ICC_STANDARD_CLASSES | ICC_TREEVIEW_CLASSES};
  InitCommonControlsEx(&c);

  // A configuration of its own: not a first run (whose backup question
  // would wait for an answer), no update check, the theme asked for.
  {
    // Serves to learn where the program keeps its configuration and exclusion files. Both are
    // written before the main window is made further down, so that it starts with them.
    hw::TConfig probe(hw::ui::ProgramEnvironment());
    hw::TMemIniFile ini;
    ini.WriteInteger(L"General", L"CheckNewVer", 3);
    ini.WriteString(L"General", L"Style", dark ? L"Dark" : L"Light");
    // The defragmenter's banner with a last compaction 20 days ago and a total saved.
    ini.WriteFloat(L"Defrag", L"LastTime", hw::NowLocal() - 20);
    ini.WriteFloat(L"Defrag", L"Weight", 12.5);
    ini.WriteBool(L"General", L"autoCreateRestore", false);
    ini.SaveToFile(probe.ConfigFile);
    hw::WriteExclusionFile(probe.ExclusionFile(), {L"HKEY_LOCAL_MACHINE\\SOFTWARE\\Vendor\\Tool*",
                                                   L"HKEY_CURRENT_USER\\Software\\Classes\\.abc", L"keyword"});
  }
  hw::TFrmHWD form;
  if (!form.Create(instance, SW_SHOWNORMAL, {L"hwscreens"})) return 1;
  Pump(800);
  // If the window did not come up in the theme asked for, the menu command for it is run, as a
  // user would do it.
  if (hw::ui::CurrentTheme().Dark != dark) {
    const auto& menu = form.BuildMenu();
    // Menu ids are consecutive, so counting up from the first until ItemFor gives null visits the
    // whole menu.
    for (UINT id = hw::TFrmHWD::kFirstMenuId; const hw::TMenuItem* item = menu.ItemFor(id); ++id)
      if (item->Command == (dark ? hw::TMenuCommand::StyleDark : hw::TMenuCommand::StyleLight)) form.RunMenuCommand(id);
    Pump(300);
  }
  const wchar_t* pages[] = {L"main-cleaner", L"main-tuneup", L"main-defrag"};
  // Page buttons count from 1 and the array from 0, hence page - 1.
  for (int page = 1; page <= 3; ++page) {
    SendMessageW(form.PageButton(page), BM_CLICK, 0, 0);
    Pump(400);
    // Recognises this page by its class and not by its number; for the others the cast gives null.
    if (auto* tuneup = dynamic_cast<hw::TFrmOptimizer*>(hw::ui::TWindow::FromHandle(form.PageWindow(page)))) {
      // The first search runs the system's tools: the list fills in after it.
      for (int i = 0; i < 600 && tuneup->Busy(); ++i) Pump(100);
      Capture(form.Handle(), pages[page - 1]);
      // Changing the text of an edit control notifies its parent as typing does, so the filter
      // acts on it. The text is emptied again after the picture.
      SetWindowTextW(hw::ui::FindControl(tuneup->Handle(), L"edtsearch"), L"power");
      Pump(200);
      Capture(form.Handle(), L"main-tuneup-search");
      SetWindowTextW(hw::ui::FindControl(tuneup->Handle(), L"edtsearch"), L"");
      // This page has its pictures already, so the common capture below is skipped.
      continue;
    }
    Capture(form.Handle(), pages[page - 1]);
  }
  DefragScreens(form);
  SendMessageW(form.PageButton(1), BM_CLICK, 0, 0);
  ShootCleanerPage(form);

  // The system menu, open under its button.
  WhenShown(L"#32768", L"menu", [](HWND) { EndMenu(); });
  // The click stays in the menu's own loop until Watch has taken the picture and EndMenu closes
  // it.
  SendMessageW(hw::ui::FindControl(form.Handle(), L"pmsys"), BM_CLICK, 0, 0);
  Pump(300);

  WhenShown(hw::ui::kMessageDlgClass, L"message-confirm", PressEsc);
  hw::ui::ShowMessageDlg(hw::ui::mtConfirmation,
                         L"It appears that this is the first time you are using the program. Creates a backup is "
                         L"recommended, would you like to backup now?",
                         hw::ui::mbYesNo, form.Handle());
  WhenShown(hw::ui::kMessageDlgClass, L"message-information", PressEsc);
  hw::ui::ShowMessageDlg(hw::ui::mtInformation, L"You have no unread message.", hw::ui::mbOK, form.Handle());
  WhenShown(hw::kAboutWindowClass, L"about", PressEsc);
  hw::ShowAboutBox(form.Handle(), {11, 3, 3, 735});
  WhenShown(hw::kFeedbackWindowClass, L"feedback", PressEsc);
  hw::ShowFeedbackForm(form.Handle(), {L"Hivewarden", L"{GUID}", 4, L"11.33.735"});
  WhenShown(hw::kErrorHintWindowClass, L"error-hint", PressEsc);
  hw::ShowErrorHint(form.Handle(), L"Failure to create restore point.");

  // The backup windows. The restore centre lists a folder of sample
  // backups (counts recorded as the cleaner records them) and Wine's point.
  {
    const std::wstring backups = gFolder + L"\\backups\\";
    hw::FileSystem().CreateDirectories(backups);
    const char reg[] = "Windows Registry Editor Version 5.00\r\n";
    // sizeof counts the closing null of the text, so 1 is taken off to keep it out of the files.
    for (const wchar_t* name : {L"2026-12-01 09-15-00.reg", L"2026-12-08 18-40-12.reg", L"PC01 2026-12-10 8-0-0-0.rbk"})
      hw::FileSystem().WriteFile(backups + name, hw::Bytes(reg, reg + sizeof reg - 1));
    // The counts are stored under the file name without .reg. The .rbk file gets none.
    hw::Config().MemCfgFile.WriteInteger(L"RestoreData", L"2026-12-01 09-15-00", 37);
    hw::Config().MemCfgFile.WriteInteger(L"RestoreData", L"2026-12-08 18-40-12", 5);
    // Watch has already captured the first view when this runs; it switches to the restore points,
    // captures again and then closes.
    WhenShown(hw::kFrmRestoreWindowClass, L"restore-centre", [](HWND w) {
      SendMessageW(hw::ui::FindControl(w, L"btnSysBK"), BM_CLICK, 0, 0);
      Pump(300);
      Capture(w, L"restore-centre-points");
      PressEsc(w);
    });
    hw::TFrmRestore centre;
    // Must be set before Run, so that the window lists the sample folder.
    centre.Presenter().path = backups;
    centre.Run(form.Handle());
    // RemoveDirectoryW takes an empty folder and no other, so the files go first.
    for (const hw::FileEntry& e : hw::FileSystem().List(backups)) hw::FileSystem().DeleteFile(backups + e.name);
    RemoveDirectoryW(backups.c_str());
  }
  {
    // Filled by hand, with counts that agree with the lines: two keys and three values make five.
    hw::TRegFilePreview preview;
    preview.ok = true;
    preview.keys = 2;
    preview.values = 3;
    preview.lines = {L"HKEY_CURRENT_USER\\Software\\Contoso\\Tool", L"    \"Exe\"=\"C:\\\\Tools\\\\tool.exe\"",
                     L"HKEY_CLASSES_ROOT\\.contoso", L"    @=\"Contoso.File\"", L"    \"Content Type\"=\"text/plain\""};
    WhenShown(hw::kRestorePreviewWindowClass, L"restore-preview", PressEsc);
    // The answer is dropped, so nothing is restored here.
    hw::AskRestorePreview(form.Handle(), L"This backup puts back 2 keys and 3 values (listed below). Restore them now?",
                          preview);
  }
  WhenShown(hw::kFrmBackupWindowClass, L"backup-choice", PressEsc);
  {
    hw::TFrmBackup backup;
    backup.Run(form.Handle());
  }
  // This window gets its own close code in the last parameter, where PressEsc would post 0.
  WhenShown(hw::kBusyHintWindowClass, L"busy-hint",
            [](HWND w) { PostMessageW(w, WM_CLOSE, 0, hw::kBusyHintCloseCode); });
  {
    hw::TFrmBusyHint hint;
    if (hint.Create(form.Handle(), L"Creating a system restore point...")) hint.ShowUntilClosed(form.Handle());
  }
  // A real backup into the pictures' folder, caught while the registry
  // editor exports, then cancelled.
  WhenShown(hw::kFrmBrWindowClass, L"full-backup", PressEsc);
  {
    hw::TFrm_br br;
    br.Presenter().path = gFolder;
    br.Presenter().FileName = L"screens";
    br.Presenter().Bak = true;
    br.Run(form.Handle());
  }
  // The settings window, one picture per page.
  WhenShown(hw::kSettingsWindowClass, L"settings-general", [](HWND w) {
    auto* settings = dynamic_cast<hw::TFrmSettings*>(hw::ui::TWindow::FromHandle(w));
    // Names for pages 2 to 5, found at page - 2; the first page was captured by Watch. A further
    // settings page needs a further name here.
    const wchar_t* names[] = {L"settings-area", L"settings-autorun", L"settings-exclusion", L"settings-users"};
    // A null `settings` ends the loop at once, and the close message after it is still posted, so
    // the window cannot hold up the run.
    for (int page = 2; settings && page <= hw::kSettingsPageCount; ++page) {
      SendMessageW(settings->PageButton(static_cast<hw::TSettingsPage>(page)), BM_CLICK, 0, 0);
      Pump(300);
      Capture(w, names[page - 2]);
    }
    PostMessageW(w, WM_CLOSE, 0, 0);
  });
  {
    const auto& menu = form.BuildMenu();
    for (UINT id = hw::TFrmHWD::kFirstMenuId; const hw::TMenuItem* item = menu.ItemFor(id); ++id)
      if (item->Command == hw::TMenuCommand::Settings) {
        // Opens the settings through the menu command. The request above is already armed by then,
        // so its pictures are taken while the window is open.
        form.RunMenuCommand(id);
        break;
      }
  }

  hw::TFrmNotice notice;
  notice.TotalErrors = 128;
  notice.CleanErrors = 0;
  if (notice.Create(nullptr, 1500)) {
    // Nothing is done to close the notice, so Run has to come back by itself.
    WhenShown(hw::kNoticeWindowClass, L"notice", [](HWND) {});
    notice.Run();
  }
  // The unattended mode: the tray icon's menu, and the notice after a clean.
  {
    hw::ui::TPopupMenu tray;
    hw::TFrmAutoRun::BuildTrayMenu(tray);
    WhenShown(L"#32768", L"autorun-tray-menu", [](HWND) { EndMenu(); });
    RECT r;
    GetWindowRect(form.Handle(), &r);
    // The menu opens at a screen position 40 pixels right and 60 down from the window's corner.
    tray.Track(form.Handle(), POINT{r.left + 40, r.top + 60});
  }
  hw::TFrmNotice cleaned;
  cleaned.TotalErrors = 37;
  cleaned.CleanErrors = 35;
  if (cleaned.Create(nullptr, 1500)) {
    WhenShown(hw::kNoticeWindowClass, L"autorun-notice", [](HWND) {});
    cleaned.Run();
  }
  // The check-mark drop-down, open.
  {
    ShotHost host;
    if (host.Make(dark)) {
      host.drop.SetItems({L"Sunday", L"Monday", L"Tuesday", L"Wednesday", L"Thursday", L"Friday", L"Saturday"});
      // Items count from 0, so 1 and 3 mark Monday and Wednesday.
      host.drop.SetChecked(1, true);
      host.drop.SetChecked(3, true);
      const HWND window = host.Handle();
      // Watch captures the menu alone. This then takes the host window with the menu over it,
      // which works because EndMenu comes last.
      WhenShown(L"#32768", L"check-dropdown-menu", [window](HWND) {
        Capture(window, L"check-dropdown-open");
        EndMenu();
      });
      host.drop.Open();
    }
  }
  // Sent and not posted, since no message loop follows that would fetch a posted message.
  SendMessageW(form.Handle(), WM_CLOSE, 0, 0);
  return 0;
}
