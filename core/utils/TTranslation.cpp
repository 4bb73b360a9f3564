/*
 * Installs a Qt translation file at most once until Finalize, keeping its state in a mutex-guarded
 * function-local static. The file is installed only when its FileVersion text matches the
 * executable's. Initialize derives the file name and InitializeFrom checks and installs the file.
 * GetStringResource and IsTranslationAvailable read the installed translator, and Finalize removes
 * it so a new Initialize can start.
 */
#include "core/utils/TTranslation.h"

#include "core/utils/TSystem.h"
#include "core/utils/TVersion.h"

#include <QCoreApplication>
#include <QFile>
#include <QMutex>
#include <QTranslator>

#include <memory>

namespace
{
struct TTranslationState
{
    QMutex lock;
    bool done = false;
    std::unique_ptr<QTranslator> translator;
};

TTranslationState& State()
{
    // A function-local static is created on first use, so any call order finds the state ready.
    static TTranslationState state;
    return state;
}
} // namespace

void TTranslation::Initialize()
{
    QString path = TSystem::GetExecutingFile();
    // A program file that is gone (replaced while it runs) has no path, and so no translation
    // beside it; an empty name is never a file.
    if (!path.isEmpty())
    {
        // Example: /opt/app/prog.exe gives /opt/app/prog.de, and /opt/app/prog also gives
        // /opt/app/prog.de.
        if (path.endsWith(QStringLiteral(".exe"), Qt::CaseInsensitive))
            path.chop(4);
        path += QStringLiteral(".de");
    }
    InitializeFrom(path);
}

void TTranslation::InitializeFrom(const QString& pTranslationFile)
{
    TTranslationState& state = State();
    QMutexLocker locker(&state.lock);
    // Without an application object nothing is marked done, so a later call can still install.
    // After the first attempt with one, even a failed attempt, later calls return at once until
    // Finalize.
    if (state.done || !QCoreApplication::instance())
        return;
    state.done = true;
    if (!QFile::exists(pTranslationFile))
        return;
    auto translator = std::make_unique<QTranslator>();
    if (!translator->load(pTranslationFile))
        return;
    const QString version = translator->translate("TTranslation", "FileVersion");
    // A missing or different version leaves no translator, so IsTranslationAvailable stays false
    // and GetStringResource returns empty.
    if (TVersion::Parse(version) != TVersion::Parse(TVersion::GetFileInfo(fiFileVersion, {}, true)))
        return;
    QCoreApplication::installTranslator(translator.get());
    // Kept in the state, since the application holds only a pointer to the installed translator.
    state.translator = std::move(translator);
}

QString TTranslation::GetStringResource(int pResourceID)
{
    TTranslationState& state = State();
    QMutexLocker locker(&state.lock);
    if (!state.translator)
        return {};
    return state.translator->translate("StringResources", QByteArray::number(pResourceID))
        .left(255);
}

bool TTranslation::IsTranslationAvailable()
{
    TTranslationState& state = State();
    QMutexLocker locker(&state.lock);
    return state.translator != nullptr;
}

void TTranslation::Finalize()
{
    TTranslationState& state = State();
    QMutexLocker locker(&state.lock);
    if (state.translator)
        QCoreApplication::removeTranslator(state.translator.get());
    state.translator.reset();
    state.done = false;
}
