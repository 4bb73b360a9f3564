#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;

// The banking layer's PIN and TAN question: one hidden entry, OK and Cancel. The entry is never
// kept beyond the answer.
class TBankingQuestionDialog : public QDialog
{
    Q_OBJECT

public:
    TBankingQuestionDialog(const QString& pCaption, const QString& pText, const QString& pLabel,
                           QWidget* pParent = nullptr);

    QLineEdit& Entry() { return *fEntry; }
    QString Value() const;

    // False when the user cancels; pValue holds the entry otherwise.
    static bool AskPIN(const QString& pContactText, QString& pValue, QWidget* pParent = nullptr);
    static bool AskTAN(const QString& pChallenge, QString& pValue, QWidget* pParent = nullptr);

private:
    QLineEdit* fEntry = nullptr;
};
