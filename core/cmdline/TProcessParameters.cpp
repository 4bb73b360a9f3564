/*
 * Reads the process's parameters once from /proc/self/cmdline and caches them, while a list given
 * to Set takes their place until Reset. All access goes through one mutex-guarded state, and the
 * count, index, command-line and switch helpers each work on the copy Get returns. The log form
 * masks the value after a password switch and any password inside a connection string.
 */
#include "core/cmdline/TProcessParameters.h"

#include "core/utils/MaskPasswords.h"

#include <QCoreApplication>
#include <QFile>
#include <QMutex>

#include <optional>

namespace
{
struct TParameterState
{
    QMutex lock;
    // Set by Set and cleared by Reset; while present, Get returns it and ignores the process's
    // parameters.
    std::optional<QStringList> overridden;
    // Filled on the first Get without an override and kept from then on; Reset does not clear it.
    std::optional<QStringList> fromProcess;
};

TParameterState& State()
{
    static TParameterState state;
    return state;
}

QStringList ReadProcessParameters()
{
    QFile file(QStringLiteral("/proc/self/cmdline"));
    QStringList result;
    if (file.open(QIODevice::ReadOnly))
    {
        const QByteArray raw = file.readAll();
        // Every argument ends with a NUL, the last one included.
        for (const QByteArray& part : raw.split('\0'))
            result << QString::fromLocal8Bit(part);
        // Splitting "a\0b\0" gives "a", "b" and an empty last part, which this drops.
        if (!result.isEmpty() && raw.endsWith('\0'))
            result.removeLast();
    }
    // When the file gives nothing, this falls back to Qt's argument list, which needs an
    // application object.
    if (result.isEmpty() && QCoreApplication::instance())
        result = QCoreApplication::arguments();
    return result;
}
} // namespace

QStringList TProcessParameters::Get()
{
    TParameterState& state = State();
    QMutexLocker locker(&state.lock);
    if (state.overridden)
        return *state.overridden;
    if (!state.fromProcess)
        state.fromProcess = ReadProcessParameters();
    return *state.fromProcess;
}

void TProcessParameters::Set(const QStringList& pParameters)
{
    TParameterState& state = State();
    QMutexLocker locker(&state.lock);
    state.overridden = pParameters;
}

void TProcessParameters::Reset()
{
    TParameterState& state = State();
    QMutexLocker locker(&state.lock);
    state.overridden.reset();
}

int TProcessParameters::ParamCount()
{
    // Parameter 0 is the program path, so a list of one parameter or none gives 0.
    return qMax(0, int(Get().size()) - 1);
}

QString TProcessParameters::ParamStr(int pIndex)
{
    const QStringList parameters = Get();
    return pIndex >= 0 && pIndex < parameters.size() ? parameters.at(pIndex) : QString();
}

namespace
{
QString JoinQuoted(const QStringList& pParameters)
{
    QStringList quoted;
    // An empty parameter becomes "" so that it still counts as one parameter.
    for (const QString& parameter : pParameters)
        quoted << (parameter.isEmpty() || parameter.contains(u' ') ? u'"' + parameter + u'"'
                                                                   : parameter);
    return quoted.join(u' ');
}
} // namespace

QString TProcessParameters::CommandLine()
{
    return JoinQuoted(Get());
}

QString TProcessParameters::CommandLineForLog()
{
    QStringList parameters = Get();
    // Stops before the last parameter, so a masked switch always has a value after it; ++i then
    // steps over the masked value. Example: "-password secret" becomes "-password *****".
    for (qsizetype i = 1; i + 1 < parameters.size(); ++i)
    {
        const QString& parameter = parameters.at(i);
        if ((parameter.startsWith(u'/') || parameter.startsWith(u'-')) &&
            QStringView(parameter).mid(1).compare(QLatin1String("PASSWORD"), Qt::CaseInsensitive) ==
                0)
            parameters[++i] = QStringLiteral("*****");
    }
    // A connection string given as a value keeps its keys but not its password.
    return MaskPasswords(JoinQuoted(parameters));
}

bool FindCmdLineSwitch(const QString& pName)
{
    const QStringList parameters = TProcessParameters::Get();
    // Starts at 1, so the program path is never taken for a switch.
    for (qsizetype i = 1; i < parameters.size(); ++i)
    {
        const QString& parameter = parameters.at(i);
        if ((parameter.startsWith(u'/') || parameter.startsWith(u'-')) &&
            QStringView(parameter).mid(1).compare(pName, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}
