#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;

// The banking layer's PIN question: one hidden entry, OK and Cancel. The entry is never kept
// beyond the answer. The TAN has a window of its own (TTanDialog).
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

private:
    QLineEdit* fEntry = nullptr;
};
