#pragma once

#include "files/banking/TResultOnline.h"
#include "payments/rules/IBankingBridge.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <memory>

class IBACAccount1;
class IBACCustomer4;
class IBACMessage2;
class IBACSegment3;
class TBACBanking;
class TBACContacts;
class TDialogOnline;

// The program's one door to the banking component: contacts and their accounts, the business
// transactions a bank supports, sending SEPA files in one FinTS dialogue with the balance query
// behind them, reducing the bank's return codes to one result, and the balance query. All of it
// runs on the user-interface thread; the component asks for PIN and TAN itself.
class TBankingOnline : public IBankingBridge
{
public:
    TBankingOnline() = default;
    ~TBankingOnline() override = default;

    // --- bank functions of the payment records ---
    QString GenerateBLZ(const QString& pIBAN) override;
    QString GenerateKTO(const QString& pIBAN) override;
    bool EnsureBICforIBAN(const QString& pIBAN, QString& pBIC) override;
    QString getBankName(const QString& pBicOrBlz) override;
    bool IsKnownBIC(const QString& pBIC) override;

    // --- component access, contacts and accounts ---
    std::shared_ptr<TBACBanking> Bank();
    // A fresh snapshot of the component's contacts on every call; an unreadable store is shown
    // to the user and gives an empty list.
    std::shared_ptr<TBACContacts> Contacts();
    // Whether the component works: its main object, its bank directory (a test IBAN is checked)
    // and its contact store can be reached. The component has no separate setup to repair it
    // with, so a failure is final.
    static bool EnsureDDBACFunctional();
    // Warns when the installed component is older than the one the program came with.
    static void EnsureDDBACVersion();

    void RunContactsCPL();
    std::shared_ptr<IBACCustomer4> RunNewContactWizard(const QString& pBankCode) override;

    std::shared_ptr<IBACCustomer4> getContact(const QString& pBankCode, const QString& pUserID,
                                              const QString& pContactName,
                                              const QString& pAccountNo, bool pCreateNonExisting,
                                              int pDTASecurityType) override;
    std::shared_ptr<IBACCustomer4> getContact(const QString& pContactName, const QString& pBankCode,
                                              const QString& pAccountNo);
    std::shared_ptr<IBACCustomer4> CreateContact(const QString& pBankCode, const QString& pUserID,
                                                 const QString& pContactName,
                                                 const QString& pAccountNo, int pDTASecurityType,
                                                 bool pSearchForExisting) override;
    void DeleteContact(std::shared_ptr<IBACCustomer4>& pContact) override;
    void SetCustomerFields(const std::shared_ptr<IBACCustomer4>& pContact,
                           const QString& pBankCode, const QString& pContactName);
    void EnsureContactData(const std::shared_ptr<IBACCustomer4>& pContact,
                           const QString& pContactName, const QString& pUserID,
                           const QString& pBankCode);
    void EnsureContactData(const std::shared_ptr<IBACCustomer4>& pContact,
                           const QString& pContactName, const QString& pUserID,
                           const QString& pCustomerID, const QString& pBankCode);
    std::shared_ptr<IBACAccount1> CreateAccount(const std::shared_ptr<IBACCustomer4>& pContact,
                                                const QString& pAccountNo,
                                                const QString& pBankCode,
                                                const QString& pClientName);
    std::shared_ptr<IBACAccount1> GetContactAccount(const std::shared_ptr<IBACCustomer4>& pContact,
                                                    const QString& pAccountNo,
                                                    const QString& pBankCode) override;
    std::shared_ptr<IBACAccount1>
    TryGetAccountWithoutContact(std::shared_ptr<IBACCustomer4>& pContact, const QString& pIBAN,
                                const QString& pBIC, const QString& pKTO,
                                const QString& pBLZ) override;
    std::shared_ptr<IBACAccount1> OpenContactAccount(const std::shared_ptr<IBACCustomer4>& pContact,
                                                     const QString& pIBAN, const QString& pBIC,
                                                     const QString& pKTO,
                                                     const QString& pBLZ) override;
    static bool SameAccountNo(const QString& pAccountNo1, const QString& pAccountNo2);
    static QString AccountToString(const IBACAccount1& pAccount);
    bool SynchronizeContact(const std::shared_ptr<IBACCustomer4>& pContact);
    bool SynchronizeCustomer(const std::shared_ptr<IBACCustomer4>& pContact) override;
    // pConsequence: what the caller's road leaves undone when this fails; said after the reason
    // (no contact, synchronisation failed and why).
    bool EnsureContactSynchronized(const std::shared_ptr<IBACCustomer4>& pContact, bool pDialogs,
                                   const QString& pConsequence = {});
    bool SupportesTransactionSegment(const std::shared_ptr<IBACCustomer4>& pContactOrCustomer,
                                     const QString& pSegmentType);
    int DetermineTransactionSegmentVersion(
        const std::shared_ptr<IBACCustomer4>& pContactOrCustomer,
        const std::shared_ptr<IBACAccount1>& pAccount, const QString& pSegmentType);
    std::shared_ptr<IBACSegment3>
    CreateTransactionSegment(const std::shared_ptr<IBACCustomer4>& pContactOrCustomer,
                             const std::shared_ptr<IBACAccount1>& pAccount,
                             const QString& pSegmentType);

    // --- sending ---
    TResultOnline SendFile(const std::shared_ptr<IBACCustomer4>& pContact,
                           const std::shared_ptr<IBACAccount1>& pAccount, const QString& pFileName,
                           QString& pResultMessage, bool lhasExecDateInFuture, bool pSEPA,
                           const QString& pPassphrase);
    TResultOnline SendSepaFile(const std::shared_ptr<IBACCustomer4>& pContact,
                               const std::shared_ptr<IBACAccount1>& pAccount,
                               const QString& pFileName, QString& pResultMessage,
                               const QString& pPassphrase);
    // pInvalidSegmentsId receives the positions of the files whose orders were not executed.
    TResultOnline SendFiles(QList<int>* pInvalidSegmentsId,
                            const std::shared_ptr<IBACCustomer4>& pContact,
                            const std::shared_ptr<IBACAccount1>& pAccount,
                            const QStringList& pFileNames, QString& pResultMessage,
                            bool pHasExecDateInFuture, bool pSEPA, const QString& pPassphrase);
    std::shared_ptr<IBACSegment3> CreateSegmentSendSEPAFile(
        const std::shared_ptr<IBACCustomer4>& pContact,
        const std::shared_ptr<IBACAccount1>& pAccount, const QString& pSEPAFilePath,
        QString& pResultMessage);
    // "HKSUB" (or "HKTSE" for a future date) for a transfer file ("GK"), "HKSLA" for a debit
    // file ("LK"); none when the file is missing or the bank does not take it.
    std::shared_ptr<IBACSegment3> CreateSegmentSendDTAFile(
        const std::shared_ptr<IBACCustomer4>& pContact,
        const std::shared_ptr<IBACAccount1>& pAccount, const QString& pFileName,
        QString& pResultMessage, bool pHasExecDateInFuture);
    TResultOnline SendDTA(const std::shared_ptr<IBACCustomer4>& pContact,
                          const std::shared_ptr<IBACAccount1>& pAccount, const QString& pFileName,
                          QString& pResultMessage, bool lhasExecDateInFuture,
                          const QString& pPassphrase);
    std::shared_ptr<IBACSegment3> CreateBalanceSegment(
        const std::shared_ptr<IBACCustomer4>& pContact,
        const std::shared_ptr<IBACAccount1>& pAccount);
    void SetAccountDataToSegment(const std::shared_ptr<IBACAccount1>& pAccount,
                                 const std::shared_ptr<IBACSegment3>& pSegment);
    // False when an error appeared; raises EOnlineSendException when the dialogue cannot be
    // opened or a segment fails. Empty entries of pSegments are skipped at the end.
    bool SendSegments(QList<int>* pInvalidSegmentsId,
                      const std::shared_ptr<IBACCustomer4>& pContact, const QString& pPassphrase,
                      int& pResultCode, QList<std::shared_ptr<IBACMessage2>>& pAnswers,
                      QString& pResultMessage,
                      const QList<std::shared_ptr<IBACSegment3>>& pSegments);
    bool SendSegment(const std::shared_ptr<IBACCustomer4>& pContact,
                     const std::shared_ptr<IBACSegment3>& pSegment, const QString& pPassphrase,
                     int& pResultCode, std::shared_ptr<IBACMessage2>& pAnswer,
                     QString& pResultMessage);
    void ReportResult(const std::shared_ptr<IBACMessage2>& pAnswer,
                      const std::shared_ptr<IBACSegment3>& pSegment, QString& pText,
                      int& pResultCode, TDialogOnline& pDialog);
    // The result for a bank's highest return code.
    static TResultOnline ResultOfCode(int pResultCode);
    // The result text of a dialogue the component did not open or the user broke off; callers
    // show nothing for it.
    static QString DialogAbortedText() { return QStringLiteral("Der Dialog wurde abgebrochen."); }

    // --- balance ---
    bool GetAccountBalance(const std::shared_ptr<IBACCustomer4>& pContact,
                           const std::shared_ptr<IBACAccount1>& pAccount, QString& pResult,
                           const QString& pPassphrase);
    bool GetAccountBalance(const std::shared_ptr<IBACCustomer4>& pContact,
                           const QString& pAccountNo, QString& pResult,
                           const QString& pPassphrase);
    static QString
    GetAccountBalanceResponse(const QList<std::shared_ptr<IBACSegment3>>& pSegments);
    // "1234,5" gives "1.234,50 €" with German settings.
    static QString FormatBalance(const QString& pValue);

private:
    std::shared_ptr<IBACAccount1>
    GetContactAccountOnce(const std::shared_ptr<IBACCustomer4>& pContact,
                          const QString& pAccountNo, const QString& pBankCode);
    // Appends the balance of the answer, or the bank's error, to the result message.
    static void AppendBalance(const std::shared_ptr<IBACMessage2>& pAnswer, QString& pMessage);

    std::shared_ptr<TBACBanking> FBank;
};

// The shared instance, made on first call and kept until the end of the program.
std::shared_ptr<TBankingOnline> GetBankingOnline();
