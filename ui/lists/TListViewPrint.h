#pragma once

#include "ui/lists/TListViewAction.h"

#include <functional>

// Prints a list as a table over as many pages as it needs: a title line, the column header
// repeated on every page, and "Page n" with the date and time at the foot of each page.
class TListViewPrint : public TListViewAction
{
    Q_OBJECT

public:
    explicit TListViewPrint(QObject* pParent = nullptr);

    const QString& Header() const { return fHeader; }
    void SetHeader(const QString& pValue) { fHeader = pValue; }
    // In tenths of a millimetre.
    int FontHeight() const { return fFontHeight; }
    void SetFontHeight(int pValue) { fFontHeight = pValue; }
    // The name of the print job; the application's name when empty.
    const QString& JobTitle() const { return fJobTitle; }
    void SetJobTitle(const QString& pValue) { fJobTitle = pValue; }
    bool ShowPrintDialog() const { return fShowPrintDialog; }
    void SetShowPrintDialog(bool pValue) { fShowPrintDialog = pValue; }
    std::function<void(QTreeWidget*)> OnBeforePrint;

    void ExecuteTarget(QTreeWidget* pTarget) override;
    // Prints on the process's printer; nothing when the job cannot start (the printer error was
    // shown then). The job is named pJobTitle, or the application when empty. Returns the number
    // of pages printed.
    static int PrintListView(QTreeWidget* pListView, int pFontHeight, const QString& pHeaderLine,
                             const QString& pJobTitle = QString());

private:
    QString fHeader;
    QString fJobTitle;
    int fFontHeight = 34;
    bool fShowPrintDialog = false;
};
