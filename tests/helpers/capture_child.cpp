// Small native child for the capture tests that do not need a JVM. It writes known bytes in
// known pieces and exits in known ways, so a test can tell exactly what the capture code got
// wrong. Standard C++ only, so it builds wherever Kestrune does.
//
// Usage: capture_child <mode> [arguments]
//   silent            write nothing, exit 0
//   flood <bytes>     write <bytes> bytes of lettered lines to stdout in one fwrite
//   flood-marked <bytes> [<file>]
//                     the same flood, written as it is made in writes of about 64 KiB, a
//                     line break if it ended mid-line, then the marked lines
//                     privateKey:FLOOD-PRIVATE, publicKey:FLOOD-PUBLIC and
//                     password:FLOOD-PASSWORD, or the file's content, in one write
//   flood-stderr <bytes>
//                     the flood's lines on stderr instead, exit 1
//   wide-stderr <count>
//                     <count> times the three-byte character U+5BC6 on stderr, no line
//                     break, exit 1
//   flood-unbroken <bytes>
//                     <bytes> letters with no line break at all, in 64 KiB writes
//   pieces            "privateKey:ABC" / "DEF\n" / "publicKey:XYZ\n" with pauses in between
//   tail              "line1\n", pause, then "password:LAST\n" immediately before exiting
//   zeros             "abc\0def\n\0xyz\n": zero bytes inside a line and at the start of one
//   stderr            two lines on stderr only, exit 3
//   bytes <hex>       hex-decoded bytes, in pieces split at each '|', with pauses in between
//   forever           "started\n", then sleep until killed
//   args [a...]       "arg:<i>:<hex of bytes>" per argument after the mode, then "argc:<n>"

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif

namespace {

void pause(int milliseconds)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

void put(std::FILE* stream, std::string_view bytes)
{
    if (!bytes.empty()) {
        std::fwrite(bytes.data(), 1, bytes.size(), stream);
    }
    std::fflush(stream);
}

int usage(const std::string& message)
{
    put(stderr, "capture_child: " + message + "\n");
    return 2;
}

std::optional<std::size_t> parseSize(std::string_view text)
{
    if (text.empty() || text.size() > 12) {
        return std::nullopt;
    }
    std::size_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') {
            return std::nullopt;
        }
        value = value * 10 + static_cast<std::size_t>(c - '0');
    }
    return value;
}

int hexDigit(char c)
{
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

// "68656c|6c6f0d|0a" -> {"hel", "lo\r", "\n"}. Everything is decoded before anything is
// written, so a typo in a test fails cleanly instead of producing half the output.
std::optional<std::vector<std::string>> decodePieces(std::string_view text)
{
    std::vector<std::string> pieces(1);
    int high = -1;
    for (char c : text) {
        if (c == '|') {
            if (high >= 0) {
                return std::nullopt;
            }
            pieces.emplace_back();
            continue;
        }
        const int digit = hexDigit(c);
        if (digit < 0) {
            return std::nullopt;
        }
        if (high < 0) {
            high = digit;
        } else {
            pieces.back().push_back(static_cast<char>((high << 4) | digit));
            high = -1;
        }
    }
    if (high >= 0) {
        return std::nullopt;
    }
    return pieces;
}

std::string toHex(std::string_view bytes)
{
    static const char digits[] = "0123456789abcdef";
    std::string text;
    text.reserve(bytes.size() * 2);
    for (char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        text.push_back(digits[b >> 4]);
        text.push_back(digits[b & 0xf]);
    }
    return text;
}

// Line k holds 99 letters, letter j being 'a' + (k + j) % 26, then '\n'; the last line is cut
// short to hit the exact size. Every line differs from its neighbours, so lost, repeated or
// reordered chunks show up when a test compares the capture against the same pattern.
std::string floodText(std::size_t size)
{
    std::string text;
    text.reserve(size);
    for (std::size_t k = 0; text.size() < size; ++k) {
        for (std::size_t j = 0; j < 99 && text.size() < size; ++j) {
            text.push_back(static_cast<char>('a' + (k + j) % 26));
        }
        if (text.size() < size) {
            text.push_back('\n');
        }
    }
    return text;
}

} // namespace

int main(int argc, char** argv)
{
#ifdef _WIN32
    // Text mode would turn every "\n" into "\r\n" and make the bytes platform-dependent.
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
#endif
    // Unbuffered, so each put() reaches the pipe as a single write of exactly those bytes
    // instead of being cut at the library's buffer size.
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    std::setvbuf(stderr, nullptr, _IONBF, 0);

    if (argc < 2) {
        return usage("no mode given");
    }
    const std::string_view mode = argv[1];

    if (mode == "silent") {
        return 0;
    }

    if (mode == "flood") {
        const auto size = argc == 3 ? parseSize(argv[2]) : std::nullopt;
        if (!size) {
            return usage("flood needs a byte count");
        }
        const std::string text = floodText(*size);
        put(stdout, text);
        return 0;
    }

    if (mode == "flood-marked") {
        const auto size = argc == 3 || argc == 4 ? parseSize(argv[2]) : std::nullopt;
        if (!size) {
            return usage("flood-marked needs a byte count");
        }
        std::string marked =
            "privateKey:FLOOD-PRIVATE\npublicKey:FLOOD-PUBLIC\npassword:FLOOD-PASSWORD\n";
        if (argc == 4) {
            std::FILE* file = std::fopen(argv[3], "rb");
            if (!file) {
                return usage("cannot read the marked lines' file");
            }
            marked.clear();
            char buffer[4096];
            for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, file)) > 0;) {
                marked.append(buffer, n);
            }
            std::fclose(file);
        }
        // The pattern repeats every 26 lines: writing whole periods as they are copied keeps
        // the child's own time small next to the reader's, which is what a bench times. The
        // reader gets to work at once, as with a tool that floods its output, and the child
        // never holds the whole flood: fresh memory is slow to touch on some machines.
        const std::string period = floodText(26 * 100);
        std::string block;
        while (block.size() + period.size() <= 64 * 1024) {
            block += period;
        }
        std::size_t written = 0;
        for (; written + block.size() <= *size; written += block.size()) {
            put(stdout, block);
        }
        std::string rest = block.substr(0, *size - written);
        if (*size > 0 && (rest.empty() ? block.back() : rest.back()) != '\n') {
            rest.push_back('\n');
        }
        put(stdout, rest + marked);
        return 0;
    }

    if (mode == "flood-stderr") {
        const auto size = argc == 3 ? parseSize(argv[2]) : std::nullopt;
        if (!size) {
            return usage("flood-stderr needs a byte count");
        }
        put(stderr, floodText(*size));
        return 1;
    }

    if (mode == "wide-stderr") {
        const auto count = argc == 3 ? parseSize(argv[2]) : std::nullopt;
        if (!count) {
            return usage("wide-stderr needs a character count");
        }
        std::string text;
        for (std::size_t i = 0; i < *count; ++i) {
            text += "\xe5\xaf\x86";
        }
        put(stderr, text);
        return 1;
    }

    if (mode == "flood-unbroken") {
        const auto size = argc == 3 ? parseSize(argv[2]) : std::nullopt;
        if (!size) {
            return usage("flood-unbroken needs a byte count");
        }
        std::string block(64 * 1024, 'x');
        for (std::size_t i = 0; i < block.size(); ++i) {
            block[i] = static_cast<char>('a' + i % 26);
        }
        for (std::size_t written = 0; written < *size; written += block.size()) {
            put(stdout, std::string_view(block).substr(0, std::min(block.size(), *size - written)));
        }
        return 0;
    }

    if (mode == "pieces") {
        put(stdout, "privateKey:ABC");
        pause(200);
        put(stdout, "DEF\n");
        pause(200);
        put(stdout, "publicKey:XYZ\n");
        return 0;
    }

    if (mode == "tail") {
        put(stdout, "line1\n");
        pause(300);
        put(stdout, "password:LAST\n");
        // No orderly shutdown: the last bytes and the exit reach the parent together.
        std::_Exit(0);
    }

    if (mode == "zeros") {
        static const char bytes[] = {'a',  'b',  'c', '\0', 'd', 'e', 'f',
                                     '\n', '\0', 'x', 'y',  'z', '\n'};
        put(stdout, std::string_view(bytes, sizeof bytes));
        return 0;
    }

    if (mode == "stderr") {
        put(stderr, "privateKey:ERR\nan error line\n");
        return 3;
    }

    if (mode == "bytes") {
        const auto pieces = argc == 3 ? decodePieces(argv[2]) : std::nullopt;
        if (!pieces) {
            return usage("bytes needs hex digit pairs, optionally split by '|'");
        }
        for (std::size_t i = 0; i < pieces->size(); ++i) {
            if (i > 0) {
                pause(150);
            }
            put(stdout, (*pieces)[i]);
        }
        return 0;
    }

    if (mode == "forever") {
        put(stdout, "started\n");
        for (;;) {
            pause(1000);
        }
    }

    if (mode == "args") {
        std::string text;
        for (int i = 2; i < argc; ++i) {
            text += "arg:" + std::to_string(i - 2) + ":" + toHex(argv[i]) + "\n";
        }
        text += "argc:" + std::to_string(argc - 2) + "\n";
        put(stdout, text);
        return 0;
    }

    return usage("unknown mode " + std::string(mode));
}
