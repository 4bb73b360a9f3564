#pragma once

#include <QDialog>

#include <memory>

class QLabel;
class QPlainTextEdit;
class QTimer;
class TReport;
class TReportPreview;

// Edits one print template: its text on the left, the pages it makes on the right, redrawn a
// moment after each change, and the faults of the template below. "Speichern" writes the file
// (through a temporary file); a template that cannot be read is not saved.
class TTemplateEditor : public QDialog
{
    Q_OBJECT

public:
    explicit TTemplateEditor(const QString& pFileName, QWidget* pParent = nullptr);
    ~TTemplateEditor() override;

    QPlainTextEdit& Editor() { return *fEditor; }
    QString ProblemsText() const;
    int PreviewPages() const;
    // Redraws the preview at once.
    void RefreshPreview();
    // False with a message when the text is no template or the file cannot be written.
    bool Save();

private:
    QString fFileName;
    std::unique_ptr<TReport> fReport;
    QPlainTextEdit* fEditor = nullptr;
    TReportPreview* fPreview = nullptr;
    QLabel* fProblems = nullptr;
    QTimer* fRefresh = nullptr;
};
