// Speed and peak memory of SEPA documents with 100,000 credit transfers (pain.001.001.03):
// written as a stream, written through the banking layer's message, written order by order
// through one reused order of the message, and read back. Two layouts a hostile or careless
// program may produce are read as well: the smallest orders the reader accepts (only an
// amount), where "per_input_byte" is the memory reading needs per byte of the file, and one
// order per payment-information block, walked order by order through the message's orders.
// Peak memory is measured in a fresh process: the benchmark starts its own program again with
// REMITRA_SEPA_BENCH_CHILD naming the work, which runs once before main, writes its own peak
// resident set (VmHWM; the parent's rusage would include the parent's peak folded in at exec)
// to a result file and exits. "peak_MB" is that peak, "base_MB" the same for a process that
// does nothing, so peak_MB - base_MB is what the work itself needs.

#include "platform/bac/CoBACAccount.h"
#include "platform/bac/CoBACSepaMessage.h"
#include "platform/bac/IBACSepaOrder.h"
#include "platform/bac/IBACSepaOrders.h"
#include "platform/bac/sepa/TSepaDocument.h"
#include "platform/bac/sepa/TSepaXmlWriter.h"

#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <functional>
#include <string>

extern char** environ;

namespace
{
constexpr int Transfers = 100000;

const char* const ChildVariable = "REMITRA_SEPA_BENCH_CHILD";

// This process's peak resident set in MiB.
double OwnPeakMb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0; // in kB
    return 0;
}

// Peak resident set in MiB of this program started again for pWork ("write", "message",
// "orders", "read" or "none") on pPath; 0 when it could not be measured.
double PeakOfFreshProcess(const std::string& pWork, const QString& pPath)
{
    const QString resultPath = pPath + QStringLiteral(".peak");
    QFile::remove(resultPath);
    std::vector<std::string> environment;
    for (char** variable = environ; *variable; ++variable)
        environment.emplace_back(*variable);
    environment.push_back(std::string(ChildVariable) + "=" + pWork + "\t" + pPath.toStdString() +
                          "\t" + resultPath.toStdString());
    std::vector<char*> envp;
    for (std::string& variable : environment)
        envp.push_back(variable.data());
    envp.push_back(nullptr);
    char program[] = "/proc/self/exe";
    char* argv[] = {program, nullptr};
    pid_t child = 0;
    if (posix_spawn(&child, program, nullptr, nullptr, argv, envp.data()) != 0)
        return 0;
    int status = 0;
    if (waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status))
        return 0;
    QFile result(resultPath);
    return result.open(QIODevice::ReadOnly) ? result.readAll().toDouble() : 0;
}

// The payment of row pIndex: distinct account, name, reference and amount, as from a dataset.
void FillTransaction(TSepaTransaction& pTransaction, int pIndex)
{
    pTransaction.fEndToEndId = QStringLiteral("E2E-%1").arg(pIndex);
    pTransaction.fAmount = Currency::FromCents(100 + pIndex % 99991);
    pTransaction.fAgentBic = QStringLiteral("BYLADEM1001");
    pTransaction.fName = QStringLiteral("Empfaenger Nummer %1").arg(pIndex);
    pTransaction.fIban = QStringLiteral("DE") + QString::number(pIndex).rightJustified(20, u'0');
    pTransaction.fRemittance =
        QStringLiteral("Rechnung 2030-%1 Kundennummer %2").arg(pIndex).arg(pIndex * 7);
}

TSepaDocument HeaderDocument()
{
    TSepaDocument document(TSepaVersion::Pain00100103);
    document.fGroupHeader.fMsgId = QStringLiteral("BENCH-1");
    document.fGroupHeader.fCreationDateTime = QStringLiteral("2030-01-10T08:00:00");
    document.fGroupHeader.fInitiatorName = QStringLiteral("Verein Lindenhof");
    TSepaPaymentInfo& block = document.AddPaymentInfo();
    block.fName = QStringLiteral("Verein Lindenhof");
    block.fIban = QStringLiteral("DE89370400440532013000");
    block.fAgentBic = QStringLiteral("COBADEFFXXX");
    block.fRequestedDate = QDate(2030, 1, 15);
    // A streaming caller knows its totals beforehand (a count and a sum over the rows).
    Currency sum;
    for (int i = 0; i < Transfers; ++i)
        sum += Currency::FromCents(100 + i % 99991);
    document.fGroupHeader.fNbOfTxs = Transfers;
    document.fGroupHeader.fCtrlSum = sum;
    block.fNbOfTxs = Transfers;
    block.fCtrlSum = sum;
    return document;
}

void WriteStreamed(const QString& pPath)
{
    const TSepaDocument header = HeaderDocument();
    QFile file(pPath);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return;
    TSepaXmlWriter writer(&file, header.fVersion);
    writer.BeginDocument(header.fGroupHeader);
    writer.BeginPaymentInfo(header.fPaymentInfos.front());
    TSepaTransaction transaction;
    for (int i = 0; i < Transfers; ++i)
    {
        FillTransaction(transaction, i);
        writer.WriteTransaction(transaction);
    }
    writer.EndPaymentInfo();
    writer.EndDocument();
}

void WriteThroughMessage(const QString& pPath)
{
    std::shared_ptr<IBACSepaMessage1> message = CoBACSepaMessage::Create();
    message->SetDescriptor(QStringLiteral("pain.001.001.03"));
    std::shared_ptr<IBACAccount1> own = CoBACAccount::Create();
    own->SetIBAN(QStringLiteral("DE89370400440532013000"));
    own->SetBIC(QStringLiteral("COBADEFFXXX"));
    own->SetName1(QStringLiteral("Verein Lindenhof"));
    message->SetInitiatorAccount(own);
    message->SetExecutionDate(QDate(2030, 1, 15));
    const std::shared_ptr<IBACSepaOrders> orders = message->Orders();
    std::shared_ptr<IBACAccount1> other = CoBACAccount::Create();
    TSepaTransaction values;
    for (int i = 0; i < Transfers; ++i)
    {
        FillTransaction(values, i);
        const std::shared_ptr<IBACSepaOrder> order = orders->Add();
        other->SetIBAN(values.fIban);
        other->SetBIC(values.fAgentBic);
        other->SetName1(values.fName);
        order->SetOtherAccount(other);
        order->SetAmount(values.fAmount);
        order->SetPurpose(values.fRemittance);
        order->SetValue(QStringLiteral("/PmtId/EndToEndId"), values.fEndToEndId);
    }
    message->Complete();
    message->SaveToFile(pPath);
}

// The way the program's streamed SEPA file uses the banking layer: the message keeps one order,
// which is refilled for every booking; the order's own XML is appended to the file as it comes,
// between the head and the tail of the message's document.
void WriteOrderByOrder(const QString& pPath)
{
    std::shared_ptr<IBACSepaMessage1> message = CoBACSepaMessage::Create();
    message->SetDescriptor(QStringLiteral("pain.001.001.03"));
    std::shared_ptr<IBACAccount1> own = CoBACAccount::Create();
    own->SetIBAN(QStringLiteral("DE89370400440532013000"));
    own->SetBIC(QStringLiteral("COBADEFFXXX"));
    own->SetName1(QStringLiteral("Verein Lindenhof"));
    message->SetInitiatorAccount(own);
    message->SetExecutionDate(QDate(2030, 1, 15));
    const std::shared_ptr<IBACSepaOrder> order = message->Orders()->Add();
    std::shared_ptr<IBACAccount1> other = CoBACAccount::Create();
    QFile file(pPath);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return;
    TSepaTransaction values;
    QByteArray tail;
    for (int i = 0; i < Transfers; ++i)
    {
        FillTransaction(values, i);
        other->SetIBAN(values.fIban);
        other->SetBIC(values.fAgentBic);
        other->SetName1(values.fName);
        order->SetOtherAccount(other);
        order->SetAmount(values.fAmount);
        order->SetCurrencyCode(QStringLiteral("EUR"));
        order->SetPurpose(values.fRemittance);
        order->SetValue(QStringLiteral("/PmtId/EndToEndId"), values.fEndToEndId);
        const QByteArray transaction = order->XML().toUtf8();
        if (i == 0)
        {
            message->Complete();
            const QByteArray document = message->XML().toUtf8();
            const qsizetype open = document.indexOf("<CdtTrfTxInf>");
            const qsizetype close = document.indexOf("</CdtTrfTxInf>");
            file.write(document.left(open));
            tail = document.mid(close + qsizetype(sizeof("</CdtTrfTxInf>")) - 1);
        }
        file.write(transaction);
    }
    file.write(tail);
}

void Read(const QString& pPath)
{
    std::shared_ptr<IBACSepaMessage1> message = CoBACSepaMessage::Create();
    message->LoadFromFile(pPath);
    benchmark::DoNotOptimize(message->Orders()->Count());
}

// 100,000 orders of nothing but an amount, in one block (pPerBlock false) or one block each,
// without counts: nothing tells the reader beforehand how many there are.
void WriteMinimal(const QString& pPath, bool pPerBlock)
{
    QFile file(pPath);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return;
    file.write("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Document xmlns=\"urn:iso:std:iso:"
               "20022:tech:xsd:pain.001.001.03\"><CstmrCdtTrfInitn>");
    const QByteArray order =
        "<CdtTrfTxInf><Amt><InstdAmt Ccy=\"EUR\">1.00</InstdAmt></Amt></CdtTrfTxInf>\n";
    if (!pPerBlock)
        file.write("<PmtInf>");
    for (int i = 0; i < Transfers; ++i)
    {
        if (pPerBlock)
            file.write("<PmtInf>");
        file.write(order);
        if (pPerBlock)
            file.write("</PmtInf>");
    }
    if (!pPerBlock)
        file.write("</PmtInf>");
    file.write("</CstmrCdtTrfInitn></Document>\n");
}

void RunAndMeasure(benchmark::State& pState, const std::function<void()>& pWork,
                   const std::string& pName, const QString& pPath)
{
    for (auto _ : pState)
        pWork();
    pState.counters["peak_MB"] = PeakOfFreshProcess(pName, pPath);
    pState.counters["base_MB"] = PeakOfFreshProcess("none", pPath);
    pState.counters["transfers"] = Transfers;
}

// The child side of PeakOfFreshProcess: runs before main and never returns.
const bool ChildRun = [] {
    const char* value = std::getenv(ChildVariable);
    if (!value)
        return false;
    const QStringList parts = QString::fromLocal8Bit(value).split(u'\t');
    if (parts.size() != 3)
        std::_Exit(2);
    const QString& work = parts[0];
    if (work == u"write")
        WriteStreamed(parts[1]);
    else if (work == u"message")
        WriteThroughMessage(parts[1]);
    else if (work == u"orders")
        WriteOrderByOrder(parts[1]);
    else if (work == u"read")
        Read(parts[1]);
    else if (work == u"walk")
    {
        std::shared_ptr<IBACSepaMessage1> message = CoBACSepaMessage::Create();
        message->LoadFromFile(parts[1]);
        const int count = message->Orders()->Count();
        for (int i = 0; i < count; ++i)
            benchmark::DoNotOptimize(message->Orders()->Item(i)->Amount());
    }
    QFile result(parts[2]);
    if (!result.open(QIODevice::WriteOnly))
        std::_Exit(3);
    result.write(QByteArray::number(OwnPeakMb()));
    result.close();
    std::_Exit(0);
}();

void BM_SepaWriteStreamed100k(benchmark::State& pState)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("pain.001.001.03.xml"));
    RunAndMeasure(
        pState, [&] { WriteStreamed(path); }, "write", path);
    pState.counters["file_MB"] = double(QFile(path).size()) / (1024.0 * 1024.0);
}

void BM_SepaWriteThroughMessage100k(benchmark::State& pState)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("pain.001.001.03.xml"));
    RunAndMeasure(
        pState, [&] { WriteThroughMessage(path); }, "message", path);
}

void BM_SepaWriteOrderByOrder100k(benchmark::State& pState)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("pain.001.001.03.xml"));
    RunAndMeasure(
        pState, [&] { WriteOrderByOrder(path); }, "orders", path);
}

void BM_SepaRead100k(benchmark::State& pState)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("pain.001.001.03.xml"));
    WriteStreamed(path);
    RunAndMeasure(
        pState, [&] { Read(path); }, "read", path);
    const double fileMb = double(QFile(path).size()) / (1024.0 * 1024.0);
    pState.counters["file_MB"] = fileMb;
    pState.counters["per_input_byte"] =
        (pState.counters["peak_MB"] - pState.counters["base_MB"]) / fileMb;
}
void BM_SepaReadMinimalOrders100k(benchmark::State& pState)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("minimal.xml"));
    WriteMinimal(path, false);
    RunAndMeasure(
        pState, [&] { Read(path); }, "read", path);
    const double fileMb = double(QFile(path).size()) / (1024.0 * 1024.0);
    pState.counters["file_MB"] = fileMb;
    pState.counters["per_input_byte"] =
        (pState.counters["peak_MB"] - pState.counters["base_MB"]) / fileMb;
}

// Every order reached through the message's orders, one call each, the way an importer asks.
void BM_SepaWalkOrdersOnePerBlock100k(benchmark::State& pState)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("blocks.xml"));
    WriteMinimal(path, true);
    std::shared_ptr<IBACSepaMessage1> message = CoBACSepaMessage::Create();
    message->LoadFromFile(path);
    for (auto _ : pState)
    {
        const int count = message->Orders()->Count();
        for (int i = 0; i < count; ++i)
            benchmark::DoNotOptimize(message->Orders()->Item(i)->Amount());
    }
    pState.counters["orders"] = Transfers;
    pState.counters["peak_MB"] = PeakOfFreshProcess("walk", path);
    pState.counters["base_MB"] = PeakOfFreshProcess("none", path);
    const double fileMb = double(QFile(path).size()) / (1024.0 * 1024.0);
    pState.counters["per_input_byte"] =
        (pState.counters["peak_MB"] - pState.counters["base_MB"]) / fileMb;
}
} // namespace

BENCHMARK(BM_SepaWriteStreamed100k)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_SepaWriteThroughMessage100k)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_SepaWriteOrderByOrder100k)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_SepaRead100k)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_SepaReadMinimalOrders100k)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_SepaWalkOrdersOnePerBlock100k)->Unit(benchmark::kMillisecond)->Iterations(3);
