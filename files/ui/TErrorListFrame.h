#pragma once

#include "payments/records/TError.h"

#include <QMap>
#include <QWidget>

#include <functional>
#include <memory>

class IBaseData;
class QLabel;
class QPushButton;
class TListViewCopy;
class TListViewEx;

// The faults of payment records, one line per fault with the record's IBAN or account number,
// BIC or bank code and name; with buttons to print the list and to copy it to the clipboard.
// Faults are collected first and shown by Update. Embedded in the import wizard and wrapped by
// the error list window.
class TErrorListFrame : public QWidget
{
    Q_OBJECT

public:
    explicit TErrorListFrame(QWidget* pParent = nullptr);
    ~TErrorListFrame() override;

    // One entry; its reference is -1.
    void AddError(const QString& pText, const QString& pAccount, const QString& pName,
                  const QString& pBank);
    void AddErrors(const std::shared_ptr<IBaseData>& pData);
    // The given faults of the record; bank-code faults are left out for an account that works
    // with IBAN, IBAN faults for one that works with account number and bank code.
    void AddErrors(const std::shared_ptr<IBaseData>& pData, TErrors pErrors);
    void AddErrorsDictionary(const QList<QPair<std::shared_ptr<IBaseData>, TErrors>>& pErrors);
    // Rebuilds the visible list from the collected entries.
    void Update();
    void DeleteAllImportErrors();
    // Forgets the entries; the visible list stays until the next Update.
    void ClearEntries();

    int Count() const { return static_cast<int>(fErrorText.size()); }
    const QString& FileName() const { return fFileName; }
    void SetFileName(const QString& pValue) { fFileName = pValue; }

    QLabel* LaImportErrors() const { return fLaImportErrors; }
    TListViewEx* ErrorListView() const { return fErrorListView; }
    QPushButton* ButtonOK() const { return fButtonOK; }
    QPushButton* ButtonPrint() const { return fButtonPrint; }
    QPushButton* CopyToClipboardButton() const { return fCopyToClipboardButton; }
    TListViewCopy* ListViewCopyAction() const { return fListViewCopyAction; }

    // Prints the list in landscape with the print dialog.
    void Print();

    // Whether the current own account works with IBAN and BIC; until the program installs the
    // current account's answer, it does (the default of every new account).
    static void SetConvertToIBANProvider(std::function<bool()> pProvider);
    static bool ConvertToIBAN();

private:
    QString fFileName;
    QMap<int, QString> fErrorText;
    QMap<int, QString> fErrorAccount;
    QMap<int, QString> fErrorBank;
    QMap<int, QString> fErrorRecipient;
    QMap<int, int> fErrorReference;
    int fNextEntry = 0;

    QLabel* fLaImportErrors = nullptr;
    TListViewEx* fErrorListView = nullptr;
    QPushButton* fButtonOK = nullptr;
    QPushButton* fButtonPrint = nullptr;
    QPushButton* fCopyToClipboardButton = nullptr;
    TListViewCopy* fListViewCopyAction = nullptr;
};
