#pragma once

#include "payments/records/IProcessingSettings.h"
#include "payments/records/ISettingsAccountData.h"
#include "payments/rules/IBaseProcessor.h"

// The processor of an own account with all its settings: both account forms, the creditor data,
// the online-banking contact, the pain version and the debit type.
class ISettingsAccountProcessor
    : public virtual IBaseProcessor<ISettingsAccountData, ISettingsAccountSettings>
{
};
