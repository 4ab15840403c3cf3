; The installer of the Windows programs, built with NSIS's makensis:
;   makensis -DZANDREL_DEFINES=<build>/packaging/windows/zandrel-installer.nsh
;            -DZANDREL_OUTFILE=<path>/Zandrel-<version>-setup.exe zandrel.nsi
; CMake writes the defines file: the version from project() and the paths of
; the executables in the build tree (packaging/windows/CMakeLists.txt).
; Silent with /S, both the installer and the uninstaller.

Unicode true
; A 64-bit installer: the programs are 64-bit, and it writes the native
; Program Files and registry, not their 32-bit views.
Target amd64-unicode
ManifestSupportedOS all
RequestExecutionLevel admin
SetCompressor /SOLID lzma

!include "${ZANDREL_DEFINES}"
!macro ZandrelRequire name
  !ifndef ${name}
    !error "zandrel.nsi needs the define ${name}"
  !endif
!macroend
!insertmacro ZandrelRequire ZANDREL_VERSION
!insertmacro ZandrelRequire ZANDREL_PUBLISHER
!insertmacro ZandrelRequire ZANDREL_EXE
!insertmacro ZandrelRequire ZANDREL_IMAGE_EXE
!insertmacro ZandrelRequire ZANDREL_ICON
!insertmacro ZandrelRequire ZANDREL_OUTFILE

!define PRODUCT Zandrel
!define PUBLISHER "${ZANDREL_PUBLISHER}"
; The Start menu entry says what the program is, in the dialog's own words.
!define SHORTCUT "${PRODUCT} 镜像工具"
; The key's name must not change: an update finds the installed copy by it.
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\${PRODUCT}"

Name "${PRODUCT} ${ZANDREL_VERSION}"
OutFile "${ZANDREL_OUTFILE}"
InstallDir "$PROGRAMFILES64\${PRODUCT}"
InstallDirRegKey HKLM "${UNINSTALL_KEY}" InstallLocation
Icon "${ZANDREL_ICON}"
UninstallIcon "${ZANDREL_ICON}"

VIProductVersion "${ZANDREL_VERSION}"
VIAddVersionKey /LANG=0 ProductName "${PRODUCT}"
VIAddVersionKey /LANG=0 ProductVersion "${ZANDREL_VERSION}"
VIAddVersionKey /LANG=0 FileVersion "${ZANDREL_VERSION}"
VIAddVersionKey /LANG=0 FileDescription "${PRODUCT} ${ZANDREL_VERSION} Setup"
VIAddVersionKey /LANG=0 CompanyName "${PUBLISHER}"
VIAddVersionKey /LANG=0 LegalCopyright "© ${PUBLISHER}"

!include MUI2.nsh
!include x64.nsh
!define MUI_ICON "${ZANDREL_ICON}"
!define MUI_UNICON "${ZANDREL_ICON}"
; No "run Zandrel" on the finish page: it would start elevated, as the
; installer runs, with the administrator's rights on the files it writes.
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
; The first language is the fallback when the system's is neither.
!insertmacro MUI_LANGUAGE English
!insertmacro MUI_LANGUAGE SimpChinese

Function .onInit
  ; The shortcut and the uninstall entry are for every user of the machine.
  SetShellVarContext all
  SetRegView 64
FunctionEnd

Function un.onInit
  SetShellVarContext all
  SetRegView 64
FunctionEnd

Section
  SetOutPath "$INSTDIR"
  File "/oname=Zandrel.exe" "${ZANDREL_EXE}"
  File "/oname=zandrel-image.exe" "${ZANDREL_IMAGE_EXE}"
  WriteUninstaller "$INSTDIR\uninstall.exe"

  ; The entry of earlier versions, named after the program alone.
  Delete "$SMPROGRAMS\${PRODUCT}.lnk"
  CreateShortcut "$SMPROGRAMS\${SHORTCUT}.lnk" "$INSTDIR\Zandrel.exe" "" "" 0 SW_SHOWNORMAL "" "镜像工具"

  WriteRegStr HKLM "${UNINSTALL_KEY}" DisplayName "${PRODUCT}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" DisplayVersion "${ZANDREL_VERSION}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" Publisher "${PUBLISHER}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" DisplayIcon "$INSTDIR\Zandrel.exe,0"
  WriteRegStr HKLM "${UNINSTALL_KEY}" InstallLocation "$INSTDIR"
  WriteRegStr HKLM "${UNINSTALL_KEY}" UninstallString '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKLM "${UNINSTALL_KEY}" QuietUninstallString '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" NoModify 1
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" NoRepair 1
SectionEnd

Section Uninstall
  Delete "$SMPROGRAMS\${SHORTCUT}.lnk"
  ; Only the files the installer put there: the folder may hold the user's own.
  Delete "$INSTDIR\Zandrel.exe"
  Delete "$INSTDIR\zandrel-image.exe"
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"
  DeleteRegKey HKLM "${UNINSTALL_KEY}"
SectionEnd
