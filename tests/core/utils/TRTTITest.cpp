/*
 * Tests TRTTI. PropertyIsBoolen is true only for bool properties, not for enum, int, uchar or
 * string properties of a QObject. GetStringFromValue gives empty text for an invalid variant or a
 * zero file time, plain text for numbers, the file time's ToString(true) for a set time, and the
 * type name for a record with no text form. The class is declared in this file, so its moc output
 * is included at the end.
 */
#include "core/utils/TRTTI.h"

#include "core/utils/TQuorFileTime.h"

#include <QDateTime>
#include <QObject>

#include <gtest/gtest.h>

// Properties of several types, for telling a Boolean option from the other kinds.
class TKindsOfOptions : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool Flag MEMBER fFlag)
    Q_PROPERTY(TMode Mode MEMBER fMode)
    Q_PROPERTY(int Count MEMBER fCount)
    Q_PROPERTY(uchar Byte MEMBER fByte)
    Q_PROPERTY(QString Text MEMBER fText)

public:
    // Registered with Q_ENUM, so Mode is an enum property whose kind must still not count as
    // Boolean.
    enum TMode
    {
        mdOff,
        mdOn
    };
    Q_ENUM(TMode)

    bool fFlag = false;
    TMode fMode = mdOff;
    int fCount = 0;
    uchar fByte = 0;
    QString fText;
};

// A value type without a text form.
struct TSomeRecord
{
    int Value = 0;
};

namespace
{
struct TBooleanCase
{
    const char* Property;
    bool Boolean;
};

class RTTIBooleanTest : public ::testing::TestWithParam<TBooleanCase>
{
};

TEST_P(RTTIBooleanTest, OnlyBoolPropertiesAreBoolean)
{
    const QMetaObject& meta = TKindsOfOptions::staticMetaObject;
    const int index = meta.indexOfProperty(GetParam().Property);
    ASSERT_GE(index, 0);
    EXPECT_EQ(TRTTI::PropertyIsBoolen(meta.property(index)), GetParam().Boolean);
}

INSTANTIATE_TEST_SUITE_P(Properties, RTTIBooleanTest,
                         ::testing::Values(TBooleanCase{"Flag", true}, TBooleanCase{"Mode", false},
                                           TBooleanCase{"Count", false},
                                           TBooleanCase{"Byte", false},
                                           TBooleanCase{"Text", false}),
                         [](const auto& pInfo) { return std::string(pInfo.param.Property); });

TEST(RTTI, StringFromValueShowsFileTimesAsDatesAndRecordsByName)
{
    EXPECT_EQ(TRTTI::GetStringFromValue(QVariant()), QString());
    EXPECT_EQ(TRTTI::GetStringFromValue(5), QStringLiteral("5"));
    // A default TQuorFileTime shows as empty text rather than as a date.
    EXPECT_EQ(TRTTI::GetStringFromValue(QVariant::fromValue(TQuorFileTime())), QString());
    const TQuorFileTime time =
        TQuorFileTime::FromDateTime(QDateTime(QDate(2024, 2, 29), QTime(18, 30)));
    EXPECT_EQ(TRTTI::GetStringFromValue(QVariant::fromValue(time)), time.ToString(true));
    // Makes sure the previous comparison did not pass only because both sides were empty.
    EXPECT_FALSE(time.ToString(true).isEmpty());
    EXPECT_EQ(TRTTI::GetStringFromValue(QVariant::fromValue(TSomeRecord{7})),
              QStringLiteral("TSomeRecord"));
}
} // namespace

#include "TRTTITest.moc"
