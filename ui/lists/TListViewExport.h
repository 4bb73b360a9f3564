#pragma once

#include "ui/lists/TListViewAction.h"

// The base of the actions that write a list out as text: one line per item, the columns divided by
// the separator (a tab) and each text between the quotes (none), columns narrower than 3 pixels
// (hidden ones) left out except the first.
class TListViewExport : public TListViewAction
{
    Q_OBJECT

public:
    explicit TListViewExport(QObject* pParent = nullptr);

    const QString& Separator() const { return fSeparator; }
    void SetSeparator(const QString& pValue) { fSeparator = pValue; }
    const QString& Quote() const { return fQuote; }
    void SetQuote(const QString& pValue) { fQuote = pValue; }
    bool IncludeHeader() const { return fIncludeHeader; }
    void SetIncludeHeader(bool pValue) { fIncludeHeader = pValue; }

    // The list as text, every line ended by CR LF; quotes inside texts are not doubled.
    QString ListText(QTreeWidget* pListView) const;

private:
    QString fSeparator;
    QString fQuote;
    bool fIncludeHeader = true;
};
