/*
 * Keeps collected fault entries of payment records in parallel maps keyed by a running number, and
 * shows them in a four-column list view. The Add methods only fill the maps; Update rebuilds the
 * view, the heading and the print button from them, so callers add first and update afterwards.
 * ClearEntries and DeleteAllImportErrors empty the maps, and Print sends the view to the printer
 * in landscape. ConvertToIBAN uses a static, replaceable provider to decide whether bank-code
 * faults or IBAN faults are listed.
 */
#include "files/ui/TErrorListFrame.h"

#include "core/rtl/DateTime.h"
#include "core/rtl/DateTimeText.h"
#include "files/ui/ErrorTexts.h"
#include "payments/records/IAccountData.h"
#include "payments/records/IBaseData.h"
#include "payments/records/IBookingData.h"
#include "payments/records/IMandateData.h"
#include "payments/records/TCurrentAccount.h"
#include "platform/printing/TPrintUtils.h"
#include "platform/printing/TPrinter.h"
#include "ui/forms/FormUtils.h"
#include "ui/lists/TListViewCopy.h"
#include "ui/lists/TListViewEx.h"
#include "ui/lists/TListViewPrint.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace
{
// A function-local static, so the provider exists at its first use and is shared by every frame;
// it starts out empty.
std::function<bool()>& ConvertToIBANProvider()
{
    static std::function<bool()> provider;
    return provider;
}
} // namespace

TErrorListFrame::TErrorListFrame(QWidget* pParent) : QWidget(pParent)
{
    setObjectName(QStringLiteral("ErrorListFrame"));
    resize(ScaleForDpi(this, 735), ScaleForDpi(this, 409));

    fLaImportErrors = new QLabel(this);
    fLaImportErrors->setObjectName(QStringLiteral("LaImportErrors"));
    fLaImportErrors->setWordWrap(true);

    fErrorListView = new TListViewEx(this);
    fErrorListView->setObjectName(QStringLiteral("ErrorListView"));
    fErrorListView->setHeaderLabels({QStringLiteral("Fehler"), QStringLiteral("IBAN / Kto.-Nr."),
                                     QStringLiteral("BIC / BLZ"), QStringLiteral("Name")});
    // Widths of the columns Fehler, account, bank and name, scaled for the screen. Update can
    // widen columns 1 to 3 but never narrows them.
    const int widths[] = {300, 150, 100, 200};
    for (int column = 0; column < 4; ++column)
        fErrorListView->setColumnWidth(column, ScaleForDpi(this, widths[column]));
    fErrorListView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    fErrorListView->setSelectionBehavior(QAbstractItemView::SelectRows);
    fErrorListView->setSelectionMode(QAbstractItemView::ExtendedSelection);
    fErrorListView->setStyleSheet(QStringLiteral("QTreeView::item { border-right: 1px solid "
                                                 "palette(midlight); border-bottom: 1px solid "
                                                 "palette(midlight); }"));
    // Rows are sorted by the fault text, so the order in the view is not the order in which
    // entries were added.
    fErrorListView->SetSortDirection(sdAscending);
    fErrorListView->SetSortColumn(0);

    fButtonOK = new QPushButton(QStringLiteral("Schließen"), this);
    fButtonOK->setObjectName(QStringLiteral("ButtonOK"));
    fButtonOK->setDefault(true);
    // Hidden by default; only a host that wants a close button shows it, as the error list window
    // does.
    fButtonOK->hide();
    fButtonPrint = new QPushButton(QStringLiteral("Drucken"), this);
    fButtonPrint->setObjectName(QStringLiteral("ButtonPrint"));
    fCopyToClipboardButton =
        new QPushButton(QStringLiteral("Fehlerliste in die Zwischenablage kopieren"), this);
    fCopyToClipboardButton->setObjectName(QStringLiteral("CopyToClipboard_Button"));

    fListViewCopyAction = new TListViewCopy(this);
    fListViewCopyAction->setObjectName(QStringLiteral("ErrorList_ListViewCopyAction"));
    fListViewCopyAction->setProperty("Category", QStringLiteral("ListView"));
    fListViewCopyAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_C));
    // The shortcut is active only while the list view or one of its children has focus.
    fListViewCopyAction->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    fListViewCopyAction->SetListView(fErrorListView);
    fErrorListView->addAction(fListViewCopyAction);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(fCopyToClipboardButton);
    buttons->addWidget(fButtonPrint);
    buttons->addStretch();
    buttons->addWidget(fButtonOK);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(fLaImportErrors);
    layout->addWidget(fErrorListView, 1);
    layout->addLayout(buttons);

    connect(fCopyToClipboardButton, &QPushButton::clicked, fListViewCopyAction, &QAction::trigger);
    connect(fButtonPrint, &QPushButton::clicked, this, &TErrorListFrame::Print);
    // Clicking the button forgets the entries, but the view keeps them until the next Update.
    connect(fButtonOK, &QPushButton::clicked, this, &TErrorListFrame::ClearEntries);
    Update();
}

TErrorListFrame::~TErrorListFrame() = default;

void TErrorListFrame::AddError(const QString& pText, const QString& pAccount, const QString& pName,
                               const QString& pBank)
{
    // ClearEntries does not reset fNextEntry, so keys keep growing and each entry in a frame's
    // life gets its own key.
    const int entry = fNextEntry++;
    fErrorText.insert(entry, pText);
    fErrorAccount.insert(entry, pAccount);
    fErrorBank.insert(entry, pBank);
    fErrorRecipient.insert(entry, pName);
    // -1 marks an entry without a reference; Update copies the reference into the first column's
    // user data.
    fErrorReference.insert(entry, -1);
}

void TErrorListFrame::AddErrors(const std::shared_ptr<IBaseData>& pData)
{
    // A null record adds nothing.
    if (pData)
        AddErrors(pData, pData->GetErrors());
}

void TErrorListFrame::AddErrors(const std::shared_ptr<IBaseData>& pData, TErrors pErrors)
{
    // ConvertToIBAN is asked once per call, so all entries of the record follow the same mode.
    for (const TErrorListEntry& entry : ErrorListEntries(pData, pErrors, ConvertToIBAN()))
        AddError(entry.Text, entry.Account, entry.Name, entry.Bank);
}

void TErrorListFrame::AddErrorsDictionary(
    const QList<QPair<std::shared_ptr<IBaseData>, TErrors>>& pErrors)
{
    for (const auto& [record, errors] : pErrors)
        AddErrors(record, errors);
}

void TErrorListFrame::Update()
{
    fErrorListView->clear();
    // The heading is set from Count even when there are no entries, which gives the singular text
    // for zero.
    fLaImportErrors->setText(ErrorListHeading(Count()));
    for (auto it = fErrorText.constBegin(); it != fErrorText.constEnd(); ++it)
    {
        auto* item = new QTreeWidgetItem(fErrorListView);
        item->setText(0, it.value());
        item->setText(1, fErrorAccount.value(it.key()));
        item->setText(2, fErrorBank.value(it.key()));
        item->setText(3, fErrorRecipient.value(it.key()));
        // A key without a reference reads as -1.
        item->setData(0, Qt::UserRole, fErrorReference.value(it.key(), -1));
    }
    fErrorListView->Resort();
    // An IBAN, BIC or creditor identifier is only useful whole: these columns widen to their
    // content where the platform's font needs more room than their standard width.
    for (int column = 1; column < fErrorListView->columnCount(); ++column)
    {
        // standard is the width before this pass: the column is resized to its content and put
        // back if the content is narrower. Widths therefore only grow, and column 0 keeps its set
        // width.
        const int standard = fErrorListView->columnWidth(column);
        fErrorListView->resizeColumnToContents(column);
        if (fErrorListView->columnWidth(column) < standard)
            fErrorListView->setColumnWidth(column, standard);
    }
    // Printing needs at least one row and an installed printer.
    fButtonPrint->setEnabled(fErrorListView->topLevelItemCount() > 0 &&
                             TPrintUtils::IsPrinterInstalled(false));
}

void TErrorListFrame::DeleteAllImportErrors()
{
    // With no entries this returns early, so the file name is not cleared either.
    if (Count() == 0)
        return;
    fFileName.clear();
    ClearEntries();
    Update();
}

void TErrorListFrame::ClearEntries()
{
    fErrorText.clear();
    fErrorAccount.clear();
    fErrorBank.clear();
    fErrorRecipient.clear();
    fErrorReference.clear();
}

void TErrorListFrame::Print()
{
    TPrinter& printer = TPrinter::Instance();
    // The orientation is saved so that both the normal path and the exception path can restore it
    // after the landscape print.
    const TPrinterOrientation orientation = printer.Orientation();
    TListViewPrint action;
    action.SetShowPrintDialog(true);
    action.SetHeader(fFileName.isEmpty() ? QStringLiteral("Remitra - Fehler")
                                         : QStringLiteral("Remitra - Fehler (%1)").arg(fFileName));
    // The job carries the date, so that printed lists can be told apart in the print queue.
    action.SetJobTitle(QCoreApplication::applicationName() + QStringLiteral(" Fehlerliste ") +
                       DateTimeToStr(Now()));
    printer.SetOrientation(poLandscape);
    try
    {
        action.ExecuteTarget(fErrorListView);
    }
    catch (...)
    {
        // Restores the orientation, then rethrows so the caller still sees the failure.
        printer.SetOrientation(orientation);
        throw;
    }
    printer.SetOrientation(orientation);
}

void TErrorListFrame::SetConvertToIBANProvider(std::function<bool()> pProvider)
{
    // Passing an empty function brings back the account lookup.
    ConvertToIBANProvider() = std::move(pProvider);
}

bool TErrorListFrame::ConvertToIBAN()
{
    // An installed provider replaces the account lookup completely.
    if (ConvertToIBANProvider())
        return ConvertToIBANProvider()();
    // The faults are told in the terms the current account works in: account number and bank
    // code for a DTA account. Without a database (nothing to follow) SEPA is the default.
    try
    {
        const auto account = TCurrentAccount::GetInstance();
        // Having no current account counts as IBAN mode.
        return !account || account->GetConvertToIBAN();
    }
    catch (const std::exception&)
    {
        // Any std::exception from the lookup also counts as IBAN mode; other exception types pass
        // through.
        return true;
    }
}
