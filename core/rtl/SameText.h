#pragma once

#include <QStringView>

// Whether two texts are equal when letter case is ignored, with the answer of
// QString::compare(..., Qt::CaseInsensitive) == 0: ASCII is compared directly, and only texts
// with other characters take Qt's case folding. Identifiers (IBANs, creditor ids, mandate
// references) are compared for every booking of an export, and Qt folds every character.
bool SameText(QStringView pLeft, QStringView pRight);
