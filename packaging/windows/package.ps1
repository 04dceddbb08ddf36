# Builds Ostrel for Windows and makes its zip, build-windows\Ostrel-1.7-win64.zip:
# ostrel.exe and the console program ostrel-cli.exe with the Qt DLLs and
# plugins (windeployqt), Qt's French texts in translations\qt_fr.qm
# (windeployqt --translations fr), the MSVC runtime, and the folder SQLSelect\
# beside them.
#
# From the top of the repository, in PowerShell:
#   powershell -ExecutionPolicy Bypass -File packaging\windows\package.ps1 `
#       -QtDir C:\Qt\5.15.2\msvc2019_64 [-HelpersDir C:\chemin\vers\SQLSelect]
#
# -QtDir       the Qt 5 MSVC 64-bit kit (the folder holding bin\windeployqt.exe)
# -HelpersDir  a folder with the real SQLSelect.exe and SQLScript.exe to ship
#              in SQLSelect\; without it, SQLSelect\ holds only LISEZMOI.txt
param(
    [Parameter(Mandatory = $true)][string]$QtDir,
    [string]$HelpersDir = "",
    [string]$BuildDir = "build-windows",
    [string]$Generator = "Visual Studio 17 2022"
)
$ErrorActionPreference = "Stop"
Set-Location (Join-Path $PSScriptRoot "..\..")

function Invoke-Step([string]$Program, [string[]]$Arguments) {
    Write-Host "> $Program $Arguments"
    & $Program @Arguments
    if ($LASTEXITCODE -ne 0) { throw "$Program failed with exit code $LASTEXITCODE" }
}

$configure = @("-S", ".", "-B", $BuildDir, "-G", $Generator, "-A", "x64",
               "-DCMAKE_PREFIX_PATH=$QtDir", "-DBUILD_TESTING=OFF")
if ($HelpersDir) { $configure += "-DOSTREL_HELPERS_DIR=$HelpersDir" }
Invoke-Step cmake $configure
Invoke-Step cmake @("--build", $BuildDir, "--config", "Release", "--parallel")

# The install step also runs windeployqt on the installed ostrel.exe and
# ostrel-cli.exe (cmake/packaging.cmake), so the folder below runs as it is.
Invoke-Step cmake @("--install", $BuildDir, "--config", "Release", "--prefix", "$BuildDir\install")
foreach ($needed in @("ostrel.exe", "ostrel-cli.exe", "Qt5Core.dll", "Qt5Widgets.dll", "platforms\qwindows.dll",
                      "translations\qt_fr.qm", "SQLSelect")) {
    if (-not (Test-Path (Join-Path "$BuildDir\install" $needed))) { throw "$needed missing from $BuildDir\install" }
}

# The console program starts from the installed folder (no Result'arc needed
# for its help).
$cliHelp = & "$BuildDir\install\ostrel-cli.exe" --help
if ($LASTEXITCODE -ne 0 -or -not ($cliHelp -match "restore")) { throw "ostrel-cli.exe --help failed" }

# CPack installs the same way into its own staging folder and zips it.
Push-Location $BuildDir
try { Invoke-Step cpack @("-G", "ZIP", "-C", "Release") } finally { Pop-Location }
Write-Host "Package: $BuildDir\Ostrel-1.7-win64.zip"
