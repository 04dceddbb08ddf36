#ifndef CONSOLEWRITER_H
#define CONSOLEWRITER_H

#include <QIODevice>
#include <QTextDecoder>

#include <memory>

// A Windows console as a device for a text stream in UTF-8: the text goes
// through the console's wide-character interface, so accents show whatever
// code page the console has. A pipe or a file is no console: the stream
// writes there in the ANSI code page, as Windows programs do.
class ConsoleWriter : public QIODevice
{
public:
    enum class Stream { Output, Error };

    // The console behind standard output or error; null when that is no
    // console (and on any other system than Windows).
    static std::unique_ptr<ConsoleWriter> open(Stream stream);

    ~ConsoleWriter() override;

    bool isSequential() const override { return true; }

protected:
    qint64 readData(char *data, qint64 maxSize) override;
    qint64 writeData(const char *data, qint64 size) override;

private:
    explicit ConsoleWriter(void *handle);

    void *handle;
    // A character cut between two writes is decoded whole.
    std::unique_ptr<QTextDecoder> decoder;
};

#endif // CONSOLEWRITER_H
