; Ostrel's setup for Windows: Ostrel-<version>-setup.exe (NSIS 3, Unicode, MUI2
; in French).
;
; It installs the very files of the zip: make-setup.sh lists the folder that
; CPack staged for Ostrel-<version>-win64.zip into two include files, one that
; installs each file and one that removes each of them again, and runs
; makensis on this script (UTF-8: makensis -INPUTCHARSET UTF8):
;
;   bash packaging/windows/make-setup.sh STAGED_FOLDER VERSION OUTPUT.exe
;
; Without administrator rights it installs for the current user, in
; %LOCALAPPDATA%\Programs\Ostrel, its uninstall entry under HKCU. Run as
; administrator it installs for all users (an administrator may choose "only
; for me" on the next page), in %ProgramFiles%\Ostrel, its entry under HKLM.
; On the command line: /S (silent), /CurrentUser or /AllUsers, /D=FOLDER.
;
; The uninstaller removes the files the setup put there, the shortcuts and the
; uninstall entry, and nothing else: Ostrel's settings (HKCU\Software\ZELKOR),
; its backup history (%LOCALAPPDATA%\ZELKOR\Ostrel), the files written in
; Documents, and whatever the club copied into SQLSelect (Result'arc's
; SQLSelect.exe and SQLScript.exe) stay.

; A 64-bit setup for a 64-bit program: it runs where Ostrel runs, and sees
; the 64-bit Program Files and registry without redirection.
Target amd64-unicode
SetCompressor /SOLID lzma
; No time stamps from the build machine: the same files make the same setup.
SetDateSave off
ManifestDPIAware true

!ifndef VERSION | VERSION_QUAD | LISTS | OUTFILE | ICON
  !error "make-setup.sh defines VERSION, VERSION_QUAD, LISTS, OUTFILE and ICON"
!endif

!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Ostrel"
!define MENU_FOLDER "$SMPROGRAMS\Ostrel"
!define SHORTCUT_PROGRAM "Ostrel.lnk"
!define SHORTCUT_CONSOLE "Ostrel — ligne de commande.lnk"
!define SHORTCUT_UNINSTALL "Désinstaller Ostrel.lnk"

; ESTIMATED_SIZE (KiB), from the staged files.
!include "${LISTS}/files-size.nsh"

Name "Ostrel"
Caption "Installation d'Ostrel ${VERSION}"
UninstallCaption "Désinstallation d'Ostrel ${VERSION}"
OutFile "${OUTFILE}"
BrandingText "Ostrel ${VERSION} — ZELKOR"

VIProductVersion "${VERSION_QUAD}"
VIFileVersion "${VERSION_QUAD}"
VIAddVersionKey /LANG=1036 "ProductName" "Ostrel"
VIAddVersionKey /LANG=1036 "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=1036 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=1036 "CompanyName" "ZELKOR"
VIAddVersionKey /LANG=1036 "FileDescription" "Installation d'Ostrel"
VIAddVersionKey /LANG=1036 "LegalCopyright" "Copyright (C) ZELKOR"

; Highest: an administrator's setup runs elevated (all users), anyone else's
; as they are (current user). The mode of an earlier installation is kept.
!define MULTIUSER_EXECUTIONLEVEL Highest
!define MULTIUSER_MUI
!define MULTIUSER_INSTALLMODE_COMMANDLINE
!define MULTIUSER_INSTALLMODE_INSTDIR "Ostrel"
!define MULTIUSER_USE_PROGRAMFILES64
!define MULTIUSER_INSTALLMODE_DEFAULT_CURRENTUSER
!define MULTIUSER_INSTALLMODE_DEFAULT_REGISTRY_KEY "${UNINSTALL_KEY}"
!define MULTIUSER_INSTALLMODE_DEFAULT_REGISTRY_VALUENAME "InstallLocation"
!define MULTIUSER_INSTALLMODE_FUNCTION RememberedFolder
!include MultiUser.nsh
!include MUI2.nsh
!include LogicLib.nsh

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!define MUI_ABORTWARNING

!define MUI_WELCOMEPAGE_TITLE "Bienvenue dans l'installation d'Ostrel ${VERSION}"
!define MUI_WELCOMEPAGE_TEXT "Ostrel échange les données entre Result'arc et ZELKOR : la liste des engagés vers ZELKOR, les scores de ZELKOR vers Result'arc.$\r$\n$\r$\nAprès l'installation, copiez les programmes SQLSelect.exe et SQLScript.exe fournis avec Result'arc, avec les fichiers qui sont à côté d'eux, dans le dossier SQLSelect d'Ostrel (voir LISEZMOI.txt dans ce dossier).$\r$\n$\r$\nVos réglages, l'historique des sauvegardes et vos fichiers de résultats sont gardés lors d'une mise à jour ou d'une désinstallation.$\r$\n$\r$\n$_CLICK"
!insertmacro MUI_PAGE_WELCOME
!insertmacro MULTIUSER_PAGE_INSTALLMODE
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!define MUI_FINISHPAGE_TITLE "Ostrel est installé"
!define MUI_FINISHPAGE_TEXT "Ostrel se lance depuis le menu Démarrer (« Ostrel »).$\r$\n$\r$\nIl lui faut encore les programmes SQLSelect.exe et SQLScript.exe fournis avec Result'arc : copiez-les, avec les fichiers qui sont à côté d'eux, dans le dossier SQLSelect d'Ostrel ($INSTDIR\SQLSelect)."
!define MUI_FINISHPAGE_SHOWREADME ""
!define MUI_FINISHPAGE_SHOWREADME_TEXT "Ouvrir le dossier SQLSelect"
!define MUI_FINISHPAGE_SHOWREADME_FUNCTION OpenHelpersFolder
!insertmacro MUI_PAGE_FINISH

!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES

!insertmacro MUI_LANGUAGE "French"

Var GivenFolder

Function .onInit
  ; /D=FOLDER on the command line wins over the mode's default folder.
  StrCpy $GivenFolder $INSTDIR
  !insertmacro MULTIUSER_INIT
  ${If} $GivenFolder != ""
    StrCpy $INSTDIR $GivenFolder
  ${EndIf}
FunctionEnd

Function un.onInit
  !insertmacro MULTIUSER_UNINIT
FunctionEnd

; An earlier installation in this mode: the same folder again.
Function RememberedFolder
  ReadRegStr $0 SHCTX "${UNINSTALL_KEY}" "InstallLocation"
  ${If} $0 != ""
    StrCpy $INSTDIR $0
  ${EndIf}
FunctionEnd

Function OpenHelpersFolder
  ExecShell "open" "$INSTDIR\SQLSelect"
FunctionEnd

Section "Ostrel"
  SectionIn RO

  ; An earlier Ostrel in this folder: its own uninstaller first takes away
  ; what it put there (and nothing else), so that no file of an older version
  ; stays behind. _?= makes it run in place, and so be waited for.
  ${If} ${FileExists} "$INSTDIR\Uninstall.exe"
    ExecWait '"$INSTDIR\Uninstall.exe" /S /$MultiUser.InstallMode _?=$INSTDIR'
    Delete "$INSTDIR\Uninstall.exe"
  ${EndIf}

  !include "${LISTS}/files-install.nsh"

  SetOutPath "$INSTDIR"
  WriteUninstaller "$INSTDIR\Uninstall.exe"

  CreateDirectory "${MENU_FOLDER}"
  ; Ostrel writes its work files in the folder it is started from: the
  ; Documents folder (all users' Documents for an installation for all).
  SetOutPath "$DOCUMENTS"
  CreateShortCut "${MENU_FOLDER}\${SHORTCUT_PROGRAM}" "$INSTDIR\ostrel.exe" "" \
                 "$INSTDIR\ostrel.exe" 0 SW_SHOWNORMAL "" "Échange de données entre Result'arc et ZELKOR"
  ; A console there too (ostrel-cli writes its work files in the folder it
  ; is started from, and Program Files is not writable), with the program's
  ; folder on its PATH, showing the commands.
  CreateShortCut "${MENU_FOLDER}\${SHORTCUT_CONSOLE}" "$SYSDIR\cmd.exe" \
                 '/K "set "PATH=$INSTDIR;%PATH%" && ostrel-cli.exe --help"' \
                 "$INSTDIR\ostrel.exe" 0 SW_SHOWNORMAL "" "Ostrel en ligne de commande (ostrel-cli)"
  SetOutPath "$INSTDIR"
  CreateShortCut "${MENU_FOLDER}\${SHORTCUT_UNINSTALL}" "$INSTDIR\Uninstall.exe" "/$MultiUser.InstallMode"

  ; Settings > Apps.
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "DisplayName" "Ostrel"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "Publisher" "ZELKOR"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\ostrel.exe,0"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\Uninstall.exe" /$MultiUser.InstallMode'
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\Uninstall.exe" /$MultiUser.InstallMode /S'
  WriteRegDWORD SHCTX "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD SHCTX "${UNINSTALL_KEY}" "NoRepair" 1
  WriteRegDWORD SHCTX "${UNINSTALL_KEY}" "EstimatedSize" ${ESTIMATED_SIZE}
SectionEnd

Section "Uninstall"
  ; Each file the setup installed, by name; a folder goes only when empty.
  !include "${LISTS}/files-uninstall.nsh"
  Delete "$INSTDIR\Uninstall.exe"
  RMDir "$INSTDIR"

  Delete "${MENU_FOLDER}\${SHORTCUT_PROGRAM}"
  Delete "${MENU_FOLDER}\${SHORTCUT_CONSOLE}"
  Delete "${MENU_FOLDER}\${SHORTCUT_UNINSTALL}"
  RMDir "${MENU_FOLDER}"

  DeleteRegKey SHCTX "${UNINSTALL_KEY}"
SectionEnd
