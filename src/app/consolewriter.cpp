/*
 * Passes the UTF-8 bytes of a text stream to the Windows console as UTF-16. open() hands back a
 * device ready for writing, or null when there is no console, and writeData() then decodes and
 * sends each piece.
 */
#include "consolewriter.h"

#include <QTextCodec>

#ifdef Q_OS_WIN
#include <windows.h>
#endif

ConsoleWriter::ConsoleWriter(void *console)
    : handle(console)
    , decoder(QTextCodec::codecForName("UTF-8")->makeDecoder())
{
}

ConsoleWriter::~ConsoleWriter() = default;

std::unique_ptr<ConsoleWriter> ConsoleWriter::open(Stream stream)
{
#ifdef Q_OS_WIN
    HANDLE console = GetStdHandle(stream == Stream::Output ? STD_OUTPUT_HANDLE : STD_ERROR_HANDLE);
    DWORD mode = 0;
    if (console == INVALID_HANDLE_VALUE || console == nullptr || !GetConsoleMode(console, &mode))
        return nullptr;
    std::unique_ptr<ConsoleWriter> writer(new ConsoleWriter(console));
    // Qualified because the static open(Stream) hides the base class's; Text mode turns "\n" into
    // "\r\n" on Windows.
    writer->QIODevice::open(QIODevice::WriteOnly | QIODevice::Text | QIODevice::Unbuffered);
    return writer;
#else
    Q_UNUSED(stream)
    return nullptr;
#endif
}

qint64 ConsoleWriter::readData(char *, qint64)
{
    return -1;
}

qint64 ConsoleWriter::writeData(const char *data, qint64 size)
{
#ifdef Q_OS_WIN
    const QString text = decoder->toUnicode(data, int(size));
    const auto *wide = reinterpret_cast<const wchar_t *>(text.utf16());
    int left = text.size();
    // WriteConsoleW may take fewer units than asked, so the rest is sent again; zero written
    // counts as failure, or the loop would never end.
    while (left > 0) {
        DWORD written = 0;
        if (!WriteConsoleW(handle, wide, DWORD(left), &written, nullptr) || written == 0)
            return -1;
        wide += written;
        left -= int(written);
    }
    // Counted in bytes received, not UTF-16 units: "é" comes in as 2 bytes, goes out as 1 unit and
    // gives 2.
    return size;
#else
    Q_UNUSED(data)
    return size;
#endif
}
