#pragma once

#include <QAbstractTableModel>
#include <QHash>
#include <QString>

#include <functional>

class TRecordSet;

// A table model over a record set, so a grid, an export and a print read the same rows. One
// column per field; the record set's changes reach attached views through the model's signals.
// The model does not own the record set, which must outlive it.
class TRecordSetModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    using TFormatter = std::function<QString(const QVariant&)>;

    explicit TRecordSetModel(TRecordSet& pRecordSet, QObject* pParent = nullptr);
    ~TRecordSetModel() override;

    // The column title shown for a field (the field name when none is set).
    void SetDisplayLabel(const QString& pField, const QString& pLabel);
    // How a field's value is shown (for example money or dates); raw text when none is set.
    void SetDisplayFormatter(const QString& pField, TFormatter pFormatter);

    int rowCount(const QModelIndex& pParent = {}) const override;
    int columnCount(const QModelIndex& pParent = {}) const override;
    QVariant data(const QModelIndex& pIndex, int pRole = Qt::DisplayRole) const override;
    QVariant headerData(int pSection, Qt::Orientation pOrientation,
                        int pRole = Qt::DisplayRole) const override;

signals:
    // The record set's current row moved; views follow it with their selection.
    void CurrentRowChanged(int pRow);

private:
    void OnChange(int pKind, int pRow);

    TRecordSet& fRecordSet;
    int fListenerId = 0;
    QHash<QString, QString> fLabels;
    QHash<QString, TFormatter> fFormatters;
};
