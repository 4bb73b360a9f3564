#pragma once

#include <QList>
#include <QString>

#include <memory>

class IBACCustomer4;
class IBACSegment3;

// The banking component's main object (CoBACBanking): makes order segments, synchronises
// contacts, finds and removes them in the store, and opens the contact panel and the new-contact
// wizard through the installed windows.
class TBACBanking
{
public:
    static std::shared_ptr<TBACBanking> Create();

    std::shared_ptr<IBACSegment3> CreateTransactionSegment(const QString& pSegmentType,
                                                           int pVersion);
    // "InstallDir": the program's folder.
    QString GetSetting(const QString& pName) const;
    void RunContactsPanel();
    // Raises EOleException when the user cancels.
    std::shared_ptr<IBACCustomer4> RunNewContactWizard(const QString& pBankCode = QString());
    bool SynchronizeContact(const std::shared_ptr<IBACCustomer4>& pContact);
    // The position of the contact in the store; -1 when none has these values.
    int FindContact(int pCountryCode, const QString& pBankCode, const QString& pUserID) const;
    void RemoveContact(int pCountryCode, const QString& pBankCode, const QString& pUserID);
};

// The contact list (CoBACContacts): a snapshot of the store, taken by Load.
class TBACContacts
{
public:
    static std::shared_ptr<TBACContacts> Create();

    // pReserved is always 0.
    void Load(int pReserved);
    int Count() const { return int(fContacts.size()); }
    std::shared_ptr<IBACCustomer4> Item(int pIndex) const;

private:
    QList<std::shared_ptr<IBACCustomer4>> fContacts;
};
