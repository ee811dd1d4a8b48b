; The Windows installer, kinexa-VERSION-setup.exe, built by scripts/package-windows with
; makensis. Installs for the current user without administrator rights, into
; %LOCALAPPDATA%\Programs\Kinexa: kinexa.exe (when the build has it), kinexa-cli.exe, the
; simulated drive kinexa-drive-sim.exe as a demo drive on the network (the Start menu starts
; a QM11 on port 4001), the README and the licence, a Start-menu folder, the parameter files
; .Q11 to .Q18 opening the window, and an entry in Add/Remove Programs with its uninstaller. /S installs and
; uninstalls silently; /D=FOLDER (last on the line) installs elsewhere.
;
; Defined by the caller (makensis -D...):
;   VERSION      the project's version, e.g. 1.18
;   VERSION4     the same as four numbers, e.g. 1.18.0.0
;   STAGING      the folder holding the files to install
;   OUTFILE      the installer to write
;   WITH_WINDOW  defined when STAGING holds kinexa.exe

Unicode true
Target amd64-unicode
SetCompressor /SOLID lzma

!include "MUI2.nsh"
!include "LogicLib.nsh"

!define PRODUCT "Kinexa"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Kinexa"
; The type the extensions name; its open command starts the window on the file.
!define FILE_TYPE "Kinexa.ParameterFile"

Name "${PRODUCT} ${VERSION}"
OutFile "${OUTFILE}"
InstallDir "$LOCALAPPDATA\Programs\Kinexa"
; A second run offers the folder of the first.
InstallDirRegKey HKCU "${UNINSTALL_KEY}" "InstallLocation"
RequestExecutionLevel user
ShowInstDetails show
ShowUninstDetails show

; The setup's own version resource (Explorer's Properties > Details).
VIProductVersion "${VERSION4}"
VIFileVersion "${VERSION4}"
VIAddVersionKey /LANG=1033 "ProductName" "${PRODUCT}"
VIAddVersionKey /LANG=1033 "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=1033 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=1033 "FileDescription" "Kinexa setup"
VIAddVersionKey /LANG=1033 "CompanyName" "Kinexa developers"
VIAddVersionKey /LANG=1033 "LegalCopyright" "Copyright 2026 Kinexa developers, Apache License 2.0"
VIAddVersionKey /LANG=1033 "OriginalFilename" "kinexa-${VERSION}-setup.exe"
VIAddVersionKey /LANG=1033 "InternalName" "kinexa-${VERSION}-setup"

!define MUI_ABORTWARNING
!ifdef ICON
  !define MUI_ICON "${ICON}"
  !define MUI_UNICON "${ICON}"
!endif
!insertmacro MUI_PAGE_LICENSE "${STAGING}\LICENSE.txt"
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!ifdef WITH_WINDOW
  !define MUI_FINISHPAGE_RUN "$INSTDIR\kinexa.exe"
!endif
!define MUI_FINISHPAGE_SHOWREADME "$INSTDIR\README.txt"
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "German"
!insertmacro MUI_LANGUAGE "English"

; The Start-menu folder of this user.
!define MENU "$SMPROGRAMS\Kinexa"

; Tells Explorer that the file types changed, so that the files' icons and "open" follow.
!macro AssociationsChanged
  System::Call 'shell32::SHChangeNotify(i 0x08000000, i 0, p 0, p 0)'
!macroend

; One extension: .Q1n opens as the parameter file type.
!macro Associate EXT
  WriteRegStr HKCU "Software\Classes\.${EXT}" "" "${FILE_TYPE}"
!macroend

; Takes an extension back only while it is still ours (another program may have taken it).
!macro Dissociate EXT
  ReadRegStr $0 HKCU "Software\Classes\.${EXT}" ""
  ${If} $0 == "${FILE_TYPE}"
    DeleteRegValue HKCU "Software\Classes\.${EXT}" ""
    DeleteRegKey /IfEmpty HKCU "Software\Classes\.${EXT}"
  ${EndIf}
!macroend

Function .onInit
  SetShellVarContext current
FunctionEnd

Function un.onInit
  SetShellVarContext current
FunctionEnd

Section "Kinexa"
  SetOutPath "$INSTDIR"
  File "${STAGING}\kinexa-cli.exe"
  File "${STAGING}\kinexa-drive-sim.exe"
  File "${STAGING}\README.txt"
  File "${STAGING}\LICENSE.txt"
  WriteUninstaller "$INSTDIR\uninstall.exe"

  CreateDirectory "${MENU}"
  CreateShortcut "${MENU}\Kinexa README.lnk" "$INSTDIR\README.txt"
  CreateShortcut "${MENU}\Uninstall Kinexa.lnk" "$INSTDIR\uninstall.exe"
  ; A demo drive: a QM11 on this computer's port 4001, until its console is closed.
  CreateShortcut "${MENU}\Kinexa simulated drive.lnk" "$INSTDIR\kinexa-drive-sim.exe" \
    "QM11 --listen 4001"

!ifdef WITH_WINDOW
  File "${STAGING}\kinexa.exe"
  CreateShortcut "${MENU}\Kinexa.lnk" "$INSTDIR\kinexa.exe" "" "$INSTDIR\kinexa.exe" 0
  ; The parameter files open the window on the file, shown only (nothing is sent).
  WriteRegStr HKCU "Software\Classes\${FILE_TYPE}" "" "Kinexa parameter file"
  WriteRegStr HKCU "Software\Classes\${FILE_TYPE}\DefaultIcon" "" "$INSTDIR\kinexa.exe,0"
  WriteRegStr HKCU "Software\Classes\${FILE_TYPE}\shell\open\command" "" \
    '"$INSTDIR\kinexa.exe" "%1"'
  !insertmacro Associate Q11
  !insertmacro Associate Q12
  !insertmacro Associate Q13
  !insertmacro Associate Q14
  !insertmacro Associate Q15
  !insertmacro Associate Q16
  !insertmacro Associate Q17
  !insertmacro Associate Q18
  !insertmacro AssociationsChanged
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\kinexa.exe,0"
!endif

  ; Add/Remove Programs ("Apps & features") of this user.
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT} ${VERSION}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "Publisher" "Kinexa developers"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKCU "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoRepair" 1
SectionEnd

Section "Uninstall"
  ; The files this setup wrote, one by one: a folder the user chose may hold files of theirs.
  Delete "$INSTDIR\kinexa.exe"
  Delete "$INSTDIR\kinexa-cli.exe"
  Delete "$INSTDIR\kinexa-drive-sim.exe"
  Delete "$INSTDIR\README.txt"
  Delete "$INSTDIR\LICENSE.txt"
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"

  Delete "${MENU}\Kinexa.lnk"
  Delete "${MENU}\Kinexa README.lnk"
  Delete "${MENU}\Uninstall Kinexa.lnk"
  Delete "${MENU}\Kinexa simulated drive.lnk"
  RMDir "${MENU}"

  !insertmacro Dissociate Q11
  !insertmacro Dissociate Q12
  !insertmacro Dissociate Q13
  !insertmacro Dissociate Q14
  !insertmacro Dissociate Q15
  !insertmacro Dissociate Q16
  !insertmacro Dissociate Q17
  !insertmacro Dissociate Q18
  DeleteRegKey HKCU "Software\Classes\${FILE_TYPE}"
  !insertmacro AssociationsChanged
  DeleteRegKey HKCU "${UNINSTALL_KEY}"
SectionEnd
