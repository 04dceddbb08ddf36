#ifndef FILESIZECAP_H
#define FILESIZECAP_H

// A full disk, as far as this process can tell: the files it writes (and
// those of the programs it starts from then on) cannot grow past a cap, and
// a write that would is refused instead of ending the process.

#include <QtGlobal>

#ifdef Q_OS_UNIX
#include <csignal>
#include <sys/resource.h>
#endif

class FileSizeCap
{
public:
    FileSizeCap() = default;
    FileSizeCap(const FileSizeCap &) = delete;
    FileSizeCap &operator=(const FileSizeCap &) = delete;
    ~FileSizeCap() { release(); }

#ifdef Q_OS_UNIX
    bool apply(qint64 bytes)
    {
        if (active)
            return true;
        previousHandler = std::signal(SIGXFSZ, SIG_IGN); // fail the write, keep the process
        getrlimit(RLIMIT_FSIZE, &saved);
        rlimit capped = saved;
        capped.rlim_cur = rlim_t(bytes);
        active = setrlimit(RLIMIT_FSIZE, &capped) == 0;
        return active;
    }
    void release()
    {
        if (!active)
            return;
        setrlimit(RLIMIT_FSIZE, &saved);
        std::signal(SIGXFSZ, previousHandler);
        active = false;
    }

private:
    rlimit saved{};
    void (*previousHandler)(int) = SIG_DFL;
#else
    bool apply(qint64) { return false; }
    void release() {}

private:
#endif
    bool active = false;
};

#endif // FILESIZECAP_H
