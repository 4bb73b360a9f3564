#pragma once

#include <QDialog>

class QCheckBox;
class QLineEdit;
class QPushButton;

// The find dialog and the replace dialog of the open bookings: the text to find (a regular
// expression), in the replace dialog the replacement, and the whole-word option. The window
// lives as long as its owner and stays open beside it; its buttons only signal, the owner
// searches.
class TFindReplaceDialog : public QDialog
{
    Q_OBJECT

public:
    TFindReplaceDialog(bool pReplace, QWidget* pOwner);

    QString FindText() const;
    void SetFindText(const QString& pText);
    QString ReplaceText() const;
    bool WholeWord() const;
    void SetWholeWord(bool pValue);

    QLineEdit* FindEdit() const { return fFindEdit; }
    QLineEdit* ReplaceEdit() const { return fReplaceEdit; }
    QCheckBox* WholeWordBox() const { return fWholeWord; }

signals:
    void FindNext();
    void Replace();
    void ReplaceAll();

private:
    QLineEdit* fFindEdit = nullptr;
    QLineEdit* fReplaceEdit = nullptr;
    QCheckBox* fWholeWord = nullptr;
};
