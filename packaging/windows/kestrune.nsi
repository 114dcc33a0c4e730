; Kestrune's Windows installer, made on Debian with makensis (scripts/windows-installer.sh).
; It puts the files of the release zip into Program Files\Kestrune for every user of the
; machine, with a Start menu shortcut, a desktop shortcut if asked for, and an entry among
; the installed programs. Its uninstaller removes exactly those again. /S installs and
; uninstalls without a word; /D=<folder> (last on the command line) picks another folder.
;
; makensis is given, with -D:
;   SETTINGS  the build's installer-settings.nsh (name, publisher, icon)
;   VERSION   the version, as the zip names it, and VERSION_QUAD, the same in four numbers
;   FILES     the folder the zip was unpacked to: bin\kestrune.exe and what it loads
;   LISTS     a folder with install-files.nsh and uninstall-files.nsh, made from FILES
;   OUTFILE   the installer to write

Unicode true
; A 64-bit installer: the program is 64-bit, and Program Files and the registry are then
; the 64-bit ones without asking for them.
Target amd64-unicode
ManifestDPIAware true
ManifestSupportedOS all
RequestExecutionLevel admin
; bzip2: about 4 s of CPU for the release, against LZMA's 36 s for a 20% smaller installer
; (11.7 MB instead of 14.5); CI makes one with every run.
SetCompressor /SOLID bzip2

!include "${SETTINGS}"
!include MUI2.nsh
!include LogicLib.nsh
!include Sections.nsh

!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\${PRODUCT}"
!define PROGRAM "bin\kestrune.exe"
!define SHORTCUT "${PRODUCT}.lnk"

Name "${PRODUCT} ${VERSION}"
OutFile "${OUTFILE}"
InstallDir "$PROGRAMFILES64\${PRODUCT}"
; Installing again or a newer version goes where the last one went.
InstallDirRegKey HKLM "${UNINSTALL_KEY}" "InstallLocation"
BrandingText "${PRODUCT} ${VERSION}"

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!define MUI_ABORTWARNING
!define MUI_COMPONENTSPAGE_NODESC

!insertmacro MUI_PAGE_WELCOME
!define MUI_PAGE_CUSTOMFUNCTION_LEAVE DirectoryLeave
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_COMPONENTS
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH

!define MUI_UNCONFIRMPAGE_TEXT_TOP "$(UninstallWhat)"
!define MUI_PAGE_CUSTOMFUNCTION_LEAVE un.ConfirmLeave
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES

!insertmacro MUI_LANGUAGE "SimpChinese"

LangString RunningInstall ${LANG_SIMPCHINESE} "${PRODUCT} 正在运行（也可能是别的用户打开的）。请先关闭它，然后点击 [重试]；点击 [取消] 不安装。"
LangString RunningUninstall ${LANG_SIMPCHINESE} "${PRODUCT} 正在运行（也可能是别的用户打开的）。请先关闭它，然后点击 [重试]；点击 [取消] 不卸载。"
LangString RemovingPrevious ${LANG_SIMPCHINESE} "正在卸载旧版本："
LangString PreviousFailed ${LANG_SIMPCHINESE} "无法卸载已安装的旧版本 ${PRODUCT}。"
LangString DesktopShortcut ${LANG_SIMPCHINESE} "桌面快捷方式"
LangString UninstallWhat ${LANG_SIMPCHINESE} "将删除 ${PRODUCT} 安装的全部文件、开始菜单和桌面上的快捷方式，以及“应用和功能”中的条目。$\r$\n$\r$\n每个用户的缓存（%LOCALAPPDATA%\${PRODUCT}\cache）属于该用户，会保留；不再需要时可以自行删除。"

VIProductVersion "${VERSION_QUAD}"
VIAddVersionKey /LANG=${LANG_SIMPCHINESE} "ProductName" "${PRODUCT}"
VIAddVersionKey /LANG=${LANG_SIMPCHINESE} "CompanyName" "${PUBLISHER}"
VIAddVersionKey /LANG=${LANG_SIMPCHINESE} "FileDescription" "${PRODUCT} 安装程序"
VIAddVersionKey /LANG=${LANG_SIMPCHINESE} "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=${LANG_SIMPCHINESE} "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=${LANG_SIMPCHINESE} "LegalCopyright" "${PUBLISHER}"

; Waits until no Kestrune runs from the folder on the stack, asking the user to close it;
; pushes 1 when none runs, 0 when the user (or /S) cancels. Windows refuses to open a running
; program's file for writing, whoever started it, and that is also what would keep its files
; from being replaced or removed.
!macro DEFINE_WAIT_UNTIL_CLOSED prefix message
  Function ${prefix}WaitUntilClosed
    Exch $0
    Push $1
    ${Do}
      ${IfNot} ${FileExists} "$0\${PROGRAM}"
        StrCpy $0 1
        ${Break}
      ${EndIf}
      ClearErrors
      FileOpen $1 "$0\${PROGRAM}" a
      ${IfNot} ${Errors}
        FileClose $1
        StrCpy $0 1
        ${Break}
      ${EndIf}
      MessageBox MB_RETRYCANCEL|MB_ICONEXCLAMATION "$(${message})" /SD IDCANCEL IDRETRY retry
      StrCpy $0 0
      ${Break}
      retry:
    ${Loop}
    Pop $1
    Exch $0
  FunctionEnd
!macroend
!insertmacro DEFINE_WAIT_UNTIL_CLOSED "" RunningInstall
!insertmacro DEFINE_WAIT_UNTIL_CLOSED "un." RunningUninstall

; The folder of the installed version, if any, on $R9 ("" when none).
!macro READ_PREVIOUS_FOLDER
  ReadRegStr $R9 HKLM "${UNINSTALL_KEY}" "InstallLocation"
  ${IfNot} ${FileExists} "$R9\uninstall.exe"
    StrCpy $R9 ""
  ${EndIf}
!macroend

; Pushes 1 when neither the installed version nor the chosen folder has Kestrune running.
Function NothingRunning
  !insertmacro READ_PREVIOUS_FOLDER
  ${If} $R9 != ""
    Push $R9
    Call WaitUntilClosed
    Pop $0
    ${If} $0 != 1
      Push 0
      Return
    ${EndIf}
  ${EndIf}
  Push $INSTDIR
  Call WaitUntilClosed
FunctionEnd

Function DirectoryLeave
  Call NothingRunning
  Pop $0
  ${If} $0 != 1
    Abort ; stays on the page
  ${EndIf}
FunctionEnd

Section "${PRODUCT}" SecProgram
  SectionIn RO
  Call NothingRunning
  Pop $0
  ${If} $0 != 1
    Abort
  ${EndIf}

  ; An installed version, older or not, is removed by its own uninstaller first, so that
  ; none of its files that this version no longer has stays behind. Run in place (_?=) it
  ; can be waited for, and its uninstall.exe is then left to remove here.
  !insertmacro READ_PREVIOUS_FOLDER
  ${If} $R9 != ""
    DetailPrint "$(RemovingPrevious) $R9"
    ExecWait '"$R9\uninstall.exe" /S _?=$R9' $0
    ${If} $0 != 0
      Abort "$(PreviousFailed)"
    ${EndIf}
    Delete "$R9\uninstall.exe"
    RMDir "$R9"
  ${EndIf}

  !include "${LISTS}\install-files.nsh"
  WriteUninstaller "$INSTDIR\uninstall.exe"

  ; Shortcuts start the program in its own folder.
  SetOutPath "$INSTDIR\bin"
  CreateShortcut "$SMPROGRAMS\${SHORTCUT}" "$INSTDIR\${PROGRAM}"

  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "Publisher" "${PUBLISHER}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "URLInfoAbout" "http://${PUBLISHER}/"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\${PROGRAM},0"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
  SectionGetSize ${SecProgram} $0 ; KB, as the entry wants it
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "EstimatedSize" $0
SectionEnd

Section /o "$(DesktopShortcut)" SecDesktop
  SetOutPath "$INSTDIR\bin"
  CreateShortcut "$DESKTOP\${SHORTCUT}" "$INSTDIR\${PROGRAM}"
SectionEnd

Function .onInit
  SetShellVarContext all
  ; Upgrading keeps a desktop shortcut the user had.
  ${If} ${FileExists} "$DESKTOP\${SHORTCUT}"
    SectionSetFlags ${SecDesktop} ${SF_SELECTED}
  ${EndIf}
FunctionEnd

Function un.onInit
  SetShellVarContext all
FunctionEnd

Function un.ConfirmLeave
  Push $INSTDIR
  Call un.WaitUntilClosed
  Pop $0
  ${If} $0 != 1
    Abort
  ${EndIf}
FunctionEnd

Section "Uninstall"
  Push $INSTDIR
  Call un.WaitUntilClosed
  Pop $0
  ${If} $0 != 1
    Abort
  ${EndIf}

  Delete "$SMPROGRAMS\${SHORTCUT}"
  Delete "$DESKTOP\${SHORTCUT}"
  ; Exactly the files that were installed, then their folders once empty: whatever else
  ; someone put there stays, and so does the folder holding it.
  !include "${LISTS}\uninstall-files.nsh"
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"
  DeleteRegKey HKLM "${UNINSTALL_KEY}"
SectionEnd
