#pragma once

#include "app/editor/TBookingEditor.h"
#include "app/mainform/TMainForm.h"
#include "tests/app/mainform/AppTestSupport.h"

#include <QKeySequence>
#include <QList>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <memory>

class TErrorListForm;

// The main window with its booking editor on the test database, shown and active, so that the
// editor is driven as a user drives it: keys into the focused field, Tab, Enter, the actions'
// shortcuts, and the scripted answers of the dialog service. The error list is read instead of
// shown.
class TEditorTest : public TAppDatabaseTest
{
protected:
    void SetUp() override;
    void TearDown() override;

    TMainForm& Window();
    TBookingEditor& Editor() { return Window().Editor(); }

    // Typed into the focused widget, character by character.
    static void Type(const QString& pText);
    static void TypeInto(QWidget& pWidget, const QString& pText);
    static void Press(int pKey, Qt::KeyboardModifiers pModifiers = Qt::NoModifier);
    static QWidget* Focused();
    void Trigger(const QString& pAction);
    // A new booking typed field after field with Tab.
    void TypeBooking(const QString& pName, const QString& pAccount, const QString& pBank,
                     const QString& pAmount, const QString& pPurpose);

    // A template as the program writes it, with the BIC of the default IBAN.
    void StoreTemplate(const QString& pName, const QString& pPurpose,
                       const QString& pReference = {},
                       const QString& pIBAN = QStringLiteral("DE48100205002345678901"));
    // The templates window answered as a user would: the given rows chosen, then "Erstellen".
    void ChooseInWindow(const QList<int>& pRows, bool pOnlyAccountData = false);

    // The program ends and starts again on the same database: the window goes, the options are
    // written and read anew.
    void RestartProgram();
    QString Stored(qint64 pID, const QString& pField);
    qint64 NewestID();
    int OpenCount();
    QStringList DialogTexts() const;

    // The faults of every error list the editor showed.
    int fErrorListShown = 0;
    int fErrorListEntries = 0;
    QStringList fErrorTexts;

private:
    std::unique_ptr<TMainForm> fWindow;
};
