#pragma once

#include "payments/storage/IStorageOptions.h"

// The database layer's options as the program has them: the program options (TGlobalOptions)
// and the current own account (TCurrentAccount).
class TGlobalStorageOptions : public IStorageOptions
{
public:
    QString GetDBPath() const override;
    void SetDBPath(const QString& pDBPath) override;
    void WriteOptions() override;
    QString GetKontoAktuell() const override;
    bool GetSEPA3Enabled() const override;
    QString GetCurrentCreditorID() const override;
    bool GetCurrentConvertToIBAN() const override;
};
