#pragma once

#include <QDateTime>
#include <QIcon>
#include <QList>
#include <QString>
#include <QStringList>

// Small modal input dialogs built in code: a text, a password, user and password, three texts, a
// whole number, a date or time, a choice from a list. Each answers true (or the chosen index) only
// when confirmed with OK, and writes its value arguments only then. In silent runs and without a
// widget application nothing is shown and the answer is "not confirmed"; a call from another
// thread runs on the user-interface thread.
class TInputQuery
{
public:
    TInputQuery() = delete;

    enum TDateKind : quint8
    {
        dtkDate,
        dtkTime
    };

    // The index ComboBox answers when the dialog was not confirmed.
    static constexpr int cNotConfirmed = -2;

    static bool QueryString(const QString& pCaption, const QString& pPrompt, QString& pValue);
    // A null password character shows the text as typed.
    static bool Password(const QString& pCaption, const QString& pPrompt, QChar pPasswordChar,
                         QString& pValue);
    static bool UserAndPwd(const QString& pCaption, const QString& pUserPrompt,
                           const QString& pPwdPrompt, QChar pPasswordChar, QString& pUser,
                           QString& pPassword);
    // Only the third text is masked.
    static bool Query3Strings(const QString& pCaption, const QString& pValue1Prompt,
                              const QString& pValue2Prompt, const QString& pValue3Prompt,
                              QChar pPasswordChar, QString& pValue1, QString& pValue2,
                              QString& pValue3);
    static bool QueryInteger(const QString& pCaption, const QString& pPrompt, int& pValue,
                             int pMinValue, int pMaxValue, int pIncrementValue);
    // A value with a time of day gets a date and a time picker side by side; otherwise one picker
    // of pDateKind. With pReturnFalseIfValueNotChanged an unchanged value answers false.
    static bool DatePicker(const QString& pCaption, const QString& pPrompt, QDateTime& pValue,
                           const QDateTime& pMinValue, const QDateTime& pMaxValue,
                           TDateKind pDateKind, bool pReturnFalseIfValueNotChanged);
    // The chosen index, cNotConfirmed when cancelled or closed. Image i, when given, shows beside
    // item i. Without pFixedList the text can also be typed.
    static int ComboBox(const QString& pCaption, const QString& pPrompt, const QStringList& pValues,
                        QString& pSelectedText, const QList<QIcon>* pImageList, bool pFixedList,
                        bool pShowCancel);
};
