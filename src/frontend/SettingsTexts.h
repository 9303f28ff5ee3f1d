/*
 * Plain constant data that the presenter and the window can share; nothing here runs. A text is
 * looked up when its entry is handed to Translate or TranslateFormat, with the third field as the
 * default. Section and key together identify an entry in a language file, so changing either one
 * cuts the link to existing translations, while the default can be reworded freely as long as its
 * placeholders stay. Being inline, each constant is one object however many sources include the
 * header.
 */
#pragma once
// The settings window's texts: section, key and English default of each
// caption, message and control text of its pages.
#include "shell/LangText.h"

namespace hw::settings_texts {

inline constexpr TText kCaption{L"Translation", L"FrmSettings.Caption", L"Settings"};
// The page buttons in their order on screen, then "Ok" and "Cancel".
inline constexpr TText kPageButtons[5] = {
    {L"Translation", L"FrmSettings.btnGeneral.caption", L"General"},
    {L"Translation", L"FrmSettings.btnArea.caption", L"Area"},
    {L"Translation", L"FrmSettings.btnAutoRun.caption", L"Auto Run"},
    {L"Translation", L"FrmSettings.btnExclusion.caption", L"ExClusion"},
    {L"Translation", L"FrmSettings.btnUser.caption", L"User"},
};
// Section and key are separate for each window, so this Ok can be translated apart from the input
// dialog's kInputOk.
inline constexpr TText kOk{L"Translation", L"FrmSettings.btnOk.Caption", L"Ok"};
inline constexpr TText kCancel{L"Translation", L"FrmSettings.btnCancel.Caption", L"Cancel"};

// General
inline constexpr TText kCheckNewLabel{L"Translation", L"FrmGeneral.lblchknew.caption", L"Check New Version:"};
// The position is the value: LoadGeneral copies these in order, and SaveGeneral casts the chosen
// index to TCheckMode. Reordering would store another mode than the one shown, and a fifth item
// would also need the 0 to 3 limits in the presenter raised.
inline constexpr TText kCheckNewItems[4] = {
    {L"Message", L"Daily", L"Daily"},
    {L"Message", L"Weekly", L"Weekly"},
    {L"Message", L"Monthly", L"Monthly"},
    {L"Message", L"Never", L"Never"},
};
inline constexpr TText kCheckNow{L"Translation", L"FrmGeneral.btnchecknew.caption", L"Check Now"};
inline constexpr TText kBackup{L"Translation", L"FrmGeneral.chkbackup.caption", L"Auto Registry backup when cleaning "};
inline constexpr TText kRestorePoint{L"Translation", L"FrmGeneral.ckRestorePoint.caption",
                                     L"Automatically create a system restore point."};
inline constexpr TText kBackupTo{L"Translation", L"FrmGeneral.lblpath.caption", L"Backup To:"};
inline constexpr TText kBrowse{L"Translation", L"FrmGeneral.btnbr.caption", L"Browse.."};
inline constexpr TText kLanguage{L"Translation", L"FrmGeneral.lbllang.caption", L"Default Language:"};
inline constexpr TText kTranslate{L"Translation", L"FrmGeneral.lbtran.caption", L"Translate to..."};

// Area
inline constexpr TText kAreaColumn{L"Message", L"Area", L"Area"};
inline constexpr TText kSummaryColumn{L"Message", L"Summary", L"Summary"};
// The keys of these three buttons start with FrmCustom and not with the page's name; they are
// lookup names and have to match the language files as they are.
inline constexpr TText kRecommended{L"Translation", L"FrmCustom.btnRecommended.caption", L"Recommended"};
inline constexpr TText kSelectAll{L"Translation", L"FrmCustom.btnall.caption", L"Select All"};
inline constexpr TText kSelectNone{L"Translation", L"FrmCustom.btnnone.caption", L"Select None"};

// Auto Run
inline constexpr TText kShortcut{L"Translation", L"FrmAutorunSettings.chk1.caption",
                                 L"Create 'Clear with 1-click' icon , and place on desktop"};
inline constexpr TText kCommandLine{L"Translation", L"FrmAutorunSettings.lblcmd.caption", L"Command line mode"};
inline constexpr TText kCommandLineInfo{
    L"Translation", L"FrmAutorunSettings.lblcmdinfo.caption",
    L"You can run the program from command line to scan and clean your drives automatically, for more "
    L"information, please press F1 or click the following URL to read our help document."};
inline constexpr TText kHelpOnline{L"Translation", L"FrmAutorunSettings.btnhelp.Caption", L"Help Online"};

// ExClusion
inline constexpr TText kAddKeyword{L"Translation", L"FrmExclusion.btnAdd.caption", L"Add Keyword"};
inline constexpr TText kRemove{L"Translation", L"FrmExclusion.btnRemove.caption", L"Remove"};
inline constexpr TText kImport{L"Translation", L"FrmExclusion.btnimport.caption", L"Import"};
inline constexpr TText kExport{L"Translation", L"FrmExclusion.btnExport.caption", L"Export"};
inline constexpr TText kTextFilter{L"Translation", L"FrmExclusion.TextFile", L"Text file"};
// The presenter appends a space and the path to this text and to the two failure texts below, so
// each ends with its colon and holds no placeholder.
inline constexpr TText kExported{L"Message", L"ExImport", L"The exclusion list has been Exported to:"};
inline constexpr TText kExportFailed{L"Message", L"ExportFailed", L"The exclusion list could not be written to:"};
inline constexpr TText kImportFailed{L"Message", L"ImportFailed", L"The file could not be read:"};
// Takes one count, the number of entries added, and is the first line of each import report, even
// when that number is 0.
inline constexpr TText kImported{L"Message", L"ImportDone", L"%d entries were added to the exclusion list."};
// Added as a further line only when the count is not zero; the same holds for the duplicates text.
inline constexpr TText kImportSkipped{
    L"Message", L"ImportSkipped",
    L"%d lines were left out: only registry paths that start with a root key such as HKEY_LOCAL_MACHINE are "
    L"taken."};
inline constexpr TText kImportDuplicates{L"Message", L"ImportDuplicates", L"%d entries were listed already."};
// Needs both placeholders, as the presenter passes the limit in KB twice; a cap of 65536 bytes
// would read as 64 in both places.
inline constexpr TText kImportCut{L"Message", L"ImportCut",
                                  L"The file is larger than %d KB: only its first %d KB were read."};
inline constexpr TText kKeyWord{L"Message", L"KeyWord", L"Please enter your keyword:"};
// Shown when a keyword, after its wildcards are normalized, is already in the edited list.
inline constexpr TText kDupItem{L"Message", L"DupItem", L"The item has listed in the lst."};
// Shares its section and key with the hint window's caption in SmallWindows.cpp, so one
// translation serves both; only the defaults differ.
inline constexpr TText kInputCaption{L"Translation", L"Information", L"Information"};
inline constexpr TText kInputOk{L"Translation", L"Frminput.btnok.Caption", L"Ok"};
inline constexpr TText kInputCancel{L"Translation", L"Frminput.btncancel.Caption", L"Cancel"};

// User
inline constexpr TText kUsersInfo{L"Translation", L"FrmUsers.lblinfo.caption",
                                  L"Select the users you wish Hivewarden to manage"};
// The three texts below stand for the values of TUserChoice: CurrentOnly, All and Selected.
inline constexpr TText kCurrentUser{L"Translation", L"FrmUsers.rdcuser.caption", L"Current user only"};
inline constexpr TText kAllUsers{L"Translation", L"FrmUsers.rdauser.caption", L"All users"};
inline constexpr TText kSelectedUsers{L"Translation", L"FrmUsers.rdusers.caption", L"Selected users"};

// Ok with no category ticked.
inline constexpr TText kLeastOne{L"Message", L"LeastOne", L"Please choose at least one area to scan."};

}  // namespace hw::settings_texts
