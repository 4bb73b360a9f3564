#pragma once

#include "core/utils/TModalResult.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <memory>

// One button of a task dialog beyond the standard ones: its caption, the note shown under the
// caption when the buttons are command links, and the answer it gives.
struct TQuorDialogCustomButton
{
    QString Caption;
    QString Hint;
    TModalResult ModalResult = mrNone;

    static TQuorDialogCustomButton Create(const QString& pCaption, const QString& pHint,
                                          TModalResult pResult);
    void Assign(const QString& pCaption, const QString& pHint, TModalResult pResult);
    bool operator==(const TQuorDialogCustomButton&) const = default;
};

// The ordered custom buttons of a task dialog.
class IQuorDialogCustomButtons
{
public:
    virtual ~IQuorDialogCustomButtons() = default;
    // Replaces the list: caption i with hint i (empty when there is none) answers 100 + i.
    virtual void Assign(const QStringList& pCaptions, const QStringList& pHints) = 0;
    virtual void GetCaptions(QStringList& pCaptions) const = 0;
    virtual void GetHints(QStringList& pHints) const = 0;
    virtual void Add(const QString& pCaption, const QString& pHint, TModalResult pModalResult) = 0;
    virtual void Add(const QString& pCaption, TModalResult pModalResult) = 0;
    virtual int Count() const = 0;
    // True for an empty list too: then the buttons are plain push buttons, not command links.
    virtual bool AllHintsEmpty() const = 0;
    virtual TQuorDialogCustomButton Get(int pIndex) const = 0;
};

class TQuorDialogCustomButtons final : public IQuorDialogCustomButtons
{
public:
    TQuorDialogCustomButtons() = default;
    TQuorDialogCustomButtons(const QStringList& pCaptions, const QStringList& pHints);
    explicit TQuorDialogCustomButtons(const QList<TQuorDialogCustomButton>& pButtons);

    void Assign(const QStringList& pCaptions, const QStringList& pHints) override;
    void GetCaptions(QStringList& pCaptions) const override;
    void GetHints(QStringList& pHints) const override;
    void Add(const QString& pCaption, const QString& pHint, TModalResult pModalResult) override;
    void Add(const QString& pCaption, TModalResult pModalResult) override;
    void Add(const TQuorDialogCustomButton& pCustomButton);
    int Count() const override { return int(fList.size()); }
    bool AllHintsEmpty() const override;
    TQuorDialogCustomButton Get(int pIndex) const override { return fList.at(pIndex); }

private:
    QList<TQuorDialogCustomButton> fList;
};
