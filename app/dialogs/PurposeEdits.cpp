/*
 * Sets up purpose edits: the character sets they accept, spelt-out replacements for signs outside
 * a set, and upper-casing while typing. RunOnIntoNextLine is plain text logic that the purpose
 * dialog calls from its key handling when a full line is typed past its end.
 */
#include "app/dialogs/PurposeEdits.h"

#include "platform/bac/sepa/TSepaText.h"
#include "ui/controls/TQUOREdit.h"

#include <algorithm>

#include <QLocale>

const QString& PurposeCharacters()
{
    static const QString characters =
        QStringLiteral(" $%&*+,-./0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"
                       "ÄÖÜßäöü");
    return characters;
}

const QString& SEPANameCharacters()
{
    static const QString characters = QStringLiteral(
        "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789+?/-:().,' "
        "äÄöÖüÜß&*$%");
    return characters;
}

void MakePurposeEdit(TQUOREdit& pEdit, bool pSEPA)
{
    // A copy, so the signs added below belong to this edit only and the static sets stay
    // unchanged.
    QString valid = pSEPA ? SEPANameCharacters() : PurposeCharacters();
    // A sign outside the set is written as the file would write it ("§" as "PAR."), where the
    // spelling fits the set, instead of being refused.
    for (const QChar sign : TSepaText::SpeltSigns())
    {
        const QString spelling = QString::fromLatin1(TSepaText::SignSpelling(sign)).toUpper();
        // A sign already in the set needs no replacement. A sign whose upper-cased spelling holds
        // any character outside the set is not added, so it stays refused.
        if (valid.contains(sign) ||
            !std::all_of(spelling.begin(), spelling.end(),
                         [&valid](QChar pChar) { return valid.contains(pChar); }))
            continue;
        pEdit.CharacterReplacementMap().insert(sign, spelling);
        valid += sign;
    }
    pEdit.SetValidChars(valid);
    // textEdited fires only on user edits, not on setText, so setting the upper-cased text below
    // does not call this again.
    QObject::connect(&pEdit, &QLineEdit::textEdited, &pEdit, [&pEdit](const QString& pText) {
        // "ß" has no single upper-case letter; it stays as typed.
        QString upper;
        upper.reserve(pText.size());
        for (const QChar c : pText)
            upper += c == u'ß' ? c : c.toUpper();
        if (upper == pText)
            return;
        // setText moves the caret to the end, so its position is saved and restored.
        const int cursor = pEdit.cursorPosition();
        pEdit.setText(upper);
        pEdit.setCursorPosition(cursor);
    });
}

QString RunOnIntoNextLine(QString& pLine, int pCaret, QChar pTyped, qsizetype pNextSize,
                          int pLineLength)
{
    // Example with a line length of 8: the line "ABC DEFG", caret at the end, 'H' typed and 2
    // characters in the next line. The blank is at index 3 and the word is "DEFGH" (5), and 5 + 2
    // <= 8, so the line becomes "ABC" and "DEFGH" is returned.
    if (pTyped != u' ' && pCaret == pLine.size())
    {
        const qsizetype blank = pLine.lastIndexOf(u' ');
        const QString word = pLine.mid(blank + 1) + pTyped;
        // blank < 0 means the line is one word, and a word of size 1 means the line ended in a
        // blank; in both cases only the typed character can move.
        if (blank >= 0 && word.size() > 1 && word.size() + pNextSize <= pLineLength)
        {
            pLine.truncate(blank);
            return word;
        }
    }
    // The typed character alone moves only if the next line has at least one free place.
    return pNextSize + 1 <= pLineLength ? QString(pTyped) : QString();
}
