// Stand-in for java.exe in the Windows tests: a native console program that tells exactly
// what Kestrune handed it, and answers like the key tool.
//
// Like our launcher class, it first waits for the password on standard input (four bytes of
// length, most significant first, then the UTF-8 bytes) and ends quietly when standard input
// closes before one arrives.
//
// When KESTRUNE_STANDIN_RECORD names a file, it writes there, one item a line:
//   exe:<hex>       its own path (UTF-8), so a test can tell which of several copies ran
//   pid:<n>         its process id
//   console:<0|1>   whether it has a console window (GetConsoleWindow)
//   acp:<n>         the ANSI code page
//   wide:<i>:<hex>  each argument after the program name, UTF-8, as CommandLineToArgvW splits
//                   the UTF-16 command line
//   ansi:<i>:<hex>  each argument of main's argv: the C run-time's split of the command line
//                   in the ANSI code page, which is what the Java launcher reads
//   stdin:<hex>     the password's bytes as they came on standard input
// The record is complete once the line "end" is there.
//
// Then, by KESTRUNE_STANDIN_MODE:
//   normal (or unset)  the three lines of the key tool, exit 0
//   live               the private key line, then waits until the file KESTRUNE_STANDIN_GO
//                      exists, then the other two lines, then one line on stderr, exit 0
//   forever            "started", then sleeps until killed

#include <windows.h>

#include <shellapi.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

std::string toHex(std::string_view bytes)
{
    static const char digits[] = "0123456789abcdef";
    std::string text;
    for (const char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        text.push_back(digits[b >> 4]);
        text.push_back(digits[b & 0xf]);
    }
    return text;
}

std::string toUtf8(const wchar_t* text)
{
    const int size = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
    if (size <= 1)
        return {};
    std::string bytes(static_cast<std::size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text, -1, bytes.data(), size, nullptr, nullptr);
    bytes.resize(static_cast<std::size_t>(size - 1));
    return bytes;
}

std::wstring environment(const wchar_t* name)
{
    wchar_t value[32768];
    const DWORD size = GetEnvironmentVariableW(name, value, 32768);
    return size > 0 && size < 32768 ? std::wstring(value, size) : std::wstring();
}

// The password's bytes; false when standard input ended first.
bool readPassword(std::string* password)
{
    const HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
    const auto readExactly = [&](char* into, DWORD size) {
        DWORD done = 0;
        while (done < size) {
            DWORD got = 0;
            if (!ReadFile(input, into + done, size - done, &got, nullptr) || got == 0)
                return false;
            done += got;
        }
        return true;
    };
    unsigned char length[4];
    if (!readExactly(reinterpret_cast<char*>(length), 4))
        return false;
    const DWORD size =
        DWORD(length[0]) << 24 | DWORD(length[1]) << 16 | DWORD(length[2]) << 8 | DWORD(length[3]);
    password->assign(size, '\0');
    return size == 0 || readExactly(password->data(), size);
}

void writeRecord(const std::wstring& path, int argc, char** argv, const std::string& password)
{
    std::string record;
    wchar_t self[MAX_PATH * 4];
    const DWORD selfSize = GetModuleFileNameW(nullptr, self, MAX_PATH * 4);
    record += "exe:" + toHex(toUtf8(std::wstring(self, selfSize).c_str())) + "\n";
    record += "pid:" + std::to_string(GetCurrentProcessId()) + "\n";
    record += std::string("console:") + (GetConsoleWindow() != nullptr ? "1" : "0") + "\n";
    record += "acp:" + std::to_string(GetACP()) + "\n";

    int wideCount = 0;
    wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &wideCount);
    for (int i = 1; wide != nullptr && i < wideCount; ++i)
        record += "wide:" + std::to_string(i - 1) + ":" + toHex(toUtf8(wide[i])) + "\n";
    LocalFree(wide);
    for (int i = 1; i < argc; ++i)
        record += "ansi:" + std::to_string(i - 1) + ":" + toHex(argv[i]) + "\n";
    record += "stdin:" + toHex(password) + "\n";
    record += "end\n";

    // Written whole and then renamed, so a reader never sees half a record.
    const std::wstring partial = path + L".partial";
    if (std::FILE* file = _wfopen(partial.c_str(), L"wb")) {
        std::fwrite(record.data(), 1, record.size(), file);
        std::fclose(file);
        MoveFileExW(partial.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING);
    }
}

void put(std::FILE* stream, std::string_view text)
{
    std::fwrite(text.data(), 1, text.size(), stream);
    std::fflush(stream);
}

} // namespace

int main(int argc, char** argv)
{
    std::string password;
    if (!readPassword(&password))
        return 0;
    const std::wstring record = environment(L"KESTRUNE_STANDIN_RECORD");
    if (!record.empty())
        writeRecord(record, argc, argv, password);

    const std::wstring mode = environment(L"KESTRUNE_STANDIN_MODE");
    if (mode == L"forever") {
        put(stdout, "started\n");
        for (;;)
            Sleep(1000);
    }
    if (mode == L"live") {
        put(stdout, "privateKey:LIVE-PRIVATE\n");
        const std::wstring go = environment(L"KESTRUNE_STANDIN_GO");
        while (GetFileAttributesW(go.c_str()) == INVALID_FILE_ATTRIBUTES)
            Sleep(20);
        put(stdout, "publicKey:LIVE-PUBLIC\npassword:LIVE-PASSWORD\n");
        put(stderr, "a warning after the values\n");
        return 0;
    }
    put(stdout,
        "privateKey:STANDIN-PRIVATE\npublicKey:STANDIN-PUBLIC\npassword:STANDIN-PASSWORD\n");
    return 0;
}
