#pragma once

#include "app/cards/TECCardInfo.h"

#include <QString>

// What stripe readers type for one German bank card.
namespace StripeSamples
{
// A German bank card's stripe: bank code 37040044, account 0532013000, country 280.
inline QString Track3(const QString& pSeparator)
{
    const QString bank = QStringLiteral("37040044");
    const QString account = QStringLiteral("0532013000");
    const int check =
        TECCardInfo::CalcCheckDigit(QStringLiteral("59") + bank + QStringLiteral("0") + account);
    return QStringLiteral("0159") + bank + pSeparator + account + QString::number(check) +
           pSeparator + QStringLiteral("280") + QString(46, u'1') + QStringLiteral("==1=") +
           QStringLiteral("000001234567890");
}

inline QString Track2()
{
    return QStringLiteral("6723704400532013000") + QStringLiteral("=") +
           QStringLiteral("27121010000000000");
}

// As typed into the main window: the track characters stay.
inline QString WithTrackCharacters()
{
    return QStringLiteral("%B6723704400532013000^KUNDE/KARL^2712_") + QStringLiteral("\u00f6") +
           Track2() + QStringLiteral("_`") + Track3(QStringLiteral("=")) + QStringLiteral("_\r");
}

// As the card dialog passes it: digits and the line end only.
inline QString DigitsOnly()
{
    QString digits;
    for (QChar c : WithTrackCharacters())
        if (c.isDigit() || c == u'\r')
            digits += c;
    return digits;
}
} // namespace StripeSamples
