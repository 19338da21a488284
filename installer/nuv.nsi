; The NUV setup: installs the client for the current user, asks for the
; monitored number and password through nuvsetup.dll's own dialog, and adds
; the Start menu folder, the start with Windows and the uninstaller.
;
; Built by installer/build-setup.py, which unpacks the release ZIP into a
; staging folder and hands makensis these symbols:
;   VERSION   the product version ("1.0.0")
;   VIVERSION the same as four numbers for the version resource ("1.0.0.0")
;   TARGET    x86-unicode (the release) or amd64-unicode
;   STAGE     the unpacked ZIP, with files.nsh listing its files
;   OUTFILE   the setup program to write
;   ICON      the client's icon
;   WIZARD    the picture of the welcome and finish pages
;
; Folders:
;   programs        $LOCALAPPDATA\Programs\NUV (the user's own programs
;                   folder: no administrator rights)
;   working folder  $APPDATA\NUV: the client keeps NUV.INI and CALLER.LOG in
;                   the folder it is started from, so every shortcut and
;                   every start made here starts it there. Roaming, like
;                   the settings of any program of the user.
;
; Command line:
;   /S                          silent
;   /NUMBER=... /PASSWORD=...   the account for a silent installation,
;                               checked as the dialog checks them; invalid
;                               values end the setup with exit code 2 and
;                               nothing installed
;   /D=folder                   another programs folder (last, unquoted)
; Exit codes: 0 installed, 1 cancelled, 2 invalid values, 3 NUV could not
; be closed.

Unicode true
Target ${TARGET}
SetCompressor /SOLID lzma
; Installed files take the time they are written: the setup holds no times
; of the build machine.
SetDateSave off
ManifestDPIAware false
RequestExecutionLevel user

!include MUI2.nsh
!include LogicLib.nsh
!include FileFunc.nsh
!include WordFunc.nsh
!include Sections.nsh
!include WinMessages.nsh
!include "${STAGE}\files.nsh"

!define PRODUCT "NUV"
!define PUBLISHER "Ravelo"
!define UNINST_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\NUV"
!define WORKDIR "$APPDATA\NUV"
!define INI "$APPDATA\NUV\NUV.INI"
; How long a running client has to log out and end.
!define CLOSE_WAIT_MS 20000

Name "${PRODUCT}"
Caption "${PRODUCT} ${VERSION} Setup"
UninstallCaption "Uninstall ${PRODUCT}"
OutFile "${OUTFILE}"
InstallDir "$LOCALAPPDATA\Programs\NUV"
BrandingText "${PRODUCT} ${VERSION}"
ShowInstDetails hide
ShowUninstDetails hide

VIProductVersion "${VIVERSION}"
VIAddVersionKey /LANG=1033 "ProductName" "${PRODUCT}"
VIAddVersionKey /LANG=1033 "CompanyName" "${PUBLISHER}"
VIAddVersionKey /LANG=1033 "FileDescription" "${PRODUCT} Setup"
VIAddVersionKey /LANG=1033 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=1033 "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=1033 "LegalCopyright" "${PUBLISHER}"

Var Number     ; the monitored number, pretty form ("" until known)
Var Password

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!define MUI_WELCOMEFINISHPAGE_BITMAP "${WIZARD}"
!define MUI_ABORTWARNING
!define MUI_ABORTWARNING_TEXT "Do you want to stop installing NUV?"
!define MUI_COMPONENTSPAGE_NODESC

!define MUI_WELCOMEPAGE_TITLE "Welcome to NUV ${VERSION}"
!define MUI_WELCOMEPAGE_TEXT "NUV tells you of the calls that reach your phone line while you are on line with your modem, so that you never miss a call.$\r$\n$\r$\nThis will install NUV ${VERSION} for you on this computer. You need the phone number of the line your modem uses and a password of your choice.$\r$\n$\r$\nClick Next to continue."
!insertmacro MUI_PAGE_WELCOME
Page custom AccountPage
!define MUI_PAGE_HEADER_TEXT "Options"
!define MUI_PAGE_HEADER_SUBTEXT "Choose how you would like to start NUV."
!define MUI_COMPONENTSPAGE_TEXT_TOP "NUV goes into your own programs folder. Choose the shortcuts you would like, then click Install."
!define MUI_COMPONENTSPAGE_TEXT_COMPLIST "Shortcuts:"
!insertmacro MUI_PAGE_COMPONENTS
!define MUI_PAGE_HEADER_TEXT "Installing"
!define MUI_PAGE_HEADER_SUBTEXT "Please wait while NUV is installed."
!define MUI_INSTFILESPAGE_FINISHHEADER_TEXT "Installation complete"
!define MUI_INSTFILESPAGE_FINISHHEADER_SUBTEXT "NUV is installed."
!insertmacro MUI_PAGE_INSTFILES
!define MUI_FINISHPAGE_TITLE "NUV is installed"
!define MUI_FINISHPAGE_TEXT "NUV keeps your settings and caller log in $APPDATA\NUV.$\r$\n$\r$\nClick Finish to close this window."
!define MUI_FINISHPAGE_NOAUTOCLOSE
!define MUI_FINISHPAGE_RUN
!define MUI_FINISHPAGE_RUN_TEXT "Start NUV now"
!define MUI_FINISHPAGE_RUN_FUNCTION StartNow
!insertmacro MUI_PAGE_FINISH

!define MUI_PAGE_HEADER_TEXT "Uninstall NUV"
!define MUI_PAGE_HEADER_SUBTEXT "Remove NUV from this computer."
!define MUI_UNCONFIRMPAGE_TEXT_TOP "NUV will be removed from the folder below. If NUV is running, it logs out and closes first. Click Uninstall to continue."
!insertmacro MUI_UNPAGE_CONFIRM
!define MUI_PAGE_HEADER_TEXT "Uninstalling"
!define MUI_PAGE_HEADER_SUBTEXT "Please wait while NUV is removed."
!define MUI_INSTFILESPAGE_FINISHHEADER_TEXT "Uninstall complete"
!define MUI_INSTFILESPAGE_FINISHHEADER_SUBTEXT "NUV is removed."
!insertmacro MUI_UNPAGE_INSTFILES

!insertmacro MUI_LANGUAGE "English"

; ---------------------------------------------------------------------------
; The checks of the account given on the command line: those of the
; account dialog (ten digits; 5 to 11 printable characters, no colon).

; CharIn CHAR SET -> 1 when CHAR is one of SET (case counts), else 0.
Function CharIn
  Exch $R1 ; set
  Exch
  Exch $R0 ; char
  Push $R2
  Push $R3
  StrCpy $R2 0
  ${Do}
    StrCpy $R3 $R1 1 $R2
    ${If} $R3 == ""
      StrCpy $R0 0
      ${Break}
    ${EndIf}
    ${If} $R3 S== $R0
      StrCpy $R0 1
      ${Break}
    ${EndIf}
    IntOp $R2 $R2 + 1
  ${Loop}
  Pop $R3
  Pop $R2
  Exch
  Pop $R1
  Exch $R0
FunctionEnd

; Digits TEXT -> the digits of TEXT in their order.
Function Digits
  Exch $R0
  Push $R1
  Push $R2
  Push $R3
  Push $R4
  StrCpy $R1 ""
  StrCpy $R2 0
  ${Do}
    StrCpy $R3 $R0 1 $R2
    ${IfThen} $R3 == "" ${|} ${Break} ${|}
    Push $R3
    Push "0123456789"
    Call CharIn
    Pop $R4
    ${IfThen} $R4 == 1 ${|} StrCpy $R1 "$R1$R3" ${|}
    IntOp $R2 $R2 + 1
  ${Loop}
  StrCpy $R0 $R1
  Pop $R4
  Pop $R3
  Pop $R2
  Pop $R1
  Exch $R0
FunctionEnd

; NumberVerdict TEXT -> the pretty form "(204) 555-3636" when TEXT holds
; exactly ten digits, as the client stores the monitored number; else "".
Function NumberVerdict
  Call Digits
  Exch $R0
  Push $R1
  Push $R2
  Push $R3
  StrLen $R1 $R0
  ${If} $R1 == 10
    StrCpy $R1 $R0 3
    StrCpy $R2 $R0 3 3
    StrCpy $R3 $R0 4 6
    StrCpy $R0 "($R1) $R2-$R3"
  ${Else}
    StrCpy $R0 ""
  ${EndIf}
  Pop $R3
  Pop $R2
  Pop $R1
  Exch $R0
FunctionEnd

; PasswordVerdict TEXT -> 1 when TEXT is 5 to 11 characters, each printable
; ASCII other than the colon; else 0.
Function PasswordVerdict
  Exch $R0
  Push $R1
  Push $R2
  Push $R3
  StrLen $R1 $R0
  ${If} $R1 < 5
  ${OrIf} $R1 > 11
    StrCpy $R0 0
  ${Else}
    StrCpy $R2 0
    ${Do}
      StrCpy $R3 $R0 1 $R2
      ${If} $R3 == ""
        StrCpy $R0 1
        ${Break}
      ${EndIf}
      Push $R3
      Push " !$\"#$$%&'()*+,-./0123456789;<=>?@ABCDEFGHIJKLMNOPQRSTUVWXYZ[\]^_`abcdefghijklmnopqrstuvwxyz{|}~"
      Call CharIn
      Pop $R1
      ${If} $R1 != 1
        StrCpy $R0 0
        ${Break}
      ${EndIf}
      IntOp $R2 $R2 + 1
    ${Loop}
  ${EndIf}
  Pop $R3
  Pop $R2
  Pop $R1
  Exch $R0
FunctionEnd

; ---------------------------------------------------------------------------
; A running client is closed through its own way out: WM_CLOSE to each of
; its main windows (class "NUV"), which logs out of the servers and ends the
; program; then the setup waits for the process to end. A client that has
; not ended after CLOSE_WAIT_MS is reported; nothing is overwritten or
; removed while it runs.
!macro NUV_CLOSE_FUNC prefix
; -> 1 when no client runs any more, 0 when one did not end in time.
Function ${prefix}CloseClientsOnce
  Push $R0
  Push $R1
  Push $R2
  Push $R3
  Push $R4
  StrCpy $R4 1
  ${Do}
    FindWindow $R0 "NUV" ""
    ${IfThen} $R0 == 0 ${|} ${Break} ${|}
    DetailPrint "Closing the running NUV..."
    StrCpy $R1 0
    System::Call "user32::GetWindowThreadProcessId(p R0, *i .R1) i"
    ; SYNCHRONIZE
    System::Call "kernel32::OpenProcess(i 0x00100000, i 0, i R1) p .R2"
    System::Call "user32::PostMessageW(p R0, i ${WM_CLOSE}, p 0, p 0) i"
    ${If} $R2 P<> 0
      System::Call "kernel32::WaitForSingleObject(p R2, i ${CLOSE_WAIT_MS}) i .R3"
      System::Call "kernel32::CloseHandle(p R2)"
      ${If} $R3 != 0
        StrCpy $R4 0
        ${Break}
      ${EndIf}
    ${Else}
      ; Not ours to wait on: at least let its window go.
      StrCpy $R3 0
      ${Do}
        Sleep 100
        IntOp $R3 $R3 + 100
        IsWindow $R0 +2
        ${Break}
        ${If} $R3 >= ${CLOSE_WAIT_MS}
          StrCpy $R4 0
          ${Break}
        ${EndIf}
      ${Loop}
      ${IfThen} $R4 == 0 ${|} ${Break} ${|}
    ${EndIf}
  ${Loop}
  StrCpy $R0 $R4
  Pop $R4
  Pop $R3
  Pop $R2
  Pop $R1
  Exch $R0
FunctionEnd

; Closes every running client; when one does not end, asks to retry or
; stop (a silent run stops). Stopping ends the program with exit code 3.
Function ${prefix}CloseClients
  Push $R0
  ${Do}
    Call ${prefix}CloseClientsOnce
    Pop $R0
    ${IfThen} $R0 == 1 ${|} ${Break} ${|}
    DetailPrint "NUV did not close."
    MessageBox MB_RETRYCANCEL|MB_ICONEXCLAMATION "NUV is still running and did not close.$\r$\n$\r$\nClose NUV yourself, then click Retry." /SD IDCANCEL IDRETRY +3
    SetErrorLevel 3
    Quit
  ${Loop}
  Pop $R0
FunctionEnd
!macroend
!insertmacro NUV_CLOSE_FUNC ""
!insertmacro NUV_CLOSE_FUNC "un."

; ---------------------------------------------------------------------------
; Start-up: the account of a silent installation, or the stored one.

Function .onInit
  SetShellVarContext current
  StrCpy $Number ""
  StrCpy $Password ""

  ${GetParameters} $R0
  ; A value with blanks may come quoted after the equals sign
  ; (/NUMBER="(204) 555-3636") or with the whole option quoted
  ; ("/NUMBER=(204) 555-3636"): the second is turned into the first.
  ${WordReplace} $R0 '"/NUMBER=' '/NUMBER="' "+" $R0
  ${WordReplace} $R0 '"/PASSWORD=' '/PASSWORD="' "+" $R0
  ClearErrors
  ${GetOptions} $R0 "/NUMBER=" $R1
  ${IfNot} ${Errors}
    StrCpy $Number $R1
    StrCpy $R9 1
  ${Else}
    StrCpy $R9 0
  ${EndIf}
  ClearErrors
  ${GetOptions} $R0 "/PASSWORD=" $R2
  ${IfNot} ${Errors}
    StrCpy $Password $R2
    StrCpy $R9 1
  ${EndIf}

  ${If} $R9 == 1
    ; Given on the command line: both, and valid, or nothing is installed.
    Push $Number
    Call NumberVerdict
    Pop $Number
    Push $Password
    Call PasswordVerdict
    Pop $R3
    ${If} $Number == ""
    ${OrIf} $R3 != 1
      MessageBox MB_OK|MB_ICONSTOP "The number or the password given to the setup is not valid.$\r$\n$\r$\nThe number needs ten digits, with the area code, e.g. (204) 555-3636. The password needs 5 to 11 characters, without a colon." /SD IDOK
      SetErrorLevel 2
      Quit
    ${EndIf}
  ${Else}
    ; The stored account, shown in the dialog and kept by a silent upgrade.
    ReadINIStr $Number "${INI}" "PARAMS" "USERID"
    ReadINIStr $Password "${INI}" "PARAMS" "PASSWORD"
    StrCpy $Number $Number 79
    StrCpy $Password $Password 79
  ${EndIf}
FunctionEnd

; ---------------------------------------------------------------------------
; The account page: nuvsetup.dll's dialog, through GetPass and the variable
; table it reads and writes:
;   offset  0  8 bytes not used
;           8  capacity            (2)
;          12  size of a name slot (32)
;          16  size of a value slot (80)
;          20  number in use       (2)
;          24  address of the name slots
;          28  address of the value slots (32 in a 64-bit setup, where each
;              address is 8 bytes)
; The two variables are set up in advance, "%NUVNUMBER%" in slot 0 and
; "%NUVPASSWORD%" in slot 1, with the stored values; the module writes its
; results into the same slots. Both values empty afterwards: cancelled.
Function AccountPage
  InitPluginsDir
  File "/oname=$PLUGINSDIR\nuvsetup.dll" "${STAGE}\nuvsetup.dll"

  System::Call "*(&m32 '%NUVNUMBER%', &m32 '%NUVPASSWORD%') p .R1"
  ; The values through registers: a password may hold any of ' , ( ) " that
  ; would end a text written into the call.
  StrCpy $R6 $Number
  StrCpy $R7 $Password
  System::Call "*(&m80 R6, &m80 R7) p .R2"
  System::Call "*(&v8, i 2, i 32, i 80, i 2, p R1, p R2) p .R3"

  ; The dialog has no owner: the installer's window waits behind it.
  EnableWindow $HWNDPARENT 0
  ; "? u": the module is let go afterwards, so that the plug-in folder can
  ; be removed.
  System::Call "$PLUGINSDIR\nuvsetup.dll::GetPass(p R3) i .R0 ? u"
  EnableWindow $HWNDPARENT 1
  System::Call "*$R2(&m80 .R4, &m80 .R5)"
  System::Free $R3
  System::Free $R2
  System::Free $R1

  ${If} $R4 == ""
  ${AndIf} $R5 == ""
    ; Cancelled: nothing has been written yet.
    SetErrorLevel 1
    Quit
  ${EndIf}
  Push $R4
  Call NumberVerdict
  Pop $Number
  StrCpy $Password $R5
  ; The page itself shows nothing: the wizard goes on to the options.
FunctionEnd

; ---------------------------------------------------------------------------
; What is installed.

Section "-NUV" SecProgram
  SetShellVarContext current
  Call CloseClients

  SetOutPath "$INSTDIR"
  !insertmacro NUV_INSTALL_FILES
  WriteUninstaller "$INSTDIR\uninstall.exe"

  ; The account goes into the client's own file, where it would write it;
  ; every other key and section of the file stays.
  CreateDirectory "${WORKDIR}"
  ${If} $Number != ""
    WriteINIStr "${INI}" "PARAMS" "USERID" "$Number"
    WriteINIStr "${INI}" "PARAMS" "PASSWORD" "$Password"
    FlushINI "${INI}"
  ${EndIf}

  WriteRegStr HKCU "${UNINST_KEY}" "DisplayName" "${PRODUCT}"
  WriteRegStr HKCU "${UNINST_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKCU "${UNINST_KEY}" "Publisher" "${PUBLISHER}"
  WriteRegStr HKCU "${UNINST_KEY}" "DisplayIcon" "$INSTDIR\nuvmain.exe,0"
  WriteRegStr HKCU "${UNINST_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKCU "${UNINST_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKCU "${UNINST_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD HKCU "${UNINST_KEY}" "NoModify" 1
  WriteRegDWORD HKCU "${UNINST_KEY}" "NoRepair" 1
  ${GetSize} "$INSTDIR" "/S=0K" $R0 $R1 $R2
  WriteRegDWORD HKCU "${UNINST_KEY}" "EstimatedSize" $R0
SectionEnd

Section "Start menu folder NUV" SecMenu
  ; A shortcut's working folder is the output folder of the moment.
  SetOutPath "${WORKDIR}"
  CreateDirectory "$SMPROGRAMS\NUV"
  CreateShortCut "$SMPROGRAMS\NUV\NUV.lnk" "$INSTDIR\nuvmain.exe" "" "$INSTDIR\nuvmain.exe" 0
  CreateShortCut "$SMPROGRAMS\NUV\Uninstall NUV.lnk" "$INSTDIR\uninstall.exe" "" "$INSTDIR\uninstall.exe" 0
SectionEnd

Section "Start NUV when Windows starts" SecStartup
  SetOutPath "${WORKDIR}"
  CreateShortCut "$SMSTARTUP\NUV.lnk" "$INSTDIR\nuvmain.exe" "" "$INSTDIR\nuvmain.exe" 0
SectionEnd

; Shortcuts of an earlier installation that were not chosen this time go.
Section "-Tidy"
  ${IfNot} ${SectionIsSelected} ${SecMenu}
    Delete "$SMPROGRAMS\NUV\NUV.lnk"
    Delete "$SMPROGRAMS\NUV\Uninstall NUV.lnk"
    RMDir "$SMPROGRAMS\NUV"
  ${EndIf}
  ${IfNot} ${SectionIsSelected} ${SecStartup}
    Delete "$SMSTARTUP\NUV.lnk"
  ${EndIf}
  SetOutPath "${WORKDIR}"
SectionEnd

; "Start NUV now": in its working folder.
Function StartNow
  SetOutPath "${WORKDIR}"
  Exec '"$INSTDIR\nuvmain.exe"'
FunctionEnd

; ---------------------------------------------------------------------------
; The uninstaller.

Function un.onInit
  SetShellVarContext current
FunctionEnd

Section "Uninstall"
  SetShellVarContext current
  Call un.CloseClients

  ; The settings and the caller log stay unless the user says otherwise
  ; (a silent run keeps them).
  MessageBox MB_YESNO|MB_ICONQUESTION|MB_DEFBUTTON1 "Keep your settings and caller log?$\r$\n$\r$\nThey stay in ${WORKDIR} for a later installation of NUV. Click No to remove them too." /SD IDYES IDYES keep
    Delete "${WORKDIR}\NUV.INI"
    Delete "${WORKDIR}\CALLER.LOG"
    RMDir "${WORKDIR}"
  keep:

  Delete "$SMPROGRAMS\NUV\NUV.lnk"
  Delete "$SMPROGRAMS\NUV\Uninstall NUV.lnk"
  RMDir "$SMPROGRAMS\NUV"
  Delete "$SMSTARTUP\NUV.lnk"
  DeleteRegKey HKCU "${UNINST_KEY}"

  ; The programs folder last: once it is gone, so is everything else.
  !insertmacro NUV_REMOVE_FILES
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"
SectionEnd
