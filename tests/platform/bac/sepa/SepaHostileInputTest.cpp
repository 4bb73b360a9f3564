/*
 * Checks that the SEPA message loader refuses documents with a DOCTYPE, both from text and from a
 * file: nested entity expansion, one huge entity referenced many times, and an external entity. It
 * also checks that broken encodings from other programs give a readable error. Each load runs
 * inside StandardErrorOf, which points file descriptor 2 at a temporary file, so the tests can
 * demand that nothing reaches standard error. Refused loads must throw the component's
 * EOleException with the reason and leave the message's earlier order untouched.
 */
#include "core/errors/Exceptions.h"
#include "platform/bac/CoBACSepaMessage.h"
#include "platform/bac/IBACSepaOrder.h"
#include "platform/bac/IBACSepaOrders.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <functional>

namespace
{
const char* const Head = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
// %1 is filled by QString::arg with the creditor name, so each case puts its entity reference
// where a text value would stand.
const char* const Body =
    "<Document xmlns=\"urn:iso:std:iso:20022:tech:xsd:pain.001.001.03\"><CstmrCdtTrfInitn>"
    "<PmtInf><CdtTrfTxInf><Amt><InstdAmt Ccy=\"EUR\">1.00</InstdAmt></Amt><Cdtr><Nm>%1</Nm>"
    "</Cdtr></CdtTrfTxInf></PmtInf></CstmrCdtTrfInitn></Document>";

// Ten levels of ten references each: 10^10 copies of "lol" once expanded.
QByteArray NestedEntities()
{
    QByteArray dtd = "<!DOCTYPE Document [<!ENTITY l0 \"lol\">";
    // Level N holds ten references to level N-1, so l1 expands to 10 copies of "lol", l2 to 100,
    // and l10 to 10^10.
    for (int level = 1; level <= 10; ++level)
    {
        dtd += "<!ENTITY l" + QByteArray::number(level) + " \"";
        for (int i = 0; i < 10; ++i)
            dtd += "&l" + QByteArray::number(level - 1) + ';';
        dtd += "\">";
    }
    dtd += "]>";
    return Head + dtd + QString::fromLatin1(Body).arg("&l10;").toUtf8();
}

// One entity of 100 KB referenced 10,000 times: a name of 10^9 characters.
QByteArray WideEntity()
{
    // 100 * 1024 = 102,400 characters per entity, times 10,000 references, is about 1.02 billion
    // characters.
    const QByteArray dtd =
        "<!DOCTYPE Document [<!ENTITY w \"" + QByteArray(100 * 1024, 'x') + "\">]>";
    return Head + dtd + QString::fromLatin1(Body).arg(QString("&w;").repeated(10000)).toUtf8();
}

// An external entity would read a file of the machine into the payment.
QByteArray ExternalEntity()
{
    return Head + QByteArray("<!DOCTYPE Document [<!ENTITY e SYSTEM \"file:///etc/passwd\">]>") +
           QString::fromLatin1(Body).arg("&e;").toUtf8();
}

// fMake builds the bytes only when a test runs, and fName names the instantiated test.
struct THostileCase
{
    std::string fName;
    std::function<QByteArray()> fMake;
};

// Makes GoogleTest print the case name instead of the raw bytes of the struct.
void PrintTo(const THostileCase& pCase, std::ostream* pStream)
{
    *pStream << pCase.fName;
}

// Reads what fd 2 received while pWork ran.
QByteArray StandardErrorOf(const std::function<void()>& pWork)
{
    // Flushes stdio first, so output buffered before the call is not counted as the work's.
    std::fflush(stderr);
    QTemporaryDir dir;
    QFile capture(dir.filePath("stderr"));
    if (!capture.open(QIODevice::ReadWrite))
        return "cannot capture";
    // Keeps a copy of the real stderr descriptor, to restore it after fd 2 has pointed at the
    // capture file.
    const int saved = dup(2);
    dup2(capture.handle(), 2);
    pWork();
    // Flushes again before restoring, so stdio output buffered during pWork lands in the capture.
    std::fflush(stderr);
    dup2(saved, 2);
    close(saved);
    // Writes through fd 2 moved the shared file offset, so reading must start again from the
    // beginning.
    capture.seek(0);
    return capture.readAll();
}

class SepaHostileInputTest : public ::testing::TestWithParam<THostileCase>
{
protected:
    // Only the component's own error may leave the message, with the reason, and the message
    // keeps what it held.
    void ExpectRefused(const std::function<void(IBACSepaMessage1&)>& pLoad)
    {
        std::shared_ptr<IBACSepaMessage1> message = CoBACSepaMessage::Create();
        // Preloads one valid order named "Vorher", which the checks below expect to survive the
        // refused load.
        message->LoadFromXML(QString::fromLatin1(Head) + QString::fromLatin1(Body).arg("Vorher"));
        QString error;
        const QByteArray printed = StandardErrorOf([&] {
            try
            {
                pLoad(*message);
            }
            catch (const EOleException& e)
            {
                // Only EOleException is caught; any other exception escapes and fails the test.
                error = e.Message();
            }
        });
        EXPECT_TRUE(error.contains("Dokumenttyp")) << error.toStdString();
        EXPECT_EQ("", printed.toStdString());
        ASSERT_EQ(1, message->Orders()->Count());
        EXPECT_EQ("Vorher", message->Orders()->Item(0)->GetValue("/Cdtr/Nm"));
    }
};

TEST_P(SepaHostileInputTest, DocumentTypeIsRefusedFromText)
{
    const QByteArray text = GetParam().fMake();
    ExpectRefused(
        [&](IBACSepaMessage1& pMessage) { pMessage.LoadFromXML(QString::fromUtf8(text)); });
}

TEST_P(SepaHostileInputTest, DocumentTypeIsRefusedFromFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("hostile.xml");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(GetParam().fMake());
    file.close();
    ExpectRefused([&](IBACSepaMessage1& pMessage) { pMessage.LoadFromFile(path); });
}

INSTANTIATE_TEST_SUITE_P(Entities, SepaHostileInputTest,
                         ::testing::Values(THostileCase{"Nested", &NestedEntities},
                                           THostileCase{"Wide", &WideEntity},
                                           THostileCase{"External", &ExternalEntity}),
                         [](const ::testing::TestParamInfo<THostileCase>& pInfo) {
                             return pInfo.param.fName;
                         });

// Broken files of other programs say why in the error and print nothing of their own: libxml2
// reports failed encoding conversions outside the parser, straight to the standard error stream,
// unless its messages are routed.
TEST(SepaHostileInputTest, ParserMessagesGoIntoTheErrorNotToStandardError)
{
    // fText is the raw file content with its declared encoding, and fReason is the German reason
    // the error must contain.
    const struct
    {
        const char* fText;
        const char* fReason; // what libxml2 found, in German
    } cases[] = {
        {"<?xml version=\"1.0\" encoding=\"Shift_JIS\"?><Document>\x81\x20\x81\x20</Document>",
         "passt nicht zu seiner Zeichenkodierung"},
        {"<?xml version=\"1.0\" encoding=\"EUC-JP\"?><Document>\x8e\x20</Document>",
         "passt nicht zu seiner Zeichenkodierung"},
        {"<?xml version=\"1.0\" encoding=\"X-NO-SUCH-ENCODING\"?><Document/>",
         "unbekannte Zeichenkodierung"},
        {"<Document xmlns=\"urn:iso:std:iso:20022:tech:xsd:pain.001.001.03\">\xff\xfe</Document>",
         "ein Zeichen, das in XML nicht erlaubt ist"},
    };
    for (const auto& item : cases)
    {
        SCOPED_TRACE(item.fText);
        QTemporaryDir dir;
        QFile file(dir.filePath("broken.xml"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(item.fText);
        file.close();
        std::shared_ptr<IBACSepaMessage1> message = CoBACSepaMessage::Create();
        QString error;
        const QByteArray printed = StandardErrorOf([&] {
            try
            {
                message->LoadFromFile(file.fileName());
            }
            catch (const EOleException& e)
            {
                error = e.Message();
            }
        });
        // The error must start with the component's prefix and carry the parser's reason, while
        // standard error stays empty.
        EXPECT_TRUE(error.startsWith("SEPA-Datei")) << error.toStdString();
        EXPECT_TRUE(error.contains(QLatin1String(item.fReason))) << error.toStdString();
        EXPECT_EQ("", printed.toStdString());
    }
}
} // namespace
