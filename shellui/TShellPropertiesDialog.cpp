/*
 * Builds a read-only dialog from the cursor's state in one pass in the constructor: a header with
 * icon and name, then a form of type, place, size, contents, dates and attributes. With more than
 * one selected path, only the header, size and contents rows appear, and the name becomes a count
 * such as "3 Objekte". Sizes come from running a folder-size work item synchronously on each local
 * path.
 */
#include "shellui/TShellPropertiesDialog.h"

#include "core/paths/Nodewalk.h"
#include "core/paths/TQuorPathList.h"
#include "shellui/TQuorSystemImageList.h"
#include "system/pool/TQuorFolderSizeWorkItem.h"
#include "system/shell/TMultiObjects.h"
#include "system/shell/TNodewalk.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QVBoxLayout>

namespace
{
QLabel* ValueLabel(const QString& pText)
{
    // Values can be selected with the mouse for copying, and they wrap instead of widening the
    // dialog.
    auto* label = new QLabel(pText);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    label->setWordWrap(true);
    return label;
}

// "12,3 KB (12.594 Bytes)".
QString SizeText(qint64 pSize)
{
    // The exact count uses German grouping, so 12594 bytes become "12.594".
    return FormatByteSize(false, pSize) + QStringLiteral(" (") +
           QLocale(QLocale::German, QLocale::Germany).toString(pSize) + QStringLiteral(" Bytes)");
}
} // namespace

TShellPropertiesDialog::TShellPropertiesDialog(TNodewalk& pNodewalk, QWidget* pParent)
    : QDialog(pParent)
{
    const QStringList paths = pNodewalk.SelectedPaths()->ToStringList();
    const bool several = paths.size() > 1;
    const QString name = several ? QStringLiteral("%1 Objekte").arg(paths.size())
                                 : pNodewalk.GetShellObjectName(true);
    setWindowTitle(QStringLiteral("Eigenschaften von „%1“").arg(name));

    auto* header = new QHBoxLayout;
    auto* icon = new QLabel;
    icon->setPixmap(TQuorSystemImageList::GetInstance(si_extralarge)
                        ->Pixmap(several ? TQuorSystemImageList::GetUnknownFileIconNumber()
                                         : pNodewalk.IconNumber()));
    header->addWidget(icon);
    auto* title = new QLabel(name);
    QFont font = title->font();
    font.setBold(true);
    title->setFont(font);
    header->addWidget(title, 1);

    auto* form = new QFormLayout;
    if (!several)
    {
        form->addRow(QStringLiteral("Typ:"),
                     ValueLabel(pNodewalk.GetColumnText(TShellColumns::ElementType(), false)));
        // Dropping the last path section gives the containing folder; for a top-level entry such
        // as "/bin" the place is empty and the row is left out.
        const QString place = pNodewalk.FullPath().section(u'/', 0, -2);
        if (!place.isEmpty())
            form->addRow(QStringLiteral("Ort:"), ValueLabel(place));
    }
    // Files and folders are counted once, here, without blocking on a network folder's depth:
    // the size of a single file is known at once.
    qint64 size = 0;
    int files = 0;
    int folders = 0;
    for (const QString& path : paths)
    {
        // Network paths starting with "//" and paths that are not absolute are skipped, so they
        // add nothing to the size or the counts.
        if (path.startsWith(QLatin1String("//")) || !path.startsWith(u'/'))
            continue;
        TQuorFolderSizeWorkItem counter(path, true, false);
        // DoWork runs here on the calling thread, so the dialog is built only after each local
        // path has been counted.
        counter.DoWork();
        size += counter.Size();
        files += counter.FileCount();
        folders += counter.FolderCount();
    }
    form->addRow(QStringLiteral("Größe:"), ValueLabel(SizeText(size)));
    if (folders > 0)
        form->addRow(
            QStringLiteral("Inhalt:"),
            ValueLabel(
                (files == 1 ? QStringLiteral("1 Datei") : QStringLiteral("%1 Dateien").arg(files)) +
                QStringLiteral(", %1 Ordner").arg(std::max(folders - (several ? 0 : 1), 0))));
    if (!several)
    {
        for (const auto& [key, caption] :
             {std::pair{TShellColumns::CreateTime(), QStringLiteral("Erstellt:")},
              std::pair{TShellColumns::WriteTime(), QStringLiteral("Geändert:")},
              std::pair{TShellColumns::AccessTime(), QStringLiteral("Letzter Zugriff:")}})
        {
            // An empty date text is skipped, so an object without that date shows no row for it.
            const QString text = pNodewalk.GetColumnText(key, false);
            if (!text.isEmpty())
                form->addRow(caption, ValueLabel(text));
        }
        QStringList flags;
        if (pNodewalk.GetAttributes(SFGAO_READONLY))
            flags << QStringLiteral("Schreibgeschützt");
        if (pNodewalk.IsHidden())
            flags << QStringLiteral("Versteckt");
        if (pNodewalk.IsLink())
            flags << QStringLiteral("Verknüpfung");
        if (!flags.isEmpty())
            form->addRow(QStringLiteral("Attribute:"),
                         ValueLabel(flags.join(QStringLiteral(", "))));
    }

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close);
    // The Close button emits rejected, which closes the dialog through reject.
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(header);
    layout->addSpacing(8);
    layout->addLayout(form);
    layout->addStretch(1);
    layout->addWidget(buttons);
    setMinimumWidth(420);
}
