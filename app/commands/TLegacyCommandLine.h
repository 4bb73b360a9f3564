#pragma once

#include <QString>
#include <QStringList>

#include <functional>

class TCommandExecutor;

// The program's one entry for command lines: decides between the command dialect and the older
// switch dialect ("/WRITESEPA", "/IMPORT", "/KONTO", ...) and runs the one that applies. The switch
// dialect refuses with a German message and an exit code at the first fault and always ends the
// program. Switches that belong to the start-up and the libraries ("/DEBUGLOG", "/NOSPLASH", ...)
// are no command line of their own.
class TLegacyCommandLine
{
public:
    // pParameters: the process's parameters, the program path first.
    TLegacyCommandLine(TCommandExecutor& pExecutor, QStringList pParameters);

    // True when the program is to end now. pBeforeCommandDialect runs when the command dialect
    // is chosen, before it starts (the start-up hides its splash there).
    bool HandleCommandLineLegacy(const std::function<void()>& pBeforeCommandDialect = {});

    // Whether the parameters hold anything but start-up and library switches.
    static bool HasOwnArguments(const QStringList& pParameters);
    // The legacy dialect's reading of a target entry: the folder, and the file name (empty when
    // the entry names a folder only).
    static void SplitTarget(const QString& pEntry, QString& pFolder, QString& pFileName);

private:
    bool RunCommandDialect(const std::function<void()>& pBeforeCommandDialect);
    void RunSwitchDialect();
    // Shows the message and sets the exit code; the dialect ends after it.
    static void Refuse(const QString& pMessage, int pExitCode);

    bool Has(const QString& pSwitch) const;
    // Index of the switch in the argument list, -1 when absent.
    int IndexOf(const QString& pSwitch) const;
    // The entry after the switch when it does not begin with "/", in its typed letter case.
    bool ValueAfter(const QString& pSwitch, QString& pValue) const;
    // The entries after the switch up to the next one beginning with "/", in typed letter case.
    QStringList EntriesAfter(const QString& pSwitch) const;

    bool Import();
    void BalanceQuery();
    bool CheckPmtInfId(const QString& pId) const;
    // Reads a target entry: false after refusing with 501.
    bool ResolveTarget(const QString& pEntry, QString& pFolder, QString& pFileName) const;
    // A file is written only of open bookings of a given type: false after refusing.
    bool CanWriteFile() const;
    void WriteDTA();
    void WriteSEPA();
    void WriteHBCI();

    TCommandExecutor& fExecutor;
    QStringList fTyped;
    QStringList fUpper;
    bool fTypeGiven = false;
    int fBookingType = 0;
    int fMandateType = -1;
};
