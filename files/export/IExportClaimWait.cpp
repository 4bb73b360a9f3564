/*
 * Hands out the process-wide wait that an export uses while another export holds the database's
 * lock, and names a wait's length. A static pointer keeps what SetService installs; Service
 * returns it, or else one shared console wait that writes a line to standard error.
 */
#include "files/export/IExportClaimWait.h"

#include <QString>
#include <QThread>

#include <cstdio>

namespace
{
// A run without a window: one line where the calling script sees it, so that a silent minute is
// not taken for a hang.
class TConsoleExportClaimWait : public IExportClaimWait
{
public:
    void Begin(int pWaitSeconds) override
    {
        const QByteArray line =
            QStringLiteral("Ein anderer Export aus dieser Datenbank läuft gerade; es wird bis zu "
                           "%1 gewartet …\n")
                .arg(SecondsText(pWaitSeconds))
                .toUtf8();
        std::fwrite(line.constData(), 1, size_t(line.size()), stderr);
        std::fflush(stderr);
    }
    bool Pause(int pMilliseconds) override
    {
        QThread::msleep(pMilliseconds);
        // Never reports a give-up, so a console wait ends only when the lock is had or the time
        // runs out.
        return true;
    }
    void End() override {}
};

std::shared_ptr<IExportClaimWait>& Holder()
{
    static std::shared_ptr<IExportClaimWait> service;
    return service;
}
} // namespace

QString IExportClaimWait::SecondsText(int pSeconds)
{
    // SecondsText(1) gives "1 Sekunde"; 0 or 60 give "0 Sekunden" or "60 Sekunden".
    return pSeconds == 1 ? QStringLiteral("1 Sekunde") : QStringLiteral("%1 Sekunden").arg(pSeconds);
}

void IExportClaimWait::SetService(std::shared_ptr<IExportClaimWait> pService)
{
    Holder() = std::move(pService);
}

std::shared_ptr<IExportClaimWait> IExportClaimWait::Service()
{
    static const std::shared_ptr<IExportClaimWait> console =
        std::make_shared<TConsoleExportClaimWait>();
    return Holder() ? Holder() : console;
}
