; The Windows installer of Classroom Map: installs the program for every user of the machine
; into Program Files with the sample computer icon beside it, puts it in the Start menu and
; registers its uninstaller with Windows' installed programs. Both run silently with /S.
;
; makensis -DPROGRAM=classroom-map.exe -DSAMPLE_ICON=AddPc.bmp -DVERSION=1.0
;          -DOUTFILE=classroom-map-setup.exe classroom-map.nsi
Target amd64-unicode
SetCompressor /SOLID lzma
ManifestDPIAware true
RequestExecutionLevel admin

!include "MUI2.nsh"

!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\ClassroomMap"

Name "$(ProgramName)"
OutFile "${OUTFILE}"
InstallDir "$PROGRAMFILES64\Classroom Map"
InstallDirRegKey HKLM "${UNINSTALL_KEY}" "InstallLocation"
BrandingText " "
VIProductVersion "${VERSION}.0.0"
VIAddVersionKey /LANG=0 "ProductName" "Classroom Map"
VIAddVersionKey /LANG=0 "FileDescription" "Classroom Map installer"
VIAddVersionKey /LANG=0 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=0 "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=0 "LegalCopyright" "2026 Seed b327376c maintainers"

!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
; The first language is the one for a system whose language is neither.
!insertmacro MUI_LANGUAGE "TradChinese"
!insertmacro MUI_LANGUAGE "English"

; The name the Start menu and the list of installed programs show, in the system's language.
LangString ProgramName ${LANG_TRADCHINESE} "教室配置圖"
LangString ProgramName ${LANG_ENGLISH} "Classroom Map"

Function .onInit
  SetShellVarContext all
  SetRegView 64
FunctionEnd

Function un.onInit
  SetShellVarContext all
  SetRegView 64
FunctionEnd

Section
  SetOutPath "$INSTDIR"
  File "/oname=classroom-map.exe" "${PROGRAM}"
  ; The program's own copy of drive D:, where it finds a computer icon when
  ; D:\Project\icon\AddPc.bmp has none.
  SetOutPath "$INSTDIR\drives\d\Project\icon"
  File "/oname=AddPc.bmp" "${SAMPLE_ICON}"
  SetOutPath "$INSTDIR"
  WriteUninstaller "$INSTDIR\uninstall.exe"
  CreateShortcut "$SMPROGRAMS\$(ProgramName).lnk" "$INSTDIR\classroom-map.exe"

  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "$(ProgramName)"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\classroom-map.exe,0"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  ; The shortcut's name, so that the uninstaller removes it in whatever language it runs.
  WriteRegStr HKLM "${UNINSTALL_KEY}" "StartMenuShortcut" "$SMPROGRAMS\$(ProgramName).lnk"
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
  SectionGetSize 0 $0
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "EstimatedSize" $0
SectionEnd

Section "Uninstall"
  ReadRegStr $0 HKLM "${UNINSTALL_KEY}" "StartMenuShortcut"
  StrCmp $0 "" +2
    Delete "$0"
  Delete "$INSTDIR\classroom-map.exe"
  Delete "$INSTDIR\drives\d\Project\icon\AddPc.bmp"
  RMDir "$INSTDIR\drives\d\Project\icon"
  RMDir "$INSTDIR\drives\d\Project"
  RMDir "$INSTDIR\drives\d"
  RMDir "$INSTDIR\drives"
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"
  DeleteRegKey HKLM "${UNINSTALL_KEY}"
SectionEnd
