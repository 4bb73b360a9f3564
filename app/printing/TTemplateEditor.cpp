/*
 * A dialog for editing a report template's text, with a live preview beside it. The constructor
 * reads the file into the editor and builds the first preview. Each text change restarts a
 * single-shot timer, so RefreshPreview runs once typing pauses. RefreshPreview loads the text in
 * design mode and shows either the load error or the prepared pages with their problems. Saving
 * loads the text again and writes it through QSaveFile. The dialog closes only after a successful
 * save.
 */
#include "app/printing/TTemplateEditor.h"

#include "app/printing/TTemplateSettings.h"
#include "payments/dialogs/TRemitraDialog.h"
#include "platform/report/TReport.h"
#include "platform/report/TReportPreview.h"

#include <QDialogButtonBox>
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSaveFile>
#include <QSplitter>
#include <QTimer>
#include <QVBoxLayout>

namespace
{
// The wait after the last keystroke before the preview is rebuilt; a burst of typing keeps
// restarting the timer and costs a single rebuild.
constexpr int cRefreshDelayMs = 400;
}

TTemplateEditor::TTemplateEditor(const QString& pFileName, QWidget* pParent)
    : QDialog(pParent), fFileName(pFileName), fReport(std::make_unique<TReport>())
{
    setObjectName(QStringLiteral("TemplateEditor"));
    const QString name = TTemplateSettings::GetTemplateNameByFileName(pFileName);
    setWindowTitle(QStringLiteral("Vorlage bearbeiten - %1").arg(name));
    auto* layout = new QVBoxLayout(this);
    auto* splitter = new QSplitter(Qt::Horizontal, this);
    fEditor = new QPlainTextEdit(splitter);
    fEditor->setObjectName(QStringLiteral("TemplateText"));
    fEditor->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    fEditor->setLineWrapMode(QPlainTextEdit::NoWrap);
    fPreview = new TReportPreview(splitter);
    fPreview->SetZoom(0.6);
    splitter->addWidget(fEditor);
    splitter->addWidget(fPreview);
    splitter->setStretchFactor(0, 1);
    splitter->setStretchFactor(1, 1);
    layout->addWidget(splitter, 1);
    fProblems = new QLabel(this);
    fProblems->setObjectName(QStringLiteral("TemplateProblems"));
    fProblems->setWordWrap(true);
    fProblems->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(fProblems);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Save | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Save)->setText(QStringLiteral("Speichern"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Abbrechen"));
    // The dialog stays open when saving fails, so the user can correct the text.
    connect(buttons, &QDialogButtonBox::accepted, this, [this] {
        if (Save())
            accept();
    });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);

    QFile file(pFileName);
    // A missing or unreadable file leaves the editor empty instead of stopping the dialog from
    // opening.
    if (file.open(QIODevice::ReadOnly))
        fEditor->setPlainText(QString::fromUtf8(file.readAll()));
    fRefresh = new QTimer(this);
    fRefresh->setSingleShot(true);
    fRefresh->setInterval(cRefreshDelayMs);
    connect(fRefresh, &QTimer::timeout, this, &TTemplateEditor::RefreshPreview);
    connect(fEditor, &QPlainTextEdit::textChanged, fRefresh, qOverload<>(&QTimer::start));
    resize(1100, 720);
    // Text and pages side by side in equal parts; the text's own wish would take all.
    splitter->setSizes({550, 550});
    RefreshPreview();
}

TTemplateEditor::~TTemplateEditor() = default;

void TTemplateEditor::RefreshPreview()
{
    // Stopping the timer keeps a pending refresh from running again right after a direct call.
    fRefresh->stop();
    // The preview keeps pointing at the report until it is rebuilt: detach it first.
    fPreview->ShowReport(nullptr);
    fReport->SetDesignMode(true);
    if (!fReport->LoadFromText(fEditor->toPlainText(), QFileInfo(fFileName).absolutePath()))
    {
        fProblems->setText(QStringLiteral("Die Vorlage kann nicht gelesen werden: ") +
                           fReport->LoadError());
        // After a load failure the preview stays detached, so no pages from the last readable text
        // remain on show.
        return;
    }
    fReport->Prepare();
    fPreview->ShowReport(fReport.get());
    fProblems->setText(fReport->Errors().isEmpty() ? QStringLiteral("Die Vorlage ist in Ordnung.")
                                                   : fReport->Errors().join(u'\n'));
}

QString TTemplateEditor::ProblemsText() const
{
    return fProblems->text();
}

int TTemplateEditor::PreviewPages() const
{
    return fPreview->PageCount();
}

bool TTemplateEditor::Save()
{
    TReport check;
    // A throwaway report is loaded but not prepared, so only faults that stop loading block the
    // save; problems found while preparing do not.
    if (!check.LoadFromText(fEditor->toPlainText()))
    {
        TRemitraDialog::ShowError(
            QStringLiteral("Die Vorlage kann nicht gespeichert werden, denn sie ist fehlerhaft: ") +
            check.LoadError());
        return false;
    }
    // The text is written as the user wrote it, comments and layout kept.
    QSaveFile file(fFileName);
    // QSaveFile replaces the file only on commit, so a failed open or write leaves the previous
    // template on disk.
    if (!file.open(QIODevice::WriteOnly) || file.write(fEditor->toPlainText().toUtf8()) < 0 ||
        !file.commit())
    {
        TRemitraDialog::ShowError(
            QStringLiteral("Die Vorlage \"%1\" kann nicht gespeichert werden: %2")
                .arg(fFileName, file.errorString()));
        return false;
    }
    return true;
}
