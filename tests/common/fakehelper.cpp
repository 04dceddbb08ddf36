// A stand-in for SQLSelect.exe and SQLScript.exe whose behaviour the test
// chooses through the environment:
//   FAKE_HELPER_RECORD   file to write what the helper saw: its working
//                        directory on the first line, then one argument a line
//   FAKE_HELPER_SCRIPT_RECORD  the same, written only by the script helper
//                        (a query may run after it)
//   FAKE_HELPER_OUTPUT   bytes to write to the last argument (the output file)
//   FAKE_HELPER_EXIT     exit code (default 0)
//   FAKE_HELPER_CRASH    when set, the helper crashes instead of exiting,
//                        once running (after a line on its standard output:
//                        a helper that crashes before writing anything is
//                        one its system could not load)
//   FAKE_HELPER_SLEEP_MS time to wait once the record is written
//   FAKE_HELPER_STDERR   bytes to write to the error output before ending
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#ifdef _WIN32
#include <windows.h>
#endif

// The working directory in the same 8-bit encoding as the arguments: on
// Windows, the ANSI code page (std::filesystem would give UTF-8 there).
static std::string workingDirectory()
{
#ifdef _WIN32
    char buffer[MAX_PATH * 2];
    const DWORD length = GetCurrentDirectoryA(sizeof buffer, buffer);
    std::string dir(buffer, length < sizeof buffer ? length : 0);
    for (char &c : dir) {
        if (c == '\\')
            c = '/';
    }
    return dir;
#else
    return std::filesystem::current_path().generic_string();
#endif
}

static void record(const char *file, int argc, char *argv[])
{
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << workingDirectory() << '\n';
    for (int i = 1; i < argc; ++i)
        out << argv[i] << '\n';
}

int main(int argc, char *argv[])
{
    if (const char *file = std::getenv("FAKE_HELPER_RECORD"))
        record(file, argc, argv);
    const char *scriptFile = std::getenv("FAKE_HELPER_SCRIPT_RECORD");
    if (scriptFile && std::filesystem::path(argv[0]).filename().string().rfind("SQLScript", 0) == 0)
        record(scriptFile, argc, argv);

    if (const char *sleepMs = std::getenv("FAKE_HELPER_SLEEP_MS"))
        std::this_thread::sleep_for(std::chrono::milliseconds(std::atol(sleepMs)));

    if (const char *output = std::getenv("FAKE_HELPER_OUTPUT")) {
        if (argc > 1) {
            std::ofstream out(argv[argc - 1], std::ios::binary | std::ios::trunc);
            out << output;
        }
    }

    if (const char *errorOutput = std::getenv("FAKE_HELPER_STDERR")) {
        std::fputs(errorOutput, stderr);
        std::fflush(stderr);
    }

    if (std::getenv("FAKE_HELPER_CRASH")) {
        std::fputs("fake helper: crashing\n", stdout);
        std::fflush(stdout);
#ifdef _WIN32
        // A crashed Windows program ends with its exception's code as exit
        // code, which its parent reads as a crash; abort() ends it with an
        // ordinary exit code 3.
        TerminateProcess(GetCurrentProcess(), static_cast<UINT>(EXCEPTION_ACCESS_VIOLATION));
#endif
        std::abort();
    }

    const char *code = std::getenv("FAKE_HELPER_EXIT");
    return code ? std::atoi(code) : 0;
}
