; The Windows installer, one per architecture, built by makensis from the
; programs of a Windows build (cmake/windows/installer.cmake passes them):
; for the user who runs it, with no administrator rights, into the user's own
; programs folder. It adds a Start-menu entry, "Open with" for the two
; templates (never a default program), a verb on folders, varnholm-cli on the
; user's path and an uninstall entry; the uninstaller takes away all of that,
; and nothing the user made.
;
; Defines: VERSION, ARCH (win64 or win32), OUTFILE, GUI, CLI, STARTER, README,
; LICENSE, ICON, EXAMPLES (a folder with ProgA.eww and ProgA.ewp).

Unicode true
SetCompressor /SOLID lzma
RequestExecutionLevel user
ManifestSupportedOS all

!include "LogicLib.nsh"
!include "WinMessages.nsh"
!include "WordFunc.nsh"
!include "x64.nsh"

!define PRODUCT "Varnholm"
!define PUBLISHER "The Varnholm authors"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Varnholm"
!define CLASSES "Software\Classes"
!define PROGID "Varnholm.Template"
!define VERB "Varnholm.MakeProjectHere"

Name "${PRODUCT} ${VERSION}"
OutFile "${OUTFILE}"
Icon "${ICON}"
UninstallIcon "${ICON}"
InstallDir "$LOCALAPPDATA\Programs\Varnholm"
ShowInstDetails nevershow
ShowUninstDetails nevershow

VIProductVersion "${VERSION}.0"
VIAddVersionKey "ProductName" "${PRODUCT}"
VIAddVersionKey "ProductVersion" "${VERSION}"
VIAddVersionKey "FileVersion" "${VERSION}"
VIAddVersionKey "FileDescription" "Installs Varnholm for this user"
VIAddVersionKey "LegalCopyright" "Copyright (c) 2026 the Varnholm authors. MIT licence."
VIAddVersionKey "CompanyName" "${PUBLISHER}"

Page directory
Page instfiles
UninstPage uninstConfirm
UninstPage instfiles

; The user's path, as Windows keeps it: HKCU\Environment\Path, told to every
; program that listens once it changes.
!macro SetUserPath word
  ReadRegStr $0 HKCU "Environment" "Path"
  ${WordAdd} "$0" ";" "${word}" $1
  ${If} $1 == ""
    DeleteRegValue HKCU "Environment" "Path"
  ${Else}
    WriteRegExpandStr HKCU "Environment" "Path" "$1"
  ${EndIf}
  SendMessage ${HWND_BROADCAST} ${WM_SETTINGCHANGE} 0 "STR:Environment" /TIMEOUT=2000
!macroend

!macro Views
  !if "${ARCH}" == "win64"
    SetRegView 64
  !endif
!macroend

Function .onInit
  !insertmacro Views
  !if "${ARCH}" == "win64"
    ${IfNot} ${RunningX64}
      MessageBox MB_OK|MB_ICONSTOP "This is Varnholm for 64-bit Windows; take the 32-bit installer here." /SD IDOK
      Abort
    ${EndIf}
  !endif
  ; A later version goes where the earlier one is, under the same entry.
  ReadRegStr $0 HKCU "${UNINSTALL_KEY}" "InstallLocation"
  ${If} $0 != ""
    StrCpy $INSTDIR $0
  ${EndIf}
FunctionEnd

Function un.onInit
  !insertmacro Views
FunctionEnd

Section "Varnholm"
  SetOutPath "$INSTDIR"
  File "/oname=Varnholm.exe" "${GUI}"
  File "/oname=varnholm-start.exe" "${STARTER}"
  File "/oname=README.txt" "${README}"
  File "/oname=LICENSE.txt" "${LICENSE}"
  SetOutPath "$INSTDIR\bin"
  File "/oname=varnholm-cli.exe" "${CLI}"
  SetOutPath "$INSTDIR\examples"
  File "/oname=ProgA.eww" "${EXAMPLES}/ProgA.eww"
  File "/oname=ProgA.ewp" "${EXAMPLES}/ProgA.ewp"
  WriteUninstaller "$INSTDIR\Uninstall.exe"

  ; The Start-menu entry starts in the user's documents: the shortcut's
  ; working folder is the output path at the moment it is made.
  SetOutPath "$DOCUMENTS"
  CreateShortcut "$SMPROGRAMS\Varnholm.lnk" "$INSTDIR\Varnholm.exe" "" "$INSTDIR\Varnholm.exe" 0 SW_SHOWNORMAL "" \
    "Make a project from the templates ProgA.eww and ProgA.ewp"

  ; "Open with" for the two templates, starting in the document's folder:
  ; offered, never made the default (no default value of .eww or .ewp).
  WriteRegStr HKCU "${CLASSES}\${PROGID}" "" "Varnholm template"
  WriteRegStr HKCU "${CLASSES}\${PROGID}" "FriendlyTypeName" "Varnholm template"
  WriteRegStr HKCU "${CLASSES}\${PROGID}\DefaultIcon" "" "$INSTDIR\Varnholm.exe,0"
  WriteRegStr HKCU "${CLASSES}\${PROGID}\shell\open" "FriendlyAppName" "Varnholm"
  WriteRegStr HKCU "${CLASSES}\${PROGID}\shell\open\command" "" '"$INSTDIR\varnholm-start.exe" "%1"'
  WriteRegStr HKCU "${CLASSES}\.eww\OpenWithProgids" "${PROGID}" ""
  WriteRegStr HKCU "${CLASSES}\.ewp\OpenWithProgids" "${PROGID}" ""
  WriteRegStr HKCU "${CLASSES}\Applications\varnholm-start.exe" "FriendlyAppName" "Varnholm"
  WriteRegStr HKCU "${CLASSES}\Applications\varnholm-start.exe\SupportedTypes" ".eww" ""
  WriteRegStr HKCU "${CLASSES}\Applications\varnholm-start.exe\SupportedTypes" ".ewp" ""
  WriteRegStr HKCU "${CLASSES}\Applications\varnholm-start.exe\shell\open\command" "" \
    '"$INSTDIR\varnholm-start.exe" "%1"'

  ; On a folder, and on a folder's background: Varnholm in that folder.
  WriteRegStr HKCU "${CLASSES}\Directory\shell\${VERB}" "" "Make a project here with Varnholm"
  WriteRegStr HKCU "${CLASSES}\Directory\shell\${VERB}" "Icon" "$INSTDIR\Varnholm.exe,0"
  WriteRegStr HKCU "${CLASSES}\Directory\shell\${VERB}\command" "" '"$INSTDIR\varnholm-start.exe" "%1"'
  WriteRegStr HKCU "${CLASSES}\Directory\Background\shell\${VERB}" "" "Make a project here with Varnholm"
  WriteRegStr HKCU "${CLASSES}\Directory\Background\shell\${VERB}" "Icon" "$INSTDIR\Varnholm.exe,0"
  WriteRegStr HKCU "${CLASSES}\Directory\Background\shell\${VERB}\command" "" \
    '"$INSTDIR\varnholm-start.exe" "%V"'

  ; The command line from any new command prompt.
  !insertmacro SetUserPath "+$INSTDIR\bin"

  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "Publisher" "${PUBLISHER}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\Varnholm.exe,0"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\Uninstall.exe"'
  WriteRegStr HKCU "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\Uninstall.exe" /S'
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoRepair" 1
SectionEnd

Section "Uninstall"
  Delete "$INSTDIR\Varnholm.exe"
  Delete "$INSTDIR\varnholm-start.exe"
  Delete "$INSTDIR\README.txt"
  Delete "$INSTDIR\LICENSE.txt"
  Delete "$INSTDIR\bin\varnholm-cli.exe"
  Delete "$INSTDIR\examples\ProgA.eww"
  Delete "$INSTDIR\examples\ProgA.ewp"
  Delete "$INSTDIR\Uninstall.exe"
  ; Only folders left empty: a file the user put there stays, and its folder.
  RMDir "$INSTDIR\bin"
  RMDir "$INSTDIR\examples"
  RMDir "$INSTDIR"
  Delete "$SMPROGRAMS\Varnholm.lnk"

  DeleteRegKey HKCU "${CLASSES}\${PROGID}"
  DeleteRegValue HKCU "${CLASSES}\.eww\OpenWithProgids" "${PROGID}"
  DeleteRegValue HKCU "${CLASSES}\.ewp\OpenWithProgids" "${PROGID}"
  DeleteRegKey /ifempty HKCU "${CLASSES}\.eww\OpenWithProgids"
  DeleteRegKey /ifempty HKCU "${CLASSES}\.ewp\OpenWithProgids"
  DeleteRegKey /ifempty HKCU "${CLASSES}\.eww"
  DeleteRegKey /ifempty HKCU "${CLASSES}\.ewp"
  DeleteRegKey HKCU "${CLASSES}\Applications\varnholm-start.exe"
  DeleteRegKey HKCU "${CLASSES}\Directory\shell\${VERB}"
  DeleteRegKey HKCU "${CLASSES}\Directory\Background\shell\${VERB}"

  !insertmacro SetUserPath "-$INSTDIR\bin"
  DeleteRegKey HKCU "${UNINSTALL_KEY}"
SectionEnd
