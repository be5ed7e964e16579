#pragma once
// Test helper: for one scope, no file of this process may grow past `bytes`;
// a write beyond fails with EFBIG as a full disk fails with ENOSPC (the signal
// the kernel sends with it is ignored meanwhile). Everything is put back at the
// end of the scope.
#include <sys/resource.h>

#include <csignal>

namespace testing_support
{

class FileSizeLimit
{
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        m_oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &m_old);
        rlimit limit = m_old;
        limit.rlim_cur = bytes;
        m_set = setrlimit(RLIMIT_FSIZE, &limit) == 0;
    }
    ~FileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &m_old);
        std::signal(SIGXFSZ, m_oldHandler);
    }
    // Whether the limit is in force.
    bool IsSet() const { return m_set; }

    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit m_old;
    void (*m_oldHandler)(int);
    bool m_set;
};

} // namespace testing_support
