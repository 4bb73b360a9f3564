/*
 * Tests how QObject option trees are written to and read from XML through their Q_PROPERTY
 * declarations, using a reader/writer that works on a file or on text given to Assign. The test
 * classes cover scalar, enum, 64-bit, unsigned, character, date-time, string-list, nested-object
 * and collection properties, and class-info entries that mark properties as paths, read-only
 * paths, encrypted or deprecated. Each test fills objects or XML, runs WriteOptions, ReadOptions,
 * ReadPropertyValue or AssignGeneric, and checks the objects or the stored text. Collection items
 * and empty object properties are built from the class named in a Type attribute, so
 * SetUpTestSuite registers the item classes before any test runs.
 */
#include "core/options/ObjectSerialization.h"

#include "core/errors/Exceptions.h"
#include "core/options/TQUORCollection.h"
#include "core/options/TXMLOptionsReaderWriter.h"
#include "core/paths/Nodewalk.h"
#include "core/utils/TRTTI.h"
#include "tests/core/options/OptionsTestSupport.h"

#include <QDateTime>
#include <QDir>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

// Nested option object, used as the Inner and Extra properties and as the collection's item class.
class TInnerOptions : public QObject
{
    Q_OBJECT
    Q_PROPERTY(int Width MEMBER fWidth)
    Q_PROPERTY(QString Caption MEMBER fCaption)

public:
    // Q_INVOKABLE makes this constructor callable through QMetaObject::newInstance, which lets an
    // instance be built from a class name alone.
    Q_INVOKABLE explicit TInnerOptions(QObject* pParent = nullptr) : QObject(pParent) {}
    // A read changes these defaults only where the XML holds a matching element; the collection
    // test relies on this when an existing item keeps its Caption.
    int fWidth = 100;
    QString fCaption = QStringLiteral("Standard");
};

// A derived item class, so that a collection can grow by the class its stored items name.
class TWideColumn : public TInnerOptions
{
    Q_OBJECT
    Q_PROPERTY(bool Wide MEMBER fWide)

public:
    // Inherits Width and Caption and adds Wide, so a read must build the stored class and not just
    // the collection's item class.
    Q_INVOKABLE explicit TWideColumn(QObject* pParent = nullptr) : TInnerOptions(pParent) {}
    bool fWide = true;
};

// Option set with one property of each kind the serializer handles. By the tests below, DataFolder
// gets placeholders expanded on read and put back on write, TemplateFolder is expanded on read but
// written as it is, Password is scrambled with key 4711, OldOption is read but not written again,
// and Transient is STORED false and never written.
class TTestOptions : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("TQUORPathAttribute", "DataFolder")
    Q_CLASSINFO("TQUORPathReadOnlyAttribute", "TemplateFolder")
    Q_CLASSINFO("TQUOREncryptAttribute", "Password=4711")
    Q_CLASSINFO("TQUORDeprecatedAttribute", "OldOption")
    Q_PROPERTY(int Count MEMBER fCount)
    Q_PROPERTY(bool Enabled MEMBER fEnabled)
    Q_PROPERTY(TMode Mode MEMBER fMode)
    Q_PROPERTY(double Rate MEMBER fRate)
    Q_PROPERTY(qint64 Big MEMBER fBig)
    Q_PROPERTY(uint Unsigned MEMBER fUnsigned)
    Q_PROPERTY(QChar Letter MEMBER fLetter)
    Q_PROPERTY(QDateTime LastRun MEMBER fLastRun)
    Q_PROPERTY(QString DataFolder MEMBER fDataFolder)
    Q_PROPERTY(QString TemplateFolder MEMBER fTemplateFolder)
    Q_PROPERTY(QString Password MEMBER fPassword)
    Q_PROPERTY(QString OldOption MEMBER fOldOption)
    Q_PROPERTY(QStringList Recent MEMBER fRecent)
    Q_PROPERTY(TInnerOptions* Inner READ Inner)
    Q_PROPERTY(TInnerOptions* Extra MEMBER fExtra)
    Q_PROPERTY(TQUORCollection* Columns READ Columns)
    Q_PROPERTY(int Transient MEMBER fTransient STORED false)

public:
    // The ordinals run from 0 to 2; StoredModeTest shows that any other stored number, or a name,
    // leaves the current value unchanged.
    enum TMode
    {
        mdOff,
        mdOn,
        mdAuto
    };
    // Q_ENUM registers the enumeration with the metaobject, so the Mode property can be checked
    // against its known values.
    Q_ENUM(TMode)

    Q_INVOKABLE explicit TTestOptions(QObject* pParent = nullptr)
        : QObject(pParent), fInner(new TInnerOptions(this)),
          fColumns(new TQUORCollection(&TInnerOptions::staticMetaObject, this))
    {}
    // Inner has a getter and no setter, so a read or AssignGeneric fills the existing object; the
    // pointer stays the same.
    TInnerOptions* Inner() const { return fInner; }
    TQUORCollection* Columns() const { return fColumns; }

    int fCount = 0;
    bool fEnabled = false;
    TMode fMode = mdOff;
    double fRate = 0.0;
    qint64 fBig = 0;
    uint fUnsigned = 0;
    QChar fLetter = u'a';
    QDateTime fLastRun;
    QString fDataFolder;
    QString fTemplateFolder;
    QString fPassword;
    QString fOldOption;
    QStringList fRecent;
    // Created in the constructor with this as parent, so it is never null and is deleted with the
    // options.
    TInnerOptions* fInner;
    // Null by default; a read builds it from the stored Type attribute and gives it this object as
    // parent.
    TInnerOptions* fExtra = nullptr;
    // Built with TInnerOptions as its item class, which is used for stored items that name no
    // Type.
    TQUORCollection* fColumns;
    int fTransient = 0;
};

// The password option of TTestOptions with a key that differs from 4711 only above bit 15.
class TFarKeyOptions : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("TQUOREncryptAttribute", "Password=70247")
    Q_PROPERTY(QString Password MEMBER fPassword)

public:
    // Read and written under the far key so the test can compare its output with that of key 4711.
    QString fPassword;
};

// None of its property names appears in TTestOptions, so AssignGeneric finds nothing to copy from
// it.
class TOtherThing : public QObject
{
    Q_OBJECT
    Q_PROPERTY(int Unrelated MEMBER fUnrelated)

public:
    int fUnrelated = 1;
};

namespace
{
// Each test gets a fresh temporary folder; the static helpers create objects and reader/writers.
class ObjectSerializationTest : public ::testing::Test
{
protected:
    // Runs once per suite. Registration has to happen before any read that must build a
    // TInnerOptions or TWideColumn from a Type attribute.
    static void SetUpTestSuite()
    {
        TRTTI::RegisterClass<TInnerOptions>();
        TRTTI::RegisterClass<TWideColumn>();
    }

    // cleanPath normalises the separators of the standard location, so the string comparisons with
    // expanded placeholders do not fail on layout alone.
    static QString AppData()
    {
        return QDir::cleanPath(
            QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation));
    }

    // Sets each option to a value other than its default, with edge cases chosen on purpose: a
    // duplicate and an unsorted order in Recent, an ampersand and a non-ASCII letter in the
    // caption, a TWideColumn item next to a default item, and a Transient value that must not
    // survive.
    static void Fill(TTestOptions& pOptions)
    {
        pOptions.fCount = 42;
        pOptions.fEnabled = true;
        pOptions.fMode = TTestOptions::mdAuto;
        pOptions.fRate = 0.1;
        // Below the signed 32-bit range, so the value is kept only if it goes through a 64-bit
        // path.
        pOptions.fBig = -5000000000LL;
        // Above INT_MAX (2147483647), so a signed 32-bit conversion would turn it negative.
        pOptions.fUnsigned = 4000000000u;
        // A character beyond ASCII, which checks how QChar is encoded in the XML text.
        pOptions.fLetter = QChar(0x00DF);
        pOptions.fLastRun = QDateTime(QDate(2024, 2, 29), QTime(18, 0));
        // Lies under the application-data folder, so writing it replaces that prefix with a
        // placeholder.
        pOptions.fDataFolder = AppData() + QStringLiteral("/QUOR Software/Remitra/Daten");
        pOptions.fTemplateFolder = QStringLiteral("/opt/vorlagen");
        pOptions.fPassword = QStringLiteral("geheim");
        pOptions.fOldOption = QStringLiteral("alt");
        pOptions.fRecent = {QStringLiteral("b"), QStringLiteral("a"), QStringLiteral("b")};
        pOptions.fInner->fWidth = 7;
        pOptions.fInner->fCaption = QStringLiteral("Breite & Höhe");
        auto* column = new TWideColumn;
        column->fWidth = 30;
        // Append takes a ready-made object of a derived class; Add below makes one of the item
        // class TInnerOptions.
        pOptions.fColumns->Append(column);
        pOptions.fColumns->Add();
        pOptions.fTransient = 9;
    }

    // The empty file name gives a reader/writer with no file behind it; the tests fill it through
    // Assign and query it with ReadString.
    static std::shared_ptr<TXMLOptionsReaderWriter> Memory()
    {
        return std::make_shared<TXMLOptionsReaderWriter>(QString(), QStringLiteral("Root"), false,
                                                         false, 0, true);
    }

    // Removed with its content when the fixture is destroyed, so the written config files do not
    // outlive a test.
    QTemporaryDir fFolder;
};

// Checks the written file byte for byte against a golden file, then reads it back into a fresh
// object and checks that each stored value comes back.
TEST_F(ObjectSerializationTest, WritesTheGoldenLayoutAndReadsItBack)
{
    TTestOptions written;
    Fill(written);
    const QString file = fFolder.filePath(QStringLiteral("object.config"));
    {
        auto writer = std::make_shared<TXMLOptionsReaderWriter>(file, QStringLiteral("Root"), false,
                                                                false, 0, true);
        WriteOptions(&written, writer, QStringLiteral("Options"));
        // EnsureWriteSettings runs and the writer's block ends before the file is compared, so the
        // comparison sees the finished output.
        writer->EnsureWriteSettings(false);
    }
    EXPECT_EQ(ReadWholeFile(file).toStdString(),
              OptionsGoldenFile(QStringLiteral("object.config")).toStdString());

    TTestOptions read;
    auto reader = std::make_shared<TXMLOptionsReaderWriter>(file, QStringLiteral("Root"), false,
                                                            false, 0, true);
    EXPECT_TRUE(ReadOptions(&read, reader, QStringLiteral("Options")));
    EXPECT_EQ(read.fCount, 42);
    EXPECT_TRUE(read.fEnabled);
    EXPECT_EQ(read.fMode, TTestOptions::mdAuto);
    EXPECT_DOUBLE_EQ(read.fRate, 0.1);
    EXPECT_EQ(read.fBig, -5000000000LL);
    EXPECT_EQ(read.fUnsigned, 4000000000u);
    EXPECT_EQ(read.fLetter, QChar(0x00DF));
    EXPECT_EQ(read.fLastRun, written.fLastRun);
    EXPECT_EQ(read.fDataFolder, written.fDataFolder);
    EXPECT_EQ(read.fPassword, QStringLiteral("geheim"));
    // OldOption was written as "alt" but is deprecated, so nothing for it reaches the file and the
    // fresh object keeps its empty default.
    EXPECT_EQ(read.fOldOption, QString()) << "a deprecated option is not written";
    EXPECT_EQ(read.fRecent, written.fRecent);
    EXPECT_EQ(read.fInner->fWidth, 7);
    EXPECT_EQ(read.fInner->fCaption, QStringLiteral("Breite & Höhe"));
    // Extra was null when written, and the read leaves it null.
    EXPECT_EQ(read.fExtra, nullptr);
    ASSERT_EQ(read.fColumns->Count(), 2);
    // The first item's Type attribute brings back the derived class, not the collection's
    // TInnerOptions item class.
    EXPECT_STREQ(read.fColumns->Items(0)->metaObject()->className(), "TWideColumn");
    EXPECT_EQ(qobject_cast<TInnerOptions*>(read.fColumns->Items(0))->fWidth, 30);
    EXPECT_EQ(read.fTransient, 0) << "a property that is not stored is not written";
}

// Reads a file from before Rate existed, then writes it back into the same document and checks
// which elements remain.
TEST_F(ObjectSerializationTest, OldFileKeepsDefaultsOfNewPropertiesAndDropsDeprecatedOnes)
{
    auto rw = Memory();
    rw->Assign(QStringLiteral("<Root><Count>3</Count><OldOption>von früher</OldOption>"
                              "<Unknown>1</Unknown></Root>"));
    TTestOptions options;
    // Set before the read: Rate has no element in the XML, so 2.5 must survive and is written
    // later as "2.5".
    options.fRate = 2.5;
    EXPECT_TRUE(ReadOptions(&options, rw, QString()));
    EXPECT_EQ(options.fCount, 3);
    EXPECT_EQ(options.fOldOption, QStringLiteral("von früher"));
    EXPECT_DOUBLE_EQ(options.fRate, 2.5);

    // Returns to the top section, so the write and the ReadString checks after it address the Root
    // element.
    rw->MoveToFirstLevelSection();
    WriteOptions(&options, rw, QString());
    QString text;
    EXPECT_FALSE(rw->ReadString(QStringLiteral("OldOption"), text));
    EXPECT_TRUE(rw->ReadString(QStringLiteral("Rate"), text));
    EXPECT_EQ(text, QStringLiteral("2.5"));
    // Unknown matches no property, yet writing the options back keeps it in the document.
    EXPECT_TRUE(rw->ReadString(QStringLiteral("Unknown"), text)) << "foreign elements stay";
}

// Placeholder names are matched without regard to case on read (lower and upper case both expand).
// On write only the path property gets its placeholder back.
TEST_F(ObjectSerializationTest, PathPlaceholdersExpandToTheCurrentUsersFolder)
{
    auto rw = Memory();
    rw->Assign(QStringLiteral("<Root><DataFolder>%sf_appdata%/Remitra</DataFolder>"
                              "<TemplateFolder>%SF_APPDATA%/Vorlagen</TemplateFolder></Root>"));
    TTestOptions options;
    // Neither TemplateFolder nor DataFolder is written in its expanded form into the XML here;
    // only the object sees expanded values until WriteOptions runs.
    ReadOptions(&options, rw, QString());
    EXPECT_EQ(options.fDataFolder, AppData() + QStringLiteral("/Remitra"));
    EXPECT_EQ(options.fTemplateFolder, AppData() + QStringLiteral("/Vorlagen"));

    WriteOptions(&options, rw, QString());
    QString stored;
    rw->ReadString(QStringLiteral("DataFolder"), stored);
    EXPECT_EQ(stored, QStringLiteral("%SF_APPDATA%/Remitra"));
    rw->ReadString(QStringLiteral("TemplateFolder"), stored);
    // TemplateFolder is marked read-only, so the expanded path stays in the stored text.
    EXPECT_EQ(stored, AppData() + QStringLiteral("/Vorlagen")) << "read-only paths are "
                                                                  "written as they are";

    // Every special folder has its placeholder, not only the application data.
    rw->Assign(QStringLiteral("<Root><DataFolder>%SF_PERSONAL%/Zahlungen</DataFolder></Root>"));
    ReadOptions(&options, rw, QString());
    EXPECT_EQ(options.fDataFolder,
              GetSpecialFolderPath(SF_PERSONAL) + QStringLiteral("/Zahlungen"));
    WriteOptions(&options, rw, QString());
    rw->ReadString(QStringLiteral("DataFolder"), stored);
    EXPECT_EQ(stored, QStringLiteral("%SF_PERSONAL%/Zahlungen"));
}

// A read reuses the items already in the collection and adds items for the extra stored ones. With
// clearing switched on, the existing items are removed first.
TEST_F(ObjectSerializationTest, CollectionGrowsByStoredItemsAndCanBeClearedFirst)
{
    auto rw = Memory();
    rw->Assign(QStringLiteral("<Root><Columns Type=\"TQUORCollection\">"
                              "<Item Type=\"TInnerOptions\"><Width>1</Width></Item>"
                              "<Item Type=\"TWideColumn\"><Width>2</Width><Wide>False</Wide></Item>"
                              "<Item><Width>3</Width></Item>"
                              "</Columns></Root>"));
    TTestOptions options;
    // This item is item 0 when the read starts; the XML sets only its Width, so its Caption "kept"
    // shows it was reused and not replaced.
    options.fColumns->Add();
    qobject_cast<TInnerOptions*>(options.fColumns->Items(0))->fCaption = QStringLiteral("kept");
    ReadOptions(&options, rw, QString());
    ASSERT_EQ(options.fColumns->Count(), 3);
    auto* first = qobject_cast<TInnerOptions*>(options.fColumns->Items(0));
    EXPECT_EQ(first->fWidth, 1);
    EXPECT_EQ(first->fCaption, QStringLiteral("kept"));
    auto* second = qobject_cast<TWideColumn*>(options.fColumns->Items(1));
    ASSERT_NE(second, nullptr);
    EXPECT_FALSE(second->fWide);
    // The third stored item names no Type and so becomes an instance of the collection's item
    // class.
    EXPECT_EQ(qobject_cast<TInnerOptions*>(options.fColumns->Items(2))->fWidth, 3);

    // With clearing on, the five existing items are dropped, and the result has exactly the three
    // stored items rather than five.
    rw->SetClearCollectionsOnReading(true);
    TTestOptions cleared;
    for (int i = 0; i < 5; ++i)
        cleared.fColumns->Add();
    ReadOptions(&cleared, rw, QString());
    EXPECT_EQ(cleared.fColumns->Count(), 3);
}

// Reads a string list stored in the older layout with DelimitedText: items are separated by
// semicolons, and quotes keep a semicolon inside one item.
TEST_F(ObjectSerializationTest, OldDelimitedTextListStillReads)
{
    auto rw = Memory();
    rw->Assign(QStringLiteral("<Root><Recent Type=\"TStringList\">"
                              "<DelimitedText>a;\"b;c\"</DelimitedText></Recent></Root>"));
    TTestOptions options;
    ReadOptions(&options, rw, QString());
    EXPECT_EQ(options.fRecent, QStringList({QStringLiteral("a"), QStringLiteral("b;c")}));
}

// One row for StoredModeTest: Name becomes the test name, Stored is put into the Mode element as
// text, and Expected is the mode after the read.
struct TStoredModeCase
{
    const char* Name;
    const char* Stored;
    TTestOptions::TMode Expected;
};

class StoredModeTest : public ::testing::TestWithParam<TStoredModeCase>
{
};

// An edited file may hold any number where an enumeration is stored; only the enumeration's own
// ordinals are taken.
TEST_P(StoredModeTest, OnlyOrdinalsOfTheEnumerationAreTaken)
{
    // Same arguments as Memory(), which cannot be used because this fixture does not derive from
    // ObjectSerializationTest.
    auto rw = std::make_shared<TXMLOptionsReaderWriter>(QString(), QStringLiteral("Root"), false,
                                                        false, 0, true);
    rw->Assign(
        QStringLiteral("<Root><Mode>%1</Mode></Root>").arg(QLatin1String(GetParam().Stored)));
    TTestOptions options;
    // mdOn is set before the read and is never a stored value that is taken, so each refused value
    // shows up as mdOn.
    options.fMode = TTestOptions::mdOn;
    ReadOptions(&options, rw, QString());
    EXPECT_EQ(int(options.fMode), int(GetParam().Expected));
}

// Known values are 0 to 2. The "3" row sits one past mdAuto, the last ordinal; the negative and
// "Auto" rows show that neither negative numbers nor enumerator names are taken.
INSTANTIATE_TEST_SUITE_P(
    Ordinals, StoredModeTest,
    ::testing::Values(TStoredModeCase{"Known", "2", TTestOptions::mdAuto},
                      TStoredModeCase{"First", "0", TTestOptions::mdOff},
                      TStoredModeCase{"OneBeyondTheLast", "3", TTestOptions::mdOn},
                      TStoredModeCase{"FarBeyond", "8", TTestOptions::mdOn},
                      TStoredModeCase{"Negative", "-1", TTestOptions::mdOn},
                      TStoredModeCase{"NotANumber", "Auto", TTestOptions::mdOn}),
    [](const auto& pInfo) { return std::string(pInfo.param.Name); });

// An empty object property is created from the Type attribute, with the options as its parent.
// Without a Type the read fails, and with a class that does not fit the property it is refused.
TEST_F(ObjectSerializationTest, EmptyObjectPropertyIsMadeFromStoredType)
{
    auto rw = Memory();
    rw->Assign(QStringLiteral("<Root><Extra Type=\"TWideColumn\"><Width>5</Width></Extra></Root>"));
    TTestOptions options;
    EXPECT_TRUE(ReadOptions(&options, rw, QString()));
    ASSERT_NE(options.fExtra, nullptr);
    EXPECT_STREQ(options.fExtra->metaObject()->className(), "TWideColumn");
    EXPECT_EQ(options.fExtra->fWidth, 5);
    EXPECT_EQ(options.fExtra->parent(), &options);

    auto without = Memory();
    without->Assign(QStringLiteral("<Root><Extra><Width>5</Width></Extra></Root>"));
    TTestOptions empty;
    // ReadPropertyValue reads a single property and returns false here, because no class can be
    // found to create Extra from.
    EXPECT_FALSE(ReadPropertyValue(
        &empty, without, empty.metaObject()->property(empty.metaObject()->indexOfProperty("Extra")),
        QStringLiteral("Extra")));
    EXPECT_EQ(empty.fExtra, nullptr);

    auto foreign = Memory();
    foreign->Assign(QStringLiteral("<Root><Extra Type=\"TTestOptions\"/></Root>"));
    ReadOptions(&empty, foreign, QString());
    EXPECT_EQ(empty.fExtra, nullptr) << "a class that does not fit the property is refused";
}

// The low 16 bits of the key decide the scrambled text: a key that differs only above bit 15 gives
// the same stored text, and text written with one key reads back under the other.
TEST_F(ObjectSerializationTest, EncryptKeyActsWithItsLowSixteenBitsOnly)
{
    const auto scrambled = [](QObject* pObject) {
        auto rw = Memory();
        WriteOptions(pObject, rw, QString());
        QString text;
        rw->ReadString(QStringLiteral("Password"), text);
        return text;
    };
    TTestOptions options;
    options.fPassword = QStringLiteral("geheim");
    const QString stored = scrambled(&options);
    EXPECT_NE(stored, QStringLiteral("geheim"));
    // Twelve characters for the six of "geheim", so the scrambled form is longer than the plain
    // text.
    EXPECT_EQ(stored.size(), 12);
    EXPECT_EQ(TRTTI::GetAttributes(options.metaObject(), QStringLiteral("Password")).EncryptKey,
              4711u);

    // 70247 is 4711 + 65536: the same key once cut to 16 bits.
    TFarKeyOptions far;
    far.fPassword = QStringLiteral("geheim");
    EXPECT_EQ(scrambled(&far), stored);
    auto rw = Memory();
    rw->WriteString(QStringLiteral("Password"), stored);
    TFarKeyOptions read;
    EXPECT_TRUE(ReadOptions(&read, rw, QString()));
    EXPECT_EQ(read.fPassword, QStringLiteral("geheim"));
}

// AssignGeneric copies values by property name into nested objects. When the third argument is
// true and no name matches at all, it throws EInvalidArgumentValue; when it is false, it stays
// silent.
TEST_F(ObjectSerializationTest, AssignGenericCopiesByNameAndRaisesWhenNothingMatches)
{
    TTestOptions source;
    Fill(source);
    TTestOptions target;
    AssignGeneric(&target, &source, true);
    EXPECT_EQ(target.fCount, 42);
    EXPECT_EQ(target.fMode, TTestOptions::mdAuto);
    EXPECT_EQ(target.fRecent, source.fRecent);
    EXPECT_EQ(target.fInner->fCaption, QStringLiteral("Breite & Höhe"));
    // Inner has no setter, so the copy goes into the target's existing object; the pointer is
    // unchanged.
    EXPECT_EQ(target.fInner, target.Inner()) << "nested objects are copied into, not replaced";

    TOtherThing other;
    try
    {
        AssignGeneric(&target, &other, true);
        FAIL() << "no exception";
    }
    catch (const EInvalidArgumentValue& e)
    {
        EXPECT_TRUE(e.Message().contains(
            QStringLiteral("Passed source did not match any properties of this object.")))
            << e.Message().toStdString();
    }
    EXPECT_NO_THROW(AssignGeneric(&target, &other, false));
}

// A write that throws partway through must still leave the reader/writer in the section it started
// in.
TEST_F(ObjectSerializationTest, SectionIsLeftWhenANestedWriteRaises)
{
    class TThrowingWriter : public TXMLOptionsReaderWriter
    {
    public:
        TThrowingWriter()
            : TXMLOptionsReaderWriter(QString(), QStringLiteral("Root"), false, false, 0, true)
        {}
        // Width belongs only to the inner and collection objects, so the throw happens while the
        // writer is inside a nested section.
        void WriteInteger(const QString& pVarName, int pValue) override
        {
            if (pVarName == QLatin1String("Width"))
                throw EQuorException(QStringLiteral("disk full"));
            TXMLOptionsReaderWriter::WriteInteger(pVarName, pValue);
        }
    };
    auto writer = std::make_shared<TThrowingWriter>();
    TTestOptions options;
    // The writer is moved into Outer first, so returning there after the exception can be told
    // apart from returning to Root.
    writer->MoveToChildSection(QStringLiteral("Outer"), coIfNotExists);
    EXPECT_THROW(WriteOptions(&options, writer, QStringLiteral("Options")), EQuorException);
    EXPECT_EQ(writer->ReadCurrentName(), QStringLiteral("Outer"));
}
} // namespace

#include "ObjectSerializationTest.moc"
