REM at the start of a line
   rem after leading blanks
rem
Rem	tab
Remark is a word
echo REM is not a comment here
@rem after an at sign
echo if for goto
ECHO. & if exist %TEMP%\x.txt del %TEMP%\x.txt
@echo off
:: a comment line
  :: indented comment
:label_1
goto :EOF
set PATH=%PATH%;C:\Tools
set /a n=%1 + 10 + 1.2.3
for %%i in (*.txt) do call :sub %%i %~dp0
if not errorlevel 2 goto end % lone
Title  Mein Skript – ÄÖÜ ✓
start "" "C:\Program Files\app.exe" /wait
x:y::z
shift & cd .. && cls || pause > nul 2>&1
Call_1 SET_X _under
