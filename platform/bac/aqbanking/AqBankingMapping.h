#pragma once

#include "platform/bac/TBACTanChallenge.h"

#include <QString>

#include <cstdint>

typedef struct GWEN_DB_NODE GWEN_DB_NODE;

// How the component's terms and AqBanking's meet.

// The TAN display AqBanking is to use for a procedure of the bank's parameter data
// ("chipTanOptic", "photoTan", "chipTanQr"); empty leaves it to AqBanking.
QString AqBankingTanMechanism(const QString& pMethodId, const QString& pZkaName,
                              const QString& pName);

// AqBanking's TAN question (its password method, text and method parameters) as the component's
// challenge.
TBACTanChallenge AqBankingTanChallenge(uint32_t pMethod, const char* pText, GWEN_DB_NODE* pParams);

// AqBanking's texts hold a plain and an HTML variant; the plain one.
QString AqBankingPlainText(const char* pText);

// AqBanking's command (AB_TRANSACTION_COMMAND) for an order segment of the program; "None"
// (0) for an order AqBanking cannot send: dated transfers (AqBanking has no job for them, and a
// plain transfer would be executed at once), B2B debits and DTAUS orders.
int AqBankingCommand(const QString& pSegment);

// AqBanking's sequence (AB_TRANSACTION_SEQUENCE) for a SEPA sequence type ("FRST", ...).
int AqBankingSequence(const QString& pSequenceType);
