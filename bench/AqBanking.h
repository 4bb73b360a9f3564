#pragma once

// AqBanking as the benchmarks' peer: its banking object, and its context of transfers as a program
// hands it its orders.

#include "bench/BenchProgram.h"
#include "bench/RoadTransfers.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QString>

#include <aqbanking/banking.h>
#include <aqbanking/banking_imex.h>
#include <aqbanking/types/imexporter_context.h>
#include <aqbanking/types/transaction.h>
#include <gwenhywfar/gui.h>
#include <gwenhywfar/gwenhywfar.h>

#include <malloc.h>
#include <unistd.h>

// AqBanking's context of pCount transfers from one account, as a program hands it its orders.
inline AB_IMEXPORTER_CONTEXT* AqBankingTransfers(int pCount)
{
    AB_IMEXPORTER_CONTEXT* context = AB_ImExporterContext_new();
    GWEN_DATE* date = GWEN_Date_fromString("20270115");
    for (int i = 0; i < pCount; ++i)
    {
        AB_TRANSACTION* t = AB_Transaction_new();
        AB_Transaction_SetType(t, AB_Transaction_TypeTransfer);
        AB_Transaction_SetCommand(t, AB_Transaction_CommandSepaTransfer);
        AB_Transaction_SetLocalIban(t, "DE02120300000000202051");
        AB_Transaction_SetLocalBic(t, "BYLADEM1001");
        AB_Transaction_SetLocalName(t, "Verein");
        AB_Transaction_SetRemoteIban(t, "DE89370400440532013000");
        AB_Transaction_SetRemoteBic(t, "COBADEFFXXX");
        AB_Transaction_SetRemoteName(t, QByteArray("Empfaenger ").append(QByteArray::number(i)));
        AB_VALUE* value = AB_Value_fromDouble(10.0 + i % 1000);
        AB_Value_SetCurrency(value, "EUR");
        AB_Transaction_SetValue(t, value);
        AB_Value_free(value);
        AB_Transaction_SetPurpose(t, QByteArray("Rechnung ").append(QByteArray::number(i)));
        AB_Transaction_SetEndToEndReference(t, QByteArray("E2E-").append(QByteArray::number(i)));
        AB_Transaction_SetDate(t, date);
        AB_ImExporterContext_AddTransaction(context, t);
    }
    GWEN_Date_free(date);
    return context;
}

// AqBanking's one banking object for a benchmark, started in pFolder; null when it does not start.
struct TAqBanking
{
    explicit TAqBanking(const QString& pFolder)
    {
        GWEN_Init();
        Gui = GWEN_Gui_new();
        GWEN_Gui_SetGui(Gui);
        QDir().mkpath(pFolder);
        Banking = AB_Banking_new("remitra-bench", pFolder.toUtf8().constData(), 0);
        if (AB_Banking_Init(Banking) < 0)
        {
            AB_Banking_free(Banking);
            Banking = nullptr;
        }
    }
    ~TAqBanking()
    {
        if (Banking)
        {
            AB_Banking_Fini(Banking);
            AB_Banking_free(Banking);
        }
        GWEN_Gui_SetGui(nullptr);
        GWEN_Gui_free(Gui);
    }
    TAqBanking(const TAqBanking&) = delete;
    TAqBanking& operator=(const TAqBanking&) = delete;

    GWEN_GUI* Gui = nullptr;
    AB_BANKING* Banking = nullptr;
};

// AqBanking's context of the valid rows of pRows, from the account of the benchmarks' database.
inline AB_IMEXPORTER_CONTEXT* AqBankingTransfers(const QList<TRoadTransfer>& pRows)
{
    AB_IMEXPORTER_CONTEXT* context = AB_ImExporterContext_new();
    int number = 0;
    for (const TRoadTransfer& row : pRows)
    {
        if (row.Faulty())
            continue;
        AB_TRANSACTION* t = AB_Transaction_new();
        AB_Transaction_SetType(t, AB_Transaction_TypeTransfer);
        AB_Transaction_SetCommand(t, AB_Transaction_CommandSepaTransfer);
        AB_Transaction_SetLocalIban(t, "DE89370400440532013000");
        AB_Transaction_SetLocalBic(t, "COBADEFFXXX");
        AB_Transaction_SetLocalName(t, "Verein");
        AB_Transaction_SetRemoteIban(t, row.IBAN.toUtf8().constData());
        AB_Transaction_SetRemoteBic(t, row.BIC.toUtf8().constData());
        AB_Transaction_SetRemoteName(t, row.Name().toUtf8().constData());
        AB_VALUE* value = AB_Value_fromDouble(double(row.Cents) / 100.0);
        AB_Value_SetCurrency(value, "EUR");
        AB_Transaction_SetValue(t, value);
        AB_Value_free(value);
        AB_Transaction_SetPurpose(t, (row.Purpose1 + u'\n' + row.Purpose2).toUtf8().constData());
        AB_Transaction_SetEndToEndReference(
            t, QByteArray("E2E-").append(QByteArray::number(++number)));
        GWEN_DATE* date = GWEN_Date_fromString(
            row.Due.toString(QStringLiteral("yyyyMMdd")).toLatin1().constData());
        AB_Transaction_SetDate(t, date);
        GWEN_Date_free(date);
        AB_ImExporterContext_AddTransaction(context, t);
    }
    return context;
}

// AqBanking's reading of the rows of WriteRoadCSV: its CSV importer with a profile of those
// columns.
inline QString WriteAqBankingRoadProfile(const QString& pFolder)
{
    const QString path = pFolder + QStringLiteral("/remitra-road.conf");
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(R"(char name="remitra-road"
char shortDescr="remitra-road"
char longDescr="The transfers of the road benchmarks"
int import="1"
int export="0"
char type="csv"
char groupNames="transaction", "transfer", "debitnote", "line"
char dateFormat="DD.MM.YYYY"
int utc="0"
char valueFormat="float"
char commaThousands="."
char commaDecimal=","
int usePosNegField="0"
int defaultIsPositive="1"
params {
  int ignoreLines="0"
  quote="0"
  title="1"
  delimiter=";"
  columns {
    1="remoteName[0]"
    2="remoteName[1]"
    3="remoteIban"
    4="remoteBic"
    5="value/value"
    6="date"
    7="purpose[0]"
    8="purpose[1]"
  }
}
)");
    return path;
}

// What one writer leaves behind is cleared before the other starts: its file data still waiting
// for the disk (the kernel would make the next writer wait for it), and its freed memory, which
// the allocator would otherwise sort through at the next writer's first larger requests.
inline void ClearAfter(const QString& pPath)
{
    QFile file(pPath);
    if (file.open(QIODevice::ReadOnly))
        ::fdatasync(file.handle());
    ::malloc_trim(0);
}

// aqbanking-cli, AqBanking as its user runs it: the command-line tool started as a process and
// timed from outside, from its start to its end, with a fresh settings folder and a fresh HOME for
// every run (it takes its settings from -D, not from HOME), so that no earlier run's settings help
// it. Empty when the tool is not installed (Debian: aqbanking-tools).
inline QString AqBankingCliPath()
{
    return QStandardPaths::findExecutable(QStringLiteral("aqbanking-cli"));
}

// One run of aqbanking-cli with pArguments after its settings folder, which is pFolder emptied.
inline TMeasuredRun RunAqBankingCli(const QString& pFolder, const QStringList& pArguments)
{
    QDir(pFolder).removeRecursively();
    QDir().mkpath(pFolder);
    const QByteArray home = qgetenv("HOME");
    ::setenv("HOME", QFile::encodeName(pFolder).constData(), 1);
    TMeasuredRun run = RunMeasuredProgram(
        AqBankingCliPath(), QStringList{"-D", pFolder + QStringLiteral("/settings")} + pArguments,
        pFolder + QStringLiteral(".stderr"));
    ::setenv("HOME", home.constData(), 1);
    return run;
}
