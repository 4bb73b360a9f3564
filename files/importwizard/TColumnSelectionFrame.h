#pragma once

#include <QStringList>
#include <QWidget>

#include <functional>
#include <memory>

class IImportSettings;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QScrollArea;

// The column page: a form laid out like a paper transfer form with one choice per booking field
// (a source column, "Nicht importieren" or "Standardwert verwenden") and, in a second view, the
// constants of the fields that use one. It proposes a mapping from the stored layout of the
// source, from well-known titles or from the latest layout of the same source kind.
class TColumnSelectionFrame : public QWidget
{
    Q_OBJECT

public:
    TColumnSelectionFrame(QWidget* pOwner, std::function<void()> pOnColumnAssignmentChanged,
                          std::shared_ptr<IImportSettings> pSettings);

    void ReadSettingsAndUpdateFrame();
    void WriteSettings();
    // Switches to the constants; true when at least one field uses a constant.
    bool ShowEdits();
    void ShowComboBoxes();
    void GUIValueChange();

    bool IsEditViewVisible() const { return fIsEditViewVisible; }
    bool AtLeastOneColumnAssignedOrAllDefaultValuesSet() const
    {
        return fAtLeastOneColumnAssignedOrAllDefaultValuesSet;
    }
    // Whether the field is offered (the others are written as not imported).
    bool IsFieldOffered(int pField) const { return fOffered.value(pField); }
    QComboBox* ComboBox(int pField) const { return fComboBoxes.value(pField); }
    QWidget* Editor(int pField) const { return fEditors.value(pField); }
    QLabel* Summary_Label;

    static constexpr int cFieldCount = 24;

private:
    void FillColumnChoices();
    void UpdateFieldVisibility();
    bool IsDateField(int pField) const { return pField == 5 || pField == 7 || pField == 8; }
    void SetEditorFromReplacement(int pField, const QString& pText);

    std::shared_ptr<IImportSettings> fImportSettings;
    std::function<void()> fOnColumnAssignmentChanged;
    QList<QComboBox*> fComboBoxes;
    QList<QWidget*> fEditors;
    QList<QLabel*> fLabels;
    QList<bool> fOffered;
    QStringList fColTitleRow;
    bool fEndToEndIdSelectable = false;
    bool fIsEditViewVisible = false;
    bool fAtLeastOneColumnAssignedOrAllDefaultValuesSet = false;
    bool fSEPAAccount = true;
    QWidget* fPanel;
    QScrollArea* fScrollArea;
};
