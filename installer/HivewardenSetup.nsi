; HivewardenSetup.exe: one installer for 32-bit and 64-bit Windows. It puts
; the 64-bit programs on 64-bit Windows and the 32-bit ones elsewhere, writes
; the program's values and its uninstall entry in the registry view that
; program reads, and creates the Start menu shortcut. Its uninstaller keeps
; the user's settings and backups unless asked (the component on its page,
; or /REMOVEUSERDATA on the command line).
;
; Built by scripts/package.sh:
;   makensis -DVERSION=a.b.c.d -DSTAGE=<folder> -DOUTFILE=<setup.exe> HivewardenSetup.nsi
; STAGE holds x64\ and x86\ (hivewarden.exe, hwcli.exe), Languages\*.ini, 1c.ico and,
; when the build has one, optcfg. Optional: -DIS_JP=1 and the address
; overrides -DHOME_URL= -DSUPPORT_URL= -DHELP_URL= -DCONTACT_URL= -DUPDATE_URL=
; -DEULA_URL= -DPRIVACY_URL= -DUNINSTALL_URL=.

Unicode true
ManifestSupportedOS all
RequestExecutionLevel admin
SetCompressor /SOLID lzma

!include "MUI2.nsh"
!include "x64.nsh"
!include "FileFunc.nsh"
!include "LogicLib.nsh"
!include "Sections.nsh"

!ifndef VERSION | STAGE | OUTFILE
  !error "VERSION, STAGE and OUTFILE must be defined"
!endif
!ifndef IS_JP
  !define IS_JP 0
!endif

; The uninstall entry carries major "." minor build, as the program writes it
; itself after an update (11.3.3.735 -> 11.33).
!searchparse /noerrors "${VERSION}" "" V_MAJOR "." V_MINOR "." V_BUILD "." V_REVISION
!define DISPLAY_VERSION "${V_MAJOR}.${V_MINOR}${V_BUILD}"

!define PRODUCT "Hivewarden"
!define PUBLISHER "Brennic Ltd."
!define PROGRAM_KEY "SOFTWARE\Orvane\HWD"
!define UNINSTALL_KEY "SOFTWARE\Microsoft\Windows\CurrentVersion\Uninstall\Hivewarden_is1"
; The per-user installation identifier the program keeps (kSetupGuidKey).
!define SETUP_GUID_KEY "SOFTWARE\Orvane\{6E0C3B52-94D1-4A7F-B8E2-1F5D7C9A0B34}"
!define TASK_NAME "Hivewarden Schedule Task"
!define BROWSER_EMULATION_KEY "SOFTWARE\Microsoft\Internet Explorer\MAIN\FeatureControl\FEATURE_BROWSER_EMULATION"

Name "${PRODUCT}"
OutFile "${OUTFILE}"
InstallDir "$PROGRAMFILES\${PRODUCT}"
BrandingText "${PRODUCT} ${DISPLAY_VERSION}"

VIProductVersion "${VERSION}"
VIFileVersion "${VERSION}"
VIAddVersionKey /LANG=1033 "ProductName" "${PRODUCT}"
VIAddVersionKey /LANG=1033 "CompanyName" "${PUBLISHER}"
VIAddVersionKey /LANG=1033 "FileDescription" "${PRODUCT} Setup"
VIAddVersionKey /LANG=1033 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=1033 "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=1033 "LegalCopyright" "Copyright (C) ${PUBLISHER}"

!define MUI_ABORTWARNING
!define MUI_FINISHPAGE_RUN "$INSTDIR\hivewarden.exe"
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_COMPONENTS
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "English"

; A value of SOFTWARE\Orvane\HWD, written only when the package defines it.
!macro ProgramAddress NAME DEFINE
  !ifdef ${DEFINE}
    WriteRegStr HKLM "${PROGRAM_KEY}" "${NAME}" "${${DEFINE}}"
  !endif
!macroend

Function .onInit
  ${If} ${RunningX64}
    SetRegView 64
    ; Only the default moves; a folder given with /D= stays.
    ${If} $INSTDIR == "$PROGRAMFILES\${PRODUCT}"
      StrCpy $INSTDIR "$PROGRAMFILES64\${PRODUCT}"
    ${EndIf}
  ${EndIf}
FunctionEnd

Section "${PRODUCT}" SecProgram
  SectionIn RO
  SetOutPath "$INSTDIR"
  ${If} ${RunningX64}
    File "${STAGE}\x64\hivewarden.exe"
    File "${STAGE}\x64\hwcli.exe"
  ${Else}
    File "${STAGE}\x86\hivewarden.exe"
    File "${STAGE}\x86\hwcli.exe"
  ${EndIf}
  !if /FileExists "${STAGE}\optcfg"
    File "${STAGE}\optcfg"
  !endif
  File "${STAGE}\1c.ico"
  SetOutPath "$INSTDIR\Languages"
  File "${STAGE}\Languages\*.ini"
  SetOutPath "$INSTDIR"
  WriteUninstaller "$INSTDIR\uninstall.exe"

  WriteRegDWORD HKLM "${PROGRAM_KEY}" "IsJP" ${IS_JP}
  !insertmacro ProgramAddress "HomeURL" HOME_URL
  !insertmacro ProgramAddress "SupportURL" SUPPORT_URL
  !insertmacro ProgramAddress "HelpUrl" HELP_URL
  !insertmacro ProgramAddress "ContactUrl" CONTACT_URL
  !insertmacro ProgramAddress "UpdateURL" UPDATE_URL
  !insertmacro ProgramAddress "EULA" EULA_URL
  !insertmacro ProgramAddress "Privacy Policy" PRIVACY_URL
  !insertmacro ProgramAddress "Uninstall Instruction" UNINSTALL_URL

  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT} ${DISPLAY_VERSION}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${DISPLAY_VERSION}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "Publisher" "${PUBLISHER}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\hivewarden.exe"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
  ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "EstimatedSize" "$0"

  SetShellVarContext all
  CreateDirectory "$SMPROGRAMS\${PRODUCT}"
  CreateShortCut "$SMPROGRAMS\${PRODUCT}\${PRODUCT}.lnk" "$INSTDIR\hivewarden.exe" "" "$INSTDIR\hivewarden.exe" 0
SectionEnd

Section "un.${PRODUCT}" SecUnProgram
  SectionIn RO
  ; The scheduled cleaning: Task Scheduler 2.0 through schtasks, and the
  ; work item file that Task Scheduler 1.0 keeps.
  nsExec::Exec '"$SYSDIR\schtasks.exe" /delete /tn "${TASK_NAME}" /f'
  Pop $0
  Delete "$WINDIR\Tasks\${TASK_NAME}.job"

  Delete "$INSTDIR\hivewarden.exe"
  Delete "$INSTDIR\hwcli.exe"
  Delete "$INSTDIR\optcfg"
  Delete "$INSTDIR\1c.ico"
  Delete "$INSTDIR\Languages\*.ini"
  RMDir "$INSTDIR\Languages"
  Delete "$INSTDIR\uninstall.exe"

  SetShellVarContext all
  Delete "$SMPROGRAMS\${PRODUCT}\${PRODUCT}.lnk"
  RMDir "$SMPROGRAMS\${PRODUCT}"
  ; The one-click shortcut the program puts on the user's desktop.
  SetShellVarContext current
  Delete "$DESKTOP\Clean Registry - 1 Click.lnk"

  DeleteRegKey HKLM "${UNINSTALL_KEY}"
  DeleteRegKey HKLM "${PROGRAM_KEY}"
  DeleteRegKey /ifempty HKLM "SOFTWARE\Orvane"
  DeleteRegValue HKLM "${BROWSER_EMULATION_KEY}" "hivewarden.exe"
  ; A portable-style config.ini left here is the user's: the folder stays then.
  RMDir "$INSTDIR"
SectionEnd

Section /o "un.Settings and backups" SecUserData
  SetShellVarContext current
  RMDir /r "$APPDATA\${PRODUCT}"
  Delete "$INSTDIR\config.ini"
  Delete "$INSTDIR\Exclusion.dat"
  RMDir "$INSTDIR"
  DeleteRegKey HKCU "${SETUP_GUID_KEY}"
  DeleteRegKey /ifempty HKCU "SOFTWARE\Orvane"
SectionEnd

Function un.onInit
  ${If} ${RunningX64}
    SetRegView 64
  ${EndIf}
  ${GetParameters} $R0
  ClearErrors
  ${GetOptions} $R0 "/REMOVEUSERDATA" $R1
  ${IfNot} ${Errors}
    !insertmacro SelectSection ${SecUserData}
  ${EndIf}
FunctionEnd

!insertmacro MUI_UNFUNCTION_DESCRIPTION_BEGIN
  !insertmacro MUI_DESCRIPTION_TEXT ${SecUnProgram} "The program, its shortcuts, its scheduled cleaning and its registry entries."
  !insertmacro MUI_DESCRIPTION_TEXT ${SecUserData} "Your settings, exclusions, error log and the registry backups in your application-data folder."
!insertmacro MUI_UNFUNCTION_DESCRIPTION_END
