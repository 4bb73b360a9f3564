/*
 * Asks the user for a TAN, or for confirmation of an order, in one modal dialog shaped by the kind
 * of challenge the bank sent. The constructor adds the method name and the sanitised challenge
 * text, then one part for the kind: an animated flicker code with speed and size sliders, a bank
 * image, or a busy indicator for decoupled approval. A flicker code or image that cannot be used
 * is replaced by a red problem message. Except in the decoupled case, a TAN field is added and OK
 * stays disabled until it holds text. Ask() runs the dialog and hands back the trimmed TAN on
 * acceptance.
 */
#include "files/ui/banking/TTanDialog.h"

#include "files/ui/banking/TChallengeHtml.h"
#include "files/ui/banking/TFlickerCode.h"
#include "files/ui/banking/TFlickerWidget.h"
#include "payments/records/TGlobalOptions.h"

#include <QBuffer>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QProgressBar>
#include <QPushButton>
#include <QSlider>
#include <QVBoxLayout>

namespace
{
// This is the largest width or height of a bank image that is accepted. It is checked against the
// size in the image header before any pixels are decoded.
constexpr int MaxImageSide = 4096;
// Pictures are shown between these sizes; a small QR code is enlarged by whole steps, so that
// its squares stay sharp for the camera.
constexpr int MinShownSide = 200;
constexpr int MaxShownSide = 400;

// Only PNG and JPEG, told by their content, and of a size a screen can show; anything else is
// refused rather than handed to a decoder that the bank's bytes were never meant for.
QImage BankImage(const QByteArray& pBytes, const QString& pMimeType)
{
    static const QStringList mimeTypes = {QStringLiteral("image/png"), QStringLiteral("image/jpeg"),
                                          QStringLiteral("image/jpg"),
                                          QStringLiteral("image/pjpeg")};
    const QString mimeType = pMimeType.trimmed().toLower();
    // An empty MIME type is accepted and left to the content check below; a named type outside the
    // list refuses the image. For example, "image/gif" gives a null image, while " IMAGE/PNG "
    // passes after trimming and lowering.
    if (!mimeType.isEmpty() && !mimeTypes.contains(mimeType))
        return QImage();
    QBuffer buffer;
    buffer.setData(pBytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    // The format is judged from the bytes, not the declared type, so a JPEG labelled as PNG is
    // still read as JPEG, and any other format is refused whatever its label.
    reader.setDecideFormatFromContent(true);
    const QByteArray format = reader.format();
    if (format != "png" && format != "jpeg")
        return QImage();
    // QImageReader::size reads the dimensions without decoding the pixels. A size the reader
    // cannot determine is invalid and also refuses the image.
    const QSize size = reader.size();
    if (!size.isValid() || size.width() > MaxImageSide || size.height() > MaxImageSide)
        return QImage();
    // read can still return a null image for damaged data, which AddImage treats like any refusal.
    return reader.read();
}

QPixmap ShownImage(const QImage& pImage)
{
    const int side = qMax(pImage.width(), pImage.height());
    // Larger pictures are shrunk smoothly to fit a 400 by 400 box with their aspect ratio kept, so
    // 800 by 600 becomes 400 by 300.
    if (side > MaxShownSide)
        return QPixmap::fromImage(pImage.scaled(MaxShownSide, MaxShownSide, Qt::KeepAspectRatio,
                                                Qt::SmoothTransformation));
    // Smaller pictures grow by the whole factor of 200 divided by their longest side, at least 1.
    // A 45-pixel QR code gets factor 4 and shows at 180 pixels; a 150-pixel one gets factor 1 and
    // stays as it is. An empty image keeps factor 1.
    const int factor = side > 0 ? qMax(1, MinShownSide / side) : 1;
    return QPixmap::fromImage(
        pImage.scaled(pImage.size() * factor, Qt::KeepAspectRatio, Qt::FastTransformation));
}

QLabel* WrappedLabel(const QString& pText, QWidget* pParent)
{
    auto* label = new QLabel(pText, pParent);
    label->setWordWrap(true);
    // Plain text format means the text is never interpreted as markup, whatever it contains.
    label->setTextFormat(Qt::PlainText);
    return label;
}
} // namespace

TTanDialog::TTanDialog(const TBACTanChallenge& pChallenge, QWidget* pParent) : QDialog(pParent)
{
    // A decoupled challenge gets its own title, has no TAN field and relabels the OK button.
    const bool decoupled = pChallenge.Kind == TBACTanChallenge::TKind::Decoupled;
    setObjectName(QStringLiteral("TTanDialog"));
    setWindowTitle(decoupled ? QStringLiteral("Auftrag freigeben") : QStringLiteral("TAN-Eingabe"));
    auto* layout = new QVBoxLayout(this);

    if (!pChallenge.MethodName.trimmed().isEmpty())
    {
        auto* method = WrappedLabel(
            QStringLiteral("TAN-Verfahren: %1").arg(pChallenge.MethodName.trimmed()), this);
        method->setObjectName(QStringLiteral("Method"));
        QFont bold = method->font();
        bold.setBold(true);
        method->setFont(bold);
        layout->addWidget(method);
    }

    // The bank's text may carry simple markup; only a safe subset of it reaches the label, and
    // the label follows no link.
    const QString text = pChallenge.Text.trimmed().isEmpty() && !decoupled
                             ? QStringLiteral("Bitte geben Sie die TAN ein.")
                             : pChallenge.Text.trimmed();
    fChallengeLabel = new QLabel(TChallengeHtml::Sanitised(text), this);
    fChallengeLabel->setObjectName(QStringLiteral("Challenge"));
    fChallengeLabel->setTextFormat(Qt::RichText);
    fChallengeLabel->setOpenExternalLinks(false);
    fChallengeLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    fChallengeLabel->setWordWrap(true);
    fChallengeLabel->setMinimumWidth(380);
    fChallengeLabel->setVisible(!text.isEmpty());
    layout->addWidget(fChallengeLabel);

    // The Text kind adds nothing beyond the challenge label and the TAN field.
    switch (pChallenge.Kind)
    {
    case TBACTanChallenge::TKind::Text:
        break;
    case TBACTanChallenge::TKind::ChipTanOptical:
        AddFlickerCode(pChallenge, *layout);
        break;
    case TBACTanChallenge::TKind::Image:
        AddImage(pChallenge, *layout);
        break;
    case TBACTanChallenge::TKind::Decoupled:
        AddDecoupledWait(*layout);
        break;
    }

    if (!decoupled)
    {
        auto* form = new QFormLayout();
        fTanEdit = new QLineEdit(this);
        fTanEdit->setObjectName(QStringLiteral("TAN"));
        fTanEdit->setMinimumWidth(180);
        fTanEdit->setMaxLength(64);
        form->addRow(QStringLiteral("&TAN:"), fTanEdit);
        layout->addLayout(form);
        // Every edit reruns UpdateOkButton, so OK follows whether the trimmed TAN is empty.
        connect(fTanEdit, &QLineEdit::textChanged, this, &TTanDialog::UpdateOkButton);
    }

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    fOkButton = buttons->button(QDialogButtonBox::Ok);
    if (decoupled)
        fOkButton->setText(QStringLiteral("Ich habe bestätigt"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    // This sets the initial state: with a TAN field OK starts disabled, while in the decoupled
    // case it is enabled at once.
    UpdateOkButton();
    if (fTanEdit)
        fTanEdit->setFocus();
}

void TTanDialog::AddFlickerCode(const TBACTanChallenge& pChallenge, QVBoxLayout& pLayout)
{
    // FromChallenge returns no value when the HHD code cannot be turned into frames; the flicker
    // widget and sliders are then not created.
    const std::optional<TFlickerCode> code = TFlickerCode::FromChallenge(pChallenge.HhdCode);
    if (!code)
    {
        AddProblem(QStringLiteral("Der Flickercode der Bank ist unvollständig oder fehlerhaft und "
                                  "kann nicht angezeigt werden. Bitte brechen Sie ab und senden "
                                  "Sie den Auftrag erneut oder wählen Sie ein anderes "
                                  "TAN-Verfahren."),
                   pLayout);
        return;
    }
    pLayout.addWidget(WrappedLabel(
        QStringLiteral("Halten Sie Ihren TAN-Generator so vor den Bildschirm, dass seine "
                       "Markierungen unter den beiden Dreiecken stehen. Liest er den Code nicht, "
                       "ändern Sie Geschwindigkeit oder Größe."),
        this));
    fFlicker = new TFlickerWidget(this);
    fFlicker->SetFrames(code->Frames());
    const auto options = TGlobalOptions::GetInstance();
    // The stored values go through the widget's setters, which clamp them, so out-of-range options
    // still give a speed and size within the limits.
    fFlicker->SetSpeed(options->TanFlickerSpeed());
    fFlicker->SetCodeWidth(options->TanFlickerWidth());
    pLayout.addWidget(fFlicker, 0, Qt::AlignHCenter);

    auto* form = new QFormLayout();
    fSpeedSlider = new QSlider(Qt::Horizontal, this);
    fSpeedSlider->setObjectName(QStringLiteral("Speed"));
    fSpeedSlider->setRange(TFlickerWidget::MinSpeed, TFlickerWidget::MaxSpeed);
    fSpeedSlider->setPageStep(4);
    // The slider positions are read back from the widget, so they show the clamped values rather
    // than the raw options.
    fSpeedSlider->setValue(fFlicker->Speed());
    form->addRow(QStringLiteral("&Geschwindigkeit:"), fSpeedSlider);
    fWidthSlider = new QSlider(Qt::Horizontal, this);
    fWidthSlider->setObjectName(QStringLiteral("Width"));
    fWidthSlider->setRange(TFlickerWidget::MinCodeWidth, TFlickerWidget::MaxCodeWidth);
    fWidthSlider->setSingleStep(5);
    fWidthSlider->setPageStep(20);
    fWidthSlider->setValue(fFlicker->CodeWidth());
    form->addRow(QStringLiteral("G&röße:"), fWidthSlider);
    pLayout.addLayout(form);
    // The generator stays the same from one order to the next, so the values are kept at once.
    connect(fSpeedSlider, &QSlider::valueChanged, this, [this](int pValue) {
        fFlicker->SetSpeed(pValue);
        // The widget's value, after its clamp, is saved rather than the raw slider value; the
        // slider's range already matches the clamp limits.
        TGlobalOptions::GetInstance()->SetTanFlickerSpeed(fFlicker->Speed());
    });
    connect(fWidthSlider, &QSlider::valueChanged, this, [this](int pValue) {
        fFlicker->SetCodeWidth(pValue);
        TGlobalOptions::GetInstance()->SetTanFlickerWidth(fFlicker->CodeWidth());
    });
}

void TTanDialog::AddImage(const TBACTanChallenge& pChallenge, QVBoxLayout& pLayout)
{
    const QImage image = BankImage(pChallenge.Image, pChallenge.ImageMimeType);
    if (image.isNull())
    {
        AddProblem(QStringLiteral("Das Bild der Bank kann nicht angezeigt werden, es ist kein "
                                  "lesbares PNG- oder JPEG-Bild. Bitte brechen Sie ab und senden "
                                  "Sie den Auftrag erneut oder wählen Sie ein anderes "
                                  "TAN-Verfahren."),
                   pLayout);
        return;
    }
    pLayout.addWidget(WrappedLabel(
        QStringLiteral("Scannen Sie das Bild mit Ihrer TAN-App oder Ihrem Lesegerät."), this));
    fImageLabel = new QLabel(this);
    fImageLabel->setObjectName(QStringLiteral("Image"));
    fImageLabel->setPixmap(ShownImage(image));
    fImageLabel->setAlignment(Qt::AlignCenter);
    pLayout.addWidget(fImageLabel, 0, Qt::AlignHCenter);
}

void TTanDialog::AddDecoupledWait(QVBoxLayout& pLayout)
{
    auto* request =
        WrappedLabel(QStringLiteral("Bitte bestätigen Sie den Auftrag in Ihrer App."), this);
    request->setObjectName(QStringLiteral("Request"));
    QFont bold = request->font();
    bold.setBold(true);
    request->setFont(bold);
    pLayout.addWidget(request);
    auto* waiting = new QProgressBar(this);
    // A range of 0 to 0 makes QProgressBar show a busy animation instead of a percentage.
    waiting->setRange(0, 0);
    waiting->setTextVisible(false);
    pLayout.addWidget(waiting);
    pLayout.addWidget(WrappedLabel(
        QStringLiteral("Klicken Sie danach auf „Ich habe bestätigt“, damit der Auftrag "
                       "weitergeht."),
        this));
}

void TTanDialog::AddProblem(const QString& pText, QVBoxLayout& pLayout)
{
    // Only one problem label is kept, which is enough because each challenge kind adds at most one
    // problem.
    fProblemLabel = WrappedLabel(pText, this);
    fProblemLabel->setObjectName(QStringLiteral("Problem"));
    QPalette palette = fProblemLabel->palette();
    palette.setColor(QPalette::WindowText, QColor(0xB0, 0x00, 0x20));
    fProblemLabel->setPalette(palette);
    pLayout.addWidget(fProblemLabel);
}

void TTanDialog::UpdateOkButton()
{
    // Without a TAN field (the decoupled case) OK is always enabled. With one, it needs non-blank
    // text, so "  " keeps it disabled.
    fOkButton->setEnabled(!fTanEdit || !TAN().isEmpty());
}

QString TTanDialog::TAN() const
{
    // In the decoupled case there is no field, and the TAN is an empty string.
    return fTanEdit ? fTanEdit->text().trimmed() : QString();
}

bool TTanDialog::Ask(const TBACTanChallenge& pChallenge, QString& pTAN, QWidget* pParent)
{
    TTanDialog dialog(pChallenge, pParent);
    // If the dialog is cancelled or closed, pTAN is left untouched and the result is false. On
    // acceptance pTAN receives the trimmed TAN, which is empty for decoupled approval.
    if (dialog.exec() != QDialog::Accepted)
        return false;
    pTAN = dialog.TAN();
    return true;
}
