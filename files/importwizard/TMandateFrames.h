/*
 * Declares the wizard frames for mandate options and DTA purpose handling. Each frame shares one
 * IImportSettings and exposes its controls as public pointers. TDTAPurposeCutFrame can only be
 * built as one of its two subclasses, because its constructor is protected and its eight accessors
 * are pure virtual.
 */
#pragma once

// The frames that set how debits get their mandates and how DTA purpose lines are used. Reading
// never writes back: the handlers are blocked while the controls are set.

#include <QWidget>

#include <memory>

class IImportSettings;
class QCheckBox;
class QLabel;
class QRadioButton;
class QSpinBox;

class TMultiDebitsFrame : public QWidget
{
    Q_OBJECT

public:
    TMultiDebitsFrame(QWidget* pOwner, std::shared_ptr<IImportSettings> pSettings);

    void ReadSettingsAndUpdateFrame();

    // Created in the constructor as Qt children of the frame, so Qt deletes them together with it.
    QRadioButton* ImportAsMultiDebits_RadioButton;
    QLabel* ImportAsMultiDebits_Label;
    QRadioButton* ImportAsSingleDebits_RadioButton;

private:
    // Shared with whoever passed it in; writes through it are seen by every other holder of the
    // same settings object.
    std::shared_ptr<IImportSettings> fImportSettings;
};

class TOverwriteMandatesFrame : public QWidget
{
    Q_OBJECT

public:
    TOverwriteMandatesFrame(QWidget* pOwner, std::shared_ptr<IImportSettings> pSettings);

    QCheckBox* OverwriteMandates_CheckBox;

private:
    std::shared_ptr<IImportSettings> fImportSettings;
};

// The shared layout of the mandate-reference and end-to-end pages: whether a part of a DTA
// purpose line is used, and which line, start and length.
class TDTAPurposeCutFrame : public QWidget
{
    Q_OBJECT

public:
    void ReadSettingsAndUpdateFrame();
    void WriteSettings();

    QRadioButton* First_RadioButton;
    QRadioButton* UsePurpose_RadioButton;
    QSpinBox* PurposeLine_SpinEdit;
    QSpinBox* StartAtChar_SpinEdit;
    QSpinBox* AmountOfChars_SpinEdit;

protected:
    // Called only by a subclass, which supplies the two radio captions, the text after the line
    // spin box and the info text.
    TDTAPurposeCutFrame(QWidget* pOwner, std::shared_ptr<IImportSettings> pSettings,
                        const QString& pFirstCaption, const QString& pUseCaption,
                        const QString& pLineSuffix, const QString& pInfo);

    // The four getters feed ReadSettingsAndUpdateFrame and the four setters feed WriteSettings, so
    // each subclass decides which settings the controls edit.
    virtual bool GetUse() const = 0;
    virtual int GetLine() const = 0;
    virtual int GetStart() const = 0;
    virtual int GetAmount() const = 0;
    virtual void SetUse(bool pValue) = 0;
    virtual void SetLine(int pValue) = 0;
    virtual void SetStart(int pValue) = 0;
    virtual void SetAmount(int pValue) = 0;

    std::shared_ptr<IImportSettings> fImportSettings;

private:
    void UpdateEnabling();
    // Widgets switched on and off together by UpdateEnabling. Qt owns them as children; the list
    // only points to them.
    QList<QWidget*> fDependents;
};

class TDTAMandateReferenceFrame : public TDTAPurposeCutFrame
{
    Q_OBJECT

public:
    TDTAMandateReferenceFrame(QWidget* pOwner, std::shared_ptr<IImportSettings> pSettings);

protected:
    bool GetUse() const override;
    int GetLine() const override;
    int GetStart() const override;
    int GetAmount() const override;
    void SetUse(bool pValue) override;
    void SetLine(int pValue) override;
    void SetStart(int pValue) override;
    void SetAmount(int pValue) override;
};

class TDTAEndToEndIDFrame : public TDTAPurposeCutFrame
{
    Q_OBJECT

public:
    TDTAEndToEndIDFrame(QWidget* pOwner, std::shared_ptr<IImportSettings> pSettings);

protected:
    bool GetUse() const override;
    int GetLine() const override;
    int GetStart() const override;
    int GetAmount() const override;
    void SetUse(bool pValue) override;
    void SetLine(int pValue) override;
    void SetStart(int pValue) override;
    void SetAmount(int pValue) override;
};

class TDTAPurposeLinesFrame : public QWidget
{
    Q_OBJECT

public:
    TDTAPurposeLinesFrame(QWidget* pOwner, std::shared_ptr<IImportSettings> pSettings);

    void ReadSettingsAndUpdateFrame();
    void WriteSettings();
    // Clamps To to From, updates the enabling and writes the settings; it is run by every radio
    // and spin-box change.
    void ValueChanged();

    QRadioButton* AllPurposeLines_RadioButton;
    QRadioButton* NotAllPurposeLines_RadioButton;
    QSpinBox* PurposeLinesFrom_SpinEdit;
    QSpinBox* PurposeLinesTo_SpinEdit;

private:
    void UpdateEnabling();

    std::shared_ptr<IImportSettings> fImportSettings;
    QList<QWidget*> fDependents;
};
