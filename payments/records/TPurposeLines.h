#pragma once

#include <QString>
#include <QStringList>

// Cuts a purpose text into the 27-character lines of the old bank format and joins such lines
// back into one text, so that a word survives the way into the database and out into a bank file:
// lines end at a blank, and only a word longer than a line is cut. Every place that cuts or joins
// purpose lines goes through here, so the two directions always agree.
class TPurposeLines
{
public:
    static constexpr int cLineLength = 27;

    // pText in lines of at most pLineLength characters. Each line ends before the last blank
    // that keeps it within the length, and that blank is dropped; a word longer than a line fills
    // the line and goes on in the next. The rest, also an empty one, is the last line.
    static QStringList Split(QStringView pText, int pLineLength = cLineLength);
    // Whether the line after pLine goes on with pLine's last word. Lines are cut at blanks, so a
    // full line without a blank is a long word cut in two. (A word of exactly a line's length
    // followed by more text looks the same and is joined too: that cannot be told apart.)
    static bool ContinuesInNextLine(QStringView pLine, int pLineLength = cLineLength);
    // The number of lines up to the last one that holds more than blanks: what a purpose needs
    // of the lines in use.
    static int CountUsed(const QStringList& pLines);
    // Appends pLine to pText, with a blank between unless pText is empty or pPrevious (the line
    // pText ends with, as it was cut) goes on in pLine. An empty pLine adds nothing.
    static void Append(QString& pText, QStringView pPrevious, QStringView pLine);
};
