rem MS-DOS batch file
rem
@echo off
cls
echo The command line is: %1 %2 %3 %4 %5
rem
rem now wait for the user ...
pause
copy c:\*.pas d:\
if errorlevel 1 echo Error in copy action!