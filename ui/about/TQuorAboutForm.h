#pragma once

#include <QDialog>
#include <QString>

#include <functional>

class QLabel;
class QMenu;
class QPlainTextEdit;
class QPushButton;

// The about box: product name, version, the maker's notice and contact links, further notices of
// other authors, and "OUTDATED" beside the version when a newer version is known. A right click
// on a link offers to copy or open its address.
class TQuorAboutForm : public QDialog
{
    Q_OBJECT

public:
    using TUrlOpener = std::function<void(const QString& pUrl)>;

    explicit TQuorAboutForm(QWidget* pParent = nullptr, TUrlOpener pUrlOpener = {});

    void SetEMail(const QString& pValue);
    // An empty label hides the product-page line.
    void SetProductHomeLink(const QString& pLabel, const QString& pUrl);
    // Shown only when the trimmed text is not empty.
    void SetAdditionalCopyRightText(const QString& pValue);
    void SetShowBitness(bool pValue);

    // The address a click on the link would open; the mail link gives its mailto address.
    QString LinkAddress(const QLabel* pLink) const;

    QLabel* ProductNameLabel() const { return fProductNameLabel; }
    QLabel* VersionLabel() const { return fVersionLabel; }
    QLabel* OutDatedLabel() const { return fOutDatedLabel; }
    QLabel* CopyrightLabel() const { return fCopyright; }
    QLabel* EMailLink() const { return fEMail; }
    QLabel* SupportLink() const { return fSupport; }
    QLabel* WWWLink() const { return fWWW; }
    QLabel* ProductHomeLabel() const { return fProductHomeLabel; }
    QLabel* ProductHomeLink() const { return fProductHomeLink; }
    QPlainTextEdit* AdditionalCopyrightsMemo() const { return fAdditionalCopyrightsMemo; }
    QMenu* LinkPopupMenu() const { return fLinkPopupMenu; }
    // The link and address that "Copy URL" and "Open URL" act on.
    QString LastLinkTarget() const { return fLastLinkTarget; }
    QString LastLinkOpenCommand() const { return fLastLinkOpenCommand; }
    void RememberLink(const QLabel* pLink);

protected:
    bool eventFilter(QObject* pWatched, QEvent* pEvent) override;

private:
    QLabel* MakeLink(const QString& pText);
    void UpdateVersionLabel();

    TUrlOpener fUrlOpener;
    QLabel* fLogo = nullptr;
    QLabel* fProgramIcon = nullptr;
    QLabel* fProductNameLabel = nullptr;
    QLabel* fVersionLabel = nullptr;
    QLabel* fOutDatedLabel = nullptr;
    QLabel* fCopyright = nullptr;
    QLabel* fLabelCompany = nullptr;
    QLabel* fEMail = nullptr;
    QLabel* fSupport = nullptr;
    QLabel* fWWW = nullptr;
    QLabel* fProductHomeLabel = nullptr;
    QLabel* fProductHomeLink = nullptr;
    QPlainTextEdit* fAdditionalCopyrightsMemo = nullptr;
    QPushButton* fCloseBtn = nullptr;
    QMenu* fLinkPopupMenu = nullptr;
    QString fEMailAddress;
    QString fProductHomeLinkLabel;
    QString fProductHomeLinkUrl;
    QString fLastLinkTarget;
    QString fLastLinkOpenCommand;
    bool fShowBitness = false;
};
