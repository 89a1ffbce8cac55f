/*
 * Drives one run of the program for end-to-end tests. The constructor builds the environment and
 * starts the program through the sandbox's ip program. Every wait polls in 50 ms steps through
 * pause, which ends the wait early once the process has exited. Readiness, write counts and mapped
 * files are read from the process's /proc entries, so they are only meaningful while it runs.
 * Standard error is gathered in m_stderr across calls, and the destructor kills a run that is
 * still going.
 */
#include "support/e2e/ProgramRun.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>

#include <csignal>

namespace {

constexpr int kPollMs = 50;

// Whether the process has a handler for `signal` (the SigCgt mask of its status).
bool catchesSignal(qint64 pid, int signal)
{
    // Without a readable status file, for instance once the process is gone, the signal counts as
    // not caught.
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return false;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (!line.startsWith("SigCgt:"))
            continue;
        bool ok = false;
        const quint64 mask = line.mid(7).trimmed().toULongLong(&ok, 16);
        // Signal n is bit n-1 of the hex mask: SIGTERM, 15, is bit 14, so a handler shows as
        // 0x4000 in the mask.
        return ok && (mask & (quint64(1) << (signal - 1))) != 0;
    }
    return false;
}

QProcessEnvironment cacheIntervalEnvironment(int ms)
{
    QProcessEnvironment env;
    env.insert(QStringLiteral("NETZPEGEL_CACHE_INTERVAL_MS"), QString::number(ms));
    return env;
}

} // namespace

ProgramRun::ProgramRun(const NetnsSandbox& sandbox, const QString& home, int cacheIntervalMs)
    : ProgramRun(sandbox, home, QStringLiteral(NETZPEGEL_EXE), cacheIntervalEnvironment(cacheIntervalMs))
{
}

ProgramRun::ProgramRun(const NetnsSandbox& sandbox, const QString& home, const QString& executable,
                       const QProcessEnvironment& environment, const QStringList& arguments)
{
    // Defaults first, then each caller variable overrides one; an empty value removes the
    // variable, so NETZPEGEL_HOME can be unset entirely.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("NETZPEGEL_HOME"), QDir(home).absolutePath());
    env.insert(QStringLiteral("NETZPEGEL_NO_DIALOGS"), QStringLiteral("1"));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("NETZPEGEL_CACHE_INTERVAL_MS"), QStringLiteral("100"));
    for (const QString& key : environment.keys()) {
        if (environment.value(key).isEmpty())
            env.remove(key);
        else
            env.insert(key, environment.value(key));
    }
    m_process.setProcessEnvironment(env);
    m_process.setProcessChannelMode(QProcess::SeparateChannels);
    // `ip netns exec` replaces itself with the program: the pid is the program's.
    m_process.start(sandbox.ipProgram(), sandbox.execArguments(executable, arguments));
    // A failed start is not reported here; running() then stays false and every later wait returns
    // false.
    m_process.waitForStarted(kWaitMs);
}

ProgramRun::~ProgramRun()
{
    if (running()) {
        m_process.kill();
        m_process.waitForFinished(kWaitMs);
    }
}

bool ProgramRun::pause()
{
    if (!running())
        return false;
    // waitForFinished is true once the process ended, so the inverted result is false then;
    // otherwise it serves as a 50 ms sleep.
    return !m_process.waitForFinished(kPollMs);
}

bool ProgramRun::waitUntilReady()
{
    const QDeadlineTimer deadline(kWaitMs);
    while (!deadline.hasExpired()) {
        // Polls the kernel's SigCgt mask until SIGTERM has a handler.
        if (running() && catchesSignal(pid(), SIGTERM))
            return true;
        if (!pause())
            return false;
    }
    return false;
}

bool ProgramRun::waitUntil(const std::function<bool()>& condition, int ms)
{
    const QDeadlineTimer deadline(ms);
    while (!deadline.hasExpired()) {
        if (condition())
            return true;
        if (!pause())
            return false;
    }
    return false;
}

bool ProgramRun::runFor(int ms)
{
    const QDeadlineTimer deadline(ms);
    while (!deadline.hasExpired())
        if (!pause())
            return false;
    return true;
}

bool ProgramRun::terminate()
{
    if (running())
        ::kill(static_cast<pid_t>(pid()), SIGTERM);
    return waitForExit();
}

bool ProgramRun::kill()
{
    if (running())
        m_process.kill();
    return waitForExit();
}

bool ProgramRun::waitForExit()
{
    // An already ended run counts as ended.
    return !running() || m_process.waitForFinished(kWaitMs);
}

bool ProgramRun::exitedCleanly() const
{
    return !running() && m_process.exitStatus() == QProcess::NormalExit && m_process.exitCode() == 0;
}

QString ProgramRun::errorOutput()
{
    // Appends what was read, so repeated calls return everything written so far.
    m_stderr += m_process.readAllStandardError();
    return QString::fromUtf8(m_stderr);
}

bool ProgramRun::hasMapped(const QString& name) const
{
    QFile maps(QStringLiteral("/proc/%1/maps").arg(pid()));
    return maps.open(QIODevice::ReadOnly) && QString::fromUtf8(maps.readAll()).contains(name);
}

qint64 ProgramRun::writeCalls() const
{
    QFile io(QStringLiteral("/proc/%1/io").arg(pid()));
    if (!io.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : io.readAll().split('\n'))
        if (line.startsWith("syscw:"))
            return line.mid(6).trimmed().toLongLong();
    return -1;
}
