#pragma once

#include "core/utils/TModalResult.h"
#include "core/utils/TTaskDialogProperties.h"

#include <QDialog>
#include <QHash>

class QAbstractButton;
class QCheckBox;
class QDialogButtonBox;
class QLabel;

// The task dialog window: an icon, the main instruction, the text with optional links, the custom
// buttons (as command links when any has a note), the verification check box and the standard
// buttons in the platform's order. It closes with the modal result of the pressed button; Escape
// and the close box answer Cancel or Close when the dialog has such a button and do nothing
// otherwise, as a question without a way out must be answered.
class TQuorTaskDialogForm : public QDialog
{
    Q_OBJECT

public:
    explicit TQuorTaskDialogForm(const TTaskDialogProperties& pProperties,
                                 QWidget* pParent = nullptr);

    bool CheckState() const;
    // The button that answers pModalResult; null when there is none.
    QAbstractButton* ButtonFor(TModalResult pModalResult) const;
    QCheckBox* VerificationCheckBox() const { return fCheckBox; }
    QLabel* TitleLabel() const { return fTitleLabel; }
    QLabel* ContentLabel() const { return fContentLabel; }
    QLabel* IconLabel() const { return fIconLabel; }
    // The answer of Escape and the close box; mrNone when they do nothing.
    TModalResult EscapeResult() const { return fEscapeResult; }

    // The theme icon of a dialog icon kind; null for diBlank and diUser.
    static QIcon IconFor(TQuorDialogIcon pIcon);
    // The text as rich text in which only links (<a href="...">...</a>) stay markup.
    static QString LinkText(const QString& pText);

    void reject() override;

private:
    void AddButton(QAbstractButton* pButton, TModalResult pModalResult, bool pIsDefault);

    QLabel* fIconLabel = nullptr;
    QLabel* fTitleLabel = nullptr;
    QLabel* fContentLabel = nullptr;
    QCheckBox* fCheckBox = nullptr;
    QDialogButtonBox* fButtonBox = nullptr;
    QHash<QAbstractButton*, TModalResult> fResults;
    TModalResult fEscapeResult = mrNone;
};
