#pragma once

#include "payments/records/TError.h"

#include <QDialog>

#include <memory>

class IBaseData;
class TErrorListFrame;

// The error list as a window of its own: the main window collects the faults of a check, an
// import or an export in it and shows them once.
class TErrorListForm : public QDialog
{
    Q_OBJECT

public:
    explicit TErrorListForm(QWidget* pOwner = nullptr);

    TErrorListFrame* ErrorListFrame() const { return fErrorListFrame; }

    void AddError(const QString& pText, const QString& pAccount, const QString& pName,
                  const QString& pBank);
    void AddErrors(const std::shared_ptr<IBaseData>& pData);
    void AddErrors(const std::shared_ptr<IBaseData>& pData, TErrors pErrors);
    void AddErrorsDictionary(const QList<QPair<std::shared_ptr<IBaseData>, TErrors>>& pErrors);
    void Update();
    void DeleteAllImportErrors();
    int Count() const;
    QString FileName() const;
    void SetFileName(const QString& pValue);

    // Rebuilds the list, then shows the window modally.
    int ShowModal();
    // Without entries 3 (abort) and nothing shown; otherwise shows the window, then forgets the
    // entries and returns its result.
    int ShowModalIfNeededAndClear();

private:
    TErrorListFrame* fErrorListFrame;
};
