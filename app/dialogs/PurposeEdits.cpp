#include "app/dialogs/PurposeEdits.h"

#include "ui/controls/TQUOREdit.h"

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

void MakePurposeEdit(TQUOREdit& pEdit)
{
    pEdit.SetValidChars(PurposeCharacters());
    QObject::connect(&pEdit, &QLineEdit::textEdited, &pEdit, [&pEdit](const QString& pText) {
        // "ß" has no single upper-case letter; it stays as typed.
        QString upper;
        upper.reserve(pText.size());
        for (const QChar c : pText)
            upper += c == u'ß' ? c : c.toUpper();
        if (upper == pText)
            return;
        const int cursor = pEdit.cursorPosition();
        pEdit.setText(upper);
        pEdit.setCursorPosition(cursor);
    });
}

QString RunOnIntoNextLine(QString& pLine, int pCaret, QChar pTyped, qsizetype pNextSize,
                          int pLineLength)
{
    if (pTyped != u' ' && pCaret == pLine.size())
    {
        const qsizetype blank = pLine.lastIndexOf(u' ');
        const QString word = pLine.mid(blank + 1) + pTyped;
        if (blank >= 0 && word.size() > 1 && word.size() + pNextSize <= pLineLength)
        {
            pLine.truncate(blank);
            return word;
        }
    }
    return pNextSize + 1 <= pLineLength ? QString(pTyped) : QString();
}
