#pragma once

#include <QString>

// One bank of the bank directory with its FinTS (HBCI) and PIN/TAN access data. An entry whose
// fields are all empty stands for a bank the directory does not know; lookups never give none.
class IBankInfoOnline
{
public:
    virtual ~IBankInfoOnline() = default;

    virtual QString BLZ() const = 0;
    virtual QString BIC() const = 0;
    virtual QString HBCI_ID() const = 0;
    virtual QString HBCI_IP() const = 0;
    virtual QString HBCI_Ver() const = 0;
    virtual QString Name() const = 0;
    virtual QString PTAN_ID() const = 0;
    virtual QString PTAN_URL() const = 0;
    virtual QString PTAN_Usr() const = 0;
    virtual QString PTAN_Ver() const = 0;
    // True when the bank asks for a PIN/TAN user (identifier) field, that is when the value is
    // neither empty nor "(nicht belegt)".
    virtual bool PTan_Usr_Required() const = 0;
    virtual bool PTan_ID_Required() const = 0;
    // Ten lines "BLZ: ...", "NAME: ", ... "PTAN_ID: ..." separated by CR LF, for the log.
    virtual QString ToString() const = 0;
};
